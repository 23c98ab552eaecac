#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Select Name": asks for the register's name filter ("*" for any characters), in capitals.
class TSelectNameForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectNameForm(const QString& previous, QWidget* parent = nullptr);

    // Shows the window with the previous filter; on "&Ok" puts the text in `text` and gives true.
    static bool ask(const QString& previous, QString* text, QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* edtName() const { return edtName_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }

private:
    QLineEdit* edtName_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
