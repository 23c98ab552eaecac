/*
 * Answers questions about reporting periods with queries on PERIODS, and reads and writes its rows
 * for the windows. A date d lies in a period when BEGINDATE <= d and ENDDATE + 1 > d, so every
 * moment of the end day counts. The lookups catch DbError and answer as if no period matched,
 * while ReadPeriods, TransactionsInPeriod and the writes let it through. Writes run inside a
 * UnitOfWork and commit with ChangeSet::periods(). OfferCurrentPeriodChoice combines
 * CurrentPeriodExists and PeriodOfDate with a once-per-run flag kept by DataEvents.
 */
#include "store/periods.h"

#include <QVariant>

#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/opt_data.h"
#include "store/sql_text.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

// When periods overlap, the ordering picks the one that begins first. A date inside both a long
// period and a quarter it covers therefore yields the long one. Ties go to the lower cycle, then
// to the lower period number.
std::pair<int, int> PeriodOfDate(Tdm& dm, const QDate& date) {
    // A period holds the days from BEGINDATE up to, not including, ENDDATE + 1.
    const QString d = SqlDateLiteral(date);
    // Without a period (or without a readable one) the date belongs to none.
    try {
        Statement q(dm, QStringLiteral("select CYCLE, PERIODID from PERIODS where BEGINDATE <= ") +
                            d + QStringLiteral(" and ENDDATE + 1 > ") + d +
                            QStringLiteral(" order by BEGINDATE, CYCLE, PERIODID"));
        // An empty result gives (0, 0); OfferCurrentPeriodChoice tests only the cycle against 0.
        if (!q.run().next()) return {0, 0};
        return {q.integer(0), q.integer(1)};
    } catch (const DbError&) {
        return {0, 0};
    }
}

namespace {

// min or max over a cycle with no rows gives NULL, which converts to an invalid QDateTime and so
// to an invalid date. A failed query gives the same invalid date.
QDate cycleBound(Tdm& dm, const QString& sql) {
    try {
        return Statement(dm, sql).single().toDateTime().date();
    } catch (const DbError&) {
        return {};
    }
}

}  // namespace

QDate CycleBeginDate(Tdm& dm, int cycle) {
    return cycleBound(dm, QStringLiteral("select min(begindate) from periods where cycle = ") + QString::number(cycle));
}

QDate CycleEndDate(Tdm& dm, int cycle) {
    return cycleBound(dm, QStringLiteral("select max(enddate) from periods where cycle = ") + QString::number(cycle));
}

// The literal keeps the time of day, and ENDDATE + 1 > at lets a moment late on the end day count;
// a failed query answers false.
bool DateInPeriod(Tdm& dm, int cycle, int periodId, const QDateTime& at) {
    const QString d = SqlDateTimeLiteral(at);
    try {
        return Statement(dm, QStringLiteral("select count(*) from PERIODS where CYCLE = ") +
                                 QString::number(cycle) + QStringLiteral(" and PERIODID = ") +
                                 QString::number(periodId) + QStringLiteral(" and BEGINDATE <= ") +
                                 d + QStringLiteral(" and ENDDATE + 1 > ") + d)
                   .single()
                   .toInt() > 0;
    } catch (const DbError&) {
        return false;
    }
}

bool DateInPeriod(Tdm& dm, int cycle, int periodId, const QDate& date) {
    // The QDate becomes a QDateTime at 00:00, so it is tested as the first moment of that day.
    return DateInPeriod(dm, cycle, periodId, QDateTime(date, QTime(0, 0)));
}

bool DateInCurrentPeriod(Tdm& dm, const QDateTime& at) {
    const TOptData& opt = dm.opt();
    // With DisablePeriodCheck on, no query runs and every date passes; otherwise only the current
    // cycle and period of the preferences are tested.
    if (opt.DisablePeriodCheck) return true;
    return DateInPeriod(dm, opt.CurrentCycle, opt.CurrentPeriod, at);
}

