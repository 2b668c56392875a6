// Export layouts: the export lines of the four models (JQLAYEXP.DAT), and the
// layout headers (JQLEXPCB.DAT) with their items (JQLEXPIT.DAT). Items are
// only appended: writing a header appends a fresh copy of its items.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "servers/master/MestreBase.h"
#include "servers/master/TabrinNomesArquivos.h"
#include "servers/shell/ContagemLista.h"

namespace {

// Record sizes in bytes. Positions count from 1, with record 0 kept apart from the data, so five
// items make a file of 6 * 128 = 768 bytes.
constexpr int kTamanhoLinha = 96;
constexpr int kTamanhoCabecalho = 280;
constexpr int kTamanhoItem = 128;

// Header offsets.
enum : size_t {
    // C_PTR_ITENS holds the 32-bit position of the header's first item in the item file, and
    // C_QTD_ITENS the 16-bit number of items from there on. Both are zero in a header without
    // items.
    C_PTR_ITENS = 8, C_MODELO = 12, C_FILIAL = 14, C_ECF = 16, C_QTD_ITENS = 22, C_NOME = 62,
};

uint16_t U16(const uint8_t* d, size_t o) {
    uint16_t v = 0;
    std::memcpy(&v, d + o, sizeof v);
    return v;
}
int32_t I32(const uint8_t* d, size_t o) {
    int32_t v = 0;
    std::memcpy(&v, d + o, sizeof v);
    return v;
}
void CopiaBytes(uint8_t* destino, const uint8_t* origem, size_t o, size_t n) { std::memcpy(destino + o, origem + o, n); }
// A text keeps at most its field's size minus one characters and ends with a zero.
void CopiaTexto(uint8_t* destino, const uint8_t* origem, size_t o, size_t largura) {
    // No zero is written after the text, so destino must come in zeroed. With a width of 8 and
    // eight letters in the input, strnlen stops at 7 and the eighth byte stays zero.
    const size_t n = strnlen(reinterpret_cast<const char*>(origem + o), largura - 1);
    std::memcpy(destino + o, origem + o, n);
}

// Builds the stored line field by field into a zeroed buffer. Bytes 49 to 95 are not copied, so
// whatever the client left there reaches the disk as zeros.
void CopiaLinha(uint8_t* disco, const uint8_t* entrada) {
    CopiaBytes(disco, entrada, 0, 8);   // model, code, size, account and data kinds
    CopiaTexto(disco, entrada, 8, 8);
    CopiaTexto(disco, entrada, 16, 32);
    CopiaBytes(disco, entrada, 48, 1);
}

// Bytes 4 to 7, 10 to 15 and 56 to 127 are skipped and stay zero on disk.
void CopiaItem(uint8_t* disco, const uint8_t* entrada) {
    CopiaBytes(disco, entrada, 0, 4);
    CopiaBytes(disco, entrada, 8, 2);
    CopiaTexto(disco, entrada, 16, 8);
    CopiaTexto(disco, entrada, 24, 32);
}

// The header's fields without its items' place and count.
void CopiaCabecalho(uint8_t* disco, const uint8_t* entrada) {
    CopiaBytes(disco, entrada, 0, 8);
    // Copying 10 bytes from 12 ends just before the count at 22, and the copy above ends just
    // before the pointer at 8. The client's own values for those two are thus dropped, and the
    // writer sets them from the items it appended.
    CopiaBytes(disco, entrada, 12, 10);
    CopiaBytes(disco, entrada, 24, 3);
    CopiaTexto(disco, entrada, 27, 35);
    CopiaTexto(disco, entrada, 62, 50);
    CopiaTexto(disco, entrada, 112, 100);
}

bool Existe(const std::string& caminho) { return ::access(caminho.c_str(), F_OK) == 0; }

std::string Apara(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

bool IguaisSemCaixa(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- export lines

HRESULT CMestreBase::LeLayoutExportacao(uint16_t modelo, tagREG_LISTA_LAYOUT_EXPORTACAO* lista) {
    if (!lista) return GeraHResultErro(ERRO_PONTEIRO);
    // The list is emptied before the other checks, so a caller that gets an error holds no lines
    // of an earlier call.
    lista->iQtd = 0;
    lista->registros.clear();
    if (modelo < 1 || modelo > 4) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoLayoutExportacao(m_empresa);
    // No file yet means no lines stored, which is an empty list and not an error.
    if (!Existe(caminho)) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoLinha, 0, 1);
    if (r != 0) return GeraHResultErro(r);
    const int quantidade = arq.GetQuantidadeRegistros();
    // Lines are gathered aside and handed over after the last read, so a failure midway leaves the
    // caller's list empty rather than partly filled.
    std::vector<tagREG_JQ_LAYOUT_EXPORTACAO> achadas;
    for (int pos = 1; pos <= quantidade; ++pos) {
        tagREG_JQ_LAYOUT_EXPORTACAO linha{};
        r = arq.LeRegistro(pos, linha.cDados);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
            return GeraHResultErro(r);
        }
        if (linha.iNumModelo == modelo) achadas.push_back(linha);
    }
    lista->registros = std::move(achadas);
    lista->iQtd = static_cast<int32_t>(lista->registros.size());
    return S_OK;
}

// Appends the given lines after those already stored; nothing is replaced, so saving the same list
// twice stores it twice. The lines go out one at a time, and a failure midway leaves the earlier
// ones in the file.
HRESULT CMestreBase::GravaLayoutExportacao(const tagREG_LISTA_LAYOUT_EXPORTACAO* lista) {
    if (!lista) return GeraHResultErro(ERRO_PONTEIRO);
    if (!ContagemConfere(lista->iQtd, lista->registros.size())) return GeraHResultErro(ERRO_ARGUMENTO);
    const int quantidade = lista->iQtd;
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoLayoutExportacao(m_empresa);
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoLinha, 1, true, nullptr);
    if (FAILED(hr)) return hr;
    int r = 0;
    for (int i = 0; i < quantidade; ++i) {
        uint8_t disco[kTamanhoLinha] = {};
        CopiaLinha(disco, lista->registros[static_cast<size_t>(i)].cDados);
        // Position 0 asks GravaRegistro for a new record at the end; the position it chose comes
        // back in pos.
        int pos = 0;
        r = arq.GravaRegistro(disco, &pos);
        if (r != 0) {
            GravaLog("Falha ao gravar arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), pos, r);
            return GeraHResultErro(r);
        }
    }
    return S_OK;
}

// ---------------------------------------------------------------- headers

HRESULT CMestreBase::GravaLayoutExportacaoCabecalho(int32_t posicaoIn, const tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS& cab,
                                                    int32_t* posicaoOut) {
    if (!posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *posicaoOut = 0;
    const uint16_t qtdItens = cab.iQtdItens;
    // A count without items stores none (the client sent no array).
    if (!ContagemConfere(qtdItens, cab.itens.size(), true)) return GeraHResultErro(ERRO_ARGUMENTO);
    // The items present, not the count, decide whether any are stored: a count of 3 with an empty
    // list is stored as 0.
    const bool temItens = !cab.itens.empty();
    // This and the count are checked before MarcaEAbre, so a call refused for either does not
    // create the files.
    if (posicaoIn < 0) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoLayoutCabecalho(m_empresa);
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoCabecalho, 1, true, nullptr);
    if (FAILED(hr)) return hr;
    int r = 0;
    // Only an append or a rewrite of a record that exists (or the next one):
    // a far position would leave a hole of zero records.
    if (posicaoIn > arq.GetQuantidadeRegistros() + 1) return GeraHResultErro(ERRO_ARGUMENTO);

    uint8_t disco[kTamanhoCabecalho] = {};
    CopiaCabecalho(disco, cab.cDados);
    // Items go first, the header last. If an item fails, the stored header still points at its
    // former items, and those appended so far are left unreferenced. Writing the header first
    // could leave it naming items that do not exist.
    if (temItens) {
        const std::string caminhoItens = CTabrinNomesArquivos::CaminhoLayoutItens(m_empresa);
        CZTArqEx itens;
        r = itens.Abre(caminhoItens.c_str(), 'G', kTamanhoItem, 1, 1);
        if (r != 0) return GeraHResultErro(r);
        int32_t primeiro = 0;
        uint16_t contados = 0;
        for (const tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS& item : cab.itens) {
            uint8_t registro[kTamanhoItem] = {};
            CopiaItem(registro, item.cDados);
            int pos = 0;
            r = itens.GravaRegistro(registro, &pos);
            if (r != 0) return GeraHResultErro(r);
            // One position is enough, since the reader takes the items from consecutive positions.
            // A header with items 1 to 3 that is rewritten with two items gets pointer 4 and count
            // 2; items 1 to 3 stay in the file unused.
            if (primeiro == 0) primeiro = pos;
            ++contados;
        }
        std::memcpy(disco + C_PTR_ITENS, &primeiro, sizeof primeiro);
        std::memcpy(disco + C_QTD_ITENS, &contados, sizeof contados);
    }
    // 0 appends a new header and pos receives its position; the position of an existing header
    // rewrites that record in place.
    int pos = posicaoIn;
    r = arq.GravaRegistro(disco, &pos);
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), posicaoIn, r);
        return GeraHResultErro(r);
    }
    *posicaoOut = pos;
    return S_OK;
}

