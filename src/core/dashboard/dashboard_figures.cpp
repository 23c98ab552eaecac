#include "core/dashboard/dashboard_figures.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "core/ledger/bills.h"
#include "core/reports/ledra_report.h"
#include "store/statement.h"
#include "store/tdm.h"

namespace {

QDateTime midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// A date that bounds nothing from below.
const QDate kEarliest(1900, 1, 1);

QString exact(const char* column) { return ExactAmountSql(QString::fromLatin1(column)); }

// The committee's rows of the cycle summed by day and account pair: one pass over the cycle that
// gives both the cash line and every period's pair sums.
struct DayPairSum {
    QDate day;
    int from = 0;
    int to = 0;
    Currency amount;
};

QList<DayPairSum> readDayPairSums(Tdm& dm, const QString& filerId, const QDate& begin, const QDate& end) {
    Statement q(dm, QStringLiteral("SELECT T.TRANSDATE, T.DEBITACCOUNTID, T.CREDITACCOUNTID, SUM(%1) "
                                   "FROM TRANSACT T WHERE T.FILERID = :FILERID "
                                   "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :DAYAFTEREND "
                                   "GROUP BY T.TRANSDATE, T.DEBITACCOUNTID, T.CREDITACCOUNTID")
                        .arg(exact("T.AMOUNT")));
    q.bind(QStringLiteral(":FILERID"), filerId);
    q.bind(QStringLiteral(":BEGINDATE"), midnight(begin));
    q.bind(QStringLiteral(":DAYAFTEREND"), midnight(end.addDays(1)));
    q.run();
    QList<DayPairSum> rows;
    while (q.next()) rows.append({q.value(0).toDateTime().date(), q.integer(1), q.integer(2), q.exactAmount(3)});
    return rows;
}

// Cash moved (in less out of account 100) by the rows dated from `from` up to, not including, `until`.
Currency cashMoved(Statement& q, const QDate& from, const QDate& until) {
    if (until <= from) return Currency();
    q.bind(QStringLiteral(":BEGINDATE"), midnight(from));
    q.bind(QStringLiteral(":ENDDATE"), midnight(until));
    q.run();
    return q.next() ? q.exactAmount(0) - q.exactAmount(1) : Currency();
}

// The class of a name as the limit check sees it; none for names it does not check (a family
// member of the candidate, any other type).
std::optional<ContributorClass> classOf(int nameType, const QString& user4) {
    if (nameType == 1) {
        if (user4 == QLatin1String("FAM")) return std::nullopt;
        return ContributorClass::Individual;
    }
    if (nameType == 2) return user4 == QLatin1String("SPAC") ? ContributorClass::SuperPAC : ContributorClass::PAC;
    return std::nullopt;
}

int incomeAccountOf(ContributorClass c) { return c == ContributorClass::Individual ? 210 : 220; }

int contributionTypeOf(ContributorClass c) {
    switch (c) {
    case ContributorClass::Individual:
        return kIndividualContributionType;
    case ContributorClass::PAC:
        return kPACContributionType;
    case ContributorClass::SuperPAC:
        break;
    }
    return kSuperPACContributionType;
}

// Every contributor with money received or refunded within the limit window, with the total of
// their class's accounts, in one statement grouped by name and pair.
QList<ContributorFigures> readContributors(const Book& book, int cycle) {
    Tdm& dm = book.dm();
    const QDate start = LimitWindowStart(book, cycle);
    const QDate end = LimitWindowEnd(dm, cycle);
    if (!end.isValid()) return {};
    // Summed first, one row per name with what came in less what went back on each income
    // account of the classes, then joined to the names by their key.
    const QString amount = exact("T.AMOUNT");
    const auto signedSum = [&amount](int account) {
        return QStringLiteral("SUM(CASE WHEN T.DEBITACCOUNTID = %1 THEN %2 WHEN T.CREDITACCOUNTID = %1 THEN -%2 "
                              "ELSE 0 END)")
            .arg(account)
            .arg(amount);
    };
    Statement q(dm, QStringLiteral("SELECT A.NAMEID, N.NAME, N.NAMETYPEID, N.USER4, A.S210, A.S220, A.S500 FROM ("
                                   "SELECT T.NAMEID, %1 AS S210, %2 AS S220, %3 AS S500 "
                                   "FROM TRANSACT T WHERE T.FILERID = :FILERID "
                                   "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE "
                                   "AND ((T.CREDITACCOUNTID = 100 AND T.DEBITACCOUNTID IN (210, 220, 500)) "
                                   "OR (T.DEBITACCOUNTID = 100 AND T.CREDITACCOUNTID IN (210, 220, 500))) "
                                   "GROUP BY T.NAMEID) A "
                                   "JOIN NAMELIST N ON N.FILERID = :FILERID2 AND N.NAMEID = A.NAMEID "
                                   "WHERE N.NAMETYPEID IN (1, 2)")
                        .arg(signedSum(210), signedSum(220), signedSum(500)));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.bind(QStringLiteral(":BEGINDATE"), midnight(start.isValid() ? start : kEarliest));
    q.bind(QStringLiteral(":ENDDATE"), midnight(end));
    q.bind(QStringLiteral(":FILERID2"), book.filerId());
    q.run();
    QList<ContributorFigures> out;
    while (q.next()) {
        const std::optional<ContributorClass> cls = classOf(q.integer(2), q.text(3));
        if (!cls) continue;
        ContributorFigures c;
        c.nameId = q.integer(0);
        c.name = q.text(1);
        c.contributorClass = *cls;
        c.total = (incomeAccountOf(*cls) == 210 ? q.exactAmount(4) : q.exactAmount(5)) + q.exactAmount(6);
        out.append(c);
    }
    return out;
}

QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString(); }

}  // namespace

