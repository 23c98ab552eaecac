/*
 * Computes a report's figures from the committee's TRANSACT rows: the summary lines as sums over
 * debit/credit account pairs, one row list for each schedule definition, and the F-3 rows of bills
 * still open. PairSums caches one grouped sum for each span of days, so the many summary lines
 * cost one statement per span. prepare runs prepareIn inside one UnitOfWork. prepareIn computes
 * the summary when the report has one, then each schedule of ScheduleList in turn, and keeps
 * summary_ and schedules_ only when it is not stopped. Days are bound as midnight, and every end
 * is bound as the day after, so a period's end day is included.
 */
#include "core/reports/ledra_report.h"

#include <QHash>
#include <algorithm>

#include "core/ledger/posting.h"
#include "store/currency.h"
#include "store/db_error.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// The lower bound for sums that must start with the committee's first row, whatever cycle it falls
// in.
const QDate kEarliest(1900, 1, 1);

// Amounts are stored as floating dollars; each row is turned into ten-thousandths by the engine
// and summed there as integers, so a sum is exact and converted to Currency once.
const QString kExactAmount = ExactAmountSql(QStringLiteral("T.AMOUNT"));

QDateTime midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// The committee's AMOUNT totals of each account pair (0: any account) dated from `begin` through
// `end`: one grouped statement for each span of days, read once, instead of one statement for
// each pair. The sums are exact, so adding the pairs' totals gives the same amounts.
class PairSums {
public:
    PairSums(Tdm& dm, const QString& filerId) : dm_(dm), filerId_(filerId) {}

    // With both accounts given, only that exact pair is read, and a missing pair gives a default
    // Currency. A 0 on either side matches any account, so sum(0, 100, ...) adds every pair
    // credited to 100, and sum(0, 0, ...) adds every pair.
    Currency operator()(int from, int to, const QDate& begin, const QDate& end) {
        const QHash<QPair<int, int>, Currency>& pairs = spanOf(begin, end);
        if (from != 0 && to != 0) return pairs.value({from, to});
        Currency total;
        for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
            if ((from == 0 || it.key().first == from) && (to == 0 || it.key().second == to)) total += it.value();
        return total;
    }

private:
    // Spans are cached by (begin, end). The statement is prepared on first use with FILERID bound
    // once; each new span only rebinds the two dates and runs again.
    const QHash<QPair<int, int>, Currency>& spanOf(const QDate& begin, const QDate& end) {
        const QPair<QDate, QDate> span(begin, end);
        const auto found = spans_.constFind(span);
        if (found != spans_.constEnd()) return *found;
        if (!statement_) {
            statement_.emplace(dm_, QStringLiteral("SELECT T.DEBITACCOUNTID, T.CREDITACCOUNTID, SUM(%1) FROM TRANSACT T "
                                                   "WHERE T.FILERID = :FILERID AND T.TRANSDATE >= :BEGINDATE "
                                                   "AND T.TRANSDATE < :DAYAFTEREND "
                                                   "GROUP BY T.DEBITACCOUNTID, T.CREDITACCOUNTID")
                                        .arg(kExactAmount));
            statement_->bind(QStringLiteral(":FILERID"), filerId_);
        }
        statement_->bind(QStringLiteral(":BEGINDATE"), midnight(begin));
        // Ending the range at midnight of the day after `end` includes every time on `end` itself.
        // A `begin` later than `end` selects nothing and caches an empty span.
        statement_->bind(QStringLiteral(":DAYAFTEREND"), midnight(end.addDays(1)));
        statement_->run();
        QHash<QPair<int, int>, Currency> pairs;
        while (statement_->next())
            pairs.insert({statement_->integer(0), statement_->integer(1)}, statement_->exactAmount(2));
        // The statement is finished so that it can run again for the next span.
        statement_->finish();
        return *spans_.insert(span, pairs);
    }

    Tdm& dm_;
    QString filerId_;
    std::optional<Statement> statement_;
    QHash<QPair<QDate, QDate>, QHash<QPair<int, int>, Currency>> spans_;
};

