/*
 * Measures what each contributor has given a committee within a limit window and compares that
 * total with the caps in LIMITS. readContext gathers, once per check, the filer, the committee's
 * ORGS row, the current cycle and the window. The window's start may reach back over a candidate's
 * term, and its end is the day after the cycle's last period. contributorTotal sums one name's
 * rows as money, LimitAmount picks the cap column by office level and clean-elections status, and
 * checkWith compares the two for the entry window. CheckLimitViolations and ContributorsOverCap
 * instead total every class's names in one grouped statement.
 */
#include "core/limits/limits.h"

#include <QDateTime>
#include <QVariant>
#include <QtMath>
#include <algorithm>

#include "store/db_error.h"
#include "store/helpers.h"
#include "store/opt_data.h"
#include "store/sql_text.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// The date an empty date field stands for; as a lower bound it admits every row, as an upper
// bound none.
const QDate kZeroDate(1899, 12, 30);

// An invalid date becomes kZeroDate at midnight, so the bound is always a valid QDateTime.
QDateTime boundTime(const QDate& date) { return QDateTime(date.isValid() ? date : kZeroDate, QTime(0, 0)); }

// A null column reads as 0, so a missing type, year or office behaves like an unset one.
int intOrZero(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

// The step between a candidate's election years. A missing office, an empty or a non-positive
// term counts as 2 (a non-positive step would never reach the current cycle).
int officeTermOf(Tdm& dm, int officeId) {
    const int term = LookupTerm(dm, officeId);
    return term > 0 ? term : 2;
}

// min over no rows is null in SQL, so a cycle without periods gives an invalid date.
QDate firstBeginDate(Tdm& dm, int cycle) {
    return dm.queryValue(QStringLiteral("select min(BEGINDATE) from PERIODS where CYCLE = %1").arg(cycle))
        .toDate();
}

// The class a check counts: which names and which income account.
struct ClassRule {
    int contributionType;
    int incomeAccount;
    QString nameCondition;  // on NAMELIST n; an empty USER4 counts as "not FAM" / "not SPAC"
};

// Individuals are name type 1 counted on account 210; PACs and Super PACs are name type 2 on
// account 220, split by a USER4 of 'SPAC'. coalesce lets a null USER4 pass the not-'FAM' and
// not-'SPAC' tests. SuperPAC, and any value the switch does not list, reaches the return after it.
ClassRule ruleOf(ContributorClass c) {
    switch (c) {
    case ContributorClass::Individual:
        return {kIndividualContributionType, 210,
                QStringLiteral("n.NAMETYPEID = 1 and coalesce(n.USER4, '') <> 'FAM'")};
    case ContributorClass::PAC:
        return {kPACContributionType, 220, QStringLiteral("n.NAMETYPEID = 2 and coalesce(n.USER4, '') <> 'SPAC'")};
    case ContributorClass::SuperPAC:
        break;
    }
    return {kSuperPACContributionType, 220, QStringLiteral("n.NAMETYPEID = 2 and n.USER4 = 'SPAC'")};
}

// What one check run needs to know once: the committee, the window and the cycle.
struct LimitContext {
    QString filerId;
    LimitCommittee committee;
    int cycle = 0;
    QDate start;
    QDate end;
};

// LimitWindowStart reads the committee again on its own. The window is computed for the current
// cycle taken from the options.
LimitContext readContext(const Book& book) {
    Tdm& dm = book.dm();
    LimitContext c;
    c.filerId = book.filerId();
    c.committee = ReadLimitCommittee(book);
    c.cycle = dm.opt().CurrentCycle;
    c.start = LimitWindowStart(book, c.cycle);
    c.end = LimitWindowEnd(dm, c.cycle);
    return c;
}

// The window as a condition on TRANSACT t; its bounds are the placeholders :WSTART and :WEND.
const QString kWindowCondition = QStringLiteral("t.TRANSDATE >= :WSTART and t.TRANSDATE < :WEND");

// Binds the QDate itself, not the QDateTime from boundTime that classTotals uses. An invalid bound
// becomes kZeroDate.
void bindWindow(Statement& q, const LimitContext& c) {
    q.bind(QStringLiteral(":WSTART"), c.start.isValid() ? c.start : kZeroDate);
    q.bind(QStringLiteral(":WEND"), c.end.isValid() ? c.end : kZeroDate);
}

// Received less refunded within the window, summed as money row by row.
Currency contributorTotal(Tdm& dm, const LimitContext& c, const ClassRule& rule, int nameId) {
    // A row counts only in one of two directions: CREDITACCOUNTID 100 with DEBITACCOUNTID equal to
    // the class's income account or 500, or the two swapped. The joined name condition makes a
    // name outside the class total nothing.
    const QString sql =
        QStringLiteral(
            "select t.AMOUNT, t.CREDITACCOUNTID from TRANSACT t\n"
            "join NAMELIST n on n.FILERID = t.FILERID and n.NAMEID = t.NAMEID\n"
            "where t.FILERID = :FILERID and t.NAMEID = :NAMEID\n"
            "and %1\n"
            "and %2\n"
            "and ((t.CREDITACCOUNTID = 100 and t.DEBITACCOUNTID in (%3, 500))\n"
            "  or (t.CREDITACCOUNTID in (%3, 500) and t.DEBITACCOUNTID = 100))")
            .arg(kWindowCondition, rule.nameCondition, QString::number(rule.incomeAccount));
    Statement q(dm, sql);
    q.bind(QStringLiteral(":FILERID"), c.filerId).bind(QStringLiteral(":NAMEID"), nameId);
    bindWindow(q, c);
    q.run();
    Currency received;
    Currency refunded;
    // Example: rows of 500.00 and 300.00 with CREDITACCOUNTID 100 and one row of 100.00 the other
    // way give 800.00 − 100.00 = 700.00.
    while (q.next()) {
        const Currency amount = q.amount(0);
        if (q.integer(1) == 100)
            received += amount;
        else refunded += amount;
    }
    return received - refunded;
}

// Example: with a cap of 6,750, 6,000 given so far and 1,000 to add, the total is 7,000, cap >=
// total fails, the excess is 250 and the result is false. A total exactly at the cap passes. A cap
// missing from LIMITS comes back as Currency().
bool checkWith(Tdm& dm, const LimitContext& c, ContributorClass cls, int nameId, Currency amountToAdd,
               Currency* excess) {
    const ClassRule rule = ruleOf(cls);
    const Currency total = contributorTotal(dm, c, rule, nameId) + amountToAdd;
    const Currency cap = LimitAmount(dm, c.cycle, rule.contributionType, c.committee.cleanElections,
                                     OfficeLevelOf(c.committee.candOfficeId));
    const bool within = cap >= total;
    if (excess) *excess = within ? Currency() : total - cap;
    return within;
}

// Reads the committee, cycle and window again on every call rather than keeping them.
bool checkOne(const Book& book, ContributorClass cls, int nameId, Currency amountToAdd, Currency* excess) {
    Tdm& dm = book.dm();
    return checkWith(dm, readContext(book), cls, nameId, amountToAdd, excess);
}

struct ClassTotal {
    int nameId;
    QString name;
    Currency total;  // received less refunded within the window
};

// Every name of each class with a transaction in the window, with its total, in one statement:
// the window's rows are read once and summed by name (a sum per class, over that class's income
// account), then joined to the names; the class is the first of `conditions` (fixed texts on
// NAMELIST n, one per rule) the name meets. Each list is in name order. A name whose USER4 is
// empty is left out: the entry check counts it, the committee-wide list never did.
QList<QList<ClassTotal>> classTotals(Tdm& dm, const LimitContext& c, const QList<ClassRule>& rules,
                                     const QStringList& conditions) {
    // The same amount expression is used in every class's sum and is read back with exactAmount.
    const QString amount = ExactAmountSql(QStringLiteral("t.AMOUNT"));
    QStringList sums, whens;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        // There is one TOTALi column per rule. A row adds its amount when CREDITACCOUNTID is 100
        // and DEBITACCOUNTID is the rule's income account or 500, subtracts it when the two are
        // swapped, and adds 0 otherwise, so every grouped name has a total under every rule.
        sums << QStringLiteral("sum(case\n"
                               "    when t.CREDITACCOUNTID = 100 and t.DEBITACCOUNTID in (%2, 500) then %1\n"
                               "    when t.CREDITACCOUNTID in (%2, 500) and t.DEBITACCOUNTID = 100 then -%1\n"
                               "    else 0 end) as TOTAL%3")
                    .arg(amount)
                    .arg(rules.at(i).incomeAccount)
                    .arg(i);
        // The case picks the first condition the name meets, so the order of the rules decides a
        // name that meets more than one.
        whens << QStringLiteral("when %1 then %2").arg(conditions.at(i)).arg(i);
    }
    // s.* lists the TOTAL columns first and SUMMEDNAME last, so rule i's total sits at column 3 +
    // i. In SQL a null USER4 also fails USER4 <> '', so names without USER4 are left out along
    // with empty ones.
    Statement q(dm, QStringLiteral("select n.NAMEID, n.NAME, case %1 end, s.* from (\n"
                                   "  select %2, t.NAMEID as SUMMEDNAME\n"
                                   "  from TRANSACT t\n"
                                   "  where t.FILERID = :FILERID and t.TRANSDATE >= :START and t.TRANSDATE < :END\n"
                                   "  group by t.NAMEID) s\n"
                                   "join NAMELIST n on n.FILERID = :NAMEFILERID and n.NAMEID = s.SUMMEDNAME\n"
                                   "where ((%3)) and n.USER4 <> ''\n"
                                   "order by n.NAME, n.NAMEID")
                        .arg(whens.join(QLatin1Char(' ')), sums.join(QStringLiteral(", ")),
                             conditions.join(QStringLiteral(") or ("))));
    // Both window bounds go through boundTime, so an invalid end becomes kZeroDate and no row is
    // below it. The filer is bound twice because the statement uses two placeholders for it.
    q.bind(QStringLiteral(":FILERID"), c.filerId)
        .bind(QStringLiteral(":START"), boundTime(c.start))
        .bind(QStringLiteral(":END"), boundTime(c.end))
        .bind(QStringLiteral(":NAMEFILERID"), c.filerId)
        .run();
    QList<QList<ClassTotal>> out(rules.size());
    while (q.next()) {
        // A name with no class index is skipped; within each list, rows keep the statement's name
        // order.
        if (q.isNull(2)) continue;
        const int i = q.integer(2);
        out[i].append({q.integer(0), q.text(1), q.exactAmount(3 + i)});
    }
    return out;
}

}  // namespace

