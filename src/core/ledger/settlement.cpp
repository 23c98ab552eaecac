/*
 * Implements the checks the settlement windows share and the list query behind bills, debts, loans
 * and in-kind contributions. Each check shows its message through the prompter and fills the
 * outcome with Refused and the field to focus, returning true when the caller should stop.
 * inserted turns an insert routine's code into an outcome, and ReadSettledRows builds one SELECT
 * with a ChildSum column per child pair.
 */
#include "core/ledger/settlement.h"

#include <QVariant>

#include "core/ledger/posting.h"
#include "store/db_error.h"
#include "store/statement.h"
#include "store/tdm.h"

SettlementOutcome Settlement::refuse(const QString& text, SettlementField focus, Prompter::Kind kind) {
    // Only the status and focus are set; transId stays 0.
    dm().prompter().show(kind, text, Prompter::Buttons::Ok);
    SettlementOutcome out;
    out.status = SettlementOutcome::Refused;
    out.focus = focus;
    return out;
}

bool Settlement::dateMissing(const SettlementInput& input, SettlementOutcome* out) {
    if (input.date.isValid()) return false;
    *out = refuse(QStringLiteral("Date must be entered"), SettlementField::Date);
    return true;
}

bool Settlement::positiveAmount(const SettlementInput& input, Currency* amount, SettlementOutcome* out,
                                Prompter::Kind kind) {
    Currency value;
    // On refusal `amount` is left untouched; a value of exactly zero is refused.
    if (Currency::parse(input.amountText, &value) && value > Currency()) {
        *amount = value;
        return true;
    }
    *out = refuse(QStringLiteral("Amount must be entered and must be positive"), SettlementField::Amount, kind);
    return false;
}

bool Settlement::dateBefore(const SettlementInput& input, const QDate& earliest, const QString& message,
                            SettlementOutcome* out) {
    // The same day as `earliest` passes; callers check dateMissing first, as in-kind expenditure
    // does.
    if (input.date >= earliest) return false;
    *out = refuse(message, SettlementField::Date);
    return true;
}

bool Settlement::amountAbove(Currency amount, Currency balance, const QString& message, SettlementOutcome* out) {
    // An amount equal to the balance passes.
    if (amount <= balance) return false;
    *out = refuse(message, SettlementField::Amount);
    return true;
}

SettlementOutcome Settlement::inserted(int code, int transId) {
    SettlementOutcome out;
    switch (code) {
    case kInsertWritten:
        out.status = SettlementOutcome::Written;
        out.transId = transId;
        break;
    case kInsertRefused:
        // The checks before the insert let nothing through that it would refuse; should the
        // balance have changed meanwhile, nothing was written and the person may try again.
        out.status = SettlementOutcome::Refused;
        out.focus = SettlementField::Amount;
        break;
    // Any code other than written or refused, the store error included, is Failed; transId is set
    // only for Written.
    default: out.status = SettlementOutcome::Failed; break;
    }
    return out;
}

QString ChildSum(int fromAccount, int toAccount) {
    // A correlated subquery on T: C.TRANSID <> T.TRANSID keeps a row that is its own master from
    // counting itself, and COALESCE gives 0 when no child matches. The accounts are inlined as
    // integers, not bound.
    return QStringLiteral(
               "COALESCE((SELECT SUM(%1) FROM TRANSACT C WHERE C.FILERID = T.FILERID AND "
               "C.MASTERTRANSID = T.TRANSID AND C.TRANSID <> T.TRANSID AND C.DEBITACCOUNTID = %2 "
               "AND "
               "C.CREDITACCOUNTID = %3), 0)")
        .arg(ExactAmountSql(QStringLiteral("C.AMOUNT")))
        .arg(fromAccount)
        .arg(toAccount);
}

QList<SettledRow> ReadSettledRows(const Book& book, int fromAccount, int toAccount,
                                  const QList<std::pair<int, int>>& childPairs, bool unpaidOnly) {
    Tdm& dm = book.dm();
    QString sql = QStringLiteral("SELECT T.TRANSID, T.NAMEID, T.TRANSDATE, N.NAME, T.TRANSMEMO, ") +
                  ExactAmountSql(QStringLiteral("T.AMOUNT"));
    // Child sum columns follow the six fixed ones, so column 6 + i holds childPairs[i].
    for (const auto& [from, to] : childPairs) sql += QStringLiteral(", ") + ChildSum(from, to);
    // NAMEID is unique only within a committee.
    sql += QStringLiteral(" FROM TRANSACT T LEFT JOIN NAMELIST N ON N.FILERID = T.FILERID AND N.NAMEID = T.NAMEID "
                          "WHERE T.FILERID = :FILERID AND T.DEBITACCOUNTID = :FROMACCOUNT AND "
                          "T.CREDITACCOUNTID = :TOACCOUNT");
    // A NULL PAID counts as unpaid.
    if (unpaidOnly) sql += QStringLiteral(" AND (T.PAID IS NULL OR T.PAID <> 'T')");
    sql += QStringLiteral(" ORDER BY N.NAME, T.TRANSDATE, T.TRANSID");
    Statement q(dm, sql);
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.bind(QStringLiteral(":FROMACCOUNT"), fromAccount);
    q.bind(QStringLiteral(":TOACCOUNT"), toAccount);
    q.run();
    QList<SettledRow> rows;
    while (q.next()) {
        SettledRow r;
        r.transId = q.value(0).toInt();
        r.nameId = q.value(1).toInt();
        r.date = q.value(2).toDateTime().date();
        r.name = q.value(3).toString().trimmed();
        r.memo = q.value(4).toString().trimmed();
        r.amount = q.exactAmount(5);
        for (int i = 0; i < childPairs.size(); ++i) r.childSums << q.exactAmount(6 + i);
        rows << r;
    }
    return rows;
}
