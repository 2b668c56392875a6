/*
 * Drives the control panel through an abstract window: it opens on the instalments page with
 * cheques disabled, then turns keys into page changes or an end. Esc and the close box both end
 * through Conclui(false), but only the close box asks PodeFechar first, so Esc still leaves the
 * panel of a pre-sale. The sale is read from the screen at each check and no copy of it is kept.
 */
#include "pos/payment/PainelControle.h"

#include "foundation/dates/Relogio.h"
#include "platform/win/MessageBox.h"
#include "pos/payment/IVendaroTelaVenda.h"

namespace {
// The control that takes the focus when a page is chosen by its key.
constexpr int kFocoPagina[4] = {1194, 1064, 1010, 1079};
}  // namespace

void CPainelControle::OnInitDialog(const std::function<void()>& recalculaParcelas) {
    m_pagina = kPagParcelas;
    m_janela.SelecionaPagina(kPagParcelas);
    m_janela.HabilitaPagina(kPagCheques, false);
    const auto& venda = m_tela.GetVenda();
    // Compared with the coupon's day, the printer's: the computer's clock may
    // run ahead of it or behind it.
    if (venda.preVenda == 1 && venda.diaEmissaoPreVenda < venda.DiaBaseVencimentos()) {
        // The callback is tested after the answer, so the question appears even without one;
        // calling an empty std::function would throw.
        if (AfxMessageBox("Pré-venda com data de emissão anterior à atual.\nDeseja recalcular parcelas/vencimentos "
                          "conforme condição de pagamento?",
                          MB_YESNO | MB_ICONQUESTION) == IDYES &&
            recalculaParcelas)
            recalculaParcelas();
    }
}

bool CPainelControle::TeclaPainel(ETeclaPainel tecla) {
    int pagina = -1;
    switch (tecla) {
    case ETeclaPainel::Esc: Conclui(false); return true;
    case ETeclaPainel::F7: pagina = kPagPrincipal; break;
    case ETeclaPainel::F8: pagina = kPagCancelamentos; break;
    case ETeclaPainel::F9: pagina = kPagParcelas; break;
    case ETeclaPainel::F12: pagina = kPagCheques; break;
    }
    // A disabled page still takes the key: F12 with cheques disabled returns true and leaves page
    // and focus alone.
    if (!m_janela.PaginaHabilitada(pagina)) return true;
    m_pagina = pagina;
    m_janela.SelecionaPagina(pagina);
    m_janela.FocaControlePagina(pagina, kFocoPagina[pagina]);
    return true;
}

bool CPainelControle::PodeFechar() {
    if (m_tela.GetVenda().preVenda != 1) return true;
    MessageBoxA(m_janela.GetJanela(),
                "O Cupom Fiscal impresso teve origem a partir de uma Pré-Venda,\npor isso não é possível incluir ou "
                "cancelar itens.\n\nSomente é permitido concluir ou cancelar o cupom fiscal.",
                "Tovra ECF - Cupom Fiscal - Pré-Venda", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    return false;
}

void CPainelControle::OnClose() {
    if (PodeFechar()) Conclui(false);
}

void CPainelControle::Conclui(bool confirmado) {
    m_concluido = true;
    m_janela.Encerra(confirmado);
}
