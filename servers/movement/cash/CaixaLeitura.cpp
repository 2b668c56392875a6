// The readers and searches of the cash server: a coupon by position, by
// number and ECF or by the key of the document that generated it; the
// positions of a day's coupons that pass a filter; the coupons of a list of
// positions; the coupons of a period.
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "foundation/dates/DMA.h"
#include "platform/com/ComServidor.h"
#include "servers/master/MestreBase.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/cash/CaixaIndiceCOO.h"
#include "servers/shell/ContagemLista.h"
#include "foundation/threads/FilaLimitada.h"

namespace {

HRESULT HR(int n) { return CMestreBase::GeraHResultErro(n); }

// What a position list can carry: a signed 16-bit count of unsigned 16-bit positions.
constexpr size_t kMaximoPonteiros = 32767;
constexpr uint32_t kMaiorPosicaoLista = 65535;

// The assignment empties the lists and the memset then clears the fixed part byte by byte, padding
// included. The memset must stop at that base: the whole struct also holds vectors, which it would
// corrupt.
void Zera(tagREG_JQ_CX_CCPS* c) {
    *c = tagREG_JQ_CX_CCPS{};
    std::memset(static_cast<tagREG_JQ_CX_CCPS_FIXO*>(c), 0, sizeof(tagREG_JQ_CX_CCPS_FIXO));
}

}  // namespace

// Drops the branches kept from an earlier call, so a change in the register shows in this one.
// LeCXLido leaves them in place, which lets BuscaRegistros share them over a whole list.
HRESULT CCaixaBase::LeCX(int32_t posicao, uint16_t dia, tagREG_JQ_CX_CCPS* saida, int) {
    m_filiaisDaChamada.clear();
    return LeCXLido(posicao, dia, saida);
}

// Reads the header, then the branch if asked for, then the items and the instalments with their
// cheques. The caller passes arquivoVisto as true only when the day's file is already known to
// exist, which saves the lookup. A failure at any step after the header was converted empties
// saida again, so the caller gets a whole coupon or a zeroed one.
HRESULT CCaixaBase::LeCXLido(int32_t posicao, uint16_t dia, tagREG_JQ_CX_CCPS* saida, bool arquivoVisto) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    // Cleared before the arguments are checked, so a refused call does not leave the previous
    // coupon in saida.
    Zera(saida);
    // A day outside the two-digit year window would name another day's file.
    if (posicao <= 0 || !DMAValido(dia)) return HR(ERRO_CX_ARGUMENTO);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    CJQArqCupomCabecalho& cc = *m_arquivos.Cabecalho();
    if (!arquivoVisto && !cc.ExisteArquivo(dia)) return HR(ZTARQ_NAO_ENCONTRADO);
    int r = cc.Reabre('L', 0, dia);
    if (r != 0) return HR(r);
    REG_CX_CC_DISCO d;
    r = cc.Le(posicao, &d);
    if (r != 0) {
        // Logs the record layer's own code, before HR turns it into an HRESULT.
        GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", Caminho(cc).c_str(), posicao, r);
        return HR(r);
    }
    ConverteCabecalhoLeitura(&d, saida);
    saida->lPosFisica = static_cast<uint32_t>(posicao);
    // The day of the file read, which can differ from the emission day: a rewrite of this coupon
    // must go back to the same file.
    saida->iDataMovimento = dia;
    if (m_lerFilial) {
        uint16_t filial = 0;
        const HRESULT hr = LeFilial(saida->iPonteiroECF, &filial);
        if (FAILED(hr)) {
            Zera(saida);
            return hr;
        }
        saida->iPonteiroFilial = filial;
    }
    HRESULT hr = LeItensCX(&d, saida, dia);
    if (FAILED(hr)) {
        GravaLog("Erro ao ler itens de cupom: Data: %i, Posicao: %i, Data Emissao: %i", dia, posicao, d.iDataEmissao);
        Zera(saida);
        return hr;
    }
    hr = LeParcelasCX(&d, saida, dia);
    if (FAILED(hr)) {
        GravaLog("Erro ao ler parcelas de cupom: Data: %i, Posicao: %i, Data Emissao: %i", dia, posicao,
                 d.iDataEmissao);
        Zera(saida);
        return hr;
    }
    return S_OK;
}

