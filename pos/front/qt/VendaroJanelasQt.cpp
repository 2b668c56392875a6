#include "pos/front/qt/VendaroJanelas.h"

#include <QAction>
#include <QMenuBar>
#include <QScreen>
#include <QThread>

#include "foundation/ui/qt/AjudaContexto.h"
#include "platform/win/AtivacaoJanelasQt.h"
#include "pos/front/qt/MainFrame.h"
#include "pos/front/qt/SuiteFrontQt.h"
#include "pos/front/qt/VendaroConsultasQt.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/qt/VendaroFormView.h"
#include "pos/front/VendaroSincroniza.h"

CAmbienteJanelas::CAmbienteJanelas() = default;
CAmbienteJanelas::~CAmbienteJanelas() = default;

void CAmbienteJanelas::IniciaJanelas() { IniciaGradesSuite(); }

bool CAmbienteJanelas::CriaJanelaPrincipal() {
    auto frame = std::make_unique<CMainFrame>();
    if (frame->OnCreate() != 0) return false;
    CVendaroApp* atual = CVendaroApp::GetAtual();
    m_tela = new CVendaroFormView(frame.get(), atual ? atual->GetAppInfo() : nullptr, Vizinhos(), ImpressoraTela());
    frame->setCentralWidget(m_tela);
    TelaCriada(*m_tela);
    // The document, target of menu 128, bound to the sales screen. The
    // window is up first: the boxes of the start (the installed-files list
    // signed for an open company, a coupon cancelled) come over it.
    if (atual) {
        // Maximised from the start, as MaximizaJanelaPrincipal leaves it: the
        // start's boxes come over the whole window, not a small one.
        if (QScreen* tela = frame->screen()) frame->setGeometry(tela->availableGeometry());
        frame->showMaximized();
        m_documento = std::make_unique<CVendaroDoc>(*atual->GetAppInfo());
        CVendaroFormViewLogica& logica = m_tela->Logica();
        m_documento->SetFormView(&logica);
        logica.SetDocumento(m_documento.get());
        CVendaroFormView* tela = m_tela;
        logica.SetExecutaSincroniza([tela](CVendaroSincroniza& dialogo) { return ExecutaSincronizaQt(dialogo, tela); });
        logica.SetCarregaLogotipo([tela](const std::string& empresa) { tela->CarregaLogotipo(empresa); });
        CMainFrame* janela = frame.get();
        m_documento->atualizaTitulo = [janela] { janela->AtualizaTitulo(); };
        m_documento->habilitaControles = [tela](bool habilita) { tela->HabilitaControles(habilita); };
        m_documento->mostraAjuda = [](bool principal) {
            if (principal)
                MostraAjudaPrincipal("JQ");
            else
                MostraAjudaConteudo("JQ");
        };
        m_documento->SetFechaDocumento([janela] { janela->FechaSemPerguntar(); });
        m_documento->SetExecutorDialogo(
            [tela](CVendaroDialogoLogica& dialogo) { return ExecutaDialogoConsulta(dialogo, tela); });
        janela->podeFechar = [this] { return m_documento->CanCloseFrame(); };
        janela->aoFechar = [tela] { tela->Logica().OnClose(); };
        janela->CriaMenu(*m_documento);
    }
    m_frame = std::move(frame);
    m_ativacao = std::make_unique<CAtivacaoJanelasQt>(m_frame.get());
    bool encerrado = false;
    m_tela->OnInitialUpdate({[this](int ms) { Aguarda(ms); },
                             [this, &encerrado](int codigo) {
                                 encerrado = true;
                                 Encerra(codigo);
                             }});
    return !encerrado;
}

bool CAmbienteJanelas::CupomAberto() { return m_tela && m_tela->Logica().Venda().cupomAberto; }

void CAmbienteJanelas::ConcluiVenda() {
    if (m_tela) m_tela->Logica().ConcluiLimpezaDevida();
}

void CAmbienteJanelas::CalculaTotalCupom() {
    if (m_tela) m_tela->Logica().CalculaTotalCupom();
}

void CAmbienteJanelas::RepeteReinicioCupom() {
    if (m_tela) m_tela->Logica().RepeteReinicioAdiado();
}

bool CAmbienteJanelas::ConfereArquivosCupons(const std::string& empresa) {
    // With the sales screen, the printer's counters too (the start runs it
    // after the restart recovered what a killed run left).
    if (!m_tela) return CAmbienteVendaro::ConfereArquivosCupons(empresa);
    return m_tela->Logica().ArquivosCuponsIntegros(false);
}

bool CAmbienteJanelas::AbreEmpresaLinhaComando() { return m_documento && m_documento->AbreEmpresa(); }

void CAmbienteJanelas::Aguarda(int milissegundos) { QThread::msleep(static_cast<unsigned long>(milissegundos)); }

void CAmbienteJanelas::MostraJanelaPrincipal() {
    if (m_frame) m_frame->show();
}

void CAmbienteJanelas::MaximizaJanelaPrincipal() {
    if (!m_frame) return;
    // Where no window manager maximises (a VNC display of its own), the
    // window takes the screen's free area itself; a manager's maximising
    // then keeps it there.
    if (QScreen* tela = m_frame->screen()) m_frame->setGeometry(tela->availableGeometry());
    m_frame->showMaximized();
}

void CAmbienteJanelas::AtualizaTitulo() {
    if (m_frame) m_frame->AtualizaTitulo();
}

void CAmbienteJanelas::HabilitaControles(bool habilita) {
    if (m_tela) m_tela->HabilitaControles(habilita);
}

void CAmbienteJanelas::MostraSobre() { MostraSobreSuite(); }
