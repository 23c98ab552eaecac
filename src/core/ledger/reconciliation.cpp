#include "core/ledger/reconciliation.h"

#include <QHash>
#include <algorithm>

#include "platform/clock.h"
#include "store/change_set.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace Reconciliation {

namespace {

const QString kUser = QStringLiteral("USER");
const QString kCleared = QStringLiteral("T");

// Cleared marks as this program writes them ('T') and as older books may hold them ('Y').
const QString kIsCleared = QStringLiteral("(T.CLEARED = 'T' OR T.CLEARED = 'Y')");
const QString kIsUncleared = QStringLiteral("(T.CLEARED IS NULL OR (T.CLEARED <> 'T' AND T.CLEARED <> 'Y'))");

// Check numbers compared without blanks or leading zeros: banks print "000123" for check 123.
QString checkKey(const QString& number) {
    QString n = number.trimmed();
    while (n.size() > 1 && n.startsWith(QLatin1Char('0'))) n.remove(0, 1);
    return n;
}

int daysApart(const QDate& a, const QDate& b) { return static_cast<int>(qAbs(a.daysTo(b))); }

}  // namespace

QString BookItem::transIdText() const {
    QStringList ids;
    for (int id : transIds) ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

QSet<int> MatchResult::matchedItems() const {
    QSet<int> s;
    for (const auto& m : matches) s.insert(m.item);
    return s;
}

std::optional<Finished> LastReconciliation(const Book& book) {
    Statement q(book.dm(),
                QStringLiteral("SELECT FIRST 1 RECONCILIATIONID, CAST(STATEMENTDATE AS DATE), %1, %2, "
                               "MODIFIED_DATE, MODIFIED_USER FROM RECONCILIATIONS "
                               "WHERE FILERID = :FILERID AND ACCOUNTID = :ACCOUNTID "
                               "ORDER BY RECONCILIATIONID DESC")
                    .arg(ExactAmountSql(QStringLiteral("OPENINGBALANCE")),
                         ExactAmountSql(QStringLiteral("ENDINGBALANCE"))));
    q.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":ACCOUNTID"), kCashAccount).run();
    if (!q.next()) return std::nullopt;
    Finished f;
    f.id = q.integer(0);
    f.statementDate = q.value(1).toDate();
    f.openingBalance = q.exactAmount(2);
    f.endingBalance = q.exactAmount(3);
    f.madeAt = q.value(4).toDateTime();
    f.madeBy = q.text(5);
    q.finish();
    Statement c(book.dm(), QStringLiteral("SELECT COUNT(*) FROM RECONCILEDITEMS WHERE FILERID = :FILERID AND "
                                          "RECONCILIATIONID = :ID"));
    f.rowCount = c.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":ID"), f.id).single().toInt();
    return f;
}