// Example: 1500 is Local, 2500 Statewide and 3500 Legislative; 0 or 4000 is Other.
OfficeLevel OfficeLevelOf(int candOfficeId) {
    if (candOfficeId >= 1000 && candOfficeId <= 1999) return OfficeLevel::Local;
    if (candOfficeId >= 2000 && candOfficeId <= 2999) return OfficeLevel::Statewide;
    if (candOfficeId >= 3000 && candOfficeId <= 3999) return OfficeLevel::Legislative;
    return OfficeLevel::Other;
}

LimitCommittee ReadLimitCommittee(const Book& book) {
    Tdm& dm = book.dm();
    LimitCommittee c;
    Statement q(dm,
                QStringLiteral("select COMMITTEETYPEID, CANDYEAR, CANDOFFICEID, CECDATE from ORGS "
                               "where FILERID = :FILERID"));
    // Without an ORGS row for the filer, the default LimitCommittee is returned.
    if (!q.bind(QStringLiteral(":FILERID"), book.filerId()).run().next()) return c;
    c.committeeTypeId = intOrZero(q.value(0));
    c.candYear = intOrZero(q.value(1));
    c.candOfficeId = intOrZero(q.value(2));
    // Clean-elections status depends only on whether CECDATE is set; its value is not used.
    c.cleanElections = !q.value(3).isNull();
    return c;
}

