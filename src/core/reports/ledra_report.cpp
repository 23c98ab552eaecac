#include "core/reports/ledra_report.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "store/db_error.h"
#include "store/tdm.h"

namespace {

const QDate kEarliest(1900, 1, 1);

// Amounts are stored as floating dollars; each row is turned into ten-thousandths by the engine
// and summed there as integers, so a sum is exact and converted to Currency once.
const QString kExactAmount = QStringLiteral("CAST(ROUND(T.AMOUNT * 10000, 0) AS BIGINT)");

QSqlQuery prepared(Tdm& dm, const QString& sql) {
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError::fromSql(q.lastError());
    return q;
}

void run(QSqlQuery& q) {
    if (!q.exec()) throw DbError::fromSql(q.lastError());
}

QDateTime midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

Currency exact(const QVariant& v) { return v.isNull() ? Currency() : Currency::fromRaw(v.toLongLong()); }

std::optional<int> optionalInt(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

QString text(const QSqlQuery& q, const char* column) { return q.value(QString::fromLatin1(column)).toString(); }

// "(T.DEBITACCOUNTID=f AND T.CREDITACCOUNTID=t) OR ..." for the schedule's pairs.
QString pairCondition(const QList<TReportSetupTransItem>& pairs) {
    QStringList parts;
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

void addIfNotEmpty(QStringList& lines, const QString& line) {
    if (!line.trimmed().isEmpty()) lines << line;
}

// NAME, ADDRESS1, ADDRESS2 and the city line, which is always there.
void addNameAndAddress(QStringList& lines, const QSqlQuery& q, bool withName) {
    if (withName) addIfNotEmpty(lines, text(q, "NAME"));
    addIfNotEmpty(lines, text(q, "ADDRESS1"));
    addIfNotEmpty(lines, text(q, "ADDRESS2"));
    lines << ReportCityLine(text(q, "CITY"), text(q, "STATE"), text(q, "ZIP"));
}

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

struct Pair {
    int from;
    int to;
};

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
    if (line1.trimmed().isEmpty()) return QString();
    QString out = line1;
    if (!line2.trimmed().isEmpty()) out += QStringLiteral(", ") + line2;
    return out + QStringLiteral(", ") + cityLine;
}

std::optional<ReportCommittee> ReadReportCommittee(Tdm& dm, const QString& filerId) {
    QSqlQuery q = prepared(dm, QStringLiteral(
                                   "SELECT O.*, C.COMMITTEETYPEDESCRIPTION, F.OFFICENAME, CO.COUNTYNAME FROM ORGS O "
                                   "LEFT JOIN COMTYPE C ON C.COMMITTEETYPEID = O.COMMITTEETYPEID "
                                   "LEFT JOIN OFFCODE F ON F.OFFICEID = O.CANDOFFICEID "
                                   "LEFT JOIN COUNTIES CO ON CO.COUNTYID = O.CANDCOUNTYID "
                                   "WHERE O.FILERID = :FILERID"));
    q.bindValue(QStringLiteral(":FILERID"), filerId.trimmed());
    run(q);
    if (!q.next()) return std::nullopt;
    ReportCommittee c;
    c.filerId = text(q, "FILERID").trimmed();
    c.committeeTypeId = q.value(QStringLiteral("COMMITTEETYPEID")).toInt();
    c.name = text(q, "NAME");
    c.committeeTypeDescription = text(q, "COMMITTEETYPEDESCRIPTION");
    c.candName = text(q, "CANDNAME");
    c.candOfficeId = optionalInt(q.value(QStringLiteral("CANDOFFICEID")));
    c.candYear = optionalInt(q.value(QStringLiteral("CANDYEAR")));
    c.candOfficeName = text(q, "OFFICENAME").trimmed();
    c.countyName = text(q, "COUNTYNAME");
    c.address3 = ReportCityLine(text(q, "CITY"), text(q, "STATE"), text(q, "ZIP"));
    const QString line1 = text(q, "ADDRESS1");
    const QString line2 = text(q, "ADDRESS2");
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
        const auto col = [&](const char* name) { return q.value(QString::fromLatin1(prefix) + QLatin1String(name)).toString(); };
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

Currency TLedraReport::sum(int from, int to, const QDate& begin, const QDate& end) {
    QString sql = QStringLiteral("SELECT SUM(%1) FROM TRANSACT T WHERE T.FILERID = :FILERID").arg(kExactAmount);
    if (from != 0) sql += QStringLiteral(" AND T.DEBITACCOUNTID = %1").arg(from);
    if (to != 0) sql += QStringLiteral(" AND T.CREDITACCOUNTID = %1").arg(to);
    sql += QStringLiteral(" AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE");
    QSqlQuery q = prepared(dm_, sql);
    q.bindValue(QStringLiteral(":FILERID"), committee_.filerId);
    q.bindValue(QStringLiteral(":BEGINDATE"), midnight(begin));
    q.bindValue(QStringLiteral(":ENDDATE"), midnight(end.addDays(1)));
    run(q);
    return q.next() ? exact(q.value(0)) : Currency();
}

Currency TLedraReport::outstandingBills(const QDate& begin) {
    const QDateTime endExclusive = midnight(context_.periodEnd.addDays(1));
    QSqlQuery bills = prepared(dm_, QStringLiteral("SELECT SUM(%1) FROM TRANSACT T WHERE T.FILERID = :FILERID "
                                                   "AND T.DEBITACCOUNTID = 400 AND T.CREDITACCOUNTID = 700 "
                                                   "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE")
                                        .arg(kExactAmount));
    bills.bindValue(QStringLiteral(":FILERID"), committee_.filerId);
    bills.bindValue(QStringLiteral(":BEGINDATE"), midnight(begin));
    bills.bindValue(QStringLiteral(":ENDDATE"), endExclusive);
    run(bills);
    const Currency billed = bills.next() ? exact(bills.value(0)) : Currency();

    QSqlQuery settled = prepared(
        dm_, QStringLiteral("SELECT SUM(%1) FROM TRANSACT T JOIN TRANSACT T1 ON T1.FILERID = T.FILERID AND "
                            "T1.TRANSID = T.MASTERTRANSID WHERE T.FILERID = :FILERID AND T.CREDITACCOUNTID = 400 "
                            "AND T.DEBITACCOUNTID IN (100, 700) AND T.TRANSDATE < :ENDDATE "
                            "AND T1.DEBITACCOUNTID = 400 AND T1.CREDITACCOUNTID = 700 "
                            "AND T1.TRANSDATE < :ENDDATE2 AND T1.TRANSDATE >= :BEGINDATE")
                 .arg(kExactAmount));
    settled.bindValue(QStringLiteral(":FILERID"), committee_.filerId);
    settled.bindValue(QStringLiteral(":ENDDATE"), endExclusive);
    settled.bindValue(QStringLiteral(":ENDDATE2"), endExclusive);
    settled.bindValue(QStringLiteral(":BEGINDATE"), midnight(begin));
    run(settled);
    const Currency paid = settled.next() ? exact(settled.value(0)) : Currency();
    return billed - paid;
}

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
    // A line's two columns: the same pairs over the period and over the cycle up to its end.
    const auto pairs = [&](SummaryLine& line, const QList<Pair>& list) {
        line.a = Currency();
        for (const Pair& p : list) line.a += sum(p.from, p.to, begin, end);
        line.b = Currency();
        for (const Pair& p : list) line.b += sum(p.from, p.to, cs, end);
    };

    // Debts taken over from a previous committee less what was paid on them: the debt may date
    // from an earlier cycle, so both sums start with the committee's first row.
    const Currency p = sum(630, 1, kEarliest, end) - sum(100, 630, kEarliest, end);

    auto& R = r.receipts;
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

    auto& D = r.disbursements;
    pairs(D[0], {{100, 400}, {100, 700}});
    pairs(D[1], {{100, 410}, {100, 461}});
    pairs(D[2], {{100, 460}});
    pairs(D[3], {{100, 320}});
    pairs(D[4], {{100, 300}, {100, 310}});
    pairs(D[5], {{100, 600}});
    pairs(D[6], {{100, 811}, {100, 812}, {100, 810}});
    pairs(D[7], {{100, 450}});
    pairs(D[8], {{100, 440}, {100, 630}});
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8}) {
        D[9].a += D[i].a;
        D[9].b += D[i].b;
    }
    // Refunds from committees this committee gave to offset its contributions to them.
    pairs(D[10], {{710, 100}, {810, 100}, {811, 100}, {812, 100}});
    D[11].a = D[9].a - D[10].a;
    D[11].b = D[9].b - D[10].b;
    pairs(D[12], {{0, 510}});
    D[13].a = outstandingBills(begin);
    D[13].b = outstandingBills(kEarliest);

