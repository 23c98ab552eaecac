/*
 * The cash reconciliation window lists the uncleared rows of the books up to the statement date
 * and lets the person tick those the bank statement shows; Finish is offered once the cleared
 * balance meets the typed ending balance. A statement file can be read as well: its lines are
 * matched against the rows, matched rows are ticked, and the lines left over can be entered as new
 * transactions through the entry window. reread rebuilds the lists and totals from the store after
 * every write (entering a line, finishing, undoing). Ticks survive a reread through tickedIds_,
 * keyed by each item's first transaction id, because item indexes shift. The showing_ flag keeps
 * check states set by the code from being taken as the person's ticks.
 */
#include "ui/ledger/reconcile_form.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "core/exchange/bank_statement.h"
#include "core/ledger/kinds.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "ui/base/date_field.h"
#include "ui/base/file_dialogs.h"
#include "ui/base/grid_columns.h"
#include "ui/ledger/mtype_transaction_form.h"

using namespace Reconciliation;

namespace {

// Month, day, then four-digit year; used for every date this window shows or puts in a message.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

// A read-only grid with single whole-row selection and no row numbers; the last column is not
// stretched, so each caller picks the column that takes the spare width.
QTableWidget* makeGrid(QWidget* parent, const QString& name, const QStringList& titles) {
    auto* g = new QTableWidget(0, titles.size(), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(false);
    return g;
}

// A cell that can be selected but neither edited nor checked; `right` is used for amounts so their
// digits line up.
QTableWidgetItem* cell(const QString& text, bool right = false) {
    auto* c = new QTableWidgetItem(text);
    c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

}  // namespace

// The first reread runs inside the constructor and is not caught here, so a DbError from it leaves
// the constructor.
TReconcileForm::TReconcileForm(const Book& book, QWidget* parent) : QDialog(parent), book_(book) {
    setObjectName(QStringLiteral("ReconcileForm"));
    setWindowTitle(QStringLiteral("Reconcile Cash"));

    // The statement date starts at today's date.
    edtDate_ = new DateField(Clock::today(), this);
    edtDate_->setObjectName(QStringLiteral("edtStatementDate"));
    edtBalance_ = new QLineEdit(this);
    edtBalance_->setObjectName(QStringLiteral("edtBalance"));
    edtBalance_->setMaxLength(20);
    btnStatement_ = new QPushButton(QStringLiteral("&Statement File..."), this);
    lblLast_ = new QLabel(this);
    lblStatement_ = new QLabel(QStringLiteral("No statement file read: tick the rows the bank statement shows."), this);
    lblStatement_->setWordWrap(true);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Statement &date:"), this), 0, 0);
    top->addWidget(edtDate_, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Statement &ending balance:"), this), 0, 2);
    top->addWidget(edtBalance_, 0, 3);
    top->addWidget(btnStatement_, 0, 4);
    top->addWidget(lblLast_, 1, 0, 1, 5);
    top->addWidget(lblStatement_, 2, 0, 1, 5);
    // The labels were created inline, so they are fetched back from the layout to become buddies;
    // that lets the &d and &e mnemonics move focus into the fields.
    qobject_cast<QLabel*>(top->itemAtPosition(0, 0)->widget())->setBuddy(edtDate_);
    qobject_cast<QLabel*>(top->itemAtPosition(0, 2)->widget())->setBuddy(edtBalance_);

    grdRows_ = makeGrid(this, QStringLiteral("grdRows"),
                        {QStringLiteral("Cleared"), QStringLiteral("Date"), QStringLiteral("Trans #"),
                         QStringLiteral("Check"), QStringLiteral("Name / Memo"), QStringLiteral("Amount")});
    grdRows_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    grdLines_ = makeGrid(this, QStringLiteral("grdLines"),
                         {QStringLiteral("Date"), QStringLiteral("Check"), QStringLiteral("Description"),
                          QStringLiteral("Amount")});
    grdLines_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto* rowsBox = new QGroupBox(QStringLiteral("Uncleared rows of the books"), this);
    (new QVBoxLayout(rowsBox))->addWidget(grdRows_);
    auto* linesBox = new QGroupBox(QStringLiteral("Statement lines without a row"), this);
    btnEnterLine_ = new QPushButton(QStringLiteral("&Enter as Transaction..."), linesBox);
    btnEnterLine_->setObjectName(QStringLiteral("btnEnterLine"));
    auto* linesLayout = new QVBoxLayout(linesBox);
    linesLayout->addWidget(grdLines_);
    linesLayout->addWidget(btnEnterLine_, 0, Qt::AlignRight);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(rowsBox);
    split->addWidget(linesBox);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    lblOpening_ = new QLabel(this);
    lblCleared_ = new QLabel(this);
    lblDifference_ = new QLabel(this);
    lblDifference_->setObjectName(QStringLiteral("lblDifference"));
    auto* totals = new QHBoxLayout;
    for (QLabel* l : {lblOpening_, lblCleared_, lblDifference_}) totals->addWidget(l);
    totals->addStretch(1);

    btnUndo_ = new QPushButton(QStringLiteral("&Undo Last Reconciliation"), this);
    btnPrint_ = new QPushButton(QStringLiteral("&Print..."), this);
    btnFinish_ = new QPushButton(QStringLiteral("&Finish"), this);
    btnAdjust_ = new QPushButton(QStringLiteral("Finish with &Adjustment..."), this);
    btnAdjust_->setObjectName(QStringLiteral("btnAdjust"));
    btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
    // No button is auto-default, so pressing Enter in the date or balance field does not press
    // Finish or another button.
    for (QPushButton* b : {btnStatement_, btnEnterLine_, btnUndo_, btnPrint_, btnAdjust_, btnFinish_, btnClose_})
        b->setAutoDefault(false);
    // Print stays off until setPrinter supplies a printer.
    btnPrint_->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnUndo_);
    bottom->addStretch(1);
    bottom->addWidget(btnPrint_);
    bottom->addWidget(btnAdjust_);
    bottom->addWidget(btnFinish_);
    bottom->addSpacing(12);
    bottom->addWidget(btnClose_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(totals);
    layout->addLayout(bottom);

    // reread runs before the signals are connected, so this first fill reaches none of the
    // handlers below.
    reread();
    resize(980, 560);

    // The rows are read again once a whole date is typed, not at every digit.
    connect(edtDate_, &QLineEdit::textChanged, this, [this] {
        // Partial date text gives an invalid date and is skipped, so the rows are not read again
        // at every keystroke.
        if (!edtDate_->date().isValid()) return;
        try {
            reread();
        } catch (const DbError& e) {
            book_.dm().prompter().error(e.message());
        }
    });
    connect(edtBalance_, &QLineEdit::textChanged, this, &TReconcileForm::showTotals);
    // Only column 0 carries the tick; showing_ is set while the code itself sets check states, so
    // those changes are not taken as the person's.
    connect(grdRows_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (showing_ || item->column() != 0) return;
        setTicked(item->row(), item->checkState() == Qt::Checked);
    });
    connect(btnStatement_, &QPushButton::clicked, this, &TReconcileForm::btnStatementClick);
    connect(btnFinish_, &QPushButton::clicked, this, &TReconcileForm::btnFinishClick);
    connect(btnAdjust_, &QPushButton::clicked, this, &TReconcileForm::btnAdjustClick);
    connect(btnEnterLine_, &QPushButton::clicked, this, &TReconcileForm::btnEnterLineClick);
    connect(grdLines_, &QTableWidget::itemSelectionChanged, this, &TReconcileForm::enableLineButton);
    connect(btnUndo_, &QPushButton::clicked, this, &TReconcileForm::btnUndoClick);
    connect(btnPrint_, &QPushButton::clicked, this, &TReconcileForm::btnPrintClick);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty printer function disables Print again.
void TReconcileForm::setPrinter(Printer printer) {
    printer_ = std::move(printer);
    btnPrint_->setEnabled(bool(printer_));
}

// Order matters: items are read for the date, ticks are restored by first transaction id, and
// statement matches then add their ticks. This means a matched item the person unticked is ticked
// again at the next reread. Finally tickedIds_ is rebuilt from ticked_, dropping the ids of items
// that are no longer listed. Example: tickedIds {15} with items [id 12, id 15]; after a new row is
// read in ahead of them, id 15 sits at index 2 and ticked_ becomes {2}.
void TReconcileForm::reread() {
    const auto last = LastReconciliation(book_);
    opening_ = OpeningBalance(book_);
    lblLast_->setText(last ? QStringLiteral("Last reconciled: statement of %1, ending balance %2.")
                                 .arg(dateText(last->statementDate), last->endingBalance.formatted())
                           : QStringLiteral("No reconciliation yet."));
    btnUndo_->setEnabled(bool(last));
    items_ = ReadUnclearedItems(book_, edtDate_->date());
    ticked_.clear();
    for (int i = 0; i < items_.size(); ++i)
        if (tickedIds_.contains(items_[i].transIds.first())) ticked_.insert(i);
    if (!lines_.isEmpty()) {
        match_ = MatchStatement(lines_, items_);
        for (const auto& m : match_.matches) ticked_.insert(m.item);
    } else {
        match_ = MatchResult();
    }
    tickedIds_.clear();
    for (int i : ticked_) tickedIds_.insert(items_[i].transIds.first());
    // The label is only set while a statement is loaded; finish puts the no-statement text back
    // itself.
    if (!lines_.isEmpty())
        lblStatement_->setText(QStringLiteral("%1: %2 lines, %3 matched, %4 without a row.")
                                   .arg(statementFile_)
                                   .arg(lines_.size())
                                   .arg(match_.matches.size())
                                   .arg(match_.linesWithoutRow.size()));
    showRows();
    showLines();
    showTotals();
}

// Every check item is replaced on each call, with its state taken from ticked_; showing_ covers
// the setItem calls that would otherwise reach the itemChanged handler.
void TReconcileForm::showRows() {
    showing_ = true;
    grdRows_->setRowCount(static_cast<int>(items_.size()));
    for (int i = 0; i < items_.size(); ++i) {
        const BookItem& it = items_[i];
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(ticked_.contains(i) ? Qt::Checked : Qt::Unchecked);
        grdRows_->setItem(i, 0, tick);
        grdRows_->setItem(i, 1, cell(dateText(it.date)));
        grdRows_->setItem(i, 2, cell(it.transIdText()));
        grdRows_->setItem(i, 3, cell(it.refNo));
        // A deposit item stands for several rows, so it is shown by batch and row count; its memo
        // is not shown.
        QString what = it.isDeposit() ? QStringLiteral("Deposit %1 (%2 rows)").arg(it.batch).arg(it.transIds.size())
                                      : it.name;
        // Name and memo are joined with " - " only when both are present: name "" and memo "Fee"
        // give "Fee", while name "X" and memo "Fee" give "X - Fee".
        if (!it.isDeposit() && !it.memo.isEmpty()) what += (what.isEmpty() ? QString() : QStringLiteral(" - ")) + it.memo;
        grdRows_->setItem(i, 4, cell(what));
        grdRows_->setItem(i, 5, cell(it.amount.formatted(), true));
    }
    FitColumnsToContents(grdRows_);
    showing_ = false;
}

void TReconcileForm::showLines() {
    // Keyed by index into lines_, the same index that linesWithoutRow holds, so the ambiguous
    // lines are picked out of the listed ones.
    QHash<int, QList<int>> ambiguous;
    for (const Ambiguity& a : match_.ambiguities) ambiguous.insert(a.line, a.items);
    grdLines_->setRowCount(static_cast<int>(match_.linesWithoutRow.size()));
    for (int r = 0; r < match_.linesWithoutRow.size(); ++r) {
        const StatementLine& s = lines_[match_.linesWithoutRow[r]];
        QString text = s.description;
        if (ambiguous.contains(match_.linesWithoutRow[r])) {
            QStringList ids;
            for (int i : ambiguous.value(match_.linesWithoutRow[r])) ids << items_[i].transIdText();
            // The note lists the transaction ids the line fits equally, since the matcher did not
            // choose between them and the person has to tick one.
            text += QStringLiteral(" (fits transactions %1 equally: tick the right one)").arg(ids.join(QStringLiteral(", ")));
        }
        grdLines_->setItem(r, 0, cell(dateText(s.date)));
        grdLines_->setItem(r, 1, cell(s.checkNumber));
        grdLines_->setItem(r, 2, cell(text));
        grdLines_->setItem(r, 3, cell(s.amount.formatted(), true));
    }
    FitColumnsToContents(grdLines_);
    // A new row count may leave the current row outside the list, so the button state is worked
    // out again.
    enableLineButton();
}

void TReconcileForm::enableLineButton() {
    const int r = grdLines_->currentRow();
    btnEnterLine_->setEnabled(r >= 0 && r < match_.linesWithoutRow.size());
}

// Returns nothing when the balance text does not parse or its raw value is not a multiple of 100;
// otherwise it returns the typed balance minus the cleared balance, rounded to cents.
std::optional<Currency> TReconcileForm::difference() const {
    Currency balance;
    if (!Currency::parse(edtBalance_->text().trimmed(), &balance) || balance.raw() % 100 != 0) return std::nullopt;
    return (balance - ClearedBalance(opening_, items_, ticked_)).roundedToCents();
}

// With no usable balance, both Finish and Adjust are off; a zero difference enables only Finish,
// and any other difference enables only Adjust.
void TReconcileForm::showTotals() {
    lblOpening_->setText(QStringLiteral("Opening balance: %1").arg(opening_.formatted()));
    lblCleared_->setText(QStringLiteral("   Cleared balance: %1").arg(ClearedBalance(opening_, items_, ticked_).formatted()));
    const auto d = difference();
    lblDifference_->setText(d ? QStringLiteral("   Difference: %1").arg(d->formatted())
                              : QStringLiteral("   Difference: enter the statement's ending balance"));
    btnFinish_->setEnabled(d && d->isZero());
    btnAdjust_->setEnabled(d && !d->isZero());
}

// Keeps ticked_ and tickedIds_ in step, and ignores an index outside items_.
void TReconcileForm::setTicked(int item, bool on) {
    if (item < 0 || item >= items_.size()) return;
    if (on) {
        ticked_.insert(item);
        tickedIds_.insert(items_[item].transIds.first());
    } else {
        ticked_.remove(item);
        tickedIds_.remove(items_[item].transIds.first());
    }
    // The check box is only touched when it disagrees, and showing_ is held meanwhile so the
    // itemChanged handler does not call back in.
    if (QTableWidgetItem* c = grdRows_->item(item, 0); c && (c->checkState() == Qt::Checked) != on) {
        showing_ = true;
        c->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        showing_ = false;
    }
    showTotals();
}

// A map, when a path is given, is read before the statement, and an empty mapPath reads the file
// with no map. If either read fails, the error is shown and the lines already loaded are kept.
bool TReconcileForm::loadStatement(const QString& path, const QString& mapPath) {
    Prompter& prompter = book_.dm().prompter();
    ImportMap::Map map;
    QString error;
    if (!mapPath.isEmpty() && !ImportMap::Read(mapPath, &map, &error, &BankStatement::Fields())) {
        prompter.error(error);
        return false;
    }
    const BankStatement::Result r = BankStatement::Read(path, mapPath.isEmpty() ? nullptr : &map);
    if (!r.ok()) {
        prompter.error(QStringLiteral("The statement file could not be read:\n") + r.error);
        return false;
    }
    // The lines and the file name are replaced before reread, so they stay replaced even when
    // reread throws and false is returned.
    lines_ = r.lines;
    statementFile_ = QFileInfo(path).fileName();
    try {
        reread();
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
    return true;
}

void TReconcileForm::btnStatementClick() {
    const QString path = FileDialogs::getOpenFileName(this, QStringLiteral("Bank Statement File"), QString(),
                                                      QStringLiteral("Bank statements|*.ofx;*.qfx;*.csv;*.txt|All Files (*.*)|*.*"));
    if (path.isEmpty()) return;
    // A CSV statement is read through the map kept beside it (same name, ".ini"), else by its headings.
    QString mapPath;
    const QFileInfo info(path);
    const QString beside = info.dir().filePath(info.completeBaseName() + QStringLiteral(".ini"));
    // A suffix starting with "ofx" never gets a map; any other file gets the ".ini" of the same
    // complete base name in its folder, when that is a file. For example "a.b.csv" uses "a.b.ini"
    // in the same folder.
    if (!info.suffix().startsWith(QLatin1String("ofx"), Qt::CaseInsensitive) && QFileInfo(beside).isFile()) mapPath = beside;
    loadStatement(path, mapPath);
}

// A failed parse of the balance leaves statementBalance as default-constructed.
FinishRequest TReconcileForm::request() const {
    FinishRequest r;
    r.statementDate = edtDate_->date();
    Currency::parse(edtBalance_->text().trimmed(), &r.statementBalance);
    r.items = items_;
    r.ticked = ticked_;
    return r;
}

// The zero difference is checked again here; the date's readability is checked only at this point.
void TReconcileForm::btnFinishClick() {
    if (!edtDate_->checkReadable(book_.dm().prompter())) return;
    const auto d = difference();
    if (!d || !d->isZero()) return;
    finish(request());
}

void TReconcileForm::btnAdjustClick() {
    Prompter& prompter = book_.dm().prompter();
    if (!edtDate_->checkReadable(prompter)) return;
    const auto d = difference();
    // This path needs a non-zero difference, which is the opposite of Finish.
    if (!d || d->isZero()) return;
    FinishRequest r = request();
    try {
        r.adjustment = ProposeAdjustment(book_, r.statementDate, *d);
    } catch (const DbError& e) {
        prompter.error(e.message());
        return;
    }
    // When no adjustment can be proposed, the click ends silently.
    if (!r.adjustment) return;
    const Adjustment& a = *r.adjustment;
    // An unnamed adjustment is described as such; otherwise the name is shown with "to" for the
    // outgoing adjustment kind and "from" for any other kind.
    const QString whose = a.name.isEmpty() ? QStringLiteral("without a name (name it in the register afterwards)")
                                           : (a.kind == kAdjustmentOutKind ? QStringLiteral("to ") : QStringLiteral("from ")) +
                                                 a.name;
    // The question defaults to No, because answering yes writes the adjustment and finishes in one
    // step.
    if (!prompter.confirmDefaultNo(QStringLiteral("The difference is %1. Enter an adjustment of %2 as \"%3\" (kind %4) "
                                                  "dated %5, %6, clear it with the rest and finish?")
                                       .arg(d->formatted(), a.amount.formatted(), a.kindTitle())
                                       .arg(a.kind)
                                       .arg(dateText(a.date), whose)))
        return;
    finish(r);
}

void TReconcileForm::btnEnterLineClick() {
    const int r = grdLines_->currentRow();
    if (r < 0 || r >= match_.linesWithoutRow.size()) return;
    // The menu offers only the kinds this line can be entered as, each carrying its kind number;
    // it opens just below the button, and dismissing it does nothing.
    QMenu menu(this);
    for (int kind : EntryKindsForLine(lines_[match_.linesWithoutRow[r]]))
        menu.addAction(KindByNumber(kind).title + QStringLiteral("..."))->setData(kind);
    if (QAction* chosen = menu.exec(btnEnterLine_->mapToGlobal(QPoint(0, btnEnterLine_->height()))))
        enterLine(r, chosen->data().toInt());
}

// The line is copied before the entry window opens, because reread rebuilds match_ and so changes
// which line a row index means.
bool TReconcileForm::enterLine(int lineRow, int kind) {
    if (lineRow < 0 || lineRow >= match_.linesWithoutRow.size() || !IsKindNumber(kind)) return false;
    const StatementLine line = lines_[match_.linesWithoutRow[lineRow]];
    try {
        TMTypeTransactionForm form(book_, kind, this);
        // The entry window gets the amount without its sign: a statement amount of -45.00 is
        // prefilled as 45.00.
        form.prefill(line.date, line.amount < Currency() ? -line.amount : line.amount, line.checkNumber,
                     line.description);
        form.exec();
        // The entry window in new mode may save several rows via Next; the lists are read again
        // only if it saved at least one.
        if (!form.savedAny()) return false;
        reread();
    } catch (const DbError& e) {
        book_.dm().prompter().error(e.message());
        return false;
    }
    return true;
}

// On success the statement lines and remembered ticks are cleared, so the next statement starts
// from an empty slate. A failure, whether an error text or a DbError, keeps everything so the
// person can try again.
void TReconcileForm::finish(const FinishRequest& request) {
    Prompter& prompter = book_.dm().prompter();
    QString error;
    try {
        if (!Finish(book_, request, &error)) {
            prompter.error(error);
            return;
        }
    } catch (const DbError& e) {
        prompter.error(e.message());
        return;
    }
    prompter.information(QStringLiteral("The statement of %1 is reconciled.").arg(dateText(edtDate_->date())));
    lines_.clear();
    tickedIds_.clear();
    lblStatement_->setText(QStringLiteral("No statement file read: tick the rows the bank statement shows."));
    reread();
}

void TReconcileForm::btnUndoClick() {
    Prompter& prompter = book_.dm().prompter();
    try {
        const auto last = LastReconciliation(book_);
        if (!last) return;
        // When the reconciliation had an adjustment, that adjustment is one of its rows, so the
        // question counts rowCount - 1 other rows.
        const QString question =
            last->adjustmentTransId
                ? QStringLiteral("Undo the reconciliation of the statement of %1? Its %2 other rows become uncleared "
                                 "again and its adjustment, transaction %3, is deleted.")
                      .arg(dateText(last->statementDate))
                      .arg(last->rowCount - 1)
                      .arg(last->adjustmentTransId)
                : QStringLiteral("Undo the reconciliation of the statement of %1? Its %2 rows become uncleared again.")
                      .arg(dateText(last->statementDate))
                      .arg(last->rowCount);
        if (!prompter.confirmDefaultNo(question)) return;
        QString error;
        // The rows are read again even when the undo reports an error, so the window shows
        // whatever the store now holds.
        if (!UndoLast(book_, &error)) prompter.error(error);
        reread();
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
}

// Printing gets the current request and the opening balance; a DbError or any other std::exception
// from the printer is shown as a message instead of leaving the handler.
void TReconcileForm::btnPrintClick() {
    if (!printer_) return;
    try {
        printer_(this, book_, request(), opening_);
    } catch (const DbError& e) {
        book_.dm().prompter().error(e.message());
    } catch (const std::exception& e) {
        book_.dm().prompter().error(QString::fromUtf8(e.what()));
    }
}