// Only committee types 1, 9 and 11 reach back; other types start at currentCycle. year / 2 * 2
// rounds an odd year down, subtracting term − 2 moves to the first cycle of the term, and the loop
// steps back by whole terms until the cycle is not after currentCycle. Example: candYear 2026,
// term 4 and current 2024 give 2026 − 4 + 2 = 2024; candYear 2030 gives 2028, then 2024.
QDate LimitWindowStart(const Book& book, int currentCycle) {
    Tdm& dm = book.dm();
    const LimitCommittee c = ReadLimitCommittee(book);
    int cycle = currentCycle;
    if (c.committeeTypeId == 1 || c.committeeTypeId == 9 || c.committeeTypeId == 11) {
        const int year = c.candYear != 0 ? c.candYear : currentCycle;
        const int term = officeTermOf(dm, c.candOfficeId);
        cycle = year / 2 * 2 - term + 2;
        while (cycle > currentCycle) cycle -= term;
    }
    return firstBeginDate(dm, cycle);
}

// The window end is exclusive: periods ending 12/31/2024 give 01/01/2025. A cycle with no periods
// gives an invalid date, which LimitCheckCanRun treats as not runnable.
QDate LimitWindowEnd(Tdm& dm, int currentCycle) {
    const QDate last =
        dm.queryValue(QStringLiteral("select max(ENDDATE) from PERIODS where CYCLE = %1").arg(currentCycle)).toDate();
    return last.isValid() ? last.addDays(1) : QDate();
}

