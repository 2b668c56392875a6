// The COO log: one file of 208-byte records per month, each record with the
// digest of its key fields and its three texts masked.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "platform/win/ArquivoTemporario.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/TabrinNomesArquivos.h"
#include "servers/shell/ContagemLista.h"

namespace {

constexpr int kTamanhoLog = 208;
constexpr int kTamanhoLogAntigo = 160;
// The mask of the three texts on disk.
constexpr uint8_t kMascaraTexto = 0x5A;

// Offsets of the fields that lie alike in the interface record and on disk.
enum : size_t { L_COO = 24, L_GNF = 32, L_CDC = 36, L_DATA = 44, L_ECF = 46 };
// Disk offsets.
enum : size_t { DL_TIPO = 56, DL_DIGEST = 161 };
struct Texto {
    size_t interface, disco, largura;
};
// Each text lies three bytes further on disk than in the interface record, and the last ends at
// 121 + 40 = 161, where the digest starts. These offsets and DL_DIGEST must change together.
constexpr Texto kTextos[] = {{54, 57, 32}, {86, 89, 32}, {118, 121, 40}};

// Up to the first zero or the field's end, byte by byte.
void Mascara(const uint8_t* origem, uint8_t* destino, size_t largura) {
    // Nothing is written from the first zero on, so destino must be zeroed beforehand. A text that
    // fills its field gets no ending zero.
    for (size_t i = 0; i < largura && origem[i] != 0; ++i) destino[i] = origem[i] ^ kMascaraTexto;
}

// Builds the text that the digest covers: COO, GNF and CDC with at least six digits, the type as
// one character and the day as a number. COO 123, GNF 4, CDC 0, type 65 and day 20000 give
// 000123000004000000A20000. The ECF and the three texts are not part of it. A change to this form
// makes the digests already stored fail the comparison on reading.
std::string ChaveLog(const uint8_t* disco) {
    char chave[96];
    std::snprintf(chave, sizeof chave, "%.6i%.6i%.6i%c%i", LeCampoRegistro<int32_t>(disco, L_COO),
                  LeCampoRegistro<int32_t>(disco, L_GNF), LeCampoRegistro<int32_t>(disco, L_CDC),
                  static_cast<char>(disco[DL_TIPO]), int(LeCampoRegistro<uint16_t>(disco, L_DATA)));
    return chave;
}

bool TextoIgual(const uint8_t* filtro, const uint8_t* registro, size_t largura) {
    return strncmp(reinterpret_cast<const char*>(filtro), reinterpret_cast<const char*>(registro), largura) == 0;
}

}  // namespace

void CMestreBase::ConverteLogCOOGravacao(const _REG_JQ_LOGCOO& in, uint8_t* disco) const {
    std::memset(disco, 0, kTamanhoLog);
    // The first 52 bytes are alike in both records. After them the places differ, so the type and
    // the texts are moved one by one.
    std::memcpy(disco, in.cDados, 52);
    disco[DL_TIPO] = static_cast<uint8_t>(in.cTipoOperacao);
    for (const Texto& t : kTextos) Mascara(in.cDados + t.interface, disco + t.disco, t.largura);
    // ChaveLog reads the disk record, so the numbers, the day and the type must be in place before
    // this. The digest is stored as 32 characters and a zero.
    char digest[33];
    GeraDigestMD5(ChaveLog(disco).c_str(), digest);
    std::memcpy(disco + DL_DIGEST, digest, 33);
}

void CMestreBase::ConverteLogCOOLeitura(const uint8_t* disco, _REG_JQ_LOGCOO* out) const {
    std::memset(out->cDados, 0, sizeof out->cDados);
    std::memcpy(out->cDados, disco, 52);
    out->cTipoOperacao = static_cast<int8_t>(disco[DL_TIPO]);
    for (const Texto& t : kTextos) Mascara(disco + t.disco, out->cDados + t.interface, t.largura);
    char digest[33];
    GeraDigestMD5(ChaveLog(disco).c_str(), digest);
    // The digest is worked out again from the fields read and compared with the stored one. A
    // mismatch sets the flag to 0 but does not fail the read, so callers that care must look at
    // it.
    out->cChaveMD5EhValida = DigestConfere(reinterpret_cast<const char*>(disco + DL_DIGEST), digest, 32) ? 1 : 0;
}

