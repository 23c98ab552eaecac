/*
 * Reconciles the committee's cash account against a bank statement and keeps a record of each
 * reconciliation in RECONCILIATIONS and RECONCILEDITEMS. ReadUnclearedItems lists the uncleared
 * cash rows, merging each deposit batch into one item. MatchStatement pairs statement lines with
 * those items by index. ClearedBalance and ProposeAdjustment work out what is still missing.
 * Finish writes the optional adjustment row, the reconciliation and the cleared marks inside one
 * unit of work. UndoLast reverses only the newest reconciliation, so reconciliations form a stack
 * ordered by RECONCILIATIONID.
 */
#include "core/ledger/reconciliation.h"

#include <QHash>
#include <algorithm>

#include "core/ledger/kinds.h"
#include "core/ledger/posting.h"
#include "platform/clock.h"
#include "store/change_set.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace Reconciliation {

namespace {

// The MODIFIED_USER written by every stamp here, the same value PostTransaction writes.
const QString kUser = QStringLiteral("USER");
// The mark Finish writes into CLEARED, both on ticked rows and on the adjustment row.
const QString kCleared = QStringLiteral("T");

// Cleared marks as this program writes them ('T') and as older books may hold them ('Y').
const QString kIsCleared = QStringLiteral("(T.CLEARED = 'T' OR T.CLEARED = 'Y')");
// The exact negation of kIsCleared; NULL has to be tested on its own because a comparison with
// NULL is never true in SQL.
const QString kIsUncleared = QStringLiteral("(T.CLEARED IS NULL OR (T.CLEARED <> 'T' AND T.CLEARED <> 'Y'))");

// Check numbers compared without blanks or leading zeros: banks print "000123" for check 123.
QString checkKey(const QString& number) {
    // Stripping stops at one character, so "000" gives "0" and "  00123 " gives "123". An empty or
    // blank number gives "", which callers treat as no check number.
    QString n = number.trimmed();
    while (n.size() > 1 && n.startsWith(QLatin1Char('0'))) n.remove(0, 1);
    return n;
}

// The absolute value makes the argument order irrelevant: 3/1 and 3/4 are 3 days apart either way.
int daysApart(const QDate& a, const QDate& b) { return static_cast<int>(qAbs(a.daysTo(b))); }

// Used in the adjustment memo written by ProposeAdjustment.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

// The NAMETYPEID that ProposeAdjustment looks for when choosing the bank as counterparty.
constexpr int kBankNameType = 3;

// The condition on T that an adjustment row still has one of the two pairs it is written with.
QString adjustmentPairSql() {
    // Column names are left unqualified so the condition also fits the DELETE in UndoLast, which
    // has no alias.
    const TransactionKind& in = KindByNumber(kAdjustmentInKind);
    const TransactionKind& out = KindByNumber(kAdjustmentOutKind);
    return QStringLiteral("((DEBITACCOUNTID = %1 AND CREDITACCOUNTID = %2) OR (DEBITACCOUNTID = %3 AND CREDITACCOUNTID = %4))")
        .arg(in.fromAccount)
        .arg(in.toAccount)
        .arg(out.fromAccount)
        .arg(out.toAccount);
}

// The accounts a reconciliation writes rows of: cash, and the other side of the adjustment.
QList<int> touchedAccounts(int adjustmentKind) {
    // A negative kind means there is no adjustment, and only cash is returned; Finish passes -1 in
    // that case.
    QList<int> accounts{kCashAccount};
    if (adjustmentKind >= 0) {
        const TransactionKind& k = KindByNumber(adjustmentKind);
        accounts << k.fromAccount << k.toAccount;
    }
    return accounts;
}

}  // namespace

