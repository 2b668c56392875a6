/*
 * Builds the till's main window around the sales screen and passes the application's window
 * requests on to them. CriaJanelaPrincipal has to run first: until then the null checks turn
 * showing, maximizing, titling and enabling into no-ops. Menu actions travel the other way, from
 * Qt to the screen's logic or the current application. m_frame owns the window and, through Qt's
 * parent link, the screen that m_tela points to.
 */
#include "pos/front/VendaroJanelas.h"

#include <QAction>
#include <QMenuBar>
#include <QThread>

#include "pos/front/MainFrame.h"
#include "pos/front/SuiteFront.h"
#include "pos/front/VendaroFormView.h"

CAmbienteJanelas::CAmbienteJanelas() = default;
// Defined here because the header only forward-declares CMainFrame, and unique_ptr needs the
// complete type to delete it.
CAmbienteJanelas::~CAmbienteJanelas() = default;

bool CAmbienteJanelas::CriaJanelaPrincipal() {
    auto frame = std::make_unique<CMainFrame>();
    // The frame is still local, so a failure destroys it and leaves m_frame and m_tela untouched.
    if (frame->OnCreate() != 0) return false;
    CVendaroApp* atual = CVendaroApp::GetAtual();
    m_tela = new CVendaroFormView(frame.get(), atual ? atual->GetAppInfo() : nullptr, Vizinhos(), ImpressoraTela());
    frame->setCentralWidget(m_tela);
    TelaCriada(*m_tela);
    // The document's "Arquivo" menu: the TEF administrative functions.
    auto* arquivo = frame->menuBar()->addMenu(QStringLiteral("&Arquivo"));
    QAction* tef = arquivo->addAction(QString::fromUtf8("Funções Administrativas &TEF..."));
    tef->setObjectName(QStringLiteral("32785"));
    QObject::connect(tef, &QAction::triggered, [this] {
        if (m_tela) m_tela->Logica().OnMenuFuncoesAdministrativasTEF();
    });
    auto* ajuda = frame->menuBar()->addMenu(QStringLiteral("Aj&uda"));
    QAction* sobre = ajuda->addAction(QString::fromUtf8("&Sobre Tovra ECF..."));
    sobre->setObjectName(QStringLiteral("57664"));
    QObject::connect(sobre, &QAction::triggered, [] {
        if (CVendaroApp* app = CVendaroApp::GetAtual()) app->OnAppAbout();
    });
    // Stored before OnInitialUpdate, so the frame is already reachable if the callbacks below run
    // during it.
    m_frame = std::move(frame);
    bool encerrado = false;
    m_tela->OnInitialUpdate({[this](int ms) { Aguarda(ms); },
                             [this, &encerrado](int codigo) {
                                 encerrado = true;
                                 Encerra(codigo);
                             }});
    m_reinicioPendente = m_tela->Logica().UltimoReinicio() == EReinicioCupom::PerguntaFalhou;
    // False when the initial update asked to end the program, even though the window was created.
    return !encerrado;
}

bool CAmbienteJanelas::CupomAberto() { return m_tela && m_tela->Logica().cupomAberto; }

void CAmbienteJanelas::CalculaTotalCupom() {
    if (m_tela) m_tela->Logica().CalculaTotalCupom();
}

void CAmbienteJanelas::RepeteReinicioCupom() {
    if (!m_tela || !m_reinicioPendente) return;
    m_reinicioPendente = false;
    m_tela->Logica().ReiniciaCupom();
}

void CAmbienteJanelas::Aguarda(int milissegundos) { QThread::msleep(static_cast<unsigned long>(milissegundos)); }

void CAmbienteJanelas::MostraJanelaPrincipal() {
    if (m_frame) m_frame->show();
}

void CAmbienteJanelas::MaximizaJanelaPrincipal() {
    if (m_frame) m_frame->showMaximized();
}

void CAmbienteJanelas::AtualizaTitulo() {
    if (m_frame) m_frame->AtualizaTitulo();
}

void CAmbienteJanelas::HabilitaControles(bool habilita) {
    if (m_tela) m_tela->HabilitaControles(habilita);
}

void CAmbienteJanelas::MostraSobre() { MostraSobreSuite(); }
