#include "foundation/ui/qt/ColunasInteiras.h"

#include <QHeaderView>
#include <algorithm>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Widens the columns to the titles and to the cells of rows [primeira, ultima].
void Alarga(QTreeWidget* lista, int primeira, int ultima) {
    const int folga = 2 * (lista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lista) + 1);
    const QFontMetrics medida(lista->font());
    for (int c = 0; c < lista->columnCount(); ++c) {
        int largura = lista->header()->isHidden() ? 0 : lista->header()->sectionSizeHint(c);
        for (int i = primeira; i <= ultima && i < lista->topLevelItemCount(); ++i)
            if (const QTreeWidgetItem* item = lista->topLevelItem(i))
                largura = std::max(largura, medida.horizontalAdvance(item->text(c)) + folga);
        if (largura > lista->columnWidth(c)) lista->setColumnWidth(c, largura);
    }
}

}  // namespace

void MantemColunasInteiras(QTreeWidget* lista) {
    if (!lista) return;
    Alarga(lista, 0, lista->topLevelItemCount() - 1);
    QAbstractItemModel* modelo = lista->model();
    QObject::connect(modelo, &QAbstractItemModel::rowsInserted, lista,
                     [lista](const QModelIndex& pai, int primeira, int ultima) {
                         if (!pai.isValid()) Alarga(lista, primeira, ultima);
                     });
    QObject::connect(modelo, &QAbstractItemModel::dataChanged, lista,
                     [lista](const QModelIndex& de, const QModelIndex& ate) {
                         if (!de.parent().isValid()) Alarga(lista, de.row(), ate.row());
                     });
    QObject::connect(modelo, &QAbstractItemModel::headerDataChanged, lista,
                     [lista] { Alarga(lista, 0, -1); });
}

void MostraTodasAsColunas(QTreeWidget* lista) {
    if (!lista) return;
    // Its columns' own widths: a last column stretched to the list would
    // make the list as wide as itself.
    lista->header()->setStretchLastSection(false);
    const auto ajusta = [lista] {
        const int barra = lista->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lista);
        lista->setMinimumWidth(lista->header()->length() + 2 * lista->frameWidth() + barra);
    };
    ajusta();
    QObject::connect(lista->header(), &QHeaderView::sectionResized, lista, ajusta);
}
