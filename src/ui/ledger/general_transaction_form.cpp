/*
 * Shows one stored transaction row in a modal dialog and writes edits back through a
 * GeneralTransaction (logic_) that holds the row. build creates the widgets once and connects each
 * one to a field of logic_.row(), so every edit lands in the row as it is typed. load then opens
 * the row, fills the name and account boxes and shows the values with loading_ raised, so that
 * filling the widgets does not write back into the row. An event filter on the name box calls
 * nameFieldExit when the cursor leaves it, which can add a name and refill both name boxes. OK
 * rejects an unreadable date and then lets logic_.save decide whether the dialog closes.
 */
#include "ui/ledger/general_transaction_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/ledger/settlement.h"
#include "ui/ledger/settlement_layouts.h"
#include "core/ledger/transaction_entry.h"
#include "ui/names/add_name_from_list_ui.h"
#include "platform/prompter.h"
#include "platform/sounds.h"
#include "store/opt_data.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace {

// Passed to AddNameFromList as the type of a name added from the name field.
constexpr int kIndividual = 1;

QLabel* labelFor(const QString& caption, QWidget* field) {
    auto* l = new QLabel(caption);
    l->setBuddy(field);
    return l;
}

// Trims the text, and gives no value for an empty or all-blank field, so the column is stored as
// null rather than as an empty string; "  A12 " gives "A12" and "   " gives nullopt.
std::optional<QString> textOrNull(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

}  // namespace

TGeneralTransactionForm::TGeneralTransactionForm(const Book& book, QWidget* parent)
    : QDialog(parent), book_(book), dm_(book.dm()), logic_(book) {
    setObjectName(QStringLiteral("GeneralTransactionForm"));
    setWindowTitle(QStringLiteral("General Transaction"));
    build();
}

// The form lives on the stack and is destroyed when this returns. A DbError thrown anywhere in the
// try, including while the row is read, is shown and counts as not saved. The result is true
// whenever exec ends Accepted, and btnOkClick accepts both a saved row and an unchanged one.
bool TGeneralTransactionForm::open(const Book& book, int transId, QWidget* parent, const QPoint& position) {
    Tdm& dm = book.dm();
    try {
        TGeneralTransactionForm form(book, parent);
        if (!form.load(transId)) {
            dm.prompter().error(QStringLiteral("The transaction is no longer in the database."));
            return false;
        }
        // A null QPoint means no position was asked for, so Qt's own placement relative to the
        // parent is kept.
        if (!position.isNull()) form.move(position);
        return form.exec() == QDialog::Accepted;
    } catch (const DbError& e) {
        dm.prompter().error(e.message());
        return false;
    }
}

// Binds a line edit to one optional text member of the row through a pointer-to-member, so one
// piece of code serves the memo, ref no, receipt no and event code fields; width caps how many
// characters can be typed.
QLineEdit* TGeneralTransactionForm::textField(int width, std::optional<QString> TransactionFields::*field) {
    auto* e = new QLineEdit;
    e->setMaxLength(width);
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        std::optional<QString>& value = logic_.row().*field;
        // When the edit differs from the stored value only in leading or trailing blanks, the
        // stored value is left as it is.
        if (value && value->trimmed() == text.trimmed()) return;
        value = textOrNull(text);
    });
    return e;
}

