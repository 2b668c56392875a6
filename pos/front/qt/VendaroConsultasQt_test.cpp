// The query and document windows offscreen: controls by number, the
// notifications reaching the logic, the closing results.
#include "pos/front/qt/VendaroConsultasQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/corvel/qt/CorvelArquivo.h"

namespace {

template <typename W>
W* Controle(QWidget& dialogo, int id) {
    return dialogo.findChild<W*>(QString::number(id));
}

class ConsultasQtTest : public ZtRootTest {
protected:
    void SetUp() override { AfxSetRegistryKey("ZT Rezoruvi"); }
    void TearDown() override { AfxSetRegistryKey(nullptr); }
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    ZTClockOverride m_relogio{14, 12, 2026, 10, 20, 30};
};

TEST_F(ConsultasQtTest, PromissoryNoteWindowEnablesOkByTheTypedNumberAndRefusesAFutureDate) {
    CVendaroCNFVinculado logica;
    CDialogoConsultaQt janela(logica);
    janela.show();
    auto* ok = Controle<QPushButton>(janela, IDOK);
    auto* numero = Controle<QLineEdit>(janela, ctlcnf::Numero);
    auto* data = Controle<QLineEdit>(janela, ctlcnf::Data);
    ASSERT_TRUE(ok && numero && data && Controle<QPushButton>(janela, IDCANCEL));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Tovra ECF Duplano - Nota Promissória"));
    EXPECT_EQ(data->text(), QStringLiteral("14/12/2026"));
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(numero, "-1");
    EXPECT_FALSE(ok->isEnabled());
    numero->clear();
    QTest::keyClicks(numero, "42");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(logica.Numero(), 42);

    data->setText("15/12/2026");
    QFocusEvent saida(QEvent::FocusOut);
    QApplication::sendEvent(data, &saida);
    EXPECT_EQ(data->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(m_janelas->Eventos(), (std::vector<std::string>{std::string("modal 2000: ") + kTextoDataMaior}));

    QTest::mouseClick(Controle<QPushButton>(janela, IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(janela.result(), IDCANCEL);
}

TEST_F(ConsultasQtTest, CooLogWindowShowsThePrinterAndItsColumns) {
    CZTAppInfo app;
    std::strcpy(app.GetControle().cModeloImpressora, "BEMATECH");
    std::strcpy(app.GetControle().cNumeroSerie, "BESIM000001");
    CVendaroConsultaLog logica(app);
    CDialogoConsultaQt janela(logica);
    EXPECT_EQ(Controle<QLabel>(janela, ctlcons::Impressora)->text(), QStringLiteral("BEMATECH - BESIM000001"));
    auto* lista = Controle<QTreeWidget>(janela, ctlcons::Cupons);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->columnCount(), 9);
    EXPECT_EQ(lista->headerItem()->text(5), QStringLiteral("Usuário"));
    EXPECT_EQ(lista->headerItem()->textAlignment(6) & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(lista->topLevelItemCount(), 0);
    QTest::mouseClick(Controle<QPushButton>(janela, IDOK), Qt::LeftButton);
    EXPECT_EQ(janela.result(), IDOK);
}

TEST_F(ConsultasQtTest, InvoiceWindowCarriesItsControls) {
    CZTAppInfo app;
    CVendaroIntegraFT nf(app);
    CDialogoConsultaQt janelaNF(nf);
    auto* localizar = Controle<QPushButton>(janelaNF, ctlnf::Localizar);
    ASSERT_NE(localizar, nullptr);
    EXPECT_TRUE(localizar->isDefault());
    EXPECT_FALSE(Controle<QLineEdit>(janelaNF, ctlnf::Cliente)->isEnabled());
    EXPECT_FALSE(Controle<QLineEdit>(janelaNF, ctlnf::Valor)->isEnabled());
    // No company open: the search says so.
    Controle<QLineEdit>(janelaNF, ctlnf::Numero)->setText("12");
    QTest::mouseClick(localizar, Qt::LeftButton);
    EXPECT_EQ(m_caixas->last().text, "Empresa não está aberta.");
}

}  // namespace
