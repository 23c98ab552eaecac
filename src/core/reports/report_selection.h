#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Tdm;

// What the "Report Selection" window offers and checks, without the window: the reporting
// periods, the period it stands on when it opens, the custom dates it suggests and the checks of
// a custom report.

// One reporting period as the selection lists it.
struct ReportPeriodRow {
    int cycle = 0;
    int periodId = 0;
    QString name;
    QDate beginDate;
    QDate endDate;          // the last day of the period
    QDate beginFilingDate;  // the first filing day
    QDate endFilingDate;    // the day after the last filing day
    QString specialReport;  // "Y" for a special (pre-election) report

    bool isSpecial() const { return specialReport.trimmed() == QLatin1String("Y"); }
    // The last filing day, as the list shows it.
    QDate lastFilingDay() const { return endFilingDate.addDays(-1); }
};

// The periods a report can be made for, by first filing day, then first day. Periods whose name
// starts with "**" are never offered. Throws DbError when they cannot be read.
QList<ReportPeriodRow> ReadReportPeriods(Tdm& dm);

// The row the list stands on when it opens: the period listed just before the one holding today
// (the period most recently ended); the first row when today's period is the first; the last row
// when today is in no listed period. -1 for an empty list.
int InitialReportPeriodRow(const QList<ReportPeriodRow>& rows, int todayCycle, int todayPeriodId);
int InitialReportPeriodRow(Tdm& dm, const QList<ReportPeriodRow>& rows, const QDate& today);

// The custom dates suggested from a listed period: the cycle's first day, the period's first and
// last day.
struct CustomReportDates {
    QDate cycleStart;
    QDate periodBegin;
    QDate periodEnd;
};
CustomReportDates CustomDatesFromPeriod(Tdm& dm, const ReportPeriodRow& period);

// The check of a custom report, in the order the person reads the fields; the field names the
// one to put the cursor in.
struct CustomReportCheck {
    enum Field { None, Description, PeriodBegin };
    Field field = None;
    QString message;
    bool ok() const { return field == None; }
};
CustomReportCheck CheckCustomReport(const QDate& cycleStart, const QDate& periodBegin, const QDate& periodEnd,
                                    const QString& description);

// The election years a candidate can be given for one report: every even year from 2010 up to
// four years past the latest cycle of the reporting periods.
QList<int> CandidateElectionYears(Tdm& dm);
inline const QList<int> kOfficeTerms = {2, 4, 6};
