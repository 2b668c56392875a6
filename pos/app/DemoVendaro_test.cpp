// The demo as ./run.sh brings it up: installation, demo seed, master-data
// server, then the till itself, offscreen, where the operator opens the demo
// company from the menu (the bridge's login answered by a script). It writes
// a picture of the sales screen into the build folder. The road of ./run.sh
// itself, with the program's own message boxes, sells two items.
#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "devices/tef/testing/TefsimProcesso.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/errors/ZTMensagem.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/MessageBoxQt.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/AmbienteApp.h"
#include "pos/front/Instalador.h"
#include "pos/front/qt/MainFrame.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/qt/VendaroFormView.h"
#include "pos/payment/FinalizaResumido.h"
#include "pos/payment/PainelControle.h"
#include "pos/payment/TabParcelas.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include <soci/soci.h>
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
    tela->Logica().Venda().bloqueado = true;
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
    ASSERT_EQ(tela->Logica().Venda().itens.size(), 1u);
    EXPECT_TRUE(tela->Logica().Venda().cupomAberto);

    // A bar code sells its item as soon as the field is left.
    produto->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(produto, "7891000000005");
    QTest::keyClick(produto, Qt::Key_Tab);
    QApplication::processEvents();
    for (const auto& texto : caixas.textos) ADD_FAILURE() << Cp1252ToUtf8(texto);
    EXPECT_EQ(tela->Logica().Venda().itens.size(), 2u);

    const std::string fita = FitaImpressora();
    EXPECT_NE(fita.find("001 1004 "), std::string::npos) << fita;
    EXPECT_NE(fita.find("\n002 "), std::string::npos) << fita;
    const std::string imagem = ZtBinDir() + "../vendaro-venda-run-sh.png";
    EXPECT_TRUE(frame->grab().save(QString::fromStdString(imagem), "PNG")) << imagem;
    app.ExitInstance();
}

namespace {

// The environment of the demo as installed: the TEF manager's activity is
// asked of the manager itself.
class AmbienteDemoTEF : public AmbienteDemo {
public:
    bool GerenciadorTEFAtivo(char rede) override { return CAmbienteApp::GerenciadorTEFAtivo(rede); }
};

// The dialogs an operator expects, in order, each with what is done in it:
// a dialog that shows up unexpected is noted and closed.
class JanelasEsperadas : public QObject {
public:
    JanelasEsperadas() { qApp->installEventFilter(this); }
    ~JanelasEsperadas() override { qApp->removeEventFilter(this); }
    void Espera(std::string chave, std::function<void(QDialog*)> acao) {
        m_esperadas.push_back({std::move(chave), std::move(acao)});
    }
    bool Vazia() const { return m_esperadas.empty(); }
    std::vector<std::string> inesperadas;

private:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        auto* dialogo = qobject_cast<QDialog*>(objeto);
        if (evento->type() == QEvent::Show && dialogo && dialogo->isWindow() && !qobject_cast<QMessageBox*>(dialogo)) {
            QPointer<QDialog> p(dialogo);
            QTimer::singleShot(0, this, [this, p] {
                if (p && p->isVisible()) Trata(p);
            });
        }
        return QObject::eventFilter(objeto, evento);
    }
    void Trata(QDialog* dialogo) {
        const std::string nome = dialogo->objectName().toStdString(), titulo = dialogo->windowTitle().toStdString();
        if (m_esperadas.empty() ||
            (m_esperadas.front().first != nome && titulo.find(m_esperadas.front().first) == std::string::npos)) {
            inesperadas.push_back(nome + " " + titulo);
            dialogo->reject();
            return;
        }
        const auto acao = m_esperadas.front().second;
        m_esperadas.pop_front();
        dialogo->activateWindow();
        if (!QTest::qWaitFor([dialogo] { return QApplication::activeWindow() == dialogo; }))
            inesperadas.push_back("inativa: " + nome);
        acao(dialogo);
    }
    std::deque<std::pair<std::string, std::function<void(QDialog*)>>> m_esperadas;
};

void Digita(QWidget* campo, const QString& texto) {
    ASSERT_NE(campo, nullptr);
    campo->setFocus(Qt::MouseFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
    QTest::keyClicks(campo, texto);
}

QWidget* Filho(QWidget* pai, int id) { return pai->findChild<QWidget*>(QString::number(id)); }

// A menu entry as the operator finds it: enabled when the menu opens, then clicked.
bool Menu(CMainFrame* frame, int id) {
    auto* acao = frame->findChild<QAction*>(QString::number(id));
    if (!acao) return false;
    for (QMenu* menu : frame->findChildren<QMenu*>())
        if (menu->actions().contains(acao)) frame->AtualizaMenu(menu);
    if (!acao->isEnabled()) return false;
    acao->trigger();
    QApplication::processEvents();
    return true;
}

// The dialog of the fiscal day (opening, supply, withdrawal) with its value typed and confirmed.
void ValorDoDia(JanelasEsperadas& janelas, const char* titulo, const char* valor) {
    janelas.Espera(titulo, [valor](QDialog* d) {
        Digita(Filho(d, ctlDia::Valor), QString::fromLatin1(valor));
        QTest::mouseClick(Filho(d, 1), Qt::LeftButton);
    });
}

// The installation as ./run.sh makes it: the till installed, the demo seed
// of data/demo/usuarios.txt, the four servers registered.
void InstalaComoRunSh() {
    const std::string dados = ZtSourceDir() + "data";
    ASSERT_EQ(Executa("zt-instala", {dados}), 0);
    ASSERT_EQ(Executa("zt-centraldb-demo", {dados + "/demo/usuarios.txt"}), 0);
    for (const char* servidor : {"Tabrin", "Bolvar", "Gavrin", "Horlan"}) ASSERT_EQ(Executa(servidor, {"-RegServer"}), 0);
    ASSERT_EQ(Executa("zt-tabrin-pasta-demo", {}), 0);
}

// The till on that demo, message boxes scripted: started, the demo company
// opened from the menu by GERENTE, the main window shown and active.
struct CaixaDemo {
    explicit CaixaDemo(std::shared_ptr<AmbienteDemo> a,
                       std::shared_ptr<ScriptedMessageBox> c = std::make_shared<ScriptedMessageBox>())
        : caixas(std::move(c)), ambiente(std::move(a)), app(ambiente) {}
    // Started, whatever the control file holds.
    void Inicia() {
        const char* args[] = {"Vendaro"};
        ASSERT_TRUE(app.InitInstance(1, args));
        frame = ambiente->Frame();
        tela = ambiente->Tela();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(tela, nullptr);
    }
    void Abre() {
        ASSERT_NO_FATAL_FAILURE(Inicia());
        LoginDemo login;
        IRostalPedeLogin* anterior = RostalDefinePedeLogin(&login);
        const bool aberto = Menu(frame, cmd::AbrirEmpresa);
        RostalDefinePedeLogin(anterior);
        ASSERT_TRUE(aberto);
        ASSERT_TRUE(app.GetAppInfo()->EmpresaAberta());
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QApplication::processEvents();
    }
    std::shared_ptr<CJanelasGravadas> janelasLumeta = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas usoJanelas{janelasLumeta};
    std::shared_ptr<ScriptedMessageBox> caixas;
    ScopedMessageBoxBackend usoCaixas{caixas};
    std::shared_ptr<AmbienteDemo> ambiente;
    CVendaroApp app;
    CMainFrame* frame = nullptr;
    CVendaroFormView* tela = nullptr;
};

// Installed as ./run.sh installs it, and the demo company opened once (the
// first start's own steps done) and the till ended.
void InstalaEAbreUmaVez() {
    ASSERT_NO_FATAL_FAILURE(InstalaComoRunSh());
    CaixaDemo demo(std::make_shared<AmbienteDemo>());
    ASSERT_NO_FATAL_FAILURE(demo.Abre());
    demo.app.ExitInstance();
}

}  // namespace

