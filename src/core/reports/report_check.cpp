/*
 * Runs the checks of one report before filing and returns them as findings. CheckReport opens one
 * transaction, then Checker::run calls each check in turn (beginning equity, caps, occupation,
 * address, dates, cash, bills, duplicates), each appending to one shared list of findings.
 * SortFindings then orders that list: errors first, then by code, reference kind and ID. Each
 * finding prints as one tab-separated line of code, severity, reference and message, and
 * FindingsTotalLine counts errors and warnings.
 */
#include "core/reports/report_check.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

#include "core/committee/book.h"
#include "core/ledger/bills.h"
#include "core/names/duplicate_names.h"
#include "core/ledger/posting.h"
#include "core/limits/limits.h"
#include "core/reports/filed_reports.h"
#include "core/reports/report_schedules.h"
#include "store/ini_file.h"
#include "store/periods.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// The lower bound of windows that run from the start of the books: cash before the period, and the
// cycle start when the context has none.
const QDate kEarliest(1900, 1, 1);
// Compared after trimming, and spliced unquoted between single quotes in the SQL below.
const QString kMissingValue = QStringLiteral("<missing value>");

// Dates are bound as the start of their day, so "< midnight(end + 1 day)" takes in the whole last
// day.
QDateTime midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
QString day(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }
QString money(Currency c) { return c.formattedPlain(); }

// A text column a person left empty (the restore stores a required empty column as a marker).
bool blank(const QString& text) {
    // A text of spaces alone is blank too.
    const QString t = text.trimmed();
    return t.isEmpty() || t == kMissingValue;
}

// Every finding is built here; rowFinding and nameFinding only fix the reference kind.
ReportFinding finding(const char* code, FindingSeverity severity, ReportFinding::Reference ref, int id,
                      const QString& message) {
    ReportFinding f;
    f.code = QString::fromLatin1(code);
    f.severity = severity;
    f.reference = ref;
    f.id = id;
    f.message = message;
    return f;
}
ReportFinding rowFinding(const char* code, FindingSeverity s, int transId, const QString& message) {
    return finding(code, s, ReportFinding::Reference::Transaction, transId, message);
}
ReportFinding nameFinding(const char* code, FindingSeverity s, int nameId, const QString& message) {
    return finding(code, s, ReportFinding::Reference::Name, nameId, message);
}

// One run of the checks: the committee, the report's dates and the findings so far.
class Checker {
public:
    // endExclusive_ is midnight after the period's last day: a period ending 03/31 gives 04/01
    // 00:00, the exclusive upper bound of the period queries. The committee and context are kept
    // by reference, so they must outlive the checker.
    Checker(const Book& book, const ReportCommittee& committee, const ReportContext& context, const QDate& today)
        : book_(book), dm_(book.dm()), filerId_(book.filerId().trimmed()), committee_(committee), ctx_(context),
          today_(today), endExclusive_(midnight(context.periodEnd.addDays(1))) {}