// NULL becomes no value instead of 0, so a missing NAMEID or CANDIDATEID stays apart from an id of
// 0.
std::optional<int> optionalInt(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

QString text(const Statement& q, const char* column) {
    return q.value(q.column(QString::fromLatin1(column))).toString();
}

// "(T.DEBITACCOUNTID=f AND T.CREDITACCOUNTID=t) OR ..." for the schedule's pairs.
QString pairCondition(const QList<TReportSetupTransItem>& pairs) {
    QStringList parts;
    // With both accounts set, the exact pair is matched. With only the source set, only the debit
    // account is matched; otherwise only the credit account is. For {100, 400} and {0, 700} this
    // gives "((T.DEBITACCOUNTID=100 AND T.CREDITACCOUNTID=400) OR T.CREDITACCOUNTID=700)".
    for (const TReportSetupTransItem& p : pairs) {
        if (p.SourceAccount != 0 && p.TargetAccount != 0)
            parts << QStringLiteral("(T.DEBITACCOUNTID=%1 AND T.CREDITACCOUNTID=%2)")
                         .arg(p.SourceAccount)
                         .arg(p.TargetAccount);
        else if (p.SourceAccount != 0)
            parts << QStringLiteral("T.DEBITACCOUNTID=%1").arg(p.SourceAccount);
        else
            parts << QStringLiteral("T.CREDITACCOUNTID=%1").arg(p.TargetAccount);
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

// A line of blanks is dropped, but a kept line is added untrimmed.
void addIfNotEmpty(QStringList& lines, const QString& line) {
    if (!line.trimmed().isEmpty()) lines << line;
}

// NAME, ADDRESS1, ADDRESS2 and the city line, which is always there.
void addNameAndAddress(QStringList& lines, const Statement& q, bool withName) {
    if (withName) addIfNotEmpty(lines, text(q, "NAME"));
    addIfNotEmpty(lines, text(q, "ADDRESS1"));
    addIfNotEmpty(lines, text(q, "ADDRESS2"));
    lines << ReportCityLine(text(q, "CITY"), text(q, "STATE"), text(q, "ZIP"));
}

// Entry i is the label of equity line i + 1, the index computeSummary fills; the receipt and
// disbursement tables are indexed the same way.
const char* const kEquityLabels[7] = {
    "5a. Surplus from previous Campaign",
    "5b. Equity at Beginning of this Reporting Period",
    "5c. Total Receipts",
    "5d. Subtotal",
    "6a. Total Debts and Obligations from Previous Committee",
    "6b. Total Disbursements",
    "7. Equity at Close of Report Period",
};

const char* const kReceiptLabels[11] = {
    "1. Contributions - (A1-A8))",
    "2. Aggregate $50 or less (Total from Schedule A9)",
    "3. Subtotal Contributions [add 1 and 2]",
    "4. Refund of contributions including (Total from Schedule F-4)",
    "5. Total Contributions Other than Loans and In-Kind [subtract 4 from 3]",
    "6. Incoming Loans (From C-1 and C-2)",
    "7. In-Kind contributions (Total from Schedule E)",
    "8. Non-Contribution Income (from F-1)",
    "9. Dividends and Interest (from F-2)",
    "10. Transfers from other committees for shared expenses",
    "11. Total New Equity [add 4,5,6,7,8,9,10]",
};

const char* const kDisbursementLabels[14] = {
    "1. Cash Operating Expenses (Total from Schedule D-1)",
    "2. Independent and Recall Election Expenditures (Total from Schedule D-3)",
    "3. Ballot Measure Expenditures (Total from Schedule D-3A)",
    "4. Loans made by reporting committee (Total from Schedule D-4)",
    "5. Repayment of loans (Total from Schedule D-5)",
    "6. Transfers to other committees for Shared Expenses",
    "7. Contriubtions to Committees (Total from Schedule D-8(a,b,c))",
    "7.5. Aggregate Small Expenditures (D-2))",
    "7.6. Any other Disbursements (D-7))",
    "8. Subtotal Disbursements (Add 1,2,3,5,6,7,7.5,7.6)",
    "9. Rebates, refunds and other offsets to expenses (From Schedule D-3B)",
    "10. Total disbursements [subtract line 9 from line 8]",
    "11. Value of In-Kind expenditures (Total from Schedule E)",
    "12. Total Outstanding Debts owed by Committee (Schedule F-3)",
};

// `from` is the debit account and `to` the credit account, the order PairSums keys its sums by.
struct Pair {
    int from;
    int to;
};

// Lines 5a B and 5b A: the equity the cycle begins with (with the surplus of an earlier campaign
// taken over in it), and that plus what the cycle added before the period.
struct OpeningEquity {
    Currency beforeCycle;  // 5a B
    Currency beforePeriod;  // 5b A
};
// x is the movement into account 100 before the cycle (credits to 100 less debits from it, plus
// credits to 420), plus the 620→100 transfers from the cycle start through the period's end. y is
// the same movement from the cycle start to the day before the period, less the 620→100 transfers
// in that stretch, because x already has them. Take a 500 transfer 620→100 dated in the cycle
// before the period: x gets 500, y gets +500 as a credit to 100 and −500, and 5b A is 500. When
// the period begins on the cycle start, the span cs..cs−1 is empty and y is 0.
OpeningEquity openingEquity(PairSums& sum, const QDate& cs, const QDate& begin, const QDate& end) {
    const QDate beforeCycle = cs.addDays(-1);
    const QDate beforePeriod = begin.addDays(-1);
    const Currency x = sum(0, 100, kEarliest, beforeCycle) - sum(100, 0, kEarliest, beforeCycle) +
                       sum(0, 420, kEarliest, beforeCycle) + sum(620, 100, cs, end);
    const Currency y = sum(0, 100, cs, beforePeriod) - sum(100, 0, cs, beforePeriod) + sum(0, 420, cs, beforePeriod) -
                       sum(620, 100, cs, beforePeriod);
    return {x, x + y};
}

const QList<Pair> kContributionPairs = {{210, 100}, {211, 100}, {221, 100}, {220, 100},
                                        {222, 100}, {224, 100}, {223, 100}, {225, 100}};

QList<Pair> reversed(const QList<Pair>& pairs) {
    QList<Pair> out;
    for (const Pair& p : pairs) out.append({p.to, p.from});
    return out;
}

}  // namespace

bool SummaryRecord::equityPrintsA(int line) { return line == 2 || line == 3 || line == 4 || line == 6 || line == 7; }
bool SummaryRecord::equityPrintsB(int line) { return line == 1 || line == 3 || line == 4 || line == 5 || line == 6; }

// 64 pairs, each line's A then B, named as summaryFields() in filed_reports.cpp names them;
// FILINGS columns are these names in upper case.
QList<QPair<QString, Currency>> SummaryRecord::amounts() const {
    QList<QPair<QString, Currency>> out;
    for (int i = 0; i < 7; ++i) {
        out.append({QStringLiteral("SummaryData%1A").arg(i + 1), equity[i].a});
        out.append({QStringLiteral("SummaryData%1B").arg(i + 1), equity[i].b});
    }
    for (int i = 0; i < 11; ++i) {
        out.append({QStringLiteral("SummaryP2_R%1A").arg(i + 1), receipts[i].a});
        out.append({QStringLiteral("SummaryP2_R%1B").arg(i + 1), receipts[i].b});
    }
    for (int i = 0; i < 14; ++i) {
        out.append({QStringLiteral("SummaryP2_D%1A").arg(i + 1), disbursements[i].a});
        out.append({QStringLiteral("SummaryP2_D%1B").arg(i + 1), disbursements[i].b});
    }
    return out;
}

QString ReportOneLineAddress(const QString& line1, const QString& line2, const QString& cityLine) {
    // A block without its first line prints nothing.
    if (line1.trimmed().isEmpty()) return QString();
    return OneLineAddress(line1, line2, cityLine);
}

// Reads the one ORGS row of the filer; no row gives no committee. The joins are LEFT, so a missing
// committee type, office or county gives an empty text instead of dropping the row.
std::optional<ReportCommittee> ReadReportCommittee(Tdm& dm, const QString& filerId) {
    Statement q(
        dm, QStringLiteral(
                "SELECT O.*, C.COMMITTEETYPEDESCRIPTION, F.OFFICENAME, CO.COUNTYNAME FROM ORGS O "
                "LEFT JOIN COMTYPE C ON C.COMMITTEETYPEID = O.COMMITTEETYPEID "
                "LEFT JOIN OFFCODE F ON F.OFFICEID = O.CANDOFFICEID "
                "LEFT JOIN COUNTIES CO ON CO.COUNTYID = O.CANDCOUNTYID "
                "WHERE O.FILERID = :FILERID"));
    q.bind(QStringLiteral(":FILERID"), filerId.trimmed());
    q.run();
    if (!q.next()) return std::nullopt;
    ReportCommittee c;
    c.filerId = text(q, "FILERID").trimmed();
    c.committeeTypeId = q.integer(q.column(QStringLiteral("COMMITTEETYPEID")));
    c.name = text(q, "NAME");
    c.committeeTypeDescription = text(q, "COMMITTEETYPEDESCRIPTION");
    c.candName = text(q, "CANDNAME");
    c.candOfficeId = optionalInt(q.value(q.column(QStringLiteral("CANDOFFICEID"))));
    c.candYear = optionalInt(q.value(q.column(QStringLiteral("CANDYEAR"))));
    c.candOfficeName = text(q, "OFFICENAME").trimmed();
    c.countyName = text(q, "COUNTYNAME");
    c.address3 = ReportCityLine(text(q, "CITY"), text(q, "STATE"), text(q, "ZIP"));
    const QString line1 = text(q, "ADDRESS1");
    const QString line2 = text(q, "ADDRESS2");
    // address and addressML stay empty when ADDRESS1 is blank. When ADDRESS1 is filled, ADDRESS2
    // is added only when it is filled, and then the city line is added; address is joined with
    // commas and addressML with line breaks.
    if (!line1.trimmed().isEmpty()) {
        c.address = line1;
        c.addressML = line1;
        if (!line2.trimmed().isEmpty()) {
            c.address += QStringLiteral(", ") + line2;
            c.addressML += QLatin1Char('\n') + line2;
        }
        c.address += QStringLiteral(", ") + c.address3;
        c.addressML += QLatin1Char('\n') + c.address3;
    }
    // A block whose columns are named PREFIX + ADDRESS1 ... ZIP.
    const auto block = [&](const char* prefix) {
        const auto col = [&](const char* name) {
            return q.value(q.column(QString::fromLatin1(prefix) + QLatin1String(name))).toString();
        };
        return ReportOneLineAddress(col("ADDRESS1"), col("ADDRESS2"),
                                    ReportCityLine(col("CITY"), col("STATE"), col("ZIP")));
    };
    c.mailAddress = block("MAIL");
    c.chAddress = block("CH");
    c.trAddress = block("TR");
    c.candAddress = block("CAND");
    c.phone = text(q, "PHONE");
    c.faxPhone = text(q, "FAXPHONE");
    c.email = text(q, "EMAIL");
    c.sponsor = text(q, "SPONSOR");
    c.sponsorRelationship = text(q, "SPONSORRELATIONSHIP");
    c.chName = text(q, "CHNAME");
    c.chPhone = text(q, "CHPHONE");
    c.chFaxPhone = text(q, "CHFAXPHONE");
    c.chOccupation = text(q, "CHOCCUPATION");
    c.chEmployer = text(q, "CHEMPLOYER");
    c.chEmail = text(q, "CHEMAIL");
    c.trName = text(q, "TRNAME");
    c.trPhone = text(q, "TRPHONE");
    c.trFaxPhone = text(q, "TRFAXPHONE");
    c.trOccupation = text(q, "TROCCUPATION");
    c.trEmployer = text(q, "TREMPLOYER");
    c.financialInstitutions = {text(q, "FINANCIALINSTITUTION1"), text(q, "FINANCIALINSTITUTION2"),
                               text(q, "FINANCIALINSTITUTION3")};
    c.candParty = text(q, "CANDPARTY");
    return c;
}

TLedraReport::TLedraReport(Tdm& dm, ReportCommittee committee, ReportContext context)
    : dm_(dm), committee_(std::move(committee)), context_(std::move(context)) {}


// Bills (debit 400, credit 700) dated from `begin` through the period's end, less the settlements
// (credit 400, debit 100 or 700) made by the period's end on bills in that same range. A bill of
// 300 in the range with 100 paid by the end gives 200. computeSummary calls it with the period's
// begin for D-14 A and with kEarliest for D-14 B.
Currency TLedraReport::outstandingBills(const QDate& begin) {
    const QDateTime endExclusive = midnight(context_.periodEnd.addDays(1));
    Statement bills(dm_, QStringLiteral("SELECT SUM(%1) FROM TRANSACT T WHERE T.FILERID = :FILERID "
                                        "AND T.DEBITACCOUNTID = 400 AND T.CREDITACCOUNTID = 700 "
                                        "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE")
                             .arg(kExactAmount));
    bills.bind(QStringLiteral(":FILERID"), committee_.filerId);
    bills.bind(QStringLiteral(":BEGINDATE"), midnight(begin));
    bills.bind(QStringLiteral(":ENDDATE"), endExclusive);
    bills.run();
    // When no row is read the sum is a default Currency.
    const Currency billed = bills.next() ? bills.exactAmount(0) : Currency();

    Statement settled(
        dm_,
        QStringLiteral(
            "SELECT SUM(%1) FROM TRANSACT T JOIN TRANSACT T1 ON T1.FILERID = T.FILERID AND "
            "T1.TRANSID = T.MASTERTRANSID WHERE T.FILERID = :FILERID AND T.CREDITACCOUNTID = 400 "
            "AND T.DEBITACCOUNTID IN (100, 700) AND T.TRANSDATE < :ENDDATE "
            "AND T1.DEBITACCOUNTID = 400 AND T1.CREDITACCOUNTID = 700 "
            "AND T1.TRANSDATE < :ENDDATE2 AND T1.TRANSDATE >= :BEGINDATE")
            .arg(kExactAmount));
    settled.bind(QStringLiteral(":FILERID"), committee_.filerId);
    settled.bind(QStringLiteral(":ENDDATE"), endExclusive);
    // The same exclusive end is bound under two names, once for the settlement and once for its
    // bill.
    settled.bind(QStringLiteral(":ENDDATE2"), endExclusive);
    settled.bind(QStringLiteral(":BEGINDATE"), midnight(begin));
    settled.run();
    const Currency paid = settled.next() ? settled.exactAmount(0) : Currency();
    return billed - paid;
}

void FillReceiptAndDisbursementLines(std::array<SummaryLine, 11>& R, std::array<SummaryLine, 14>& D,
                                     const PairSum& sumA, const PairSum& sumB) {
    const auto pairs = [&](SummaryLine& line, const QList<Pair>& list) {
        line.a = Currency();
        for (const Pair& p : list) line.a += sumA(p.from, p.to);
        line.b = Currency();
        for (const Pair& p : list) line.b += sumB(p.from, p.to);
    };
    pairs(R[0], kContributionPairs);
    pairs(R[1], {{200, 100}});
    R[2].a = R[0].a + R[1].a;
    R[2].b = R[0].b + R[1].b;
    pairs(R[3], reversed(kContributionPairs));
    R[4].a = R[2].a - R[3].a;
    R[4].b = R[2].b - R[3].b;
    pairs(R[5], {{300, 0}, {310, 0}});
    pairs(R[6], {{500, 0}});
    pairs(R[7], {{240, 100}});
    pairs(R[8], {{230, 100}, {320, 100}});
    pairs(R[9], {{610, 100}});
    R[10].a = R[4].a + R[5].a + R[6].a + R[7].a + R[8].a + R[9].a;
    R[10].b = R[4].b + R[5].b + R[6].b + R[7].b + R[8].b + R[9].b;

    pairs(D[0], {{100, 400}, {100, 700}});
    pairs(D[1], {{100, 410}, {100, 461}});
    pairs(D[2], {{100, 460}});
    pairs(D[3], {{100, 320}});
    pairs(D[4], {{100, 300}, {100, 310}});
    pairs(D[5], {{100, 600}});
    pairs(D[6], {{100, 811}, {100, 812}, {100, 810}});
    pairs(D[7], {{100, 450}});
    pairs(D[8], {{100, 440}, {100, 630}});
    D[9] = SummaryLine{D[9].label, Currency(), Currency()};
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8}) {
        D[9].a += D[i].a;
        D[9].b += D[i].b;
    }
    // Refunds from committees this committee gave to offset its contributions to them.
    pairs(D[10], {{710, 100}, {810, 100}, {811, 100}, {812, 100}});
    D[11].a = D[9].a - D[10].a;
    D[11].b = D[9].b - D[10].b;
    pairs(D[12], {{0, 510}});
}

