/*
 * Shows the book's accounts in a list window with Open, Print, Reconcile and Close buttons, and
 * provides helpers that open this list and account registers inside the frame. The window reads
 * its rows through AccountsListModel and reorders them when a column title is clicked. It shows or
 * hides the balance column to follow an option, and rereads the rows when a change touches the
 * transactions of the book's filer. Opening, printing and reconciling go through callbacks that
 * the frame helpers set after construction; until they are set, Open does nothing and Print stays
 * disabled. The helpers reuse an existing window of the same kind and id before building a new
 * one, and report read errors instead of opening a window.
 */
#include "ui/ledger/accounts_list_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "core/ledger/kinds.h"
#include "platform/prompter.h"
#include "store/opt_data.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "ui/base/child_window_host.h"

// A DbError thrown during construction is caught and reported by OpenAccountsList.
TAccountsListForm::TAccountsListForm(const Book& book, QWidget* parent)
    : ListWindow(parent), book_(book), dm_(book.dm()) {
    setObjectName(QStringLiteral("AccountsListForm"));
    setWindowTitle(QStringLiteral("Accounts"));

    model_ = new AccountsListModel(this);
    grid_ = makeRowGrid(QStringLiteral("grdAccounts"), model_, WhenRowGone::FirstRow);
    QHeaderView* header = grid_->horizontalHeader();
    // Widths are counted in the width of 'n' in the grid's font, so width(4) is four 'n's wide and
    // the columns scale with the font.
    const auto width = [this](int chars) { return grid_->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('n'))); };
    header->resizeSection(AccountsListModel::ColNumber, width(4));
    // The account name column takes whatever width remains.
    header->setSectionResizeMode(AccountsListModel::ColAccount, QHeaderView::Stretch);
    header->resizeSection(AccountsListModel::ColType, width(16));
    header->resizeSection(AccountsListModel::ColBalance, width(12));
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    handleGridKeys([this] { btnOpenClick(); });

    btnOpen_ = new QPushButton(QStringLiteral("&Open"), this);
    btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
    btnReconcile_ = new QPushButton(QStringLiteral("&Reconcile..."), this);
    btnReconcile_->setObjectName(QStringLiteral("btnReconcile"));
    btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
    btnOpen_->setDefault(true);
    // Auto-default is turned off on every button, so focusing another button does not make it the
    // Enter target; Open stays the default.
    for (QPushButton* b : {btnOpen_, btnPrint_, btnReconcile_, btnClose_}) b->setAutoDefault(false);
    // Print stays disabled until setPrinter supplies a non-empty printer.
    btnPrint_->setEnabled(false);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOpen_);
    bottom->addWidget(btnPrint_);
    bottom->addWidget(btnReconcile_);
    bottom->addSpacing(12);
    bottom->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    readRows();
    // The list starts on the first account when there is at least one.
    if (model_->rowCount() > 0) grid_->selectRow(0);
    showSortMark();
    showBalanceColumn(dm_.opt().showBalancesInAccounts());
    btnOpen_->setEnabled(model_->rowCount() > 0);

    connect(&dm_.opt(), &TOptData::showBalancesInAccountsChanged, this, &TAccountsListForm::showBalanceColumn);
    connect(header, &QHeaderView::sectionClicked, this, &TAccountsListForm::titleClick);
    connect(grid_, &QTableView::doubleClicked, this, &TAccountsListForm::btnOpenClick);
    connect(btnOpen_, &QPushButton::clicked, this, &TAccountsListForm::btnOpenClick);
    connect(btnPrint_, &QPushButton::clicked, this, &TAccountsListForm::btnPrintClick);
    connect(btnReconcile_, &QPushButton::clicked, this, &TAccountsListForm::btnReconcileClick);
    // The Reconcile button follows the current row.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TAccountsListForm::enableButtons);
    enableButtons();
    connect(btnClose_, &QPushButton::clicked, this, &TAccountsListForm::btnCloseClick);

    // The rows are reread only for changes that touch this book's filer's transactions.
    rereadOn(dm_.events(), [this](const ChangeSet& c) { return c.touchesTransactionsOf(book_.filerId()); });
}

QSize TAccountsListForm::sizeHint() const { return {560, 460}; }

void TAccountsListForm::setPrinter(Printer printer) {
    printer_ = std::move(printer);
    btnPrint_->setEnabled(bool(printer_));
}

void TAccountsListForm::showBalanceColumn(bool on) { grid_->setColumnHidden(AccountsListModel::ColBalance, !on); }