// A zero or empty field of the filter sets no limit, and the fields that are set must all agree.
// With ulCOOInicial 100 and ulCOOFinal 0, COO 99 is refused and numbers from 100 up pass the range
// test.
bool CMestreBase::FiltroLogCOOAceita(const _REG_JQ_LOGCOO& reg) const {
    const _REG_JQ_FILTRO_LOG_COOPS& f = m_filtroLogCOO;
    const uint32_t coo = reg.lNumeroCOO;
    if (f.ulCOOInicial && coo < f.ulCOOInicial) return false;
    if (f.ulCOOFinal && coo > f.ulCOOFinal) return false;
    if (f.usPonteiroECF && reg.iPonteiroECF != f.usPonteiroECF) return false;
    if (f.cTipoOperacao && reg.cTipoOperacao != f.cTipoOperacao) return false;
    if (f.szNumeroSerial[0] &&
        !TextoIgual(reinterpret_cast<const uint8_t*>(f.szNumeroSerial),
                    reinterpret_cast<const uint8_t*>(reg.cNumeroSerial), 32))
        return false;
    if (f.szNomeComputador[0] &&
        !TextoIgual(reinterpret_cast<const uint8_t*>(f.szNomeComputador),
                    reinterpret_cast<const uint8_t*>(reg.cNomeComputador), 32))
        return false;
    return true;
}