// LOCALLIMIT is the default, used for both the Local and Other levels. Clean elections change only
// the statewide and legislative columns. Cycle and type are formatted into the SQL as numbers.
Currency LimitAmount(Tdm& dm, int cycle, int contributionType, bool cleanElections, OfficeLevel level) {
    QString column = QStringLiteral("LOCALLIMIT");
    if (level == OfficeLevel::Statewide)
        column = cleanElections ? QStringLiteral("CCECSTATEWIDELIMIT") : QStringLiteral("STATEWIDELIMIT");
    if (level == OfficeLevel::Legislative)
        column = cleanElections ? QStringLiteral("CCECLEGLIMIT") : QStringLiteral("LEGLIMIT");
    const QVariant v = dm.queryValue(QStringLiteral("select %1 from LIMITS where CYCLE = %2 and CONTRIBUTIONTYPE = %3")
                                         .arg(column)
                                         .arg(cycle)
                                         .arg(contributionType));
    // No LIMITS row, or a null cap, gives Currency().
    if (v.isNull()) return {};
    // The caps are whole dollars.
    return Currency::fromDollars(qRound64(v.toDouble()));
}

bool CheckIndividualLimit(const Book& book, int nameId, Currency amountToAdd, Currency* excess) {
    return checkOne(book, ContributorClass::Individual, nameId, amountToAdd, excess);
}

bool CheckPACLimit(const Book& book, int nameId, Currency amountToAdd, Currency* excess) {
    return checkOne(book, ContributorClass::PAC, nameId, amountToAdd, excess);
}

bool CheckSuperPACLimit(const Book& book, int nameId, Currency amountToAdd, Currency* excess) {
    return checkOne(book, ContributorClass::SuperPAC, nameId, amountToAdd, excess);
}

// Only a USER4 of exactly 'SPAC' makes a Super PAC; any other value counts as a PAC.
ContributorClass CommitteeContributorClass(const Book& book, int nameId) {
    Tdm& dm = book.dm();
    Statement q(dm, QStringLiteral("select USER4 from NAMELIST where FILERID = :FILERID and NAMEID = :NAMEID"));
    const QString user4 =
        q.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":NAMEID"), nameId).single().toString();
    return user4 == QLatin1String("SPAC") ? ContributorClass::SuperPAC : ContributorClass::PAC;
}

bool CheckCommitteeLimit(const Book& book, int nameId, Currency amountToAdd, Currency* excess) {
    if (CommitteeContributorClass(book, nameId) == ContributorClass::SuperPAC)
        return CheckSuperPACLimit(book, nameId, amountToAdd, excess);
    return CheckPACLimit(book, nameId, amountToAdd, excess);
}

// given is what the window already holds, without the amount being entered. The cap and window
// come from a fresh readContext.
LimitStanding ContributorStanding(const Book& book, ContributorClass cls, int nameId) {
    Tdm& dm = book.dm();
    const LimitContext c = readContext(book);
    const ClassRule rule = ruleOf(cls);
    LimitStanding s;
    s.cap = LimitAmount(dm, c.cycle, rule.contributionType, c.committee.cleanElections,
                        OfficeLevelOf(c.committee.candOfficeId));
    s.given = contributorTotal(dm, c, rule, nameId);
    s.windowStart = c.start;
    s.windowEnd = c.end;
    return s;
}

// windowEnd is exclusive, so one day is taken off to show the last day counted. When only the
// start is known, no window is shown. A mostAccepted below Currency() is shown as Currency().
QString LimitStandingText(const LimitStanding& standing, Currency mostAccepted) {
    const QString format = QStringLiteral("MM/dd/yyyy");
    QString window;
    if (standing.windowStart.isValid() && standing.windowEnd.isValid())
        window = QStringLiteral(" (%1 to %2)").arg(standing.windowStart.toString(format),
                                                  standing.windowEnd.addDays(-1).toString(format));
    else if (standing.windowEnd.isValid())
        window = QStringLiteral(" (up to %1)").arg(standing.windowEnd.addDays(-1).toString(format));
    return QStringLiteral("Cap that applies: ") + standing.cap.formatted() +
           QStringLiteral("\nGiven so far in the limit window") + window + QStringLiteral(": ") +
           standing.given.formatted() + QStringLiteral("\nMost that can still be accepted: ") +
           std::max(mostAccepted, Currency()).formatted();
}

