#pragma once

#include <QDialog>

#include "store/periods.h"

class QCheckBox;
class DateField;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class Tdm;

// "Reporting Periods": every period of every cycle, with add, edit and delete. The periods are
// shared by all committees; the filing office publishes them for each cycle.
class TReportingPeriodsForm : public QDialog {
    Q_OBJECT
public:
    enum Column {
        ColCycle,
        ColPeriod,
        ColPeriodName,
        ColBeginDate,
        ColEndDate,
        ColFirstFiling,
        ColFilingThrough,
        ColSpecial,
        ColReports,
        ColCount
    };

    // Reads the periods (a failing read throws DbError).
    explicit TReportingPeriodsForm(Tdm& dm, QWidget* parent = nullptr);
    // Shows the window modally; a failing read is reported and nothing is shown.
    static void run(Tdm& dm, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    QPushButton* btnAdd() const { return btnAdd_; }
    QPushButton* btnEdit() const { return btnEdit_; }
    QPushButton* btnDelete() const { return btnDelete_; }

    // Re-reads the rows and stands on the given period when it is there.
    void reload(int cycle = 0, int periodId = 0);
    // The period of the row the window stands on; null when none.
    const PeriodRow* currentPeriod() const;

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

private:
    Tdm& dm_;
    QList<PeriodRow> rows_;
    QTableWidget* grid_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
};

// The window of one period ("Add Reporting Period", "Edit Reporting Period"). "OK" checks and
// writes the period; the cycle and number of a stored period stay as they are.
class TPeriodEditForm : public QDialog {
    Q_OBJECT
public:
    TPeriodEditForm(Tdm& dm, const PeriodRow& row, bool isNew, QWidget* parent = nullptr);

    // The period as the fields hold it ("Filing Through" is the last filing day).
    PeriodRow period() const;
    void btnOkClick();

    QSpinBox* edtCycle() const { return edtCycle_; }
    QSpinBox* edtPeriod() const { return edtPeriod_; }
    QLineEdit* edtName() const { return edtName_; }
    DateField* edtBegin() const { return edtBegin_; }
    DateField* edtEnd() const { return edtEnd_; }
    DateField* edtFirstFiling() const { return edtFirstFiling_; }
    DateField* edtFilingThrough() const { return edtFilingThrough_; }
    QCheckBox* chkSpecial() const { return chkSpecial_; }

private:
    Tdm& dm_;
    bool isNew_;
    QSpinBox* edtCycle_ = nullptr;
    QSpinBox* edtPeriod_ = nullptr;
    QLineEdit* edtName_ = nullptr;
    DateField* edtBegin_ = nullptr;
    DateField* edtEnd_ = nullptr;
    DateField* edtFirstFiling_ = nullptr;
    DateField* edtFilingThrough_ = nullptr;
    QCheckBox* chkSpecial_ = nullptr;
};