// Answers from the map of this call and loads the register only when the ECF is not there. An ECF
// the register does not know is an error, which makes the whole coupon read fail, not a branch of
// 0.
HRESULT CCaixaBase::LeFilial(uint16_t ecf, uint16_t* filial) {
    *filial = 0;
    auto it = m_filiaisDaChamada.find(ecf);
    if (it == m_filiaisDaChamada.end()) {
        IZTHV_Emissora* emissora = m_emissora.GetInterface();
        if (!emissora) return kPradexNaoAberta;
        std::vector<tagREG_EMISSORPS> lista;
        const HRESULT hr = emissora->LeTodas(&lista);
        if (FAILED(hr)) return hr;
        // One read of the register serves every ECF of this call.
        for (const tagREG_EMISSORPS& e : lista) {
            int32_t pos = 0;
            uint16_t f = 0;
            // The fields sit at byte offsets inside a raw buffer, so they are copied out rather
            // than read through a cast pointer that might be misaligned.
            std::memcpy(&pos, e.cDados + kEmissoraPosicao, sizeof pos);
            std::memcpy(&f, e.cDados + kEmissoraFilial, sizeof f);
            // The register's position is 32 bits wide and a coupon's ECF 16. Without the upper
            // bound, position 65537 would be stored as ECF 1.
            if (pos > 0 && pos <= 0xFFFF) m_filiaisDaChamada.emplace(static_cast<uint16_t>(pos), f);
        }
        it = m_filiaisDaChamada.find(ecf);
        if (it == m_filiaisDaChamada.end()) return kPradexNaoEncontrado;
    }
    *filial = it->second;
    return S_OK;
}

// Completes a coupon whose header the caller has already read, which spares a second read of it.
// Unlike LeCXLido it neither fills the branch nor writes to the log.
HRESULT CCaixaBase::LeCupomDoDisco(const REG_CX_CC_DISCO& d, int32_t posicao, uint16_t dia,
                                   tagREG_JQ_CX_CCPS* saida) {
    ConverteCabecalhoLeitura(&d, saida);
    saida->lPosFisica = static_cast<uint32_t>(posicao);
    saida->iDataMovimento = dia;
    HRESULT hr = LeItensCX(&d, saida, dia);
    if (SUCCEEDED(hr)) hr = LeParcelasCX(&d, saida, dia);
    if (FAILED(hr)) Zera(saida);
    return hr;
}

// A coupon's items lie one after another from lPonteiroItens: pointer 10 with a count of 3 reads
// positions 10, 11 and 12. They are gathered in a local vector and moved to saida at the end, so a
// failed read leaves an empty list and a count of 0, not a part of the items.
HRESULT CCaixaBase::LeItensCX(const REG_CX_CC_DISCO* disco, tagREG_JQ_CX_CCPS* saida, uint16_t dia) {
    if (saida) {
        saida->pRegItensCXps.clear();
        saida->iQtdItens = 0;
    }
    if (!saida || !disco) return HR(ERRO_CX_PONTEIRO);
    if (dia == 0) return HR(ERRO_CX_ARGUMENTO);
    // A coupon without items is a normal case, settled before the item file is opened.
    if (disco->lPonteiroItens == 0 || disco->iQtdItens == 0) return S_OK;
    CJQArqCupomItem& ci = *m_arquivos.Item();
    int r = ci.Reabre('L', 0, dia);
    if (r != 0) return HR(r);
    std::vector<tagREG_JQ_CX_CIPS> itens(disco->iQtdItens);
    for (uint32_t k = 0; k < disco->iQtdItens; ++k) {
        const uint32_t pos = disco->lPonteiroItens + k;
        REG_CX_CI_DISCO d;
        r = ci.Le(static_cast<int>(pos), &d);
        if (r != 0) return HR(r);
        ConverteItemLeitura(&d, &itens[k]);
        itens[k].lPosFisica = pos;
    }
    saida->pRegItensCXps = std::move(itens);
    saida->iQtdItens = disco->iQtdItens;
    return S_OK;
}