ReceiptsAndDisbursements SummaryTotals(const PairSum& sum) {
    std::array<SummaryLine, 11> R;
    std::array<SummaryLine, 14> D;
    FillReceiptAndDisbursementLines(R, D, sum, [](int, int) { return Currency(); });
    return {R[10].a, D[11].a + D[12].a};
}

// Column A of a line covers the period; column B covers the cycle up to the period's end. Every
// sum goes through one PairSums, so each span of days is read once.
SummaryRecord TLedraReport::computeSummary() {
    SummaryRecord r;
    r.reportName = context_.reportName;
    r.beginDate = context_.periodBegin;
    r.endDate = context_.periodEnd;
    r.filingPeriod = context_.filingPeriod;
    r.reportingPeriod = context_.reportingPeriod;
    for (int i = 0; i < 7; ++i) r.equity[i].label = QString::fromLatin1(kEquityLabels[i]);
    for (int i = 0; i < 11; ++i) r.receipts[i].label = QString::fromLatin1(kReceiptLabels[i]);
    for (int i = 0; i < 14; ++i) r.disbursements[i].label = QString::fromLatin1(kDisbursementLabels[i]);

    const QDate cs = context_.cycleStart;
    const QDate begin = context_.periodBegin;
    const QDate end = context_.periodEnd;
    PairSums sum(dm_, committee_.filerId);
    // A line's two columns: the same pairs over the period and over the cycle up to its end.
    FillReceiptAndDisbursementLines(
        r.receipts, r.disbursements, [&](int from, int to) { return sum(from, to, begin, end); },
        [&](int from, int to) { return sum(from, to, cs, end); });

    // Debts taken over from a previous committee less what was paid on them: the debt may date
    // from an earlier cycle, so both sums start with the committee's first row.
    const Currency p = sum(630, 1, kEarliest, end) - sum(100, 630, kEarliest, end);

    auto& R = r.receipts;
    auto& D = r.disbursements;
    // What was still owed on bills at the period's end: A counts bills dated in the period, B
    // every bill from the first row.
    D[13].a = outstandingBills(begin);
    D[13].b = outstandingBills(kEarliest);

    const OpeningEquity opening = openingEquity(sum, cs, begin, end);

    auto& E = r.equity;
    E[0].b = opening.beforeCycle;
    E[1].a = opening.beforePeriod;
    E[2].a = R[10].a;
    E[2].b = R[10].b;
    E[3].a = E[1].a + E[2].a;
    E[3].b = E[0].b + E[2].b;
    E[4].b = p;
    E[5].a = D[11].a + D[12].a;
    E[5].b = D[11].b + D[12].b;
    E[6].a = E[3].a - E[5].a;
    E[6].b = E[3].b - E[5].b;
    return r;
}

