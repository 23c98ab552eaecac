/*
 * Enters a new transaction of one kind, or edits a stored one, in a modal dialog whose fields
 * follow the kind's settings and field groups, saving through a TransactionEntry (entry_) that
 * owns the row. Every widget writes into entry_.row() as it is edited, and loadFields copies the
 * row back into the widgets with loading_ raised so that those writes are held back. The name and
 * candidate fields are Lookup records: an editable combo box over a two-column model of names,
 * resolved by ChooseEntryName on Tab, on leaving the field or at save time, with AddNameFromList
 * offered for text that matches no name. OK and Next both go through commit, and Next keeps the
 * dialog open for another row. Once any row has been saved, the dialog ends Accepted.
 */
#include "ui/ledger/mtype_transaction_form.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/shell/menu_catalogue.h"
#include "platform/prompter.h"
#include "platform/sounds.h"
#include "store/columns.h"
#include "store/db_error.h"
#include "store/opt_data.h"
#include "store/tdm.h"
#include "ui/base/child_window_host.h"
#include "ui/base/date_field.h"
#include "ui/base/entry_fields_ui.h"
#include "ui/names/add_name_from_list_ui.h"

namespace {

// The line shown after a row has been saved with "Next", e.g. "Saved: SMITH, JOHN $1,250.00 on
// 03/15/2026"; without a name (kinds without one) "Saved: $20.00 on ...".
QString SavedLineText(const QString& shownName, Currency amount, const QDate& date) {
    QString line = QStringLiteral("Saved: ");
    if (!shownName.trimmed().isEmpty()) line += shownName.trimmed() + QLatin1Char(' ');
    line += amount.formatted();
    // An invalid date is left out, giving e.g. "Saved: $20.00".
    if (date.isValid()) line += QStringLiteral(" on ") + date.toString(QStringLiteral("MM/dd/yyyy"));
    return line;
}

// The characters a text column of TRANSACT holds.
int transactWidth(const char* column) {
    return Columns::width(QStringLiteral("TRANSACT"), QLatin1String(column));
}

const QString kQuitQuestion = QStringLiteral("Data has been modified.  Do you want to quit without saving your changes?");
const QString kRowGone = QStringLiteral("The transaction is no longer in the database.");

// A sample of `chars` characters of average width, for FixWidthFor.
QString typicalText(int chars) { return QString(chars, QLatin1Char('n')); }

// Trims the text and gives no value for an empty or all-blank field, so the column is stored as
// null.
std::optional<QString> textOrNull(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// The field Tab (or Shift+Tab) goes to from `field`, or null.
QWidget* neighbourInTabOrder(QWidget* field, bool forward) {
    // Walks the focus chain from the field, skipping the field's own children and widgets in other
    // windows, until it finds a widget that takes Tab focus and is visible in the dialog and
    // enabled. Coming back round to the field, or reaching a null link, gives null.
    QWidget* w = field;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == field) return nullptr;
        if (field->isAncestorOf(w) || w->window() != field->window()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(field->window()) && w->isEnabled()) return w;
    }
}

QString dateText(const std::optional<QDate>& date) {
    // A missing or invalid date shows as an empty field.
    return date && date->isValid() ? date->toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

}  // namespace

// name_ is tied to nameId and is limited to the kind's name types only when the kind's scope is
// Listed. The candidate look-up lists type 7 only and adds names as type 7. The look-ups are
// filled after build because build creates their boxes only for kinds that show them. A DbError
// while reading passes on to openNew or openEdit.
TMTypeTransactionForm::TMTypeTransactionForm(const Book& book, int kind, QWidget* parent)
    : QDialog(parent), book_(book), dm_(book.dm()), entry_(book, kind) {
    setObjectName(QStringLiteral("MTypeTransactionForm"));
    setWindowTitle(entry_.kind().title);
    name_.field = &TransactionFields::nameId;
    if (entry_.kind().nameScope == NameTypeScope::Listed) name_.types = entry_.kind().nameTypes;
    name_.singleType = entry_.kind().singleNameType;
    candidate_.field = &TransactionFields::candidateId;
    candidate_.types = {7};
    candidate_.singleType = 7;
    build();
    if (name_.box) fillLookup(name_);
    if (candidate_.box) fillLookup(candidate_);
    loadFields(false);
    focusFirstField();
}

TMTypeTransactionForm::~TMTypeTransactionForm() = default;

void TMTypeTransactionForm::openNew(const Book& book, int kind, QWidget* parent) {
    Tdm& dm = book.dm();
    try {
        TMTypeTransactionForm form(book, kind, parent);
        // The rows are saved by the dialog itself, so the result of exec is not needed here.
        form.exec();
    } catch (const DbError& e) {
        dm.prompter().error(e.message());
    }
}

