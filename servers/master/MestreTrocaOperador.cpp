// Operator changes (JQTROPCX.DAT) and their payment forms (JQTROPFP.DAT).
#include <unistd.h>

#include <cstring>

#include "foundation/dates/Relogio.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/TabrinNomesArquivos.h"
#include "servers/shell/ContagemLista.h"

namespace {

// Record sizes on disk; each open and each record buffer in this file must use the matching one.
constexpr int kTamanhoTroca = 112;
constexpr int kTamanhoForma = 32;

// The six values; lNrCOO .. cTipoOperacao.
constexpr CampoRegistro kCamposTroca[] = {{0, 0, 48}, {64, 80, 25}};
// Disk offsets.
enum : size_t { DT_PTR_FPGTO = 88, DT_QTD_FPGTO = 96, DT_DATA = 98, DT_ECF = 100, DT_OPERADOR = 102 };

// Copies bytes 0-11 and 16-17 and zeroes the rest. These offsets are the same in memory and on
// disk, so the function serves both writing and reading; the target must hold 32 bytes.
void ConverteForma(const tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS& in, uint8_t* disco) {
    std::memset(disco, 0, kTamanhoForma);
    std::memcpy(disco, in.cDados, 12);
    std::memcpy(disco + 16, in.cDados + 16, 2);
}

}  // namespace

void CMestreBase::ConverteTrocaOperadorGravacao(const tagREG_JQ_TROCA_OPERADORPS& in, uint8_t* disco) {
    // The field table leaves gaps, disk bytes 48-79 and 105-111, which would otherwise carry
    // leftover stack bytes into the file.
    std::memset(disco, 0, kTamanhoTroca);
    // The second run of fields lies 16 bytes further on disk: the day at 82 in memory goes to
    // DT_DATA, 98. The link to the payment forms is copied along too, so the writers overwrite it
    // afterwards.
    CopiaParaDisco(kCamposTroca, in.cDados, disco);
}

// Fills the copied fields only; the callers add lPosicao and the payment forms.
void CMestreBase::ConverteTrocaOperadorLeitura(const uint8_t* disco, tagREG_JQ_TROCA_OPERADORPS* out) {
    *out = tagREG_JQ_TROCA_OPERADORPS{};
    CopiaDoDisco(kCamposTroca, disco, out->cDados);
}

// Follows the link in the raw disk record: DT_PTR_FPGTO is the first form's position and
// DT_QTD_FPGTO how many follow in a row. Pointer 5 with count 3 reads records 5, 6 and 7.
HRESULT CMestreBase::LeFormasTrocaOperador(tagREG_JQ_TROCA_OPERADORPS* reg, const uint8_t* disco) {
    reg->RegItensTrocaOperadorFPgtoPs.clear();
    // The conversion has already copied the stored count into reg; it goes back to 0 so that it
    // agrees with the empty list until every form is read.
    reg->iQtdFPgto = 0;
    const int32_t ponteiro = LeCampoRegistro<int32_t>(disco, DT_PTR_FPGTO);
    const uint16_t quantidade = LeCampoRegistro<uint16_t>(disco, DT_QTD_FPGTO);
    // A change without forms is normal, and the forms file is not even opened for it.
    if (ponteiro <= 0 || quantidade == 0) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(CTabrinNomesArquivos::CaminhoTrocaOperadorFormas(GetEmpresa()).c_str(), 'L', kTamanhoForma, 0, 1);
    if (r != 0) return GeraHResultErro(r);
    for (int i = 0; i < quantidade; ++i) {
        uint8_t d[kTamanhoForma];
        r = arq.LeRegistro(ponteiro + i, d);
        if (r != 0) {
            // No partial list is handed back: after a failure both list and count are empty.
            reg->RegItensTrocaOperadorFPgtoPs.clear();
            return GeraHResultErro(r);
        }
        tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS f{};
        // The cast only lends the disk bytes to the shared converter, which reads them at the same
        // offsets.
        ConverteForma(*reinterpret_cast<const tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS*>(d), f.cDados);
        reg->RegItensTrocaOperadorFPgtoPs.push_back(f);
    }
    reg->iQtdFPgto = quantidade;
    return S_OK;
}

