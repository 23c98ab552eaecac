#include "store/periods.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/opt_data.h"
#include "store/sql_text.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

std::pair<int, int> PeriodOfDate(Tdm& dm, const QDate& date) {
    // A period holds the days from BEGINDATE up to, not including, ENDDATE + 1.
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    const QString d = SqlDateLiteral(date);
    if (!q.exec(QStringLiteral("select CYCLE, PERIODID from PERIODS where BEGINDATE <= ") + d +
                QStringLiteral(" and ENDDATE + 1 > ") + d + QStringLiteral(" order by BEGINDATE, CYCLE, PERIODID")))
        return {0, 0};
    if (!q.next()) return {0, 0};
    return {q.value(0).toInt(), q.value(1).toInt()};
}

namespace {

QDate cycleBound(Tdm& dm, const QString& sql) {
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0).toDateTime().date();
}

}  // namespace

QDate CycleBeginDate(Tdm& dm, int cycle) {
    return cycleBound(dm, QStringLiteral("select min(begindate) from periods where cycle = ") + QString::number(cycle));
}

QDate CycleEndDate(Tdm& dm, int cycle) {
    return cycleBound(dm, QStringLiteral("select max(enddate) from periods where cycle = ") + QString::number(cycle));
}

bool DateInPeriod(Tdm& dm, int cycle, int periodId, const QDateTime& at) {
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    const QString d = SqlDateTimeLiteral(at);
    if (!q.exec(QStringLiteral("select count(*) from PERIODS where CYCLE = ") + QString::number(cycle) +
                QStringLiteral(" and PERIODID = ") + QString::number(periodId) +
                QStringLiteral(" and BEGINDATE <= ") + d + QStringLiteral(" and ENDDATE + 1 > ") + d))
        return false;
    return q.next() && q.value(0).toInt() > 0;
}

bool DateInPeriod(Tdm& dm, int cycle, int periodId, const QDate& date) {
    return DateInPeriod(dm, cycle, periodId, QDateTime(date, QTime(0, 0)));
}

bool DateInCurrentPeriod(Tdm& dm, const QDateTime& at) {
    const TOptData& opt = dm.opt();
    if (opt.DisablePeriodCheck) return true;
    return DateInPeriod(dm, opt.CurrentCycle, opt.CurrentPeriod, at);
}

bool DateInCurrentPeriod(Tdm& dm, const QDate& date) {
    return DateInCurrentPeriod(dm, QDateTime(date, QTime(0, 0)));
}

namespace {

QList<PeriodRow> readPeriodRows(Tdm& dm, const QString& sql) {
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    if (!q.exec(sql)) throw DbError::fromSql(q.lastError());
    const QSqlRecord columns = q.record();
    const int cCycle = columns.indexOf(QStringLiteral("CYCLE"));
    const int cPeriod = columns.indexOf(QStringLiteral("PERIODID"));
    const int cName = columns.indexOf(QStringLiteral("PERIODNAME"));
    const int cBegin = columns.indexOf(QStringLiteral("BEGINDATE"));
    const int cEnd = columns.indexOf(QStringLiteral("ENDDATE"));
    const int cBeginFiling = columns.indexOf(QStringLiteral("BEGINFILINGDATE"));
    const int cEndFiling = columns.indexOf(QStringLiteral("ENDFILINGDATE"));
    const int cSpecial = columns.indexOf(QStringLiteral("SPECIALREPORT"));
    QList<PeriodRow> rows;
    while (q.next()) {
        PeriodRow r;
        r.cycle = q.value(cCycle).toInt();
        r.periodId = q.value(cPeriod).toInt();
        r.name = q.value(cName).toString().trimmed();
        r.beginDate = q.value(cBegin).toDate();
        r.endDate = q.value(cEnd).toDate();
        r.beginFilingDate = q.value(cBeginFiling).toDate();
        r.endFilingDate = q.value(cEndFiling).toDate();
        r.specialReport = q.value(cSpecial).toString().trimmed();
        rows.append(r);
    }
    return rows;
}

QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }

void run(QSqlQuery& q) {
    if (!q.exec()) throw DbError::fromSql(q.lastError());
}

}  // namespace

QList<PeriodRow> ReadPeriods(Tdm& dm) {
    return readPeriodRows(dm, QStringLiteral("SELECT * FROM PERIODS ORDER BY CYCLE, PERIODID"));
}

