// The Sintegra month files of the ECFs, read back by record type and day.
// The readers write nothing, take no folder mark and log nothing.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/files/ArquivoTexto.h"
#include "servers/master/MestreBase.h"

namespace {

// Returned with a code in codigo that tells the cause: -2 for the ECF or its serial number, -3 for
// the folder or the month file. Other failures keep their own HRESULT and leave codigo at 0.
const HRESULT kFalhaSintegra = static_cast<HRESULT>(0x80040001u);
// Counts the closing zero, so Slot copies at most 255 bytes.
constexpr size_t kTamanhoLinha = 256;

// A line shorter than the prefix compares unequal, so short and empty lines need no check of their
// own.
bool ComecaCom(const std::string& linha, const std::string& prefixo) {
    return linha.compare(0, prefixo.size(), prefixo) == 0;
}
bool Contem(const std::string& linha, const std::string& texto) { return linha.find(texto) != std::string::npos; }

// A line keeps at most 255 characters, so its slot always ends with a zero.
tagREG_LINHA_SINTEGRAPS Slot(const std::string& linha) {
    // The zero fill supplies the terminator: the copy below never reaches the last byte.
    tagREG_LINHA_SINTEGRAPS r{};
    std::memcpy(r.cLinha, linha.data(), std::min(linha.size(), kTamanhoLinha - 1));
    return r;
}

// "60A20" + YYMMDD + S of a day (the century is always 20).
std::string ChaveDia(const char* tipo, uint16_t dma, const std::string& serie) {
    // Room for DD/MM/YYYY and its zero.
    char texto[11] = {};
    DMAParaTexto(dma, texto, false);   // DD/MM/YY
    // The pieces are taken from the back of the text to turn the day round: 01/09/15 with type 60A
    // and serial BE0512 gives 60A20150901BE0512.
    std::string chave = std::string(tipo) + "20";
    chave.append(texto + 6, 2);
    chave.append(texto + 3, 2);
    chave.append(texto, 2);
    return chave + serie;
}

}  // namespace

