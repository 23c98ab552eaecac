/*
 * The register window of one account: a grid over a RegisterModel, an Edit menu, buttons and an
 * ending-balance label, read once at construction with the last row made current. A read flows
 * from ReadAccountRegister into showRegister, which sets the caption, hands the register to the
 * model and refreshes the ending balance and the Edit/Delete states; setFilter runs the same
 * refreshes. Edits and deletes go to other windows or to DeleteRegisterRow and do not touch the
 * grid; it re-reads only when a committed change passes touchedBy. Slot work runs inside guarded,
 * so a failing call becomes an error message.
 */
#include "ui/ledger/register_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "ui/ledger/general_transaction_form.h"
#include "core/ledger/kinds.h"
#include "ui/ledger/mtype_transaction_form.h"
#include "ui/ledger/select_name_form.h"
#include "platform/prompter.h"
#include "platform/sounds.h"
#include "store/opt_data.h"
#include "ui/committee/change_history_form.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/tdm.h"

TRegisterForm::TRegisterForm(const Book& book, int accountId, QWidget* parent)
    : ListWindow(parent), book_(book), dm_(book.dm()), accountId_(accountId) {
    setObjectName(QStringLiteral("RegisterForm"));

    model_ = new RegisterModel(this);

    menuBar_ = new QMenuBar(this);
    QMenu* edit = menuBar_->addMenu(QStringLiteral("&Edit"));
    connect(edit->addAction(QStringLiteral("&Edit Transaction")), &QAction::triggered, this,
            &TRegisterForm::btnEditClick);
    connect(edit->addAction(QStringLiteral("&Delete Transaction")), &QAction::triggered, this,
            &TRegisterForm::btnDeleteClick);
    connect(edit->addAction(QStringLiteral("&History")), &QAction::triggered, this, &TRegisterForm::btnHistoryClick);

    grid_ = makeRowGrid(QStringLiteral("grdRegister"), model_, WhenRowGone::LastRow);
    grid_->setTextElideMode(Qt::ElideRight);
    // Two lines per row, at a fixed height so that large registers scroll without measuring rows.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height is two line spacings plus 6 pixels, so a line spacing of 16 gives rows 38 pixels
    // high.
    grid_->verticalHeader()->setDefaultSectionSize(2 * grid_->fontMetrics().lineSpacing() + 6);
    QHeaderView* header = grid_->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A column's width is that of a run of '0' characters in the grid's font, so widths follow the
    // font: width(11) fits an eleven-digit date.
    const auto width = [this](int chars) { return grid_->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))); };
    header->resizeSection(RegisterModel::ColDate, width(11));
    header->resizeSection(RegisterModel::ColName, width(30));
    // Memo takes whatever width the fixed columns leave.
    header->setSectionResizeMode(RegisterModel::ColMemo, QHeaderView::Stretch);
    for (int c : {RegisterModel::ColIn, RegisterModel::ColOut, RegisterModel::ColBalance}) header->resizeSection(c, width(13));
    handleGridKeys([this] { btnEditClick(); }, [this] { btnDeleteClick(); });

    lblFilter_ = new QLabel(this);
    lblFilter_->setObjectName(QStringLiteral("lblFilter"));
    auto* endingCaption = new QLabel(QStringLiteral("Ending Balance:"), this);
    lblEndingBalance_ = new QLabel(this);
    lblEndingBalance_->setObjectName(QStringLiteral("lblEndingBalance"));
    lblEndingBalance_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblEndingBalance_->setMinimumWidth(width(14));

    btnDelete_ = new QPushButton(QStringLiteral("&Delete"), this);
    btnEdit_ = new QPushButton(QStringLiteral("&Edit"), this);
    btnFilter_ = new QPushButton(QStringLiteral("Filter"), this);
    btnClearFilter_ = new QPushButton(QStringLiteral("Clear Filter"), this);
    btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
    btnHistory_ = new QPushButton(QStringLiteral("&History"), this);
    btnHistory_->setObjectName(QStringLiteral("btnHistory"));
    for (QPushButton* b : {btnDelete_, btnEdit_, btnFilter_, btnClearFilter_, btnPrint_, btnHistory_})
        b->setAutoDefault(false);
    // Print stays off until setPrinter attaches a non-empty printer.
    btnPrint_->setEnabled(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnDelete_);
    bottom->addWidget(btnEdit_);
    bottom->addWidget(btnHistory_);
    bottom->addSpacing(8);
    bottom->addWidget(btnFilter_);
    bottom->addWidget(btnClearFilter_);
    bottom->addWidget(lblFilter_);
    bottom->addStretch(1);
    bottom->addWidget(btnPrint_);
    bottom->addSpacing(12);
    bottom->addWidget(endingCaption);
    bottom->addWidget(lblEndingBalance_);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    readRows();
    // After the first read the last row is made current; an empty register selects nothing.
    if (model_->rowCount() > 0) selectTransId(model_->rowAt(model_->rowCount() - 1).transId);
    showBalanceColumn(dm_.opt().showBalancesInLedger());

    // The balance column follows the option now and whenever it changes.
    connect(&dm_.opt(), &TOptData::showBalancesInLedgerChanged, this, &TRegisterForm::showBalanceColumn);
    connect(grid_, &QTableView::doubleClicked, this, &TRegisterForm::btnEditClick);
    connect(btnDelete_, &QPushButton::clicked, this, &TRegisterForm::btnDeleteClick);
    connect(btnEdit_, &QPushButton::clicked, this, &TRegisterForm::btnEditClick);
    connect(btnFilter_, &QPushButton::clicked, this, &TRegisterForm::btnFilterClick);
    connect(btnClearFilter_, &QPushButton::clicked, this, &TRegisterForm::btnClearFilterClick);
    connect(btnPrint_, &QPushButton::clicked, this, &TRegisterForm::btnPrintClick);
    connect(btnHistory_, &QPushButton::clicked, this, &TRegisterForm::btnHistoryClick);

    // Committed changes re-read the register only when touchedBy accepts them.
    rereadOn(dm_.events(), [this](const ChangeSet& c) { return touchedBy(c); });
}