bool DateInCurrentPeriod(Tdm& dm, const QDate& date) {
    return DateInCurrentPeriod(dm, QDateTime(date, QTime(0, 0)));
}

namespace {

// Column positions are looked up by name once after run(), so the column order of a SELECT * does
// not matter. A NULL date reads as an invalid QDate. No DbError is caught here.
QList<PeriodRow> readPeriodRows(Tdm& dm, const QString& sql) {
    Statement q(dm, sql);
    q.run();
    const int cCycle = q.column(QStringLiteral("CYCLE"));
    const int cPeriod = q.column(QStringLiteral("PERIODID"));
    const int cName = q.column(QStringLiteral("PERIODNAME"));
    const int cBegin = q.column(QStringLiteral("BEGINDATE"));
    const int cEnd = q.column(QStringLiteral("ENDDATE"));
    const int cBeginFiling = q.column(QStringLiteral("BEGINFILINGDATE"));
    const int cEndFiling = q.column(QStringLiteral("ENDFILINGDATE"));
    const int cSpecial = q.column(QStringLiteral("SPECIALREPORT"));
    QList<PeriodRow> rows;
    while (q.next()) {
        PeriodRow r;
        r.cycle = q.integer(cCycle);
        r.periodId = q.integer(cPeriod);
        r.name = q.text(cName);
        r.beginDate = q.value(cBegin).toDate();
        r.endDate = q.value(cEnd).toDate();
        r.beginFilingDate = q.value(cBeginFiling).toDate();
        r.endFilingDate = q.value(cEndFiling).toDate();
        r.specialReport = q.text(cSpecial);
        rows.append(r);
    }
    return rows;
}

// A missing (invalid) date is bound as a null QVariant, so the column is stored as NULL; a valid
// one is bound as a timestamp at midnight.
QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }

}  // namespace

QList<PeriodRow> ReadPeriods(Tdm& dm) {
    return readPeriodRows(dm, QStringLiteral("SELECT * FROM PERIODS ORDER BY CYCLE, PERIODID"));
}

bool CurrentPeriodExists(Tdm& dm) {
    const TOptData& opt = dm.opt();
    // Cycle 0 means no current period is set, and the function answers false without a query; a
    // failed query also answers false.
    if (opt.CurrentCycle == 0) return false;
    try {
        Statement q(
            dm, QStringLiteral(
                    "select count(*) from PERIODS where CYCLE = :CYCLE and PERIODID = :PERIODID"));
        q.bind(QStringLiteral(":CYCLE"), opt.CurrentCycle)
            .bind(QStringLiteral(":PERIODID"), opt.CurrentPeriod);
        return q.single().toInt() > 0;
    } catch (const DbError&) {
        return false;
    }
}

// The count decides between insert and update inside the same unit of work. If it yields no row,
// added stays false and the update runs, which changes no row when the key is absent. commit is
// reached only after both statements ran, so a thrown DbError leaves commit uncalled and announces
// nothing.
bool SavePeriod(Tdm& dm, const PeriodRow& row) {
    UnitOfWork work(dm);
    Statement count(
        dm, QStringLiteral(
                "select count(*) from PERIODS where CYCLE = :CYCLE and PERIODID = :PERIODID"));
    count.bind(QStringLiteral(":CYCLE"), row.cycle)
        .bind(QStringLiteral(":PERIODID"), row.periodId)
        .run();
    const bool added = count.next() && count.integer(0) == 0;
    Statement q(
        dm, added ? QStringLiteral(
                        "insert into PERIODS (CYCLE, PERIODID, PERIODNAME, BEGINDATE, ENDDATE, "
                        "BEGINFILINGDATE, ENDFILINGDATE, SPECIALREPORT) values (:CYCLE, :PERIODID, "
                        ":PERIODNAME, :BEGINDATE, :ENDDATE, :BEGINFILINGDATE, :ENDFILINGDATE, "
                        ":SPECIALREPORT)")
                  : QStringLiteral(
                        "update PERIODS set PERIODNAME = :PERIODNAME, BEGINDATE = :BEGINDATE, "
                        "ENDDATE = :ENDDATE, BEGINFILINGDATE = :BEGINFILINGDATE, "
                        "ENDFILINGDATE = :ENDFILINGDATE, SPECIALREPORT = :SPECIALREPORT "
                        "where CYCLE = :CYCLE and PERIODID = :PERIODID"));
    q.bind(QStringLiteral(":CYCLE"), row.cycle);
    q.bind(QStringLiteral(":PERIODID"), row.periodId);
    q.bind(QStringLiteral(":PERIODNAME"), row.name);
    q.bind(QStringLiteral(":BEGINDATE"), dateValue(row.beginDate));
    q.bind(QStringLiteral(":ENDDATE"), dateValue(row.endDate));
    q.bind(QStringLiteral(":BEGINFILINGDATE"), dateValue(row.beginFilingDate));
    q.bind(QStringLiteral(":ENDFILINGDATE"), dateValue(row.endFilingDate));
    q.bind(QStringLiteral(":SPECIALREPORT"), row.specialReport);
    q.run();
    work.commit(ChangeSet::periods());
    return added;
}

