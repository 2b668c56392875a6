#pragma once
// The pre-sale sale by number (field 1290): the pre-sale is read from the
// central database, checked against the local files, sold in one coupon and
// closed in the control panel. It reaches the sales screen only through
// ITelaVendaPreVenda: the form's controls, the till's settings and printer,
// the coupon's header and mirror, its opening, item sale, cancellation and
// control panel.
#include <cstdint>
#include <functional>
#include <string>

#include "contracts/local/RegistrosDPL.h"
#include "contracts/servers/RegistrosAPL.h"
#include "platform/win/WinTypes.h"
#include "pos/store/VendaEmCurso.h"

class CImpressoraTela;
class CZTAppInfo;
class ITelaFormulario101;

// What the pre-sale sale needs of the sales screen.
class ITelaVendaPreVenda {
public:
    virtual ~ITelaVendaPreVenda() = default;
    virtual ITelaFormulario101& Formulario() = 0;
    virtual CZTAppInfo& AppInfo() = 0;
    virtual CImpressoraTela& Impressora() = 0;
    virtual bool Bloqueado() = 0;
    // The operator's confirmation is skipped.
    virtual bool PularConfirmacao() = 0;
    // The till's payment condition.
    virtual WORD CondicaoPagamento() = 0;

    // The sale in progress.
    virtual bool CupomAberto() = 0;
    // A new coupon's start (the sale's header, items, instalments, text and
    // consumer emptied; what the operator chose stays).
    virtual void NovoCupom() = 0;
    // The tape's lines forgotten (the list is the form's).
    virtual void LimpaFita() = 0;
    virtual void AdicionaLinhaFitaDetalhe(const std::string& texto) = 0;
    virtual void GravaCupomCabecalho() = 0;
    virtual void GravaCupomItens() = 0;
    virtual void GravaCupomParcelas() = 0;

    // The coupon on the printer.
    virtual bool ConcluiFechamentoPendente() = 0;
    virtual bool AbreCupomFiscal(ChaveMA chave, int32_t numeroPreVenda) = 0;
    virtual bool VendeItemCupom(REG_DPL_CX_CI& item) = 0;
    // The open coupon cancelled; true when the printer holds it no more.
    virtual bool CancelaCupomFiscal() = 0;
    // A COO log entry of `tipo` with the printer's counters now.
    virtual void RegistraLogCOO(BYTE tipo) = 0;
    virtual void SetCupomAberto(bool aberto) = 0;
    virtual void LimpaCamposItem(bool modoProduto) = 0;
    // The sale ends (emptied, the screen at a sale's start).
    virtual void TerminaVenda() = 0;
    // The sale gives up the coupon the printer still holds (its cancellation
    // refused): the sale ends, the coupon is left for the restart.
    virtual void DeixaCupomParaReinicio() = 0;
    virtual bool CupomDeixadoAberto() = 0;
    // The control panel closes the coupon; true when it was cancelled there.
    virtual bool PainelControle() = 0;
};

class CVendaPreVenda {
public:
    // `venda`: the till's sale in progress, which the pre-sale sale marks.
    CVendaPreVenda(ITelaVendaPreVenda& tela, CVendaEmCurso& venda);

    // Field 1290 left: the pre-sale of the typed number is read from the
    // central database and sold in one coupon, then the control panel closes
    // it. The pre-sale is marked issued (cECFNF 1, COO, day) right after the
    // coupon opens, so a till that dies later cannot sell it again.
    void OnKillFocusPreVenda();
    // The pre-sale being imported: its total value (4 decimals).
    int64_t valorPreVenda = 0;

    // The central database's pre-sales: unset, the bridge library's entries.
    std::function<bool(ChaveMA chave, tagREG_JQ_APLPS& registro)> lePreVenda;
    std::function<bool(const tagREG_JQ_APLPS& registro)> gravaPreVenda;
    std::function<bool(const tagREG_JQ_APLPS& registro)> atualizaPedidoCancelado;
    bool LePreVendaECF(ChaveMA chave, tagREG_JQ_APLPS& registro);
    bool GravaPreVendaECF(const tagREG_JQ_APLPS& registro);
    bool AtualizaPedidoCancelado(const tagREG_JQ_APLPS& registro);
    // A coupon the restart cancelled (still open on the printer: never a
    // sale) whose header names a pre-sale (month code and position) gives
    // that pre-sale back when this till's take of it still stands (taken,
    // naming this coupon or none), so that it can be sold again, and says
    // so; a pre-sale the back office cancelled or another coupon sold is
    // left as it is.
    void DevolvePreVendaDoCupom(const REG_DPL_CX_CC& cupom);
    // A pre-sale this till took (marked issued in the central database) and
    // never named a coupon in: kept in the profile from the take until the
    // central copy names the coupon or is given back. The start gives it back
    // (only while it is still taken and names no coupon) once the printer
    // holds no coupon; unreachable, the next start tries again. The text for
    // the message line when one was given back, else empty.
    std::string DevolvePreVendaTomada();

private:
    // Phases of the pre-sale sale (OnKillFocusPreVenda).
    bool LePreVendaParaVenda(ChaveMA chave, tagREG_JQ_APLPS& preVenda);
    bool ConfirmaPreVenda(ChaveMA chave, const tagREG_JQ_APLPS& preVenda);
    bool LiberaImpressoraParaPreVenda();
    void MontaCabecalhoPreVenda(ChaveMA chave, const tagREG_JQ_APLPS& preVenda);
    bool TomaPreVenda(ChaveMA chave, tagREG_JQ_APLPS& preVenda);
    void DesfazCupomPreVenda(const std::string& linhaFita);
    // The pre-sale of `cupom` given back when this till's take of it still
    // stands; `aviso` (with the pre-sale's number) says so. True when given
    // back.
    bool DevolvePreVenda(const REG_DPL_CX_CC& cupom, const char* aviso);
    bool VendeItensPreVenda(const tagREG_JQ_APLPS& preVenda);
    void GuardaPagamentoPreVenda(const tagREG_JQ_APLPS& preVenda);
    void RegravaPreVendaAposPainel(tagREG_JQ_APLPS& preVenda, bool cancelado);

    // The sale in progress: while a pre-sale is sold its preVenda is 1 (the
    // control panel reads it) and diaEmissaoPreVenda the pre-sale's day.
    CVendaEmCurso& m_venda;
    ITelaVendaPreVenda& m_tela;
    ITelaFormulario101& m_formulario;
};