// Only committee type 1 gets the warning, and the DisableOverlimitWarning option turns it off
// entirely.
bool OverlimitWarningApplies(const Book& book) {
    Tdm& dm = book.dm();
    if (dm.opt().DisableOverlimitWarning) return false;
    return ReadLimitCommittee(book).committeeTypeId == 1;
}

// Needs a positive current cycle and at least one period end in it; otherwise the window end would
// be invalid.
bool LimitCheckCanRun(Tdm& dm) {
    const int cycle = dm.opt().CurrentCycle;
    return cycle > 0 && LimitWindowEnd(dm, cycle).isValid();
}

QString LimitCheckNotRunText() {
    return QStringLiteral("No current period is set: the limits were not checked. Choose one with File > Set current "
                          "period.");
}

// Reports through the callback, with headings and violations on the log line and progress on the
// status line. Returns true when any name of any class is over its cap.
bool CheckLimitViolations(const Book& book, const LimitReport& report) {
    Tdm& dm = book.dm();
    // A check over no window would find nothing and pass for a clean result.
    if (!LimitCheckCanRun(dm)) {
        report(kLimitLogLine, LimitTone::Violation, LimitCheckNotRunText());
        return false;
    }
    // One transaction for the whole check, so that every class is counted at the same moment;
    // it writes nothing.
    UnitOfWork reading(dm);
    const LimitContext c = readContext(book);
    bool found = false;

    // listCondition differs from ClassRule.nameCondition because it has no coalesce; in SQL a null
    // USER4 fails n.USER4 <> 'FAM'.
    struct Pass {
        ContributorClass cls;
        const char* heading;
        QString listCondition;
        const char* violation;
        bool countFirst;  // status "Scanning: (i of n) name" rather than "Scanning: name (i of n)"
    };
    const Pass passes[] = {
        {ContributorClass::Individual, "Checking individual contribution limits",
         QStringLiteral("n.NAMETYPEID = 1 and n.USER4 <> 'FAM'"), "Individual Contribution Limit Violation: ", true},
        {ContributorClass::PAC, "Checking PAC contribution limits",
         QStringLiteral("n.NAMETYPEID = 2 and n.USER4 <> 'SPAC'"), "PAC Contribution Limit Violation: ", false},
        {ContributorClass::SuperPAC, "Checking Super PAC contribution limits",
         QStringLiteral("n.NAMETYPEID = 2 and n.USER4 = 'SPAC'"), "Super PAC Contribution Limit Violation: ", false},
    };

    QList<ClassRule> rules;
    QStringList conditions;
    for (const Pass& pass : passes) {
        rules << ruleOf(pass.cls);
        conditions << pass.listCondition;
    }
    // One statement totals all three classes; byClass[p] holds the names of passes[p] in name
    // order.
    const QList<QList<ClassTotal>> byClass = classTotals(dm, c, rules, conditions);
    for (qsizetype p = 0; p < qsizetype(std::size(passes)); ++p) {
        const Pass& pass = passes[p];
        report(kLimitLogLine, LimitTone::Plain, QString::fromLatin1(pass.heading));
        const ClassRule& rule = rules.at(p);
        const Currency cap = LimitAmount(dm, c.cycle, rule.contributionType, c.committee.cleanElections,
                                         OfficeLevelOf(c.committee.candOfficeId));
        const QList<ClassTotal>& totals = byClass.at(p);
        // Example: the third of twelve names reads "Scanning: (3 of 12) name" for individuals and
        // "Scanning: name (3 of 12)" for the other classes.
        const QString count = QStringLiteral(" of %1)").arg(totals.size());
        for (qsizetype i = 0; i < totals.size(); ++i) {
            const ClassTotal& n = totals.at(i);
            const QString position = QStringLiteral("(") + QString::number(i + 1) + count;
            report(kLimitStatusLine, LimitTone::Plain,
                   pass.countFirst ? QStringLiteral("Scanning: ") + position + QLatin1Char(' ') + n.name
                                   : QStringLiteral("Scanning: ") + n.name + QLatin1Char(' ') + position);
            // A total equal to the cap is not a violation, matching checkWith.
            if (n.total > cap) {
                report(kLimitLogLine, LimitTone::Violation, QString::fromLatin1(pass.violation) + n.name + QLatin1Char(' ') +
                                               (n.total - cap).formattedPlain() + QStringLiteral(" over the cap"));
                found = true;
            }
        }
    }
    // The reading transaction is committed before the closing lines, which only report.
    reading.commit();

    // An empty status line follows the last "Scanning" line.
    report(kLimitStatusLine, LimitTone::Plain, QString());
    if (!found) report(kLimitLogLine, LimitTone::AllClear, QStringLiteral("No limit violations found"));
    report(kLimitLogLine, LimitTone::Plain, QString());
    report(kLimitLogLine, LimitTone::Plain,
           QStringLiteral("The limit checks are the baseline limits established by statute and may not account for "
                          "special circumstances of the contributions.  It is the committee's treasurer who must make "
                          "the final determination if a limit is exceeded."));
    return found;
}

