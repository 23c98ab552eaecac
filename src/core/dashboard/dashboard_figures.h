#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "core/committee/book.h"
#include "core/limits/limits.h"
#include "store/currency.h"
#include "store/periods.h"

class Tdm;

// The committee at a glance: what the dashboard draws and `ledra-cli dashboard` prints, read by
// one routine in a few grouped statements. The cash figures are those of the cash register
// (account 100), the receipts and disbursements those of the report's equity summary, the
// contributors' totals and caps those of the limit check, the bills those of the report's line
// of outstanding bills.

// Cash on hand (account 100) at the end of one day.
struct CashDay {
    QDate day;
    Currency balance;
};

// One reporting period of the cycle with what the report of its dates prints as "5c. Total
// Receipts" and "6b. Total Disbursements" (This Period).
struct PeriodFigures {
    PeriodRow period;
    Currency receipts;
    Currency disbursements;
};

// A contributor of the limit window: received less refunded, in the accounts of their class.
struct ContributorFigures {
    int nameId = 0;
    QString name;
    ContributorClass contributorClass = ContributorClass::Individual;
    Currency total;
    // The cap of the class; none when the caps are not checked for the committee (only
    // candidate committees have them).
    std::optional<Currency> cap;

    // What the cap still allows (negative when over it); none without a cap.
    std::optional<Currency> capLeft() const;
    bool overCap() const { return cap && total > *cap; }
    // Within 10 % of the cap, at it included, and not over it.
    bool nearCap() const;
};

// The next filing deadline: the first period, by its last filing day, whose filing window has not
// closed and that has no accepted filing.
struct FilingDeadline {
    bool found = false;
    PeriodRow period;
    QDate lastFilingDay;  // ENDFILINGDATE - 1
    int daysLeft = 0;     // from the day of the figures to the last filing day (0: file today)
    // Whether the period's filing is known to be missing; none while filings are not recorded.
    std::optional<bool> filed;
    bool filingOpen = false;  // the filing window has begun
    // Red on the dashboard: a week or less left.
    bool urgent() const { return found && daysLeft <= 7; }
};

struct BillsFigures {
    // Bills dated up to the day of the figures less what was paid or credited on them up to it:
    // the report's line "14" To Date for a report ending that day.
    Currency outstanding;
    int unpaidCount = 0;  // bills with a balance above 0
    // The earliest-dated bill with a balance above 0.
    bool hasOldest = false;
    int oldestTransId = 0;
    QDate oldestDate;
    QString oldestName;
    Currency oldestBalance;
};

struct DashboardFigures {
    QString filerId;
    int cycle = 0;
    QDate today;       // the day the figures are for
    QDate cycleBegin;  // invalid when the cycle has no periods
    QDate cycleEnd;
    // One entry per day from the cycle's first day through today (through the cycle's last day
    // once it is over); empty when the cycle has no periods or has not begun.
    QList<CashDay> cash;
    // Cash at the end of today: the cash register's running balance after its last row dated up to
    // today.
    Currency cashNow;
    // The cycle's periods (those the report selection offers), by begin date, without the
    // cumulative ones (a period holding another period whole).
    QList<PeriodFigures> periods;
    int currentPeriod = -1;  // index into periods of the period holding today; -1 for none
    bool capsApply = false;  // a candidate committee: its contributors have caps
    QList<ContributorFigures> topContributors;  // the ten largest, largest first
    QList<ContributorFigures> nearOrOverCap;    // over the cap first, then by how little is left
    FilingDeadline deadline;
    BillsFigures bills;
};

// How many contributors the dashboard shows as the largest.
constexpr int kDashboardTopContributors = 10;

// The figures of the committee for `cycle` as of `today`. Throws DbError.
DashboardFigures ReadDashboardFigures(const Book& book, int cycle, const QDate& today);

// The cycle the dashboard shows: `preferred` when it has periods, else the cycle of the period
// holding today, else the latest cycle with periods; 0 when there are no periods at all.
int DashboardCycle(Tdm& dm, int preferred, const QDate& today);

// The deadline rule over the periods given, for the committee, as of `today`.
FilingDeadline NextFilingDeadline(const Book& book, const QList<PeriodRow>& periods, const QDate& today);

// Whether the committee's report of the period was filed and accepted (a FILINGS row). The
// deadline rule skips a period only when this says true. Throws DbError.
std::optional<bool> HasAcceptedFiling(const Book& book, int cycle, int periodId);

// The figures as `ledra-cli dashboard` prints them, one "key: value" line each.
QString DashboardFiguresText(const DashboardFigures& f);