    // The checks append in this order, but the sort decides the order returned.
    QList<ReportFinding> run() {
        checkBegin();
        checkCap();
        checkOccupation();
        checkAddress();
        checkPeriod();
        checkCash();
        checkBills();
        checkDuplicates();
        SortFindings(out_);
        return out_;
    }

private:
    // Line 5b A against line 7 A of the filing this report follows.
    void checkBegin() {
        // An independent-expenditure filer prints no summary, so it has no beginning equity to
        // compare.
        if (committee_.isIndependentExpenditureFiler()) return;
        // Without an earlier filing there is nothing to compare against.
        const std::optional<FiledReport> last = LastFilingBefore(dm_, filerId_, ctx_.periodBegin);
        if (!last) return;
        // The report's own figure, as it would print.
        const Currency beginning = TLedraReport(dm_, committee_, ctx_).beginningEquity();
        const Currency ending = last->endingEquity();
        if (beginning == ending) return;
        const QString filedOn = day(last->filedAt.date());
        const QString message =
            QStringLiteral("Beginning equity %1 differs from the ending equity %2 of the report filed on %3 "
                           "(receipt %4). A row dated before %3 was added, changed or deleted after filing.")
                .arg(money(beginning), money(ending), filedOn, last->receipt);
        // The rows that can explain the gap: dated up to the filed report's last day, yet modified
        // after it was filed.
        Statement q(dm_, QStringLiteral("SELECT TRANSID, TRANSDATE, MODIFIED_DATE FROM TRANSACT "
                                        "WHERE FILERID = :FILERID AND TRANSDATE < :ENDDATE "
                                        "AND MODIFIED_DATE > :FILEDAT ORDER BY TRANSID"));
        q.bind(QStringLiteral(":FILERID"), filerId_);
        q.bind(QStringLiteral(":ENDDATE"), midnight(last->periodEnd.addDays(1)));
        q.bind(QStringLiteral(":FILEDAT"), last->filedAt);
        q.run();
        // Tells whether any row was found; without one the finding refers to nothing.
        bool named = false;
        while (q.next()) {
            named = true;
            const QDateTime changed = q.value(2).toDateTime();
            // Each such row gets its own error: the shared message plus its date and the day and
            // time it was changed.
            out_.append(rowFinding("BEGIN", FindingSeverity::Error, q.integer(0),
                                   message + QStringLiteral(" This row, dated %1, was entered or changed on %2 %3: "
                                                            "check it, or amend the report filed on %4.")
                                                 .arg(day(q.value(1).toDate()), day(changed.date()),
                                                      changed.time().toString(QStringLiteral("HH:mm")), filedOn)));
        }
        // A deleted row leaves nothing to name.
        if (!named)
            out_.append(finding("BEGIN", FindingSeverity::Error, ReportFinding::Reference::None, 0,
                                message + QStringLiteral(" No row of that time is left to show: a row was deleted. "
                                                         "Enter it again, or amend the report filed on %1.")
                                              .arg(filedOn)));
    }

    // The caps of the report's cycle.
    void checkCap() {
        int cycle = ctx_.cycle;
        // A custom report has cycle 0; the cycle then comes from the period holding its last day,
        // and the check is skipped when there is none.
        if (cycle == 0) cycle = PeriodOfDate(dm_, ctx_.periodEnd).first;
        if (cycle == 0) return;
        // One error per contributor ContributorsOverCap returns, with its total, cap and excess as
        // that function gives them.
        for (const ContributorOverCap& c : ContributorsOverCap(book_, cycle)) {
            out_.append(nameFinding(
                "CAP", FindingSeverity::Error, c.nameId,
                QStringLiteral("%1 has given %2 in the limit window of cycle %3, over the cap of %4 by %5. Refund "
                               "the excess to the contributor.")
                    .arg(c.name.trimmed(), money(c.total))
                    .arg(cycle)
                    .arg(money(c.cap), money(c.excess()))));
        }
    }

