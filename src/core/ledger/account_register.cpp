/*
 * Reads the committee's accounts and one account's register from the ledger tables, and deletes
 * register rows. Balances come from exact sums of AMOUNT per account: credits count as money in
 * and debits as money out, and AccountBalance orients the difference by account type.
 * ReadAccountRegister walks the account's transactions in date order and accumulates a running
 * balance row by row. The caller can then narrow the rows with a "*" wildcard filter on the name,
 * refresh paid marks after an edit, or delete a row through the delete routine that matches its
 * pair of accounts.
 */
#include "core/ledger/account_register.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "core/ledger/kinds.h"
#include "core/ledger/posting.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/sql_text.h"
#include "store/statement.h"
#include "store/tdm.h"

namespace {

// Amounts are summed and read as whole ten-thousandths, so that sums are exact.
const QString kExactAmount = ExactAmountSql(QStringLiteral("AMOUNT"));

// Sums of the committee's amounts by account on one side of the rows.
QHash<int, Currency> sumsBy(const Book& book, const QString& accountColumn) {
    // The column name is pasted into the SQL text, so only the fixed column names used below may
    // be passed. The filer ID itself is bound as a parameter.
    Statement q(
        book.dm(), QStringLiteral(
                "select %1, sum(%2) as AmountSum from Transact where filerid=:FILERID group by %1")
                .arg(accountColumn, kExactAmount));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.run();
    QHash<int, Currency> sums;
    while (q.next()) sums.insert(q.integer(0), q.exactAmount(1));
    return sums;
}

// A NULL column gives an empty string, and padding of fixed-width text is cut away.
QString trimmedText(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

Currency AccountBalance(int accountTypeId, Currency in, Currency out) {
    // With 100 in and 30 out, an in-less-out type gives 70 and any other type gives -70.
    return BalanceIsMoneyInLessOut(accountTypeId) ? in - out : out - in;
}

QList<AccountListRow> ReadAccountsList(const Book& book) {
    Tdm& dm = book.dm();
    // The left join keeps accounts that have no matching type: their type text is empty and they
    // are not marked as balance-sheet accounts.
    Statement q(dm,
                QStringLiteral(
                    "select t1.ACCOUNTID, t1.ACCOUNTNAME, t1.ACCOUNTTYPEID, t2.ACCOUNTTYPE, "
                    "t2.BALANCESHEET "
                    "from accounts t1 left join accttype t2 on t1.accounttypeid = t2.accounttypeid "
                    "order by t1.accountid"));
    q.run();
    QList<AccountListRow> rows;
    while (q.next()) {
        AccountListRow r;
        r.accountId = q.value(0).toInt();
        r.accountName = trimmedText(q.value(1));
        r.accountTypeId = q.value(2).toInt();
        r.accountType = trimmedText(q.value(3));
        r.balanceSheet = trimmedText(q.value(4)) == QLatin1String("Y");
        rows.append(r);
    }
    // Credit rows count as money in and debit rows as money out. An account with no rows on one
    // side gets a default Currency from value().
    const QHash<int, Currency> in = sumsBy(book, QStringLiteral("CreditAccountID"));
    const QHash<int, Currency> out = sumsBy(book, QStringLiteral("DebitAccountID"));
    for (AccountListRow& r : rows) r.balance = AccountBalance(r.accountTypeId, in.value(r.accountId), out.value(r.accountId));
    return rows;
}

void SortAccountsList(QList<AccountListRow>& rows, AccountsOrder order, bool descending) {
    const auto key = [order](const AccountListRow& a, const AccountListRow& b) {
        switch (order) {
        case AccountsOrder::ByName: {
            const int c = QString::compare(a.accountName, b.accountName, Qt::CaseInsensitive);
            // Equal names fall back to the account ID, here as -1, 0 or 1 because the bool turns
            // into an int. This gives every pair a definite order.
            return c != 0 ? c : (a.accountId < b.accountId ? -1 : a.accountId > b.accountId);
        }
        case AccountsOrder::ByType: {
            int c = QString::compare(a.accountType, b.accountType, Qt::CaseInsensitive);
            if (c == 0) c = QString::compare(a.accountName, b.accountName, Qt::CaseInsensitive);
            return c != 0 ? c : (a.accountId < b.accountId ? -1 : a.accountId > b.accountId);
        }
        case AccountsOrder::ByNumber: break;
        }
        return a.accountId < b.accountId ? -1 : (a.accountId > b.accountId ? 1 : 0);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const AccountListRow& a, const AccountListRow& b) {
        const int c = key(a, b);
        // Descending reverses the ID tie-break too, so equal names then run from the highest ID to
        // the lowest.
        return descending ? c > 0 : c < 0;
    });
}

QString AccountNumberText(int accountId) {
    // 7 gives "007" and 1234 gives "1234". Negative IDs are written without padding.
    return accountId < 0 ? QString::number(accountId) : QStringLiteral("%1").arg(accountId, 3, 10, QLatin1Char('0'));
}

RegisterCaptions RegisterCaptionsFor(int accountId) {
    switch (accountId) {
    case Account::kCash: return {QStringLiteral("Deposit"), QStringLiteral("Payment")};
    case Account::kCampaignLoansReceived:
    case Account::kNonCampaignLoansReceived: return {QStringLiteral("Loan Amt"), QStringLiteral("Payment")};
    case Account::kBills: return {QStringLiteral("Billed"), QStringLiteral("Paid")};
    case Account::kSmallContributions:
    case Account::kIndividualContributions:
    case Account::kPACContributions: return {QStringLiteral("Contribution"), QStringLiteral("Refund")};
    default: return {QStringLiteral("Increase"), QStringLiteral("Decrease")};
    }
}

// If the ID is not in ACCOUNTS, accountFound stays false and the name stays empty, but the rows
// are still read and summed.
AccountRegister ReadAccountRegister(const Book& book, int accountId) {
    Tdm& dm = book.dm();
    AccountRegister reg;
    reg.accountId = accountId;
    reg.captions = RegisterCaptionsFor(accountId);

    // Every account's name, for the counter-accounts.
    QHash<int, QString> accountNames;
    {
        Statement q(dm,
                    QStringLiteral("SELECT ACCOUNTID, ACCOUNTNAME, ACCOUNTTYPEID FROM ACCOUNTS"));
        q.run();
        while (q.next()) {
            const int id = q.value(0).toInt();
            accountNames.insert(id, trimmedText(q.value(1)));
            if (id == accountId) {
                reg.accountFound = true;
                reg.accountName = trimmedText(q.value(1));
                reg.accountTypeId = q.value(2).toInt();
            }
        }
    }
    // This one flag decides both the column of each row and the sign of the running balance, so
    // both stay consistent with AccountBalance.
    const bool inLessOut = BalanceIsMoneyInLessOut(reg.accountTypeId);

    // One ordered pass: the order is that of the running balance's definition (rows dated
    // before, or on the same TRANSDATE with a TRANSID not greater), so each row's balance is the
    // one before it plus its own movement.
    Statement q(
        dm, QStringLiteral(
                "SELECT T.TRANSID, CAST(T.TRANSDATE AS DATE), %1, T.NAMEID, T.DEBITACCOUNTID, "
                "T.CREDITACCOUNTID, T.REFNO, T.TRANSMEMO, T.MASTERTRANSID, N.NAME, T.DEPOSITBATCH "
                "FROM TRANSACT T LEFT JOIN NAMELIST N ON T.FILERID=N.FILERID AND T.NAMEID=N.NAMEID "
                "WHERE T.FILERID=:FILERID AND (T.CREDITACCOUNTID=%2 OR T.DEBITACCOUNTID=%2) "
                "ORDER BY T.TRANSDATE, T.TRANSID, N.NAME")
                .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")), QString::number(accountId)));
    q.bind(QStringLiteral(":FILERID"), book.filerId()).run();
    Currency in, out;
    while (q.next()) {
        RegisterRow r;
        r.transId = q.value(0).toInt();
        r.transDate = q.value(1).toDate();
        r.amount = q.exactAmount(2);
        r.nameId = q.value(3).toInt();
        r.fromAccount = q.value(4).toInt();
        r.toAccount = q.value(5).toInt();
        r.refNo = trimmedText(q.value(6));
        r.memo = trimmedText(q.value(7));
        r.masterTransId = q.value(8).toInt();
        r.name = trimmedText(q.value(9));
        r.depositBatch = trimmedText(q.value(10));
        // A row that both debits and credits this account raises in and out alike, which leaves
        // the balance unchanged. Its counter-account is the account itself.
        const bool isFrom = r.fromAccount == accountId;
        const bool isTo = r.toAccount == accountId;
        r.counterAccount = isFrom ? r.toAccount : r.fromAccount;
        r.counterAccountName = accountNames.value(r.counterAccount);
        // For an in-less-out account, rows it is not debited on go in the in column. For other
        // types, rows it is not credited on do. Example: on such an account, 100 credited and then
        // 30 debited give running balances of 100 and 70.
        r.inColumn = inLessOut ? !isFrom : !isTo;
        if (isTo) in += r.amount;
        if (isFrom) out += r.amount;
        r.runningBalance = inLessOut ? in - out : out - in;
        reg.rows.append(r);
    }
    // Running balances keep full ten-thousandths, and only the ending balance is rounded to cents,
    // so it can differ from the last row's running balance.
    reg.endingBalance = AccountBalance(reg.accountTypeId, in, out).roundedToCents();
    return reg;
}

bool NameMatchesFilter(const QString& name, const QString& filter) {
    // Each part is escaped, so only "*" is special: "sm*th" matches "Smith" and "Smyth". Without a
    // "*", the whole name must match, ignoring case.
    QStringList parts = filter.split(QLatin1Char('*'));
    for (QString& p : parts) p = QRegularExpression::escape(p);
    const QRegularExpression re(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(name).hasMatch();
}

QList<RegisterRow> FilteredRegisterRows(const AccountRegister& reg, const QString& filter) {
    // An empty filter shows every row. Without this check, the anchored empty pattern would keep
    // only rows without a name.
    if (filter.isEmpty()) return reg.rows;
    QList<RegisterRow> shown;
    for (const RegisterRow& r : reg.rows)
        if (NameMatchesFilter(r.name, filter)) shown.append(r);
    return shown;
}

void RefreshPaidMarksAfterEdit(const Book& book, int transId) {
    Tdm& dm = book.dm();
    try {
        // Both refreshes share one handler, so a failure in the bill refresh skips the debt
        // refresh. The error is shown and not passed on.
        RefreshBillPaid(book, transId);
        RefreshDebtPaid(book, transId);
    } catch (const DbError& e) {
        dm.prompter().error(QStringLiteral("The paid mark of the bill or debt of this transaction could not be "
                                           "updated:\n") +
                            e.message());
    }
}

bool DeleteRegisterRow(const Book& book, const RegisterRow& row) {
    Tdm& dm = book.dm();
    // Cancelling returns false before any data is touched.
    if (!dm.prompter().confirm(QStringLiteral("Are you sure you want to delete this Transaction ?"),
                               Prompter::Buttons::OkCancel))
        return false;
    // The pair of accounts on the row selects the delete routine, and any other pair goes to the
    // general transaction delete.
    if (row.fromAccount == Account::kCash && row.toAccount == Account::kBills)
        return DeleteBillPayment(book, row.transId);
    if (row.fromAccount == Account::kAccountsPayable && row.toAccount == Account::kBills)
        return DeleteVendorCredit(book, row.transId);
    if (row.fromAccount == Account::kCash && row.toAccount == Account::kPreviousDebts)
        return DeleteDebtPayment(book, row.transId);
    return DeleteTransaction(book, row.transId);
}