// The demo exactly as ./run.sh installs it (installation, demo seed from
// data/demo/usuarios.txt, servers, the TEF manager `tefsim --demo`) and the
// README's manager: GERENTE opens the fiscal day, supplies and withdraws cash,
// sells and pays by "Cartão Crédito" through the simulated TEF manager, runs
// the X reading and the day's closing.
TEST_F(DemoVendaroTeste, ManagerOfTheDemoRunsTheDayAndPaysByCard) {
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    ASSERT_NO_FATAL_FAILURE(InstalaComoRunSh());
    // The demo's TEF manager as ./run.sh starts it (scripts/tefsim-demo:
    // `tefsim --demo`, which writes the demo's TEF folders where missing).
    CTefsimProcesso tefsim({"--demo"});
    ASSERT_TRUE(tefsim.Pronto()) << tefsim.Linha();
    CaixaDemo demo(std::make_shared<AmbienteDemoTEF>());
    ASSERT_NO_FATAL_FAILURE(demo.Abre());
    auto [caixas, ambiente, app, frame, tela] = std::tie(demo.caixas, demo.ambiente, demo.app, demo.frame, demo.tela);
    EXPECT_EQ(app.GetAppInfo()->GetControle().cModuloTEF, 5);
    caixas->Clear();

    JanelasEsperadas janelas;
    // The manager's rights: the day, the cash, the TEF functions.
    for (int id : {cmd::AberturaDia, cmd::FechamentoDia, cmd::Suprimentos, cmd::Sangrias,
                   cmd::FuncoesAdministrativasTEF, cmd::ConfigurarImpressoraFiscal}) {
        auto* acao = frame->findChild<QAction*>(QString::number(id));
        ASSERT_NE(acao, nullptr) << id;
        EXPECT_TRUE(ambiente->Documento()->Habilitado(id)) << id;
    }
    ValorDoDia(janelas, "Abertura do Dia", "100,00");
    ASSERT_TRUE(Menu(frame, cmd::AberturaDia));
    ValorDoDia(janelas, "Suprimento", "50,00");
    ASSERT_TRUE(Menu(frame, cmd::Suprimentos));
    ValorDoDia(janelas, "Sangria", "30,00");
    ASSERT_TRUE(Menu(frame, cmd::Sangrias));
    EXPECT_TRUE(janelas.Vazia());
    for (const auto& caixa : caixas->shown()) ADD_FAILURE() << Cp1252ToUtf8(caixa.text);
    caixas->Clear();

    // A coupon paid by "Cartão Crédito": the amount typed with the card's
    // letter, the card chosen from the list, F9 and F8.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QWidget* produto = tela->Controle(ctl::Produto);
    Digita(produto, QStringLiteral("1004"));
    QTest::keyClick(produto, Qt::Key_Tab);
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && tela->isAncestorOf(foco) ? foco : produto, Qt::Key_F9);
    QApplication::processEvents();
    ASSERT_EQ(tela->Logica().Venda().itens.size(), 1u);
    const size_t razaoAntes = CGerenciadorTEFSimulado::LeRazao().size();
    const size_t fitaAntes = FitaImpressora().size();
    janelas.Espera("125", [](QDialog* d) {
        auto* total = qobject_cast<QLineEdit*>(Filho(d, kResTotalPagar));
        ASSERT_NE(total, nullptr);
        QString digitos;
        for (QChar c : total->text())
            if (c.isDigit()) digitos += c;
        Digita(Filho(d, kResValor), digitos + QLatin1Char('r'));
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClick(d, Qt::Key_F9);
    });
    janelas.Espera("171", [](QDialog* d) {
        auto* lista = qobject_cast<QListWidget*>(Filho(d, kCarListaCartoes));
        ASSERT_NE(lista, nullptr);
        for (int i = 0; i < lista->count(); ++i)
            if (lista->item(i)->text().contains(QStringLiteral("Cartão Crédito"))) lista->setCurrentRow(i);
        QTest::keyClick(d, Qt::Key_F8);
    });
    // The demo asks the card's administrator (a customer code) before the TEF payment.
    janelas.Espera("130", [](QDialog* d) {
        Digita(Filho(d, 1294), QStringLiteral("CLI1012"));
        QTest::mouseClick(Filho(d, 1), Qt::LeftButton);
    });
    foco = QApplication::focusWidget();
    QTest::keyClick(foco && tela->isAncestorOf(foco) ? foco : produto, Qt::Key_F6);
    QApplication::processEvents();
    EXPECT_TRUE(janelas.Vazia());
    EXPECT_FALSE(tela->Logica().Venda().cupomAberto);
    for (const auto& caixa : caixas->shown()) ADD_FAILURE() << Cp1252ToUtf8(caixa.text);
    caixas->Clear();
    // The manager's ledger: one approval, confirmed, nothing undone.
    const auto razao = CGerenciadorTEFSimulado::LeRazao();
    std::vector<std::string> aprovadas, confirmadas;
    for (size_t i = razaoAntes; i < razao.size(); ++i) {
        const std::string nsu = razao[i].campos.count("nsu") ? razao[i].campos.at("nsu") : "";
        if (razao[i].tipo == "APROVADA") aprovadas.push_back(nsu);
        else if (razao[i].tipo == "CONFIRMADA") confirmadas.push_back(nsu);
        else ADD_FAILURE() << razao[i].tipo << " nsu=" << nsu;
    }
    ASSERT_EQ(aprovadas.size(), 1u);
    EXPECT_EQ(confirmadas, aprovadas);
    // The manager's receipt printed in a linked receipt after the coupon.
    const std::string fita = FitaImpressora();
    ASSERT_GE(fita.size(), fitaAntes);
    EXPECT_NE(fita.find("COMPROVANTE TEF SIMULADO", fitaAntes), std::string::npos) << fita.substr(fitaAntes);

    // The X reading and the day's closing (Z, Mapa Resumo), after which the till ends.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ASSERT_TRUE(Menu(frame, cmd::LeituraX));
    janelas.Espera("Mapa Resumo", [](QDialog* d) { QTest::mouseClick(Filho(d, 2), Qt::LeftButton); });
    ASSERT_TRUE(Menu(frame, cmd::FechamentoDia));
    EXPECT_TRUE(janelas.Vazia());
    EXPECT_TRUE(janelas.inesperadas.empty()) << janelas.inesperadas.front();
    EXPECT_NE(FitaImpressora().find("REDUÇÃO Z"), std::string::npos);
    EXPECT_FALSE(frame->isVisible());   // the till ends after the Z
    app.ExitInstance();
}