// The ids joined with commas, for example {12, 15} gives "12,15"; an empty list gives "".
QString BookItem::transIdText() const {
    QStringList ids;
    for (int id : transIds) ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

// The item indices of all matches, each taken once even if it appeared twice.
QSet<int> MatchResult::matchedItems() const {
    QSet<int> s;
    for (const auto& m : matches) s.insert(m.item);
    return s;
}

// The newest reconciliation of the cash account, chosen by the highest RECONCILIATIONID rather
// than by date. rowCount counts RECONCILEDITEMS, which includes the adjustment row Finish lists. A
// NULL ADJUSTMENTTRANSID reads as 0.
std::optional<Finished> LastReconciliation(const Book& book) {
    Statement q(book.dm(),
                QStringLiteral("SELECT FIRST 1 RECONCILIATIONID, CAST(STATEMENTDATE AS DATE), %1, %2, "
                               "MODIFIED_DATE, MODIFIED_USER, ADJUSTMENTTRANSID FROM RECONCILIATIONS "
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
    f.adjustmentTransId = q.value(6).isNull() ? 0 : q.integer(6);
    // The first statement is closed before the count query runs on the same data module.
    q.finish();
    Statement c(book.dm(), QStringLiteral("SELECT COUNT(*) FROM RECONCILEDITEMS WHERE FILERID = :FILERID AND "
                                          "RECONCILIATIONID = :ID"));
    f.rowCount = c.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":ID"), f.id).single().toInt();
    return f;
}

// Without an earlier reconciliation, this sums the cleared cash rows: money into cash counts
// positive and money out negative. Rows with cash on both sides are excluded because they do not
// move the balance. Example: a cleared receipt of 100.00 and a cleared check of 30.00 give 70.00.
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

// Lists the uncleared cash rows dated on or before the statement date, in date order, each signed
// from the cash side. Rows sharing a DEPOSITBATCH become one item that keeps the first row's
// number, memo and name and takes the latest date. Example: 50.00 on 3/1 and 25.00 on 3/4 in one
// batch give one item of 75.00 dated 3/4.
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
    // Maps a batch to the index of its item in `items`; rows without a batch are never merged.
    QHash<QString, qsizetype> batches;  // the deposit's item
    while (q.next()) {
        const int transId = q.integer(0);
        const QDate date = q.value(1).toDate();
        Currency amount = q.exactAmount(2);
        // Rows where cash is the From side take money out, so their amount becomes negative.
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
            // items.size() is the index the item appended just below will get.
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
    // Row ids are sorted within each item; a deposit of several rows shows no name, since the kept
    // name is only that of its first row.
    for (BookItem& it : items) {
        std::sort(it.transIds.begin(), it.transIds.end());
        if (it.isDeposit() && it.transIds.size() > 1) it.name.clear();
    }
    return items;
}

// Each line is paired with at most one item and each item is used at most once, with lines taken
// in date order (a stable sort keeps equal dates in input order). Pass 1 pairs by check number and
// exact amount. Pass 2 pairs deposits by nearest date within kMatchDays, and pass 3 pairs any item
// the same way. Ties are left unmatched and reported; all results are indices into `lines` and
// `items`.
MatchResult MatchStatement(const QList<StatementLine>& lines, const QList<BookItem>& items) {
    MatchResult r;
    QList<int> order(lines.size());
    for (int i = 0; i < lines.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lines[a].date < lines[b].date; });
    QList<bool> lineDone(lines.size(), false), itemDone(items.size(), false);
    // Items by amount, each list in date order: every step pairs equal amounts only, and a date
    // window is found by halving, so that a statement of many lines of one amount stays quick.
    QHash<qint64, QList<int>> byAmount;
    // Keyed by exact raw amount and check key; items without a check number are left out, and each
    // list keeps item order.
    QHash<QPair<qint64, QString>, QList<int>> byCheck;
    for (int i = 0; i < items.size(); ++i) {
        byAmount[items[i].amount.raw()] << i;
        const QString key = checkKey(items[i].refNo);
        if (!key.isEmpty()) byCheck[{items[i].amount.raw(), key}] << i;
    }
    for (QList<int>& list : byAmount)
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return items[a].date < items[b].date; });
    // Marks both sides as used so no later pass can pair them again.
    const auto take = [&](int line, int item, MatchedBy by) {
        lineDone[line] = true;
        itemDone[item] = true;
        r.matches.append({line, item, by});
    };

    // 1. A check number and its amount.
    for (int l : order) {
        const QString key = checkKey(lines[l].checkNumber);
        if (key.isEmpty()) continue;
        // The first free item with the same number and exact amount wins, even if its date is far
        // from the line's.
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
            // bestDays starts beyond the window so that any item inside it can become the best.
            int best = -1, bestDays = kMatchDays + 1;
            QList<int> tied;
            const auto found = byAmount.constFind(line.amount.raw());
            if (found == byAmount.constEnd()) continue;
            const QList<int>& same = *found;
            const QDate from = line.date.addDays(-kMatchDays);
            // The list is in date order, so halving finds the first item dated at least kMatchDays
            // before the line; the loop stops at the first item past the window.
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
            // Example: two free items of 40.00, each 2 days from the line, means neither is taken;
            // the tie is kept so pass 3, or the report below, can see it.
            if (tied.size() > 1) {
                ties[l] = tied;
                continue;
            }
            // A tie recorded by the deposit pass is dropped once the later pass finds a single
            // nearest item.
            ties.remove(l);
            take(l, best, by);
        }
    };
    nearest(true, MatchedBy::DepositSum);
    nearest(false, MatchedBy::AmountAndDate);

    // A tie becomes an ambiguity only if more than one of its items is still unmatched after both
    // passes; ties whose items other lines took simply drop out.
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