AppliedLimits ReadAppliedLimits(const Book& book) {
    Tdm& dm = book.dm();
    AppliedLimits a;
    // A book with no filer, or a committee other than type 1, gets applies false, and
    // AppliedLimitsNote returns no note for it.
    if (book.filerId().isEmpty()) return a;
    const LimitCommittee c = ReadLimitCommittee(book);
    if (c.committeeTypeId != 1) return a;
    a.applies = true;
    a.cycle = dm.opt().CurrentCycle;
    a.level = OfficeLevelOf(c.candOfficeId);
    a.cleanElections = c.cleanElections;
    return a;
}

QString AppliedLimitsNote(const AppliedLimits& applied) {
    if (!applied.applies) return {};
    // The Other level falls back to the local caps, as it does in LimitAmount.
    const char* column = "Local";
    if (applied.level == OfficeLevel::Legislative) column = "Legislative";
    if (applied.level == OfficeLevel::Statewide) column = "Statewide";
    QString note = QStringLiteral("Marked: the %1 caps of cycle %2, which apply to this committee.")
                       .arg(QLatin1String(column))
                       .arg(applied.cycle);
    // The clean-elections caps are kept in columns of their own, which this list does not show.
    if (applied.cleanElections && applied.level != OfficeLevel::Local && applied.level != OfficeLevel::Other)
        note += QStringLiteral(" The committee takes part in clean elections: its own caps for this office "
                               "apply instead.");
    return note;
}

QList<LimitRow> ReadLimits(Tdm& dm) {
    // Rows come newest cycle first, then by contribution type. Columns are found by name, so their
    // order in the table does not matter.
    Statement q(dm, QStringLiteral("select * from Limits order by Cycle desc, ContributionType"));
    q.run();
    const int cDescription = q.column(QStringLiteral("DESCRIPTION"));
    const int cLocal = q.column(QStringLiteral("LOCALLIMIT"));
    const int cLegislative = q.column(QStringLiteral("LEGLIMIT"));
    const int cStatewide = q.column(QStringLiteral("STATEWIDELIMIT"));
    const int cCycle = q.column(QStringLiteral("CYCLE"));
    const int cStatutes = q.column(QStringLiteral("STATUTES"));
    const int cType = q.column(QStringLiteral("CONTRIBUTIONTYPE"));
    const int cRevised = q.column(QStringLiteral("REVISEDDATE"));
    const int cCcecLegislative = q.column(QStringLiteral("CCECLEGLIMIT"));
    const int cCcecStatewide = q.column(QStringLiteral("CCECSTATEWIDELIMIT"));
    // A null cap stays nullopt, which CheckLimit refuses when the row is saved.
    auto amount = [](const QVariant& v) -> std::optional<Currency> {
        if (v.isNull()) return std::nullopt;
        return Currency::fromVariant(v);
    };
    QList<LimitRow> rows;
    while (q.next()) {
        LimitRow row;
        row.description = q.text(cDescription);
        row.localLimit = amount(q.value(cLocal));
        row.legislativeLimit = amount(q.value(cLegislative));
        row.statewideLimit = amount(q.value(cStatewide));
        row.cycle = q.integer(cCycle);
        row.statutes = q.text(cStatutes);
        row.contributionType = q.integer(cType);
        row.revisedDate = q.value(cRevised).toDate();
        row.ccecLegislativeLimit = amount(q.value(cCcecLegislative));
        row.ccecStatewideLimit = amount(q.value(cCcecStatewide));
        rows.append(row);
    }
    return rows;
}