// A change to this account counts at once. Otherwise only a change to the committee's names can
// count, and then only if it touches a name used by some row of the whole register, filtered out
// or not.
bool TRegisterForm::touchedBy(const ChangeSet& change) const {
    const QString& filerId = book_.filerId();
    if (change.touchesAccount(filerId, accountId_)) return true;
    if (!change.touchesNamesOf(filerId)) return false;
    QSet<int> shown;
    for (const RegisterRow& r : model_->accountRegister().rows) shown.insert(r.nameId);
    return change.touchesAnyName(filerId, shown);
}

QSize TRegisterForm::sizeHint() const { return {760, 420}; }

void TRegisterForm::setPrinter(Printer printer) {
    printer_ = std::move(printer);
    btnPrint_->setEnabled(bool(printer_));
}

void TRegisterForm::showRegister(AccountRegister reg) {
    // An account that was not found is captioned by its id, e.g. "Account 42".
    const QString caption = reg.accountFound ? reg.accountName : QStringLiteral("Account %1").arg(accountId_);
    setWindowTitle(caption);
    model_->setRegister(std::move(reg));
    updateEndingBalance();
    updateButtons();
}

void TRegisterForm::updateEndingBalance() {
    const Currency ending = model_->accountRegister().endingBalance;
    lblEndingBalance_->setText(ending.formatted());
    QPalette p = lblEndingBalance_->palette();
    // An ending balance below Currency() is shown in red, any other in black.
    p.setColor(QPalette::WindowText, ending < Currency() ? QColor(Qt::red) : QColor(Qt::black));
    lblEndingBalance_->setPalette(p);
}

void TRegisterForm::updateButtons() {
    // The model's row count reflects the current filter, so a filter that hides every row also
    // disables Edit and Delete.
    const bool any = model_->rowCount() > 0;
    btnEdit_->setEnabled(any);
    btnDelete_->setEnabled(any);
}

