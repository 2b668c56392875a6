/*
 * Types keys into a masked edit and checks which characters the mask supplies and which keys it
 * turns away.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "suite/corvel/CorvelMascara.h"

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
    // The refused 'a' leaves the cursor where it is, so '2' takes the second place; the third
    // stays blank and text() omits it.
    QTest::keyClicks(&edit, "1a2");
    EXPECT_EQ(edit.text().toStdString(), "12");
    edit.SetMostrarMensagem(false);
    EXPECT_FALSE(edit.GetMostrarMensagem());
}