    // Individuals of the report above the itemization threshold without occupation or employer.
    void checkOccupation() {
        const Currency threshold = ItemizeThreshold(dm_);
        const QString amount = ExactAmountSql(QStringLiteral("t.AMOUNT"));
        // Nets each individual's cycle rows between account 100 and 210 or 500: rows crediting 100
        // add, the others subtract, so 300 in and 50 back gives 250. Only names with a blank
        // occupation or employer are read, and the HAVING test keeps those with any row in the
        // period, of any accounts.
        Statement q(dm_,
                    QStringLiteral(
                        "SELECT t.NAMEID, MAX(n.NAME), MAX(n.OCCUPATION), MAX(n.EMPLOYER), "
                        "SUM(CASE WHEN t.CREDITACCOUNTID = 100 THEN %1 ELSE -%1 END) FROM TRANSACT t "
                        "JOIN NAMELIST n ON n.FILERID = t.FILERID AND n.NAMEID = t.NAMEID "
                        "WHERE t.FILERID = :FILERID AND n.NAMETYPEID = 1 "
                        "AND t.TRANSDATE >= :CYCLESTART AND t.TRANSDATE < :ENDDATE "
                        "AND ((t.CREDITACCOUNTID = 100 AND t.DEBITACCOUNTID IN (210, 500)) "
                        "  OR (t.DEBITACCOUNTID = 100 AND t.CREDITACCOUNTID IN (210, 500))) "
                        "AND (COALESCE(TRIM(n.OCCUPATION), '') IN ('', '%2') "
                        "  OR COALESCE(TRIM(n.EMPLOYER), '') IN ('', '%2')) "
                        "GROUP BY t.NAMEID "
                        // Asked of each group, not of each of the cycle's rows.
                        "HAVING EXISTS (SELECT 1 FROM TRANSACT r WHERE r.FILERID = :FILERID2 AND r.NAMEID = t.NAMEID "
                        "  AND r.TRANSDATE >= :BEGINDATE AND r.TRANSDATE < :ENDDATE2)")
                        .arg(amount, kMissingValue));
        q.bind(QStringLiteral(":FILERID"), filerId_);
        // With no cycle start the total runs from kEarliest, over the whole book.
        q.bind(QStringLiteral(":CYCLESTART"), midnight(ctx_.cycleStart.isValid() ? ctx_.cycleStart : kEarliest));
        q.bind(QStringLiteral(":ENDDATE"), endExclusive_);
        // The statement uses the filer and end again under second names, each bound on its own.
        q.bind(QStringLiteral(":FILERID2"), filerId_);
        q.bind(QStringLiteral(":BEGINDATE"), midnight(ctx_.periodBegin));
        q.bind(QStringLiteral(":ENDDATE2"), endExclusive_);
        q.run();
        while (q.next()) {
            const Currency total = q.exactAmount(4);
            // Only a total above the threshold warns: with 50.00, a total of 50.00 passes and
            // 50.01 warns.
            if (!(total > threshold)) continue;
            const bool noOccupation = blank(q.text(2));
            const bool noEmployer = blank(q.text(3));
            // The query let through only names missing one of the two, so when occupation is
            // present it is the employer that is missing.
            const QString missing = noOccupation && noEmployer ? QStringLiteral("occupation and employer")
                                    : noOccupation           ? QStringLiteral("occupation")
                                                             : QStringLiteral("employer");
            out_.append(nameFinding("OCCUPATION", FindingSeverity::Warning, q.integer(0),
                                    QStringLiteral("%1 has given %2 this cycle, above %3, and has no %4. Enter the %4 "
                                                   "in the name window.")
                                        .arg(q.text(1), money(total), money(threshold), missing)));
        }
    }

