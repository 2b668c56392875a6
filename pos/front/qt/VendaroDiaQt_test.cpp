// The fiscal day's windows offscreen: controls by number, the buttons reach
// the logic, and the input lock drops keys while it is held.
#include "pos/front/qt/VendaroDiaQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/win/BlockInput.h"

namespace {

// A dialog whose OK keeps the value typed and closes.
class CDialogoTeste : public CDialogoDia {
public:
    explicit CDialogoTeste(int id) : m_id(id) {}
    int Id() const override { return m_id; }
    std::string Legenda() const override { return "Teste"; }
    void OnInitDialog() override {
        ++inicios;
        // Runs before the window is shown; dialog 106 has this label, and in dialog 123, which
        // lacks it, the call does nothing.
        Tela().SetTexto(ctlDia::Disponivel, "12,34");
    }
    void OnOK() override {
        // The text is read while the window is still attached; after the runner returns there is
        // no window to ask.
        valor = Tela().GetTexto(ctlDia::Valor);
        EndDialog(IDOK);
    }
    int m_id;
    int inicios = 0;
    std::string valor;
};

TEST(DiaQtTeste, TheWithdrawalWindowShowsTheAvailableCashAndOkReachesTheLogic) {
    CDialogoTeste dialogo(106);
    std::string disponivel;
    // The zero timer fires once the modal loop turns, so these steps run inside
    // ExecutaDialogoDiaQt below.
    QTimer::singleShot(0, [&] {
        QWidget* janela = QApplication::activeModalWidget();
        ASSERT_NE(janela, nullptr);
        // Controls are found by object name, which is the control number: 1299 is the available
        // cash and 1095 the value.
        disponivel = janela->findChild<QLabel*>("1299")->text().toStdString();
        auto* valor = janela->findChild<QLineEdit*>("1095");
        ASSERT_NE(valor, nullptr);
        valor->setText("5,00");
        QTest::mouseClick(janela->findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    EXPECT_EQ(ExecutaDialogoDiaQt(dialogo), IDOK);
    EXPECT_EQ(dialogo.inicios, 1);
    EXPECT_EQ(disponivel, "12,34");
    EXPECT_EQ(dialogo.valor, "5,00");
}

TEST(DiaQtTeste, TheMapaResumoWindowHasItsListAndCancelGivesCancel) {
    CDialogoTeste dialogo(123);
    int colunas = 0;
    QTimer::singleShot(0, [&] {
        QWidget* janela = QApplication::activeModalWidget();
        ASSERT_NE(janela, nullptr);
        colunas = janela->findChild<QTreeWidget*>("1188")->columnCount();
        for (int c : {1246, 1247, 1253, 1260, 1248, 1259, 1261, 1095}) EXPECT_NE(janela->findChild<QLineEdit*>(QString::number(c)), nullptr) << c;
        // Button 2 calls reject(), whose 0 the runner must turn into IDCANCEL.
        QTest::mouseClick(janela->findChild<QPushButton*>("2"), Qt::LeftButton);
    });
    EXPECT_EQ(ExecutaDialogoDiaQt(dialogo), IDCANCEL);
    EXPECT_EQ(colunas, 3);
}

TEST(DiaQtTeste, AKeyToTheMainWindowIsDroppedWhileLockedAndDeliveredAfter) {
    InstalaBloqueioEntrada();
    QWidget janela;
    auto* campo = new QLineEdit(&janela);
    janela.show();
    campo->setFocus();
    BlockInput(TRUE);
    // QTest delivers keys through the application object, so the filter installed by the lock sees
    // them as it would real ones.
    QTest::keyClicks(campo, "ab");
    EXPECT_EQ(campo->text().toStdString(), "");
    BlockInput(FALSE);
    QTest::keyClicks(campo, "cd");
    // Finding cd and not abcd also shows that the locked keys were dropped and not held back.
    EXPECT_EQ(campo->text().toStdString(), "cd");
    // The hook outlives this test otherwise, and a later BlockInput would still work this test's
    // filter.
    SetBlockInputHook(nullptr);
}

}  // namespace
