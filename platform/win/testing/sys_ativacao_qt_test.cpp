// The windows' activation where no window manager gives it (offscreen, Qt
// leaves no window active once a message box or dialog closes).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "platform/win/AtivacaoJanelasQt.h"

namespace {

// Counts the focus-outs a field receives, with their reasons.
class SaidasCampo : public QObject {
public:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::FocusOut) motivos.push_back(static_cast<QFocusEvent*>(evento)->reason());
        return false;
    }
    std::vector<Qt::FocusReason> motivos;
};

struct Janela {
    Janela() {
        auto* layout = new QVBoxLayout(&w);
        layout->addWidget(primeiro);
        layout->addWidget(segundo);
        primeiro->installEventFilter(&saidas);
    }
    QWidget w;
    QLineEdit* primeiro = new QLineEdit;
    QLineEdit* segundo = new QLineEdit;
    SaidasCampo saidas;
};

// Leaving the first field with Tab reaches it as a focus-out.
bool TabSaiDoCampo(Janela& j) {
    j.primeiro->setFocus();
    QApplication::processEvents();
    j.saidas.motivos.clear();
    QTest::keyClick(j.primeiro, Qt::Key_Tab);
    return j.segundo->hasFocus() && j.saidas.motivos == std::vector<Qt::FocusReason>{Qt::TabFocusReason};
}

}  // namespace

TEST(AtivacaoJanelasQt, TheMainWindowIsActiveAgainAfterAMessageBoxWithoutOwner) {
    Janela j;
    CAtivacaoJanelasQt ativacao(&j.w);
    j.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j.w));
    QMessageBox caixa(QMessageBox::Question, "Tovra ECF", "Deseja?", QMessageBox::Yes | QMessageBox::No);
    QTimer::singleShot(0, &caixa, [&caixa] { caixa.done(QMessageBox::Yes); });
    EXPECT_EQ(caixa.exec(), QMessageBox::Yes);
    EXPECT_TRUE(QTest::qWaitFor([&j] { return j.w.isActiveWindow(); }, 5000));
    EXPECT_TRUE(TabSaiDoCampo(j));
}

TEST(AtivacaoJanelasQt, AModalDialogIsActiveAndGivesTheActivationBackToItsOwner) {
    Janela j;
    Janela principal;   // the program's main window, not shown here
    CAtivacaoJanelasQt ativacao(&principal.w);
    j.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j.w));
    QDialog dialogo(&j.w);
    bool dialogoAtivo = false;
    QTimer::singleShot(0, &dialogo, [&] {
        dialogoAtivo = QTest::qWaitFor([&dialogo] { return dialogo.isActiveWindow(); }, 5000);
        dialogo.accept();
    });
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialogoAtivo);
    EXPECT_TRUE(QTest::qWaitFor([&j] { return j.w.isActiveWindow(); }, 5000));
    EXPECT_TRUE(TabSaiDoCampo(j));
}
