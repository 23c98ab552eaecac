#pragma once

#include <QDialog>
#include <optional>

#include "core/reports/report_for_filing.h"

class QComboBox;
class DateField;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class Tdm;

// "Report Selection": a reporting period of the list or dates of the person's own, to run the
// report or to file it electronically. An independent-expenditure filer has nothing to choose.
class TReportSelectionForm : public QDialog {
    Q_OBJECT
public:
    enum Column { ColFirstFiling, ColFilingThrough, ColCycle, ColPeriodName, ColBeginDate, ColEndThrough };

    // Reads the periods (a failing read throws DbError) and stands on the period most recently
    // ended before `today`. `canFile` enables "&File Electronically".
    TReportSelectionForm(Tdm& dm, const ReportCommittee& committee, const QDate& today, bool canFile,
                         QWidget* parent = nullptr);

    // Shows the window modally; the choice when "&Run" or "&File Electronically" confirmed it.
    static std::optional<ReportSelection> choose(Tdm& dm, const ReportCommittee& committee, const QDate& today,
                                                 bool canFile, QWidget* parent);

    ReportSelection selection() const;

    QTableWidget* grdPeriods() const { return grdPeriods_; }
    QRadioButton* rbPredefined() const { return rbPredefined_; }
    QRadioButton* rbCustom() const { return rbCustom_; }
    DateField* edtPeriodBegin() const { return edtPeriodBegin_; }
    DateField* edtPeriodEnd() const { return edtPeriodEnd_; }
    DateField* edtCycleStart() const { return edtCycleStart_; }
    QLineEdit* edtReportName() const { return edtReportName_; }
    QLineEdit* edtDescription() const { return edtDescription_; }
    QPushButton* btnRun() const { return btnRun_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnFile() const { return btnFile_; }
    QPushButton* btnCheck() const { return btnCheck_; }
    QLabel* lblText() const { return lblText_; }
    // The listed period the grid stands on; -1 when none.
    int selectedRow() const;
    const QList<ReportPeriodRow>& periods() const { return periods_; }

    void btnRunClick();
    void btnFileClick();
    // "Check Report": confirms the choice for the report check.
    void btnCheckClick();
    void rbCustomClick();

private:
    void confirm(bool file, bool checkOnly = false);
    void showKind();

    Tdm& dm_;
    bool independent_ = false;
    bool file_ = false;
    bool check_ = false;
    QList<ReportPeriodRow> periods_;
    QLabel* lblText_ = nullptr;
    QRadioButton* rbPredefined_ = nullptr;
    QRadioButton* rbCustom_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QTableWidget* grdPeriods_ = nullptr;
    DateField* edtPeriodBegin_ = nullptr;
    DateField* edtPeriodEnd_ = nullptr;
    DateField* edtCycleStart_ = nullptr;
    QLineEdit* edtReportName_ = nullptr;
    QLineEdit* edtDescription_ = nullptr;
    QPushButton* btnRun_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnFile_ = nullptr;
    QPushButton* btnCheck_ = nullptr;
};

// "Year and Term": the candidate's election year and the office's term for one report.
class TYearAndTermForm : public QDialog {
    Q_OBJECT
public:
    TYearAndTermForm(const QList<int>& years, QWidget* parent = nullptr);
    static std::optional<YearAndTerm> ask(const QList<int>& years, QWidget* parent);

    QComboBox* cmbYear() const { return cmbYear_; }
    QComboBox* cmbTerm() const { return cmbTerm_; }
    QPushButton* btnOk() const { return btnOk_; }
    YearAndTerm value() const;

private:
    QComboBox* cmbYear_ = nullptr;
    QComboBox* cmbTerm_ = nullptr;
    QPushButton* btnOk_ = nullptr;
};
