// The demo as ./run.sh brings it up: installation, demo seed, master-data
// server, then the till itself, offscreen, where the operator opens the demo
// company from the menu (the bridge's login answered by a script). It writes
// a picture of the sales screen into the build folder. The road of ./run.sh
// itself, with the program's own message boxes, sells two items.
#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/dates/ZTClockOverride.h"
#include "foundation/errors/ZTMensagem.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/MessageBoxQt.h"
#include "platform/win/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/AmbienteApp.h"
#include "pos/front/Instalador.h"
#include "pos/front/MainFrame.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormView.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/rostal/RostalLogin.h"

namespace {

// Runs a program of the build with its arguments; its exit code, or -1.
int Executa(const std::string& programa, const std::vector<std::string>& argumentos) {
    const std::string caminho = ZtBinDir() + programa;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(caminho.c_str()));
    for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t filho = ::fork();
    if (filho < 0) return -1;
    if (filho == 0) {
        ::execv(caminho.c_str(), argv.data());
        ::_exit(127);
    }
    int estado = 0;
    if (::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado)) return -1;
    return WEXITSTATUS(estado);
}

// The program's environment with no other copy running, the TEF manager
// answering and no real wait.
class AmbienteDemo : public CAmbienteApp {
public:
    WORD ContaProcessos(const std::string&) override { return 1; }
    bool GerenciadorTEFAtivo(char) override { return true; }
    void Aguarda(int) override {}
    void Encerra(int codigo) override { encerrado = codigo; }
    int encerrado = -1;
};

// The bridge's login answered as the demo manager would.
class LoginDemo : public IRostalPedeLogin {
public:
    bool Pede(RostalDadosLogin* dados, const std::string&) override {
        dados->empresa = "DEMO";
        dados->usuario = "GERENTE";
        dados->senha = "gerente123";
        return true;
    }
};

class DemoVendaroTeste : public ZtRootTest {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

// The program's own message boxes (Qt), answered as the operator of the
// demo does: Yes to every question, else the box's default button. Each
// text is kept (CP1252, as the program wrote it).
class RespondeCaixas : public QObject {
public:
    RespondeCaixas() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Responde(); });
        m_timer.start();
    }
    std::vector<std::string> textos;
    bool fechaJanelas = false;

private:
    void Responde() {
        QWidget* modal = QApplication::activeModalWidget();
        auto* caixa = qobject_cast<QMessageBox*>(modal);
        if (!caixa) {
            // Past the opening any other dialog is not on this road: noted and closed.
            if (auto* dialogo = qobject_cast<QDialog*>(modal); fechaJanelas && dialogo && dialogo->isVisible()) {
                textos.push_back("janela " + Utf8ToCp1252(dialogo->windowTitle().toStdString()));
                dialogo->reject();
            }
            return;
        }
        if (!caixa->isVisible() || caixa == m_respondida) return;
        m_respondida = caixa;
        textos.push_back(Utf8ToCp1252(caixa->text().toStdString()));
        QAbstractButton* botao = caixa->button(QMessageBox::Yes);
        if (!botao) botao = caixa->defaultButton();
        if (!botao && !caixa->buttons().isEmpty()) botao = caixa->buttons().front();
        if (botao) botao->click();
    }
    QTimer m_timer;
    QPointer<QMessageBox> m_respondida;
};

// The printer's tape: every tape.txt of the simulated printers of ZT_ROOT.
std::string FitaImpressora() {
    std::string fita;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(ZtPath("ecfsim"), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == "tape.txt") {
            std::ifstream f(it->path(), std::ios::binary);
            std::ostringstream texto;
            texto << f.rdbuf();
            fita += texto.str();
        }
    return fita;
}

}  // namespace