// Works as LeItensCX does, with the cheques of each instalment read inside the loop. One
// unreadable cheque fails the whole list, and saida stays without instalments.
HRESULT CCaixaBase::LeParcelasCX(const REG_CX_CC_DISCO* disco, tagREG_JQ_CX_CCPS* saida, uint16_t dia) {
    if (saida) {
        saida->pRegParcelasCXps.clear();
        saida->iQtdParcelas = 0;
    }
    if (!saida || !disco) return HR(ERRO_CX_PONTEIRO);
    if (dia == 0) return HR(ERRO_CX_ARGUMENTO);
    if (disco->lPonteiroParcelas == 0 || disco->iQtdParcelas == 0) return S_OK;
    CJQArqCupomParcela& cp = *m_arquivos.Parcela();
    std::vector<tagREG_JQ_CX_CPPS> parcelas(disco->iQtdParcelas);
    for (uint32_t k = 0; k < disco->iQtdParcelas; ++k) {
        // The cheque reader uses another file: the instalment file is reopened each time.
        int r = cp.Reabre('L', 0, dia);
        if (r != 0) return HR(r);
        const uint32_t pos = disco->lPonteiroParcelas + k;
        REG_CX_CP_DISCO d;
        r = cp.Le(static_cast<int>(pos), &d);
        if (r != 0) return HR(r);
        ConverteParcelaLeitura(&d, &parcelas[k]);
        parcelas[k].lPosFisica = static_cast<int32_t>(pos);
        // Comes after the conversion of the instalment, because LeChequesCX sets the cheque list
        // and count in that same record.
        const HRESULT hr = LeChequesCX(&d, &parcelas[k], dia);
        if (FAILED(hr)) return hr;
    }
    saida->pRegParcelasCXps = std::move(parcelas);
    saida->iQtdParcelas = disco->iQtdParcelas;
    return S_OK;
}

HRESULT CCaixaBase::LeChequesCX(const REG_CX_CP_DISCO* disco, tagREG_JQ_CX_CPPS* saida, uint16_t dia) {
    if (saida) {
        saida->pRegChequesParcelasCXps.clear();
        saida->iQtdCHQ = 0;
    }
    if (!saida || !disco) return HR(ERRO_CX_PONTEIRO);
    if (dia == 0) return HR(ERRO_CX_ARGUMENTO);
    if (disco->lPonteiroCHQ == 0 || disco->iQtdCHQ == 0) return S_OK;
    CJQArqCupomCheque& cq = *m_arquivos.Cheque();
    // One opening before the loop is enough here: nothing inside it turns to another file.
    int r = cq.Reabre('L', 0, dia);
    if (r != 0) return HR(r);
    std::vector<tagREG_JQ_CX_CP_CHQPS> cheques(disco->iQtdCHQ);
    for (uint32_t k = 0; k < disco->iQtdCHQ; ++k) {
        const uint32_t pos = disco->lPonteiroCHQ + k;
        REG_CX_CQ_DISCO d;
        r = cq.Le(static_cast<int>(pos), &d);
        if (r != 0) return HR(r);
        ConverteChequeLeitura(&d, &cheques[k]);
        cheques[k].lPosFisica = static_cast<int32_t>(pos);
    }
    saida->pRegChequesParcelasCXps = std::move(cheques);
    saida->iQtdCHQ = disco->iQtdCHQ;
    return S_OK;
}

