// Dialog 109's window, offscreen: the check boxes, "Marcar todos", OK and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "pos/front/VendaroSincroniza.h"

namespace {

// Runs `passos` on the dialog once it is shown, then runs the dialog.
bool Executa(CVendaroSincroniza& dialogo, std::function<void(QDialog&)> passos) {
    // Queued before exec() starts, so it fires inside the dialog's own event loop, when the window
    // is already visible. The steps must end by closing the dialog, or exec() never returns.
    QTimer::singleShot(0, [passos] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == QStringLiteral("109") && d->isVisible())
                passos(*d);
    });
    return ExecutaSincronizaQt(dialogo, nullptr);
}

QCheckBox* Caixa(QDialog& d, int id) { return d.findChild<QCheckBox*>(QString::number(id)); }
// click() runs the connected handler before it returns, so a step can check the result on its next
// line.
void Clica(QDialog& d, int id) { d.findChild<QPushButton*>(QString::number(id))->click(); }

}  // namespace

TEST(SincronizaJanelaTest, MarkAllThenOneClearedGivesSevenFlags) {
    CVendaroSincroniza dialogo;
    const bool ok = Executa(dialogo, [](QDialog& d) {
        for (int id : kCaixasSincroniza) EXPECT_FALSE(Caixa(d, id)->isChecked()) << id;
        Clica(d, kBotaoMarcarTodos);
        for (int id : kCaixasSincroniza) EXPECT_TRUE(Caixa(d, id)->isChecked()) << id;
        // Unticking one box after marking all shows that OK reads each box as it stands: 1131 is
        // the seventh, so only grupos[6] ends as 0.
        Caixa(d, 1131)->setChecked(false);   // "Mensagens", flag 6
        Clica(d, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::vector<BYTE>(dialogo.grupos, dialogo.grupos + 8), (std::vector<BYTE>{1, 1, 1, 1, 1, 1, 0, 1}));
}

TEST(SincronizaJanelaTest, CancelKeepsNoChoice) {
    CVendaroSincroniza dialogo;
    const bool ok = Executa(dialogo, [](QDialog& d) {
        Caixa(d, 1125)->setChecked(true);
        Clica(d, 2);
    });
    EXPECT_FALSE(ok);
    // Box 1125 was ticked on screen, yet its flag stays 0 because Cancel bypasses OnOK.
    for (BYTE g : dialogo.grupos) EXPECT_EQ(g, 0);
}
