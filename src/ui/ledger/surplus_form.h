#pragma once

#include <QDialog>

#include "core/committee/book.h"
#include "core/ledger/refunds.h"

class QLineEdit;
class QPushButton;
class Tdm;

// "Enter Surplus From Previous Campaign": the amount of equity the committee had when its books
// started here, and the date it is recorded on. Each "OK" adds one surplus row.
class TSurplusForm : public QDialog {
    Q_OBJECT
public:
    explicit TSurplusForm(const Book& book, QWidget* parent = nullptr);
    // True when a row was written.
    static bool run(const Book& book, QWidget* parent = nullptr);

    QLineEdit* edtAmount() const { return edtAmount_; }
    QLineEdit* edtDate() const { return edtDate_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    void btnOkClick();

private:
    Book book_;
    Tdm& dm_;
    PreviousSurplus surplus_;
    QLineEdit* edtAmount_ = nullptr;
    QLineEdit* edtDate_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