// Careless quantities on the real sales screen: letters, a sign and a
// number past the printer's range are refused when the field is left and
// again at F9, with the field focused, and nothing reaches the printer.
TEST_F(DemoVendaroTeste, UnreadableOrOutOfRangeQuantityIsRefusedAtTheFieldAndAtF9) {
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    ASSERT_NO_FATAL_FAILURE(InstalaComoRunSh());
    CaixaDemo demo(std::make_shared<AmbienteDemo>());
    ASSERT_NO_FATAL_FAILURE(demo.Abre());
    auto [caixas, app, tela] = std::tie(demo.caixas, demo.app, demo.tela);
    const std::string fitaAntes = FitaImpressora();
    const std::string recusa = "Quantidade inválida, informe uma quantidade de \"1,000\" até \"9999,999\".";

    QWidget* produto = tela->Controle(ctl::Produto);
    QWidget* quantidade = tela->Controle(ctl::Quantidade);
    for (const char* digitado : {"abc", "-5", "99999999"}) {
        SCOPED_TRACE(digitado);
        Digita(produto, QStringLiteral("1004"));
        QTest::keyClick(produto, Qt::Key_Tab);
        ASSERT_GT(tela->GetValor(ctl::ValorUnitario), 0);
        caixas->Clear();
        // Left with Tab.
        Digita(quantidade, QString::fromLatin1(digitado));
        QTest::keyClick(quantidade, Qt::Key_Tab);
        QApplication::processEvents();
        // One refusal: the value edit's own for a text that does not read as
        // a number, the quantity's range for one that does.
        ASSERT_EQ(caixas->count(), 1u);
        const std::string naoLe = "Valor inválido: \"" + std::string(digitado) + "\".";
        EXPECT_TRUE(caixas->last().text == recusa || caixas->last().text.rfind(naoLe, 0) == 0)
            << caixas->last().text;
        EXPECT_EQ(QApplication::focusWidget(), quantidade);
        // A quantity out of range is reset to one unit, not left to sell.
        if (caixas->last().text == recusa) {
            EXPECT_EQ(tela->GetValor(ctl::Quantidade), 100000000);
        }
        // Typed again and sold with F9 from the field.
        caixas->Clear();
        Digita(quantidade, QString::fromLatin1(digitado));
        QTest::keyClick(quantidade, Qt::Key_F9);
        QApplication::processEvents();
        ASSERT_GE(caixas->count(), 1u);
        // A text that leaves nothing above zero behind meets the sale's own
        // not-above-zero message first.
        EXPECT_TRUE(caixas->shown().front().text == recusa ||
                    caixas->shown().front().text == CarregaMensagem(102, "JQ"))
            << caixas->shown().front().text;
        EXPECT_FALSE(tela->Logica().Venda().cupomAberto);
        EXPECT_TRUE(tela->Logica().Venda().itens.empty());
        // The operator puts a good quantity back before the next try.
        Digita(quantidade, QStringLiteral("1"));
        produto->setFocus(Qt::MouseFocusReason);
        caixas->Clear();
    }
    EXPECT_EQ(FitaImpressora(), fitaAntes);
    app.ExitInstance();
}

// ---------------------------------------------------------------- screens of three sizes

namespace {

// The screen sizes the till is tried on, each in a process of its own whose
// offscreen screen has that size (Qt's offscreen platform reads its screens
// from a configuration file).
struct TamanhoTela {
    int largura, altura;
};
constexpr TamanhoTela kTamanhosTela[] = {{1024, 768}, {1280, 800}, {1920, 1080}};
constexpr const char* kVariavelTela = "ZT_TESTE_TELA";

// Answers No to every question and OK to the rest: the dialogs are opened,
// no operation behind a question runs.
std::shared_ptr<ScriptedMessageBox> RecusaPerguntas() {
    auto caixas = std::make_shared<ScriptedMessageBox>();
    // The synchronisation is let through to its dialog.
    caixas->AnswerPart("sincronismo", IDYES);
    caixas->AnswerButtons(MB_YESNO, IDNO);
    caixas->AnswerButtons(MB_YESNOCANCEL, IDNO);
    caixas->AnswerButtons(MB_OKCANCEL, IDCANCEL);
    caixas->AnswerButtons(MB_RETRYCANCEL, IDCANCEL);
    caixas->AnswerAll(IDOK);
    return caixas;
}

// Whether a control's fixed text is drawn whole inside it.
bool TextoCabe(QWidget* w, std::string* descricao) {
    QString texto;
    int necessario = 0;
    if (auto* rotulo = qobject_cast<QLabel*>(w); rotulo && !rotulo->wordWrap() && rotulo->pixmap().isNull()) {
        texto = rotulo->text();
        necessario = rotulo->sizeHint().width();
    } else if (auto* botao = qobject_cast<QAbstractButton*>(w)) {
        texto = botao->text();
        necessario = botao->sizeHint().width();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isReadOnly() && !edit->text().isEmpty()) {
        texto = edit->text();
        necessario = edit->fontMetrics().horizontalAdvance(texto) + 8;   // frame and the edit's own margins
    } else {
        return true;
    }
    if (texto.isEmpty() || necessario <= w->width()) return true;
    *descricao = w->objectName().toStdString() + " '" + texto.toStdString() + "' " + std::to_string(necessario) +
                 " > " + std::to_string(w->width());
    return false;
}

// Every visible control of a window with a fixed text shows it whole, and
// no text holds U+FFFD (a text of the system's code page read as UTF-8).
void ConfereTextos(QWidget* janela, const std::vector<int>& dinamicos = {}) {
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(janela)) continue;
        QString texto;
        if (auto* r = qobject_cast<QLabel*>(w)) texto = r->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) texto = b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) texto = e->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) texto = g->title();
        if (auto* lista = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < lista->count(); ++i) {
                const QString item = lista->item(i)->text();
                EXPECT_FALSE(item.contains(QChar(0xFFFD))) << item.toStdString();
                EXPECT_LE(lista->fontMetrics().horizontalAdvance(item) + 8, lista->viewport()->width())
                    << janela->windowTitle().toStdString() << ": " << item.toStdString();
            }
        // A list's column shows its title and every cell whole.
        if (auto* arvore = qobject_cast<QTreeWidget*>(w)) {
            const int margem = 2 * (arvore->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, arvore) + 1);
            for (int c = 0; c < arvore->columnCount(); ++c) {
                if (arvore->isColumnHidden(c) || arvore->header()->isHidden()) continue;
                const QString titulo = arvore->headerItem()->text(c);
                EXPECT_LE(arvore->header()->sectionSizeHint(c), arvore->columnWidth(c))
                    << janela->windowTitle().toStdString() << ": " << w->objectName().toStdString() << " coluna '"
                    << titulo.toStdString() << "'";
            }
            for (int i = 0; i < arvore->topLevelItemCount(); ++i)
                for (int c = 0; c < arvore->columnCount(); ++c) {
                    const QString celula = arvore->topLevelItem(i)->text(c);
                    if (celula.isEmpty() || arvore->isColumnHidden(c)) continue;
                    EXPECT_LE(arvore->fontMetrics().horizontalAdvance(celula) + margem, arvore->columnWidth(c))
                        << janela->windowTitle().toStdString() << ": " << w->objectName().toStdString() << " '"
                        << celula.toStdString() << "'";
                }
        }
        EXPECT_FALSE(texto.contains(QChar(0xFFFD))) << w->objectName().toStdString() << " " << texto.toStdString();
        bool numero = false;
        const int id = w->objectName().toInt(&numero);
        if (numero && std::find(dinamicos.begin(), dinamicos.end(), id) != dinamicos.end()) continue;
        std::string descricao;
        EXPECT_TRUE(TextoCabe(w, &descricao)) << janela->windowTitle().toStdString() << ": " << descricao;
    }
    EXPECT_FALSE(janela->windowTitle().contains(QChar(0xFFFD))) << janela->windowTitle().toStdString();
}

