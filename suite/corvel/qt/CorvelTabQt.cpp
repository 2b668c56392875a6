/*
 * Carries the tab calls over to QTabWidget; SetCurSel reads the index before changing it, and so
 * returns -1 when nothing was selected.
 */
#include "suite/corvel/qt/CorvelTab.h"

CZTTabCtrl::CZTTabCtrl(QWidget* pai) : QTabWidget(pai) {}

void CZTTabCtrl::DeleteAllItems() {
    while (count() > 0) removeTab(0);
}

int CZTTabCtrl::InsertItem(int indice, const QString& rotulo, QWidget* pagina) {
    return insertTab(indice, pagina, rotulo);
}

int CZTTabCtrl::SetCurSel(int indice) {
    const int anterior = currentIndex();
    setCurrentIndex(indice);
    return anterior;
}
