/*
 * Holds the grid, key handling and re-read logic that the list windows share; subclasses supply
 * row keys and reading through the virtual hooks. setRowView or makeRowGrid must run before the
 * other methods, because they use grid_ without a null check. A data change subscribed with
 * rereadOn leads to reread. reread runs readRows inside keepingRow, so the current key is selected
 * again afterwards or the fallback row is chosen.
 */
#include "ui/base/list_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

#include "store/data_events.h"
#include "store/db_error.h"

void ListWindow::setRowView(QTableView* grid, WhenRowGone whenGone) {
    grid_ = grid;
    whenGone_ = whenGone;
}

QTableView* ListWindow::makeRowGrid(const QString& objectName, QAbstractItemModel* model, WhenRowGone whenGone) {
    auto* grid = new QTableView(this);
    grid->setObjectName(objectName);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Each row is the font's height plus 6 pixels, matching one line of unwrapped text.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    setRowView(grid, whenGone);
    return grid;
}

int ListWindow::currentRow() const {
    const QModelIndex i = grid_->currentIndex();
    // The index is also checked against rowCount, because the current index can be stale after the
    // model shrinks.
    return i.isValid() && i.row() < grid_->model()->rowCount() ? i.row() : -1;
}

bool ListWindow::showRow(int row) {
    if (row < 0) return false;
    grid_->selectRow(row);
    grid_->scrollTo(grid_->model()->index(row, 0));
    return true;
}

void ListWindow::handleGridKeys(std::function<void()> open, std::function<void()> remove) {
    open_ = std::move(open);
    remove_ = std::move(remove);
    // The filter on the grid catches Enter and Delete before the view's own key handling.
    grid_->installEventFilter(this);
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Delete is passed on to the grid.
        if (remove_ && key->key() == Qt::Key_Delete && !(key->modifiers() & Qt::ShiftModifier)) {
            remove_();
            // Returning true consumes the key, so the grid never sees it.
            return true;
        }
        if (open_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            open_();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListWindow::rereadOn(DataEvents& events, std::function<bool(const ChangeSet&)> touches) {
    connect(&events, &DataEvents::changed, this,
            [this, touches = std::move(touches)](const ChangeSet& change) {
                // Only changes this window shows trigger a re-read.
                if (!touches(change)) return;
                QApplication::setOverrideCursor(Qt::WaitCursor);
                reread();
                QApplication::restoreOverrideCursor();
            });
}

void ListWindow::keepingRow(const std::function<void()>& change) {
    // The key is taken before the change because row numbers may shift.
    const int keep = currentKey();
    change();
    const int rows = grid_->model()->rowCount();
    // If the key is gone and 10 rows remain, FirstRow selects row 0 and LastRow selects row 9.
    // With no rows, nothing is selected.
    if (!selectKey(keep) && rows > 0) showRow(whenGone_ == WhenRowGone::FirstRow ? 0 : rows - 1);
    // rowsChanged runs after the selection, so counts and buttons see the final row.
    rowsChanged();
}

void ListWindow::reread() {
    try {
        keepingRow([this] { readRows(); });
    } catch (const DbError& e) {
        // After a failed read the rows stay as they were and rowsReread is not emitted.
        rereadFailed(e);
        return;
    }
    emit rowsReread();
}