// A key with no row deletes nothing, and the change is still announced after commit.
void DeletePeriod(Tdm& dm, int cycle, int periodId) {
    UnitOfWork work(dm);
    Statement(dm,
              QStringLiteral("delete from PERIODS where CYCLE = :CYCLE and PERIODID = :PERIODID"))
        .bind(QStringLiteral(":CYCLE"), cycle)
        .bind(QStringLiteral(":PERIODID"), periodId)
        .run();
    work.commit(ChangeSet::periods());
}

int TransactionsInPeriod(Tdm& dm, const PeriodRow& row) {
    // If either date is missing, the result is 0 without a query. The range is TRANSDATE >= begin
    // and < end + 1 day, so a transaction at any time on the end day counts, and no committee
    // filter applies. A failed query throws.
    if (!row.beginDate.isValid() || !row.endDate.isValid()) return 0;
    return Statement(dm, QStringLiteral("select count(*) from TRANSACT where TRANSDATE >= ") +
                             SqlDateLiteral(row.beginDate) + QStringLiteral(" and TRANSDATE < ") +
                             SqlDateLiteral(row.endDate.addDays(1)))
        .single()
        .toInt();
}

QString DateNotInPeriodMessage(Tdm& dm) {
    const TOptData& opt = dm.opt();
    QString where = QStringLiteral("No current period is set.");
    try {
        // The message starts as "none set" and is replaced only on a match, so a current period
        // missing from PERIODS reads as unset; if several rows matched, the last one would win.
        for (const PeriodRow& p : ReadPeriods(dm))
            if (p.cycle == opt.CurrentCycle && p.periodId == opt.CurrentPeriod)
                where = QStringLiteral("The current period is %1 through %2.")
                            .arg(p.beginDate.toString(QStringLiteral("MM/dd/yyyy")),
                                 p.endDate.toString(QStringLiteral("MM/dd/yyyy")));
    } catch (const DbError&) {
        // The refusal still stands; only the dates are missing from it.
    }
    // The three lines are joined with CR LF.
    return QStringLiteral("Date not in period\r\n") + where + QStringLiteral("\r\nFile > Set current period changes it.");
}

void OfferCurrentPeriodChoice(Tdm& dm) {
    DataEvents& events = dm.events();
    if (events.currentPeriodOffered()) return;
    // The offer is skipped when a current period exists and today lies in some period, which need
    // not be the current one.
    if (CurrentPeriodExists(dm) && PeriodOfDate(dm, Clock::today()).first != 0) return;
    // The flag is set before asking, so the question is put at most once per run, whether the
    // answer is Yes or No.
    events.setCurrentPeriodOffered();
    if (dm.prompter().confirm(QStringLiteral("Open Set current period now?"))) emit events.currentPeriodRequested();
}