HRESULT CMestreBase::GravaLogCOO(int32_t posicao, const _REG_JQ_LOGCOO& reg, int32_t* posicaoOut) {
    if (!posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *posicaoOut = 0;
    const uint16_t dia = reg.iData;
    // Day 0 would name a file no reader ever opens.
    if (dia == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    uint8_t disco[kTamanhoLog];
    ConverteLogCOOGravacao(reg, disco);
    // The record's own day picks the month file, so posicao counts within that file.
    return GravaRegistroGuardado(CTabrinNomesArquivos::CaminhoLogCOO(GetEmpresa(), DMAParaMA(dia)), kTamanhoLog, disco,
                                 posicao, posicaoOut);
}

// Hands visita the records from dia1 to dia2, both included, that pass the current filter, month
// by month and in file order. Callers must have refused zero days and a reversed range.
// registraFalhas governs the log lines alone; errors are returned either way.
HRESULT CMestreBase::SelecionaLogCOO(uint16_t dia1, uint16_t dia2, bool registraFalhas,
                                     const std::function<bool(uint16_t, int32_t, const _REG_JQ_LOGCOO&)>& visita) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    for (uint16_t ma = DMAParaMA(dia1); ma <= DMAParaMA(dia2); ++ma) {
        const std::string caminho = CTabrinNomesArquivos::CaminhoLogCOO(GetEmpresa(), ma);
        if (::access(caminho.c_str(), F_OK) != 0) continue;
        CZTArqEx arq;
        int r = arq.Abre(caminho.c_str(), 'L', kTamanhoLog, 0, 1);
        if (r != 0) {
            if (registraFalhas) GravaLog("Falha ao abrir arquivo: %s, Erro: %d", caminho.c_str(), r);
            return GeraHResultErro(r);
        }
        const int quantidade = arq.GetQuantidadeRegistros();
        for (int pos = 1; pos <= quantidade; ++pos) {
            uint8_t d[kTamanhoLog];
            r = arq.LeRegistro(pos, d);
            if (r != 0) {
                if (registraFalhas) GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", caminho.c_str(), pos, r);
                return GeraHResultErro(r);
            }
            const uint16_t dia = LeCampoRegistro<uint16_t>(d, L_DATA);
            // The first and last month may hold days outside the range. The walk goes on rather
            // than stopping, as it does not count on records being in day order.
            if (dia < dia1 || dia > dia2) continue;
            _REG_JQ_LOGCOO reg;
            ConverteLogCOOLeitura(d, &reg);
            if (!FiltroLogCOOAceita(reg)) continue;
            // A visitor that returns false ends the whole walk with an error, not just the current
            // month.
            if (!visita(dia, pos, reg)) return GeraHResultErro(ERRO_OPERACAO_NAO_PERMITIDA);
        }
    }
    return S_OK;
}

HRESULT CMestreBase::LeListaLogCOO(uint16_t dia1, uint16_t dia2, tagREG_TAB_JQ_LOGCOOPS* lista) {
    if (!lista) return GeraHResultErro(ERRO_PONTEIRO);
    lista->iQtd = 0;
    lista->registros.clear();
    if (dia1 == 0 || dia2 == 0 || dia2 < dia1) return GeraHResultErro(ERRO_ARGUMENTO);
    std::vector<_REG_JQ_LOGCOO> lidos;
    const HRESULT hr = SelecionaLogCOO(dia1, dia2, true, [&](uint16_t, int32_t, const _REG_JQ_LOGCOO& r) {
        lidos.push_back(r);
        return true;
    });
    if (FAILED(hr)) return hr;
    lista->registros = std::move(lidos);
    lista->iQtd = static_cast<int32_t>(lista->registros.size());
    return S_OK;
}

// Fills two parallel lists, day and position, which BuscaRegistrosLogCOO takes back. The day is
// needed because positions start again in every month file.
HRESULT CMestreBase::BuscaPonteirosLogCOO(uint16_t dia1, uint16_t dia2, tagREG_PTRS_JQ_LOGCOOPS* ponteiros) {
    if (!ponteiros) return GeraHResultErro(ERRO_PONTEIRO);
    *ponteiros = tagREG_PTRS_JQ_LOGCOOPS{};
    if (dia1 == 0 || dia2 == 0 || dia2 < dia1) return GeraHResultErro(ERRO_ARGUMENTO);
    tagREG_PTRS_JQ_LOGCOOPS lidos;
    // A position must fit its 16 bits: past 65,535 another record would be named.
    const HRESULT hr = SelecionaLogCOO(dia1, dia2, false, [&](uint16_t dia, int32_t pos, const _REG_JQ_LOGCOO&) {
        // 65,536 would be cut to 0. The refusal fails the whole search, and ponteiros stays empty.
        if (pos > 65535) return false;
        lidos.pData.push_back(dia);
        lidos.pPonteiros.push_back(static_cast<uint16_t>(pos));
        return true;
    });
    if (FAILED(hr)) return hr;
    lidos.lQtd = static_cast<int32_t>(lidos.pData.size());
    *ponteiros = std::move(lidos);
    return S_OK;
}

// Reads by position without applying the filter. The day in pData chooses the month file; it is
// not compared with the day in the record.
HRESULT CMestreBase::BuscaRegistrosLogCOO(const tagREG_PTRS_JQ_LOGCOOPS& ponteiros, tagREG_TAB_JQ_LOGCOOPS* lista) {
    if (!lista) return GeraHResultErro(ERRO_PONTEIRO);
    lista->iQtd = 0;
    lista->registros.clear();
    if (!ContagemConfere(ponteiros.lQtd, ponteiros.pData.size()) ||
        ponteiros.pData.size() != ponteiros.pPonteiros.size())
        return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    CZTArqEx arq;
    uint16_t mesAberto = 0;
    std::vector<_REG_JQ_LOGCOO> lidos;
    for (size_t k = 0; k < ponteiros.pData.size(); ++k) {
        const uint16_t ma = DMAParaMA(ponteiros.pData[k]);
        // The file stays open while the month stays the same, so pointers in month order open each
        // file once. EstaAberto covers the first turn, when nothing is open yet.
        if (ma != mesAberto || !arq.EstaAberto()) {
            if (arq.EstaAberto()) {
                const int r = arq.Fecha();
                if (r != 0) return GeraHResultErro(r);
            }
            const int r = arq.Abre(CTabrinNomesArquivos::CaminhoLogCOO(GetEmpresa(), ma).c_str(), 'L', kTamanhoLog, 0, 1);
            if (r != 0) return GeraHResultErro(r);
            mesAberto = ma;
        }
        uint8_t d[kTamanhoLog];
        const int r = arq.LeRegistro(ponteiros.pPonteiros[k], d);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", arq.GetCaminho().c_str(), int(ponteiros.pPonteiros[k]), r);
            return GeraHResultErro(r);
        }
        _REG_JQ_LOGCOO reg;
        ConverteLogCOOLeitura(d, &reg);
        lidos.push_back(reg);
    }
    lista->registros = std::move(lidos);
    lista->iQtd = static_cast<int32_t>(lista->registros.size());
    return S_OK;
}