// Copies a stored header into the interface record and reads its items.
static HRESULT PreencheCabecalho(const std::string& caminhoItens, const uint8_t* disco,
                                 tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* cab) {
    std::memcpy(cab->cDados, disco, kTamanhoCabecalho);
    cab->itens.clear();
    // Pointer and count are taken from disco because the count in cab is cleared next. It is set
    // again once all items are read, so a failed read does not show a count without its items.
    const int32_t ptr = I32(disco, C_PTR_ITENS);
    const uint16_t qtd = U16(disco, C_QTD_ITENS);
    cab->iQtdItens = 0;
    if (ptr <= 0 || qtd == 0) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminhoItens.c_str(), 'L', kTamanhoItem, 0, 1);
    if (r != 0) return CMestreBase::GeraHResultErro(r);
    std::vector<tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS> itens(qtd);
    for (uint16_t i = 0; i < qtd; ++i) {
        // Positions run on from the pointer: pointer 4 and count 2 read records 4 and 5. One
        // unreadable item fails the whole call.
        r = arq.LeRegistro(ptr + i, itens[i].cDados);
        if (r != 0) return CMestreBase::GeraHResultErro(r);
    }
    cab->itens = std::move(itens);
    cab->iQtdItens = qtd;
    return S_OK;
}

// Walks the headers from position 1 and stops at the first one aceita takes, so among several
// matches the lowest position wins. A missing file or no match gives S_OK with posicao 0; disco
// then holds nothing the caller may use.
HRESULT CMestreBase::ProcuraCabecalhoLayout(const std::function<bool(const uint8_t*)>& aceita, uint8_t* disco,
                                            int32_t* posicao) {
    *posicao = 0;
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoLayoutCabecalho(m_empresa);
    if (!Existe(caminho)) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoCabecalho, 0, 1);
    if (r != 0) return GeraHResultErro(r);
    const int quantidade = arq.GetQuantidadeRegistros();
    for (int pos = 1; pos <= quantidade; ++pos) {
        r = arq.LeRegistro(pos, disco);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
            return GeraHResultErro(r);
        }
        if (aceita(disco)) {
            *posicao = pos;
            break;
        }
    }
    return S_OK;
}