bool TMTypeTransactionForm::openEdit(const Book& book, int kind, int transId, QWidget* parent) {
    Tdm& dm = book.dm();
    try {
        TMTypeTransactionForm form(book, kind, parent);
        if (!form.startEdit(transId)) {
            dm.prompter().error(kRowGone);
            return false;
        }
        form.exec();
        // savedAny is true only when the edited row was saved.
        return form.savedAny();
    } catch (const DbError& e) {
        dm.prompter().error(e.message());
        return false;
    }
}

// Sets the date and amount, and also the check number and memo where the kind has fields for them,
// cut to their TRANSACT column widths, then shows the row. For example, a 40-character memo
// against a 30-character column keeps its first 30 characters.
void TMTypeTransactionForm::prefill(const QDate& date, Currency amount, const QString& checkNumber,
                                    const QString& memo) {
    TransactionRow& r = entry_.row();
    r.transDate = date;
    r.amount = amount;
    if (edtCheckNo_) r.refNo = textOrNull(checkNumber.left(transactWidth("REFNO")));
    if (!entry_.kind().memoDisabled) r.transMemo = textOrNull(memo.left(transactWidth("TRANSMEMO")));
    loadFields(false);
    focusFirstField();
}

// Returns false when entry_ finds no row to edit. An edit ends with a single save, so Next is
// hidden and OK becomes the default button. For settling kinds, the name of the stored row cannot
// be changed.
bool TMTypeTransactionForm::startEdit(int transId) {
    if (!entry_.startEdit(transId)) return false;
    btnNext_->hide();
    btnNext_->setDefault(false);
    btnOk_->setDefault(true);
    if (name_.box && IsSettlingKind(entry_.kind().number)) name_.box->setEnabled(false);
    loadFields(false);
    focusFirstField();
    return true;
}

// Finds a group box by its caption; null when the kind has no such group.
QGroupBox* TMTypeTransactionForm::group(const QString& caption) const {
    for (QGroupBox* g : groups_)
        if (g->title() == caption) return g;
    return nullptr;
}

// --- Building -------------------------------------------------------------------------------------

