// The changes of state of a stored coupon: cancellation, the financial
// module's mark, the withdrawal of one cheque, and the question which coupons
// of an ECF still have items not taken over by stock. Cancellation and mark
// hold the folder mark from the read to the rewrite, so two of them on one
// coupon never lose an update.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/files/ZTArqMarca.h"
#include "servers/master/MestreBase.h"
#include "servers/movement/cash/CaixaBase.h"

namespace {

// CaixaGravacao.cpp defines the same value, and both files pass it to Marca for the same folder.
// Keep the two equal, so that a coupon's rewrite and a new sale ask for the same mark.
constexpr BYTE kMarcaCaixa = 4;

HRESULT HR(int n) { return CMestreBase::GeraHResultErro(n); }

// GeraHResultErro puts these numbers in the low part of the HRESULT: 2080 is 0x820, so a refused
// change of state reaches the client as 0x80040820.
enum : int {
    ERRO_CX_NAO_PERMITIDO = 2080,
    ERRO_CX_NAO_ENCONTRADO = 2137,
};

bool DiaDoPeriodo(uint32_t dia) { return dia >= kDMAMinimo && dia <= kDMAMaximo; }

}  // namespace

// Stores a changed coupon over its own header. The flag makes GravaItensCX keep the stored
// PIS/COFINS pairs and GravaChequesCX write cheques at their old positions, while items and
// instalments are still appended as new copies. The caller must hold the folder mark and pass a
// coupon that was found, since position 0 would append a second header.
HRESULT CCaixaBase::RegravaMarcado(const tagREG_JQ_CX_CCPS& cupom) {
    m_regravacaoNoLugar = true;
    int32_t posicao = 0;
    const HRESULT hr = GravaCXMarcado(static_cast<int32_t>(cupom.lPosFisica), cupom, &posicao);
    m_regravacaoNoLugar = false;
    return hr;
}

// Reads the coupon, sets the cancelled state on header and items, and rewrites it. posicaoChave
// stays 0 unless a rewrite took place, so a repeated cancellation answers S_OK with 0.
HRESULT CCaixaBase::CancelarCX(uint16_t dia, int32_t ecf, int32_t numero, int32_t, int32_t* posicaoChave) {
    if (!posicaoChave) return HR(ERRO_CX_PONTEIRO);
    *posicaoChave = 0;
    // The upper limit on ecf keeps the later cast to 16 bits exact: 65537 would otherwise look up
    // ECF 1.
    if (!DMAValido(dia) || ecf <= 0 || ecf > 0xFFFF || numero <= 0) return HR(ERRO_CX_ARGUMENTO);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    CZTArqMarca marca;
    const int r = marca.Marca(m_arquivos.Pasta().c_str(), kMarcaCaixa, m_usuario, "JQ");
    if (r != 0) return HR(r);
    if (AtualizacaoPendente()) return HR(ERRO_CX_ATUALIZANDO);

    tagREG_JQ_CX_CCPS cupom;
    HRESULT hr = LeCXNrCupom(numero, static_cast<uint16_t>(ecf), dia, &cupom);
    if (FAILED(hr)) return hr;
    // LeCXNrCupom answers S_OK for a coupon it does not find, so position 0 is the sign to test.
    if (cupom.lPosFisica == 0) return HR(ERRO_CX_NAO_ENCONTRADO);
    if (cupom.cStatus == 1) return S_OK;
    if (cupom.cEmitiuNotaFiscal != 0 || cupom.cIntegrouFinanceiro != 0) return HR(ERRO_CX_NAO_PERMITIDO);
    cupom.cStatus = 1;
    // The items take the header's state and give up their stock mark. VerificaIntegracoesES asks
    // for cStatus 0 as well, so the cleared mark does not make them count as waiting for stock.
    for (tagREG_JQ_CX_CIPS& item : cupom.pRegItensCXps) {
        item.cStatus = 1;
        item.cIntegrouEstoque = 0;
    }
    hr = RegravaMarcado(cupom);
    if (SUCCEEDED(hr)) *posicaoChave = static_cast<int32_t>(cupom.lPosChave);
    return hr;
}

HRESULT CCaixaBase::MarcarCupomIntegradoFN(uint16_t dia, int32_t ecf, int32_t numero, int32_t) {
    if (!DMAValido(dia) || ecf <= 0 || ecf > 0xFFFF || numero <= 0) return HR(ERRO_CX_ARGUMENTO);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    CZTArqMarca marca;
    const int r = marca.Marca(m_arquivos.Pasta().c_str(), kMarcaCaixa, m_usuario, "JQ");
    if (r != 0) return HR(r);
    if (AtualizacaoPendente()) return HR(ERRO_CX_ATUALIZANDO);

    tagREG_JQ_CX_CCPS cupom;
    HRESULT hr = LeCXNrCupom(numero, static_cast<uint16_t>(ecf), dia, &cupom);
    if (FAILED(hr)) return hr;
    if (cupom.lPosFisica == 0) return HR(ERRO_CX_NAO_ENCONTRADO);
    // The state is tested before the mark itself, so a cancelled coupon is refused. An issued nota
    // fiscal is no obstacle here, unlike in CancelarCX.
    if (cupom.cStatus != 0) return HR(ERRO_CX_NAO_PERMITIDO);
    if (cupom.cIntegrouFinanceiro == 1) return S_OK;
    cupom.cIntegrouFinanceiro = 1;
    for (tagREG_JQ_CX_CPPS& parcela : cupom.pRegParcelasCXps) {
        parcela.cIntegrouFinanceiro = 1;
        for (tagREG_JQ_CX_CP_CHQPS& cheque : parcela.pRegChequesParcelasCXps) cheque.cIntegrouFinanceiro = 1;
    }
    return RegravaMarcado(cupom);
}