// What the operator sees without scrolling: in every visible list, each
// column whose cells are figures (digits and their separators: amounts,
// dates, numbers) lies whole inside the list's viewport with the list not
// scrolled sideways; every visible field shows its whole text (none cut at
// either end).
void ConfereFigurasVisiveis(QWidget* janela) {
    static const QRegularExpression figura(QStringLiteral("^[0-9.,/:\\- ]+$"));
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(janela)) continue;
        if (auto* arvore = qobject_cast<QTreeWidget*>(w)) {
            EXPECT_EQ(arvore->horizontalScrollBar()->value(), 0) << w->objectName().toStdString();
            const int largura = arvore->viewport()->width();
            for (int c = 0; c < arvore->columnCount(); ++c) {
                bool algum = false, todas = true;
                for (int i = 0; i < arvore->topLevelItemCount(); ++i) {
                    const QString celula = arvore->topLevelItem(i)->text(c).trimmed();
                    if (celula.isEmpty()) continue;
                    algum = true;
                    todas = todas && figura.match(celula).hasMatch();
                }
                if (!algum || !todas || arvore->isColumnHidden(c)) continue;
                const int inicio = arvore->header()->sectionViewportPosition(c);
                EXPECT_TRUE(inicio >= 0 && inicio + arvore->columnWidth(c) <= largura)
                    << janela->windowTitle().toStdString() << ": " << w->objectName().toStdString() << " coluna '"
                    << arvore->headerItem()->text(c).toStdString() << "' em " << inicio << "+"
                    << arvore->columnWidth(c) << " > " << largura;
            }
        }
        if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->text().isEmpty()) {
            const int necessario = e->fontMetrics().horizontalAdvance(e->text()) + 8;   // frame and margins
            EXPECT_LE(necessario, e->width())
                << janela->windowTitle().toStdString() << ": " << w->objectName().toStdString() << " '"
                << e->text().toStdString() << "'";
        }
    }
}

// Every dialog shown is checked against the screen and closed: inside the
// screen's free area, every button inside the dialog, its texts whole. A
// dialog with work of its own (by its number) has it done after the check,
// before it is closed: what it opens is checked in turn.
class ConfereDialogos : public QObject {
public:
    ConfereDialogos() { qApp->installEventFilter(this); }
    ~ConfereDialogos() override { qApp->removeEventFilter(this); }
    std::vector<std::string> vistos;
    std::map<std::string, std::function<void(QDialog*)>> trabalho;

private:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        auto* dialogo = qobject_cast<QDialog*>(objeto);
        if (evento->type() == QEvent::Show && dialogo && dialogo->isWindow()) {
            QPointer<QDialog> p(dialogo);
            QTimer::singleShot(0, this, [this, p] {
                if (!p || !p->isVisible()) return;
                Confere(p);
                if (const auto t = trabalho.find(p->objectName().toStdString()); t != trabalho.end() && p->isVisible()) {
                    const auto acao = t->second;
                    trabalho.erase(t);
                    acao(p);
                }
                if (p && p->isVisible()) p->reject();
            });
        }
        return QObject::eventFilter(objeto, evento);
    }
    void Confere(QDialog* d) {
        QApplication::processEvents();
        const std::string nome = d->objectName().toStdString() + " '" + d->windowTitle().toStdString() + "'";
        vistos.push_back(nome);
        const QRect livre = d->screen()->availableGeometry();
        EXPECT_TRUE(livre.contains(d->frameGeometry())) << nome << " " << d->frameGeometry().width() << "x"
                                                        << d->frameGeometry().height();
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(d)) continue;
            const QRect r(b->mapTo(d, QPoint(0, 0)), b->size());
            EXPECT_TRUE(d->rect().contains(r)) << nome << " botão " << b->text().toStdString();
        }
        ConfereTextos(d);
    }
};

// The widest line of the tape drawn whole in its column, inside what the list shows.
void ConfereFita(CVendaroFormView* tela) {
    auto* fita = qobject_cast<QTreeWidget*>(tela->Controle(ctl::Fita));
    ASSERT_NE(fita, nullptr);
    ASSERT_GT(fita->topLevelItemCount(), 0);
    const QFontMetrics medida(fita->font());
    const int folga = 2 * (fita->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fita) + 1);
    QString maior;
    for (int i = 0; i < fita->topLevelItemCount(); ++i) {
        const QString linha = fita->topLevelItem(i)->text(0);
        if (medida.horizontalAdvance(linha) > medida.horizontalAdvance(maior)) maior = linha;
    }
    const int desenho = medida.horizontalAdvance(maior) + folga;
    EXPECT_LE(desenho, fita->columnWidth(0)) << maior.toStdString();
    EXPECT_LE(desenho, fita->viewport()->width()) << maior.toStdString();
    EXPECT_GE(maior.size(), 67) << maior.toStdString();
}

}  // namespace

