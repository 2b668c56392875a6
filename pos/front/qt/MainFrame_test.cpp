#include "pos/front/qt/MainFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QStatusBar>
#include <QPainter>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "foundation/ui/JanelasSuite.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/qt/DibWnd.h"
#include "pos/front/RecursosMenu.h"
#include "pos/front/qt/SuiteFrontQt.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/qt/VendaroFormView.h"
#include "pos/front/qt/VendaroJanelas.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/ZTAppInfoEmpresa.h"

namespace {

class JanelasFalsas : public CAmbienteJanelas {
public:
    bool InicializaImpressora() override { return true; }
    bool FinalizaImpressora() override { return true; }
    bool DataHoraImpressora(char* data, char* hora) override {
        std::strcpy(data, "141226");
        std::strcpy(hora, "102030");
        return true;
    }
    void ExibeMensagem(const std::string&, WORD) override {}
    bool PegaModeloPorta(std::string* m, std::string*, std::string*) override {
        *m = "Bematech";
        return true;
    }
    bool GerenciadorTEFAtivo(char) override { return true; }
    IVendaroVizinhos* Vizinhos() override { return &vizinhos; }
    CVizinhosFalsos vizinhos;
};

class MainFrameTeste : public ZtRootTest {
protected:
    void SetUp() override {
        const std::string instalacao = m_root.path() + "tovra/";
        std::filesystem::create_directories(instalacao);
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(kModuloCaixa),
                                      "Path", instalacao),
                  ERROR_SUCCESS);
        m_caixas = std::make_shared<ScriptedMessageBox>();
        m_uso = std::make_unique<ScopedMessageBoxBackend>(m_caixas);
        m_janelas = std::make_shared<JanelasFalsas>();
        m_app = std::make_unique<CVendaroApp>(m_janelas);
        const char* args[] = {"Vendaro"};
        ASSERT_TRUE(m_app->InitInstance(1, args));
    }
    void TearDown() override {
        m_app.reset();
        m_janelas.reset();
        m_uso.reset();
    }
    std::shared_ptr<ScriptedMessageBox> m_caixas;
    std::unique_ptr<ScopedMessageBoxBackend> m_uso;
    std::shared_ptr<JanelasFalsas> m_janelas;
    std::unique_ptr<CVendaroApp> m_app;
};

TEST_F(MainFrameTeste, FrameHasToolbarStatusBarAndPanes) {
    CMainFrame* frame = m_janelas->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->BarraFerramentas()->objectName(), "59392");
    ASSERT_NE(frame->statusBar(), nullptr);
    EXPECT_EQ(frame->statusBar()->objectName(), "59393");
    for (int id : {0, 59144, 59142, 59143}) EXPECT_NE(frame->Painel(id), nullptr) << id;
    EXPECT_TRUE(ClasseJanelaRegistrada(kClasseDibWnd));
    EXPECT_FALSE(RegistraClasseJanela(kClasseDibWnd));  // once
}

TEST_F(MainFrameTeste, TitleAndPaneAfterOpeningAndClosing) {
    CMainFrame* frame = m_janelas->Frame();
    REG_DPL_CONTROLE& c = m_app->GetAppInfo()->GetControle();
    std::strcpy(c.cRazaoSocial, "Padaria Demo");
    std::strcpy(c.cNomeUsuario, "ANA");
    std::strcpy(c.cCodigoEmpresa, "DEMO");
    c.lSessao = 3;
    frame->AtualizaTitulo();
    EXPECT_EQ(frame->windowTitle(), "Tovra ECF - Duplano - Padaria Demo");
    EXPECT_EQ(frame->Painel(59144)->text(), QStringLiteral("Usuário: ANA Empresa: DEMO"));
    // Closing the company refreshes the title through the hook the start-up installed.
    m_app->GetAppInfo()->FechaEmpresa();
    EXPECT_EQ(frame->windowTitle(), "Tovra ECF - Duplano - ");
    EXPECT_EQ(frame->Painel(59144)->text(), QStringLiteral("Usuário:  Empresa: "));
}