void TMTypeTransactionForm::build() {
    // Creates only the widgets the kind asks for. Any field pointer left null here is skipped by
    // loadFields, commit and focusField.
    const TransactionKind& kind = entry_.kind();
    auto* layout = new QVBoxLayout(this);

    if (!kind.instruction.isEmpty()) {
        lblInstruction_ = new QLabel(kind.instruction, this);
        lblInstruction_->setObjectName(QStringLiteral("lblInstruction"));
        QFont bold = lblInstruction_->font();
        bold.setBold(true);
        lblInstruction_->setFont(bold);
        layout->addWidget(lblInstruction_);
    }

    auto* fields = new QGridLayout;
    // Column 3 absorbs any extra width, so the fields keep their fixed widths on the left.
    fields->setColumnStretch(3, 1);
    int row = 0;
    if (!kind.nameHidden) {
        QComboBox* box = makeLookup(name_);
        box->setObjectName(QStringLiteral("cbxName"));
        FixWidthFor(box, typicalText(44));
        fields->addWidget(BuddyLabel(kind.nameCaption, box), row, 0);
        fields->addWidget(box, row++, 1, 1, 3, Qt::AlignLeft);
    }

    edtDate_ = makeDateField([](TransactionRow& r, const QDate& d) { r.transDate = d; });
    edtDate_->setObjectName(QStringLiteral("edtDate"));
    edtAmount_ = new QLineEdit;
    edtAmount_->setObjectName(QStringLiteral("edtAmount"));
    edtAmount_->setAlignment(Qt::AlignRight);
    // An optional minus, up to nine digits without commas and at most two decimals: "1250.5"
    // passes, "1,250" does not.
    edtAmount_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}(\\.[0-9]{0,2})?")), edtAmount_));
    FixWidthFor(edtAmount_, typicalText(13));
    connect(edtAmount_, &QLineEdit::textEdited, this, [this](const QString& text) {
        Currency amount;
        // Text that passes the validator but does not parse, such as "-", stores a
        // default-constructed Currency.
        if (!Currency::parse(text, &amount)) amount = Currency();
        entry_.row().amount = amount;
    });
    connect(edtAmount_, &QLineEdit::editingFinished, this, [this] {
        // Shown with its cents once typed; the value itself is unchanged.
        Currency amount;
        if (Currency::parse(edtAmount_->text(), &amount)) edtAmount_->setText(amount.toPlainString());
    });
    auto* dateLine = new QHBoxLayout;
    dateLine->addWidget(edtDate_);
    dateLine->addSpacing(16);
    dateLine->addWidget(BuddyLabel(QStringLiteral("&Amount"), edtAmount_));
    dateLine->addWidget(edtAmount_);
    dateLine->addStretch(1);
    fields->addWidget(BuddyLabel(kind.dateCaption, edtDate_), row, 0);
    fields->addLayout(dateLine, row++, 1, 1, 3);

    // The check number field exists only for kinds with the CheckNumber group; prefill and
    // loadFields test the pointer for that reason.
    if (kind.hasGroup(FieldGroup::CheckNumber)) {
        edtCheckNo_ = makeTextField(transactWidth("REFNO"), &TransactionFields::refNo);
        edtCheckNo_->setObjectName(QStringLiteral("edtCheckNo"));
        fields->addWidget(BuddyLabel(QStringLiteral("Check #"), edtCheckNo_), row, 0);
        fields->addWidget(edtCheckNo_, row++, 1, Qt::AlignLeft);
    }

    edtMemo_ = makeTextField(transactWidth("TRANSMEMO"), &TransactionFields::transMemo);
    edtMemo_->setObjectName(QStringLiteral("edtMemo"));
    FixWidthFor(edtMemo_, typicalText(56));
    // For kinds with memoDisabled the memo is shown but cannot be edited, and prefill leaves it
    // unset.
    edtMemo_->setEnabled(!kind.memoDisabled);
    fields->addWidget(BuddyLabel(QStringLiteral("&Memo"), edtMemo_), row, 0);
    fields->addWidget(edtMemo_, row++, 1, 1, 3, Qt::AlignLeft);
    layout->addLayout(fields);

    // Each group box is stored in groups_ for group() and stacked below the fields. The boxes
    // appear in the order the groups are tested below.
    auto addGroup = [&](FieldGroup g) {
        auto* box = new QGroupBox(FieldGroupCaption(g), this);
        groups_.append(box);
        layout->addWidget(box);
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(5, 1);
        return grid;
    };
    // Builds the Benefitted/Opposed pair in row r of a group; a click stores "B" or "O" through
    // setBenefit.
    auto advocacy = [&](QGridLayout* grid, int r) {
        rbBenefitted_ = new QRadioButton(QStringLiteral("&Benefitted"));
        rbOpposed_ = new QRadioButton(QStringLiteral("&Opposed"));
        auto* buttons = new QButtonGroup(this);
        buttons->addButton(rbBenefitted_);
        buttons->addButton(rbOpposed_);
        connect(rbBenefitted_, &QRadioButton::clicked, this, [this] { setBenefit(QStringLiteral("B")); });
        connect(rbOpposed_, &QRadioButton::clicked, this, [this] { setBenefit(QStringLiteral("O")); });
        auto* line = new QHBoxLayout;
        line->addWidget(rbBenefitted_);
        line->addWidget(rbOpposed_);
        line->addStretch(1);
        grid->addWidget(BuddyLabel(QStringLiteral("&Advocacy"), rbBenefitted_), r, 0);
        grid->addLayout(line, r, 1, 1, 5);
    };

    if (kind.hasGroup(FieldGroup::AdditionalInfo)) {
        QGridLayout* grid = addGroup(FieldGroup::AdditionalInfo);
        edtReceiptNo_ = makeTextField(transactWidth("RECEIPTNO"), &TransactionFields::receiptNo);
        edtReceiptNo_->setObjectName(QStringLiteral("edtReceiptNo"));
        edtBatchNo_ =
            makeTextField(transactWidth("DEPOSITBATCH"), &TransactionFields::depositBatch);
        edtBatchNo_->setObjectName(QStringLiteral("edtBatchNo"));
        grid->addWidget(BuddyLabel(QStringLiteral("Receipt #"), edtReceiptNo_), 0, 0);
        grid->addWidget(edtReceiptNo_, 0, 1);
        grid->addWidget(BuddyLabel(QStringLiteral("Deposit"), edtBatchNo_), 0, 2);
        grid->addWidget(edtBatchNo_, 0, 3);
    }
    if (kind.hasGroup(FieldGroup::EventInfo)) {
        QGridLayout* grid = addGroup(FieldGroup::EventInfo);
        edtEvent_ = makeTextField(transactWidth("EVENTCODE"), &TransactionFields::eventCode);
        edtEvent_->setObjectName(QStringLiteral("edtEvent"));
        edtEventDate_ = makeDateField([](TransactionRow& r, const QDate& d) {
            r.eventDate = d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        });
        edtEventDate_->setObjectName(QStringLiteral("edtEventDate"));
        grid->addWidget(BuddyLabel(QStringLiteral("&Event"), edtEvent_), 0, 0);
        grid->addWidget(edtEvent_, 0, 1);
        grid->addWidget(BuddyLabel(QStringLiteral("Event Date"), edtEventDate_), 0, 2);
        grid->addWidget(edtEventDate_, 0, 3);
    }
    if (kind.hasGroup(FieldGroup::InKindInfo)) {
        QGridLayout* grid = addGroup(FieldGroup::InKindInfo);
        chkExpendImmediately_ = new QCheckBox(QStringLiteral("Expended Immediately"));
        chkExpendImmediately_->setObjectName(QStringLiteral("chkExpendImmediately"));
        // Checked by default. Toggling passes the state straight to entry_, and commit passes it
        // again just before saving.
        chkExpendImmediately_->setChecked(true);
        connect(chkExpendImmediately_, &QCheckBox::toggled, this, [this](bool on) { entry_.setExpendImmediately(on); });
        grid->addWidget(chkExpendImmediately_, 0, 0, 1, 6);
    }
    if (kind.hasGroup(FieldGroup::IndependentExpenditureInfo)) {
        QGridLayout* grid = addGroup(FieldGroup::IndependentExpenditureInfo);
        advocacy(grid, 0);
        QComboBox* box = makeLookup(candidate_);
        box->setObjectName(QStringLiteral("cbxCandidate"));
        FixWidthFor(box, typicalText(40));
        grid->addWidget(BuddyLabel(QStringLiteral("Candidate"), box), 1, 0);
        grid->addWidget(box, 1, 1, 1, 5, Qt::AlignLeft);
    }
    if (kind.hasGroup(FieldGroup::BallotMeasureInfo)) {
        QGridLayout* grid = addGroup(FieldGroup::BallotMeasureInfo);
        advocacy(grid, 0);
        edtBallotMeasureId_ =
            makeTextField(transactWidth("ENTITYID"), &TransactionFields::entityId);
        edtBallotMeasureId_->setObjectName(QStringLiteral("edtBallotMeasureId"));
        grid->addWidget(BuddyLabel(QStringLiteral("Ballot Measure ID"), edtBallotMeasureId_), 1, 0);
        grid->addWidget(edtBallotMeasureId_, 1, 1, 1, 5, Qt::AlignLeft);
    }
    if (kind.hasGroup(FieldGroup::AdvertisingInfo)) {
        QGridLayout* grid = addGroup(FieldGroup::AdvertisingInfo);
        edtStartDate_ = makeDateField([](TransactionRow& r, const QDate& d) {
            r.startDate = d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        });
        edtStartDate_->setObjectName(QStringLiteral("edtStartDate"));
        edtEndDate_ = makeDateField([](TransactionRow& r, const QDate& d) {
            r.endDate = d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        });
        edtEndDate_->setObjectName(QStringLiteral("edtEndDate"));
        edtMediaType_ = makeTextField(transactWidth("MEDIATYPE"), &TransactionFields::mediaType);
        edtMediaType_->setObjectName(QStringLiteral("edtMediaType"));
        grid->addWidget(BuddyLabel(QStringLiteral("Start Date"), edtStartDate_), 0, 0);
        grid->addWidget(edtStartDate_, 0, 1);
        grid->addWidget(BuddyLabel(QStringLiteral("End Date"), edtEndDate_), 0, 2);
        grid->addWidget(edtEndDate_, 0, 3);
        grid->addWidget(BuddyLabel(QStringLiteral("Media Type"), edtMediaType_), 1, 0);
        grid->addWidget(edtMediaType_, 1, 1, 1, 5, Qt::AlignLeft);
    }

    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnNext_ = new QPushButton(QStringLiteral("Next"), this);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Each button shows the same text as its tooltip and its status-bar tip.
    const std::pair<QPushButton*, const char*> hints[] = {
        {btnOk_, "Add this transaction and close window"},
        {btnNext_, "Add this transaction and prepare to enter next one"},
        {btnCancel_, "Cancel transaction and close window"},
    };
    for (const auto& [button, hint] : hints) {
        button->setToolTip(QString::fromLatin1(hint));
        button->setStatusTip(QString::fromLatin1(hint));
    }
    // Next is the default button, so Enter saves the row and keeps the window open for the next
    // one; startEdit moves the default to OK.
    btnNext_->setDefault(true);
    connect(btnOk_, &QPushButton::clicked, this, &TMTypeTransactionForm::btnOkClick);
    connect(btnNext_, &QPushButton::clicked, this, &TMTypeTransactionForm::btnNextClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TMTypeTransactionForm::btnCancelClick);
    lblSaved_ = new QLabel(this);
    lblSaved_->setObjectName(QStringLiteral("lblSaved"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblSaved_);
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnNext_);
    buttons->addWidget(btnCancel_);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout needs, which depends on the groups the kind shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Builds an editable combo box over a new two-column model (name, type) shown in a tree view
