// The short closing's settings: the payment forms for cash, cheque, ticket
// and voucher (record 1 of JQFECRES.DAT), the card payment forms (records
// 1..n of JQFRICRT.DAT) and five payment conditions (record 0 of JQFRCPGT.DAT).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win/ArquivoTemporario.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "servers/master/MestreBase.h"
#include "servers/master/TabrinNomesArquivos.h"
#include "servers/shell/ContagemLista.h"

namespace {

// Record widths in bytes. The forms fill their record, a card uses 2 of its 8 bytes and the
// conditions 10 of their 16, with the rest stored as zeros. A changed width would move the records
// of files already on disk.
constexpr int kTamanhoFormas = 8;
constexpr int kTamanhoCartao = 8;
constexpr int kTamanhoCondicoes = 16;

// The file layer's first four open failures are answered as 14.
int ErroAbertura(int r) { return (r >= 1 && r <= 4) ? 14 : r; }

// access also fails when a directory in the path is missing or cannot be searched, so the readers
// treat that like settings that were not saved yet.
bool Existe(const std::string& caminho) { return ::access(caminho.c_str(), F_OK) == 0; }

}  // namespace

// ---------------------------------------------------------------- payment forms

HRESULT CMestreBase::LeFormaPagtoFechaResumido(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS* saida) {
    // The answer is zeroed before anything can fail, so a caller that gets an error or finds no
    // file sees zeros and not its old contents. No folder mark is taken for reading.
    if (!saida) return GeraHResultErro(ERRO_PONTEIRO);
    std::memset(saida, 0, sizeof *saida);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoFechaResumido(m_empresa);
    if (!Existe(caminho)) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoFormas, 0, 1);
    if (r != 0) {
        r = ErroAbertura(r);
        GravaLog("Falha ao abrir arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    // The count leaves out the reserved record 0. A file that holds nothing more answers zeros
    // with S_OK, where reading record 1 would be an error.
    if (arq.GetQuantidadeRegistros() < 1) return S_OK;
    uint8_t registro[kTamanhoFormas] = {};
    r = arq.LeRegistro(1, registro);
    if (r != 0) {
        GravaLog("Falha ao ler arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), 1, r);
        return GeraHResultErro(r);
    }
    std::memcpy(saida->cDados, registro, 8);
    return S_OK;
}

HRESULT CMestreBase::GravaFormaPagtoFechaResumido(const tagREG_JQ_FECHA_RESUMIDO_FPGTOPS& entrada) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoFechaResumido(m_empresa);
    // Declared before arq on purpose: locals are destroyed in reverse order, so the file object
    // goes first and the mark is still held until then.
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoFormas, 1, true, "Falha ao abrir arquivo : %s, Erro: %d", ErroAbertura);
    if (FAILED(hr)) return hr;
    int r = 0;
    uint8_t registro[kTamanhoFormas] = {};
    std::memcpy(registro, entrada.cDados, 8);
    // The fixed position makes every save overwrite the same record, so the file does not grow.
    int posicao = 1;
    r = arq.GravaRegistro(registro, &posicao);
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), 1, r);
        return GeraHResultErro(r);
    }
    return S_OK;
}

// ---------------------------------------------------------------- card payment forms

HRESULT CMestreBase::LeFormaPagtoFechaResumidoItensCartao(tagREG_TAB_JQ_ITENS_CARTAOPS* saida) {
    if (!saida) return GeraHResultErro(ERRO_PONTEIRO);
    saida->iQtd = 0;
    saida->registros.clear();
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoFechaResumidoCartao(m_empresa);
    if (!Existe(caminho)) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoCartao, 0, 1);
    // This open error is answered with its own code: a 2 stays 2 here, where ErroAbertura would
    // turn it into 14 for the other two settings.
    if (r != 0) return GeraHResultErro(r);
    const int quantidade = arq.GetQuantidadeRegistros();
    // Records are gathered here first and handed over after the last one was read. If record 3 of
    // 5 fails, the caller gets the error and an empty list, not the first two cards.
    std::vector<tagREG_JQ_ITENS_CARTAOPS> lista;
    for (int pos = 1; pos <= quantidade; ++pos) {
        uint8_t registro[kTamanhoCartao] = {};
        r = arq.LeRegistro(pos, registro);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", caminho.c_str(), pos, r);
            return GeraHResultErro(r);
        }
        tagREG_JQ_ITENS_CARTAOPS item{};
        std::memcpy(&item.iPtrFPgtoCartao, registro, sizeof item.iPtrFPgtoCartao);
        lista.push_back(item);
    }
    saida->registros = std::move(lista);
    saida->iQtd = static_cast<int32_t>(saida->registros.size());
    return S_OK;
}

