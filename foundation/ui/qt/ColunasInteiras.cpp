#include "foundation/ui/qt/ColunasInteiras.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <algorithm>
#include <cmath>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Widens the columns to the titles and to the cells of rows [primeira,
// ultima], but for the text columns that keep their width.
void Alarga(QTreeWidget* lista, int primeira, int ultima, const std::vector<int>& recortadas) {
    const int folga = 2 * (lista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lista) + 1);
    // The text's width as it is laid out, fractions rounded up: a cell a
    // fraction of a pixel narrower than its text is drawn cut ("2.457,...").
    const QFontMetricsF medida(lista->font());
    for (int c = 0; c < lista->columnCount(); ++c) {
        if (std::find(recortadas.begin(), recortadas.end(), c) != recortadas.end()) continue;
        int largura = lista->header()->isHidden() ? 0 : lista->header()->sectionSizeHint(c);
        for (int i = primeira; i <= ultima && i < lista->topLevelItemCount(); ++i)
            if (const QTreeWidgetItem* item = lista->topLevelItem(i))
                largura = std::max(largura, static_cast<int>(std::ceil(medida.horizontalAdvance(item->text(c)))) + folga);
        if (largura > lista->columnWidth(c)) lista->setColumnWidth(c, largura);
    }
}

}  // namespace

void MantemColunasInteiras(QTreeWidget* lista, std::vector<int> textosRecortados) {
    if (!lista) return;
    const std::vector<int>& r = textosRecortados;
    Alarga(lista, 0, lista->topLevelItemCount() - 1, r);
    if (!r.empty()) lista->setTextElideMode(Qt::ElideRight);
    QAbstractItemModel* modelo = lista->model();
    QObject::connect(modelo, &QAbstractItemModel::rowsInserted, lista,
                     [lista, r](const QModelIndex& pai, int primeira, int ultima) {
                         if (!pai.isValid()) Alarga(lista, primeira, ultima, r);
                     });
    QObject::connect(modelo, &QAbstractItemModel::dataChanged, lista,
                     [lista, r](const QModelIndex& de, const QModelIndex& ate) {
                         if (!de.parent().isValid()) Alarga(lista, de.row(), ate.row(), r);
                     });
    QObject::connect(modelo, &QAbstractItemModel::headerDataChanged, lista,
                     [lista, r] { Alarga(lista, 0, -1, r); });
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
