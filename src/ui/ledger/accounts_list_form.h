#pragma once

#include <functional>

#include "core/committee/book.h"
#include "ui/ledger/account_models.h"
#include "ui/base/list_window.h"
#include "ui/ledger/reconcile_form.h"
#include "ui/ledger/register_form.h"

class QPushButton;
class QTableView;
class ChildWindowHost;
class Tdm;

// "Accounts": the chart of accounts with each account's balance for the open committee, a child
// window of the main window (one at a time). Opening an account shows its register. A change of
// the committee's transactions re-reads it, staying on the same account (on the first row when
// it is gone).
class TAccountsListForm : public ListWindow {
    Q_OBJECT
public:
    // Prints the list as shown.
    using Printer = std::function<void(QWidget* parent, const Book& book, const QList<AccountListRow>& rows)>;
    // Opens (or brings to the front) the register of an account.
    using RegisterOpener = std::function<void(int accountId)>;

    // Reads the accounts; a failing read throws DbError.
    explicit TAccountsListForm(const Book& book, QWidget* parent = nullptr);

    AccountsListModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }
    QPushButton* btnOpen() const { return btnOpen_; }
    QPushButton* btnPrint() const { return btnPrint_; }
    QPushButton* btnReconcile() const { return btnReconcile_; }
    QPushButton* btnClose() const { return btnClose_; }

    void setRegisterOpener(RegisterOpener opener) { opener_ = std::move(opener); }
    // "&Print" is available once a printer is attached.
    void setPrinter(Printer printer);
    // How "Reconcile..." prints a reconciliation; none leaves its "Print..." unavailable.
    void setReconciliationPrinter(TReconcileForm::Printer printer) { reconciliationPrinter_ = std::move(printer); }

    // The selected account, or -1 when the list is empty.
    int currentAccountId() const;
    bool selectAccountId(int accountId);

    // A click on a column title: "#", "Account" or "Type" order the list, a second click on the
    // same title turns the order round.
    void titleClick(int column);

    void btnOpenClick();
    void btnPrintClick();
    // "Reconcile...", for the cash account: the reconciliation window, modal.
    void btnReconcileClick();
    void btnCloseClick();

    QSize sizeHint() const override;

protected:
    int currentKey() const override { return currentAccountId(); }
    bool selectKey(int key) override { return selectAccountId(key); }
    void readRows() override;
    void rereadFailed(const DbError& e) override;
    void rowsChanged() override;

private:
    void showBalanceColumn(bool on);
    void showSortMark();
    void enableButtons();

    Book book_;
    Tdm& dm_;
    RegisterOpener opener_;
    Printer printer_;
    TReconcileForm::Printer reconciliationPrinter_;
    AccountsListModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QPushButton* btnOpen_ = nullptr;
    QPushButton* btnPrint_ = nullptr;
    QPushButton* btnReconcile_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

// How the list and the registers are printed; either may be empty (no printing yet).
struct AccountPrinting {
    TAccountsListForm::Printer accountsList;
    TRegisterForm::Printer accountRegister;
    TReconcileForm::Printer reconciliation;
};

// Opens the accounts list in the frame or brings it to the front; null when it cannot be read
// (the error has been shown).
TAccountsListForm* OpenAccountsList(ChildWindowHost& frame, const Book& book,
                                    const AccountPrinting& printing = {});
// Opens the register of an account in the frame, or brings its open register to the front; null
// when it cannot be read (the error has been shown).
TRegisterForm* OpenRegister(ChildWindowHost& frame, const Book& book, int accountId,
                             const AccountPrinting& printing = {});

// Registers both windows with the frame (reopened from the saved child windows) and attaches
// the list to Lists / "&Accounts".
void RegisterAccountWindows(ChildWindowHost& frame, AccountPrinting printing = {});