Currency OpeningBalance(const Book& book) {
    if (const auto last = LastReconciliation(book)) return last->endingBalance;
    Statement q(book.dm(),
                QStringLiteral("SELECT SUM(CASE WHEN T.CREDITACCOUNTID = %2 THEN %1 ELSE -%1 END) FROM TRANSACT T "
                               "WHERE T.FILERID = :FILERID AND %3 AND "
                               "(T.CREDITACCOUNTID = %2 OR T.DEBITACCOUNTID = %2) AND "
                               "T.CREDITACCOUNTID <> T.DEBITACCOUNTID")
                    .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")), QString::number(kCashAccount), kIsCleared));
    q.bind(QStringLiteral(":FILERID"), book.filerId()).run();
    return q.next() ? q.exactAmount(0) : Currency();
}

QList<BookItem> ReadUnclearedItems(const Book& book, const QDate& statementDate) {
    Statement q(book.dm(),
                QStringLiteral("SELECT T.TRANSID, CAST(T.TRANSDATE AS DATE), %1, T.CREDITACCOUNTID, "
                               "T.DEPOSITBATCH, T.REFNO, T.TRANSMEMO, N.NAME "
                               "FROM TRANSACT T LEFT JOIN NAMELIST N ON T.FILERID = N.FILERID AND T.NAMEID = N.NAMEID "
                               "WHERE T.FILERID = :FILERID AND (T.CREDITACCOUNTID = %2 OR T.DEBITACCOUNTID = %2) "
                               "AND T.CREDITACCOUNTID <> T.DEBITACCOUNTID AND %3 "
                               "AND CAST(T.TRANSDATE AS DATE) <= :TODATE ORDER BY T.TRANSDATE, T.TRANSID")
                    .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")), QString::number(kCashAccount),
                         kIsUncleared));
    q.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":TODATE"), statementDate).run();
    QList<BookItem> items;
    QHash<QString, qsizetype> batches;  // the deposit's item
    while (q.next()) {
        const int transId = q.integer(0);
        const QDate date = q.value(1).toDate();
        Currency amount = q.exactAmount(2);
        if (q.integer(3) != kCashAccount) amount = -amount;
        const QString batch = q.text(4);
        if (!batch.isEmpty()) {
            const auto found = batches.constFind(batch);
            if (found != batches.constEnd()) {
                BookItem& it = items[*found];
                it.transIds << transId;
                it.amount += amount;
                it.date = std::max(it.date, date);
                continue;
            }
            batches.insert(batch, items.size());
        }
        BookItem it;
        it.transIds << transId;
        it.date = date;
        it.amount = amount;
        it.batch = batch;
        it.refNo = q.text(5);
        it.memo = q.text(6);
        it.name = q.text(7);
        items << it;
    }
    for (BookItem& it : items) {
        std::sort(it.transIds.begin(), it.transIds.end());
        if (it.isDeposit() && it.transIds.size() > 1) it.name.clear();
    }
    return items;
}

MatchResult MatchStatement(const QList<StatementLine>& lines, const QList<BookItem>& items) {
    MatchResult r;
    QList<int> order(lines.size());
    for (int i = 0; i < lines.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lines[a].date < lines[b].date; });
    QList<bool> lineDone(lines.size(), false), itemDone(items.size(), false);
    // Items by amount, each list in date order: every step pairs equal amounts only, and a date
    // window is found by halving, so that a statement of many lines of one amount stays quick.
    QHash<qint64, QList<int>> byAmount;
    QHash<QPair<qint64, QString>, QList<int>> byCheck;
    for (int i = 0; i < items.size(); ++i) {
        byAmount[items[i].amount.raw()] << i;
        const QString key = checkKey(items[i].refNo);
        if (!key.isEmpty()) byCheck[{items[i].amount.raw(), key}] << i;
    }
    for (QList<int>& list : byAmount)
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return items[a].date < items[b].date; });
    const auto take = [&](int line, int item, MatchedBy by) {
        lineDone[line] = true;
        itemDone[item] = true;
        r.matches.append({line, item, by});
    };

    // 1. A check number and its amount.
    for (int l : order) {
        const QString key = checkKey(lines[l].checkNumber);
        if (key.isEmpty()) continue;
        for (int i : byCheck.value({lines[l].amount.raw(), key})) {
            if (itemDone[i]) continue;
            take(l, i, MatchedBy::CheckNumber);
            break;
        }
    }
    // 2 and 3: the nearest date within the window (deposits only, then any item); a tie is left.
    QHash<int, QList<int>> ties;
    const auto nearest = [&](bool depositsOnly, MatchedBy by) {
        for (int l : order) {
            if (lineDone[l]) continue;
            const StatementLine& line = lines[l];
            const QString key = checkKey(line.checkNumber);
            int best = -1, bestDays = kMatchDays + 1;
            QList<int> tied;
            const auto found = byAmount.constFind(line.amount.raw());
            if (found == byAmount.constEnd()) continue;
            const QList<int>& same = *found;
            const QDate from = line.date.addDays(-kMatchDays);
            auto first = std::lower_bound(same.begin(), same.end(), from,
                                          [&](int i, const QDate& d) { return items[i].date < d; });
            for (auto at = first; at != same.end() && items[*at].date <= line.date.addDays(kMatchDays); ++at) {
                const int i = *at;
                const BookItem& it = items[i];
                if (itemDone[i] || (depositsOnly && !it.isDeposit())) continue;
                // A check the bank numbers differently is another check.
                if (!key.isEmpty() && !checkKey(it.refNo).isEmpty() && checkKey(it.refNo) != key) continue;
                const int days = daysApart(line.date, it.date);
                if (days > kMatchDays) continue;
                if (days < bestDays) {
                    best = i;
                    bestDays = days;
                    tied = {i};
                } else if (days == bestDays) {
                    tied << i;
                }
            }
            if (best < 0) continue;
            if (tied.size() > 1) {
                ties[l] = tied;
                continue;
            }
            ties.remove(l);
            take(l, best, by);
        }
    };
    nearest(true, MatchedBy::DepositSum);
    nearest(false, MatchedBy::AmountAndDate);

    for (int l : order)
        if (!lineDone[l]) {
            r.linesWithoutRow << l;
            if (ties.contains(l)) {
                QList<int> open;
                for (int i : ties.value(l))
                    if (!itemDone[i]) open << i;
                if (open.size() > 1) r.ambiguities.append({l, open});
            }
        }
    for (int i = 0; i < items.size(); ++i)
        if (!itemDone[i]) r.rowsWithoutLine << i;
    return r;
}