// without header. A completer over the same model suggests names as they are typed. The box, its
// line edit and the completer's popup are all watched by eventFilter. The model and the box are
// stored in the Lookup.
QComboBox* TMTypeTransactionForm::makeLookup(Lookup& lookup) {
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(16);
    lookup.model = new QStandardItemModel(0, 2, box);
    // The drop-down shows each name with its type.
    auto* view = new QTreeView(box);
    view->setRootIsDecorated(false);
    view->setHeaderHidden(true);
    view->setAllColumnsShowFocus(true);
    view->setUniformRowHeights(true);
    box->setView(view);
    box->setModel(lookup.model);
    box->setModelColumn(0);
    // The name takes the room, the type keeps to the right.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    auto* completer = new QCompleter(lookup.model, box);
    completer->setCompletionColumn(0);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    // Suggestions by any part of the name, as the look-up decides (ChooseEntryName).
    completer->setFilterMode(Qt::MatchContains);
    box->setCompleter(completer);
    // Tab is handled before the cursor moves, in the field and in the open suggestion list.
    box->lineEdit()->installEventFilter(this);
    completer->popup()->installEventFilter(this);
    lookup.box = box;
    // The handlers keep a pointer to the Lookup member, which lives as long as the form and its
    // widgets.
    Lookup* l = &lookup;
    connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, l] {
        // pending marks text typed but not yet resolved, so commit runs the look-up before saving.
        l->pending = true;
        lookupTextChanged(*l);
    });
    connect(box, &QComboBox::currentIndexChanged, this, [this, l] { lookupTextChanged(*l); });
    connect(box, &QComboBox::editTextChanged, this, [this, l] { lookupTextChanged(*l); });
    box->installEventFilter(this);
    return box;
}

