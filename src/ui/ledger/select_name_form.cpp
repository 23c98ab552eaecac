/*
 * A modal dialog that asks for a name filter and starts with the previous filter shown in capitals
 * and fully selected, so typing replaces it. ask builds the dialog on the stack and runs it with
 * exec. Only on Ok does it copy the trimmed text into the caller's string and return true. Cancel,
 * Escape or closing the window returns false and leaves that string as it was.
 */
#include "ui/ledger/select_name_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/base/entry_fields_ui.h"

TSelectNameForm::TSelectNameForm(const QString& previous, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectNameForm"));
    setWindowTitle(QStringLiteral("Select Name"));

    auto* prompt = new QLabel(QStringLiteral("Enter string for filter.  Use * for wildcard."), this);
    auto* example = new QLabel(QStringLiteral("For example: (SMITH*)"), this);
    edtName_ = new QLineEdit(this);
    edtName_->setObjectName(QStringLiteral("edtName"));
    // Input stops at 90 characters.
    edtName_->setMaxLength(90);
    edtName_->setValidator(new UpperCaseValidator(edtName_));
    edtName_->setText(previous.toUpper());
    edtName_->selectAll();
    // The field is at least as wide as 30 capital N's in its font, so a typical filter is visible
    // without scrolling.
    edtName_->setMinimumWidth(edtName_->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('N'))));

    btnOk_ = new QPushButton(QStringLiteral("&Ok"), this);
    btnCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    btnOk_->setDefault(true);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(example);
    layout->addWidget(edtName_);
    layout->addLayout(buttons);
}

// Leading and trailing spaces are dropped, so a filter typed as " SMITH* " comes back as "SMITH*".
QString TSelectNameForm::text() const { return edtName_->text().trimmed(); }

bool TSelectNameForm::ask(const QString& previous, QString* text, QWidget* parent) {
    TSelectNameForm form(previous, parent);
    if (form.exec() != QDialog::Accepted) return false;
    *text = form.text();
    return true;
}
