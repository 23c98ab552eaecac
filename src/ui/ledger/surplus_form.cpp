/*
 * A fixed-size modal window that records the committee's equity from a previous campaign as an
 * amount and a date. The constructor fills the amount with a default Currency's text and the date
 * with the default date of surplus_, which is built from the Book. OK checks the date here and
 * leaves judging the amount and saving to surplus_.save. run returns true only after a successful
 * save, since accept is called only on that path.
 */
#include "ui/ledger/surplus_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/ledger/settlement.h"
#include "ui/ledger/settlement_layouts.h"
#include "core/ledger/transaction_entry.h"
#include "platform/prompter.h"
#include "platform/sounds.h"
#include "store/opt_data.h"
#include "store/tdm.h"

TSurplusForm::TSurplusForm(const Book& book, QWidget* parent)
    : QDialog(parent), book_(book), dm_(book.dm()), surplus_(book) {
    setObjectName(QStringLiteral("SurplusForm"));
    setWindowTitle(QStringLiteral("Enter Surplus From Previous Campaign"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Previous Surplus"), this);
    auto* grid = new QGridLayout(group);
    edtAmount_ = new QLineEdit;
    edtAmount_->setObjectName(QStringLiteral("edtAmount"));
    edtAmount_->setAlignment(Qt::AlignRight);
    edtAmount_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]{0,12}(\\.[0-9]{0,2})?")), edtAmount_));
    edtAmount_->setText(Currency().toPlainString());
    edtDate_ = new QLineEdit;
    edtDate_->setObjectName(QStringLiteral("edtDate"));
    // Unfilled digit places show as '_' in displayText, which btnOkClick passes to ParseEntryDate.
    edtDate_->setInputMask(QStringLiteral("99/99/9999;_"));
    edtDate_->setText(SettlementDateText(surplus_.defaultDate()));
    const auto explanation = [](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text));
        l->setWordWrap(true);
        l->setMinimumWidth(360);
        return l;
    };
    auto* amountLabel = new QLabel(QStringLiteral("&Amount"));
    amountLabel->setBuddy(edtAmount_);
    auto* dateLabel = new QLabel(QStringLiteral("Date"));
    dateLabel->setBuddy(edtDate_);
    grid->addWidget(amountLabel, 0, 0);
    grid->addWidget(edtAmount_, 0, 1);
    // Explanations span all three grid columns; column 2 takes the spare width so the fields keep
    // their size.
    grid->addWidget(explanation("Enter the amount of equity that this committee had at the point that you started "
                                "entering transactions.  The amount is used to help set the correct equity for the "
                                "committee for the reports."),
                    1, 0, 1, 3);
    grid->addWidget(dateLabel, 2, 0);
    grid->addWidget(edtDate_, 2, 1);
    grid->addWidget(explanation("Enter the date that this equity should be recorded.  This shows up as an income "
                                "value in the transaction logs."),
                    3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    layout->addWidget(group);

    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnOk_->setDefault(true);
    connect(btnOk_, &QPushButton::clicked, this, &TSurplusForm::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    layout->addLayout(buttons);
    // The window is fixed at its layout's size, so the wrapped explanations with their 360-pixel
    // minimum set its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The whole default amount is selected, so typing replaces it.
    edtAmount_->setFocus(Qt::OtherFocusReason);
    edtAmount_->selectAll();
}

bool TSurplusForm::run(const Book& book, QWidget* parent) {
    TSurplusForm form(book, parent);
    return form.exec() == QDialog::Accepted;
}

void TSurplusForm::btnOkClick() {
    QDate date;
    // An invalid date is reported and focused, and nothing is saved.
    if (ParseEntryDate(edtDate_->displayText(), &date) == EntryDateText::Invalid) {
        dm_.prompter().information(InvalidDateMessage(edtDate_->displayText()));
        edtDate_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // save judges the amount text and the date; the form only reacts to its outcome.
    const PreviousSurplus::Outcome out = surplus_.save(edtAmount_->text(), date);
    if (out.status == PreviousSurplus::Status::Saved) {
        // Whether the success sound plays follows the Sounds preference.
        Sounds::success(dm_.opt().Sounds);
        accept();
        return;
    }
    // A failure that names the date focuses the date; any other failure puts the cursor in the
    // amount, with its text selected.
    QLineEdit* field = out.focus == SettlementField::Date ? edtDate_ : edtAmount_;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}