// Re-reads the names of lookup.types and rebuilds the model rows in the same order, all under
// loading_, keeping the text that was shown. The drop-down is made at least as wide as the widest
// name plus the widest type plus five 'M's. After a refill no item is selected.
void TMTypeTransactionForm::fillLookup(Lookup& lookup) {
    lookup.names = ReadEntryNames(book_, lookup.types);
    const bool wasLoading = loading_;
    loading_ = true;
    const QString text = lookup.box->currentText();
    lookup.model->removeRows(0, lookup.model->rowCount());
    for (const EntryName& n : lookup.names) {
        // Rows follow lookup.names, so that a row's index is its name's.
        lookup.model->appendRow({new QStandardItem(n.name), new QStandardItem(n.nameType)});
    }
    if (auto* view = qobject_cast<QTreeView*>(lookup.box->view())) {
        const QFontMetrics fm = view->fontMetrics();
        int nameWidth = 0;
        int typeWidth = 0;
        for (const EntryName& n : lookup.names) {
            nameWidth = std::max(nameWidth, fm.horizontalAdvance(n.name));
            typeWidth = std::max(typeWidth, fm.horizontalAdvance(n.nameType));
        }
        view->setMinimumWidth(nameWidth + typeWidth + fm.horizontalAdvance(QStringLiteral("MMMMM")));
    }
    lookup.box->setCurrentIndex(-1);
    lookup.box->setEditText(text);
    loading_ = wasLoading;
}

// Selects the item whose name carries nameId; with no id, or an id that is not found, the text is
// emptied. If several entries share the id, the last one is selected.
void TMTypeTransactionForm::showLookupName(Lookup& lookup, const std::optional<int>& nameId) {
    const bool wasLoading = loading_;
    loading_ = true;
    int index = -1;
    if (nameId && *nameId > 0)
        for (int i = 0; i < lookup.names.size(); ++i)
            if (lookup.names[i].nameId == *nameId) index = i;
    lookup.box->setCurrentIndex(index);
    if (index < 0) lookup.box->setEditText(QString());
    loading_ = wasLoading;
}

// Keeps the row's id field in step with the text as it changes. A text that matches no name sets
// the field to no value.
void TMTypeTransactionForm::lookupTextChanged(Lookup& lookup) {
    if (loading_) return;
    const QString text = lookup.box->currentText();
    std::optional<int> id;
    // The selected item counts only when its name equals the trimmed text, ignoring case.
    // Otherwise FindEntryName picks the index, so with two "SMITH, JOHN" entries at rows 3 and 8,
    // having picked row 8 keeps row 8's id.
    const int current = lookup.box->currentIndex();
    // A name picked from the list keeps its own row, also when another name is spelled alike.
    if (current >= 0 && current < lookup.names.size() &&
        lookup.names[current].name.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
        id = lookup.names[current].nameId;
    else if (const int found = FindEntryName(lookup.names, text); found >= 0)
        id = lookup.names[found].nameId;
    entry_.row().*lookup.field = id;
}

bool TMTypeTransactionForm::leavingLookup(Lookup& lookup, QEvent* event) const {
    // Only a focus-out counts as leaving, and only outside a look-up and while the dialog is
    // shown.
    if (event->type() != QEvent::FocusOut || inLookup_ || !isVisible()) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Another window coming up (a message, the drop-down, the completion list) is not leaving.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
    QWidget* next = QApplication::focusWidget();
    // Moving to Cancel does not resolve the name, so the dialog can be left with unfinished text.
    if (next == btnCancel_) return false;
    if (next && (next == lookup.box || lookup.box->isAncestorOf(next))) return false;
    // Focus going to the completion popup's window stays within the field.
    if (next && lookup.box->completer() && next->window() == lookup.box->completer()->popup()) return false;
    return true;
}

// Tells which look-up a watched object belongs to: its box, its line edit or its completion popup.
// Null for anything else, including a look-up whose box was not built.
TMTypeTransactionForm::Lookup* TMTypeTransactionForm::lookupOf(QObject* watched) {
    for (Lookup* l : {&name_, &candidate_}) {
        if (!l->box) continue;
        if (watched == l->box || watched == l->box->lineEdit()) return l;
        if (l->box->completer() && watched == l->box->completer()->popup()) return l;
    }
    return nullptr;
}

// Objects that are not part of a look-up, and every event during a look-up (inLookup_), pass
// straight to QDialog.
bool TMTypeTransactionForm::eventFilter(QObject* watched, QEvent* event) {
    Lookup* lookup = lookupOf(watched);
    if (!lookup || inLookup_) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        // Tab is looked at before the cursor moves: with the suggestion list open the field hears
        // of leaving only when the list has closed, and the highlighted suggestion is gone then.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Control or Alt with Tab is left to Qt.
        const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                         !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (tab && isVisible()) {
            // A Take result resolves the name and lets the Tab go on as usual; a Nothing result
            // also lets it go on.
            const EntryNameChoice::Action action = runLookup(*lookup, true);
            // The cursor moves on only with a name settled (or nothing typed).
            if (action == EntryNameChoice::Action::Choose || action == EntryNameChoice::Action::OfferAdd) return true;
            QWidget* popup = lookup->box->completer() ? lookup->box->completer()->popup() : nullptr;
            if (watched == popup && popup->isVisible()) {
                // A Tab in the open list: closing the list gives the cursor back to the field, and
                // from there it moves on once the list is gone.
                popup->hide();
                // Shift+Tab arrives as Backtab, and Shift on a plain Tab also means backward.
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                // The move is queued until the popup has finished closing, and QPointer skips it
                // if the neighbour is destroyed before then.
                if (QPointer<QWidget> next = neighbourInTabOrder(lookup->box, forward))
                    QMetaObject::invokeMethod(
                        this, [next, forward] {
                            if (next) next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                        },
                        Qt::QueuedConnection);
                return true;
            }
        }
    } else if (watched == lookup->box && leavingLookup(*lookup, event)) {
        // Focus-out is handled only for the box itself; its line edit's focus events pass through.
        runLookup(*lookup, false);
    }
    return QDialog::eventFilter(watched, event);
}