// A new PairSums shares no cached sums with computeSummary; this gives the same figure as the
// summary's 5b A.
Currency TLedraReport::beginningEquity() const {
    PairSums sum(dm_, committee_.filerId);
    return openingEquity(sum, context_.cycleStart, context_.periodBegin, context_.periodEnd).beforePeriod;
}

// `def` indexes ReportSetup(). Rows are the period's transactions under the definition's pairs
// whose exact amount is not zero, ordered by day, name and TRANSID. A row without a NAMELIST match
// keeps its transaction and gets empty name and address texts.
QList<ScheduleRow> TLedraReport::scheduleRows(int def) {
    const TReportSetupItem& d = ReportSetup().at(def);
    const QString pairs = pairCondition(d.Trans);
    const QDateTime endExclusive = midnight(context_.periodEnd.addDays(1));
    // The rows' days are read as DATE: the driver gives a TIMESTAMP as a local date-time, a time
    // zone look-up for every row read.
    Statement q(
        dm_,
        QStringLiteral(
            "SELECT T.TRANSID, CAST(T.TRANSDATE AS DATE) AS TRANSDATE, T.NAMEID, T.DEBITACCOUNTID, T.CREDITACCOUNTID, "
            "%1 AS EXACTAMOUNT, T.TRANSMEMO, T.BENEFIT, T.CANDIDATEID, N.NAME, N.ADDRESS1, "
            "N.ADDRESS2, N.CITY, N.STATE, N.ZIP, N.OCCUPATION, N.EMPLOYER, N.NAMETYPEID "
            "FROM TRANSACT T LEFT JOIN NAMELIST N ON T.FILERID = N.FILERID AND T.NAMEID = N.NAMEID "
            "WHERE T.FILERID = :FILERID AND %2 "
            "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE AND %1 <> 0 "
            "ORDER BY T.TRANSDATE, N.NAME, T.TRANSID")
            .arg(kExactAmount, pairs));
    q.bind(QStringLiteral(":FILERID"), committee_.filerId);
    q.bind(QStringLiteral(":BEGINDATE"), midnight(context_.periodBegin));
    q.bind(QStringLiteral(":ENDDATE"), endExclusive);
    q.run();

    // Schedule E rows are the only ones marked as a contribution or an expenditure.
    const bool inKind = d.Name == QLatin1String("E");
    QList<ScheduleRow> rows;
    QList<std::optional<int>> candidates;
    QStringList benefits;
    const int cTransId = q.column(QStringLiteral("TRANSID"));
    const int cTransDate = q.column(QStringLiteral("TRANSDATE"));
    const int cNameId = q.column(QStringLiteral("NAMEID"));
    const int cDebit = q.column(QStringLiteral("DEBITACCOUNTID"));
    const int cCredit = q.column(QStringLiteral("CREDITACCOUNTID"));
    const int cAmount = q.column(QStringLiteral("EXACTAMOUNT"));
    const int cNameType = q.column(QStringLiteral("NAMETYPEID"));
    const int cCandidate = q.column(QStringLiteral("CANDIDATEID"));
    while (q.next()) {
        ScheduleRow row;
        row.transId = q.integer(cTransId);
        row.transDate = q.value(cTransDate).toDate();
        row.nameId = optionalInt(q.value(cNameId));
        row.debitAccountId = q.integer(cDebit);
        row.creditAccountId = q.integer(cCredit);
        row.amount = q.exactAmount(cAmount);
        // The "not specified" placeholders are used only for a name of type 1; for any other type
        // an empty occupation or employer is simply left out.
        const bool individual = q.integer(cNameType) == 1;
        QStringList& lines = row.addressML;
        if (d.Fields.contains(QLatin1String("NAME"))) addIfNotEmpty(lines, text(q, "NAME"));
        if (d.Fields.contains(QLatin1String("ADDRESS"))) addNameAndAddress(lines, q, false);
        if (d.Fields.contains(QLatin1String("OCCUPATION"))) {
            const QString occupation = text(q, "OCCUPATION");
            addIfNotEmpty(lines, occupation.trimmed().isEmpty() && individual
                                     ? QStringLiteral("<<occupation not specified>>")
                                     : occupation);
        }
        if (d.Fields.contains(QLatin1String("EMPLOYER"))) {
            const QString employer = text(q, "EMPLOYER");
            addIfNotEmpty(lines, employer.trimmed().isEmpty() && individual ? QStringLiteral("<<employer not specified>>")
                                                                            : employer);
        }
        if (d.Fields.contains(QLatin1String("TRANSMEMO"))) addIfNotEmpty(lines, text(q, "TRANSMEMO"));
        // The candidate and benefit of each row are kept in lists parallel to `rows` by index, for
        // the candidate look-up after the main statement is read.
        candidates.append(optionalInt(q.value(cCandidate)));
        benefits.append(text(q, "BENEFIT"));
        rows.append(row);
    }

    Statement candidate(dm_,
                        QStringLiteral("SELECT N.NAME, O.OFFICENAME, N.CANDYEAR FROM NAMELIST N "
                                       "LEFT JOIN OFFCODE O ON O.OFFICEID = N.OFFICEID "
                                       "WHERE N.FILERID = :FILERID AND N.NAMEID = :NAMEID"));
    candidate.bind(QStringLiteral(":FILERID"), committee_.filerId);
    // One statement is rebound for each row. A row with no candidate, or whose candidate is not
    // found, still gets its four lines with empty values, and any BENEFIT other than "B" prints as
    // "Opposed".
    for (int i = 0; i < rows.size(); ++i) {
        ScheduleRow& row = rows[i];
        if (d.Fields.contains(QLatin1String("CANDIDATE"))) {
            QString name, office, year;
            if (candidates.at(i)) {
                candidate.bind(QStringLiteral(":NAMEID"), *candidates.at(i)).run();
                if (candidate.next()) {
                    name = candidate.value(0).toString();
                    office = candidate.text(1);
                    year = candidate.value(2).toString();
                }
            }
            row.addressML << (benefits.at(i) == QLatin1String("B") ? QStringLiteral("Benefitted")
                                                                    : QStringLiteral("Opposed"))
                          << QStringLiteral("Candidate:") + name << QStringLiteral("Office:") + office
                          << QStringLiteral("Year:") + year;
        }
        if (inKind)
            row.addressML << (row.creditAccountId == 100 ? QStringLiteral("CONTRIBUTION")
                                                         : QStringLiteral("EXPENDITURE"));
    }

    if (d.TotalLine && !rows.isEmpty()) {
        // "New Balance": what the name gave under these pairs from the cycle start up to and
        // including the row, rows of one day counted in TRANSID order. The schedule holds the
        // period's rows only: the cycle before the period is one grouped sum by name, and the
        // period's rows are added to it in order.
        const QDate runFrom = std::max(context_.cycleStart, context_.periodBegin);
        // Starting from the later of cycle start and period begin keeps the before-period sum and
        // the period's rows from overlapping.
        QHash<int, Currency> running;
        if (context_.cycleStart < context_.periodBegin) {
            Statement before(dm_, QStringLiteral("SELECT T.NAMEID, SUM(%1) FROM TRANSACT T "
                                                 "WHERE T.FILERID = :FILERID AND %2 AND T.NAMEID IS NOT NULL "
                                                 "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE "
                                                 "GROUP BY T.NAMEID")
                                      .arg(kExactAmount, pairs));
            before.bind(QStringLiteral(":FILERID"), committee_.filerId);
            before.bind(QStringLiteral(":BEGINDATE"), midnight(context_.cycleStart));
            before.bind(QStringLiteral(":ENDDATE"), midnight(context_.periodBegin));
            before.run();
            while (before.next()) running.insert(before.integer(0), before.exactAmount(1));
        }
        // The period's rows are the schedule's own (a row of 0 adds nothing), taken by day and
        // TRANSID.
        QList<ScheduleRow*> inOrder;
        // A row without a NAMEID gets no balance here, since there is no name to total.
        for (ScheduleRow& row : rows) {
            if (!row.nameId) continue;
            if (row.transDate >= runFrom) inOrder.append(&row);
            else row.balance = Currency();  // before the cycle began: nothing counted yet
        }
        // The rows come ordered by day and name, so they are sorted again by day and TRANSID to
        // add them in the order the balance counts. A name with 100 earlier in the cycle and
        // period rows of 50 then 25 shows 150, then 175.
        std::sort(inOrder.begin(), inOrder.end(), [](const ScheduleRow* a, const ScheduleRow* b) {
            return a->transDate != b->transDate ? a->transDate < b->transDate : a->transId < b->transId;
        });
        for (ScheduleRow* row : inOrder) {
            Currency& total = running[*row->nameId];
            total += row->amount;
            row->balance = total;
        }
    }
    return rows;
}