// Each size in its own process: the test program again, on an offscreen
// screen of that size, running the test below.
TEST_F(DemoVendaroTeste, TillFitsScreensOfThreeSizes) {
    if (std::getenv(kVariavelTela)) GTEST_SKIP() << "dentro do processo de uma tela";
    for (const TamanhoTela& t : kTamanhosTela) {
        const std::string tamanho = std::to_string(t.largura) + "x" + std::to_string(t.altura);
        SCOPED_TRACE(tamanho);
        const std::string config = ZtPath("tela-" + tamanho + ".json");
        std::ofstream(config) << "{\"screens\": [{\"name\": \"tela\", \"x\": 0, \"y\": 0, \"width\": " << t.largura
                              << ", \"height\": " << t.altura << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
                              << "\"dpr\": 1}]}";
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            ::setenv(kVariavelTela, tamanho.c_str(), 1);
            const std::string plataforma = "offscreen:configfile=" + config;
            ::execl("/proc/self/exe", "zt_app_test", "--gtest_filter=DemoVendaroTeste.TillOnThisScreen", "-platform",
                    plataforma.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int estado = 0;
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    }
}

// On this process's screen: the main window takes the screen's free area,
// a coupon sold and paid with change shows every tape line whole with its
// total, every fixed text of the sales screen fits, and every dialog the
// menus and keys open lies inside the screen with its buttons inside it.
TEST_F(DemoVendaroTeste, TillOnThisScreen) {
    const char* tamanho = std::getenv(kVariavelTela);
    if (!tamanho) GTEST_SKIP() << "só no processo de uma tela";
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    QScreen* tela0 = QGuiApplication::primaryScreen();
    ASSERT_EQ(std::to_string(tela0->geometry().width()) + "x" + std::to_string(tela0->geometry().height()),
              std::string(tamanho));
    ASSERT_NO_FATAL_FAILURE(InstalaComoRunSh());
    CaixaDemo demo(std::make_shared<AmbienteDemo>());
    ASSERT_NO_FATAL_FAILURE(demo.Abre());
    auto [ambiente, app, frame, tela] = std::tie(demo.ambiente, demo.app, demo.frame, demo.tela);

    // Maximised: the screen's free area.
    const QRect livre = tela0->availableGeometry();
    EXPECT_TRUE(livre.contains(frame->frameGeometry()));
    EXPECT_GE(frame->frameGeometry().width(), livre.width() - 16);
    EXPECT_GE(frame->frameGeometry().height(), livre.height() - 40);
    ConfereTextos(frame, {1005, 1007, 1016, 1013, 1021, 1025, 1024, 1101, 1099, 59144, 0});

    // The day's opening dialog, shown while the day is not open yet (and closed unconfirmed).
    {
        auto perguntas = RecusaPerguntas();
        ScopedMessageBoxBackend usoPerguntas(perguntas);
        ConfereDialogos dialogos;
        ASSERT_TRUE(Menu(frame, cmd::AberturaDia));
        QApplication::processEvents();
        ASSERT_EQ(dialogos.vistos.size(), 1u) << perguntas->Texts();
        EXPECT_NE(dialogos.vistos[0].find("Abertura do Dia"), std::string::npos) << dialogos.vistos[0];
    }

    // A coupon of two items paid in cash with change: item lines, the total
    // and the change line on the tape. The change (1.000,00 received) is
    // large, so the closing asks before taking it; the operator confirms.
    QWidget* produto = tela->Controle(ctl::Produto);
    for (const char* codigo : {"1004", "1005"}) {
        Digita(produto, QString::fromLatin1(codigo));
        QTest::keyClick(produto, Qt::Key_Tab);
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && tela->isAncestorOf(foco) ? foco : produto, Qt::Key_F9);
        QApplication::processEvents();
    }
    ASSERT_EQ(tela->Logica().Venda().itens.size(), 2u);
    {
        auto troco = std::make_shared<ScriptedMessageBox>();
        troco->AnswerPart("Troco de R$", IDYES);
        ScopedMessageBoxBackend usoTroco(troco);
        JanelasEsperadas janelas;
        janelas.Espera("125", [](QDialog* d) {
            Digita(Filho(d, kResValor), QStringLiteral("100000d"));
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            QTest::keyClick(d, Qt::Key_F9);
        });
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && tela->isAncestorOf(foco) ? foco : produto, Qt::Key_F6);
        QApplication::processEvents();
        EXPECT_TRUE(janelas.Vazia());
        ASSERT_EQ(troco->count(), 1u) << troco->Texts();
        EXPECT_EQ(troco->last().text.rfind("Troco de R$ ", 0), 0u) << troco->last().text;
    }
    EXPECT_FALSE(tela->Logica().Venda().cupomAberto);
    ConfereFita(tela);
    const std::string foto = ZtBinDir() + "../telas/venda-" + tamanho + ".png";
    std::filesystem::create_directories(ZtBinDir() + "../telas");
    frame->grab().save(QString::fromStdString(foto), "PNG");

    // Every dialog of the menus and keys.
    auto perguntas = RecusaPerguntas();
    ScopedMessageBoxBackend usoPerguntas(perguntas);
    ConfereDialogos dialogos;
    const int fora[] = {cmd::Sair, cmd::AbrirEmpresa, cmd::FecharEmpresa, cmd::BarraFerramentas, cmd::BarraStatus};
    for (QAction* acao : frame->findChildren<QAction*>()) {
        bool numero = false;
        const int id = acao->objectName().toInt(&numero);
        if (!numero || std::find(std::begin(fora), std::end(fora), id) != std::end(fora)) continue;
        if (!ambiente->Documento()->Habilitado(id)) continue;
        SCOPED_TRACE(id);
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        // As the operator opens its menu: the entries' states brought up to date.
        ASSERT_TRUE(Menu(frame, id));
        QApplication::processEvents();
    }
    // The control panel's pages, each shown as the operator opens it (its
    // tab); the cheques page once the instalment is paid by cheque (form 2
    // typed in the instalments page, "Alterar", OK).
    dialogos.trabalho["102"] = [](QDialog* d) {
        auto* abas = d->findChild<QTabWidget*>(QString::number(kCtrlTabPainel));
        ASSERT_NE(abas, nullptr);
        for (int pagina : {kPagPrincipal, kPagCancelamentos, kPagParcelas}) {
            SCOPED_TRACE(abas->tabText(pagina).toStdString());
            QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(pagina).center());
            QApplication::processEvents();
            EXPECT_EQ(abas->currentIndex(), pagina);
            ConfereTextos(d);
        }
        QWidget* parcelas = abas->widget(kPagParcelas);
        auto* lista = parcelas->findChild<QTreeWidget*>(QString::number(kParLista));
        ASSERT_TRUE(lista && lista->topLevelItemCount() > 0);
        lista->setCurrentItem(lista->topLevelItem(0));
        Digita(Filho(parcelas, kParForma), QStringLiteral("2"));
        QTest::keyClick(Filho(parcelas, kParForma), Qt::Key_Tab);
        QTest::mouseClick(Filho(parcelas, kParAlterar), Qt::LeftButton);
        QTest::mouseClick(Filho(parcelas, kParOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(abas->currentIndex(), kPagCheques);
        SCOPED_TRACE("cheques");
        ConfereTextos(d);
        ConfereFigurasVisiveis(abas->widget(kPagCheques));
    };
    // The summary closing asks which card a card payment is: its list of cards.
    dialogos.trabalho["125"] = [](QDialog* d) {
        Digita(Filho(d, kResValor), QStringLiteral("100r"));
        QApplication::processEvents();
    };
    // The keys of a coupon in progress: summary closing, control panel, scales.
    // Eighty-two units make amounts of hundreds (244,36) in the panel's lists.
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    Digita(produto, QStringLiteral("1004"));
    QTest::keyClick(produto, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("82"));
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && tela->isAncestorOf(foco) ? foco : produto, Qt::Key_F9);
    QApplication::processEvents();
    for (Qt::Key tecla : {Qt::Key_F6, Qt::Key_F8, Qt::Key_F12}) {
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        foco = QApplication::focusWidget();
        QTest::keyClick(foco && tela->isAncestorOf(foco) ? foco : produto, tecla);
        QApplication::processEvents();
    }
    std::string lista;
    for (const auto& v : dialogos.vistos) lista += v + "\n";
    std::ofstream(ZtBinDir() + "../telas/dialogos-" + tamanho + ".txt") << lista;
    EXPECT_GE(dialogos.vistos.size(), 10u) << lista;
    // Among them the printer's configuration, the TEF functions, the summary
    // closing and its list of cards, the control panel (every page) and the
    // Mapa Resumo.
    for (const char* numero : {"3009 ", "107 ", "125 ", "171 ", "102 "})
        EXPECT_TRUE(std::any_of(dialogos.vistos.begin(), dialogos.vistos.end(),
                                [numero](const std::string& v) { return v.rfind(numero, 0) == 0; }))
            << numero << "\n" << lista;
    EXPECT_NE(lista.find("'Mapa Resumo'"), std::string::npos) << lista;
    app.ExitInstance();
}