// Unlike the entry check, the cycle is a parameter and the window is computed for it. Committees
// other than type 1 get an empty list.
QList<ContributorOverCap> ContributorsOverCap(const Book& book, int cycle) {
    Tdm& dm = book.dm();
    LimitContext c;
    c.filerId = book.filerId();
    c.committee = ReadLimitCommittee(book);
    QList<ContributorOverCap> out;
    if (c.committee.committeeTypeId != 1) return out;
    c.cycle = cycle;
    c.start = LimitWindowStart(book, cycle);
    c.end = LimitWindowEnd(dm, cycle);
    const QString amount = ExactAmountSql(QStringLiteral("t.AMOUNT"));
    // Every class in one statement: the window's rows are read once and summed by name before
    // the names are joined, each class's total over the rows contributorTotal() adds up for it
    // (null when the name has none), the class by the name conditions of the classes.
    const ContributorClass classes[] = {ContributorClass::Individual, ContributorClass::PAC, ContributorClass::SuperPAC};
    QStringList sums, whens, conditions;
    QList<Currency> caps;
    for (int i = 0; i < 3; ++i) {
        const ClassRule rule = ruleOf(classes[i]);
        caps << LimitAmount(dm, c.cycle, rule.contributionType, c.committee.cleanElections,
                            OfficeLevelOf(c.committee.candOfficeId));
        // There is no else branch, so a name with no rows for this class gets a null TOTALi rather
        // than zero; the loop below skips it.
        sums << QStringLiteral("sum(case when t.CREDITACCOUNTID = 100 and t.DEBITACCOUNTID in (%2, 500) then %1 "
                               "when t.CREDITACCOUNTID in (%2, 500) and t.DEBITACCOUNTID = 100 then -%1 end) as TOTAL%3")
                    .arg(amount)
                    .arg(rule.incomeAccount)
                    .arg(i);
        whens << QStringLiteral("when %1 then %2").arg(rule.nameCondition).arg(i);
        conditions << QLatin1Char('(') + rule.nameCondition + QLatin1Char(')');
    }
    // The inner where keeps only rows between account 100 and accounts 210, 220 or 500, the
    // accounts the class sums use. The outer where keeps names that meet any class condition.
    Statement q(dm, QStringLiteral("select n.NAMEID, n.NAME, case %1 end, s.TOTAL0, s.TOTAL1, s.TOTAL2 from (\n"
                                   "  select t.NAMEID, %2 from TRANSACT t\n"
                                   "  where t.FILERID = :FILERID and %3\n"
                                   "  and ((t.CREDITACCOUNTID = 100 and t.DEBITACCOUNTID in (210, 220, 500))\n"
                                   "    or (t.CREDITACCOUNTID in (210, 220, 500) and t.DEBITACCOUNTID = 100))\n"
                                   "  group by t.NAMEID) s\n"
                                   "join NAMELIST n on n.FILERID = :NAMEFILERID and n.NAMEID = s.NAMEID\n"
                                   "where %4")
                        .arg(whens.join(QLatin1Char(' ')), sums.join(QStringLiteral(", ")), kWindowCondition,
                             conditions.join(QStringLiteral(" or "))));
    q.bind(QStringLiteral(":FILERID"), c.filerId);
    q.bind(QStringLiteral(":NAMEFILERID"), c.filerId);
    bindWindow(q, c);
    q.run();
    while (q.next()) {
        if (q.isNull(2)) continue;
        const int i = q.integer(2);
        // A name whose own class has no rows is skipped; its totals under the other classes are
        // ignored.
        if (q.isNull(3 + i)) continue;
        const Currency total = q.exactAmount(3 + i);
        // Only totals strictly above the cap are listed.
        if (caps.at(i) >= total) continue;
        out.append({q.integer(0), q.text(1), classes[i], total, caps.at(i)});
    }
    // The statement has no order by, so the list is sorted here, by name and then by NAMEID for
    // equal names.
    std::sort(out.begin(), out.end(), [](const ContributorOverCap& a, const ContributorOverCap& b) {
        return a.name != b.name ? a.name < b.name : a.nameId < b.nameId;
    });
    return out;
}
