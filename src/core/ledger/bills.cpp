/*
 * Settles what the committee owes through three settlement windows, and totals past bill
 * settlements for other callers. Each window lists its open items from ReadSettledRows, keeping
 * only those whose amount, less what already settles them, is above zero. Its process then checks
 * the typed date and amount in a fixed order before inserting one settling row tied to the item's
 * key. The payment and credit windows share one bill reader, so both see the same balances.
 * SettledOnBills stands apart, summing the settling rows of every bill up to a cut-off in one
 * grouped query.
 */
#include "core/ledger/bills.h"

#include "core/ledger/kinds.h"
#include "core/ledger/posting.h"
#include "store/db_error.h"
#include "store/statement.h"
#include "store/tdm.h"

using namespace Account;

namespace {

// The refusal names the balance, so that the right amount can be typed at once.
QString tooMuch(Currency balance) {
    return QStringLiteral("Cannot pay more than outstanding balance.\r\nOutstanding balance: ") + balance.formattedPlain();
}

// Unpaid bills with what settles them: payments (100 -> 400) and credits (700 -> 400).
QList<SettlementItem> readBills(const Book& book) {
    QList<SettlementItem> items;
    // The two pairs are the payment and the vendor credit, so both kinds of settling row reduce
    // what a bill still owes.
    const QList<SettledRow> rows =
        ReadSettledRows(book, kBills, kAccountsPayable, {{kCash, kBills}, {kAccountsPayable, kBills}}, true);
    for (const SettledRow& r : rows) {
        SettlementItem item{r.transId, r.nameId, r.date, r.name, r.memo, r.amount, r.childSums, {}};
        // Both child sums come off the bill. A bill of 500 with 200 paid and 300 credited has
        // balance 0 and is dropped; with only 200 paid it is listed at 300.
        item.balance = r.amount - r.childSums[0] - r.childSums[1];
        if (item.balance <= Currency()) continue;
        items << item;
    }
    return items;
}

}  // namespace

SettlementKind PayBill::kind() const { return SettlementKind::PayBill; }

QList<SettlementItem> PayBill::readItems() { return readBills(book()); }

SettlementOutcome PayBill::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    Currency amount;
    // The checks short-circuit in order: missing date, date before the bill's, an amount
    // positiveAmount rejects, then an amount above the balance. The first that fails has already
    // filled out, which is returned with nothing posted; positiveAmount also yields the amount
    // used below.
    if (dateMissing(input, &out) ||
        dateBefore(input, item.date, QStringLiteral("Payment cannot come before original bill date"), &out) ||
        !positiveAmount(input, &amount, &out) || amountAbove(amount, item.balance, tooMuch(item.balance), &out))
        return out;
    // The check number is trimmed and cut to its column; the memo is the bill's own, not one typed
    // in the window.
    const InsertResult r = InsertBillPayment(book(), item.key, item.nameId, input.checkNumber.trimmed().left(kCheckNumberWidth), item.memo,
                                             amount, input.date);
    return inserted(r.code, r.transId);
}

SettlementKind ReceiveCredit::kind() const { return SettlementKind::ReceiveCredit; }

QList<SettlementItem> ReceiveCredit::readItems() { return readBills(book()); }

SettlementOutcome ReceiveCredit::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    Currency amount;
    if (dateMissing(input, &out) ||
        dateBefore(input, item.date, QStringLiteral("Refund cannot come before original date"), &out) ||
        !positiveAmount(input, &amount, &out) ||
        amountAbove(amount, item.balance, QStringLiteral("Credit cannot exceed outstanding balance."), &out))
        return out;
    // Unlike a payment, the credit carries no check number and takes the typed memo, trimmed and
    // cut to its column; item.key links it to the bill.
    const InsertResult r = InsertTransaction(book(), item.nameId, kAccountsPayable, kBills, QString(),
                                             input.memo.trimmed().left(kMemoWidth), item.key, amount, input.date);
    // Only a written row refreshes the bill's PAID. A store failure there is shown, but the credit
    // stays written and the insert's code is still returned.
    if (r.code == kInsertWritten) {
        // A credit settles the bill as a payment does.
        try {
            RefreshBillPaid(book(), r.transId);
        } catch (const DbError& e) {
            dm().prompter().error(QStringLiteral("The credit was written, but the bill's paid mark could not be "
                                                 "updated:\n") +
                                  e.message());
        }
    }
    return inserted(r.code, r.transId);
}

SettlementKind PayTransferredDebt::kind() const { return SettlementKind::PayTransferredDebt; }

QList<SettlementItem> PayTransferredDebt::readItems() {
    QList<SettlementItem> items;
    const QList<SettledRow> rows =
        ReadSettledRows(book(), kPreviousDebts, kPreviousDebtCounterpart, {{kCash, kPreviousDebts}}, true);
    for (const SettledRow& r : rows) {
        SettlementItem item{r.transId, r.nameId, r.date, r.name, r.memo, r.amount, r.childSums, {}};
        // A debt has one settling pair, so only childSums[0] comes off: a debt of 1,000 with 250
        // paid is listed at 750.
        item.balance = r.amount - r.childSums[0];
        if (item.balance <= Currency()) continue;
        items << item;
    }
    return items;
}

SettlementOutcome PayTransferredDebt::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    Currency amount;
    if (dateMissing(input, &out) ||
        dateBefore(input, item.date, QStringLiteral("Payment cannot come before original date"), &out) ||
        !positiveAmount(input, &amount, &out) || amountAbove(amount, item.balance, tooMuch(item.balance), &out))
        return out;
    const InsertResult r = InsertDebtPayment(book(), item.key, item.nameId, input.checkNumber.trimmed().left(kCheckNumberWidth), item.memo,
                                             amount, input.date);
    return inserted(r.code, r.transId);
}

// TRANSDATE is compared strictly, so a settlement dated exactly at endExclusive is left out. A
// bill with nothing settled before then has no entry in the hash.
QHash<int, Currency> SettledOnBills(Tdm& dm, const QString& filerId, const QDateTime& endExclusive) {
    Statement q(dm, QStringLiteral("SELECT T.MASTERTRANSID, SUM(%1) FROM TRANSACT T "
                                   "WHERE T.FILERID = :FILERID AND T.CREDITACCOUNTID = 400 "
                                   "AND T.DEBITACCOUNTID IN (100, 700) AND T.TRANSDATE < :ENDDATE "
                                   "GROUP BY T.MASTERTRANSID")
                        .arg(ExactAmountSql(QStringLiteral("T.AMOUNT"))));
    q.bind(QStringLiteral(":FILERID"), filerId);
    q.bind(QStringLiteral(":ENDDATE"), endExclusive);
    q.run();
    QHash<int, Currency> settled;
    while (q.next()) settled.insert(q.integer(0), q.exactAmount(1));
    return settled;
}