void TMTypeTransactionForm::nameFieldExit() {
    // Runs the same resolution as leaving the field does, and does nothing for kinds without a
    // name field.
    if (name_.box) runLookup(name_, false);
}

void TMTypeTransactionForm::candidateFieldExit() {
    if (candidate_.box) runLookup(candidate_, false);
}

// Returns -1 when the suggestion list is closed or nothing is highlighted. Otherwise the popup row
// is mapped through the completer's proxy to a model row, which is also an index into
// lookup.names.
int TMTypeTransactionForm::highlightedSuggestion(const Lookup& lookup) const {
    QCompleter* completer = lookup.box->completer();
    if (!completer || !completer->popup() || !completer->popup()->isVisible()) return -1;
    const QModelIndex current = completer->popup()->currentIndex();
    if (!current.isValid()) return -1;
    // The suggestions are a filtered view of the names; its rows follow lookup.names.
    auto* proxy = qobject_cast<QAbstractProxyModel*>(completer->completionModel());
    return proxy ? proxy->mapToSource(current).row() : -1;
}

// Resolves the typed text with ChooseEntryName, giving preference to a highlighted suggestion.
// Take fills in the chosen name, and Choose reopens the suggestions. OfferAdd opens
// AddNameFromList and takes a new name when it is one the look-up lists. Every path clears
// pending.
EntryNameChoice::Action TMTypeTransactionForm::runLookup(Lookup& lookup, bool byKey) {
    lookup.pending = false;
    const QString text = lookup.box->currentText().trimmed();
    const EntryNameChoice choice = ChooseEntryName(lookup.names, text, highlightedSuggestion(lookup));
    QWidget* popup = lookup.box->completer() ? lookup.box->completer()->popup() : nullptr;
    switch (choice.action) {
    case EntryNameChoice::Action::Nothing:
        return choice.action;
    case EntryNameChoice::Action::Take: {
        // The key that called for the look-up closes the list itself.
        if (!byKey && popup) popup->hide();
        const bool wasLoading = loading_;
        loading_ = true;
        // The text is set under loading_ so that lookupTextChanged does not work out the id again
        // from the text, where another name spelled the same way could win. showLookupName then
        // selects the row.
        lookup.box->setEditText(lookup.names[choice.index].name);
        loading_ = wasLoading;
        showLookupName(lookup, lookup.names[choice.index].nameId);
        entry_.row().*lookup.field = lookup.names[choice.index].nameId;
        return choice.action;
    }
    case EntryNameChoice::Action::Choose: {
        // Several names hold the text: the cursor stays (or comes back) with the suggestions open.
        QComboBox* box = lookup.box;
        // Queued so that the focus change happens after the current Tab or focus-out has been
        // handled; inLookup_ keeps this refocus from starting another look-up.
        QMetaObject::invokeMethod(
            this,
            [this, box] {
                inLookup_ = true;
                box->setFocus(Qt::OtherFocusReason);
                inLookup_ = false;
                if (box->completer()) box->completer()->complete();
            },
            Qt::QueuedConnection);
        return choice.action;
    }
    case EntryNameChoice::Action::OfferAdd:
        break;
    }
    if (popup) popup->hide();
    inLookup_ = true;
    int nameId = -1;
    try {
        // A name added here gets the look-up's single type.
        nameId = AddNameFromList(book_, text, lookup.singleType, this);
    } catch (const DbError&) {
        // The name entry window has shown why it could not open.
    }
    if (nameId > 0) {
        try {
            fillLookup(lookup);
        } catch (const DbError& e) {
            // A failed re-read is reported; the names read before are kept.
            dm_.prompter().error(e.message());
        }
        // A name of a type the kind does not offer (chosen in the type window) stays out of the row.
        const bool offered = std::any_of(lookup.names.cbegin(), lookup.names.cend(),
                                         [nameId](const EntryName& n) { return n.nameId == nameId; });
        // A new name the look-up does not list leaves the row's id and the field's text as they
        // were.
        if (offered) {
            showLookupName(lookup, nameId);
            entry_.row().*lookup.field = nameId;
        }
    }
    inLookup_ = false;
    // Back from the windows of the look-up: not every desktop gives the activation back by itself.
    activateWindow();
    // Keyboard focus returns to the look-up box whether or not a name was added.
    lookup.box->setFocus(Qt::OtherFocusReason);
    return EntryNameChoice::Action::OfferAdd;
}