void TGeneralTransactionForm::build() {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int r = 0;

    cbxName_ = new QComboBox;
    cbxName_->setObjectName(QStringLiteral("cbxName"));
    cbxName_->setEditable(true);
    // NoInsert keeps typed text out of the list; a name that is not listed is handled by
    // nameFieldExit.
    cbxName_->setInsertPolicy(QComboBox::NoInsert);
    cbxName_->setMinimumWidth(320);
    cbxName_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    cbxName_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    cbxName_->installEventFilter(this);
    connect(cbxName_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // While the boxes are being filled (loading_), or when the selection is cleared (index
        // -1), the row keeps its nameId.
        if (loading_ || index < 0) return;
        logic_.row().nameId = cbxName_->itemData(index).toInt();
    });
    grid->addWidget(labelFor(QStringLiteral("&Name"), cbxName_), r, 0);
    grid->addWidget(cbxName_, r++, 1, 1, 3);

    edtDate_ = new QLineEdit;
    edtDate_->setObjectName(QStringLiteral("edtDate"));
    // The mask takes two, two and four digits, with '_' standing for a blank position.
    edtDate_->setInputMask(QStringLiteral("99/99/9999;_"));
    connect(edtDate_, &QLineEdit::textEdited, this, [this] {
        QDate date;
        // The result of ParseEntryDate is ignored here, so an unreadable date leaves a
        // default-constructed QDate in the row; btnOkClick checks the text again before anything
        // is saved.
        ParseEntryDate(edtDate_->displayText(), &date);
        logic_.row().transDate = date;
    });
    edtAmount_ = new QLineEdit;
    edtAmount_->setObjectName(QStringLiteral("edtAmount"));
    edtAmount_->setAlignment(Qt::AlignRight);
    // Accepts an optional minus, up to 12 digits or commas and at most two decimals, so
    // "-1,250.50" passes and "12.345" does not.
    edtAmount_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]{0,12}(\\.[0-9]{0,2})?")), edtAmount_));
    connect(edtAmount_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Text that is no number is no amount.
        Currency amount;
        // Text that passes the validator but does not parse, such as a lone "-", stores a
        // default-constructed Currency.
        if (!Currency::parse(text, &amount)) amount = Currency();
        logic_.row().amount = amount;
    });
    grid->addWidget(labelFor(QStringLiteral("&Date"), edtDate_), r, 0);
    grid->addWidget(edtDate_, r, 1);
    grid->addWidget(labelFor(QStringLiteral("&Amount"), edtAmount_), r, 2);
    grid->addWidget(edtAmount_, r++, 3);

    cbxFrom_ = new QComboBox;
    cbxFrom_->setObjectName(QStringLiteral("cbxFromAccount"));
    cbxTo_ = new QComboBox;
    cbxTo_->setObjectName(QStringLiteral("cbxToAccount"));
    // The account pair is display only: both boxes are disabled and have no handler, so nothing in
    // this form changes the row's accounts.
    for (QComboBox* box : {cbxFrom_, cbxTo_}) box->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("From Account")), r, 0);
    grid->addWidget(cbxFrom_, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("To Account")), r, 2);
    grid->addWidget(cbxTo_, r++, 3);

    edtMemo_ = textField(kMemoWidth, &TransactionFields::transMemo);
    edtMemo_->setObjectName(QStringLiteral("edtMemo"));
    grid->addWidget(labelFor(QStringLiteral("&Memo"), edtMemo_), r, 0);
    grid->addWidget(edtMemo_, r++, 1, 1, 3);
    edtRefNo_ = textField(kRefNoWidth, &TransactionFields::refNo);
    edtRefNo_->setObjectName(QStringLiteral("edtRefNo"));
    grid->addWidget(labelFor(QStringLiteral("&Refno"), edtRefNo_), r, 0);
    grid->addWidget(edtRefNo_, r++, 1);

    rbBenefitted_ = new QRadioButton(QStringLiteral("Benefitted"));
    rbOpposed_ = new QRadioButton(QStringLiteral("Opposed"));
    auto* advocacy = new QButtonGroup(this);
    advocacy->addButton(rbBenefitted_);
    advocacy->addButton(rbOpposed_);
    // The advocacy choice is stored as "B" or "O"; load checks for the same two letters.
    connect(rbBenefitted_, &QRadioButton::clicked, this, [this] { logic_.row().benefit = QStringLiteral("B"); });
    connect(rbOpposed_, &QRadioButton::clicked, this, [this] { logic_.row().benefit = QStringLiteral("O"); });
    auto* advocacyLine = new QHBoxLayout;
    advocacyLine->addWidget(rbBenefitted_);
    advocacyLine->addWidget(rbOpposed_);
    advocacyLine->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("Advocacy")), r, 0);
    grid->addLayout(advocacyLine, r++, 1, 1, 3);
    layout->addLayout(grid);

    auto* info = new QGroupBox(QStringLiteral("Additional Information"), this);
    auto* infoGrid = new QGridLayout(info);
    edtReceiptNo_ = textField(kReceiptNoWidth, &TransactionFields::receiptNo);
    edtReceiptNo_->setObjectName(QStringLiteral("edtReceiptNo"));
    edtEventCode_ = textField(kEventCodeWidth, &TransactionFields::eventCode);
    edtEventCode_->setObjectName(QStringLiteral("edtEventCode"));
    infoGrid->addWidget(labelFor(QStringLiteral("Receipt #"), edtReceiptNo_), 0, 0);
    infoGrid->addWidget(edtReceiptNo_, 0, 1);
    infoGrid->addWidget(labelFor(QStringLiteral("Event Code"), edtEventCode_), 0, 2);
    infoGrid->addWidget(edtEventCode_, 0, 3);
    layout->addWidget(info);

    // The solicitor is picked from the committee's names, or left empty.
    cbxSolicitor_ = new QComboBox;
    cbxSolicitor_->setObjectName(QStringLiteral("cbxSolicitor"));
    connect(cbxSolicitor_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (loading_ || index < 0) return;
        const int id = cbxSolicitor_->itemData(index).toInt();
        // Item data 0 belongs to the blank first entry that fillNames adds, and choosing it stores
        // no solicitor.
        logic_.row().cecSolicitorNameId = id > 0 ? std::optional<int>(id) : std::nullopt;
    });
    auto* solicitor = new QHBoxLayout;
    solicitor->addWidget(labelFor(QStringLiteral("Solicitor"), cbxSolicitor_));
    solicitor->addWidget(cbxSolicitor_, 1);
    layout->addLayout(solicitor);

    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnOk_->setDefault(true);
    connect(btnOk_, &QPushButton::clicked, this, &TGeneralTransactionForm::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    layout->addLayout(buttons);
}