    // Names printed on the schedules without a whole address.
    void checkAddress() {
        // The committee's names missing a part of the address; usually few.
        Statement incomplete(dm_, QStringLiteral("SELECT NAMEID, NAME, ADDRESS1, CITY, STATE, ZIP FROM NAMELIST "
                                                 "WHERE FILERID = :FILERID AND ("
                                                 "COALESCE(TRIM(ADDRESS1), '') IN ('', '%1') OR "
                                                 "COALESCE(TRIM(CITY), '') IN ('', '%1') OR "
                                                 "COALESCE(TRIM(STATE), '') IN ('', '%1') OR "
                                                 "COALESCE(TRIM(ZIP), '') IN ('', '%1'))")
                                      .arg(kMissingValue));
        incomplete.bind(QStringLiteral(":FILERID"), filerId_);
        incomplete.run();
        struct Missing {
            QString name;
            QStringList parts;
        };
        // Keyed by name ID, so the findings come out in ID order.
        QMap<int, Missing> missing;
        while (incomplete.next()) {
            Missing m{incomplete.text(1), {}};
            if (blank(incomplete.text(2))) m.parts << QStringLiteral("street address");
            if (blank(incomplete.text(3))) m.parts << QStringLiteral("city");
            if (blank(incomplete.text(4))) m.parts << QStringLiteral("state");
            if (blank(incomplete.text(5))) m.parts << QStringLiteral("ZIP");
            missing.insert(incomplete.integer(0), m);
        }
        // With every address whole, no schedule needs to be read.
        if (missing.isEmpty()) return;

        // The schedule each of them is first listed on.
        QMap<int, QString> listedOn;
        QList<int> defs;
        // The schedules that print an address, in list order; F-3 is left out here and taken from
        // its own rows below, and an independent-expenditure filer prints only D-1.
        for (const ScheduleListEntry& e : ScheduleList()) {
            const TReportSetupItem& d = ReportSetup().at(e.def);
            if (!d.Fields.contains(QLatin1String("ADDRESS")) || e.name == QLatin1String("F-3")) continue;
            if (committee_.isIndependentExpenditureFiler() && e.name != QLatin1String("D-1")) continue;
            defs << e.def;
        }
        // One row per name and account pair of the period's nonzero rows; the pairs tell which
        // schedules print the name.
        Statement rows(dm_, QStringLiteral("SELECT DISTINCT T.NAMEID, T.DEBITACCOUNTID, T.CREDITACCOUNTID FROM TRANSACT T "
                                           "WHERE T.FILERID = :FILERID AND T.NAMEID IS NOT NULL "
                                           "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE AND %1 <> 0")
                                .arg(ExactAmountSql(QStringLiteral("T.AMOUNT"))));
        rows.bind(QStringLiteral(":FILERID"), filerId_);
        rows.bind(QStringLiteral(":BEGINDATE"), midnight(ctx_.periodBegin));
        rows.bind(QStringLiteral(":ENDDATE"), endExclusive_);
        rows.run();
        while (rows.next()) {
            const int nameId = rows.integer(0);
            if (!missing.contains(nameId)) continue;
            const int from = rows.integer(1);
            const int to = rows.integer(2);
            for (int def : defs) {
                const TReportSetupItem& d = ReportSetup().at(def);
                // A pair is listed when any of the schedule's pairs matches it, 0 standing for any
                // account on that side.
                const bool listed = std::any_of(d.Trans.begin(), d.Trans.end(), [&](const TReportSetupTransItem& p) {
                    return (p.SourceAccount == 0 || p.SourceAccount == from) &&
                           (p.TargetAccount == 0 || p.TargetAccount == to);
                });
                if (!listed) continue;
                QString& first = listedOn[nameId];
                // Each pair takes its first matching schedule in list order; over a name's pairs,
                // the schedule name lowest as text is kept.
                if (first.isEmpty() || d.Name < first) first = d.Name;
                break;
            }
        }
        // Unpaid bills print with their vendor's address too.
        if (!committee_.isIndependentExpenditureFiler()) {
            // A report for the same dates gives the F-3 rows; a name already listed elsewhere
            // keeps that schedule.
            TLedraReport report(dm_, committee_, ctx_);
            for (const F3Row& r : report.f3Rows())
                if (r.nameId && missing.contains(*r.nameId) && !listedOn.contains(*r.nameId))
                    listedOn.insert(*r.nameId, QStringLiteral("F-3"));
        }
        // Only names both incomplete and printed are reported; an incomplete name on no schedule
        // gives nothing.
        for (auto it = listedOn.cbegin(); it != listedOn.cend(); ++it) {
            const Missing& m = missing.value(it.key());
            out_.append(nameFinding("ADDRESS", FindingSeverity::Error, it.key(),
                                    QStringLiteral("%1 is listed on schedule %2 without %3. Enter the whole address "
                                                   "in the name window.")
                                        .arg(m.name.trimmed(), it.value(), m.parts.join(QStringLiteral(", ")))));
        }
    }

