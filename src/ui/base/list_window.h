#pragma once

#include <QWidget>
#include <functional>

class ChangeSet;
class DataEvents;
class DbError;
class QAbstractItemModel;
class QTableView;

// The part the list windows (names list, accounts list, an account's register) share: they read
// their rows again when a committed change touches what they show, and stay on the same row
// through a re-read or a change of order or filter.
//
// A window subscribes once, in its constructor, with what it shows:
//     rereadOn(dm.events(), [this](const ChangeSet& c) { return c.touchesAccount(filer, account_); });
class ListWindow : public QWidget {
    Q_OBJECT
public:
    // Reads the rows again, staying on the same row (on the fallback row when it is gone). A
    // failing read is shown and leaves the list as it was.
    void reread();

signals:
    // The rows were read again (after a change that touches them, or on request).
    void rowsReread();

protected:
    // Where the selection goes when the row that was current is gone.
    enum class WhenRowGone { FirstRow, LastRow };

    explicit ListWindow(QWidget* parent = nullptr) : QWidget(parent) {}

    // The grid that shows the rows, and the row to fall back on.
    void setRowView(QTableView* grid, WhenRowGone whenGone);
    // A read-only grid of whole rows over `model`, one line of text a row, made the row view.
    QTableView* makeRowGrid(const QString& objectName, QAbstractItemModel* model, WhenRowGone whenGone);
    // The grid's current row, or -1 when none of the model's rows is current.
    int currentRow() const;
    // Makes `row` current and scrolls to it; false, changing nothing, when `row` is -1.
    bool showRow(int row);
    // Enter on the grid runs `open`; Delete (without Shift) runs `remove` when one is given.
    void handleGridKeys(std::function<void()> open, std::function<void()> remove = {});
    // From now on the rows are read again, under the wait cursor, after every announced change for
    // which `touches` is true.
    void rereadOn(DataEvents& events, std::function<bool(const ChangeSet&)> touches);
    // Runs a change of what is shown (order, filter), then makes the same row current again, or
    // the fallback row.
    void keepingRow(const std::function<void()>& change);

    // The key (NAMEID, ACCOUNTID, TRANSID) of the current row; one the list does not show when it
    // shows none.
    virtual int currentKey() const = 0;
    // Makes the row with the key current; false when the list does not show it.
    virtual bool selectKey(int key) = 0;
    // Reads the rows from the store into the grid's model; a failing read throws DbError.
    virtual void readRows() = 0;
    // Shows a failed re-read.
    virtual void rereadFailed(const DbError& e) = 0;
    // Brings what depends on the rows up to date (counts, buttons), after the row is chosen.
    virtual void rowsChanged() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* grid_ = nullptr;
    std::function<void()> open_;
    std::function<void()> remove_;
    WhenRowGone whenGone_ = WhenRowGone::FirstRow;
};
