/*
 * Checks the about box, the toolbar and the grid flag without entering a modal loop. The about
 * test installs an executor that records the labels and returns 1, then puts the previous one back
 * because it is shared by the process.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <memory>

#include "suite/corvel/qt/Corvel.h"

namespace {

TEST(Corvel, AboutBoxMostraProdutoEModuloSemLacoModal) {
    QString visto;
    auto anterior = ZTDefineExecutorDialogo([&](QDialog& caixa) {
        // The box lives only until ZTAboutBox returns, so its labels are read here.
        visto = caixa.findChild<QLabel*>("produto")->text() + "|" + caixa.findChild<QLabel*>("modulo")->text() +
                "|" + QString::number(caixa.findChild<QLabel*>("128") != nullptr);
        return 1;
    });
    EXPECT_EQ(ZTAboutBox("Tovra ECF", "JQ", 128), 1);
    EXPECT_EQ(visto, QStringLiteral("Tovra ECF|Módulo JQ|1"));
    // Accented CP1252 titles reach the window as text.
    std::unique_ptr<QDialog> caixa(ZTCriaAboutBox("Promissória", "JQ", 128));
    EXPECT_EQ(caixa->findChild<QLabel*>("produto")->text(), QStringLiteral("Promissória"));
    ZTDefineExecutorDialogo(anterior);
}

TEST(Corvel, ToolBarNoTopoComOsBotoesDoRecurso) {
    QMainWindow frame;
    // CreateEx makes the frame the parent, and the frame then deletes the bar.
    auto* barra = new CZTToolBar;
    EXPECT_FALSE(barra->CreateEx(nullptr));
    ASSERT_TRUE(barra->CreateEx(&frame, 59392));
    EXPECT_EQ(barra->objectName(), QStringLiteral("59392"));
    EXPECT_EQ(frame.toolBarArea(barra), Qt::TopToolBarArea);
    EXPECT_FALSE(barra->isMovable());
    EXPECT_FALSE(barra->isFloatable());
    // No list is registered under 999, so nothing is loaded.
    EXPECT_FALSE(barra->LoadToolBar(999));
    // The middle entry has command 0 and becomes the separator: two buttons and it make the three
    // actions counted below.
    CZTToolBar::RegistraRecurso(128, {{57600, QStringLiteral("Novo"), {}}, {0, {}, {}}, {57857, QStringLiteral("Sobre"), {}}});
    ASSERT_TRUE(barra->LoadToolBar(128));
    EXPECT_EQ(barra->actions().size(), 3);
    ASSERT_NE(barra->Acao(57857), nullptr);
    EXPECT_EQ(barra->Acao(57857)->toolTip(), QStringLiteral("Sobre"));
    EXPECT_EQ(barra->Acao(1), nullptr);
    // Loading again replaces, never adds.
    ASSERT_TRUE(barra->LoadToolBar(128));
    EXPECT_EQ(barra->actions().size(), 3);
}

TEST(Corvel, InicializaGridUmaVez) {
    EXPECT_TRUE(InicializaGrid());
    EXPECT_TRUE(ZTGridInicializado());
    // A second call succeeds too and leaves the flag set.
    EXPECT_TRUE(InicializaGrid());
}

}  // namespace