namespace {

// Whether the till's main window is on the screen, maximised (it takes the
// screen's free area from the start, not only once the start is over).
bool JanelaPrincipalNaTela() {
    bool visivel = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<CMainFrame*>(w) && w->isVisible()) {
            const QRect livre = w->screen()->availableGeometry();
            visivel = w->isMaximized() && w->frameGeometry().width() >= livre.width() - 16 &&
                      w->frameGeometry().height() >= livre.height() - 40;
        }
    return visivel;
}

}  // namespace

// A till that ended with a coupon open (no closing, no cancellation, as a
// crash leaves it) starts again: its window is up under the start's boxes
// (the installed-files list signed), the coupon is cancelled, and the
// message line says which.
TEST_F(DemoVendaroTeste, RestartCancelsTheOpenCouponAndSaysSoOverTheMainWindow) {
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    ASSERT_NO_FATAL_FAILURE(InstalaComoRunSh());
    int32_t coo = 0;
    {
        CaixaDemo demo(std::make_shared<AmbienteDemo>());
        ASSERT_NO_FATAL_FAILURE(demo.Abre());
        QWidget* produto = demo.tela->Controle(ctl::Produto);
        Digita(produto, QStringLiteral("1004"));
        QTest::keyClick(produto, Qt::Key_Tab);
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && demo.tela->isAncestorOf(foco) ? foco : produto, Qt::Key_F9);
        QApplication::processEvents();
        ASSERT_TRUE(demo.tela->Logica().Venda().cupomAberto);
        coo = demo.tela->Logica().Venda().cupom.lNumeroCupom;
        demo.app.ExitInstance();
    }
    ASSERT_GT(coo, 0);

    // Each box noted with whether the main window stood under it.
    std::vector<std::pair<std::string, bool>> sobreJanela;
    auto caixas = std::make_shared<ScriptedMessageBox>();
    caixas->aoMostrar = [&sobreJanela](const std::string& texto, const std::string&, UINT) {
        sobreJanela.emplace_back(texto, JanelaPrincipalNaTela());
    };
    CaixaDemo reinicio(std::make_shared<AmbienteDemo>(), caixas);
    ASSERT_NO_FATAL_FAILURE(reinicio.Inicia());
    ASSERT_TRUE(reinicio.app.GetAppInfo()->EmpresaAberta());
    CVendaroFormView* tela = reinicio.tela;
    EXPECT_FALSE(tela->Logica().Venda().cupomAberto);
    char esperado[64];
    std::snprintf(esperado, sizeof esperado, "Cupom %06d cancelado na reinicialização", static_cast<int>(coo));
    EXPECT_EQ(tela->GetTexto(ctl::Mensagem), esperado);
    bool md5 = false;
    for (const auto& [texto, visivel] : sobreJanela) {
        EXPECT_TRUE(visivel) << Cp1252ToUtf8(texto);
        if (texto.rfind("Arquivo MD-5 gerado", 0) == 0) md5 = true;
    }
    EXPECT_TRUE(md5);
    EXPECT_NE(FitaImpressora().find("CUPOM CANCELADO"), std::string::npos);
    reinicio.app.ExitInstance();
}

namespace {

// The bridge's login answered with the demo manager's name and each password
// in turn, the window's warnings kept; cancelled once they are used up.
class LoginSenhas : public IRostalPedeLogin {
public:
    explicit LoginSenhas(std::vector<std::string> senhas) : m_senhas(std::move(senhas)) {}
    bool Pede(RostalDadosLogin* dados, const std::string& aviso) override {
        if (!aviso.empty()) avisos.push_back(aviso);
        if (m_proxima >= m_senhas.size()) return false;
        dados->empresa = "DEMO";
        dados->usuario = "GERENTE";
        dados->senha = m_senhas[m_proxima++];
        return true;
    }
    std::vector<std::string> avisos;

private:
    std::vector<std::string> m_senhas;
    size_t m_proxima = 0;
};

}  // namespace

// README's password step, the command given the new password on its input:
// the published password no longer opens the company, the new one does, and
// the till's users file the opening brings admits the new one (in any letter
// case, as the till compares) and refuses the published one.
TEST_F(DemoVendaroTeste, ThePasswordTheShopGaveOpensTheCompanyAndThePublishedOneNoLonger) {
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    const std::string dados = ZtSourceDir() + "data";
    ASSERT_EQ(Executa("zt-instala", {dados}), 0);
    ASSERT_EQ(Executa("zt-centraldb-demo", {dados + "/demo/usuarios.txt"}), 0);
    ASSERT_EQ(Executa("Tabrin", {"-RegServer"}), 0);
    ASSERT_EQ(Executa("zt-tabrin-pasta-demo", {}), 0);
    const std::string entrada = m_root.path() + "senha.txt";
    std::ofstream(entrada, std::ios::binary) << "Loja-2026\nLoja-2026\n";
    const std::string comando = "'" + ZtBinDir() + "zt-centraldb-demo' --senha DEMO GERENTE < '" + entrada +
                                "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(comando.c_str()), 0);

    auto janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas usoJanelas(janelas);
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend usoCaixas(caixas);
    auto ambiente = std::make_shared<AmbienteDemo>();
    CVendaroApp app(ambiente);
    const char* args[] = {"Vendaro"};
    ASSERT_TRUE(app.InitInstance(1, args));
    CMainFrame* frame = ambiente->Frame();
    ASSERT_NE(frame, nullptr);
    auto* abrir = frame->findChild<QAction*>(QStringLiteral("32774"));
    ASSERT_NE(abrir, nullptr);
    {
        LoginSenhas login({"gerente123", "GERENTE123"});
        IRostalPedeLogin* anterior = RostalDefinePedeLogin(&login);
        abrir->trigger();
        RostalDefinePedeLogin(anterior);
        EXPECT_EQ(login.avisos.size(), 2u);
        EXPECT_FALSE(app.GetAppInfo()->EmpresaAberta());
    }
    {
        LoginSenhas login({"Loja-2026"});
        IRostalPedeLogin* anterior = RostalDefinePedeLogin(&login);
        abrir->trigger();
        RostalDefinePedeLogin(anterior);
        EXPECT_TRUE(login.avisos.empty());
        EXPECT_STREQ(app.GetAppInfo()->GetControle().cCodigoEmpresa, "DEMO");
    }
    REG_DPL_USUARIOS u{};
    CVendaroDados local;
    EXPECT_TRUE(local.ValidaUsuario("DEMO", "GERENTE", "Loja-2026", &u));
    EXPECT_TRUE(local.ValidaUsuario("DEMO", "GERENTE", "LOJA-2026", &u));
    EXPECT_FALSE(local.ValidaUsuario("DEMO", "GERENTE", "gerente123", &u));
    app.ExitInstance();
}

// ---------------------------------------------------------------- passwords the shop changes after the opening