std::optional<Currency> ContributorFigures::capLeft() const {
    if (!cap) return std::nullopt;
    return *cap - total;
}

bool ContributorFigures::nearCap() const {
    if (!cap || overCap() || total <= Currency()) return false;
    // What is left is at most a tenth of the cap.
    return (*cap - total) * 10 <= *cap;
}

std::optional<bool> HasAcceptedFiling(const Book& book, int cycle, int periodId) {
    // Only filings the service accepted with a receipt are recorded; a custom report is no
    // filing of a calendar period.
    Statement q(book.dm(), QStringLiteral("SELECT COUNT(*) FROM FILINGS WHERE FILERID = :FILERID AND CYCLE = :CYCLE "
                                          "AND PERIODID = :PERIODID AND CUSTOM = 'N'"));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.bind(QStringLiteral(":CYCLE"), cycle);
    q.bind(QStringLiteral(":PERIODID"), periodId);
    q.run();
    return q.next() && q.integer(0) > 0;
}

FilingDeadline NextFilingDeadline(const Book& book, const QList<PeriodRow>& periods, const QDate& today) {
    QList<PeriodRow> open;
    for (const PeriodRow& p : periods) {
        if (p.hiddenFromReports() || !p.endFilingDate.isValid()) continue;
        // ENDFILINGDATE is the day after the last filing day: the window is closed from then on.
        if (today < p.endFilingDate) open.append(p);
    }
    std::sort(open.begin(), open.end(), [](const PeriodRow& a, const PeriodRow& b) {
        if (a.endFilingDate != b.endFilingDate) return a.endFilingDate < b.endFilingDate;
        if (a.cycle != b.cycle) return a.cycle < b.cycle;
        return a.periodId < b.periodId;
    });
    FilingDeadline d;
    for (const PeriodRow& p : open) {
        const std::optional<bool> filed = HasAcceptedFiling(book, p.cycle, p.periodId);
        if (filed.value_or(false)) continue;
        d.found = true;
        d.period = p;
        d.filed = filed;
        d.lastFilingDay = p.endFilingDate.addDays(-1);
        d.daysLeft = static_cast<int>(today.daysTo(d.lastFilingDay));
        d.filingOpen = p.beginFilingDate.isValid() && today >= p.beginFilingDate;
        break;
    }
    return d;
}

int DashboardCycle(Tdm& dm, int preferred, const QDate& today) {
    const QList<PeriodRow> periods = ReadPeriods(dm);
    int latest = 0;
    int holdingToday = 0;
    for (const PeriodRow& p : periods) {
        if (p.cycle == preferred && preferred != 0) return preferred;
        latest = std::max(latest, p.cycle);
        if (holdingToday == 0 && p.holds(today)) holdingToday = p.cycle;
    }
    return holdingToday != 0 ? holdingToday : latest;
}

