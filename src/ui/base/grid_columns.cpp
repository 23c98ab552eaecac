#include "ui/base/grid_columns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

void FitColumnsToContents(QTableView* grid) {
    QHeaderView* header = grid->horizontalHeader();
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        if (header->sectionResizeMode(c) != QHeaderView::Stretch) grid->resizeColumnToContents(c);
    for (int c = 0; c < columns; ++c)
        if (header->sectionResizeMode(c) == QHeaderView::Stretch) header->setSectionResizeMode(c, QHeaderView::Stretch);
    // Turning the stretch on again is what makes the header give the last column the rest of
    // the width; turning it on while it is on does nothing.
    if (header->stretchLastSection()) {
        header->setStretchLastSection(false);
        header->setStretchLastSection(true);
    }
}
