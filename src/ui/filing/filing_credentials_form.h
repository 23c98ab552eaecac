#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// "Filing Credentials": the user name and password for filing electronically.
class TFilingCredentialsForm : public QDialog {
    Q_OBJECT
public:
    // `unencrypted`: the filing address is plain http:// to another machine, said in the window.
    explicit TFilingCredentialsForm(const QString& userName, QWidget* parent = nullptr, bool unencrypted = false);

    // Shows the window with `userName` filled in; false when it is not confirmed.
    static bool ask(QWidget* parent, QString* userName, QString* password);
    static bool ask(QWidget* parent, const QString& offeredUser, QString* userName, QString* password);

    QLineEdit* edtUserName() const { return edtUserName_; }
    QLineEdit* edtPassword() const { return edtPassword_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QLabel* lblUnencrypted() const { return lblUnencrypted_; }

private:
    void fieldsChanged();

    QLineEdit* edtUserName_ = nullptr;
    QLineEdit* edtPassword_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QLabel* lblUnencrypted_ = nullptr;
};
