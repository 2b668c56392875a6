#include "pos/app/VendaroVizinhosApp.h"

#include "foundation/money/ZTCurrencyEx.h"
#include "platform/win/Library.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/payment/EtapaFechamento.h"
#include "pos/payment/qt/VendaroFechamento.h"
#include "pos/payment/qt/VendaroTEFAdministrativo.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/quelmo/Quelmo.h"

CVendaroVizinhosApp::CVendaroVizinhosApp(CZTAppInfo& appInfo)
    : m_appInfo(appInfo), m_executorTEF(::OnMenuFuncoesAdministrativasTEF) {}

CVendaroVizinhosApp::~CVendaroVizinhosApp() = default;

void CVendaroVizinhosApp::Liga(CVendaroFormViewLogica& tela, HWND janela) {
    m_tela = &tela;
    m_adaptador = std::make_unique<CTelaVendaAdaptador>(tela, janela);
    m_pagamento = std::make_unique<CVendaroPagamento>(*m_adaptador, m_appInfo.GetControle());
}

// ---------------------------------------------------------------- payment

bool CVendaroVizinhosApp::VerificaTEFPendente() {
    if (!m_pagamento) return true;
    return m_pagamento->VerificaTEFPendente();
}

// A closing a crash cut short works on the profile's copy of the sale.
bool CVendaroVizinhosApp::RetomaFechamentoInterrompido() {
    if (!m_pagamento) return true;
    return m_pagamento->RetomaFechamentoInterrompido();
}

void CVendaroVizinhosApp::LimpaRegistroFechamento() { LimpaEtapaFechamento(); }

// The restart's cancellation of a coupon left open: without asking.
bool CVendaroVizinhosApp::CancelaCupomFiscal(CVendaroFormViewLogica&) {
    if (!m_pagamento) return false;
    return m_pagamento->CancelaCupomFiscal(false);
}

// F6: the summary closing's checks, its dialog, then the sale closing.
void CVendaroVizinhosApp::OnFinalizaResumido(CVendaroFormViewLogica&) {
    if (!m_pagamento) return;
    m_pagamento->OnFinalizaResumido([this] {
        if (m_executorResumido) return m_executorResumido(*m_adaptador);
        CVendaroFinalizaResumido dialogo(*m_adaptador, m_appInfo.GetControle(),
                                         reinterpret_cast<QWidget*>(m_adaptador->GetJanela()));
        return dialogo.exec() == QDialog::Accepted;
    });
}

// F8: the control panel; its instalments page closes the sale itself, its
// cancellations page leaves the action the payment then carries out.
void CVendaroVizinhosApp::OnPainelControle(CVendaroFormViewLogica&) {
    if (!m_pagamento) return;
    m_pagamento->OnPainelControle([this] {
        if (m_executorPainel) return m_executorPainel(*m_adaptador);
        CVendaroPainelControle painel(*m_adaptador, m_appInfo.GetControle(), [this] { m_pagamento->FinalizaVenda(); },
                                      reinterpret_cast<QWidget*>(m_adaptador->GetJanela()));
        return painel.exec() == QDialog::Accepted;
    });
}

// The document's bill payment: a zero amount, run at once.
bool CVendaroVizinhosApp::RecebimentoContasTEF(CVendaroFormViewLogica&) {
    if (!m_pagamento) return false;
    return m_pagamento->RecebimentoContasTEF(CZTCurrencyEx(), true);
}

void CVendaroVizinhosApp::OnMenuFuncoesAdministrativasTEF(CVendaroFormViewLogica& tela) {
    if (!m_adaptador || !m_executorTEF) return;
    const BYTE modulo = m_appInfo.GetControle().cModuloTEF;
    // The bill payment prints its receipt on the fiscal printer: a dialog
    // opened before midnight of the system's last day does not start one after it.
    m_executorTEF(*m_adaptador, modulo, tela.Venda().bloqueado,
                  [this, &tela] { return tela.ConfereJanelaDatas(false) && RecebimentoContasTEF(tela); });
}

// ---------------------------------------------------------------- promissory note reprint

bool CVendaroVizinhosApp::ImprimeNotaPromissoria(CVendaroFormViewLogica&, WORD ecf, WORD dia, int32_t coo) {
    if (!m_pagamento) return false;
    return m_pagamento->ImprimeNotaPromissoria(ecf, dia, coo);
}


// ---------------------------------------------------------------- document's library, trace, list digest

CVendaroDoc* CVendaroVizinhosApp::Documento() const { return m_tela ? m_tela->Documento() : nullptr; }

bool CVendaroVizinhosApp::TemNuvrel() {
    const CVendaroDoc* documento = Documento();
    return documento && documento->Nuvrel();
}

void CVendaroVizinhosApp::InicializaNuvrel(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    const CVendaroDoc* documento = Documento();
    if (!documento || !documento->Nuvrel()) return;
    const auto inicializa =
        reinterpret_cast<PFN_JQL_Inicializa>(GetProcAddress(documento->Nuvrel(), "_JQL_Inicializa"));
    if (inicializa) inicializa(empresa.c_str(), usuario, sessao);
}

void CVendaroVizinhosApp::Rastro(const std::string& linha) { Quelmo_RastroFormatado("%s", linha.c_str()); }

std::string CVendaroVizinhosApp::GetMD5ListaProgramas() {
    const CVendaroDoc* documento = Documento();
    return documento ? documento->DigestoLista() : std::string();
}