HRESULT CMestreBase::LeLayoutExportacaoCabecalhoECF(uint16_t filial, uint16_t ecf, uint16_t modelo,
                                                    tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* cab, int32_t* posicaoOut) {
    if (!cab || !posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *cab = {};
    *posicaoOut = 0;
    if (filial == 0 || ecf == 0 || modelo < 1 || modelo > 4) return GeraHResultErro(ERRO_ARGUMENTO);
    uint8_t disco[kTamanhoCabecalho];
    int32_t posicao = 0;
    const HRESULT hr = ProcuraCabecalhoLayout(
        [&](const uint8_t* d) {
            return U16(d, C_FILIAL) == filial && U16(d, C_ECF) == ecf && U16(d, C_MODELO) == modelo;
        },
        disco, &posicao);
    // Not found returns S_OK here, so the caller must look at posicaoOut, which is 0.
    if (FAILED(hr) || posicao == 0) return hr;
    *posicaoOut = posicao;
    return PreencheCabecalho(CTabrinNomesArquivos::CaminhoLayoutItens(m_empresa), disco, cab);
}

HRESULT CMestreBase::LeLayoutExportacaoCabecalho(uint16_t posicao, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* cab,
                                                 int32_t* posicaoOut) {
    if (!cab || !posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *cab = {};
    *posicaoOut = 0;
    if (posicao == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoLayoutCabecalho(m_empresa);
    // A missing file gives S_OK with position 0, whereas a position past the end of an existing
    // file gives the file layer's error.
    if (!Existe(caminho)) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoCabecalho, 0, 1);
    if (r != 0) return GeraHResultErro(r);
    uint8_t disco[kTamanhoCabecalho] = {};
    r = arq.LeRegistro(posicao, disco);
    if (r != 0) {
        GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    *posicaoOut = posicao;
    return PreencheCabecalho(CTabrinNomesArquivos::CaminhoLayoutItens(m_empresa), disco, cab);
}

HRESULT CMestreBase::ExisteLayout(const std::string& nome, int32_t* posicaoOut) {
    if (!posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *posicaoOut = 0;
    // Just the name asked for is trimmed; the stored name is compared as it stands.
    const std::string procurado = Apara(nome);
    uint8_t disco[kTamanhoCabecalho];
    return ProcuraCabecalhoLayout(
        [&](const uint8_t* d) {
            const char* texto = reinterpret_cast<const char*>(d + C_NOME);
            return IguaisSemCaixa(procurado, std::string(texto, strnlen(texto, 50)));
        },
        disco, posicaoOut);
}

// The count leaves out record 0: with two headers the file is 3 * 280 bytes long and the answer is
// 2. The same number is the highest position a header can be read from.
HRESULT CMestreBase::PegaQtdRegCabecalho(int32_t* quantidade) {
    if (!quantidade) return GeraHResultErro(ERRO_PONTEIRO);
    *quantidade = 0;
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoLayoutCabecalho(m_empresa);
    if (!Existe(caminho)) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoCabecalho, 0, 1);
    if (r != 0) return GeraHResultErro(r);
    *quantidade = arq.GetQuantidadeRegistros();
    return S_OK;
}
