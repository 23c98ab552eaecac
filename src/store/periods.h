#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

class Tdm;

// Reporting periods (table PERIODS, shared by all committees). A date lies in a period when it is
// on or after BEGINDATE and before ENDDATE + 1 day, so the whole end day is inside. A failed read
// counts as "no such period".

// (CYCLE, PERIODID) of the first period holding the date, ordered by BEGINDATE, CYCLE,
// PERIODID; (0, 0) when none does.
std::pair<int, int> PeriodOfDate(Tdm& dm, const QDate& date);

// The first BEGINDATE and the last ENDDATE of a cycle; an invalid date when the cycle has no
// periods.
QDate CycleBeginDate(Tdm& dm, int cycle);
QDate CycleEndDate(Tdm& dm, int cycle);

// Whether the period (cycle, periodId) holds the moment; a QDate counts as its midnight.
bool DateInPeriod(Tdm& dm, int cycle, int periodId, const QDateTime& at);
bool DateInPeriod(Tdm& dm, int cycle, int periodId, const QDate& date);

// Whether the current period of the preferences holds the date; always true while the
// preference DisablePeriodCheck is on.
bool DateInCurrentPeriod(Tdm& dm, const QDateTime& at);
bool DateInCurrentPeriod(Tdm& dm, const QDate& date);

// One row of PERIODS; a missing date is invalid. ENDFILINGDATE is the day after the last filing
// day: windows show it one day earlier, as "Filing Through".
struct PeriodRow {
    int cycle = 0;
    int periodId = 0;
    QString name;
    QDate beginDate;
    QDate endDate;
    QDate beginFilingDate;
    QDate endFilingDate;
    QString specialReport;  // "Y" for a special (pre-election) report, "N" otherwise

    // A name beginning "**" keeps the period out of the report selection.
    bool hiddenFromReports() const { return name.startsWith(QLatin1String("**")); }
    // Whether the period holds the day (BEGINDATE <= day < ENDDATE + 1).
    bool holds(const QDate& day) const { return day >= beginDate && day <= endDate; }
    bool operator==(const PeriodRow&) const = default;
};
// Every period of every cycle, by cycle and period; a failing read throws DbError.
QList<PeriodRow> ReadPeriods(Tdm& dm);

// Whether the current cycle and period of the preferences name a row of PERIODS.
bool CurrentPeriodExists(Tdm& dm);

// Writes are shared by all committees. Each throws DbError on failure and, once committed,
// announces the periods as changed.
// Inserts the row, or replaces the row with the same CYCLE and PERIODID; true when it was new.
bool SavePeriod(Tdm& dm, const PeriodRow& row);
void DeletePeriod(Tdm& dm, int cycle, int periodId);
// The number of transactions, of any committee, dated within the period.
int TransactionsInPeriod(Tdm& dm, const PeriodRow& row);

// The refusal of a date outside the current period: "Date not in period", then the current
// period's dates (or that none is set) and how to change it.
QString DateNotInPeriodMessage(Tdm& dm);

// Called after "Date not in period" was shown. The first time in the data module's run that no
// period is current, or today lies in no period, it asks "Open Set current period now?" and on
// Yes announces currentPeriodRequested() so that the frame opens the period selection.
void OfferCurrentPeriodChoice(Tdm& dm);
