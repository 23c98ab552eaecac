#include "ui/base/list_window.h"

#include <QApplication>
#include <QTableView>

#include "store/data_events.h"
#include "store/db_error.h"

void ListWindow::setRowView(QTableView* grid, WhenRowGone whenGone) {
    grid_ = grid;
    whenGone_ = whenGone;
}

void ListWindow::rereadOn(DataEvents& events, std::function<bool(const ChangeSet&)> touches) {
    connect(&events, &DataEvents::changed, this,
            [this, touches = std::move(touches)](const ChangeSet& change) {
                if (!touches(change)) return;
                QApplication::setOverrideCursor(Qt::WaitCursor);
                reread();
                QApplication::restoreOverrideCursor();
            });
}

void ListWindow::keepingRow(const std::function<void()>& change) {
    const int keep = currentKey();
    change();
    const int rows = grid_->model()->rowCount();
    if (!selectKey(keep) && rows > 0) {
        const int row = whenGone_ == WhenRowGone::FirstRow ? 0 : rows - 1;
        grid_->selectRow(row);
        grid_->scrollTo(grid_->model()->index(row, 0));
    }
    rowsChanged();
}

void ListWindow::reread() {
    try {
        keepingRow([this] { readRows(); });
    } catch (const DbError& e) {
        rereadFailed(e);
        return;
    }
    emit rowsReread();
}
