/*
 * Checks insertion, selection, disabling and removal of pages.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "suite/corvel/qt/CorvelTab.h"

TEST(CZTTabCtrl, PagesInsertedSelectedAndDisabled) {
    CZTTabCtrl abas;
    // Declared after abas, so the labels are destroyed first and the control does not delete them.
    QLabel a, b, c;
    EXPECT_EQ(abas.InsertItem(0, QStringLiteral("A"), &a), 0);
    EXPECT_EQ(abas.InsertItem(1, QStringLiteral("B"), &b), 1);
    EXPECT_EQ(abas.InsertItem(2, QStringLiteral("C"), &c), 2);
    // The first tab inserted became the current one, hence 0.
    EXPECT_EQ(abas.SetCurSel(2), 0);
    EXPECT_EQ(abas.GetCurSel(), 2);
    abas.HabilitaItem(1, false);
    EXPECT_FALSE(abas.ItemHabilitado(1));
    EXPECT_TRUE(abas.ItemHabilitado(2));
    abas.DeleteAllItems();
    EXPECT_EQ(abas.count(), 0);
}
