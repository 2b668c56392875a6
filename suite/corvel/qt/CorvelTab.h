#pragma once
// CZTTabCtrl: the suite's tab control. Its pages are child windows added
// under a label; a page can be disabled (its tab greyed, not selectable by
// the mouse) and selected by index.
#include <QTabWidget>

class CZTTabCtrl : public QTabWidget {
public:
    explicit CZTTabCtrl(QWidget* pai = nullptr);

    // Removes every tab (the pages stay with their owner).
    void DeleteAllItems();
    int InsertItem(int indice, const QString& rotulo, QWidget* pagina);
    int SetCurSel(int indice);   // the previous selection
    int GetCurSel() const { return currentIndex(); }
    void HabilitaItem(int indice, bool habilita) { setTabEnabled(indice, habilita); }
    bool ItemHabilitado(int indice) const { return isTabEnabled(indice); }
};