    // Dates that cannot be right.
    void checkPeriod() {
        // Rows of any date dated after today, or dated after the period's last day but entered
        // before its end.
        Statement q(dm_, QStringLiteral("SELECT TRANSID, TRANSDATE, TRANSTS FROM TRANSACT WHERE FILERID = :FILERID "
                                        "AND (TRANSDATE >= :TOMORROW OR (TRANSDATE >= :ENDDATE AND TRANSTS < :ENDDATE2)) "
                                        "ORDER BY TRANSID"));
        q.bind(QStringLiteral(":FILERID"), filerId_);
        q.bind(QStringLiteral(":TOMORROW"), midnight(today_.addDays(1)));
        q.bind(QStringLiteral(":ENDDATE"), endExclusive_);
        q.bind(QStringLiteral(":ENDDATE2"), endExclusive_);
        q.run();
        while (q.next()) {
            const QDate date = q.value(1).toDate();
            const QDate entered = q.value(2).toDateTime().date();
            // A row that matches both tests is reported once, as future. With today 04/10 and a
            // period ending 03/31, a row dated 04/15 is future; one dated 04/02 and entered 03/30
            // gets the second message.
            if (date > today_)
                out_.append(rowFinding("PERIOD", FindingSeverity::Warning, q.integer(0),
                                       QStringLiteral("The row is dated %1, in the future. Correct its date.").arg(day(date))));
            else
                out_.append(rowFinding("PERIOD", FindingSeverity::Warning, q.integer(0),
                                       QStringLiteral("The row is dated %1, after the report's last day %2, but was "
                                                      "entered on %3, before that day. Check its date: it may belong "
                                                      "in this report.")
                                           .arg(day(date), day(ctx_.periodEnd), day(entered))));
        }
    }

    // Days on which cash on hand falls below zero.
    void checkCash() {
        const QDate beforePeriod = ctx_.periodBegin.addDays(-1);
        // Cash on hand before the period: the sum into account 100 less the sum out of it, from
        // kEarliest through the day before the period.
        Currency balance = SumCommitteeTransactions(dm_, filerId_, 0, 100, kEarliest, beforePeriod) -
                           SumCommitteeTransactions(dm_, filerId_, 100, 0, kEarliest, beforePeriod);
        if (balance < Currency())
            out_.append(finding("CASH", FindingSeverity::Warning, ReportFinding::Reference::None, 0,
                                QStringLiteral("Cash on hand is %1 at the start of the period on %2. A receipt is likely "
                                               "missing: enter the receipts dated before that day.")
                                    .arg(money(balance), day(ctx_.periodBegin))));
        // Rows touching account 100 in date then ID order, so that each day's rows come together
        // and close as one.
        Statement q(dm_, QStringLiteral("SELECT TRANSDATE, TRANSID, DEBITACCOUNTID, CREDITACCOUNTID, %1 FROM TRANSACT "
                                        "WHERE FILERID = :FILERID AND (DEBITACCOUNTID = 100 OR CREDITACCOUNTID = 100) "
                                        "AND TRANSDATE >= :BEGINDATE AND TRANSDATE < :ENDDATE ORDER BY TRANSDATE, TRANSID")
                             .arg(ExactAmountSql(QStringLiteral("AMOUNT"))));
        q.bind(QStringLiteral(":FILERID"), filerId_);
        q.bind(QStringLiteral(":BEGINDATE"), midnight(ctx_.periodBegin));
        q.bind(QStringLiteral(":ENDDATE"), endExclusive_);
        q.run();
        QDate current;
        int largestPayment = 0;
        Currency largest;
        // Seeded from the opening balance, so a period that opens below zero warns again only
        // after cash recovers and falls once more.
        bool belowBefore = balance < Currency();
        // Closes a day: warns only when the balance after all of that day's rows crosses from zero
        // or above to below zero. The finding refers to the day's largest payment, or to nothing
        // when the day had none.
        const auto closeDay = [&]() {
            // Before the first row no day is open.
            if (!current.isValid()) return;
            const bool below = balance < Currency();
            if (below && !belowBefore)
                out_.append(finding("CASH", FindingSeverity::Warning,
                                    largestPayment ? ReportFinding::Reference::Transaction
                                                   : ReportFinding::Reference::None,
                                    largestPayment,
                                    QStringLiteral("Cash on hand falls to %1 on %2. A receipt is likely missing: enter "
                                                   "the receipts dated on or before that day.")
                                        .arg(money(balance), day(current))));
            belowBefore = below;
        };
        while (q.next()) {
            const QDate date = q.value(0).toDate();
            if (date != current) {
                closeDay();
                current = date;
                largestPayment = 0;
                largest = Currency();
            }
            const Currency amount = q.exactAmount(4);
            const bool in = q.integer(3) == 100;
            const bool out = q.integer(2) == 100;
            // A row with account 100 on both sides changes nothing. Opening 100, then +20 and −150
            // on one day, ends at −30 and warns, naming the 150 payment.
            if (in && !out) balance += amount;
            if (out && !in) {
                balance -= amount;
                // Only a larger payment replaces the kept one, so among equal payments the one
                // read first stays.
                if (largestPayment == 0 || amount > largest) {
                    largest = amount;
                    largestPayment = q.integer(1);
                }
            }
        }
        // The last day has no following row to close it.
        closeDay();
    }