// The kinds offered for entering a line that has no book row, most likely first. Money in puts the
// in adjustment first; money out with a check number puts a cash expense first; any other line,
// including one of 0.00, puts the out adjustment first.
QList<int> EntryKindsForLine(const StatementLine& line) {
    constexpr int kIndividualContribution = 0, kRebates = 16, kInterest = 17, kCashExpense = 27;
    if (line.amount > Currency()) return {kAdjustmentInKind, kIndividualContribution, kInterest, kRebates};
    if (!checkKey(line.checkNumber).isEmpty()) return {kCashExpense, kAdjustmentOutKind};
    return {kAdjustmentOutKind, kCashExpense};
}

// Opening plus the amounts of the ticked items; indices outside `items` are ignored. Example:
// opening 100.00 with ticked items of 50.00 and -20.00 gives 130.00.
Currency ClearedBalance(Currency opening, const QList<BookItem>& items, const QSet<int>& ticked) {
    Currency total = opening;
    for (int i : ticked)
        if (i >= 0 && i < items.size()) total += items[i].amount;
    return total;
}

// An out adjustment of 12.50 gives -12.50, matching the sign of the difference it makes up.
Currency Adjustment::signedAmount() const { return kind == kAdjustmentOutKind ? -amount : amount; }

QString Adjustment::kindTitle() const { return KindByNumber(kind).title; }

// `difference` is the statement balance less the cleared balance, as Finish computes it. A
// positive difference gives an in adjustment and a negative one an out adjustment, always with a
// positive amount: -3.46 gives Out 3.46. Reading FIRST 2 is enough to tell whether there is
// exactly one bank.
std::optional<Adjustment> ProposeAdjustment(const Book& book, const QDate& statementDate, Currency difference) {
    const Currency d = difference.roundedToCents();
    if (d.isZero()) return std::nullopt;
    Adjustment a;
    a.kind = d > Currency() ? kAdjustmentInKind : kAdjustmentOutKind;
    a.amount = d > Currency() ? d : -d;
    a.date = statementDate;
    a.memo = QStringLiteral("Reconciliation adjustment, statement of %1").arg(dateText(statementDate));
    // The bank is the counterparty when the committee keeps exactly one; else the treasurer
    // names it in the register afterwards.
    Statement q(book.dm(), QStringLiteral("SELECT FIRST 2 NAMEID, NAME FROM NAMELIST WHERE FILERID = :FILERID AND "
                                          "NAMETYPEID = :TYPE ORDER BY NAMEID"));
    q.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":TYPE"), kBankNameType).run();
    QList<QPair<int, QString>> banks;
    while (q.next()) banks.append({q.integer(0), q.text(1).trimmed()});
    if (banks.size() == 1) {
        a.nameId = banks.first().first;
        a.name = banks.first().second;
    }
    return a;
}

