/*
 * Builds the dialog that asks for a filing user name and password, with a red notice when the
 * connection is unencrypted. OK is enabled only while both fields hold text, and the check is
 * rerun on every edit of either field. The accepted handler checks the enabled state once more
 * before accepting. The static ask helpers show the dialog modally and copy both fields out only
 * when it is accepted.
 */
#include "ui/filing/filing_credentials_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFilingCredentialsForm::TFilingCredentialsForm(const QString& userName, QWidget* parent, bool unencrypted)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FilingCredentialsForm"));
    setWindowTitle(QStringLiteral("Filing Credentials"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Enter your credentials for filing electronically for this organization."), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    // lblUnencrypted_ stays null when the connection is encrypted, so lblUnencrypted() returns
    // null in that case.
    if (unencrypted) {
        lblUnencrypted_ = new QLabel(QStringLiteral("This connection is not encrypted."), this);
        lblUnencrypted_->setObjectName(QStringLiteral("lblUnencrypted"));
        lblUnencrypted_->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
        layout->addWidget(lblUnencrypted_);
    }
    auto* form = new QFormLayout;
    edtUserName_ = new QLineEdit(userName, this);
    edtUserName_->setObjectName(QStringLiteral("edtUserName"));
    edtPassword_ = new QLineEdit(this);
    edtPassword_->setObjectName(QStringLiteral("edtPassword"));
    edtPassword_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("User Name:"), edtUserName_);
    form->addRow(QStringLiteral("Password:"), edtPassword_);
    layout->addLayout(form);
    auto* box = new QDialogButtonBox(this);
    btnOk_ = box->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    btnOk_->setDefault(true);
    btnCancel_ = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    // The dialog is accepted only while OK is enabled, that is, while both fields are non-empty.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (btnOk_->isEnabled()) accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    connect(edtUserName_, &QLineEdit::textChanged, this, &TFilingCredentialsForm::fieldsChanged);
    connect(edtPassword_, &QLineEdit::textChanged, this, &TFilingCredentialsForm::fieldsChanged);
    // Run once at the start to set the initial state: with a user name offered but no password, OK
    // starts disabled.
    fieldsChanged();
    (userName.isEmpty() ? edtUserName_ : edtPassword_)->setFocus();
    resize(420, sizeHint().height());
}

void TFilingCredentialsForm::fieldsChanged() {
    btnOk_->setEnabled(!edtUserName_->text().isEmpty() && !edtPassword_->text().isEmpty());
}

bool TFilingCredentialsForm::ask(QWidget* parent, const QString& offeredUser, QString* userName, QString* password) {
    TFilingCredentialsForm form(offeredUser, parent);
    // On cancel, the outputs are left untouched.
    if (form.exec() != QDialog::Accepted) return false;
    *userName = form.edtUserName()->text();
    *password = form.edtPassword()->text();
    return true;
}

bool TFilingCredentialsForm::ask(QWidget* parent, QString* userName, QString* password) {
    // With no user name offered, the user name field starts empty and receives the focus.
    return ask(parent, QString(), userName, password);
}