// Re-reads the names and rebuilds both boxes. loading_ is raised for the duration and then
// restored to its earlier value, because clear and addItem fire currentIndexChanged. The name box
// shows bare names with the type in the tooltip, while the solicitor box shows name and type and
// starts with a blank item whose data is 0.
void TGeneralTransactionForm::fillNames() {
    names_ = ReadGeneralNames(book_);
    const bool wasLoading = loading_;
    loading_ = true;
    cbxName_->clear();
    cbxSolicitor_->clear();
    cbxSolicitor_->addItem(QString(), 0);
    for (const GeneralName& n : names_) {
        // A name "ADAMS" of type "PAC" is shown as "ADAMS  (PAC)"; a name without a type is shown
        // bare.
        const QString shown = n.nameType.isEmpty() ? n.name : n.name + QStringLiteral("  (") + n.nameType + QLatin1Char(')');
        cbxName_->addItem(n.name, n.nameId);
        cbxName_->setItemData(cbxName_->count() - 1, shown, Qt::ToolTipRole);
        cbxSolicitor_->addItem(shown, n.nameId);
    }
    loading_ = wasLoading;
}

// Selects the entry whose item data equals nameId. With no id, or an id that is not listed, the
// editable name box is emptied and the solicitor box falls back to its blank first item.
void TGeneralTransactionForm::showName(QComboBox* box, const std::optional<int>& nameId) {
    const bool wasLoading = loading_;
    loading_ = true;
    const int index = nameId && *nameId > 0 ? box->findData(*nameId) : -1;
    box->setCurrentIndex(index);
    if (index < 0 && box->isEditable()) box->setEditText(QString());
    if (index < 0 && !box->isEditable()) box->setCurrentIndex(0);
    loading_ = wasLoading;
}