// Finds a coupon by number and ECF within one day. A coupon that does not exist is not an error:
// the answer is S_OK with saida zeroed, and the caller tells the cases apart by lPosFisica, which
// is 0 only when nothing was found. The index is tried first, and the scan below gives the same
// answer when the index cannot.
HRESULT CCaixaBase::LeCXNrCupom(int32_t numero, uint16_t ecf, uint16_t dia, tagREG_JQ_CX_CCPS* saida) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    Zera(saida);
    if (numero <= 0 || ecf == 0 || !DMAValido(dia)) return HR(ERRO_CX_ARGUMENTO);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    CJQArqCupomCabecalho& cc = *m_arquivos.Cabecalho();
    // Differs from LeCX, which reports a missing day file as an error.
    if (!cc.ExisteArquivo(dia)) return S_OK;
    int r = cc.Reabre('L', 0, dia);
    if (r != 0) return HR(r);
    const std::string caminho = Caminho(cc);
    const uint32_t coo = static_cast<uint32_t>(numero);
    REG_CX_CC_DISCO d;
    // A torn day file answers its error before the index is asked: "not
    // found" there would hide the cut coupon.
    int quantidade = 0;
    r = cc.QtdRegistros(&quantidade);
    if (r != 0) return HR(r);

    // The index names the lowest position of the pair; that header confirms it.
    uint32_t indicada = 0;
    if (CIndiceCOO::Procura(caminho, quantidade, coo, ecf, &indicada)) {
        // The index covers each of the counted headers by now, so 0 settles the question without a
        // scan.
        if (indicada == 0) return S_OK;
        if (cc.Le(static_cast<int>(indicada), &d) == 0 && d.lNumeroCupom == coo && d.iPonteiroECF == ecf)
            return LeCupomDoDisco(d, static_cast<int32_t>(indicada), dia, saida);
        // The file no longer agrees with the index. Dropping the entry makes the next question
        // build it again, while this one goes on to the scan.
        CIndiceCOO::Esquece(caminho);
    }
    // Goes upwards, so that it too stops at the lowest position: with the pair at positions 1 and
    // 7, both ways answer 1.
    for (int pos = 1; pos <= quantidade; ++pos) {
        r = cc.Le(pos, &d);
        if (r != 0) return HR(r);
        if (d.lNumeroCupom == coo && d.iPonteiroECF == ecf) return LeCupomDoDisco(d, pos, dia, saida);
    }
    return S_OK;
}

// Splits the key into a month and a sequence number, asks for the integration record they name,
// and reads the coupon that record points to. The question carries the first day of the month:
// sequence 25 of March 2014 is asked as 1 March 2014, position 25.
HRESULT CCaixaBase::LeCXCHVQuemGerou(int32_t chave, tagREG_JQ_CX_CCPS* saida) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    Zera(saida);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    MA ma = 0;
    uint32_t sequencia = 0;
    DesmontaChaveMA(static_cast<ChaveMA>(chave), &ma, &sequencia);
    _REG_JQ_CHAVES_INTEGRACAOPS registro;
    // Should the query succeed without filling the record, the coupon number stays 0 and the test
    // below takes it as not found.
    std::memset(&registro, 0, sizeof registro);
    const HRESULT hr = ConsultaChaveIntegracao(DiaMAParaDMA(1, ma), static_cast<int32_t>(sequencia), &registro);
    if (FAILED(hr)) return hr;
    // The position can hold the record of another key, so its own key must match the sequence
    // asked for: a 24 found when asking for 25 gives S_OK with an empty coupon.
    if (registro.lNrCupomFiscal <= 0 || registro.lChave != static_cast<int32_t>(sequencia)) return S_OK;
    return LeCXNrCupom(registro.lNrCupomFiscal, registro.iPonteiroECF, registro.iDataMovimento, saida);
}

// A query function set on the object takes precedence, and the master-data server is then not
// opened at all.
HRESULT CCaixaBase::ConsultaChaveIntegracao(uint16_t dia, int32_t posicao, _REG_JQ_CHAVES_INTEGRACAOPS* chave) {
    if (m_consultaChave) return m_consultaChave(dia, posicao, chave);
    // The master-data server is reached on the first question, not at Inicializa.
    if (!m_mestre.EstaAberta()) {
        const HRESULT hr = m_mestre.Inicializa(m_empresa, m_usuario, m_sessao);
        if (FAILED(hr)) return hr;
    }
    return m_mestre->LeCHVIntegracaoQuemGerou(dia, posicao, chave);
}