    // Bills still owed 90 days or more after their date at the report's end.
    void checkBills() {
        // Bills dated before this are 90 days old or more at the period's end: 03/31 gives 01/01
        // in a year without February 29, so a bill of 12/31 is due.
        const QDateTime dueBefore = midnight(ctx_.periodEnd.addDays(-89));
        // What was paid or credited on each bill by the report's end, every bill at once: a
        // statement per bill would range over the dates again for each of them.
        const QHash<int, Currency> paid = SettledOnBills(dm_, filerId_, endExclusive_);

        // Bills are the rows debiting 400 and crediting 700.
        Statement q(dm_, QStringLiteral("SELECT B.TRANSID, B.TRANSDATE, N.NAME, %1 "
                                        "FROM TRANSACT B LEFT JOIN NAMELIST N ON N.FILERID = B.FILERID AND N.NAMEID = B.NAMEID "
                                        "WHERE B.FILERID = :FILERID AND B.DEBITACCOUNTID = 400 AND B.CREDITACCOUNTID = 700 "
                                        "AND B.TRANSDATE < :DUEBEFORE ORDER BY B.TRANSID")
                             .arg(ExactAmountSql(QStringLiteral("B.AMOUNT"))));
        q.bind(QStringLiteral(":FILERID"), filerId_);
        // Unpaid 90 days after its date: dated 90 days or more before the report's last day.
        q.bind(QStringLiteral(":DUEBEFORE"), dueBefore);
        q.run();
        while (q.next()) {
            const Currency owed = q.exactAmount(3) - paid.value(q.integer(0));
            // A bill settled in full, or more than in full, gives no warning.
            if (!(owed > Currency())) continue;
            const QDate date = q.value(1).toDate();
            const QString vendor = q.text(2).isEmpty() ? QStringLiteral("a vendor") : q.text(2);
            out_.append(rowFinding("BILL", FindingSeverity::Warning, q.integer(0),
                                   QStringLiteral("The bill of %1 from %2 dated %3 is unpaid %4 days after its date "
                                                  "(%5 owed on %6). Pay it, enter a vendor credit, or correct it.")
                                       .arg(money(q.exactAmount(3)), vendor, day(date))
                                       .arg(date.daysTo(ctx_.periodEnd))
                                       .arg(money(owed), day(ctx_.periodEnd))));
        }
    }

    // Names that are likely one person or firm, by the duplicate finder's rule: each name of a
    // group is reported against the group's first (oldest) name.
    void checkDuplicates() {
        // Each group is a copy, sorted by name ID so that the kept name is the lowest ID and every
        // run names the same one.
        for (DuplicateGroup group : FindDuplicateNames(book_)) {
            std::sort(group.names.begin(), group.names.end(),
                      [](const DuplicateName& a, const DuplicateName& b) { return a.nameId < b.nameId; });
            const DuplicateName& kept = group.names.first();
            // A group of n names gives n − 1 warnings, each against the kept name.
            for (qsizetype n = 1; n < group.names.size(); ++n) {
                const DuplicateName& other = group.names.at(n);
                out_.append(nameFinding(
                    "DUPLICATE", FindingSeverity::Warning, other.nameId,
                    QStringLiteral("%1 (N:%2) and %3 (N:%4) are likely the same %5 (ZIP %6). Merge them with Lists > "
                                   "Find Duplicate Names, or correct the name.")
                        .arg(other.name)
                        .arg(other.nameId)
                        .arg(kept.name)
                        .arg(kept.nameId)
                        .arg(group.nameTypeId == 1 ? QStringLiteral("person") : QStringLiteral("firm or committee"),
                             other.zip)));
            }
        }
    }

