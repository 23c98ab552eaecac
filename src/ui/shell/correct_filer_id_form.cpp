/*
 * A modal dialog asks for a new filer ID in a masked line edit, and ask hands back its value on
 * OK. value treats text without any digit as nothing typed. btnOkClick lets an empty entry through
 * but refuses a partly filled one with a warning.
 */
#include "ui/shell/correct_filer_id_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/prompter.h"
#include "store/entry_rules.h"


TCorrectFilerIdForm::TCorrectFilerIdForm(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("CorrectFilerIdForm"));
    setWindowTitle(QStringLiteral("Correct Filer ID"));
    edtFilerId_ = new QLineEdit(this);
    edtFilerId_->setObjectName(QStringLiteral("edtFilerId"));
    // The mask decides what hasAcceptableInput accepts below; eight characters fit the "000-0000"
    // form with its dash.
    edtFilerId_->setInputMask(FilerIdInputMask());
    edtFilerId_->setMaxLength(8);
    // The width is that of a full ID's text plus room for the frame.
    edtFilerId_->setFixedWidth(edtFilerId_->fontMetrics().horizontalAdvance(QStringLiteral("000-0000")) + 24);
    auto* label = new QLabel(QStringLiteral("Enter new Filer ID"), this);
    label->setBuddy(edtFilerId_);
    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnOk_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edtFilerId_);
    row->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(btnOk_, &QPushButton::clicked, this, &TCorrectFilerIdForm::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    edtFilerId_->setFocus();
}

bool TCorrectFilerIdForm::ask(Prompter& prompter, QWidget* parent, QString* filerId) {
    TCorrectFilerIdForm form(prompter, parent);
    if (form.exec() != QDialog::Accepted) return false;
    *filerId = form.value();
    return true;
}

QString TCorrectFilerIdForm::value() const {
    const QString text = edtFilerId_->text();
    // A masked field's text keeps the mask's literal characters even when nothing was typed, so
    // any digit means something was entered.
    for (const QChar c : text)
        if (c.isDigit()) return text;
    return {};
}

void TCorrectFilerIdForm::btnOkClick() {
    // An empty value passes; correctFilerId warns that the ID is required and asks again.
    if (!value().isEmpty() && !edtFilerId_->hasAcceptableInput()) {
        prompter_.warning(IncompleteFilerIdMessage());
        edtFilerId_->setFocus();
        return;
    }
    accept();
}