// Turns the ECF pointer into its serial number through the emissora list, then builds the month
// file's name from both and reads it. The three output pointers are not checked here; the callers
// pass valid ones and set codigo to 0 first.
HRESULT CMestreBase::LeArquivoSintegra(uint16_t ma, uint16_t ptrECF, std::string* serie,
                                       std::vector<std::string>* linhas, int16_t* codigo) {
    CConexaoEmissora emissora;
    HRESULT hr = emissora.Inicializa(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    std::vector<tagREG_EMISSORPS> lista;
    IZTHV_Emissora* interface = emissora.GetInterface();
    if (!interface) return GeraHResultErro(ERRO_PONTEIRO);
    hr = interface->LeTodas(&lista);
    if (FAILED(hr)) return hr;
    emissora.Finaliza();

    serie->clear();
    bool achou = false;
    for (const tagREG_EMISSORPS& e : lista) {
        int32_t posicao = 0;
        // The position is copied out byte by byte because cDados promises no alignment for an
        // int32_t.
        std::memcpy(&posicao, e.cDados + kEmissoraPosicao, sizeof posicao);
        if (posicao != static_cast<int32_t>(ptrECF)) continue;
        const char* texto = reinterpret_cast<const char*>(e.cDados + kEmissoraNumeroSerie);
        // The length stops at the end of cDados, so a serial number without a closing zero cannot
        // run past the record.
        serie->assign(texto, strnlen(texto, sizeof e.cDados - kEmissoraNumeroSerie));
        achou = true;
        break;
    }
    // An unknown ECF and one with a blank serial number end alike; a blank one would also match
    // every line, since an empty text is found anywhere.
    if (!achou || serie->empty()) {
        *codigo = -2;
        return kFalhaSintegra;
    }

    std::string pasta;
    hr = PastaDados(&pasta);
    if (FAILED(hr)) {
        *codigo = -3;
        return kFalhaSintegra;
    }
    char mes[8] = {};
    MAParaTexto(ma, mes, false);   // MM/YY
    // Neither separator may stay in the name: the file stays inside its folder.
    std::string nome = std::string("Sintegra") + mes + *serie + ".txt";
    // September 2015 and BE0512 give Sintegra09/15BE0512.txt, which becomes
    // Sintegra0915BE0512.txt. Only the name is stripped: serie keeps its separators, because the
    // lines are matched against the number as registered.
    std::string limpo;
    for (char c : nome)
        if (c != '/' && c != '\\') limpo += c;
    CArquivoTexto arquivo;
    if (!arquivo.Le(pasta + "Arquivos-Eletronicos/" + limpo)) {
        *codigo = -3;
        return kFalhaSintegra;
    }
    *linhas = arquivo.GetLinhas();
    return S_OK;
}

// Common path of the line readers: empties the table, loads the file and keeps the lines that
// escolhe accepts, in file order. escolhe receives the line and the ECF's serial number.
HRESULT CMestreBase::SintegraSeleciona(uint16_t ma, uint16_t ptrECF, tagREG_TAB_LINHA_SINTEGRAPS* tabela,
                                       int16_t* codigo,
                                       const std::function<bool(const std::string&, const std::string&)>& escolhe) {
    if (!codigo) return GeraHResultErro(ERRO_PONTEIRO);
    *codigo = 0;
    // Checked after codigo is zeroed, so a null table still leaves a defined code.
    if (!tabela) return GeraHResultErro(ERRO_PONTEIRO);
    tabela->iQtd = 0;
    tabela->registros.clear();
    std::string serie;
    std::vector<std::string> linhas;
    const HRESULT hr = LeArquivoSintegra(ma, ptrECF, &serie, &linhas, codigo);
    if (FAILED(hr)) return hr;
    // The rule sees the whole line; Slot shortens only the copy that is kept.
    for (const std::string& linha : linhas)
        if (escolhe(linha, serie)) tabela->registros.push_back(Slot(linha));
    tabela->iQtd = static_cast<int32_t>(tabela->registros.size());
    return S_OK;
}

HRESULT CMestreBase::SintegraLeTodos(uint16_t ma, uint16_t ecf, tagREG_TAB_LINHA_SINTEGRAPS* tabela, int16_t* codigo) {
    return SintegraSeleciona(ma, ecf, tabela, codigo, [](const std::string&, const std::string&) { return true; });
}

// The serial number may stand anywhere in the line, so a 60M line that only mentions it further on
// is selected too.
HRESULT CMestreBase::SintegraLeReg60M(uint16_t ma, uint16_t ecf, tagREG_TAB_LINHA_SINTEGRAPS* tabela, int16_t* codigo) {
    return SintegraSeleciona(ma, ecf, tabela, codigo, [](const std::string& linha, const std::string& serie) {
        return ComecaCom(linha, "60M") && Contem(linha, serie);
    });
}

namespace {

// Builds the rule shared by 60A, 60D and 60I; day 0 accepts the whole month. The rule keeps the
// tipo pointer, not its text, so tipo must outlive it, as the callers' literals do.
std::function<bool(const std::string&, const std::string&)> RegraDoDia(const char* tipo, uint16_t dma) {
    return [tipo, dma](const std::string& linha, const std::string& serie) {
        if (!ComecaCom(linha, tipo) || !Contem(linha, serie)) return false;
        return dma == 0 || Contem(linha, ChaveDia(tipo, dma, serie));
    };
}

}  // namespace

HRESULT CMestreBase::SintegraLeReg60A(uint16_t ma, uint16_t dma, uint16_t ecf, tagREG_TAB_LINHA_SINTEGRAPS* tabela,
                                      int16_t* codigo) {
    return SintegraSeleciona(ma, ecf, tabela, codigo, RegraDoDia("60A", dma));
}

HRESULT CMestreBase::SintegraLeReg60D(uint16_t ma, uint16_t dma, uint16_t ecf, tagREG_TAB_LINHA_SINTEGRAPS* tabela,
                                      int16_t* codigo) {
    return SintegraSeleciona(ma, ecf, tabela, codigo, RegraDoDia("60D", dma));
}

HRESULT CMestreBase::SintegraLeReg60I(uint16_t ma, uint16_t dma, uint16_t ecf, tagREG_TAB_LINHA_SINTEGRAPS* tabela,
                                      int16_t* codigo) {
    return SintegraSeleciona(ma, ecf, tabela, codigo, RegraDoDia("60I", dma));
}

HRESULT CMestreBase::SintegraLeReg60R(uint16_t ma, uint16_t ecf, tagREG_TAB_LINHA_SINTEGRAPS* tabela, int16_t* codigo) {
    char mes[8] = {};
    MAParaTexto(ma, mes, true);   // MM/YYYY
    // The month comes first in this key: September 2015 gives 60R092015. The ECF still matters, as
    // its serial number names the file.
    const std::string prefixo = std::string("60R") + std::string(mes, 2) + std::string(mes + 3, 4);
    return SintegraSeleciona(ma, ecf, tabela, codigo,
                             [prefixo](const std::string& linha, const std::string&) { return ComecaCom(linha, prefixo); });
}

HRESULT CMestreBase::SintegraLeReg75(uint16_t ma, uint16_t ecf, tagREG_TAB_LINHA_SINTEGRAPS* tabela, int16_t* codigo) {
    char mes[8] = {};
    MAParaTexto(ma, mes, true);   // MM/YYYY
    // Here the year comes first, unlike 60R: September 2015 gives 75201509.
    const std::string prefixo = std::string("75") + std::string(mes + 3, 4) + std::string(mes, 2);
    return SintegraSeleciona(ma, ecf, tabela, codigo,
                             [prefixo](const std::string& linha, const std::string&) { return ComecaCom(linha, prefixo); });
}

// Lists the days of the ECF's 60M lines in 31 fixed slots, filled from the front. iQtd is 31 on
// success however few days were found; the unused slots stay zero.
HRESULT CMestreBase::SintegraLeDatas(uint16_t ma, uint16_t ecf, tagREG_TAB_DIAS_SINTEGRAPS* tabela, int16_t* codigo) {
    if (!codigo) return GeraHResultErro(ERRO_PONTEIRO);
    *codigo = 0;
    if (!tabela) return GeraHResultErro(ERRO_PONTEIRO);
    tabela->iQtd = 0;
    tabela->registros.clear();
    std::string serie;
    std::vector<std::string> linhas;
    const HRESULT hr = LeArquivoSintegra(ma, ecf, &serie, &linhas, codigo);
    if (FAILED(hr)) return hr;
    // Sized only once the file has been read, so a failure returns an empty table.
    tabela->registros.assign(31, tagREG_DIA_SINTEGRAPS{});
    tabela->iQtd = 31;
    size_t livre = 0;
    uint16_t ultimo = 0;
    for (const std::string& linha : linhas) {
        if (livre >= 31) break;
        if (!ComecaCom(linha, "60M") || !Contem(linha, serie)) continue;
        // A line too short to hold its whole date (AAAAMMDD at 4-11) is skipped.
        if (linha.size() < 11) continue;
        // Takes day, month and two-digit year from 60M20150901 to give 01/09/15.
        const std::string texto = linha.substr(9, 2) + "/" + linha.substr(7, 2) + "/" + linha.substr(5, 2);
        const uint16_t dia = TextoParaDMA(texto);
        // Only neighbouring repeats are joined: days 1, 2, 2, 3, 1 give 1, 2, 3, 1.
        if (dia == ultimo) continue;
        tabela->registros[livre].iDia = dia;
        ++livre;
        ultimo = dia;
    }
    return S_OK;
}