// store decides which row field the date goes to. The transaction date takes an invalid QDate as
// is, while the other dates store no value. Every date field is kept in dateFields_ so that
// datesReadable can check it.
QLineEdit* TMTypeTransactionForm::makeDateField(std::function<void(TransactionRow&, const QDate&)> store) {
    auto* e = new DateField;
    FixWidthFor(e, typicalText(10));
    connect(e, &QLineEdit::textEdited, this, [this, e, store] {
        QDate date;
        ParseEntryDate(e->displayText(), &date);
        store(entry_.row(), date);
    });
    dateFields_.append(e);
    return e;
}

// The width follows the column, capped at 20 sample characters; a 30-character column gets the
// width of 20 'n's.
QLineEdit* TMTypeTransactionForm::makeTextField(int maxLength, std::optional<QString> TransactionFields::*field) {
    auto* e = new QLineEdit;
    e->setMaxLength(maxLength);
    FixWidthFor(e, typicalText(std::min(maxLength, 20)));
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        // A value read with trailing blanks is not changed by showing it.
        std::optional<QString>& value = entry_.row().*field;
        // When the edit differs from the stored value only in leading or trailing blanks, the
        // stored value is left as it is.
        if (value && value->trimmed() == text.trimmed()) return;
        value = textOrNull(text);
    });
    return e;
}

void TMTypeTransactionForm::setBenefit(const QString& value) {
    // Ignored while loadFields sets the buttons.
    if (!loading_) entry_.row().benefit = value;
}

// --- Showing the row ------------------------------------------------------------------------------

void TMTypeTransactionForm::loadFields(bool zeroAmountShown) {
    // Copies the row into every widget that exists, under loading_. Both pending flags are cleared
    // because the text now matches the row.
    loading_ = true;
    const TransactionRow& r = entry_.row();
    if (name_.box) showLookupName(name_, r.nameId);
    if (candidate_.box) showLookupName(candidate_, r.candidateId);
    name_.pending = candidate_.pending = false;
    edtDate_->setText(dateText(r.transDate));
    // For a new row a zero amount shows as an empty field. In Edit mode, or after Next
    // (zeroAmountShown), the zero is shown.
    const bool amountShown = entry_.mode() == TransactionEntry::Mode::Edit || zeroAmountShown || !r.amount.isZero();
    edtAmount_->setText(amountShown ? r.amount.toPlainString() : QString());
    const std::pair<QLineEdit*, const std::optional<QString>*> texts[] = {
        {edtCheckNo_, &r.refNo},       {edtMemo_, &r.transMemo},   {edtReceiptNo_, &r.receiptNo},
        {edtBatchNo_, &r.depositBatch}, {edtEvent_, &r.eventCode},  {edtBallotMeasureId_, &r.entityId},
        {edtMediaType_, &r.mediaType},
    };
    // Fields of groups the kind lacks are null and are skipped.
    for (const auto& [edit, value] : texts)
        if (edit) edit->setText(value->value_or(QString()).trimmed());
    if (edtEventDate_) edtEventDate_->setText(dateText(r.eventDate));
    if (edtStartDate_) edtStartDate_->setText(dateText(r.startDate));
    if (edtEndDate_) edtEndDate_->setText(dateText(r.endDate));
    if (rbBenefitted_) {
        const QString benefit = r.benefit.value_or(QString()).trimmed();
        // Neither choice shows for a row without one.
        rbBenefitted_->group()->setExclusive(false);
        rbBenefitted_->setChecked(benefit == QLatin1String("B"));
        rbOpposed_->setChecked(benefit == QLatin1String("O"));
        // Exclusivity is switched off for a moment so that a row with no benefit value can show
        // both buttons unchecked.
        rbBenefitted_->group()->setExclusive(true);
    }
    loading_ = false;
}