HRESULT CMestreBase::HojeForaDoPeriodo() {
    // The month walks start at today's month: outside the system's days there
    // is none, and an empty answer would read as "no entry" or "not bound".
    GravaLog("Data atual fora do período do sistema (01/01/1927 a 31/12/2026)");
    return GeraHResultErro(ERRO_ESTADO);
}

HRESULT CMestreBase::LeUltimoLogCOO(int32_t ecf, _REG_JQ_LOGCOO* reg) {
    if (!reg) return GeraHResultErro(ERRO_PONTEIRO);
    std::memset(reg->cDados, 0, sizeof reg->cDados);
    if (ecf <= 0) return GeraHResultErro(ERRO_ARGUMENTO);
    _REG_JQ_MESTREPS mestre;
    HRESULT hr = Le(&mestre);
    if (FAILED(hr)) {
        GravaLog("Erro ao ler o arquivo: %s, Erro: %d", CTabrinNomesArquivos::CaminhoMestre(GetEmpresa()).c_str(), hr);
        return hr;
    }
    const uint16_t hoje = PegaDMAHoje();
    if (hoje == 0) return HojeForaDoPeriodo();
    // Without a stored start date, today's month is the one month searched.
    const uint16_t inicio = mestre.iDataInicialSistema ? mestre.iDataInicialSistema : hoje;
    // Newest month first; in a month, its last record of the ECF that has a
    // serial number.
    for (uint16_t ma = DMAParaMA(hoje); ma >= DMAParaMA(inicio) && ma > 0; --ma) {
        const std::string caminho = CTabrinNomesArquivos::CaminhoLogCOO(GetEmpresa(), ma);
        bool achou = false;
        // Returning true keeps the month's walk going, so a later match overwrites reg and the
        // last one remains.
        hr = LeRegistros(caminho, kTamanhoLog, [&](int32_t, const uint8_t* d) {
            if (LeCampoRegistro<uint16_t>(d, L_ECF) != ecf || d[kTextos[1].disco] == 0) return true;
            ConverteLogCOOLeitura(d, reg);
            achou = true;
            return true;
        });
        if (FAILED(hr)) return hr;
        if (achou) return S_OK;
    }
    *reg = _REG_JQ_LOGCOO{};
    // No entry found is still a success: the caller gets an otherwise empty record for this ECF
    // with today's date and type 15.
    reg->iPonteiroECF = static_cast<uint16_t>(ecf);
    reg->iData = hoje;
    reg->cTipoOperacao = 15;
    return S_OK;
}

// Stores a copy of the last record under another type. The copy keeps the day of the record found,
// so GravaLogCOO files it in that day's month; the digest is made anew there, since the type is
// part of the key.
HRESULT CMestreBase::RepeteUltimoLogCOO(int32_t ecf, uint8_t tipo) {
    _REG_JQ_LOGCOO reg;
    HRESULT hr = LeUltimoLogCOO(ecf, &reg);
    if (FAILED(hr)) return hr;
    reg.cTipoOperacao = static_cast<int8_t>(tipo);
    int32_t pos = 0;
    return GravaLogCOO(0, reg, &pos);
}

HRESULT CMestreBase::LimparFiltroLogCOO() {
    // A zeroed filter accepts every record.
    std::memset(m_filtroLogCOO.cDados, 0, sizeof m_filtroLogCOO.cDados);
    return S_OK;
}

// The filter is kept in the object and acts on later calls of LeListaLogCOO and
// BuscaPonteirosLogCOO until it is replaced or cleared. BuscaRegistrosLogCOO, LeUltimoLogCOO and
// GetModoOperacao do not use it.
HRESULT CMestreBase::SetFiltroLogCOO(const _REG_JQ_FILTRO_LOG_COOPS& filtro) {
    m_filtroLogCOO = filtro;
    return S_OK;
}