Currency ClearedBalance(Currency opening, const QList<BookItem>& items, const QSet<int>& ticked) {
    Currency total = opening;
    for (int i : ticked)
        if (i >= 0 && i < items.size()) total += items[i].amount;
    return total;
}

std::optional<int> Finish(const Book& book, const FinishRequest& request, QString* error) {
    Tdm& dm = book.dm();
    const auto refuse = [&](const QString& why) {
        if (error) *error = why;
        return std::optional<int>();
    };
    if (!request.statementDate.isValid()) return refuse(QStringLiteral("Enter the statement date."));
    UnitOfWork work(dm);
    const auto last = LastReconciliation(book);
    if (last && request.statementDate < last->statementDate)
        return refuse(QStringLiteral("The statement date is before that of the last reconciliation (%1).")
                          .arg(last->statementDate.toString(QStringLiteral("MM/dd/yyyy"))));
    const Currency opening = last ? last->endingBalance : OpeningBalance(book);
    const Currency cleared = ClearedBalance(opening, request.items, request.ticked);
    const Currency difference = (request.statementBalance - cleared).roundedToCents();
    if (!difference.isZero())
        return refuse(QStringLiteral("The difference is %1: the reconciliation can be finished only when it is 0.00.")
                          .arg(difference.toPlainString()));

    const int id = last ? last->id + 1 : 1;
    const QDateTime now = Clock::now();
    Statement rec(dm, QStringLiteral("INSERT INTO RECONCILIATIONS (FILERID, RECONCILIATIONID, ACCOUNTID, STATEMENTDATE, "
                                     "OPENINGBALANCE, ENDINGBALANCE, CLEAREDBALANCE, MODIFIED_DATE, MODIFIED_USER) "
                                     "VALUES (:FILERID, :ID, :ACCOUNTID, :STATEMENTDATE, :OPENING, :ENDING, :CLEARED, "
                                     ":MODIFIED_DATE, :MODIFIED_USER)"));
    rec.bind(QStringLiteral(":FILERID"), book.filerId())
        .bind(QStringLiteral(":ID"), id)
        .bind(QStringLiteral(":ACCOUNTID"), kCashAccount)
        .bind(QStringLiteral(":STATEMENTDATE"), QDateTime(request.statementDate, QTime(0, 0)))
        .bind(QStringLiteral(":OPENING"), opening.toDouble())
        .bind(QStringLiteral(":ENDING"), request.statementBalance.toDouble())
        .bind(QStringLiteral(":CLEARED"), cleared.toDouble())
        .bind(QStringLiteral(":MODIFIED_DATE"), now)
        .bind(QStringLiteral(":MODIFIED_USER"), kUser)
        .run();

    // Only a row still uncleared in the cash account is marked: one cleared or moved meanwhile
    // (another window, another user) would make the balances wrong.
    Statement mark(dm, QStringLiteral("UPDATE TRANSACT SET CLEARED = :CLEARED, MODIFIED_DATE = :MODIFIED_DATE, "
                                      "MODIFIED_USER = :MODIFIED_USER WHERE FILERID = :FILERID AND TRANSID = :TRANSID "
                                      "AND (CREDITACCOUNTID = :ACCOUNT OR DEBITACCOUNTID = :ACCOUNT) "
                                      "AND (CLEARED IS NULL OR (CLEARED <> 'T' AND CLEARED <> 'Y'))"));
    mark.bind(QStringLiteral(":CLEARED"), kCleared)
        .bind(QStringLiteral(":MODIFIED_DATE"), now)
        .bind(QStringLiteral(":MODIFIED_USER"), kUser)
        .bind(QStringLiteral(":FILERID"), book.filerId())
        .bind(QStringLiteral(":ACCOUNT"), kCashAccount);
    Statement item(dm, QStringLiteral("INSERT INTO RECONCILEDITEMS (FILERID, RECONCILIATIONID, TRANSID) "
                                      "VALUES (:FILERID, :ID, :TRANSID)"));
    item.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":ID"), id);
    QList<int> ticked(request.ticked.begin(), request.ticked.end());
    std::sort(ticked.begin(), ticked.end());
    for (int i : ticked) {
        if (i < 0 || i >= request.items.size()) continue;
        for (int transId : request.items[i].transIds) {
            mark.bind(QStringLiteral(":TRANSID"), transId).run();
            if (mark.rowsAffected() != 1)
                return refuse(QStringLiteral("Transaction %1 was changed or cleared meanwhile; nothing was written. "
                                             "Start the reconciliation again.")
                                  .arg(transId));
            item.bind(QStringLiteral(":TRANSID"), transId).run();
        }
    }
    work.commit(ChangeSet::transactions(book.filerId(), {kCashAccount}));
    return id;
}