// --- Saving and closing ---------------------------------------------------------------------------

bool TMTypeTransactionForm::datesReadable() {
    // Stops at the first unreadable date; checkReadable reports it through the prompter.
    for (DateField* e : dateFields_)
        if (!e->checkReadable(dm_.prompter())) return false;
    return true;
}

// Resolves any look-up text that has not been settled, checks the dates, then saves. closeAfter
// separates OK (true) from Next (false).
void TMTypeTransactionForm::commit(bool closeAfter) {
    // A name typed and confirmed with Enter has not left its field yet.
    if (name_.box && name_.pending && runLookup(name_, false) == EntryNameChoice::Action::Choose) return;
    // A Choose result leaves the suggestions open and saves nothing; any other result goes on to
    // the save.
    if (candidate_.box && candidate_.pending && runLookup(candidate_, false) == EntryNameChoice::Action::Choose)
        return;
    if (!datesReadable()) return;
    // Kinds without the in-kind check box count as expended immediately.
    entry_.setExpendImmediately(!chkExpendImmediately_ || chkExpendImmediately_->isChecked());
    // The name, amount and date are read before save, so the saved line shows the values that went
    // in, whatever the row holds afterwards.
    const QString shownName = name_.box ? name_.box->currentText().trimmed() : QString();
    const Currency amount = entry_.row().amount;
    const QDate date = entry_.row().transDate;
    const TransactionEntry::SaveOutcome outcome = entry_.save(shownName);
    switch (outcome.status) {
    case TransactionEntry::SaveStatus::Unchanged:
        // An unchanged row closes the dialog, and it still ends Accepted if an earlier Next saved
        // a row.
        done(savedAny_ ? QDialog::Accepted : QDialog::Rejected);
        return;
    case TransactionEntry::SaveStatus::Refused:
        // Refused puts the cursor on the field named by the outcome, and Failed keeps the dialog
        // open.
        focusField(outcome.focus);
        return;
    case TransactionEntry::SaveStatus::Failed:
        return;
    case TransactionEntry::SaveStatus::Saved:
        savedAny_ = true;
        Sounds::success(dm_.opt().Sounds);
        // An edit always closes after its save.
        if (closeAfter || entry_.mode() == TransactionEntry::Mode::Edit) {
            accept();
            return;
        }
        // A sound alone is easy to miss: the row saved stays in sight until the next one.
        lblSaved_->setText(SavedLineText(shownName, amount, date));
        // The next row shows a zero amount, since zeroAmountShown is true.
        loadFields(true);
        focusFirstField();
        return;
    }
}

void TMTypeTransactionForm::btnOkClick() { commit(true); }

void TMTypeTransactionForm::btnNextClick() { commit(false); }

void TMTypeTransactionForm::btnCancelClick() { reject(); }

// Cancel comes here, and so does Qt's own reject, such as Escape. With unsaved changes the
// question defaults to No, and a No keeps the dialog open.
void TMTypeTransactionForm::reject() {
    if (entry_.isModified() && !dm_.prompter().confirmDefaultNo(kQuitQuestion)) return;
    done(savedAny_ ? QDialog::Accepted : QDialog::Rejected);
}

// EntryField::None, or a field the kind does not show, leaves the cursor where it is.
void TMTypeTransactionForm::focusField(EntryField field) {
    QWidget* w = nullptr;
    switch (field) {
    case EntryField::Name: w = name_.box; break;
    case EntryField::Date: w = edtDate_; break;
    case EntryField::Amount: w = edtAmount_; break;
    case EntryField::Memo: w = edtMemo_; break;
    case EntryField::Candidate: w = candidate_.box; break;
    case EntryField::None: break;
    }
    if (!w) return;
    inLookup_ = true;  // moving the cursor back is not leaving a name field
    w->setFocus(Qt::OtherFocusReason);
    inLookup_ = false;
    // Selecting the text lets a corrected value replace it as it is typed.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

void TMTypeTransactionForm::focusFirstField() {
    // The name box when it is shown and enabled; otherwise the date field, which every kind has.
    QWidget* w = name_.box && name_.box->isEnabled() ? static_cast<QWidget*>(name_.box) : edtDate_;
    inLookup_ = true;
    w->setFocus(Qt::OtherFocusReason);
    inLookup_ = false;
}

// Connects every menu entry that carries a kind number (kind >= 0) to a new entry dialog of that
// kind on the frame's open book. frame is captured by reference, so it must outlive its handlers.
void RegisterTransactionEntry(ChildWindowHost& frame) {
    for (const MenuEntry& e : MenuCatalogue::entries()) {
        if (e.kind < 0) continue;
        const int kind = e.kind;
        frame.setCommandHandler(e.id, [&frame, kind] {
            TMTypeTransactionForm::openNew(frame.openBook(), kind, frame.frameWidget());
        });
    }
}