// Every bill (debit 400, credit 700) dated up to the period's end, with the settlements made on it
// before the period and within it. Bills with nothing left to pay are dropped.
QList<F3Row> TLedraReport::f3Rows() {
    const QDateTime endExclusive = midnight(context_.periodEnd.addDays(1));
    // Every settlement of a bill counts, whichever name it was entered under.
    Statement s(dm_, QStringLiteral("SELECT T.MASTERTRANSID, CAST(T.TRANSDATE AS DATE), %1 FROM TRANSACT T "
                                    "WHERE T.FILERID = :FILERID AND T.CREDITACCOUNTID = 400 "
                                    "AND T.DEBITACCOUNTID IN (100, 700) AND T.TRANSDATE < :ENDDATE")
                         .arg(kExactAmount));
    s.bind(QStringLiteral(":FILERID"), committee_.filerId);
    s.bind(QStringLiteral(":ENDDATE"), endExclusive);
    s.run();
    QHash<int, Currency> settledBefore, settledInPeriod;
    // Settlements are keyed by MASTERTRANSID, the TRANSID of the bill they pay, and split by
    // whether their day falls before the period's first day.
    while (s.next()) {
        const int bill = s.value(0).toInt();
        if (s.value(1).toDate() < context_.periodBegin)
            settledBefore[bill] += s.exactAmount(2);
        else
            settledInPeriod[bill] += s.exactAmount(2);
    }

    Statement q(
        dm_, QStringLiteral("SELECT T.TRANSID, CAST(T.TRANSDATE AS DATE), T.NAMEID, %1 AS EXACTAMOUNT, N.NAME, "
                            "N.ADDRESS1, N.ADDRESS2, N.CITY, N.STATE, N.ZIP FROM TRANSACT T "
                            "LEFT JOIN NAMELIST N ON T.FILERID = N.FILERID AND T.NAMEID = N.NAMEID "
                            "WHERE T.FILERID = :FILERID AND T.DEBITACCOUNTID = 400 "
                            "AND T.CREDITACCOUNTID = 700 AND T.TRANSDATE < :ENDDATE "
                            "ORDER BY N.NAME, T.TRANSDATE, T.TRANSID")
                 .arg(kExactAmount));
    q.bind(QStringLiteral(":FILERID"), committee_.filerId);
    q.bind(QStringLiteral(":ENDDATE"), endExclusive);
    q.run();
    QList<F3Row> rows;
    while (q.next()) {
        F3Row row;
        row.transId = q.value(0).toInt();
        row.transDate = q.value(1).toDate();
        row.nameId = optionalInt(q.value(2));
        row.amount = q.exactAmount(3);
        // A bill of 300 dated before the period, with 100 settled before and 50 in the period,
        // gives prior 200, this period 0, payments 50 and balance 150. A bill dated in the period
        // has a prior balance of 0, less anything settled on it before the period.
        const bool prior = row.transDate < context_.periodBegin;
        row.priorBalance = (prior ? row.amount : Currency()) - settledBefore.value(row.transId);
        row.thisPeriod = prior ? Currency() : row.amount;
        row.payments = settledInPeriod.value(row.transId);
        row.balance = row.priorBalance + row.thisPeriod - row.payments;
        if (row.balance.isZero()) continue;  // paid off by the period's end
        addNameAndAddress(row.addressML, q, true);
        rows.append(row);
    }
    return rows;
}

