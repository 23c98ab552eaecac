#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <functional>

#include "core/committee/book.h"
#include "store/currency.h"

class Tdm;

// Contribution caps of the statutes and the checks of contributors against them. Every routine
// that takes a Book works on its committee, with the current cycle of the preferences,
// and reads the database afresh. Database failures throw DbError.

// The CONTRIBUTIONTYPE of the LIMITS row each contributor class is checked against.
constexpr int kIndividualContributionType = 1;
constexpr int kPACContributionType = 2;
constexpr int kSuperPACContributionType = 3;

enum class ContributorClass {
    Individual,  // NAMETYPEID 1, USER4 not "FAM"; accounts 210 and 500
    PAC,         // NAMETYPEID 2, USER4 not "SPAC"; accounts 220 and 500
    SuperPAC,    // NAMETYPEID 2, USER4 "SPAC"; accounts 220 and 500
};

// Which column of LIMITS applies to the committee's office.
enum class OfficeLevel { Other, Local, Statewide, Legislative };

// 1000-1999 local, 2000-2999 statewide, 3000-3999 legislative, anything else (0 for none) other.
OfficeLevel OfficeLevelOf(int candOfficeId);

// What the checks need of the committee's ORGS row; zeros when the committee is not stored.
struct LimitCommittee {
    int committeeTypeId = 0;
    int candYear = 0;      // 0: empty
    int candOfficeId = 0;  // 0: empty
    bool cleanElections = false;  // CECDATE is set
};
LimitCommittee ReadLimitCommittee(const Book& book);

// First day of the limit window for the current cycle; an invalid date when the cycle the
// window starts in has no periods (then nothing bounds the window from below).
QDate LimitWindowStart(const Book& book, int currentCycle);
// The day after the last period of the current cycle; invalid when the cycle has no periods
// (then nothing is counted). Transactions count when start <= TRANSDATE < end.
QDate LimitWindowEnd(Tdm& dm, int currentCycle);

// The cap for a cycle, contribution type, clean-elections participation and office level;
// 0 when the row or the column is missing.
Currency LimitAmount(Tdm& dm, int cycle, int contributionType, bool cleanElections, OfficeLevel level);

// Whether the contributor stays within the cap once `amountToAdd` is added to what the committee
// received from them (less refunds) in the limit window. When not, `excess` (if given) receives
// the amount over the cap; otherwise 0.
bool CheckIndividualLimit(const Book& book, int nameId, Currency amountToAdd, Currency* excess = nullptr);
bool CheckPACLimit(const Book& book, int nameId, Currency amountToAdd, Currency* excess = nullptr);
bool CheckSuperPACLimit(const Book& book, int nameId, Currency amountToAdd, Currency* excess = nullptr);
// A committee contributor: a super PAC when its USER4 is "SPAC", otherwise a PAC.
bool CheckCommitteeLimit(const Book& book, int nameId, Currency amountToAdd, Currency* excess = nullptr);

// Where a contributor stands against the cap of their class.
struct LimitStanding {
    Currency cap;
    Currency given;     // received less refunded within the limit window, before the entry
    QDate windowStart;  // invalid: no lower bound
    QDate windowEnd;    // the day after the window; invalid when the cycle has no periods
};
LimitStanding ContributorStanding(const Book& book, ContributorClass cls, int nameId);
// The class CheckCommitteeLimit checks a committee contributor in: SuperPAC for USER4 "SPAC".
ContributorClass CommitteeContributorClass(const Book& book, int nameId);
// The lines that explain an over-limit refusal: the cap, what was given so far in the limit
// window, and the most that can still be accepted (never below $0.00).
QString LimitStandingText(const LimitStanding& standing, Currency mostAccepted);

// Whether entered contributions are checked against the caps: candidate committees only, unless
// the preference DisableOverlimitWarning is set.
bool OverlimitWarningApplies(const Book& book);

// The report callback of the committee-wide check: kind kLimitLogLine appends `text` as a log
// line of the given tone (an empty text appends an empty line), kind kLimitStatusLine shows it as
// the status line (an empty text clears it). The window gives each tone its colour.
constexpr int kLimitLogLine = 1;
constexpr int kLimitStatusLine = 2;
enum class LimitTone { Plain, Violation, AllClear };
using LimitReport = std::function<void(int kind, LimitTone tone, const QString& text)>;

// Checks every individual, PAC and super PAC with a transaction in the limit window; true when
// any of them is over the cap. Without a cycle to check it says so (LimitCheckNotRunText) as a
// violation-toned line instead of claiming that nothing was found, and answers false.
bool CheckLimitViolations(const Book& book, const LimitReport& report);
// Whether the current cycle of the preferences is one the check can run for (a cycle with
// reporting periods).
bool LimitCheckCanRun(Tdm& dm);
// What the program's check says when it cannot run.
QString LimitCheckNotRunText();

// The cap the committee's contributions are checked against, as the Campaign Limits window
// marks it: the column of its office level in the rows of the current cycle. Set only for a
// candidate committee (the only kind the caps are checked for).
struct AppliedLimits {
    bool applies = false;
    int cycle = 0;
    OfficeLevel level = OfficeLevel::Other;  // Other is shown in the Local column
    bool cleanElections = false;             // its caps are the clean-elections columns
};
AppliedLimits ReadAppliedLimits(const Book& book);
// "Marked: the Legislative caps of cycle 2026, which apply to this committee."
QString AppliedLimitsNote(const AppliedLimits& applied);

// One row of LIMITS; an empty cap is not set.
struct LimitRow {
    QString description;
    std::optional<Currency> localLimit;
    std::optional<Currency> legislativeLimit;
    std::optional<Currency> statewideLimit;
    int cycle = 0;
    QString statutes;
    int contributionType = 0;
    QDate revisedDate;
    std::optional<Currency> ccecLegislativeLimit;
    std::optional<Currency> ccecStatewideLimit;
    bool operator==(const LimitRow&) const = default;
};
// Every cap of every cycle, the latest cycle first ("select * from Limits order by Cycle desc,
// ContributionType"); a failing read throws DbError.
QList<LimitRow> ReadLimits(Tdm& dm);

// A contributor whose total within the limit window of a cycle is over the cap of their class.
struct ContributorOverCap {
    int nameId = 0;
    QString name;
    ContributorClass contributorClass = ContributorClass::Individual;
    Currency total;  // received less refunded within the window
    Currency cap;
    Currency excess() const { return total - cap; }
};
// Every individual, PAC and super PAC of the committee over the cap within the limit window of
// `cycle` (the same window, totals and caps as the per-contributor checks, for all contributors
// at once), by name. Empty for committees whose contributions are not capped (any type but 1).
QList<ContributorOverCap> ContributorsOverCap(const Book& book, int cycle);