DashboardFigures ReadDashboardFigures(const Book& book, int cycle, const QDate& today) {
    Tdm& dm = book.dm();
    DashboardFigures f;
    f.filerId = book.filerId();
    f.cycle = cycle;
    f.today = today;

    const QList<PeriodRow> allPeriods = ReadPeriods(dm);
    for (const PeriodRow& p : allPeriods) {
        if (p.cycle != cycle) continue;
        if (!f.cycleBegin.isValid() || p.beginDate < f.cycleBegin) f.cycleBegin = p.beginDate;
        if (!f.cycleEnd.isValid() || p.endDate > f.cycleEnd) f.cycleEnd = p.endDate;
        if (!p.hiddenFromReports() && p.beginDate.isValid() && p.endDate.isValid()) f.periods.append({p, {}, {}});
    }
    // A cumulative report (one whose dates hold another period's whole) would count its months
    // twice beside the periods it sums up: the bars show the periods that stand alone.
    const auto holdsAnother = [&f](const PeriodRow& p) {
        for (const PeriodFigures& o : std::as_const(f.periods)) {
            const PeriodRow& q = o.period;
            if (q.beginDate >= p.beginDate && q.endDate <= p.endDate &&
                (q.beginDate != p.beginDate || q.endDate != p.endDate))
                return true;
        }
        return false;
    };
    QList<PeriodFigures> standing;
    for (const PeriodFigures& p : std::as_const(f.periods))
        if (!holdsAnother(p.period)) standing.append(p);
    f.periods = standing;
    std::sort(f.periods.begin(), f.periods.end(), [](const PeriodFigures& a, const PeriodFigures& b) {
        return a.period.beginDate != b.period.beginDate ? a.period.beginDate < b.period.beginDate
                                                         : a.period.periodId < b.period.periodId;
    });
    for (int i = 0; i < f.periods.size(); ++i)
        if (f.currentPeriod < 0 && f.periods[i].period.holds(today)) f.currentPeriod = i;

    // Cash before the cycle, and after it up to today, from the rows outside it.
    Statement outside(dm, QStringLiteral("SELECT SUM(CASE WHEN T.CREDITACCOUNTID = 100 THEN %1 ELSE 0 END), "
                                         "SUM(CASE WHEN T.DEBITACCOUNTID = 100 THEN %1 ELSE 0 END) "
                                         "FROM TRANSACT T WHERE T.FILERID = :FILERID "
                                         "AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :ENDDATE "
                                         "AND (T.CREDITACCOUNTID = 100 OR T.DEBITACCOUNTID = 100)")
                              .arg(exact("T.AMOUNT")));
    outside.bind(QStringLiteral(":FILERID"), f.filerId);
    const QDate dayAfterToday = today.addDays(1);
    if (!f.cycleBegin.isValid() || !f.cycleEnd.isValid()) {
        // No periods: no line and no bars, only cash now.
        f.cashNow = cashMoved(outside, kEarliest, dayAfterToday);
    } else {
        const QList<DayPairSum> sums = readDayPairSums(dm, f.filerId, f.cycleBegin, f.cycleEnd);
        const Currency beforeCycle = cashMoved(outside, kEarliest, std::min(f.cycleBegin, dayAfterToday));

        // Cash by day: the movements of each day added to the balance before the cycle.
        QHash<QDate, Currency> moved;
        for (const DayPairSum& s : sums) {
            if (s.to == 100) moved[s.day] += s.amount;
            if (s.from == 100) moved[s.day] -= s.amount;
        }
        const QDate last = std::min(today, f.cycleEnd);
        Currency balance = beforeCycle;
        for (QDate d = f.cycleBegin; d <= last; d = d.addDays(1)) {
            balance += moved.value(d);
            f.cash.append({d, balance});
        }
        // Cash now: the line's last day, with the rows after the cycle once it is over.
        f.cashNow = balance;
        if (today > f.cycleEnd) f.cashNow += cashMoved(outside, f.cycleEnd.addDays(1), dayAfterToday);

        // Each period's pair sums, through the report's own rules for its totals. Periods may
        // overlap, so each looks at every day's sums.
        for (PeriodFigures& pf : f.periods) {
            QHash<QPair<int, int>, Currency> pairs;
            for (const DayPairSum& s : sums)
                if (pf.period.holds(s.day)) pairs[{s.from, s.to}] += s.amount;
            const ReceiptsAndDisbursements t = SummaryTotals([&pairs](int from, int to) {
                Currency sum;
                for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
                    if ((from == 0 || it.key().first == from) && (to == 0 || it.key().second == to))
                        sum += it.value();
                return sum;
            });
            pf.receipts = t.receipts;
            pf.disbursements = t.disbursements;
        }
    }

    // Contributors against the caps of their class, when the caps are checked for the committee.
    const LimitCommittee committee = ReadLimitCommittee(book);
    f.capsApply = committee.committeeTypeId == 1;
    QList<ContributorFigures> contributors = readContributors(book, cycle);
    if (f.capsApply) {
        QHash<int, Currency> caps;
        for (ContributorFigures& c : contributors) {
            const int type = contributionTypeOf(c.contributorClass);
            if (!caps.contains(type))
                caps.insert(type, LimitAmount(dm, cycle, type, committee.cleanElections,
                                              OfficeLevelOf(committee.candOfficeId)));
            c.cap = caps.value(type);
        }
    }
    std::sort(contributors.begin(), contributors.end(), [](const ContributorFigures& a, const ContributorFigures& b) {
        if (a.total != b.total) return a.total > b.total;
        if (a.name != b.name) return a.name < b.name;
        return a.nameId < b.nameId;
    });
    for (const ContributorFigures& c : contributors) {
        if (f.topContributors.size() < kDashboardTopContributors && c.total > Currency()) f.topContributors.append(c);
        if (c.overCap() || c.nearCap()) f.nearOrOverCap.append(c);
    }
    std::stable_sort(f.nearOrOverCap.begin(), f.nearOrOverCap.end(),
                     [](const ContributorFigures& a, const ContributorFigures& b) { return *a.capLeft() < *b.capLeft(); });

    f.deadline = NextFilingDeadline(book, allPeriods, today);

    // Bills up to today, and what was paid or credited up to today summed by the row it settles:
    // two statements, matched here.
    const QDateTime billsEnd = midnight(dayAfterToday);
    const QHash<int, Currency> paid = SettledOnBills(dm, f.filerId, billsEnd);
    Statement bills(dm, QStringLiteral("SELECT T.TRANSID, T.TRANSDATE, N.NAME, %1 FROM TRANSACT T "
                                       "LEFT JOIN NAMELIST N ON N.FILERID = T.FILERID AND N.NAMEID = T.NAMEID "
                                       "WHERE T.FILERID = :FILERID AND T.DEBITACCOUNTID = 400 "
                                       "AND T.CREDITACCOUNTID = 700 AND T.TRANSDATE < :ENDDATE "
                                       "ORDER BY T.TRANSDATE, T.TRANSID")
                            .arg(exact("T.AMOUNT")));
    bills.bind(QStringLiteral(":FILERID"), f.filerId);
    bills.bind(QStringLiteral(":ENDDATE"), billsEnd);
    bills.run();
    while (bills.next()) {
        const Currency balance = bills.exactAmount(3) - paid.value(bills.integer(0));
        f.bills.outstanding += balance;
        if (balance <= Currency()) continue;
        ++f.bills.unpaidCount;
        if (!f.bills.hasOldest) {
            f.bills.hasOldest = true;
            f.bills.oldestTransId = bills.integer(0);
            f.bills.oldestDate = bills.value(1).toDateTime().date();
            f.bills.oldestName = bills.text(2);
            f.bills.oldestBalance = balance;
        }
    }
    return f;
}