bool UndoLast(const Book& book, QString* error) {
    Tdm& dm = book.dm();
    UnitOfWork work(dm);
    const auto last = LastReconciliation(book);
    if (!last) {
        if (error) *error = QStringLiteral("There is no reconciliation to undo.");
        return false;
    }
    Statement unmark(dm, QStringLiteral("UPDATE TRANSACT SET CLEARED = NULL, MODIFIED_DATE = :MODIFIED_DATE, "
                                        "MODIFIED_USER = :MODIFIED_USER WHERE FILERID = :FILERID AND TRANSID IN "
                                        "(SELECT TRANSID FROM RECONCILEDITEMS WHERE FILERID = :FILERID2 AND "
                                        "RECONCILIATIONID = :ID)"));
    unmark.bind(QStringLiteral(":MODIFIED_DATE"), Clock::now())
        .bind(QStringLiteral(":MODIFIED_USER"), kUser)
        .bind(QStringLiteral(":FILERID"), book.filerId())
        .bind(QStringLiteral(":FILERID2"), book.filerId())
        .bind(QStringLiteral(":ID"), last->id)
        .run();
    Statement del(dm, QStringLiteral("DELETE FROM RECONCILIATIONS WHERE FILERID = :FILERID AND RECONCILIATIONID = :ID"));
    del.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":ID"), last->id).run();
    work.commit(ChangeSet::transactions(book.filerId(), {kCashAccount}));
    return true;
}

}  // namespace Reconciliation