// Tests the header first and opens the item file only if a criterion concerns items. A criterion
// of 0 does not restrict. One item is enough to accept the coupon, but that item must meet every
// criterion that applies to its kind; criteria met by different items do not add up.
bool CCaixaBase::AtendeFiltro(const tagREG_FITLRO_JQ_CX_CCPS& f, const REG_CX_CC_DISCO& c, uint16_t dia) {
    if (f.iDataInicial && c.iDataEmissao < f.iDataInicial) return false;
    if (f.iDataFinal && c.iDataEmissao > f.iDataFinal) return false;
    if (f.lCupomInicial && c.lNumeroCupom < f.lCupomInicial) return false;
    if (f.lCupomFinal && c.lNumeroCupom > f.lCupomFinal) return false;
    if (f.iPonteiroECF && c.iPonteiroECF != f.iPonteiroECF) return false;
    if (f.iPonteiroVendedor && c.iPonteiroVendedor != f.iPonteiroVendedor) return false;
    if (f.lPonteiroCliente && c.lPonteiroCliente != f.lPonteiroCliente) return false;
    if (!f.cMostrarCancelados && c.cStatus != 0) return false;
    const _REG_POSICAO_PRODUTOPS& p = f.regPosProduto;
    // With no item criterion the header alone decides, which is how a coupon without items can
    // pass. As soon as one is set, such a coupon is left out just below.
    if (!f.cSitTributariaECF && !f.iPonteiroTabelaPrecosPro && !f.iPonteiroTabelaPrecosSer && !p.lPonteiroProduto &&
        !f.lPosServico && !f.cMostrarIntegrados)
        return true;
    if (c.lPonteiroItens == 0 || c.iQtdItens == 0) return false;
    CJQArqCupomItem& ci = *m_arquivos.Item();
    if (ci.Reabre('L', 0, dia) != 0) return false;
    for (uint32_t k = 0; k < c.iQtdItens; ++k) {
        REG_CX_CI_DISCO i;
        if (ci.Le(static_cast<int>(c.lPonteiroItens + k), &i) != 0) return false;
        if (f.cSitTributariaECF && i.cSitTributariaECF != f.cSitTributariaECF) continue;
        // Product criteria bind items of kind 0 and service criteria items of kind 1. A filter for
        // product 42 therefore also accepts a coupon whose item is service 900, since no service
        // criterion rejects it.
        if (i.cTipo == 0) {
            if (f.iPonteiroTabelaPrecosPro && i.iPonteiroTabelaPrecos != f.iPonteiroTabelaPrecosPro) continue;
            // The grid is compared only under a given product; a grid set in the filter without
            // one has no effect.
            if (p.lPonteiroProduto) {
                if (i.lPonteiroProduto != p.lPonteiroProduto) continue;
                if (p.iPonteiroItemGrade1 && i.iPonteiroItemGrade1 != p.iPonteiroItemGrade1) continue;
                if (p.iPonteiroItemGrade2 && i.iPonteiroItemGrade2 != p.iPonteiroItemGrade2) continue;
                if (p.iPonteiroItemGrade3 && i.iPonteiroItemGrade3 != p.iPonteiroItemGrade3) continue;
            }
        } else if (i.cTipo == 1) {
            if (f.iPonteiroTabelaPrecosSer && i.iPonteiroTabelaPrecos != f.iPonteiroTabelaPrecosSer) continue;
            // For an item of kind 1 the field lPonteiroProduto carries the service.
            if (f.lPosServico && i.lPonteiroProduto != f.lPosServico) continue;
        } else {
            continue;
        }
        // 1 asks for items that went into stock and 2 for those that did not; any other value lets
        // both through.
        if (f.cMostrarIntegrados == 1 && i.cIntegrouEstoque == 0) continue;
        if (f.cMostrarIntegrados == 2 && i.cIntegrouEstoque == 1) continue;
        return true;
    }
    return false;
}