// An empty stop function is never called, so this form always runs to the end.
void TLedraReport::prepare() { prepare({}); }

bool TLedraReport::prepare(const std::function<bool()>& stop) {
    // Every statement of the report in one transaction: its figures are of one moment, and the
    // engine starts one transaction (a synchronous write of its header and inventory pages)
    // rather than one per statement. It writes nothing; it is committed even when stopped, so
    // that a unit it joined can still commit.
    UnitOfWork reading(dm_);
    const bool complete = prepareIn(stop);
    reading.commit();
    return complete;
}

// The stop function is asked before the summary and before each schedule. When it stops the run,
// false is returned and summary_ and schedules_ keep their former values.
bool TLedraReport::prepareIn(const std::function<bool()>& stop) {
    const auto stopped = [&stop] { return stop && stop(); };
    SummaryRecord summary;
    QList<PreparedSchedule> schedules;
    if (stopped()) return false;
    if (hasSummary()) summary = computeSummary();
    for (const ScheduleListEntry& entry : ScheduleList()) {
        if (stopped()) return false;
        // An independent-expenditure filer gets schedule D-1 only.
        if (committee_.isIndependentExpenditureFiler() && entry.name != QLatin1String("D-1")) continue;
        PreparedSchedule s;
        s.entry = entry;
        // An F-3 schedule's total is the sum of its open balances. Every other schedule totals its
        // rows' amounts and splits them into contributions (credited to 100) and expenditures (all
        // other rows). A schedule with no rows is left out.
        if (s.isF3()) {
            s.f3Rows = f3Rows();
            for (const F3Row& r : s.f3Rows) s.total += r.balance;
            if (s.f3Rows.isEmpty()) continue;
        } else {
            s.rows = scheduleRows(entry.def);
            for (const ScheduleRow& r : s.rows) {
                s.total += r.amount;
                if (r.creditAccountId == 100) s.contributionsTotal += r.amount;
                else s.expendituresTotal += r.amount;
            }
            if (s.rows.isEmpty()) continue;
        }
        schedules.append(s);
    }
    summary_ = summary;
    schedules_ = schedules;
    return true;
}
