#pragma once

#include <QDialog>
#include <QList>
#include <memory>

#include "core/ledger/settlement.h"
#include "ui/ledger/settlement_layouts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class Tdm;

// One window design for every settlement list: the open items, a date, an amount and a memo or
// check number, and "&Pay"/"&Process"/"Expend", "Next" (default) and "&Close". What is listed,
// checked and written is the Settlement's; this class shows it and moves the cursor.
class TSettlementForm : public QDialog {
    Q_OBJECT
public:
    // Reads the list; throws DbError when it cannot.
    TSettlementForm(std::unique_ptr<Settlement> logic, QWidget* parent = nullptr);
    ~TSettlementForm() override;

    // Shows the window modally, or its "nothing outstanding" message when nothing is listed.
    // True when a row was written.
    static bool run(std::unique_ptr<Settlement> logic, QWidget* parent = nullptr);

    Settlement& logic() { return *logic_; }
    // The captions and columns of the settlement's list.
    const SettlementLayout& settlementLayout() const { return layout_; }
    const QList<SettlementItem>& items() const { return items_; }
    // The chosen line, or -1.
    int currentRow() const;
    void selectRow(int row);
    bool writtenAny() const { return writtenAny_; }

    QLabel* lblTitle() const { return lblTitle_; }
    QTableView* grid() const { return grid_; }
    QLineEdit* edtDate() const { return edtDate_; }
    QLineEdit* edtAmount() const { return edtAmount_; }  // null when the window takes no amount
    QLineEdit* edtExtra() const { return edtExtra_; }    // memo or check number; null when none
    QPushButton* btnProcess() const { return btnProcess_; }
    QPushButton* btnNext() const { return btnNext_; }
    QPushButton* btnClose() const { return btnClose_; }

    void btnProcessClick();
    void btnNextClick();

private:
    void build();
    // Re-reads the list, back on the line with `key` when it is still there, else on `row`.
    void reread(int key, int row);
    void rowChosen();
    void commit(bool next);
    void focusField(SettlementField field);

    std::unique_ptr<Settlement> logic_;
    const SettlementLayout& layout_;
    QList<SettlementItem> items_;
    bool writtenAny_ = false;

    QLabel* lblTitle_ = nullptr;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLineEdit* edtDate_ = nullptr;
    QLineEdit* edtAmount_ = nullptr;
    QLineEdit* edtExtra_ = nullptr;
    QPushButton* btnProcess_ = nullptr;
    QPushButton* btnNext_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};
