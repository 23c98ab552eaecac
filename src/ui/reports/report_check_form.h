#pragma once

#include <QDialog>
#include <QList>

#include "core/committee/book.h"
#include "core/reports/ledra_report.h"
#include "core/reports/report_check.h"

class ChildWindowHost;
class QLabel;
class QPushButton;
class QTableWidget;

// "Report Check": the findings of the report check of one report, errors first. A double click
// on a finding opens its row in its entry window (to change it) or its name in the name window;
// "Check Again" runs the check anew. A child window of the main window after "Check Report"; a
// modal window when filing found errors, with "File anyway".
class TReportCheckForm : public QDialog {
    Q_OBJECT
public:
    enum Column { ColCode, ColSeverity, ColReference, ColMessage };

    // Runs the check at once; a failing read shows its error and leaves the list empty.
    TReportCheckForm(const Book& book, ReportCommittee committee, ReportContext context, QWidget* parent = nullptr);

    // Filing: offers "File anyway" (accepts the window) beside "Cancel".
    void setFilingMode();

    const QList<ReportFinding>& findings() const { return findings_; }
    QTableWidget* grdFindings() const { return grdFindings_; }
    QLabel* lblTotals() const { return lblTotals_; }
    QPushButton* btnCheckAgain() const { return btnCheckAgain_; }
    QPushButton* btnClose() const { return btnClose_; }
    QPushButton* btnFileAnyway() const { return btnFileAnyway_; }

    // "Check Again".
    void btnCheckAgainClick();
    // What a double click on the finding of that grid row does.
    void openFinding(int row);

    void reject() override;

private:
    void fill();

    Book book_;
    ReportCommittee committee_;
    ReportContext context_;
    QList<ReportFinding> findings_;
    QLabel* lblReport_ = nullptr;
    QTableWidget* grdFindings_ = nullptr;
    QLabel* lblTotals_ = nullptr;
    QPushButton* btnCheckAgain_ = nullptr;
    QPushButton* btnFileAnyway_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

// "Check Report": the window as a child of the main window.
TReportCheckForm* OpenReportCheck(ChildWindowHost& frame, const Book& book, const ReportCommittee& committee,
                                  const ReportContext& context);

// Before the credentials of a filing: true when the check finds no error; otherwise the findings
// are shown and filing goes on only when the person chooses "File anyway".
bool ConfirmFilingAfterReportCheck(QWidget* parent, const Book& book, const ReportCommittee& committee,
                                   const ReportContext& context);
