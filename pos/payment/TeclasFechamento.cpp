// F6 and F8 of the sales screen: the checks before the summary closing and
// the control panel, and what follows their dialogs.
#include "platform/win/MessageBox.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/store/VendaroDados.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {

// Shared opening of the three configuration refusals; it ends in a blank line so the specific
// cause can follow. Callers wrap it in std::string because two C strings cannot be joined with +.
constexpr const char* kInconsistencia =
    "Prezado usuário.\n\nRecurso de Finalização de Venda Resumido indisponível por \ninconsistência na "
    "parametrização nas propriedades do sistema.\n\n";

void Aviso(HWND janela, const std::string& texto) {
    MessageBoxA(janela, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
}

}  // namespace

// Runs a chain of guards, each showing its message and returning, so the dialog opens only when
// every one has passed. The checks on the screen, the setting and the sale come before the item
// fields are cleared; a refusal by the later store checks leaves those fields already cleared.
void CVendaroPagamento::OnFinalizaResumido(const std::function<bool()>& executaResumido) {
    auto& venda = m_tela.GetVenda();
    const HWND janela = m_tela.GetJanela();
    if (venda.bloqueado) {
        ZTMensagem(kMsgECFBloqueado);
        return;
    }
    // Only the value 1 enables the feature; any other setting refuses it.
    if (m_controle.cFechamentoResumido != 1) {
        MessageBoxA(janela, "Finalização da Venda Resumido.\n\nRecurso bloqueado pelas propriedades do sistema!",
                    kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!venda.cupomAberto) {
        MessageBoxA(janela, "Cupom Fiscal já está finalizado.", kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Negative totals are refused too, with the same message as zero.
    if (venda.cupom.vValorTotal <= 0) {
        MessageBoxA(janela, "Não é possivel finalizar a venda com valor zerado.", kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_tela.LimpaCamposItem(!m_tela.VerificaServico());

    const std::string empresa = Empresa(m_controle);
    CVendaroDados dados;
    REG_DPL_FECHA_RESUMIDO_FPGTO formas{};
    if (!dados.LeFormaPagamentoResumido(empresa, &formas)) {
        Aviso(janela, "Prezado usuário.\n\nNão foi possível acessar o cadastro de Formas de Pagamento Resumido.");
        return;
    }
    // A zero pointer means the form is not set up, and one missing out of the four is enough to
    // refuse.
    if (!formas.iPtrFPgtoDinheiro || !formas.iPtrFPgtoCheque || !formas.iPtrFPgtoTicket || !formas.iPtrFPgtoVale) {
        Aviso(janela, std::string(kInconsistencia) + "Falta configurar as formas de pagamento.");
        return;
    }
    std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO> cartoes;
    if (!dados.ListaFormaPagamentoResumidoCartoes(empresa, &cartoes)) {
        Aviso(janela,
              "Prezado usuário.\n\nNão foi possível acessar o cadastro de Formas de Pagamento Resumido - Cartões!");
        return;
    }
    // Reading succeeded but found no card: this is reported as a configuration gap, unlike the
    // access failure above.
    if (cartoes.empty()) {
        Aviso(janela, std::string(kInconsistencia) + "Falta configurar as formas de pagamento em Cartão.");
        return;
    }
    REG_DPL_FECHA_RESUMIDO_CNDPGTO condicoes{};
    if (!dados.LeCondicaoPagamentoResumido(empresa, &condicoes)) {
        // The store's reader is silent about a missing file.
        MessageBoxA(janela,
                    "Não foi possivel abrir localmente o Arquivo de Condições de Pagamento Resumido do ECF Duplano.",
                    kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return;
    }
    // All five conditions are required before the dialog opens, whichever one the operator would
    // go on to choose.
    if (!condicoes.iPtrCndPgtoUma || !condicoes.iPtrCndPgtoDuas || !condicoes.iPtrCndPgtoTreis ||
        !condicoes.iPtrCndPgtoQuatro || !condicoes.iPtrCndPgtoCinco) {
        Aviso(janela, std::string(kInconsistencia) + "Falta configurar as Condições de Pagamento Resumido.");
        return;
    }
    // Calling an empty std::function would throw, so it is tested first and treated like a dialog
    // that was not confirmed.
    if (executaResumido && executaResumido()) FinalizaVenda();
}

void CVendaroPagamento::OnPainelControle(const std::function<bool()>& executaPainel) {
    auto& venda = m_tela.GetVenda();
    if (venda.bloqueado) {
        ZTMensagem(kMsgECFBloqueado);
        return;
    }
    // The dialog reports its choice through these fields of the shared sale. Resetting them first
    // keeps a choice from an earlier opening from being carried out again when the operator ends
    // with OK without choosing.
    venda.acaoPainel = 0;
    venda.itemCancelar = 0;
    m_tela.LimpaCamposItem(!m_tela.VerificaServico());
    if (executaPainel && executaPainel()) {
        // 1 cancels the item numbered in itemCancelar and 2 cancels the whole coupon after asking
        // the operator; any other value, 0 included, does nothing.
        if (venda.acaoPainel == 1)
            m_tela.CancelaItemCupom(venda.itemCancelar);
        else if (venda.acaoPainel == 2)
            CancelaCupomFiscal(true);
    }
    // Reached whether or not the panel ended with OK; only the blocked till returns earlier and
    // leaves the focus alone.
    m_tela.FocaControle(ctl::Produto);
}
