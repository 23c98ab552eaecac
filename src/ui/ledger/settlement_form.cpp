/*
 * A modal window over a Settlement. It lists the open items in a read-only, single-row grid and
 * takes a date, an optional amount and an optional memo or check number, then hands them to the
 * Settlement to check and write. The SettlementLayout fixed at construction decides which fields
 * exist and how the window behaves after each write. The constructor builds the widgets, reads the
 * list, then fills the date and amount. commit is the one path for both Process and Next; after
 * Next it re-reads the list and keeps the cursor on the same item when it is still listed. items_
 * and the grid's model are rebuilt together, so a grid row number indexes items_ directly.
 */
#include "ui/ledger/settlement_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ledger/transaction_entry.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/sounds.h"
#include "store/opt_data.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "ui/base/grid_columns.h"

namespace {

// Sizes a field to `chars` average characters plus one 'M' and 12 pixels of margin. With an
// average width of 7 and an 'M' of 11, 10 characters give 70 + 11 + 12 = 93 pixels.
void fitWidth(QWidget* w, int chars) {
    const QFontMetrics fm = w->fontMetrics();
    w->setFixedWidth(fm.averageCharWidth() * chars + fm.horizontalAdvance(QLatin1Char('M')) + 12);
}

// The label's mnemonic moves focus to `field`.
QLabel* labelFor(const QString& caption, QWidget* field) {
    auto* l = new QLabel(caption);
    l->setBuddy(field);
    return l;
}

// The small window shown while a long list is read again.
class WaitNote {
public:
    // Does nothing when `shown` is false, so callers can create it unconditionally. Otherwise it
    // shows the note and sets the wait cursor. It then processes pending events other than user
    // input, so the note is drawn before the long read blocks the event loop.
    WaitNote(bool shown, QWidget* parent) {
        if (!shown) return;
        note_ = std::make_unique<QDialog>(parent);
        note_->setWindowTitle(QStringLiteral("Please wait ..."));
        auto* layout = new QVBoxLayout(note_.get());
        layout->addWidget(new QLabel(QStringLiteral("Calculating outstanding debts ...")));
        note_->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The cursor is restored only when it was overridden; the note itself goes when note_ is
    // destroyed with this object.
    ~WaitNote() {
        if (note_) QApplication::restoreOverrideCursor();
    }
    WaitNote(const WaitNote&) = delete;
    WaitNote& operator=(const WaitNote&) = delete;

private:
    // Empty when the note was not asked for.
    std::unique_ptr<QDialog> note_;
};

}  // namespace

// layout_ is initialised from *logic_, which works because logic_ is declared before layout_. The
// referenced layout is a function-local static, so it outlives the form.
TSettlementForm::TSettlementForm(std::unique_ptr<Settlement> logic, QWidget* parent)
    : QDialog(parent), logic_(std::move(logic)), layout_(SettlementLayoutOf(*logic_)) {
    setObjectName(QStringLiteral("SettlementForm"));
    setWindowTitle(layout_.caption);
    build();
    // Key 0 never matches, so this selects the first line when there is one.
    reread(0, 0);
    edtDate_->setText(SettlementDateText(Clock::today()));
    // Fills the amount from the chosen line's balance when the layout asks for it.
    rowChosen();
    edtDate_->setFocus(Qt::OtherFocusReason);
}

TSettlementForm::~TSettlementForm() = default;

bool TSettlementForm::run(std::unique_ptr<Settlement> logic, QWidget* parent) {
    // The Tdm is taken before logic is moved into the form, because the catch below runs after the
    // form is gone.
    Tdm& dm = logic->dm();
    try {
        TSettlementForm form(std::move(logic), parent);
        // An empty list never opens the window; the layout's empty message is shown instead and
        // false is returned.
        if (form.items().isEmpty()) {
            dm.prompter().information(form.settlementLayout().emptyMessage);
            return false;
        }
        form.exec();
        // The exec result is not used: rows written before Close still count.
        return form.writtenAny();
    } catch (const DbError& e) {
        dm.prompter().error(e.message());
        return false;
    }
}

void TSettlementForm::build() {
    const SettlementLayout& l = layout_;
    auto* layout = new QVBoxLayout(this);
    lblTitle_ = new QLabel(l.title, this);
    QFont bold = lblTitle_->font();
    bold.setBold(true);
    lblTitle_->setFont(bold);
    layout->addWidget(lblTitle_);

    model_ = new QStandardItemModel(0, int(l.columns.size()), this);
    model_->setHorizontalHeaderLabels(l.columns);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdItems"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setAlternatingRowColors(true);
    grid_->setMinimumSize(640, 220);
    grid_->horizontalHeader()->setStretchLastSection(false);
    // indexOf gives -1 when the layout has no Name column, and then no column stretches.
    const int nameColumn = int(l.columns.indexOf(QStringLiteral("Name")));
    if (nameColumn >= 0) grid_->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    // Every change of current row refills the amount from that line's balance; see rowChosen.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChosen(); });
    layout->addWidget(grid_, 1);

    auto* fields = new QHBoxLayout;
    edtDate_ = new QLineEdit;
    edtDate_->setObjectName(QStringLiteral("edtDate"));
    // Each digit place is required. Unfilled places show as '_' in displayText, which is what
    // commit passes to ParseEntryDate.
    edtDate_->setInputMask(QStringLiteral("99/99/9999;_"));
    fitWidth(edtDate_, 10);
    fields->addWidget(labelFor(l.dateCaption, edtDate_));
    fields->addWidget(edtDate_);
    if (l.amountShown) {
        edtAmount_ = new QLineEdit;
        edtAmount_->setObjectName(QStringLiteral("edtAmount"));
        edtAmount_->setAlignment(Qt::AlignRight);
        // Accepts an optional minus, up to 12 digits or commas and at most two decimals.
        // "1,234.56" passes; a third decimal is refused.
        edtAmount_->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9,]{0,12}(\\.[0-9]{0,2})?")), edtAmount_));
        fitWidth(edtAmount_, 13);
        fields->addSpacing(12);
        fields->addWidget(labelFor(QStringLiteral("&Amount"), edtAmount_));
        fields->addWidget(edtAmount_);
    }
    if (l.extra != SettlementExtra::None) {
        const bool memo = l.extra == SettlementExtra::Memo;
        edtExtra_ = new QLineEdit;
        edtExtra_->setObjectName(memo ? QStringLiteral("edtMemo") : QStringLiteral("edtCheckNo"));
        // A memo gets a 40-character-wide field, while a check number is sized to its own maximum
        // length.
        edtExtra_->setMaxLength(memo ? kMemoWidth : kCheckNumberWidth);
        fitWidth(edtExtra_, memo ? 40 : kCheckNumberWidth);
        fields->addSpacing(12);
        fields->addWidget(labelFor(memo ? QStringLiteral("&Memo") : QStringLiteral("Check#"), edtExtra_));
        fields->addWidget(edtExtra_);
    }
    fields->addStretch(1);
    layout->addLayout(fields);