// Appends a change. Its payment forms are written first and the change last, with the link to
// them, so a failure on the forms leaves no change pointing at missing records. Forms already
// written by then stay in their file without a change that refers to them.
HRESULT CMestreBase::GravaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& troca) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const uint16_t qtd = troca.iQtdFPgto;
    // Checked before the mark is taken and the file opened, so a refused change touches nothing.
    if (!ContagemConfere(qtd, troca.RegItensTrocaOperadorFPgtoPs.size(), true))
        return GeraHResultErro(ERRO_ARGUMENTO);
    const std::string caminho = CTabrinNomesArquivos::CaminhoTrocaOperador(GetEmpresa());
    // Held until the method returns, and so across the writes to both files.
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoTroca, 1, true, nullptr);
    if (FAILED(hr)) return hr;
    int r = 0;
    uint8_t disco[kTamanhoTroca];
    ConverteTrocaOperadorGravacao(troca, disco);
    // Drops the link copied from the caller's record; a change without forms must be stored with 0
    // and 0.
    PoeCampoRegistro<int32_t>(disco, DT_PTR_FPGTO, 0);
    PoeCampoRegistro<uint16_t>(disco, DT_QTD_FPGTO, 0);
    if (!troca.RegItensTrocaOperadorFPgtoPs.empty() && qtd != 0) {
        CZTArqEx formas;
        r = formas.Abre(CTabrinNomesArquivos::CaminhoTrocaOperadorFormas(GetEmpresa()).c_str(), 'G', kTamanhoForma, 1, 1);
        if (r != 0) return GeraHResultErro(r);
        int32_t primeira = 0;
        uint16_t gravadas = 0;
        for (const tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS& f : troca.RegItensTrocaOperadorFPgtoPs) {
            uint8_t d[kTamanhoForma];
            ConverteForma(f, d);
            // Position 0 asks for a new record, and the call hands back the position it received.
            int pos = 0;
            r = formas.GravaRegistro(d, &pos);
            if (r != 0) return GeraHResultErro(r);
            // Only the first position is kept, since the reader counts on from it: forms at 8, 9
            // and 10 are stored as pointer 8, count 3.
            if (gravadas++ == 0) primeira = pos;
        }
        PoeCampoRegistro<int32_t>(disco, DT_PTR_FPGTO, primeira);
        PoeCampoRegistro<uint16_t>(disco, DT_QTD_FPGTO, gravadas);
    }
    int pos = 0;
    r = arq.GravaRegistro(disco, &pos);
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), pos, r);
        return GeraHResultErro(r);
    }
    return S_OK;
}

// Writes a change at the position given in lPosicao: 1 up to the record count rewrites, 0 or the
// next free position adds. The caller's payment forms are not written.
HRESULT CMestreBase::GravaMDV(const tagREG_JQ_TROCA_OPERADORPS& troca) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const int32_t posicao = troca.lPosicao;
    if (posicao < 0) return GeraHResultErro(ERRO_ARGUMENTO);
    const std::string caminho = CTabrinNomesArquivos::CaminhoTrocaOperador(GetEmpresa());
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoTroca, 1, true, nullptr);
    if (FAILED(hr)) return hr;
    int r = 0;
    const int quantidade = arq.GetQuantidadeRegistros();
    // Possible only now, as the count needs the open file. With 10 records, 11 is accepted as the
    // next one and 12 is refused because it would leave a gap.
    if (posicao > quantidade + 1) return GeraHResultErro(ERRO_ARGUMENTO);
    uint8_t disco[kTamanhoTroca];
    ConverteTrocaOperadorGravacao(troca, disco);
    // The link to the payment forms is the server's: a rewrite keeps the
    // stored one, a new record has none.
    int32_t ptr = 0;
    uint16_t qtd = 0;
    if (posicao >= 1 && posicao <= quantidade) {
        uint8_t atual[kTamanhoTroca];
        r = arq.LeRegistro(posicao, atual);
        // Stops before writing: going on with 0 and 0 would cut the stored change off from its
        // forms.
        if (r != 0) return GeraHResultErro(r);
        ptr = LeCampoRegistro<int32_t>(atual, DT_PTR_FPGTO);
        qtd = LeCampoRegistro<uint16_t>(atual, DT_QTD_FPGTO);
    }
    // Replaces the link that the conversion copied from the caller's record.
    PoeCampoRegistro(disco, DT_PTR_FPGTO, ptr);
    PoeCampoRegistro(disco, DT_QTD_FPGTO, qtd);
    int pos = posicao;
    r = arq.GravaRegistro(disco, &pos);
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), pos, r);
        return GeraHResultErro(r);
    }
    return S_OK;
}