// Returns false without touching the widgets when logic_.open finds no row. fillNames and
// ReadAccountChoices can throw DbError, which open() reports. fillNames restores loading_ to
// false, so the flag is raised again here for the rest of the filling.
bool TGeneralTransactionForm::load(int transId) {
    if (!logic_.open(transId)) return false;
    fillNames();
    loading_ = true;
    const TransactionRow& row = logic_.row();
    for (const AccountChoice& a : ReadAccountChoices(dm_)) {
        const QString shown = QString::number(a.accountId) + QStringLiteral(" ") + a.name;
        cbxFrom_->addItem(shown, a.accountId);
        cbxTo_->addItem(shown, a.accountId);
    }
    // findData gives -1 for an account that is not among the choices, which leaves that box blank.
    cbxFrom_->setCurrentIndex(cbxFrom_->findData(row.debitAccountId));
    cbxTo_->setCurrentIndex(cbxTo_->findData(row.creditAccountId));
    showName(cbxName_, row.nameId);
    showName(cbxSolicitor_, row.cecSolicitorNameId);
    edtDate_->setText(SettlementDateText(row.transDate));
    edtAmount_->setText(row.amount.toPlainString());
    edtMemo_->setText(row.transMemo.value_or(QString()).trimmed());
    edtRefNo_->setText(row.refNo.value_or(QString()).trimmed());
    edtReceiptNo_->setText(row.receiptNo.value_or(QString()).trimmed());
    edtEventCode_->setText(row.eventCode.value_or(QString()).trimmed());
    const QString benefit = row.benefit.value_or(QString()).trimmed();
    // Exclusivity is switched off for a moment so that a row with no benefit value can show both
    // buttons unchecked.
    rbBenefitted_->group()->setExclusive(false);
    rbBenefitted_->setChecked(benefit == QLatin1String("B"));
    rbOpposed_->setChecked(benefit == QLatin1String("O"));
    rbBenefitted_->group()->setExclusive(true);
    loading_ = false;
    cbxName_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TGeneralTransactionForm::eventFilter(QObject* watched, QEvent* event) {
    // The name check runs only when focus leaves the name box for some other place. It is skipped
    // during a look-up (inLookup_), for popups and window activation (the completion list or a
    // message box), when the cursor moves to Cancel so the dialog can still be left, and when
    // focus moves into the box's own child widgets.
    if (watched == cbxName_ && event->type() == QEvent::FocusOut && !inLookup_ && isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next != btnCancel_ &&
            !(next && cbxName_->isAncestorOf(next)))
            nameFieldExit();
    }
    return QDialog::eventFilter(watched, event);
}

// An empty text does nothing. A listed name that matches exactly, ignoring case, takes that name's
// id. Any other text is offered to AddNameFromList, and a positive id refills both boxes and
// selects the new name. inLookup_ keeps the focus change caused by the add window from calling
// this again.
void TGeneralTransactionForm::nameFieldExit() {
    const QString text = cbxName_->currentText().trimmed();
    if (text.isEmpty()) return;
    for (const GeneralName& n : names_)
        if (n.name.compare(text, Qt::CaseInsensitive) == 0) {
            logic_.row().nameId = n.nameId;
            return;
        }
    inLookup_ = true;
    int nameId = -1;
    try {
        nameId = AddNameFromList(book_, text, kIndividual, this);
        if (nameId > 0) {
            fillNames();
            logic_.row().nameId = nameId;
            showName(cbxName_, nameId);
            // fillNames cleared the solicitor box, so its selection is restored from the row.
            showName(cbxSolicitor_, logic_.row().cecSolicitorNameId);
        }
    } catch (const DbError& e) {
        dm_.prompter().error(e.message());
    }
    inLookup_ = false;
    // The dialog is activated again and the name field gets the cursor back once the add window
    // has closed.
    activateWindow();
    cbxName_->setFocus(Qt::OtherFocusReason);
}

void TGeneralTransactionForm::btnOkClick() {
    // Only an Invalid result is refused here; any other result of ParseEntryDate goes on to save.
    if (ParseEntryDate(edtDate_->displayText(), nullptr) == EntryDateText::Invalid) {
        dm_.prompter().information(InvalidDateMessage(edtDate_->displayText()));
        edtDate_->setFocus(Qt::OtherFocusReason);
        return;
    }
    switch (logic_.save()) {
    case GeneralTransaction::Status::Saved:
        Sounds::beep(dm_.opt().Sounds);
        accept();
        return;
    case GeneralTransaction::Status::Unchanged: accept(); return;
    case GeneralTransaction::Status::Refused: edtDate_->setFocus(Qt::OtherFocusReason); return;
    // A Refused save puts the cursor back in the date field, and a Failed save leaves the dialog
    // open.
    case GeneralTransaction::Status::Failed: return;  // the error is shown; the values stay for another try
    }
}
