// The value edits on their widgets, offscreen.
#include "suite/corvel/qt/CorvelEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

#include "platform/testing/ScriptedMessageBox.h"

namespace {

TEST(CZTEditValorQt, MostraOValorEReescreveAoSair) {
    QWidget janela;
    auto* quantidade = new CZTEditValor(&janela);
    auto* unitario = new CZTEditValorEx(&janela);
    quantidade->setObjectName("1038");
    QSignalSpy mudou(quantidade, &QLineEdit::textChanged);
    quantidade->SetCasasDecimais(3);
    // With 4 implied decimals 10000 is 1, shown with three places as "1,000".
    quantidade->SetValor(10000);
    EXPECT_EQ(quantidade->text(), QStringLiteral("1,000"));
    EXPECT_GE(mudou.count(), 1);  // the sales screen recomputes on every change
    EXPECT_TRUE(quantidade->alignment() & Qt::AlignRight);
    EXPECT_EQ(unitario->GetEscala(), 8);
    unitario->SetCasasDecimais(2);
    // With 8 implied decimals 299000000 is 2.99, shown with two places as "2,99".
    unitario->SetValor(299000000);
    EXPECT_EQ(unitario->text(), QStringLiteral("2,99"));

    janela.show();
    quantidade->setFocus();
    quantidade->selectAll();
    QTest::keyClicks(quantidade, "2,5");
    // The value follows the typing: 2,5 with 4 implied decimals is 25000.
    EXPECT_EQ(quantidade->GetValor(), 25000);
    EXPECT_EQ(quantidade->text(), QStringLiteral("2,5"));  // not rewritten while typing
    // Enter finds a text that reads, so Reescreve pads it to the three places of the field.
    QTest::keyClick(quantidade, Qt::Key_Return);
    EXPECT_EQ(quantidade->text(), QStringLiteral("2,500"));
    // A text that does not read is refused with the error box, kept as typed
    // and never replaced by another amount.
    auto caixas = std::make_shared<ScriptedMessageBox>();
    {
        // The scripted box answers only inside this block.
        ScopedMessageBoxBackend uso(caixas);
        quantidade->selectAll();
        QTest::keyClicks(quantidade, "x");
        // The refused text leaves the value of the last text that read.
        EXPECT_EQ(quantidade->GetValor(), 25000);
        EXPECT_FALSE(quantidade->TextoValido());
        QTest::keyClick(quantidade, Qt::Key_Return);
        EXPECT_EQ(quantidade->text(), QStringLiteral("x"));
        ASSERT_EQ(caixas->count(), 1u);
        EXPECT_NE(caixas->last().text.find("Valor inv"), std::string::npos);
        // The refusal put the focus back on the field, so the next keys go there.
        EXPECT_EQ(janela.focusWidget(), quantidade);
        quantidade->selectAll();
        QTest::keyClicks(quantidade, "2,5");
        QTest::keyClick(quantidade, Qt::Key_Return);
        EXPECT_EQ(quantidade->text(), QStringLiteral("2,500"));
        // The corrected text passes without a box, so the count is still 1.
        EXPECT_EQ(caixas->count(), 1u);
    }
    // A text put by the window is read too.
    quantidade->setText(QStringLiteral("3"));
    // Read at once, without Enter or loss of focus: 3 with 4 implied decimals is 30000.
    EXPECT_EQ(quantidade->GetValor(), 30000);
}

// Follows F6 both ways: Qt offers a key event that a widget ignores to its parent, while an
// accepted one stops at the edit.
TEST(CBaseEditExHVQt, SemF6ATeclaChegaAJanela) {
    struct Janela : QWidget {
        int f6 = 0;
        void keyPressEvent(QKeyEvent* e) override {
            if (e->key() == Qt::Key_F6) ++f6;
        }
    } janela;
    // A value edit, so the key first passes CZTEditValor's Enter check and then reaches the F6
    // branch of the base.
    auto* edit = new CZTEditValor(&janela);
    int acoes = 0;
    edit->SetAcaoF6([&] { ++acoes; });
    janela.show();
    EXPECT_TRUE(edit->GetUtilizarF6());
    QTest::keyClick(edit, Qt::Key_F6);
    EXPECT_EQ(acoes, 1);
    EXPECT_EQ(janela.f6, 0);
    // The action stays set but is not run while F6 is off: acoes stays at 1 and the window counts
    // its first F6.
    edit->SetUtilizarF6(false);
    EXPECT_FALSE(edit->GetUtilizarF6());
    QTest::keyClick(edit, Qt::Key_F6);
    EXPECT_EQ(acoes, 1);
    EXPECT_EQ(janela.f6, 1);
}

}  // namespace