void TRegisterForm::showBalanceColumn(bool on) { grid_->setColumnHidden(RegisterModel::ColBalance, !on); }

int TRegisterForm::currentTransId() const {
    const int row = currentRow();
    // With no current row the id is 0, which btnHistoryClick takes as nothing to show.
    return row < 0 ? 0 : model_->rowAt(row).transId;
}

bool TRegisterForm::selectTransId(int transId) { return showRow(model_->rowOfTransId(transId)); }

// DbError is caught before std::exception so that its own message() is shown; what() of any other
// standard exception is read as UTF-8. Exceptions of other types are not caught here.
void TRegisterForm::guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const DbError& e) {
        dm_.prompter().error(e.message());
    } catch (const std::exception& e) {
        dm_.prompter().error(QString::fromUtf8(e.what()));
    }
}

void TRegisterForm::readRows() { showRegister(ReadAccountRegister(book_, accountId_)); }

void TRegisterForm::rereadFailed(const DbError& e) {
    dm_.prompter().error(QStringLiteral("The register could not be read again:\n") + e.message());
}

void TRegisterForm::setFilter(const QString& filter) {
    keepingRow([&] {
        model_->setFilter(filter);
        // A filter of "Smith" shows Name='Smith'; an empty filter clears the label.
        lblFilter_->setText(filter.isEmpty() ? QString() : QStringLiteral("Name='") + filter + QLatin1Char('\''));
        updateEndingBalance();
        updateButtons();
    });
}

void TRegisterForm::btnEditClick() {
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid() || model_->rowCount() == 0) return;
    // The row is copied before any window opens, because a re-read while editing can replace the
    // model's rows.
    const RegisterRow row = model_->rowAt(i.row());
    guarded([&] {
        // When the row's two accounts map to a kind, the typed entry window edits it; otherwise
        // the general window opens 20 pixels right of and below the frame window's top-left
        // corner.
        if (const std::optional<int> kind = KindForAccounts(row.fromAccount, row.toAccount)) {
            TMTypeTransactionForm::openEdit(book_, *kind, row.transId, this);
        } else {
            QWidget* frameWindow = parentWidget() ? parentWidget() : this;
            const QPoint at = frameWindow->mapToGlobal(QPoint(0, 0)) + QPoint(20, 20);
            TGeneralTransactionForm::open(book_, row.transId, this, at);
        }
        // The paid marks are refreshed after whichever window was used.
        RefreshPaidMarksAfterEdit(book_, row.transId);
    });
    // A saved edit and a changed paid mark are announced; the list re-reads from the announcement.
    grid_->setFocus();
}

void TRegisterForm::btnDeleteClick() {
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid() || model_->rowCount() == 0) return;
    const RegisterRow row = model_->rowAt(i.row());
    guarded([&] {
        // The delete sound plays only when DeleteRegisterRow reports that a row went.
        if (DeleteRegisterRow(book_, row)) Sounds::deleted(dm_.opt().Sounds);
    });
    grid_->setFocus();
}

void TRegisterForm::btnFilterClick() {
    QString text;
    // The current filter is offered as the starting text; a cancelled dialog leaves the filter as
    // it was.
    if (!TSelectNameForm::ask(model_->filter(), &text, this)) return;
    setFilter(text);
    grid_->setFocus();
}

void TRegisterForm::btnClearFilterClick() {
    setFilter(QString());
    grid_->setFocus();
}

void TRegisterForm::btnPrintClick() {
    if (!printer_) return;
    // The current row is remembered by transaction id and selected again after the printer
    // returns.
    const int keep = currentTransId();
    guarded([&] { printer_(this, book_, windowTitle(), model_->accountRegister(), model_->shownRows()); });
    selectTransId(keep);
}


void TRegisterForm::btnHistoryClick() {
    const int transId = currentTransId();
    // Without a current row there is nothing to show; otherwise the history is limited to this one
    // transaction.
    if (transId <= 0) return;
    HistoryFilter rows;
    rows.transId = transId;
    TChangeHistoryForm::open(book_, rows, QStringLiteral("History of Transaction %1").arg(transId), this);
}
