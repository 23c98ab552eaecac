#pragma once

#include <functional>

#include "core/committee/book.h"
#include "ui/ledger/account_models.h"
#include "ui/base/list_window.h"

class QLabel;
class QMenuBar;
class QPushButton;
class QTableView;
class Tdm;

// The register of one account: a child window of the main window (one per account) listing
// every row that moves money into or out of the account, with its running balance and the
// ending balance. Rows are edited and deleted from here; a change of the committee's rows in the
// account, or of a name it shows, re-reads it, keeping the same row (on the last row when it is
// gone).
class TRegisterForm : public ListWindow {
    Q_OBJECT
public:
    // Prints the register as shown: the window's caption as the title, then the rows.
    using Printer = std::function<void(QWidget* parent, const Book& book, const QString& title,
                                       const AccountRegister& reg, const QList<RegisterRow>& shownRows)>;

    // Reads the account and its rows; a failing read throws DbError.
    TRegisterForm(const Book& book, int accountId, QWidget* parent = nullptr);

    int accountId() const { return accountId_; }
    RegisterModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }
    QMenuBar* menuBar() const { return menuBar_; }
    QLabel* lblFilter() const { return lblFilter_; }
    QLabel* lblEndingBalance() const { return lblEndingBalance_; }
    QPushButton* btnDelete() const { return btnDelete_; }
    QPushButton* btnEdit() const { return btnEdit_; }
    QPushButton* btnFilter() const { return btnFilter_; }
    QPushButton* btnClearFilter() const { return btnClearFilter_; }
    QPushButton* btnPrint() const { return btnPrint_; }
    QPushButton* btnHistory() const { return btnHistory_; }
    // The change history of the current row.
    void btnHistoryClick();

    // "&Print" is available once a printer is attached.
    void setPrinter(Printer printer);

    // The TRANSID of the current row, or 0 when the register shows none.
    int currentTransId() const;
    // Makes the row current; false when the register does not show it.
    bool selectTransId(int transId);

    // Shows only the rows whose name matches (every row for an empty text).
    void setFilter(const QString& filter);

    void btnEditClick();
    void btnDeleteClick();
    void btnFilterClick();
    void btnClearFilterClick();
    void btnPrintClick();

    QSize sizeHint() const override;

protected:
    int currentKey() const override { return currentTransId(); }
    bool selectKey(int key) override { return selectTransId(key); }
    void readRows() override;
    void rereadFailed(const DbError& e) override;

private:
    // Whether a committed change touches the rows shown: the account's, or the names they show.
    bool touchedBy(const ChangeSet& change) const;
    void showRegister(AccountRegister reg);
    void updateEndingBalance();
    void updateButtons();
    void showBalanceColumn(bool on);
    // Runs a slot's work; a database error is shown and the program goes on.
    void guarded(const std::function<void()>& work);

    Book book_;
    Tdm& dm_;
    int accountId_ = 0;
    Printer printer_;
    RegisterModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QLabel* lblFilter_ = nullptr;
    QLabel* lblEndingBalance_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
    QPushButton* btnFilter_ = nullptr;
    QPushButton* btnClearFilter_ = nullptr;
    QPushButton* btnPrint_ = nullptr;
    QPushButton* btnHistory_ = nullptr;
};