namespace {

// README's password step for one user: the command given the new password
// twice on its input, as the shop types it.
void TrocaSenhaNaBaseCentral(const std::string& pasta, const std::string& usuario, const std::string& senha) {
    const std::string entrada = pasta + "senha-" + usuario + ".txt";
    std::ofstream(entrada, std::ios::binary) << senha << "\n" << senha << "\n";
    const std::string comando =
        "'" + ZtBinDir() + "zt-centraldb-demo' --senha DEMO " + usuario + " < '" + entrada + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(comando.c_str()), 0) << usuario;
    std::filesystem::remove(entrada);
}

const char* const kRecusaUsuario = "Usuário não cadastrado ou senha inválida.";

// One try in the open authorisation dialog (124): the name and password
// typed, OK; whether it was accepted (the dialog gone), with the refusal's
// box checked when it was not.
bool TentaLogin(QDialog* d, ScriptedMessageBox& caixas, const char* usuario, const std::string& senha) {
    SCOPED_TRACE(std::string(usuario) + " " + senha);
    const size_t antes = caixas.count();
    Digita(Filho(d, 1264), QString::fromLatin1(usuario));
    Digita(Filho(d, 1265), QString::fromStdString(senha));
    QTest::mouseClick(Filho(d, 1), Qt::LeftButton);
    QApplication::processEvents();
    if (!d->isVisible()) return true;
    EXPECT_EQ(caixas.count(), antes + 1);
    if (caixas.count() > antes) {
        EXPECT_EQ(caixas.last().text, kRecusaUsuario);
    }
    return false;
}

// The dialog's line that says the try was checked on the till's local copy.
std::string AvisoDoDialogo(QDialog* d) {
    auto* aviso = d->findChild<QLabel*>(QStringLiteral("1266"));
    return aviso && aviso->isVisible() ? Utf8ToCp1252(aviso->text().toStdString()) : std::string();
}

// `acao` run on the main window, made active, while the login dialog (124)
// it brings is handled by `tentativas`; the dialog must come, and none else.
void ComDialogoLogin(CaixaDemo& caixa, const std::function<void(QDialog*)>& tentativas,
                     const std::function<bool()>& acao) {
    JanelasEsperadas janelas;
    // A dialog the tries leave open (every one refused) is cancelled.
    janelas.Espera("124", [&tentativas](QDialog* d) {
        tentativas(d);
        if (d->isVisible()) d->reject();
    });
    caixa.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(caixa.frame));
    ASSERT_TRUE(acao());
    EXPECT_TRUE(janelas.Vazia());
    EXPECT_TRUE(janelas.inesperadas.empty()) << janelas.inesperadas.front();
}

// "Movimentos > Troca de Operador..." with its dialog handled by `tentativas`
// (which answers whether the last try was accepted).
void TrocaOperador(CaixaDemo& caixa, const std::function<void(QDialog*)>& tentativas) {
    ASSERT_NO_FATAL_FAILURE(
        ComDialogoLogin(caixa, tentativas, [&caixa] { return Menu(caixa.frame, cmd::TrocaOperador); }));
}

// Product 1006 sold with a unit discount of 0,30, which the cashier may not
// give alone: the supervisor's dialog (124) handled by `tentativas`.
void VendeComDesconto(CaixaDemo& caixa, const std::function<void(QDialog*)>& tentativas) {
    ASSERT_NO_FATAL_FAILURE(ComDialogoLogin(caixa, tentativas, [&caixa] {
        QWidget* produto = caixa.tela->Controle(ctl::Produto);
        Digita(produto, QStringLiteral("1006"));
        QTest::keyClick(produto, Qt::Key_Tab);
        Digita(caixa.tela->Controle(ctl::DescontoUnitario), QStringLiteral("0,30"));
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && caixa.tela->isAncestorOf(foco) ? foco : produto, Qt::Key_F9);
        QApplication::processEvents();
        return true;
    }));
}

struct SSenhaDemo {
    const char* usuario;
    const char* publicada;   // data/demo/usuarios.txt
    const char* nova;
};
constexpr SSenhaDemo kSenhasLoja[] = {
    {"GERENTE", "gerente123", "Gerencia-7Q"},
    {"CAIXA", "caixa123", "Caixa-Loja-4"},
    {"SUPERVISOR", "super123", "Superv-K9"},
};

}  // namespace

// The company opened, the till quit; the shop gives the three demo users
// passwords of its own in the central database; the till started again, with
// no synchronisation run by hand: every published password is refused and
// every new one admitted, at the operator change and at a supervisor's
// approval. A password changed while the till runs holds from the next login.
TEST_F(DemoVendaroTeste, PasswordsTheShopChangesAfterTheOpeningHoldFromTheNextStartAndLogin) {
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    ASSERT_NO_FATAL_FAILURE(InstalaEAbreUmaVez());
    for (const SSenhaDemo& s : kSenhasLoja)
        ASSERT_NO_FATAL_FAILURE(TrocaSenhaNaBaseCentral(m_root.path(), s.usuario, s.nova));

    CaixaDemo caixa(std::make_shared<AmbienteDemo>());
    ASSERT_NO_FATAL_FAILURE(caixa.Inicia());
    ASSERT_TRUE(caixa.app.GetAppInfo()->EmpresaAberta());
    caixa.frame->show();
    EXPECT_EQ(caixa.tela->GetTexto(ctl::Mensagem).find("cópia local"), std::string::npos)
        << Cp1252ToUtf8(caixa.tela->GetTexto(ctl::Mensagem));
    ScriptedMessageBox& caixas = *caixa.caixas;
    caixas.Clear();

    // The cashier takes the till: the published password refused, the new one admitted.
    ASSERT_NO_FATAL_FAILURE(TrocaOperador(caixa, [&](QDialog* d) {
        EXPECT_FALSE(TentaLogin(d, caixas, "CAIXA", kSenhasLoja[1].publicada));
        EXPECT_TRUE(TentaLogin(d, caixas, "CAIXA", kSenhasLoja[1].nova));
    }));
    EXPECT_EQ(caixa.app.GetAppInfo()->GetControle().iUsuario, 2);
    // A discount the supervisor approves: neither the supervisor's nor the
    // manager's published password does, the supervisor's new one does.
    ASSERT_NO_FATAL_FAILURE(VendeComDesconto(caixa, [&](QDialog* d) {
        EXPECT_FALSE(TentaLogin(d, caixas, "SUPERVISOR", kSenhasLoja[2].publicada));
        EXPECT_FALSE(TentaLogin(d, caixas, "GERENTE", kSenhasLoja[0].publicada));
        EXPECT_TRUE(TentaLogin(d, caixas, "SUPERVISOR", kSenhasLoja[2].nova));
    }));
    ASSERT_EQ(caixa.tela->Logica().Venda().itens.size(), 1u);
    EXPECT_NE(caixa.tela->Logica().Venda().itens[0].cDescontoEmPercentual, 0);
    // The manager's new password approves one too.
    ASSERT_NO_FATAL_FAILURE(VendeComDesconto(caixa, [&](QDialog* d) {
        EXPECT_TRUE(TentaLogin(d, caixas, "GERENTE", kSenhasLoja[0].nova));
    }));
    ASSERT_EQ(caixa.tela->Logica().Venda().itens.size(), 2u);

    // Changed again while the till runs: the next approval takes the newest.
    ASSERT_NO_FATAL_FAILURE(TrocaSenhaNaBaseCentral(m_root.path(), "SUPERVISOR", "Outra-Vez-3"));
    ASSERT_NO_FATAL_FAILURE(VendeComDesconto(caixa, [&](QDialog* d) {
        EXPECT_FALSE(TentaLogin(d, caixas, "SUPERVISOR", kSenhasLoja[2].nova));
        EXPECT_TRUE(TentaLogin(d, caixas, "SUPERVISOR", "Outra-Vez-3"));
    }));
    EXPECT_EQ(caixa.tela->Logica().Venda().itens.size(), 3u);
    // No box but the refusals: every login was checked on the central database.
    for (const auto& c : caixas.shown())
        if (c.text != kRecusaUsuario) ADD_FAILURE() << Cp1252ToUtf8(c.text);
    caixa.app.ExitInstance();
}