    btnProcess_ = new QPushButton(l.processCaption, this);
    btnNext_ = new QPushButton(QStringLiteral("Next"), this);
    btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
    // Next is the default button, so Enter in a field writes and moves on to the next entry.
    btnNext_->setDefault(true);
    connect(btnProcess_, &QPushButton::clicked, this, &TSettlementForm::btnProcessClick);
    connect(btnNext_, &QPushButton::clicked, this, &TSettlementForm::btnNextClick);
    // Close ends with Accepted when anything was written in this window, Rejected otherwise.
    connect(btnClose_, &QPushButton::clicked, this, [this] { done(writtenAny_ ? Accepted : Rejected); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnProcess_);
    buttons->addWidget(btnNext_);
    buttons->addWidget(btnClose_);
    layout->addLayout(buttons);
}

int TSettlementForm::currentRow() const {
    const QModelIndex current = grid_->currentIndex();
    // Gives -1 when nothing is current or the row lies past items_, so any non-negative result can
    // index items_.
    return current.isValid() && current.row() < items_.size() ? current.row() : -1;
}

void TSettlementForm::selectRow(int row) {
    // Out-of-range rows are ignored and leave the selection as it was.
    if (row < 0 || row >= items_.size()) return;
    grid_->setCurrentIndex(model_->index(row, 0));
    grid_->selectRow(row);
}

void TSettlementForm::reread(int key, int row) {
    // readItems may throw DbError. The model is refilled from items_ in the same order, so row
    // numbers match.
    items_ = logic_->readItems();
    const SettlementLayout& l = layout_;
    model_->removeRows(0, model_->rowCount());
    for (const SettlementItem& item : items_) {
        const QStringList texts = SettlementCells(l, item);
        QList<QStandardItem*> cells;
        for (int c = 0; c < texts.size(); ++c) {
            auto* cell = new QStandardItem(texts[c]);
            // moneyColumns holds the column positions recorded by setColumns.
            if (l.moneyColumns.contains(c)) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cells << cell;
        }
        model_->appendRow(cells);
    }
    FitColumnsToContents(grid_);
    // With nothing listed no row is selected, and currentRow then gives -1.
    if (items_.isEmpty()) return;
    int target = std::clamp(row, 0, int(items_.size()) - 1);
    for (int i = 0; i < items_.size(); ++i)
        if (key != 0 && items_[i].key == key) target = i;
    selectRow(target);
}

void TSettlementForm::rowChosen() {
    // Only windows that have an amount field and start it at the balance are affected.
    if (!edtAmount_ || !layout_.amountIsBalance) return;
    const int row = currentRow();
    if (row >= 0) edtAmount_->setText(items_[row].balance.toPlainString());
}

void TSettlementForm::commit(bool next) {
    // Without a chosen line nothing is written and an error message is shown.
    const int row = currentRow();
    if (row < 0) {
        logic_->dm().prompter().error(QStringLiteral("Internal Error 1601"));
        return;
    }
    QDate date;
    // An invalid date is reported and focused, and nothing is sent to the Settlement.
    if (ParseEntryDate(edtDate_->displayText(), &date) == EntryDateText::Invalid) {
        logic_->dm().prompter().information(InvalidDateMessage(edtDate_->displayText()));
        focusField(SettlementField::Date);
        return;
    }
    const SettlementLayout& l = layout_;
    SettlementInput input;
    input.date = date;
    if (edtAmount_) input.amountText = edtAmount_->text();
    // The third field goes to the memo or to the check number, according to the layout.
    if (edtExtra_) (l.extra == SettlementExtra::Memo ? input.memo : input.checkNumber) = edtExtra_->text();
    // This is a copy, because reread below replaces items_ and this item's key is still needed
    // afterwards.
    const SettlementItem item = items_[row];
    const SettlementOutcome out = logic_->process(item, input);
    // On any outcome other than Written, the Settlement has judged the input; the window only
    // moves the cursor to the field it names.
    if (out.status != SettlementOutcome::Written) {
        focusField(out.focus);
        return;
    }
    writtenAny_ = true;
    // Whether the beep sounds follows the Sounds preference.
    if (l.beepAfterWrite) Sounds::deleted(logic_->dm().opt().Sounds);
    // Process closes the window after one write; Next keeps it open.
    if (!next) {
        accept();
        return;
    }
    try {
        // The note lives only for the re-read, and its destructor restores the cursor even when
        // reread throws.
        WaitNote wait(l.statusWhileReading, this);
        reread(item.key, row);
    } catch (const DbError& e) {
        logic_->dm().prompter().error(e.message());
        accept();
        return;
    }
    // An emptied list closes the window only when the layout has a closing message. Otherwise the
    // window stays open with an empty list.
    if (items_.isEmpty() && !l.closingMessage.isEmpty()) {
        logic_->dm().prompter().information(l.closingMessage);
        accept();
        return;
    }
    // The next date is today or the date just used, depending on nextDateIsToday.
    edtDate_->setText(SettlementDateText(l.nextDateIsToday ? Clock::today() : date));
    if (edtAmount_) {
        // Uses the balance of the line reread chose. When no line is chosen, or the amount is not
        // a balance, it uses the plain text of a default Currency.
        if (l.amountIsBalance && currentRow() >= 0) edtAmount_->setText(items_[currentRow()].balance.toPlainString());
        else edtAmount_->setText(Currency().toPlainString());
    }
    // The extra field is cleared so one memo or check number is not reused for the next entry.
    if (edtExtra_) edtExtra_->clear();
    focusField(SettlementField::Date);
}

void TSettlementForm::btnProcessClick() { commit(false); }

void TSettlementForm::btnNextClick() { commit(true); }

// Moves the cursor to a field and selects its text. None, or a field this window lacks, leaves the
// focus where it is.
void TSettlementForm::focusField(SettlementField field) {
    QLineEdit* e = nullptr;
    switch (field) {
    case SettlementField::Date: e = edtDate_; break;
    case SettlementField::Amount: e = edtAmount_; break;
    case SettlementField::Memo:
    case SettlementField::CheckNumber: e = edtExtra_; break;
    case SettlementField::None: break;
    }
    if (!e) return;
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
}