bool CurrentPeriodExists(Tdm& dm) {
    const TOptData& opt = dm.opt();
    if (opt.CurrentCycle == 0) return false;
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select count(*) from PERIODS where CYCLE = :CYCLE and PERIODID = :PERIODID"));
    q.bindValue(QStringLiteral(":CYCLE"), opt.CurrentCycle);
    q.bindValue(QStringLiteral(":PERIODID"), opt.CurrentPeriod);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

bool SavePeriod(Tdm& dm, const PeriodRow& row) {
    UnitOfWork work(dm);
    QSqlQuery q(dm.db());
    q.prepare(QStringLiteral("select count(*) from PERIODS where CYCLE = :CYCLE and PERIODID = :PERIODID"));
    q.bindValue(QStringLiteral(":CYCLE"), row.cycle);
    q.bindValue(QStringLiteral(":PERIODID"), row.periodId);
    run(q);
    const bool added = q.next() && q.value(0).toInt() == 0;
    q.finish();
    q.prepare(added ? QStringLiteral("insert into PERIODS (CYCLE, PERIODID, PERIODNAME, BEGINDATE, ENDDATE, "
                                     "BEGINFILINGDATE, ENDFILINGDATE, SPECIALREPORT) values (:CYCLE, :PERIODID, "
                                     ":PERIODNAME, :BEGINDATE, :ENDDATE, :BEGINFILINGDATE, :ENDFILINGDATE, "
                                     ":SPECIALREPORT)")
                    : QStringLiteral("update PERIODS set PERIODNAME = :PERIODNAME, BEGINDATE = :BEGINDATE, "
                                     "ENDDATE = :ENDDATE, BEGINFILINGDATE = :BEGINFILINGDATE, "
                                     "ENDFILINGDATE = :ENDFILINGDATE, SPECIALREPORT = :SPECIALREPORT "
                                     "where CYCLE = :CYCLE and PERIODID = :PERIODID"));
    q.bindValue(QStringLiteral(":CYCLE"), row.cycle);
    q.bindValue(QStringLiteral(":PERIODID"), row.periodId);
    q.bindValue(QStringLiteral(":PERIODNAME"), row.name);
    q.bindValue(QStringLiteral(":BEGINDATE"), dateValue(row.beginDate));
    q.bindValue(QStringLiteral(":ENDDATE"), dateValue(row.endDate));
    q.bindValue(QStringLiteral(":BEGINFILINGDATE"), dateValue(row.beginFilingDate));
    q.bindValue(QStringLiteral(":ENDFILINGDATE"), dateValue(row.endFilingDate));
    q.bindValue(QStringLiteral(":SPECIALREPORT"), row.specialReport);
    run(q);
    work.commit(ChangeSet::periods());
    return added;
}

void DeletePeriod(Tdm& dm, int cycle, int periodId) {
    UnitOfWork work(dm);
    QSqlQuery q(dm.db());
    q.prepare(QStringLiteral("delete from PERIODS where CYCLE = :CYCLE and PERIODID = :PERIODID"));
    q.bindValue(QStringLiteral(":CYCLE"), cycle);
    q.bindValue(QStringLiteral(":PERIODID"), periodId);
    run(q);
    work.commit(ChangeSet::periods());
}

int TransactionsInPeriod(Tdm& dm, const PeriodRow& row) {
    if (!row.beginDate.isValid() || !row.endDate.isValid()) return 0;
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select count(*) from TRANSACT where TRANSDATE >= ") + SqlDateLiteral(row.beginDate) +
                QStringLiteral(" and TRANSDATE < ") + SqlDateLiteral(row.endDate.addDays(1))))
        throw DbError::fromSql(q.lastError());
    return q.next() ? q.value(0).toInt() : 0;
}

void OfferCurrentPeriodChoice(Tdm& dm) {
    DataEvents& events = dm.events();
    if (events.currentPeriodOffered()) return;
    if (CurrentPeriodExists(dm) && PeriodOfDate(dm, Clock::today()).first != 0) return;
    events.setCurrentPeriodOffered();
    if (dm.prompter().confirm(QStringLiteral("Open Set current period now?"))) emit events.currentPeriodRequested();
}
