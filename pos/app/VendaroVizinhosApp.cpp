#include "pos/app/VendaroVizinhosApp.h"

#include "foundation/money/ZTCurrencyEx.h"
#include "pos/payment/qt/VendaroFechamento.h"
#include "pos/payment/qt/VendaroTEFAdministrativo.h"

CVendaroVizinhosApp::CVendaroVizinhosApp(CZTAppInfo& appInfo)
    : CVendaroVizinhosPadrao(&appInfo), m_appInfo(appInfo), m_executorTEF(::OnMenuFuncoesAdministrativasTEF) {}

CVendaroVizinhosApp::~CVendaroVizinhosApp() = default;

void CVendaroVizinhosApp::Liga(CVendaroFormViewLogica& tela, HWND janela) {
    m_adaptador = std::make_unique<CTelaVendaAdaptador>(tela, janela);
    m_pagamento = std::make_unique<CVendaroPagamento>(*m_adaptador, m_appInfo.GetControle());
}

// ---------------------------------------------------------------- payment

bool CVendaroVizinhosApp::VerificaTEFPendente() {
    if (!m_pagamento) return CVendaroVizinhosPadrao::VerificaTEFPendente();
    COperacaoPagamento operacao(*m_adaptador);
    return m_pagamento->VerificaTEFPendente();
}

// A closing a crash cut short works on the profile's copy of the sale, not on
// the screen's: no payment operation hands anything back.
bool CVendaroVizinhosApp::RetomaFechamentoInterrompido() {
    if (!m_pagamento) return CVendaroVizinhosPadrao::RetomaFechamentoInterrompido();
    return m_pagamento->RetomaFechamentoInterrompido();
}

// The restart's cancellation of a coupon left open: without asking.
bool CVendaroVizinhosApp::CancelaCupomFiscal(CVendaroFormViewLogica& tela) {
    if (!m_pagamento) return CVendaroVizinhosPadrao::CancelaCupomFiscal(tela);
    COperacaoPagamento operacao(*m_adaptador);
    return m_pagamento->CancelaCupomFiscal(false);
}

// F6: the summary closing's checks, its dialog, then the sale closing.
void CVendaroVizinhosApp::OnFinalizaResumido(CVendaroFormViewLogica& tela) {
    if (!m_pagamento) return CVendaroVizinhosPadrao::OnFinalizaResumido(tela);
    COperacaoPagamento operacao(*m_adaptador);
    m_pagamento->OnFinalizaResumido([this] {
        if (m_executorResumido) return m_executorResumido(*m_adaptador);
        CVendaroFinalizaResumido dialogo(*m_adaptador, m_appInfo.GetControle(),
                                         reinterpret_cast<QWidget*>(m_adaptador->GetJanela()));
        return dialogo.exec() == QDialog::Accepted;
    });
}

// F8: the control panel; its instalments page closes the sale itself, its
// cancellations page leaves the action the payment then carries out.
void CVendaroVizinhosApp::OnPainelControle(CVendaroFormViewLogica& tela) {
    if (!m_pagamento) return CVendaroVizinhosPadrao::OnPainelControle(tela);
    COperacaoPagamento operacao(*m_adaptador);
    m_pagamento->OnPainelControle([this] {
        if (m_executorPainel) return m_executorPainel(*m_adaptador);
        CVendaroPainelControle painel(*m_adaptador, m_appInfo.GetControle(), [this] { m_pagamento->FinalizaVenda(); },
                                      reinterpret_cast<QWidget*>(m_adaptador->GetJanela()));
        return painel.exec() == QDialog::Accepted;
    });
}

// The document's bill payment: a zero amount, run at once.
bool CVendaroVizinhosApp::RecebimentoContasTEF(CVendaroFormViewLogica& tela) {
    if (!m_pagamento) return CVendaroVizinhosPadrao::RecebimentoContasTEF(tela);
    COperacaoPagamento operacao(*m_adaptador);
    return m_pagamento->RecebimentoContasTEF(CZTCurrencyEx(), true);
}

void CVendaroVizinhosApp::OnMenuFuncoesAdministrativasTEF(CVendaroFormViewLogica& tela) {
    if (!m_adaptador || !m_executorTEF) return CVendaroVizinhosPadrao::OnMenuFuncoesAdministrativasTEF(tela);
    const BYTE modulo = m_appInfo.GetControle().cModuloTEF;
    COperacaoPagamento operacao(*m_adaptador);
    m_executorTEF(*m_adaptador, modulo, tela.bloqueado, [this, &tela] { return RecebimentoContasTEF(tela); });
}

// ---------------------------------------------------------------- promissory note reprint

bool CVendaroVizinhosApp::ImprimeNotaPromissoria(CVendaroFormViewLogica& tela, WORD ecf, WORD dia, int32_t coo) {
    if (!m_pagamento) return CVendaroVizinhosPadrao::ImprimeNotaPromissoria(tela, ecf, dia, coo);
    COperacaoPagamento operacao(*m_adaptador);
    return m_pagamento->ImprimeNotaPromissoria(ecf, dia, coo);
}