// The same change with the central database out of reach at the next start:
// the till checks the users on its local copy (the published password still
// opens, the new one not yet), and the message line, the dialog and the box
// of an accepted login say so; once the central database answers again the
// next login takes the new password.
TEST_F(DemoVendaroTeste, CentralOutOfReachLeavesTheLocalCopyOfTheUsersAndTheScreenSaysSo) {
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    ASSERT_NO_FATAL_FAILURE(InstalaEAbreUmaVez());
    const SSenhaDemo& cx = kSenhasLoja[1];
    ASSERT_NO_FATAL_FAILURE(TrocaSenhaNaBaseCentral(m_root.path(), cx.usuario, cx.nova));
    const std::string conexao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                  "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
              ERROR_SUCCESS);

    CaixaDemo caixa(std::make_shared<AmbienteDemo>());
    ASSERT_NO_FATAL_FAILURE(caixa.Inicia());
    ASSERT_TRUE(caixa.app.GetAppInfo()->EmpresaAberta());
    caixa.frame->show();
    const std::string mensagem = caixa.tela->GetTexto(ctl::Mensagem);
    EXPECT_NE(mensagem.find("Base central fora de alcance: usuários e senhas da cópia local"), std::string::npos)
        << Cp1252ToUtf8(mensagem);
    ScriptedMessageBox& caixas = *caixa.caixas;
    caixas.Clear();

    std::string avisoRecusa;
    ASSERT_NO_FATAL_FAILURE(TrocaOperador(caixa, [&](QDialog* d) {
        EXPECT_FALSE(TentaLogin(d, caixas, cx.usuario, cx.nova));
        avisoRecusa = AvisoDoDialogo(d);
        EXPECT_TRUE(TentaLogin(d, caixas, cx.usuario, cx.publicada));
    }));
    EXPECT_EQ(caixa.app.GetAppInfo()->GetControle().iUsuario, 2);
    EXPECT_NE(avisoRecusa.find("cópia local deste caixa"), std::string::npos) << Cp1252ToUtf8(avisoRecusa);
    EXPECT_NE(avisoRecusa.find("port 1"), std::string::npos) << Cp1252ToUtf8(avisoRecusa);
    // The refusal, then the accepted login's box that says where it was checked.
    const auto vistas = caixas.shown();
    ASSERT_EQ(vistas.size(), 2u);
    EXPECT_EQ(vistas[0].text, kRecusaUsuario);
    EXPECT_EQ(vistas[1].text, avisoRecusa);

    // The central database answers again: the next login is checked there.
    if (conexao.empty())
        ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral);
    else
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao),
                  ERROR_SUCCESS);
    caixas.Clear();
    ASSERT_NO_FATAL_FAILURE(TrocaOperador(caixa, [&](QDialog* d) {
        EXPECT_FALSE(TentaLogin(d, caixas, cx.usuario, cx.publicada));
        EXPECT_EQ(AvisoDoDialogo(d), "");
        EXPECT_TRUE(TentaLogin(d, caixas, cx.usuario, cx.nova));
    }));
    ASSERT_EQ(caixas.count(), 1u);
    EXPECT_EQ(caixas.last().text, kRecusaUsuario);
    caixa.app.ExitInstance();
}

// The shop takes the cashier who holds the till out of the company and gives
// the supervisor a password of its own. The central database answers but
// refuses the till's session (its user is gone): the users on the till's
// local copy are not trusted then, so neither the cashier nor a published
// password gets in, and the box says why instead of "not registered".
TEST_F(DemoVendaroTeste, ACashierTheShopRemovedOpensNothingAndNoPublishedPasswordApprovesForHim) {
    ZTClockOverrideRegistro relogio(14, 12, 2026, 10, 0, 0);
    ASSERT_NO_FATAL_FAILURE(InstalaEAbreUmaVez());
    {
    CaixaDemo caixa(std::make_shared<AmbienteDemo>());
    ASSERT_NO_FATAL_FAILURE(caixa.Inicia());
    ASSERT_TRUE(caixa.app.GetAppInfo()->EmpresaAberta());
    caixa.frame->show();
    ScriptedMessageBox& caixas = *caixa.caixas;
    ASSERT_NO_FATAL_FAILURE(TrocaOperador(caixa, [&](QDialog* d) {
        EXPECT_TRUE(TentaLogin(d, caixas, "CAIXA", kSenhasLoja[1].publicada));
    }));
    ASSERT_EQ(caixa.app.GetAppInfo()->GetControle().iUsuario, 2);

    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "DELETE FROM usuario_empresa WHERE usuario = 2";
    }
    ASSERT_NO_FATAL_FAILURE(TrocaSenhaNaBaseCentral(m_root.path(), "SUPERVISOR", kSenhasLoja[2].nova));
    caixas.Clear();

    const auto recusaSemCopia = [&](QDialog* d, const char* usuario, const char* senha) {
        SCOPED_TRACE(std::string(usuario) + " " + senha);
        const size_t antes = caixas.count();
        Digita(Filho(d, 1264), QString::fromLatin1(usuario));
        Digita(Filho(d, 1265), QString::fromLatin1(senha));
        QTest::mouseClick(Filho(d, 1), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(caixas.count(), antes + 1);
        EXPECT_NE(caixas.last().text.find("recusou"), std::string::npos) << Cp1252ToUtf8(caixas.last().text);
    };
    ASSERT_NO_FATAL_FAILURE(VendeComDesconto(caixa, [&](QDialog* d) {
        recusaSemCopia(d, "SUPERVISOR", kSenhasLoja[2].publicada);
        recusaSemCopia(d, "GERENTE", kSenhasLoja[0].publicada);
    }));
    EXPECT_EQ(caixa.tela->Logica().Venda().itens.size(), 0u);
    ASSERT_NO_FATAL_FAILURE(TrocaOperador(caixa, [&](QDialog* d) {
        recusaSemCopia(d, "CAIXA", kSenhasLoja[1].publicada);
    }));
    caixa.app.ExitInstance();
    }

    // The next start says it in the message line, not that the central
    // database is out of reach.
    CaixaDemo depois(std::make_shared<AmbienteDemo>());
    ASSERT_NO_FATAL_FAILURE(depois.Inicia());
    const std::string mensagem = depois.tela->GetTexto(ctl::Mensagem);
    EXPECT_NE(mensagem.find("recusou"), std::string::npos) << Cp1252ToUtf8(mensagem);
    depois.app.ExitInstance();
}