// Returns the new RECONCILIATIONID, or empty with the reason in `error` when `error` is given.
// Every check before the first write returns without writing; later refusals return before the
// unit of work is committed. A DbError from the writes is not caught here.
std::optional<int> Finish(const Book& book, const FinishRequest& request, QString* error) {
    Tdm& dm = book.dm();
    const auto refuse = [&](const QString& why) {
        if (error) *error = why;
        return std::optional<int>();
    };
    if (!request.statementDate.isValid()) return refuse(QStringLiteral("Enter the statement date."));
    // The unit of work is opened before LastReconciliation, so the last reconciliation read and
    // the one written belong to the same unit.
    UnitOfWork work(dm);
    const auto last = LastReconciliation(book);
    // A statement dated the same day as the last one is allowed.
    if (last && request.statementDate < last->statementDate)
        return refuse(QStringLiteral("The statement date is before that of the last reconciliation (%1).")
                          .arg(last->statementDate.toString(QStringLiteral("MM/dd/yyyy"))));
    const Currency opening = last ? last->endingBalance : OpeningBalance(book);
    const Currency cleared = ClearedBalance(opening, request.items, request.ticked);
    // Example: a statement balance of 1,000.00 against 987.50 cleared gives 12.50, which needs an
    // in adjustment of exactly 12.50.
    const Currency difference = (request.statementBalance - cleared).roundedToCents();
    const std::optional<Adjustment>& adjustment = request.adjustment;
    if (!adjustment && !difference.isZero())
        return refuse(QStringLiteral("The difference is %1: the reconciliation can be finished only when it is 0.00.")
                          .arg(difference.toPlainString()));
    if (adjustment) {
        if ((adjustment->kind != kAdjustmentInKind && adjustment->kind != kAdjustmentOutKind) ||
            adjustment->amount <= Currency() || !adjustment->date.isValid())
            return refuse(QStringLiteral("The adjustment is no amount above 0.00 of a receipt or disbursement on a date."));
        // The adjustment amount is not rounded here, so it must equal the rounded difference to
        // the ten-thousandth.
        if (adjustment->signedAmount() != difference)
            return refuse(QStringLiteral("The adjustment of %1 does not make up the difference of %2; nothing was written.")
                              .arg(adjustment->signedAmount().toPlainString(), difference.toPlainString()));
    }

    // The adjustment row is written first, so that the reconciliation can name it.
    int adjustmentId = 0;
    if (adjustment) {
        const TransactionKind& kind = KindByNumber(adjustment->kind);
        TransactionFields row;
        row.transDate = adjustment->date;
        row.amount = adjustment->amount;
        row.nameId = adjustment->nameId;
        row.debitAccountId = kind.fromAccount;
        row.creditAccountId = kind.toAccount;
        // The memo is cut to its first 70 characters.
        if (!adjustment->memo.isEmpty()) row.transMemo = adjustment->memo.left(70);
        // The adjustment row is written already cleared, so it never shows up among uncleared
        // items later.
        row.cleared = kCleared;
        adjustmentId = WriteNewTransaction(book, row);
    }

    // Ids are numbered per committee and account, starting at 1 and following the last one.
    const int id = last ? last->id + 1 : 1;
    const QDateTime now = Clock::now();
    Statement rec(dm, QStringLiteral("INSERT INTO RECONCILIATIONS (FILERID, RECONCILIATIONID, ACCOUNTID, STATEMENTDATE, "
                                     "OPENINGBALANCE, ENDINGBALANCE, CLEAREDBALANCE, ADJUSTMENTTRANSID, MODIFIED_DATE, "
                                     "MODIFIED_USER) VALUES (:FILERID, :ID, :ACCOUNTID, :STATEMENTDATE, :OPENING, :ENDING, "
                                     ":CLEARED, :ADJUSTMENT, :MODIFIED_DATE, :MODIFIED_USER)"));
    rec.bind(QStringLiteral(":FILERID"), book.filerId())
        .bind(QStringLiteral(":ID"), id)
        .bind(QStringLiteral(":ACCOUNTID"), kCashAccount)
        .bind(QStringLiteral(":STATEMENTDATE"), QDateTime(request.statementDate, QTime(0, 0)))
        .bind(QStringLiteral(":OPENING"), opening.toDouble())
        .bind(QStringLiteral(":ENDING"), request.statementBalance.toDouble())
        .bind(QStringLiteral(":CLEARED"), (adjustment ? cleared + adjustment->signedAmount() : cleared).toDouble())
        .bind(QStringLiteral(":ADJUSTMENT"), adjustmentId ? QVariant(adjustmentId) : QVariant(QMetaType::fromType<int>()))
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
    // Ticked items are processed in ascending index order; a set cannot hold an index twice.
    QList<int> ticked(request.ticked.begin(), request.ticked.end());
    std::sort(ticked.begin(), ticked.end());
    for (int i : ticked) {
        if (i < 0 || i >= request.items.size()) continue;
        for (int transId : request.items[i].transIds) {
            // Every row of every ticked item must change exactly one row; 0 means another writer
            // has cleared the row or moved it out of cash.
            mark.bind(QStringLiteral(":TRANSID"), transId).run();
            if (mark.rowsAffected() != 1)
                return refuse(QStringLiteral("Transaction %1 was changed or cleared meanwhile; nothing was written. "
                                             "Start the reconciliation again.")
                                  .arg(transId));
            item.bind(QStringLiteral(":TRANSID"), transId).run();
        }
    }
    // The adjustment is listed with the items, so UndoLast also clears its mark when the row was
    // moved and therefore survives the undo.
    if (adjustmentId) item.bind(QStringLiteral(":TRANSID"), adjustmentId).run();
    // Committing announces cash plus both sides of the adjustment kind used, if any.
    work.commit(ChangeSet::transactions(book.filerId(), touchedAccounts(adjustment ? adjustment->kind : -1)));
    return id;
}

