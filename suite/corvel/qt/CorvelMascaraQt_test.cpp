#include <gtest/gtest.h>

#include <QTest>

#include "suite/corvel/qt/CorvelMascara.h"

TEST(CZTEditMascara, TypedDigitsTakeTheMaskCharacters) {
    CZTEditMascara edit;
    edit.SetMascara("111.111.111-11");
    EXPECT_EQ(edit.GetMascara(), "111.111.111-11");
    edit.setFocus();
    edit.home(false);
    QTest::keyClicks(&edit, "52998224725");
    EXPECT_EQ(edit.text().toStdString(), "529.982.247-25");
    edit.SetMascara("11.111.111/1111-11");
    edit.clear();
    edit.home(false);
    QTest::keyClicks(&edit, "11222333000181");
    EXPECT_EQ(edit.text().toStdString(), "11.222.333/0001-81");
}

TEST(CZTEditMascara, LettersAreRefusedWhereADigitIsAsked) {
    CZTEditMascara edit;
    edit.SetMascara("111");
    edit.home(false);
    QTest::keyClicks(&edit, "1a2");
    EXPECT_EQ(edit.text().toStdString(), "12");
    edit.SetMostrarMensagem(false);
    EXPECT_FALSE(edit.GetMostrarMensagem());
}

// A click into the blank part of a masked field puts the cursor where the
// typing goes on, not in the middle of the blanks: the digits typed after a
// click anywhere in an empty cheque number are all kept.
TEST(CZTEditMascara, AClickInTheBlanksTypesFromWhereTheTextEnds) {
    struct Caso {
        const char* mascara;
        const char* antes;   // typed before the click
        const char* digitado;
        const char* texto;
    };
    const Caso casos[] = {{"111111", "", "000123", "000123"}, {"11111-1", "12", "3456", "12345-6"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mascara);
        CZTEditMascara edit;
        edit.SetMascara(c.mascara);
        edit.resize(200, 24);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        edit.home(false);
        QTest::keyClicks(&edit, c.antes);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 10, edit.height() / 2));
        QTest::keyClicks(&edit, c.digitado);
        EXPECT_EQ(edit.text().toStdString(), c.texto);
    }
}