TEST_F(MainFrameTeste, LogoShownOnlyFromANonEmptyFile) {
    CVendaroFormView* tela = m_janelas->Tela();
    ASSERT_NE(tela, nullptr);
    const std::string base = m_app->GetAppInfo()->GetDiretorioBase();
    const std::string arquivo = base + "__ECFDPL-DEMO-LOGOTIPO.BMP";
    tela->CarregaLogotipo("DEMO");  // absent
    EXPECT_EQ(tela->Logotipo(), nullptr);
    std::ofstream(arquivo).close();  // empty
    tela->CarregaLogotipo("DEMO");
    EXPECT_EQ(tela->Logotipo(), nullptr);
    tela->CarregaLogotipo("../DEMO");
    EXPECT_EQ(tela->Logotipo(), nullptr);

    QImage imagem(100, 50, QImage::Format_RGB888);
    imagem.fill(Qt::blue);
    ASSERT_TRUE(imagem.save(QString::fromStdString(arquivo), "BMP"));
    tela->CarregaLogotipo("DEMO");
    ASSERT_NE(tela->Logotipo(), nullptr);
    EXPECT_EQ(tela->Logotipo()->objectName(), "1031");
    EXPECT_EQ(tela->Logotipo()->Caminho(), arquivo);
    EXPECT_EQ(tela->Logotipo()->Bitmap().Largura(), 100);

    // Drawn centred: a window of 143 x 78 shows it from (21, 14).
    CDibWnd janela;
    janela.resize(143, 78);
    ASSERT_TRUE(janela.CarregaArquivo(arquivo));
    QImage tela2(143, 78, QImage::Format_RGB32);
    janela.render(&tela2);
    EXPECT_EQ(tela2.pixelColor(21, 14), QColor(Qt::blue));
    EXPECT_EQ(tela2.pixelColor(120, 63), QColor(Qt::blue));
    EXPECT_NE(tela2.pixelColor(20, 13), QColor(Qt::blue));
    EXPECT_NE(tela2.pixelColor(121, 64), QColor(Qt::blue));

    // A file that is not a bitmap: nothing loaded, path forgotten.
    std::ofstream(arquivo) << "not a bitmap at all";
    EXPECT_FALSE(janela.CarregaArquivo(arquivo));
    EXPECT_EQ(janela.Caminho(), "");
}

}  // namespace

// Every command of menu 128 has a status-bar prompt, shown while its entry
// is highlighted (hovered).
TEST_F(MainFrameTeste, EveryCommandShowsItsPromptWhileHighlighted) {
    CMainFrame* frame = m_janelas->Frame();
    ASSERT_NE(frame, nullptr);
    int destacados = 0;
    for (const SComandoMenu& comando : TabelaMenu()) {
        SCOPED_TRACE(comando.id);
        const std::string prompt = PromptStatusComando(comando.id);
        EXPECT_FALSE(prompt.empty());
        auto* acao = frame->findChild<QAction*>(QString::number(comando.id));
        ASSERT_NE(acao, nullptr);
        QMenu* menu = nullptr;
        for (QMenu* m : frame->findChildren<QMenu*>())
            if (m->actions().contains(acao)) menu = m;
        ASSERT_NE(menu, nullptr);
        frame->statusBar()->clearMessage();
        // The menu opened from the menu bar, then the entry highlighted.
        frame->menuBar()->setActiveAction(menu->menuAction());
        QApplication::processEvents();
        EXPECT_EQ(acao->statusTip().toStdString(), Cp1252ToUtf8(prompt));
        // A greyed entry cannot be highlighted (no company is open here).
        if (!acao->isEnabled()) {
            menu->hide();
            continue;
        }
        menu->setActiveAction(acao);
        QApplication::processEvents();
        ++destacados;
        EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), Cp1252ToUtf8(prompt));
        menu->hide();
    }
    EXPECT_GE(destacados, 6);   // opening, exit, the bars, the help entries, the about box
    // The fiscal menu's prompts as the resources give them.
    EXPECT_EQ(PromptStatusComando(cmd::Estoque), "Gerar Arquivo Eletrônico do Estoque");
    EXPECT_EQ(PromptStatusComando(cmd::DownloadMemoriaFiscal),
              "Realiza o Download da Memória Fiscal nas Impressoras Térmicas ");
    EXPECT_EQ(PromptStatusComando(cmd::Suprimentos), "Efetuar suprimentos (fornecimentos de dinheiro ao caixa)");
}
