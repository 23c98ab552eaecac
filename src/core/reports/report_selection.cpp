/*
 * Reads the reporting periods and derives what the report selection offers: the row to start on,
 * the suggested custom dates, the check of a custom report and the list of election years. The
 * functions taking a Tdm read the database; the others work only on their arguments.
 */
#include "core/reports/report_selection.h"

#include <algorithm>

#include "store/db_error.h"
#include "store/periods.h"
#include "store/statement.h"
#include "store/tdm.h"

QList<ReportPeriodRow> ReadReportPeriods(Tdm& dm) {
    Statement q(dm, QStringLiteral(
                        "SELECT CYCLE, PERIODID, PERIODNAME, BEGINDATE, ENDDATE, BEGINFILINGDATE, "
                        "ENDFILINGDATE, SPECIALREPORT FROM PERIODS WHERE PERIODNAME NOT LIKE '**%' "
                        "ORDER BY BEGINFILINGDATE, BEGINDATE"));
    q.run();
    QList<ReportPeriodRow> rows;
    while (q.next()) {
        ReportPeriodRow r;
        r.cycle = q.value(0).toInt();
        r.periodId = q.value(1).toInt();
        // Only the name is trimmed here; specialReport is kept as read, and isSpecial() trims it.
        r.name = q.value(2).toString().trimmed();
        r.beginDate = q.value(3).toDate();
        r.endDate = q.value(4).toDate();
        r.beginFilingDate = q.value(5).toDate();
        r.endFilingDate = q.value(6).toDate();
        r.specialReport = q.value(7).toString();
        rows.append(r);
    }
    return rows;
}

// The first matching row wins. With today's period at index 3 the result is 2; at index 0,
// std::max keeps it at 0.
int InitialReportPeriodRow(const QList<ReportPeriodRow>& rows, int todayCycle, int todayPeriodId) {
    if (rows.isEmpty()) return -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).cycle == todayCycle && rows.at(i).periodId == todayPeriodId) return std::max(0, i - 1);
    return int(rows.size()) - 1;
}

int InitialReportPeriodRow(Tdm& dm, const QList<ReportPeriodRow>& rows, const QDate& today) {
    const std::pair<int, int> p = PeriodOfDate(dm, today);
    return InitialReportPeriodRow(rows, p.first, p.second);
}

CustomReportDates CustomDatesFromPeriod(Tdm& dm, const ReportPeriodRow& period) {
    return {CycleBeginDate(dm, period.cycle), period.beginDate, period.endDate};
}

// Checks run in reading order and the first failure is returned; every date problem points the
// cursor to PeriodBegin. A period start equal to the cycle start passes, but an end equal to the
// start fails.
CustomReportCheck CheckCustomReport(const QDate& cycleStart, const QDate& periodBegin, const QDate& periodEnd,
                                    const QString& description) {
    if (description.trimmed().isEmpty())
        return {CustomReportCheck::Description, QStringLiteral("Filing Period Description is required.")};
    if (!cycleStart.isValid() || !periodBegin.isValid() || !periodEnd.isValid())
        return {CustomReportCheck::PeriodBegin, QStringLiteral("Give the three dates as mm/dd/yyyy.")};
    if (periodBegin < cycleStart)
        return {CustomReportCheck::PeriodBegin, QStringLiteral("Cycle Start Date must be less than Period Start Date.")};
    if (periodEnd <= periodBegin)
        return {CustomReportCheck::PeriodBegin, QStringLiteral("Period Start Date must be less than Period End Date.")};
    return {};
}

QList<int> CandidateElectionYears(Tdm& dm) {
    Statement q(dm, QStringLiteral("SELECT MAX(CYCLE) FROM PERIODS"));
    q.run();
    // An empty table gives a null maximum, read as 0, so the list ends at 2024. With 2023 as the
    // latest cycle the limit is 2027, so the last year is 2026.
    const int latest = q.next() ? q.value(0).toInt() : 0;
    QList<int> years;
    for (int y = 2010; y <= std::max(2024, latest + 4); y += 2) years << y;
    return years;
}