// The newest month holding a type 16 or 17 record of the ECF decides, and in it the last such
// record: 16 gives 1, 17 gives 0. With neither in the months searched, the mode is 0 and the call
// succeeds.
HRESULT CMestreBase::GetModoOperacao(uint16_t ecf, uint8_t* modo) {
    if (!modo) return GeraHResultErro(ERRO_PONTEIRO);
    *modo = 0;
    if (ecf == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    _REG_JQ_MESTREPS mestre;
    HRESULT hr = Le(&mestre);
    if (FAILED(hr)) return hr;
    const uint16_t inicio = DMAParaMA(mestre.iDataInicialSistema);
    // A missing start date is an error here, whereas LeUltimoLogCOO falls back to today.
    if (inicio == 0) return GeraHResultErro(ERRO_ESTADO);
    const uint16_t atual = DMAParaMA(PegaDMAHoje());
    if (atual == 0) return HojeForaDoPeriodo();
    for (uint16_t ma = atual; ma >= inicio && ma > 0; --ma) {
        bool achou = false;
        hr = LeRegistros(CTabrinNomesArquivos::CaminhoLogCOO(GetEmpresa(), ma), kTamanhoLog,
                         [&](int32_t, const uint8_t* d) {
                             if (LeCampoRegistro<uint16_t>(d, L_ECF) != ecf) return true;
                             // The comma joins both assignments under the if. A 16 followed by a
                             // 17 in one month ends with modo 0.
                             if (d[DL_TIPO] == 16) *modo = 1, achou = true;
                             if (d[DL_TIPO] == 17) *modo = 0, achou = true;
                             return true;
                         });
        if (FAILED(hr)) return hr;
        if (achou) return S_OK;
    }
    return S_OK;
}

HRESULT CMestreBase::ConverteLogCOO() {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoArquivo(GetEmpresa(), "JQLOGCOO.DAT");
    int r = 0;
    CZTArqMarca marca(&r, pasta.c_str(), 1);
    if (r != 0) {
        GravaLog("Falha ao marcar arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    // Only the data version whose log is one file is split; any other
    // folder's files are left as they are.
    uint16_t versao = 0;
    if (FAILED(LeVersaoDados(&versao)) || versao != 2) return S_OK;
    CZTArqEx arq;
    r = arq.Abre(caminho.c_str(), 'L', kTamanhoLogAntigo, 0, 1);
    if (r != 0) return GeraHResultErro(r);
    std::map<uint16_t, std::string> meses;
    const int quantidade = arq.GetQuantidadeRegistros();
    for (int pos = 1; pos <= quantidade; ++pos) {
        char d[kTamanhoLogAntigo];
        r = arq.LeRegistro(pos, d);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
            return GeraHResultErro(r);
        }
        // Raw records are grouped by the month of the day at offset 8 and keep their file order
        // within it. The map later yields the months in ascending order.
        meses[DMAParaMA(LeCampoRegistro<uint16_t>(reinterpret_cast<uint8_t*>(d), 8))].append(d, kTamanhoLogAntigo);
    }
    arq.Fecha();
    // Each month file is written whole beside itself and renamed over it;
    // the single file goes last.
    for (const auto& [ma, registros] : meses) {
        const std::string mes = CTabrinNomesArquivos::CaminhoLogCOO(GetEmpresa(), ma);
        std::string conteudo;
        if (FILE* f = std::fopen(mes.c_str(), "rb")) {
            char bloco[4096];
            size_t n;
            while ((n = std::fread(bloco, 1, sizeof bloco, f)) > 0) conteudo.append(bloco, n);
            std::fclose(f);
        }
        // A new file starts with a zero record, since positions count from 1 and record 0 is not
        // data.
        if (conteudo.empty()) conteudo.assign(kTamanhoLogAntigo, '\0');
        conteudo += registros;
        if (!GravaPorTemporario(mes, conteudo)) {
            GravaLog("Falha ao gravar arquivo : %s, Erro: %d", mes.c_str(), ZTARQ_FALHA);
            return GeraHResultErro(ZTARQ_FALHA);
        }
    }
    // Removed last, so that a failure while writing a month leaves the source records in place.
    if (std::remove(caminho.c_str()) != 0) return GeraHResultErro(ZTARQ_FALHA);
    return S_OK;
}
