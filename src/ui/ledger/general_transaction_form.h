#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>

#include "core/committee/book.h"
#include "core/ledger/general_transaction.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Tdm;

// "General Transaction": every field of one stored row in one form, the accounts shown but fixed.
// It opens rows whose account pair belongs to no kind of the entry window, e.g. a repayment of a
// loan the committee made (From 320 To 100).
class TGeneralTransactionForm : public QDialog {
    Q_OBJECT
public:
    TGeneralTransactionForm(const Book& book, QWidget* parent = nullptr);

    // Opens the committee's row `transId` at `position` (screen coordinates; the parent's choice
    // when null) and returns whether it was saved. A row that is gone is reported.
    static bool open(const Book& book, int transId, QWidget* parent = nullptr, const QPoint& position = QPoint());

    // Reads the row and shows it; false when there is none. Throws DbError.
    bool load(int transId);
    GeneralTransaction& logic() { return logic_; }

    QComboBox* cbxName() const { return cbxName_; }
    QLineEdit* edtDate() const { return edtDate_; }
    QLineEdit* edtAmount() const { return edtAmount_; }
    QComboBox* cbxFromAccount() const { return cbxFrom_; }
    QComboBox* cbxToAccount() const { return cbxTo_; }
    QLineEdit* edtMemo() const { return edtMemo_; }
    QLineEdit* edtRefNo() const { return edtRefNo_; }
    QRadioButton* rbBenefitted() const { return rbBenefitted_; }
    QRadioButton* rbOpposed() const { return rbOpposed_; }
    QLineEdit* edtReceiptNo() const { return edtReceiptNo_; }
    QLineEdit* edtEventCode() const { return edtEventCode_; }
    QComboBox* cbxSolicitor() const { return cbxSolicitor_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    void btnOkClick();
    // Leaving the name field with a name that is not listed offers to add it (as an individual).
    void nameFieldExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fillNames();
    void showName(QComboBox* box, const std::optional<int>& nameId);
    QLineEdit* textField(int width, std::optional<QString> TransactionFields::*field);

    Book book_;
    Tdm& dm_;
    GeneralTransaction logic_;
    QList<GeneralName> names_;
    bool loading_ = false;
    bool inLookup_ = false;

    QComboBox* cbxName_ = nullptr;
    QLineEdit* edtDate_ = nullptr;
    QLineEdit* edtAmount_ = nullptr;
    QComboBox* cbxFrom_ = nullptr;
    QComboBox* cbxTo_ = nullptr;
    QLineEdit* edtMemo_ = nullptr;
    QLineEdit* edtRefNo_ = nullptr;
    QRadioButton* rbBenefitted_ = nullptr;
    QRadioButton* rbOpposed_ = nullptr;
    QLineEdit* edtReceiptNo_ = nullptr;
    QLineEdit* edtEventCode_ = nullptr;
    QComboBox* cbxSolicitor_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
