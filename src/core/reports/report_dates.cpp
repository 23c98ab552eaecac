/*
 * Builds the ReportContext a report is made from, in three ways: from a row of the PERIODS table
 * for a cycle and period, from three dates the person typed, or from the cycle's start to today
 * for an independent-expenditure filer. Each builder returns a ReportContextResult that is either
 * Ok with the context filled or a failure status with a message for the person. A missing period
 * or bad dates never throws, but the database calls may throw DbError. For candidate committees,
 * the To Date amounts start at an earlier cycle, found from the election year and the office's
 * term.
 */
#include "core/reports/report_dates.h"

#include <QLocale>

#include "store/db_error.h"
#include "store/helpers.h"
#include "store/periods.h"
#include "store/statement.h"
#include "store/tdm.h"

namespace {

// The context stays default-constructed here, so callers must check status before they read it.
ReportContextResult failure(ReportContextResult::Status status, const QString& message) {
    ReportContextResult r;
    r.status = status;
    r.message = message;
    return r;
}

QString shortDate(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

}  // namespace

QString ReportLongDate(const QDate& date) {
    // The locale is fixed so month names do not follow the system's language. The pattern has no
    // space after the comma, so the result is "April 1,2023".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMMM d,yyyy"));
}

int CandidateCycleStartYear(int cycle, int year, int term) {
    // Example: year 2024, term 4 gives 2024 - 4 + 2 = 2022. For cycle 2022 that is the result. For
    // cycle 2020 one term is taken off, giving 2018. An odd year rounds down, so 2025 acts as
    // 2024. The loop only moves start back. The term must be positive, or the loop never ends when
    // cycle < start.
    int start = (year / 2) * 2 - term + 2;
    while (cycle < start) start -= term;
    return start;
}

ReportContextResult ReportContextForPeriod(Tdm& dm, const ReportCommittee& committee, int cycle, int periodId,
                                           std::optional<YearAndTerm> yearAndTerm) {
    Statement q(
        dm,
        QStringLiteral(
            "SELECT PERIODNAME, BEGINDATE, ENDDATE, BEGINFILINGDATE, ENDFILINGDATE FROM PERIODS "
            "WHERE CYCLE = :CYCLE AND PERIODID = :PERIODID"));
    q.bind(QStringLiteral(":CYCLE"), cycle);
    q.bind(QStringLiteral(":PERIODID"), periodId);
    q.run();
    if (!q.next())
        return failure(ReportContextResult::NoSuchPeriod,
                       QStringLiteral("There is no reporting period %1 in cycle %2. Choose a period of the list of "
                                      "reporting periods.")
                           .arg(periodId)
                           .arg(cycle));

    ReportContext c;
    c.cycle = cycle;
    c.periodId = periodId;
    c.reportName = q.value(0).toString();
    c.periodBegin = q.value(1).toDate();
    c.periodEnd = q.value(2).toDate();
    const QDate filingBegin = q.value(3).toDate();
    // The shown last day of filing is one day before the stored ENDFILINGDATE.
    const QDate filingEnd = q.value(4).toDate().addDays(-1);
    c.filingPeriod = ReportLongDate(filingBegin) + QStringLiteral(" through ") + ReportLongDate(filingEnd);
    c.reportingPeriod = ReportLongDate(c.periodBegin) + QStringLiteral(" through ") + ReportLongDate(c.periodEnd);

    int startCycle = cycle;
    if (committee.isCandidateCommittee()) {
        YearAndTerm yt;
        // The committee record's election year and office take precedence over any yearAndTerm
        // passed in. A term of 0 from LookupTerm means the office is not known.
        if (committee.candOfficeId && committee.candYear) {
            yt.year = *committee.candYear;
            yt.term = LookupTerm(dm, *committee.candOfficeId);
            if (yt.term == 0) return failure(ReportContextResult::InvalidOfficeCode, QStringLiteral("Invalid office code set."));
        } else if (yearAndTerm) {
            yt = *yearAndTerm;
        } else {
            return failure(ReportContextResult::NeedsYearAndTerm,
                           QStringLiteral("The committee record has no candidate election year or no office sought, "
                                          "so the start of the To Date amounts is not known. Enter them in the "
                                          "committee properties, or give the election year and the term of the "
                                          "office for this report."));
        }
        // This also covers a term given through yearAndTerm, and it keeps
        // CandidateCycleStartYear's loop from running forever.
        if (yt.term <= 0)
            return failure(ReportContextResult::InvalidOfficeCode, QStringLiteral("Invalid office code set."));
        startCycle = CandidateCycleStartYear(cycle, yt.year, yt.term);
    }
    // Committees that are not candidate committees start their To Date amounts at the report's own
    // cycle. An invalid date means that cycle has no periods.
    c.cycleStart = CycleBeginDate(dm, startCycle);
    if (!c.cycleStart.isValid())
        return failure(ReportContextResult::NoCycleStart,
                       QStringLiteral("No reporting periods exist for the election cycle %1.").arg(startCycle));
    ReportContextResult r;
    r.context = c;
    return r;
}

ReportContextResult ReportContextForCustom(const QDate& cycleStart, const QDate& periodBegin, const QDate& periodEnd,
                                           const QString& reportName, const QString& description) {
    // Dates that failed to parse arrive here as invalid QDates.
    if (!cycleStart.isValid() || !periodBegin.isValid() || !periodEnd.isValid())
        return failure(ReportContextResult::InvalidDates, QStringLiteral("Give the three dates as mm/dd/yyyy."));
    // Equal cycle start and period start is allowed. The period end must be strictly after its
    // start, so a one-day period is refused.
    if (periodBegin < cycleStart)
        return failure(ReportContextResult::InvalidDates,
                       QStringLiteral("Cycle Start Date must be less than Period Start Date."));
    if (periodEnd <= periodBegin)
        return failure(ReportContextResult::InvalidDates,
                       QStringLiteral("Period Start Date must be less than Period End Date."));
    ReportContext c;
    c.custom = true;
    c.cycleStart = cycleStart;
    c.periodBegin = periodBegin;
    c.periodEnd = periodEnd;
    c.reportName = reportName.isEmpty() ? QStringLiteral("Custom Report") : reportName;
    c.filingPeriod = QStringLiteral("n/a");
    // A description of only whitespace counts as empty. Any other description is used as given,
    // untrimmed.
    c.reportingPeriod = description.trimmed().isEmpty()
                            ? shortDate(periodBegin) + QStringLiteral(" through ") + shortDate(periodEnd)
                            : description;
    ReportContextResult r;
    r.context = c;
    return r;
}

// The cycle and periodId stay at their defaults, because this report has no predefined period. Its
// texts use " to " rather than " through ".
ReportContextResult ReportContextForIndependentExpenditures(Tdm& dm, int cycle, const QDate& today) {
    ReportContext c;
    c.cycleStart = CycleBeginDate(dm, cycle);
    if (!c.cycleStart.isValid())
        return failure(ReportContextResult::NoCycleStart,
                       QStringLiteral("No reporting periods exist for the election cycle %1.").arg(cycle));
    c.periodBegin = c.cycleStart;
    c.periodEnd = today;
    c.reportName = QStringLiteral("Independent Expenditure Report");
    c.filingPeriod = ReportLongDate(today);
    c.reportingPeriod = ReportLongDate(c.periodBegin) + QStringLiteral(" to ") + ReportLongDate(c.periodEnd);
    ReportContextResult r;
    r.context = c;
    return r;
}
