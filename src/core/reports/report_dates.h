#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "core/reports/ledra_report.h"

class Tdm;

// The dates and texts of a report: for a reporting period of the PERIODS table, for dates the
// person chose, or for an independent-expenditure filer.

// The candidate's election year and the office's term in years, when the committee record lacks
// them and the person gives them for this report only.
struct YearAndTerm {
    int year = 0;
    int term = 0;
};

struct ReportContextResult {
    enum Status {
        Ok,
        NoSuchPeriod,       // the cycle has no such period
        NeedsYearAndTerm,   // a candidate committee without office or election year, and none given
        InvalidOfficeCode,  // the office has no term: "Invalid office code set."
        NoCycleStart,       // the cycle the To Date amounts start from has no periods
        InvalidDates,       // custom dates out of order
    };
    Status status = Ok;
    QString message;  // for anything but Ok: what happened, for the person
    ReportContext context;
    bool ok() const { return status == Ok; }
};

// "April 1,2023": the long date of the report's texts.
QString ReportLongDate(const QDate& date);

// The first year of the cycles whose To Date amounts a candidate of this election year and term
// reports in `cycle`: (year / 2) * 2 - term + 2, less a term at a time while past `cycle`.
int CandidateCycleStartYear(int cycle, int year, int term);

// A predefined period: begin and end are the period's, the texts come from its dates and the
// cycle start is where the To Date amounts begin (for candidate committees by the candidate's
// election year and the office's term, taken from the committee or from `yearAndTerm`).
ReportContextResult ReportContextForPeriod(Tdm& dm, const ReportCommittee& committee, int cycle, int periodId,
                                           std::optional<YearAndTerm> yearAndTerm = std::nullopt);

// Dates the person chose. Refused unless cycleStart <= periodBegin < periodEnd. The filing period
// text is "n/a"; an empty description becomes the reporting period's dates.
ReportContextResult ReportContextForCustom(const QDate& cycleStart, const QDate& periodBegin, const QDate& periodEnd,
                                           const QString& reportName, const QString& description);

// An independent-expenditure filer reports from the start of the cycle to today.
ReportContextResult ReportContextForIndependentExpenditures(Tdm& dm, int cycle, const QDate& today);