HRESULT CCaixaBase::BuscaPonteiros(const tagREG_FITLRO_JQ_CX_CCPS& filtro, tagREG_PTRS_JQ_CXCCPS* saida, int) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    *saida = tagREG_PTRS_JQ_CXCCPS{};
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    // Chooses the file to read. The filter's iDataInicial and iDataFinal are compared with the
    // emission day instead, so the two can differ.
    const uint16_t dia = filtro.iDMA;
    CJQArqCupomCabecalho& cc = *m_arquivos.Cabecalho();
    if (dia == 0 || !cc.ExisteArquivo(dia)) return S_OK;
    int r = cc.Reabre('L', 0, dia);
    if (r != 0) return HR(r);
    int quantidade = 0;
    r = cc.QtdRegistros(&quantidade);
    if (r != 0) return HR(r);
    std::vector<uint16_t> posicoes;
    for (int pos = 1; pos <= quantidade; ++pos) {
        REG_CX_CC_DISCO d;
        r = cc.Le(pos, &d);
        if (r != 0) return HR(r);
        // Comes before the limits, so that only matching coupons count towards them: a day of
        // 65535 headers with a single match at the end still gives a list of one.
        if (!AtendeFiltro(filtro, d, dia)) continue;
        // A list that cannot name every coupon found is refused, never cut or wrapped.
        if (static_cast<uint32_t>(pos) > kMaiorPosicaoLista || posicoes.size() >= kMaximoPonteiros)
            return HR(ERRO_CX_ARGUMENTO);
        posicoes.push_back(static_cast<uint16_t>(pos));
    }
    saida->iQtd = static_cast<int16_t>(posicoes.size());
    saida->pPonteiros = std::move(posicoes);
    return S_OK;
}

// Returns the coupons in the order of the list, reading a repeated position again. The first
// failure ends the call with saida empty, even if earlier coupons were read.
HRESULT CCaixaBase::BuscaRegistros(uint16_t dia, const tagREG_PTRS_JQ_CXCCPS& lista, tagREG_TAB_JQ_CX_CCPS* saida,
                                   int) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    *saida = tagREG_TAB_JQ_CX_CCPS{};
    if (!DMAValido(dia)) return HR(ERRO_CX_ARGUMENTO);
    if (lista.iQtd == 0 && lista.pPonteiros.empty()) return S_OK;
    // A count of 2 beside three positions is refused rather than read in part.
    if (!ContagemConfere(lista.iQtd, lista.pPonteiros.size())) return HR(ERRO_CX_ARGUMENTO);
    // Cleared once for the whole list, because LeCXLido does not do it: the coupons share one read
    // of the ECF register.
    m_filiaisDaChamada.clear();
    std::vector<tagREG_JQ_CX_CCPS> cupons(lista.pPonteiros.size());
    // The day's file is looked for once, by the first coupon's read: the
    // header file then stays open on that day for the rest of the list.
    for (size_t k = 0; k < lista.pPonteiros.size(); ++k) {
        const HRESULT hr = LeCXLido(lista.pPonteiros[k], dia, &cupons[k], k > 0);
        if (FAILED(hr)) return hr;
    }
    saida->iQtd = static_cast<int32_t>(cupons.size());
    saida->RegCXCCPs = std::move(cupons);
    return S_OK;
}

// The period has two roles: it chooses the day files to open and, through AtendeFiltro, limits the
// emission day. A coupon emitted the day before the period is left out even when it lies in the
// period's first file.
HRESULT CCaixaBase::BuscaCuponsPeriodo(const tagREG_FITLRO_JQ_CX_CCPS& filtro, tagREG_TAB_JQ_CX_CCPS* saida) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    *saida = tagREG_TAB_JQ_CX_CCPS{};
    const uint32_t inicio = filtro.iDataInicial, fim = filtro.iDataFinal;
    if (inicio < kDMAMinimo || inicio > kDMAMaximo || fim < kDMAMinimo || fim > kDMAMaximo || inicio > fim)
        return HR(ERRO_CX_ARGUMENTO);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    CJQArqCupomCabecalho& cc = *m_arquivos.Cabecalho();
    std::vector<tagREG_JQ_CX_CCPS> cupons;
    for (uint32_t d32 = inicio; d32 <= fim; ++d32) {
        const auto dia = static_cast<uint16_t>(d32);
        if (!cc.ExisteArquivo(dia)) continue;
        int r = cc.Reabre('L', 0, dia);
        if (r != 0) return HR(r);
        int quantidade = 0;
        r = cc.QtdRegistros(&quantidade);
        if (r != 0) return HR(r);
        for (int pos = 1; pos <= quantidade; ++pos) {
            REG_CX_CC_DISCO d;
            r = cc.Le(pos, &d);
            if (r != 0) return HR(r);
            if (!AtendeFiltro(filtro, d, dia)) continue;
            tagREG_JQ_CX_CCPS c;
            // Reads from the header at hand and leaves the branch unfilled, even when branch
            // reading is on.
            const HRESULT hr = LeCupomDoDisco(d, pos, dia, &c);
            if (FAILED(hr)) return hr;
            cupons.push_back(std::move(c));
        }
    }
    saida->iQtd = static_cast<int32_t>(cupons.size());
    saida->RegCXCCPs = std::move(cupons);
    return S_OK;
}

