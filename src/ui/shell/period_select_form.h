#pragma once

#include <QDialog>

class QDate;
class QLabel;
class QPushButton;
class QTableWidget;
class Tdm;

// "Period Selection": every reporting period of every cycle, to pick the current period from.
class TPeriodSelectForm : public QDialog {
    Q_OBJECT
public:
    enum Column { ColCycle, ColPeriod, ColPeriodName, ColBeginDate, ColEndDate };

    // Reads the periods (a failing read throws DbError) and stands as reload() does.
    TPeriodSelectForm(Tdm& dm, int cycle, int period, QWidget* parent = nullptr);

    // Shows the window modally; true, with the chosen cycle and period, when it was accepted.
    static bool choose(Tdm& dm, int currentCycle, int currentPeriod, QWidget* parent, int* cycle, int* period);

    QTableWidget* grid() const { return grid_; }
    QPushButton* btnSelect() const { return btnSelect_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    // The row the window stands on: its cycle and period; 0 when none.
    int selectedCycle() const;
    int selectedPeriod() const;

    void btnSelectClick();
    // "Reporting Periods...": the calendar, then the list read again.
    void btnPeriodsClick();
    QPushButton* btnPeriods() const { return btnPeriods_; }
    // Reads the periods (a failing read throws DbError) and stands on the given period, or on
    // the period of today when it is not there, or on none; says so when no period holds today.
    void reload(int cycle, int period);

    QLabel* lblNoPeriodToday() const { return lblNoPeriodToday_; }
    static QString NoPeriodTodayText(const QDate& today);

private:
    Tdm& dm_;
    QLabel* lblNoPeriodToday_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* btnSelect_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnPeriods_ = nullptr;
};
