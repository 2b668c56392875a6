// The TEF administrative dialog offscreen, on the simulated printer and
// manager: the radio buttons, the run on the worker with the manager's text
// shown, and the dialog that cannot be closed while the worker runs.
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "pos/payment/qt/VendaroTEFAdministrativo.h"
#include "pos/payment/testing/TesteImpressoraTEF.h"
#include "printer/core/testing/JanelasGravadas.h"

// Opens the real dialog on the base fixture's simulated printer and manager. The recorded windows
// stay reachable through m_janelas, so a test can read their events after the run.
class TEFAdministrativoQt : public TesteImpressoraTEF {
protected:
    void SetUp() override {
        TesteImpressoraTEF::SetUp();
        m_janelasLumeta = std::make_unique<CJanelasSubstitutas>(m_janelas);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, before the base fixture is torn down.
        m_janelasLumeta.reset();
        TesteImpressoraTEF::TearDown();
    }
    // Uses show instead of exec, so control returns to the test, which then has to process events
    // itself for the worker to make progress.
    std::unique_ptr<CVendaroTEFAdministrativo> Abre(BYTE modulo) {
        auto d = std::make_unique<CVendaroTEFAdministrativo>(m_tela, modulo, [] { return false; });
        d->show();
        QApplication::processEvents();
        return d;
    }
    // Finds a control by its number as objectName; the result is null when there is none of that
    // type.
    template <class T>
    static T* Widget(QWidget& d, int numero) {
        return d.findChild<T*>(QString::number(numero));
    }
    // Runs the user-interface thread until the dialog has ended.
    static void AteEncerrar(CVendaroTEFAdministrativo& d, const std::function<void()>& aCada = {}) {
        // The limit makes a stuck worker end the loop instead of hanging the run, so callers still
        // check isVisible afterwards.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (d.isVisible() && std::chrono::steady_clock::now() < limite) {
            // Handling events here is also what releases a worker blocked in Executa.
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (aCada) aCada();
        }
    }

    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    std::unique_ptr<CJanelasSubstitutas> m_janelasLumeta;
};

TEST_F(TEFAdministrativoQt, RadiosPelaConfiguracao) {
    auto d = Abre(7);
    EXPECT_EQ(d->objectName(), "107");
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Tovra ECF - Duplano - TEF"));
    auto* cielo = Widget<QRadioButton>(*d, 1106);
    auto* tecban = Widget<QRadioButton>(*d, 1107);
    auto* hiper = Widget<QRadioButton>(*d, 1124);
    ASSERT_TRUE(cielo && tecban && hiper);
    EXPECT_EQ(tecban->text(), QString::fromStdString(Cp1252ToUtf8("TECBAN (Tecnologia Bancária) - BanriSul")));
    EXPECT_FALSE(cielo->isEnabled());
    EXPECT_TRUE(tecban->isEnabled() && tecban->isChecked());
    EXPECT_TRUE(hiper->isEnabled() && !hiper->isChecked());

    // With module 0 there is no network to choose: the three radios are disabled and unmarked.
    auto nenhum = Abre(0);
    for (int r : {1106, 1107, 1124}) {
        EXPECT_FALSE(Widget<QRadioButton>(*nenhum, r)->isEnabled()) << r;
        EXPECT_FALSE(Widget<QRadioButton>(*nenhum, r)->isChecked()) << r;
    }
}

TEST_F(TEFAdministrativoQt, NaoAPerguntaDeixaTudoComoEstava) {
    auto d = Abre(1);
    m_perguntas->answers = {IDNO};
    // The click is delivered synchronously, so the question has already been answered No when the
    // next checks run.
    QTest::mouseClick(Widget<QPushButton>(*d, 1), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(Widget<QPushButton>(*d, 1)->isEnabled());
    EXPECT_TRUE(Widget<QPushButton>(*d, 2)->isEnabled());
}

TEST_F(TEFAdministrativoQt, AdministrativoComReciboETextoDoOperador) {
    Controle("aprova texto=SENHA ACEITA\n");
    auto d = Abre(1);
    m_perguntas->answers = {IDYES};
    QTest::mouseClick(Widget<QPushButton>(*d, 1), Qt::LeftButton);
    // Checked before any further events are processed: the button must be disabled by the click
    // itself, or a second click could start another run.
    EXPECT_FALSE(Widget<QPushButton>(*d, 1)->isEnabled());
    AteEncerrar(*d);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const auto eventos = m_janelas->Eventos();
    ASSERT_FALSE(eventos.empty());
    // Compares only the start of the event, as rfind from position 0 returns 0 just for a matching
    // prefix. The 7000 is the time in milliseconds that TrataResposta passes when the answer
    // carries a receipt.
    EXPECT_EQ(eventos.front().rfind("modal 7000: SENHA ACEITA", 0), 0u) << eventos.front();
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
    // ExecutaAdministrativo logs document type 7 only after the receipt was printed, so a single
    // entry also shows that the printing branch was taken.
    EXPECT_EQ(m_tela.Chamadas("RegistraLogCOO"), std::vector<std::string>{"RegistraLogCOO 7"});
    char relatorios[16] = {};
    ASSERT_TRUE(ContadorRelatoriosGerenciais(relatorios));
    EXPECT_STREQ(relatorios, "000001");
    EXPECT_FALSE(tef_teste::Existe(m_raiz.path() + "c/EMOPERTEF.TXT"));
    EXPECT_FALSE(tef_teste::Existe(m_raiz.path() + "c/TEFTEMP.TXT"));
    // The count is set to 1 when the receipt is stored and back to 0 by ZeraPendente; any other
    // number would make HaPendente report a transaction to recover.
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
}

TEST_F(TEFAdministrativoQt, EscEFecharNaoEncerramDuranteOTrabalho) {
    Controle("ausente\n");   // the worker ends after asking whether to go on waiting
    auto d = Abre(1);
    // Yes starts the run, and No then gives up waiting for the absent manager.
    m_perguntas->answers = {IDYES, IDNO};
    QTest::mouseClick(Widget<QPushButton>(*d, 1), Qt::LeftButton);
    // The end arrives as a queued message: until events are processed the worker is still the owner.
    ASSERT_TRUE(d->Executando());
    // Esc arrives at reject and close at closeEvent, so both refusals are exercised.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    d->close();
    EXPECT_TRUE(d->isVisible());
    AteEncerrar(*d, [&] {
        // AteEncerrar calls this after processing events, which may just have ended the run; the
        // dialog is then allowed to be hidden.
        if (!d->Executando()) return;
        QTest::keyClick(d.get(), Qt::Key_Escape);
        d->close();
        EXPECT_TRUE(d->isVisible());
    });
    EXPECT_FALSE(d->isVisible());
    // Accepted shows that the logic ended the dialog, since closing by Esc would have given
    // Rejected.
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

// Checks only that the picture could be written, not how it looks.
TEST_F(TEFAdministrativoQt, Captura) {
    auto d = Abre(4);
    const std::string pasta = ZtBinDir() + "../capturas/";
    // Saving does not create missing folders, and a folder that already exists is no error here.
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(d->grab().save(QString::fromStdString(pasta + "tef-administrativo.png")));
}
