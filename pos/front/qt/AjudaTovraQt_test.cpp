// F1 in the till's dialogs that answer it: the topic of the focused control
// from the installed help index, module "JQ", whichever program shows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/ui/qt/AjudaContexto.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/front/qt/VendaroConsultasQt.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/qt/VendaroDiaQt.h"
#include "pos/front/qt/VendaroDialogosQt.h"
#include "pos/store/ZTAppInfo.h"

namespace {

// The printer information dialog's window, with no logic of its own.
class CInformacoesTeste : public CDialogoDia {
public:
    int Id() const override { return 117; }
    std::string Legenda() const override { return "Tovra ECF - Informações Impressora"; }
    void OnOK() override {}
};

// Installs the till's data into the test root before each test, so the help lookups have an
// installed index to read. Message boxes go to a scripted backend instead of waiting for a person.
class AjudaTovraTeste : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        ASSERT_TRUE(InstalaTovra(ZtSourceDir() + "data").ok);
    }
    void TearDown() override {
        // The help window outlives the dialog that opened it, so it is removed here before the
        // next test.
        if (QTextBrowser* ajuda = JanelaAjuda()) delete ajuda;
        AfxSetRegistryKey(nullptr);
    }
    // F1 on control `id` of `dialogo`: the page shown, "" for none.
    static std::string F1(QWidget* dialogo, int id) {
        // A page left from an earlier key press would be reported as the answer to this one. Once
        // it is deleted, a null JanelaAjuda() after the key means that no page opened.
        if (QTextBrowser* anterior = JanelaAjuda()) delete anterior;
        // The dialogs' controls carry their number as object name. A missing control gets a text
        // of its own, so it is not mistaken for a control without help.
        QWidget* campo = dialogo->findChild<QWidget*>(QString::number(id));
        if (!campo) return "controle ausente";
        campo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(campo, Qt::Key_F1);
        QTextBrowser* ajuda = JanelaAjuda();
        if (!ajuda) return "";
        // Only the file name is kept: the anchor of the address is not part of the local path, so
        // a test that cares about it reads source().fragment() itself.
        const QString arquivo = ajuda->source().toLocalFile();
        return arquivo.mid(arquivo.lastIndexOf('/') + 1).toStdString();
    }
    // Declared before m_escopo, which is built from it; members are initialised in order of
    // declaration.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
};

}  // namespace

TEST_F(AjudaTovraTeste, ChequeLineDialogOpensItsTopic) {
    CVendaroLeCheques dialogo;
    dialogo.show();
    // Qt gives keyboard focus only within the active window, and F1 answers for the focused
    // control.
    QApplication::setActiveWindow(&dialogo);
    EXPECT_EQ(F1(&dialogo, 1133), "cheques.html");
    EXPECT_EQ(F1(&dialogo, 1), "vendaro.html");
    ASSERT_NE(JanelaAjuda(), nullptr);
    EXPECT_EQ(JanelaAjuda()->source().fragment().toStdString(), "botoes");
    // Text in the window shows that the page was really loaded, not just that its address was set.
    EXPECT_FALSE(JanelaAjuda()->toPlainText().isEmpty());
}

TEST_F(AjudaTovraTeste, PrinterInformationDialogOpensItsTopic) {
    CInformacoesTeste logica;
    std::string serie, fechar;
    // The dialog call below blocks until the dialog closes, so the key presses are queued
    // beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* janela = QApplication::activeModalWidget();
        ASSERT_NE(janela, nullptr);
        serie = F1(janela, 1197);
        fechar = F1(janela, 2);
        // Ends the modal loop; without it ExecutaDialogoDiaQt would not return and the comparisons
        // would never be reached.
        static_cast<QDialog*>(janela)->reject();
    });
    ExecutaDialogoDiaQt(logica);
    EXPECT_EQ(serie, "informacoes.html");
    EXPECT_EQ(fechar, "vendaro.html");
}

TEST_F(AjudaTovraTeste, IssuedCouponsQueryOpensItsTopic) {
    CZTAppInfo app;
    CVendaroConsMov logica(app);
    CDialogoConsultaQt janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    EXPECT_EQ(F1(&janela, 1188), "cupons.html");
}

TEST_F(AjudaTovraTeste, TheInstallationCopiesTheTillsTopicsAndIndex) {
    for (const char* pagina : {"indice.html", "vendaro.html", "valores.html", "abertura.html", "suprimento.html",
                               "informacoes.html", "mapa.html", "cupons.html", "cheques.html", "administradora.html",
                               "autorizacao.html", "painel.html", "resumido.html", "sincroniza.html", "integracao.html",
                               "consumidor.html", "sintegra.html", "promissoria.html", "auxiliar.html", "logcoo.html",
                               "balanca.html"}) {
        SCOPED_TRACE(pagina);
        // The pair is the help folder and the page within it.
        const ParAjuda par = BuscaAjudaPrograma("JQ", "Vendaro", "ajudaTovra");
        ASSERT_FALSE(par.first.empty());
        EXPECT_TRUE(std::filesystem::exists(par.first + "/" + pagina));
        // rfind with position 0 matches only at the start, so this holds when the folder lies
        // under the test root.
        EXPECT_EQ(par.first.rfind(m_root.path(), 0), 0u) << par.first;   // the installed copy
    }
    EXPECT_EQ(BuscaAjudaPrograma("JQ", "Vendaro", "conteudoIndice").second, "indice.html");
    EXPECT_EQ(BuscaAjudaControle("Vendaro", 1095, "JQ").second, "valores.html");
}
