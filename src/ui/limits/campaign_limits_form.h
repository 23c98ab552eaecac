#pragma once

#include <QDialog>
#include <QList>

#include "core/committee/book.h"
#include "core/limits/limits.h"

class DateField;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QLabel;
class QTableWidget;
class Tdm;

// "Campaign Limits": the caps of every cycle, each row on two lines (description and the three
// caps; the cycle and the statute), with add and edit and the start of a new cycle as a copy of
// the previous one. The caps are shared by all committees.
class TCampaignLimitsForm : public QDialog {
    Q_OBJECT
public:
    explicit TCampaignLimitsForm(const Book& book, QWidget* parent = nullptr);

    // Reads the caps and shows the window modally; a database error is reported and nothing is
    // shown.
    static void run(const Book& book, QWidget* parent = nullptr);

    // Reads "select * from Limits ..." into the list; throws DbError.
    void FormCreate();
    QTableWidget* grdLimits() const { return grdLimits_; }
    // The number of LIMITS rows shown.
    int recordCount() const;
    // The cap column marked in the rows of the current cycle (the open committee's office level),
    // or -1 when no caps apply to the open committee.
    int markedColumn() const { return markedColumn_; }
    QLabel* lblApplies() const { return lblApplies_; }
    // The note when the current cycle has no caps at all.
    static QString NoCapsNote(int cycle);
    // The cap the window stands on; null when none.
    const LimitRow* currentLimit() const;
    // Stands on the cap of that cycle and type when it is listed.
    void locate(int cycle, int contributionType);

    void btnAddClick();
    void btnEditClick();
    // "New Cycle...": asks for the cycle and copies the caps of the cycle before it.
    void btnNewCycleClick();
    // The copy itself, for the cycle given; false when nothing was copied (the reason was shown).
    bool startCycle(int cycle);

    QPushButton* btnAdd() const { return btnAdd_; }
    QPushButton* btnEdit() const { return btnEdit_; }
    QPushButton* btnNewCycle() const { return btnNewCycle_; }

private:
    Book book_;
    Tdm& dm_;
    QList<LimitRow> rows_;
    QTableWidget* grdLimits_ = nullptr;
    QLabel* lblApplies_ = nullptr;
    int markedColumn_ = -1;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
    QPushButton* btnNewCycle_ = nullptr;
};

// The window of one cap ("Add Campaign Limit", "Edit Campaign Limit"). "OK" checks and writes
// the cap; the cycle and contribution type of a stored cap stay as they are.
class TLimitEditForm : public QDialog {
    Q_OBJECT
public:
    TLimitEditForm(Tdm& dm, const LimitRow& row, bool isNew, QWidget* parent = nullptr);

    void btnOkClick();

    QSpinBox* edtCycle() const { return edtCycle_; }
    QSpinBox* edtType() const { return edtType_; }
    QLineEdit* edtDescription() const { return edtDescription_; }
    DateField* edtRevised() const { return edtRevised_; }
    QLineEdit* edtStatutes() const { return edtStatutes_; }
    // Local, statewide, legislative, clean elections legislative, clean elections statewide.
    QLineEdit* edtAmount(int i) const { return edtAmounts_[i]; }
    LimitRow limit() const { return row_; }

private:
    Tdm& dm_;
    bool isNew_;
    LimitRow row_;
    QSpinBox* edtCycle_ = nullptr;
    QSpinBox* edtType_ = nullptr;
    QLineEdit* edtDescription_ = nullptr;
    DateField* edtRevised_ = nullptr;
    QLineEdit* edtStatutes_ = nullptr;
    QLineEdit* edtAmounts_[5] = {};
};
