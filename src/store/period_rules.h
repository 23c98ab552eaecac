#pragma once

#include <QList>
#include <QString>

#include "store/columns.h"
#include "store/periods.h"

// The checks a reporting period passes before it is written, shared by the Reporting Periods
// window and the import of a calendar file.

// Which value a check is about, so that a window can put the cursor there.
enum class PeriodField { None, Cycle, PeriodId, Name, BeginDate, EndDate, BeginFilingDate, EndFilingDate, SpecialReport };

struct PeriodProblem {
    PeriodField field = PeriodField::None;
    QString message;  // empty when the row passes
    bool ok() const { return message.isEmpty(); }
};

inline const int kPeriodNameWidth =
    Columns::width(QStringLiteral("PERIODS"), QStringLiteral("PERIODNAME"));

// Whether the cycle is an even year (cycles are named by their election year).
bool IsCycleYear(int cycle);
// The first value of the row that breaks a rule, in the order of the fields. `existing` holds
// the periods already stored; when `isNew`, a period with the same cycle and number is refused.
PeriodProblem CheckPeriod(const PeriodRow& row, const QList<PeriodRow>& existing, bool isNew);

// A period whose days cover at least one shorter period of its cycle whole (a report that sums up
// several others, such as a candidates' cumulative report).
bool IsCumulativePeriod(const PeriodRow& row, const QList<PeriodRow>& periodsOfCycle);
// The periods of the row's cycle (other than the row itself) that share a day with it, leaving
// out overlaps where either period is cumulative: those are meant to overlap.
QList<PeriodRow> OverlappingPeriods(const PeriodRow& row, const QList<PeriodRow>& existing);
// OverlappingPeriods of each of `rows` within `calendar`, which holds every period once by cycle
// and number, `rows` among them; the same lists in the calendar's order, found after one sort
// instead of by comparing every pair (a calendar file can hold tens of thousands of periods).
QList<QList<PeriodRow>> OverlapsInCalendar(const QList<PeriodRow>& rows, const QList<PeriodRow>& calendar);
// What a period overlaps, in a sentence; the question asked before such a period is saved.
QString OverlapDescription(const PeriodRow& row, const QList<PeriodRow>& overlapped);
QString OverlapQuestion(const PeriodRow& row, const QList<PeriodRow>& overlapped);

// Deleting a period: refused for the current period; to be confirmed when transactions are
// dated in it.
QString CurrentPeriodDeleteMessage();
QString DeletePeriodQuestion(const PeriodRow& row, int transactionCount);

class Tdm;

// "OK" of the period window: the first broken rule is shown as a warning, a period sharing days
// with others is saved only when the person agrees, then the row is written (a store error is
// shown). `field` tells where the cursor goes when nothing was saved.
struct PeriodSaveResult {
    bool saved = false;
    PeriodField field = PeriodField::None;
};
PeriodSaveResult SavePeriodChecked(Tdm& dm, const PeriodRow& row, bool isNew);
// "Delete": refused for the current period, confirmed when transactions are dated within it;
// true when the period was deleted.
bool DeletePeriodChecked(Tdm& dm, const PeriodRow& row);