TEST_F(DemoVendaroTeste, DemoCompanyOpenedFromTheMenuStartsAtCaixaLivre) {
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    const std::string dados = ZtSourceDir() + "data";
    ASSERT_EQ(Executa("zt-instala", {dados}), 0);
    ASSERT_EQ(Executa("zt-centraldb-demo", {dados + "/demo/usuarios.txt"}), 0);
    ASSERT_EQ(Executa("Tabrin", {"-RegServer"}), 0);
    ASSERT_EQ(Executa("zt-tabrin-pasta-demo", {}), 0);

    auto janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas usoJanelas(janelas);
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend usoCaixas(caixas);
    auto ambiente = std::make_shared<AmbienteDemo>();
    CVendaroApp app(ambiente);
    const char* args[] = {"Vendaro"};
    ASSERT_TRUE(app.InitInstance(1, args));
    for (const auto& caixa : caixas->shown()) ADD_FAILURE() << Cp1252ToUtf8(caixa.text);
    EXPECT_EQ(ambiente->encerrado, -1);
    EXPECT_FALSE(app.GetAppInfo()->EmpresaAberta());

    CMainFrame* frame = ambiente->Frame();
    CVendaroFormView* tela = ambiente->Tela();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(tela, nullptr);
    ASSERT_NE(ambiente->Documento(), nullptr);

    // The company opening from the menu: login, start-of-use question (Yes),
    // every group refreshed, the printer bound (Yes), the list signed.
    LoginDemo login;
    IRostalPedeLogin* loginAnterior = RostalDefinePedeLogin(&login);
    auto* abrir = frame->findChild<QAction*>(QStringLiteral("32774"));
    ASSERT_NE(abrir, nullptr);
    EXPECT_TRUE(ambiente->Documento()->Habilitado(cmd::AbrirEmpresa));
    abrir->trigger();
    RostalDefinePedeLogin(loginAnterior);
    EXPECT_STREQ(app.GetAppInfo()->GetControle().cCodigoEmpresa, "DEMO");
    EXPECT_FALSE(ambiente->Documento()->DigestoLista().empty());
    for (const auto& caixa : caixas->shown()) EXPECT_NE(caixa.text, CarregaMensagem(136, "JQ"));
    const std::string pasta = PegaDiretorioInstalacao(kModuloCaixa, "");
    EXPECT_EQ(caixas->last().text, "Arquivo MD-5 gerado em '" + pasta + kArquivoListaPAF + "'.");
    const std::string chave = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovra, "ChaveAssinatura", "");
    struct stat st {};
    ASSERT_EQ(::stat(chave.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(chave.find("PRIVATE"), std::string::npos);
    frame->resize(1024, 700);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QApplication::processEvents();

    EXPECT_EQ(tela->GetTexto(ctl::Mensagem), kTextoCaixaLivre);
    // The literal is in the system's code page, as every text of the program.
    EXPECT_EQ(frame->windowTitle().toStdString(), Cp1252ToUtf8("Tovra ECF - Duplano - Tovra Demonstração Comércio Ltda"));
    EXPECT_EQ(QApplication::focusWidget(), tela->Controle(ctl::Produto));
    EXPECT_FALSE(tela->Controle(ctl::LimparTela)->isVisible());
    EXPECT_TRUE(tela->Controle(ctl::Produto)->isEnabled());
    // The neighbours are the program's, bound to this screen.
    ASSERT_NE(ambiente->VizinhosApp(), nullptr);
    EXPECT_NE(ambiente->VizinhosApp()->Adaptador(), nullptr);

    const std::string imagem = ZtBinDir() + "../vendaro-caixa-livre.png";
    EXPECT_TRUE(frame->grab().save(QString::fromStdString(imagem), "PNG")) << imagem;

    // The menu's TEF administrative functions while the till is blocked: 161 only.
    auto* menuTEF = frame->findChild<QAction*>(QStringLiteral("32785"));
    ASSERT_NE(menuTEF, nullptr);
    tela->Logica().bloqueado = true;
    caixas->Clear();
    menuTEF->trigger();
    ASSERT_EQ(caixas->count(), 1u);
    EXPECT_EQ(caixas->last().text, CarregaMensagem(161, "JQ"));
    app.ExitInstance();
}

// ./run.sh's road: the installation with every server registered, the till
// started from the repository's folder (not ZT_ROOT), its windows shown as
// the program shows them, the company opened from the menu with the
// program's own message boxes (a box that closes leaves no window active
// where no window manager runs: the main window must take the activation
// back, or its fields never see the operator leave them), then a product
// typed by its code and left with Tab, sold with F9, and one by its bar code.
TEST_F(DemoVendaroTeste, RunShRoadSellsByCodeAndByBarCode) {
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    const std::string dados = ZtSourceDir() + "data";
    ASSERT_EQ(Executa("zt-instala", {dados}), 0);
    ASSERT_EQ(Executa("zt-centraldb-demo", {dados + "/demo/usuarios.txt"}), 0);
    for (const char* servidor : {"Tabrin", "Bolvar", "Gavrin", "Horlan"}) ASSERT_EQ(Executa(servidor, {"-RegServer"}), 0);
    ASSERT_EQ(Executa("zt-tabrin-pasta-demo", {}), 0);

    const std::filesystem::path anterior = std::filesystem::current_path();
    std::filesystem::current_path(ZtSourceDir());
    struct VoltaPasta {
        std::filesystem::path pasta;
        ~VoltaPasta() { std::filesystem::current_path(pasta); }
    } volta{anterior};

    auto janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas usoJanelas(janelas);
    ScopedMessageBoxBackend usoCaixas(std::make_shared<QtMessageBoxBackend>());
    RespondeCaixas caixas;
    auto ambiente = std::make_shared<AmbienteDemo>();
    CVendaroApp app(ambiente);
    const char* args[] = {"Vendaro"};
    ASSERT_TRUE(app.InitInstance(1, args));
    CMainFrame* frame = ambiente->Frame();
    CVendaroFormView* tela = ambiente->Tela();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(tela, nullptr);
    frame->resize(1024, 700);
    QApplication::processEvents();

    LoginDemo login;
    IRostalPedeLogin* loginAnterior = RostalDefinePedeLogin(&login);
    auto* abrir = frame->findChild<QAction*>(QStringLiteral("32774"));
    ASSERT_NE(abrir, nullptr);
    abrir->trigger();
    RostalDefinePedeLogin(loginAnterior);
    QApplication::processEvents();
    ASSERT_TRUE(app.GetAppInfo()->EmpresaAberta());
    ASSERT_FALSE(caixas.textos.empty());
    const std::string pasta = PegaDiretorioInstalacao(kModuloCaixa, "");
    EXPECT_EQ(caixas.textos.back(), "Arquivo MD-5 gerado em '" + pasta + kArquivoListaPAF + "'.");
    caixas.textos.clear();
    caixas.fechaJanelas = true;
    EXPECT_EQ(tela->GetTexto(ctl::Mensagem), kTextoCaixaLivre);
    // Nobody activates the window again but the program itself.
    EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->isActiveWindow(); }, 5000));

    QWidget* produto = tela->Controle(ctl::Produto);
    ASSERT_NE(produto, nullptr);
    produto->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(produto, "1004");
    QTest::keyClick(produto, Qt::Key_Tab);
    QApplication::processEvents();
    // The literal is in the system's code page, as the screen's texts.
    EXPECT_EQ(tela->GetTexto(ctl::NomeProduto), "Café tipo 1");
    EXPECT_GT(tela->GetValor(ctl::ValorUnitario), 0);
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && tela->isAncestorOf(foco) ? foco : produto, Qt::Key_F9);
    QApplication::processEvents();
    for (const auto& texto : caixas.textos) ADD_FAILURE() << Cp1252ToUtf8(texto);
    ASSERT_EQ(tela->Logica().Itens().size(), 1u);
    EXPECT_TRUE(tela->Logica().cupomAberto);

    // A bar code sells its item as soon as the field is left.
    produto->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(produto, "7891000000005");
    QTest::keyClick(produto, Qt::Key_Tab);
    QApplication::processEvents();
    for (const auto& texto : caixas.textos) ADD_FAILURE() << Cp1252ToUtf8(texto);
    EXPECT_EQ(tela->Logica().Itens().size(), 2u);

    const std::string fita = FitaImpressora();
    EXPECT_NE(fita.find("001 1004 "), std::string::npos) << fita;
    EXPECT_NE(fita.find("\n002 "), std::string::npos) << fita;
    const std::string imagem = ZtBinDir() + "../vendaro-venda-run-sh.png";
    EXPECT_TRUE(frame->grab().save(QString::fromStdString(imagem), "PNG")) << imagem;
    app.ExitInstance();
}
