#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "platform/win/CodePage.h"
#include "pos/front/qt/MainFrame.h"
#include "pos/front/RecursosMenu.h"
#include "pos/front/qt/SuiteFrontQt.h"
#include "pos/front/VendaroApp.h"
#include "pos/front/VendaroDoc.h"
#include "suite/corvel/qt/Corvel.h"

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
    return it == m_paineis.end() ? nullptr : it->second;
}

void CMainFrame::AtualizaTitulo() {
    CVendaroApp* app = CVendaroApp::GetAtual();
    if (!app) return;
    const REG_DPL_CONTROLE& controle = app->GetAppInfo()->GetControle();
    setWindowTitle(Texto(MontaTituloJanela(controle)));
    if (QLabel* painel = Painel(59144)) painel->setText(Texto(MontaPainelUsuario(controle)));
}

void CMainFrame::CriaMenu(CVendaroDoc& documento) {
    m_documento = &documento;
    std::map<std::string, QMenu*> menus;
    for (const SComandoMenu& comando : TabelaMenu()) {
        QMenu*& menu = menus[comando.popup];
        if (!menu) {
            menu = menuBar()->addMenu(Texto(comando.popup));
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { AtualizaMenu(menu); });
        }
        QAction* acao = menu->addAction(Texto(comando.texto));
        acao->setObjectName(QString::number(comando.id));
        acao->setStatusTip(Texto(PromptStatusComando(comando.id)));
        const int id = comando.id;
        connect(acao, &QAction::triggered, this, [this, id] {
            switch (id) {
                case cmd::Sair: close(); break;
                case cmd::BarraFerramentas:
                    if (m_barra) m_barra->setVisible(!m_barra->isVisible());
                    break;
                case cmd::BarraStatus:
                    if (m_status) m_status->setVisible(!m_status->isVisible());
                    break;
                default:
                    if (m_documento) m_documento->Executa(id);
                    break;
            }
        });
    }
    // Command 32788 does what "Venda com Balança..." does, from no menu: an
    // action of the window, enabled by the same rule when it runs.
    auto* atalho = new QAction(Texto("Venda com Balança"), this);
    atalho->setObjectName(QString::number(cmd::VendaBalancaAtalho));
    addAction(atalho);
    connect(atalho, &QAction::triggered, this, [this] {
        if (m_documento && m_documento->Habilitado(cmd::VendaBalancaAtalho))
            m_documento->Executa(cmd::VendaBalancaAtalho);
    });
}

void CMainFrame::AtualizaMenu(QMenu* menu) {
    if (!m_documento || !menu) return;
    for (QAction* acao : menu->actions()) {
        bool numero = false;
        const int id = acao->objectName().toInt(&numero);
        if (numero) acao->setEnabled(m_documento->Habilitado(id));
    }
}

void CMainFrame::FechaSemPerguntar() {
    m_semPerguntar = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* evento) {
    if (!m_semPerguntar && podeFechar && !podeFechar()) {
        evento->ignore();
        return;
    }
    if (aoFechar) aoFechar();
    evento->accept();
}
