/*
 * Builds the till's main window and keeps its title and user pane current. OnCreate makes the bars
 * and files each pane's label by id in m_paineis; AtualizaTitulo later finds pane 59144 through
 * Painel and fills it from the application's control record.
 */
#include <QLabel>

#include "platform/win/CodePage.h"
#include "pos/front/MainFrame.h"
#include "pos/front/SuiteFront.h"
#include "pos/front/VendaroApp.h"
#include "suite/corvel/Corvel.h"

namespace {
QString Texto(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
}  // namespace

CMainFrame::CMainFrame() { setWindowTitle(QStringLiteral("VENDARO")); }

int CMainFrame::OnCreate() {
    if (!IniciaTimerMemoria(this)) return -1;
    auto* barra = new CZTToolBar(this);
    if (!barra->CreateEx(this, 59392)) return -1;
    m_barra = barra;
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("59393"));
    setStatusBar(m_status);
    const std::pair<int, const char*> paineis[] = {
        {0, ""}, {59144, "Empresa:  Usuário:                           "}, {59142, "     "}, {59143, "     "}};
    for (const auto& [id, texto] : paineis) {
        auto* painel = new QLabel(Texto(texto), m_status);
        painel->setObjectName(QString::number(id));
        // Pane 0 takes the spare width on the left; the others sit at the right, where temporary
        // messages do not cover them.
        if (id == 0)
            m_status->addWidget(painel, 1);
        else
            m_status->addPermanentWidget(painel);
        m_paineis[id] = painel;
    }
    return 0;
}

QLabel* CMainFrame::Painel(int id) const {
    const auto it = m_paineis.find(id);
    // find, unlike operator[], adds no null entry for an unknown id.
    return it == m_paineis.end() ? nullptr : it->second;
}

void CMainFrame::AtualizaTitulo() {
    CVendaroApp* app = CVendaroApp::GetAtual();
    if (!app) return;
    const REG_DPL_CONTROLE& controle = app->GetAppInfo()->GetControle();
    setWindowTitle(Texto(MontaTituloJanela(controle)));
    // Before OnCreate has run there is no such pane, and only the title changes.
    if (QLabel* painel = Painel(59144)) painel->setText(Texto(MontaPainelUsuario(controle)));
}