// Marks one cheque by rewriting its own record; the header, the instalment and the other cheques
// keep their flags, so the coupon can still be cancelled afterwards.
HRESULT CCaixaBase::RetirarChequeCX(uint16_t dia, const tagREG_JQ_CX_CP_CHQPS& cheque) {
    if (!DMAValido(dia)) return HR(ERRO_CX_ARGUMENTO);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    CZTArqMarca marca;
    int r = marca.Marca(m_arquivos.Pasta().c_str(), kMarcaCaixa, m_usuario, "JQ");
    if (r != 0) return HR(r);
    if (AtualizacaoPendente()) return HR(ERRO_CX_ATUALIZANDO);
    CJQArqCupomCheque& cq = *m_arquivos.Cheque();
    r = cq.Reabre('G', 0, dia);
    if (r != 0) return HR(r);
    // The cheque is the record at its position, when that record belongs to
    // the instalment named.
    const int posicao = cheque.lPosFisica;
    int quantidade = 0;
    r = cq.QtdRegistros(&quantidade);
    if (r != 0) return HR(r);
    // Positions count from 1. With four cheques stored, 0, -1 and 5 are all answered as not found
    // before anything is read.
    if (posicao < 1 || posicao > quantidade) return HR(ERRO_CX_NAO_ENCONTRADO);
    REG_CX_CQ_DISCO d;
    r = cq.Le(posicao, &d);
    if (r != 0) return HR(r);
    if (d.lPonteiroParcela != cheque.lPonteiroParcela) return HR(ERRO_CX_NAO_ENCONTRADO);
    d.cIntegrouFinanceiro = 1;
    // Grava takes the position by pointer and appends when it is 0; the checked position makes
    // this an overwrite.
    int escrita = posicao;
    r = cq.Grava(&d, &escrita);
    return r ? HR(r) : S_OK;
}

// Reads without the folder mark and reports the first and last coupon that count, in order of day
// and then of position in the file, not by smallest and largest number. Coupons 12 and 14 on two
// days give 12 to 14; with none found the output stays zero and the answer is S_OK.
HRESULT CCaixaBase::VerificaIntegracoesES(const tagREG_FITLRO_JQ_CX_CCPS& filtro, tagREG_FITLRO_JQ_CX_CCPS* saida) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    std::memset(saida, 0, sizeof *saida);
    const uint32_t inicio = filtro.iDataInicial, fim = filtro.iDataFinal;
    if (!DiaDoPeriodo(inicio) || !DiaDoPeriodo(fim)) return HR(ERRO_CX_ARGUMENTO);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    CJQArqCupomCabecalho& cc = *m_arquivos.Cabecalho();
    CJQArqCupomItem& ci = *m_arquivos.Item();
    bool primeiro = true;
    for (uint32_t d32 = inicio; d32 <= fim; ++d32) {
        const auto dia = static_cast<uint16_t>(d32);
        if (!cc.ExisteArquivo(dia)) continue;
        int r = cc.Reabre('L', 0, dia);
        if (r != 0) return HR(r);
        int quantidade = 0;
        r = cc.QtdRegistros(&quantidade);
        if (r != 0) return HR(r);
        for (int pos = 1; pos <= quantidade; ++pos) {
            REG_CX_CC_DISCO c;
            r = cc.Le(pos, &c);
            if (r != 0) return HR(r);
            // The header alone rules out other ECFs, cancelled coupons and those without items, so
            // the item file is opened only for real candidates.
            if (c.iQtdItens == 0 || c.iPonteiroECF != filtro.iPonteiroECF || c.cStatus != 0) continue;
            r = ci.Reabre('L', 0, dia);
            if (r != 0) return HR(r);
            bool conta = false;
            // One item is enough, so the loop stops at the first that is active, of cTipo 0 and
            // not yet taken over by stock.
            for (uint32_t k = 0; k < c.iQtdItens && !conta; ++k) {
                REG_CX_CI_DISCO i;
                r = ci.Le(static_cast<int>(c.lPonteiroItens + k), &i);
                if (r != 0) return HR(r);
                conta = i.cIntegrouEstoque == 0 && i.cStatus == 0 && i.cTipo == 0;
            }
            if (!conta) continue;
            if (primeiro) {
                saida->lCupomInicial = c.lNumeroCupom;
                saida->iDataInicial = dia;
                primeiro = false;
            }
            saida->lCupomFinal = c.lNumeroCupom;
            saida->iDataFinal = dia;
        }
    }
    return S_OK;
}