void TAccountsListForm::showSortMark() {
    grid_->horizontalHeader()->setSortIndicator(AccountsListModel::columnOf(model_->order()),
                                                model_->descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int TAccountsListForm::currentAccountId() const {
    const int row = currentRow();
    // Returns -1 when there is no current row.
    return row < 0 ? -1 : model_->rowAt(row).accountId;
}

bool TAccountsListForm::selectAccountId(int accountId) { return showRow(model_->rowOfAccount(accountId)); }

void TAccountsListForm::readRows() { model_->setRows(ReadAccountsList(book_)); }

void TAccountsListForm::rereadFailed(const DbError& e) {
    dm_.prompter().error(QStringLiteral("The accounts could not be read again:\n") + e.message());
}

void TAccountsListForm::rowsChanged() { enableButtons(); }

void TAccountsListForm::enableButtons() {
    btnOpen_->setEnabled(model_->rowCount() > 0);
    // Reconcile is enabled only when the current account is the cash account.
    btnReconcile_->setEnabled(currentAccountId() == Account::kCash);
}

void TAccountsListForm::btnReconcileClick() {
    // Checked again so that a click does nothing unless the current account is cash.
    if (currentAccountId() != Account::kCash) return;
    // The account is remembered so the selection returns to it afterwards, even if a reread
    // replaced the rows meanwhile.
    const int keep = currentAccountId();
    try {
        TReconcileForm form(book_, this);
        form.setPrinter(reconciliationPrinter_);
        form.exec();
    } catch (const DbError& e) {
        dm_.prompter().error(QStringLiteral("The reconciliation could not be read:\n") + e.message());
    }
    selectAccountId(keep);
}

void TAccountsListForm::titleClick(int column) {
    AccountsOrder order;
    switch (column) {
    case AccountsListModel::ColNumber: order = AccountsOrder::ByNumber; break;
    case AccountsListModel::ColAccount: order = AccountsOrder::ByName; break;
    case AccountsListModel::ColType: order = AccountsOrder::ByType; break;
    // Other columns, such as Balance, cannot be sorted; the indicator is put back on the current
    // order's column.
    default: showSortMark(); return;
    }
    // Clicking the column of the current order flips its direction, while any other column starts
    // ascending. For example, with Account ascending, a click on Account gives Account descending,
    // and a click on Type gives Type ascending.
    const bool descending = order == model_->order() ? !model_->descending() : false;
    keepingRow([&] { model_->setOrder(order, descending); });
    showSortMark();
}

void TAccountsListForm::btnOpenClick() {
    const int accountId = currentAccountId();
    if (accountId < 0 || !opener_) return;
    // The wait cursor is restored on both the normal path and the exception path; any exception is
    // then rethrown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        opener_(accountId);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TAccountsListForm::btnPrintClick() {
    if (!printer_) return;
    const int keep = currentAccountId();
    try {
        // All rows are printed, in their current order.
        printer_(this, book_, model_->rows());
    } catch (const DbError& e) {
        dm_.prompter().error(e.message());
    } catch (const std::exception& e) {
        dm_.prompter().error(QString::fromUtf8(e.what()));
    }
    selectAccountId(keep);
}

void TAccountsListForm::btnCloseClick() {
    // Closing the frame's window records its placement.
    if (auto* w = qobject_cast<QMdiSubWindow*>(parentWidget()))
        w->close();
    else
        close();
}


// --- In the frame -------------------------------------------------------------------------------

TAccountsListForm* OpenAccountsList(ChildWindowHost& frame, const Book& book,
                                    const AccountPrinting& printing) {
    Tdm& dm = book.dm();
    // A frame has at most one accounts list; an existing list is activated and returned instead of
    // building another.
    if (QMdiSubWindow* w = frame.findChildWindow(ChildWindowHost::kAccountsListForm)) {
        frame.activateChildWindow(w);
        return qobject_cast<TAccountsListForm*>(w->widget());
    }
    TAccountsListForm* form = nullptr;
    try {
        form = new TAccountsListForm(book);
    } catch (const DbError& e) {
        dm.prompter().error(QStringLiteral("The accounts could not be read:\n") + e.message());
        // The window is not added, and callers get nullptr.
        return nullptr;
    }
    form->setPrinter(printing.accountsList);
    form->setReconciliationPrinter(printing.reconciliation);
    // The lambda copies book and printing but holds frame by reference, so the frame must outlive
    // this form.
    form->setRegisterOpener(
        [&frame, book, printing](int accountId) { OpenRegister(frame, book, accountId, printing); });
    // The accounts list has a single instance per frame, so it is registered under the id -1.
    frame.addChildWindow(form, -1, ChildWindowHost::kAccountsListForm);
    form->grid()->setFocus();
    return form;
}

TRegisterForm* OpenRegister(ChildWindowHost& frame, const Book& book, int accountId,
                             const AccountPrinting& printing) {
    Tdm& dm = book.dm();
    // Registers are keyed by account id, so each account has at most one register window.
    if (QMdiSubWindow* w = frame.findChildWindow(ChildWindowHost::kRegisterForm, accountId)) {
        frame.activateChildWindow(w);
        return qobject_cast<TRegisterForm*>(w->widget());
    }
    TRegisterForm* form = nullptr;
    try {
        form = new TRegisterForm(book, accountId);
    } catch (const DbError& e) {
        dm.prompter().error(QStringLiteral("The register could not be read:\n") + e.message());
        return nullptr;
    }
    form->setPrinter(printing.accountRegister);
    frame.addChildWindow(form, accountId, ChildWindowHost::kRegisterForm);
    form->grid()->setFocus();
    return form;
}

void RegisterAccountWindows(ChildWindowHost& frame, AccountPrinting printing) {
    // Each kind is registered with a factory so the frame can reopen it by kind and id. The
    // accounts list factory ignores the id.
    frame.registerChildWindow(ChildWindowHost::kAccountsListForm,
                              [&frame, printing](int) { OpenAccountsList(frame, frame.openBook(), printing); });
    frame.registerChildWindow(ChildWindowHost::kRegisterForm, [&frame, printing](int accountId) {
        OpenRegister(frame, frame.openBook(), accountId, printing);
    }, Account::kCash);
    // The "lists.accounts" command opens, or activates, the list for the frame's currently open
    // book.
    frame.setCommandHandler(QStringLiteral("lists.accounts"),
                            [&frame, printing] { OpenAccountsList(frame, frame.openBook(), printing); });
}