QString DashboardFiguresText(const DashboardFigures& f) {
    QStringList lines;
    const auto line = [&lines](const QString& key, const QString& value) { lines << key + QStringLiteral(": ") + value; };
    line(QStringLiteral("filer_id"), f.filerId);
    line(QStringLiteral("date"), date(f.today));
    line(QStringLiteral("cycle"), QString::number(f.cycle));
    line(QStringLiteral("cash_now"), f.cashNow.toPlainString());
    if (f.currentPeriod >= 0) {
        const PeriodFigures& p = f.periods.at(f.currentPeriod);
        line(QStringLiteral("current_period"), QStringLiteral("%1 %2").arg(p.period.periodId).arg(p.period.name));
        line(QStringLiteral("period_receipts"), p.receipts.toPlainString());
        line(QStringLiteral("period_disbursements"), p.disbursements.toPlainString());
    } else {
        line(QStringLiteral("current_period"), QStringLiteral("none"));
    }
    if (f.deadline.found) {
        line(QStringLiteral("next_deadline"), QStringLiteral("%1 %2 %3")
                                                  .arg(date(f.deadline.lastFilingDay))
                                                  .arg(f.deadline.period.periodId)
                                                  .arg(f.deadline.period.name));
        line(QStringLiteral("days_left"), QString::number(f.deadline.daysLeft));
    } else {
        line(QStringLiteral("next_deadline"), QStringLiteral("none"));
    }
    line(QStringLiteral("bills_outstanding"), f.bills.outstanding.toPlainString());
    if (f.bills.hasOldest)
        line(QStringLiteral("oldest_bill"), QStringLiteral("%1 %2 %3 %4")
                                                .arg(date(f.bills.oldestDate))
                                                .arg(f.bills.oldestTransId)
                                                .arg(f.bills.oldestBalance.toPlainString(), f.bills.oldestName));
    for (const PeriodFigures& p : f.periods)
        lines << QStringLiteral("period\t%1\t%2\t%3\t%4\t%5")
                     .arg(p.period.periodId)
                     .arg(date(p.period.endDate), p.receipts.toPlainString(), p.disbursements.toPlainString(),
                          p.period.name);
    for (const ContributorFigures& c : f.topContributors)
        lines << QStringLiteral("contributor\t%1\t%2\t%3\t%4")
                     .arg(c.nameId)
                     .arg(c.total.toPlainString(), c.capLeft() ? c.capLeft()->toPlainString() : QStringLiteral("-"),
                          c.name);
    for (const ContributorFigures& c : f.nearOrOverCap)
        lines << QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(c.overCap() ? QStringLiteral("over_cap") : QStringLiteral("near_cap"))
                     .arg(c.nameId)
                     .arg(c.total.toPlainString(), c.name);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