    const QDate beforeCycle = cs.addDays(-1);
    const QDate beforePeriod = begin.addDays(-1);
    const Currency x = sum(0, 100, kEarliest, beforeCycle) - sum(100, 0, kEarliest, beforeCycle) +
                       sum(0, 420, kEarliest, beforeCycle) + sum(620, 100, cs, end);
    const Currency y = sum(0, 100, cs, beforePeriod) - sum(100, 0, cs, beforePeriod) + sum(0, 420, cs, beforePeriod) -
                       sum(620, 100, cs, beforePeriod);

    auto& E = r.equity;
    E[0].b = x;
    E[1].a = x + y;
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

QList<ScheduleRow> TLedraReport::scheduleRows(int def) {
    const TReportSetupItem& d = ReportSetup().at(def);
    const QString pairs = pairCondition(d.Trans);
    const QDateTime endExclusive = midnight(context_.periodEnd.addDays(1));
    QSqlQuery q = prepared(
        dm_, QStringLiteral("SELECT T.TRANSID, T.TRANSDATE, T.NAMEID, T.DEBITACCOUNTID, T.CREDITACCOUNTID, "
                            "%1 AS EXACTAMOUNT, T.TRANSMEMO, T.BENEFIT, T.CANDIDATEID, N.NAME, N.ADDRESS1, "
                            "N.ADDRESS2, N.CITY, N.STATE, N.ZIP, N.OCCUPATION, N.EMPLOYER, N.NAMETYPEID "
                            "FROM TRANSACT T LEFT JOIN NAMELIST N ON T.FILERID = N.FILERID AND T.NAMEID = N.NAMEID "
                            "WHERE T.FILERID = :FILERID AND %2 "
                            "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE AND %1 <> 0 "
                            "ORDER BY T.TRANSDATE, N.NAME, T.TRANSID")
                 .arg(kExactAmount, pairs));
    q.bindValue(QStringLiteral(":FILERID"), committee_.filerId);
    q.bindValue(QStringLiteral(":BEGINDATE"), midnight(context_.periodBegin));
    q.bindValue(QStringLiteral(":ENDDATE"), endExclusive);
    run(q);

    const bool inKind = d.Name == QLatin1String("E");
    QList<ScheduleRow> rows;
    QList<std::optional<int>> candidates;
    QStringList benefits;
    while (q.next()) {
        ScheduleRow row;
        row.transId = q.value(QStringLiteral("TRANSID")).toInt();
        row.transDate = q.value(QStringLiteral("TRANSDATE")).toDate();
        row.nameId = optionalInt(q.value(QStringLiteral("NAMEID")));
        row.debitAccountId = q.value(QStringLiteral("DEBITACCOUNTID")).toInt();
        row.creditAccountId = q.value(QStringLiteral("CREDITACCOUNTID")).toInt();
        row.amount = exact(q.value(QStringLiteral("EXACTAMOUNT")));
        const bool individual = q.value(QStringLiteral("NAMETYPEID")).toInt() == 1;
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
        candidates.append(optionalInt(q.value(QStringLiteral("CANDIDATEID"))));
        benefits.append(text(q, "BENEFIT"));
        rows.append(row);
    }
    q.finish();

    for (int i = 0; i < rows.size(); ++i) {
        ScheduleRow& row = rows[i];
        if (d.Fields.contains(QLatin1String("CANDIDATE"))) {
            QString name, office, year;
            if (candidates.at(i)) {
                QSqlQuery c = prepared(dm_, QStringLiteral("SELECT N.NAME, O.OFFICENAME, N.CANDYEAR FROM NAMELIST N "
                                                           "LEFT JOIN OFFCODE O ON O.OFFICEID = N.OFFICEID "
                                                           "WHERE N.FILERID = :FILERID AND N.NAMEID = :NAMEID"));
                c.bindValue(QStringLiteral(":FILERID"), committee_.filerId);
                c.bindValue(QStringLiteral(":NAMEID"), *candidates.at(i));
                run(c);
                if (c.next()) {
                    name = c.value(0).toString();
                    office = c.value(1).toString().trimmed();
                    year = c.value(2).toString();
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
        // including the row, rows of one day counted in TRANSID order.
        QSqlQuery t = prepared(dm_, QStringLiteral("SELECT T.NAMEID, T.TRANSDATE, T.TRANSID, %1 FROM TRANSACT T "
                                                   "WHERE T.FILERID = :FILERID AND %2 AND T.NAMEID IS NOT NULL "
                                                   "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE "
                                                   "ORDER BY T.TRANSDATE, T.TRANSID")
                                        .arg(kExactAmount, pairs));
        t.bindValue(QStringLiteral(":FILERID"), committee_.filerId);
        t.bindValue(QStringLiteral(":BEGINDATE"), midnight(context_.cycleStart));
        t.bindValue(QStringLiteral(":ENDDATE"), endExclusive);
        run(t);
        QHash<int, Currency> running;
        QHash<int, Currency> balanceOfRow;
        while (t.next()) {
            Currency& total = running[t.value(0).toInt()];
            total += exact(t.value(3));
            balanceOfRow.insert(t.value(2).toInt(), total);
        }
        for (ScheduleRow& row : rows)
            if (row.nameId) row.balance = balanceOfRow.value(row.transId);
    }
    return rows;
}

QList<F3Row> TLedraReport::f3Rows() {
    const QDateTime endExclusive = midnight(context_.periodEnd.addDays(1));
    // Every settlement of a bill counts, whichever name it was entered under.
    QSqlQuery s = prepared(dm_, QStringLiteral("SELECT T.MASTERTRANSID, T.TRANSDATE, %1 FROM TRANSACT T "
                                               "WHERE T.FILERID = :FILERID AND T.CREDITACCOUNTID = 400 "
                                               "AND T.DEBITACCOUNTID IN (100, 700) AND T.TRANSDATE < :ENDDATE")
                                    .arg(kExactAmount));
    s.bindValue(QStringLiteral(":FILERID"), committee_.filerId);
    s.bindValue(QStringLiteral(":ENDDATE"), endExclusive);
    run(s);
    QHash<int, Currency> settledBefore, settledInPeriod;
    while (s.next()) {
        const int bill = s.value(0).toInt();
        if (s.value(1).toDate() < context_.periodBegin) settledBefore[bill] += exact(s.value(2));
        else settledInPeriod[bill] += exact(s.value(2));
    }

    QSqlQuery q = prepared(dm_, QStringLiteral("SELECT T.TRANSID, T.TRANSDATE, T.NAMEID, %1 AS EXACTAMOUNT, N.NAME, "
                                               "N.ADDRESS1, N.ADDRESS2, N.CITY, N.STATE, N.ZIP FROM TRANSACT T "
                                               "LEFT JOIN NAMELIST N ON T.FILERID = N.FILERID AND T.NAMEID = N.NAMEID "
                                               "WHERE T.FILERID = :FILERID AND T.DEBITACCOUNTID = 400 "
                                               "AND T.CREDITACCOUNTID = 700 AND T.TRANSDATE < :ENDDATE "
                                               "ORDER BY N.NAME, T.TRANSDATE, T.TRANSID")
                                    .arg(kExactAmount));
    q.bindValue(QStringLiteral(":FILERID"), committee_.filerId);
    q.bindValue(QStringLiteral(":ENDDATE"), endExclusive);
    run(q);
    QList<F3Row> rows;
    while (q.next()) {
        F3Row row;
        row.transId = q.value(0).toInt();
        row.transDate = q.value(1).toDate();
        row.nameId = optionalInt(q.value(2));
        row.amount = exact(q.value(3));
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

void TLedraReport::prepare() {
    SummaryRecord summary;
    QList<PreparedSchedule> schedules;
    if (hasSummary()) summary = computeSummary();
    for (const ScheduleListEntry& entry : ScheduleList()) {
        if (committee_.isIndependentExpenditureFiler() && entry.name != QLatin1String("D-1")) continue;
        PreparedSchedule s;
        s.entry = entry;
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
}