// Deletes the adjustment row if it still has an adjustment pair, clears every listed row's mark,
// then deletes the reconciliation record, all in one unit of work. Returns false with a reason
// when there is nothing to undo.
bool UndoLast(const Book& book, QString* error) {
    Tdm& dm = book.dm();
    UnitOfWork work(dm);
    const auto last = LastReconciliation(book);
    if (!last) {
        if (error) *error = QStringLiteral("There is no reconciliation to undo.");
        return false;
    }
    // The adjustment row exists only for this reconciliation; one the treasurer has since moved
    // to another pair is no adjustment any more and stays.
    bool adjustmentDeleted = false;
    if (last->adjustmentTransId) {
        // Zero rows are affected when the row is gone or has been moved to another pair; it then
        // stays.
        Statement drop(dm, QStringLiteral("DELETE FROM TRANSACT WHERE FILERID = :FILERID AND TRANSID = :TRANSID AND ") +
                               adjustmentPairSql());
        drop.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":TRANSID"), last->adjustmentTransId).run();
        adjustmentDeleted = drop.rowsAffected() > 0;
    }
    // The subquery needs its own parameter name, :FILERID2, for the same committee. Every listed
    // row gets CLEARED NULL, whatever mark it had.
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
    QList<int> accounts{kCashAccount};
    // Both adjustment kinds are announced because the deleted row's kind is not read; cash may
    // appear more than once in the list.
    if (adjustmentDeleted) accounts << touchedAccounts(kAdjustmentInKind) << touchedAccounts(kAdjustmentOutKind);
    work.commit(ChangeSet::transactions(book.filerId(), accounts));
    // A deleted row leaves no modification stamp behind: from now on every row counts as changed.
    if (adjustmentDeleted) dm.resetChangeCutoff();
    return true;
}

}  // namespace Reconciliation