// Calls dia once for each day in order, on the calling thread, including days without coupons.
// While the walk lasts, dia must not read through this object, since the reader thread is using
// its files. The walk returns the first failing result, whether it came from a read or from dia.
HRESULT CCaixaBase::PercorrePeriodo(const tagREG_FITLRO_JQ_CX_CCPS& filtro, const DiaDoPeriodoFn& dia) {
    // 32-bit counters: a period ending on the last 16-bit day still ends.
    const uint32_t inicio = filtro.iDataInicial, fim = filtro.iDataFinal;
    if (inicio > fim) return S_OK;
    // The reports spend most of their time on each day's lines: a second
    // thread reads the days meanwhile, in order, at most two ahead, and is
    // the only one to touch the cash files until the walk ends. A failed read
    // ends the walk where the serial walk would (after the days before it).
    struct Leitura {
        HRESULT hr = S_OK;
        tagREG_TAB_JQ_CX_CCPS cupons;
    };
    CFilaLimitada<Leitura> prontas(2);
    std::exception_ptr excecao;   // the reader's, read after it is joined
    // Taken here because the client belongs to the calling thread; the reader thread takes it on,
    // so its log lines name the same client.
    const std::string cliente = ZtComClienteRemoto();
    std::thread leitor([&] {
        const CZtComClienteDaThread mesmoCliente(cliente);
        try {
            tagREG_FITLRO_JQ_CX_CCPS f = filtro;
            for (uint32_t d32 = inicio; d32 <= fim; ++d32) {
                f.iDMA = static_cast<uint16_t>(d32);
                Leitura l;
                tagREG_PTRS_JQ_CXCCPS posicoes;
                l.hr = BuscaPonteiros(f, &posicoes);
                // A day without coupons skips the read and is queued with an empty table, so dia
                // still sees it.
                if (SUCCEEDED(l.hr) && posicoes.iQtd > 0) l.hr = BuscaRegistros(f.iDMA, posicoes, &l.cupons);
                const bool falhou = FAILED(l.hr);
                // The failed day is queued before the loop ends, so its error reaches the caller
                // behind the good days.
                if (!prontas.Poe(std::move(l)) || falhou) break;   // the walk stopped, or ends at this day
            }
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is kept and
            // handed to the caller's thread.
            excecao = std::current_exception();
        }
        // Runs after a failure too: without it the caller could wait in Toma for a day that will
        // not come.
        prontas.Fecha();
    });
    // The order matters: the reader may be waiting for room in the queue, and joining it before
    // giving the queue up would block both threads.
    const auto termina = [&] {
        prontas.Abandona();
        leitor.join();
    };
    HRESULT hr = S_OK;
    try {
        for (uint32_t d32 = inicio; d32 <= fim && SUCCEEDED(hr); ++d32) {
            std::optional<Leitura> atual = prontas.Toma();
            if (!atual) break;   // the reader failed: rethrown below
            hr = FAILED(atual->hr) ? atual->hr : dia(static_cast<uint16_t>(d32), atual->cupons);
        }
    } catch (...) {
        // Destroying a thread that is still joinable ends the process, so the reader is joined
        // before the exception goes on.
        termina();
        throw;
    }
    termina();
    // Read only after the join. A failure that dia already returned takes precedence over the
    // reader's exception.
    if (excecao && SUCCEEDED(hr)) std::rethrow_exception(excecao);
    return hr;
}