// The new list is written whole to a work file, flushed to disk and renamed
// over the old one while the folder mark is held: a failure or a crash at
// any step leaves the old list or the new one, never a cut one.
HRESULT CMestreBase::GravaFormaPagtoFechaResumidoItensCartao(const tagREG_TAB_JQ_ITENS_CARTAOPS& entrada) {
    // The folder and the count are checked before the mark is taken or a file is touched, so a
    // refused list leaves the stored one alone.
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoFechaResumidoCartao(m_empresa);
    // A count without cards leaves no card forms (the client sent no array).
    if (!ContagemConfere(entrada.iQtd, entrada.registros.size(), true)) return GeraHResultErro(ERRO_ARGUMENTO);
    int r = 0;
    // Held until the method returns, and so across both the writing and the rename; two writers
    // cannot use the same work file at once.
    CZTArqMarca marca(&r, pasta.c_str(), 1);
    if (r != 0) {
        GravaLog("Falha ao marcar arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    // Record 0 stays reserved (zeros), as the record-file layer lays it out.
    std::vector<uint8_t> dados(kTamanhoCartao, 0);
    const size_t quantidade = entrada.registros.size();
    // Cards 5 and 6 give 8 + 2 * 8 = 24 bytes, with 5 at offset 8 and 6 at offset 16. Only the
    // form is copied, so other bytes the client left in an entry do not reach the disk.
    for (size_t i = 0; i < quantidade; ++i) {
        uint8_t registro[kTamanhoCartao] = {};
        const uint16_t forma = entrada.registros[i].iPtrFPgtoCartao;
        std::memcpy(registro, &forma, sizeof forma);
        dados.insert(dados.end(), registro, registro + kTamanhoCartao);
    }
    // Written whole under a temporary name beside it and renamed over it.
    CArquivoTemporario trabalho(caminho);
    // Conclui is not reached when Escreve fails, so an incomplete work file does not replace the
    // list.
    if (!trabalho.Escreve(dados.data(), dados.size()) || !trabalho.Conclui()) {
        // Packs the system error into the low half of an HRESULT: 28 gives 0x8007001C.
        r = static_cast<int>(0x80070000u | static_cast<unsigned>(trabalho.Erro()));
        GravaLog("Falha ao gravar arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), 1, r);
        return GeraHResultErro(r);
    }
    return S_OK;
}

// ---------------------------------------------------------------- payment conditions

HRESULT CMestreBase::LeFormaPagtoFechaResumidoCondPagto(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS* saida) {
    if (!saida) return GeraHResultErro(ERRO_PONTEIRO);
    std::memset(saida, 0, sizeof *saida);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoFechaResumidoCondPagto(m_empresa);
    if (!Existe(caminho)) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoCondicoes, 0, 1);
    if (r != 0) {
        r = ErroAbertura(r);
        GravaLog("Falha ao abrir arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    uint8_t registro[kTamanhoCondicoes] = {};
    // The conditions live in record 0 itself, which the record count leaves out. That is why there
    // is no count check here as there is for the payment forms.
    r = arq.LeRegistro(0, registro);
    if (r != 0) {
        GravaLog("Falha ao ler arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), 0, r);
        return GeraHResultErro(r);
    }
    std::memcpy(saida->cDados, registro, 10);
    return S_OK;
}

HRESULT CMestreBase::GravaFormaPagtoFechaResumidoCondPagto(const tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS& entrada) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoFechaResumidoCondPagto(m_empresa);
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoCondicoes, 1, true, "Falha ao abrir arquivo : %s, Erro: %d", ErroAbertura);
    if (FAILED(hr)) return hr;
    int r = 0;
    uint8_t registro[kTamanhoCondicoes] = {};
    // Copying 10 bytes into a zeroed record keeps whatever the caller has in its last 6 bytes out
    // of the file.
    std::memcpy(registro, entrada.cDados, 10);
    r = arq.GravaRegistroZero(registro, kTamanhoCondicoes);
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), 0, r);
        return GeraHResultErro(r);
    }
    return S_OK;
}