    const Book& book_;
    Tdm& dm_;
    QString filerId_;
    const ReportCommittee& committee_;
    const ReportContext& ctx_;
    QDate today_;
    // Midnight after the period's last day, the exclusive end of the period queries.
    QDateTime endExclusive_;
    QList<ReportFinding> out_;
};

// Findings of rows sort before those of names, and those before findings that refer to nothing.
int referenceOrder(ReportFinding::Reference r) {
    switch (r) {
        case ReportFinding::Reference::Transaction:
            return 0;
        case ReportFinding::Reference::Name:
            return 1;
        case ReportFinding::Reference::None:
            break;
    }
    // Also reached by a value outside the enum.
    return 2;
}

}  // namespace

QString ReportFinding::severityText() const {
    return isError() ? QStringLiteral("error") : QStringLiteral("warning");
}

// "T:12" for a row, "N:7" for a name, "-" for none.
QString ReportFinding::referenceText() const {
    switch (reference) {
        case Reference::Transaction:
            return QStringLiteral("T:%1").arg(id);
        case Reference::Name:
            return QStringLiteral("N:%1").arg(id);
        case Reference::None:
            break;
    }
    return QStringLiteral("-");
}

QString ReportFinding::line() const {
    QString text = message;
    // One finding, one line.
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Tabs and line breaks were replaced above, so the line keeps exactly four tab-separated
    // fields: "CAP", "error", "N:7", then the message.
    return code + QLatin1Char('\t') + severityText() + QLatin1Char('\t') + referenceText() + QLatin1Char('\t') + text;
}

// Errors first, then code as text (ADDRESS before BEGIN), reference kind and ID; stable, so
// findings equal on all of these keep the order they were appended.
void SortFindings(QList<ReportFinding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const ReportFinding& a, const ReportFinding& b) {
        if (a.isError() != b.isError()) return a.isError();
        if (a.code != b.code) return a.code < b.code;
        if (a.reference != b.reference) return referenceOrder(a.reference) < referenceOrder(b.reference);
        return a.id < b.id;
    });
}

int CountErrors(const QList<ReportFinding>& findings) {
    return int(std::count_if(findings.begin(), findings.end(), [](const ReportFinding& f) { return f.isError(); }));
}

QString FindingsTotalLine(const QList<ReportFinding>& findings) {
    const int errors = CountErrors(findings);
    // All that are not errors count as warnings: "Errors: 2, warnings: 3".
    return QStringLiteral("Errors: %1, warnings: %2").arg(errors).arg(findings.size() - errors);
}

// The General/ItemizeThreshold setting; empty, unparseable or negative falls back to 50 dollars,
// while zero is taken as it stands.
Currency ItemizeThreshold(Tdm& dm) {
    const Currency fallback = Currency::fromDollars(50);
    const QString text =
        dm.settings().readString(QStringLiteral("General"), QStringLiteral("ItemizeThreshold"), QString()).trimmed();
    Currency value;
    if (text.isEmpty() || !Currency::parse(text, &value) || value < Currency()) return fallback;
    return value;
}

QList<ReportFinding> CheckReport(const Book& book, const ReportCommittee& committee, const ReportContext& context,
                                 const QDate& today) {
    // One transaction for every check, so that all of them see the books at the same moment; it
    // writes nothing.
    UnitOfWork reading(book.dm());
    QList<ReportFinding> findings = Checker(book, committee, context, today).run();
    // The checks are all run before the commit.
    reading.commit();
    return findings;
}