// Returns the changes of one ECF between two days, both included, in file order; operador 0
// accepts every operator, while an ECF is required.
HRESULT CMestreBase::LeTrocaOperador(uint16_t ecf, uint16_t operador, uint16_t dataIni, uint16_t dataFin,
                                     tagREG_TAB_JQ_TROCA_OPERADORPS* tabela) {
    if (!tabela) return GeraHResultErro(ERRO_PONTEIRO);
    tabela->iQtd = 0;
    tabela->registros.clear();
    if (ecf == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    // A day left open means today, and outside the system's days there is none.
    if ((dataIni == 0 || dataFin == 0) && PegaDMAHoje() == 0) return HojeForaDoPeriodo();
    if (dataIni == 0) dataIni = PegaDMAHoje();
    if (dataFin == 0) dataFin = PegaDMAHoje();
    // Compared after the open days are filled in, so a start after today with an open end is
    // refused too.
    if (dataFin < dataIni) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoTrocaOperador(GetEmpresa());
    // No file yet means no changes: S_OK with an empty table.
    if (::access(caminho.c_str(), F_OK) != 0) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoTroca, 0, 1);
    if (r != 0) return GeraHResultErro(r);
    const int quantidade = arq.GetQuantidadeRegistros();
    // Collected apart, so a failure halfway returns the empty table instead of the first few
    // changes.
    std::vector<tagREG_JQ_TROCA_OPERADORPS> lidos;
    for (int pos = 1; pos <= quantidade; ++pos) {
        uint8_t d[kTamanhoTroca];
        r = arq.LeRegistro(pos, d);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", caminho.c_str(), pos, r);
            return GeraHResultErro(r);
        }
        // The filters work on the raw record, so only matching changes cost a conversion and a
        // read of the forms file.
        const uint16_t data = LeCampoRegistro<uint16_t>(d, DT_DATA);
        if (data < dataIni || data > dataFin || LeCampoRegistro<uint16_t>(d, DT_ECF) != ecf) continue;
        if (operador != 0 && LeCampoRegistro<uint16_t>(d, DT_OPERADOR) != operador) continue;
        tagREG_JQ_TROCA_OPERADORPS t;
        ConverteTrocaOperadorLeitura(d, &t);
        // The position is not taken from the record; a caller needs it to rewrite this change
        // through GravaMDV.
        t.lPosicao = pos;
        hr = LeFormasTrocaOperador(&t, d);
        if (FAILED(hr)) return hr;
        lidos.push_back(std::move(t));
    }
    tabela->registros = std::move(lidos);
    tabela->iQtd = static_cast<int32_t>(tabela->registros.size());
    return S_OK;
}

// Reads one change by position. A missing file or a position past the end gives S_OK with an empty
// record, so the caller has to look at the content to tell whether something was found.
HRESULT CMestreBase::LeTrocaOperadorPosicao(uint32_t posicao, tagREG_JQ_TROCA_OPERADORPS* troca) {
    if (!troca) return GeraHResultErro(ERRO_PONTEIRO);
    *troca = tagREG_JQ_TROCA_OPERADORPS{};
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoTrocaOperador(GetEmpresa());
    if (::access(caminho.c_str(), F_OK) != 0) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoTroca, 0, 1);
    if (r != 0) return GeraHResultErro(r);
    const int quantidade = arq.GetQuantidadeRegistros();
    if (quantidade == 0 || posicao > static_cast<uint32_t>(quantidade)) return S_OK;
    uint8_t d[kTamanhoTroca];
    r = arq.LeRegistro(static_cast<int>(posicao), d);
    if (r != 0) return GeraHResultErro(r);
    ConverteTrocaOperadorLeitura(d, troca);
    troca->lPosicao = static_cast<int32_t>(posicao);
    // If the forms cannot be read, the failure is returned while troca keeps its own fields, with
    // an empty form list.
    return LeFormasTrocaOperador(troca, d);
}
