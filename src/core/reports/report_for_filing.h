#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "core/committee/book.h"
#include "core/reports/ledra_report.h"
#include "core/reports/report_dates.h"
#include "core/reports/report_selection.h"

class Tdm;

// The command "&Report for Filing" from start to end, without windows: the windows it opens and
// the services it hands over to come in through ReportForFilingHost.

// What the person chose in the "Report Selection" window.
struct ReportSelection {
    bool fileElectronically = false;
    bool checkOnly = false;  // "Check Report": the report check instead of the report
    bool custom = false;
    ReportPeriodRow period;  // a predefined report
    // A custom report.
    QDate cycleStart;
    QDate periodBegin;
    QDate periodEnd;
    QString reportName;
    QString description;
};

// What the electronic filing is opened with; cycle and period are 0 for a custom report and for
// an independent-expenditure filer.
struct FilingRequest {
    bool custom = false;
    QString reportName;
    QString userName;
    QString password;
    QDate periodEnd;
    QDate periodBegin;
    int periodId = 0;
    int cycle = 0;
};

class ReportForFilingHost {
public:
    virtual ~ReportForFilingHost() = default;
    // The update checker: whether a newer version waits, and starting its updater.
    virtual bool updatesAvailable() = 0;
    virtual void startUpdater() = 0;
    // "Report Selection"; empty when cancelled.
    virtual std::optional<ReportSelection> selectReport(const ReportCommittee& committee) = 0;
    // "Year and Term", offering these election years; empty when cancelled.
    virtual std::optional<YearAndTerm> askYearAndTerm(const QList<int>& years) = 0;
    // The limit check in automatic mode; returns when its window has closed.
    virtual void runCheckup() = 0;
    // The report check before filing (before the credentials); false when filing should stop.
    virtual bool checkBeforeFiling(const ReportCommittee&, const ReportContext&) { return true; }
    // "Check Report": the findings of the chosen report.
    virtual void showReportCheck(const ReportCommittee&, const ReportContext&) {}
    // The filing credentials; false when not confirmed.
    virtual bool askFilingCredentials(QString* userName, QString* password) = 0;
    // Computes the report (summary and schedules) while the person waits; a failure throws.
    virtual void prepare(TLedraReport& report) = 0;
    // Electronic filing of the prepared report; returns when its window has closed.
    virtual void fileElectronically(TLedraReport& report, const FilingRequest& request) = 0;
    // "Report Setup" and what the person picks there: preview, printer or file.
    virtual void output(TLedraReport& report) = 0;
};

// Why an independent-expenditure filer's report cannot be made for the current cycle, with the fix.
QString IndependentReportCycleMessage(int cycle);

// Runs the command for the Book's committee; messages go through the data module's prompter.
void RunReportForFiling(const Book& book, ReportForFilingHost& host, const QDate& today);
