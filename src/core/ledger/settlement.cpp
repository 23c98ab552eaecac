#include "core/ledger/settlement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "core/ledger/posting.h"
#include "store/db_error.h"
#include "store/tdm.h"

SettlementOutcome Settlement::refuse(const QString& text, SettlementField focus, Prompter::Kind kind) {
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
    if (Currency::parse(input.amountText, &value) && value > Currency()) {
        *amount = value;
        return true;
    }
    *out = refuse(QStringLiteral("Amount must be entered and must be positive"), SettlementField::Amount, kind);
    return false;
}

bool Settlement::dateBefore(const SettlementInput& input, const QDate& earliest, const QString& message,
                            SettlementOutcome* out) {
    if (input.date >= earliest) return false;
    *out = refuse(message, SettlementField::Date);
    return true;
}

bool Settlement::amountAbove(Currency amount, Currency balance, const QString& message, SettlementOutcome* out) {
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
    default: out.status = SettlementOutcome::Failed; break;
    }
    return out;
}

QString ExactAmount(const QString& alias) {
    return QStringLiteral("CAST(ROUND(%1.AMOUNT * 10000, 0) AS BIGINT)").arg(alias);
}

QString ChildSum(int fromAccount, int toAccount) {
    return QStringLiteral("COALESCE((SELECT SUM(%1) FROM TRANSACT C WHERE C.FILERID = T.FILERID AND "
                          "C.MASTERTRANSID = T.TRANSID AND C.TRANSID <> T.TRANSID AND C.DEBITACCOUNTID = %2 AND "
                          "C.CREDITACCOUNTID = %3), 0)")
        .arg(ExactAmount(QStringLiteral("C")))
        .arg(fromAccount)
        .arg(toAccount);
}

QList<SettledRow> ReadSettledRows(const Book& book, int fromAccount, int toAccount,
                                  const QList<std::pair<int, int>>& childPairs, bool unpaidOnly) {
    Tdm& dm = book.dm();
    QString sql = QStringLiteral("SELECT T.TRANSID, T.NAMEID, T.TRANSDATE, N.NAME, T.TRANSMEMO, ") +
                  ExactAmount(QStringLiteral("T"));
    for (const auto& [from, to] : childPairs) sql += QStringLiteral(", ") + ChildSum(from, to);
    // NAMEID is unique only within a committee.
    sql += QStringLiteral(" FROM TRANSACT T LEFT JOIN NAMELIST N ON N.FILERID = T.FILERID AND N.NAMEID = T.NAMEID "
                          "WHERE T.FILERID = :FILERID AND T.DEBITACCOUNTID = :FROMACCOUNT AND "
                          "T.CREDITACCOUNTID = :TOACCOUNT");
    if (unpaidOnly) sql += QStringLiteral(" AND (T.PAID IS NULL OR T.PAID <> 'T')");
    sql += QStringLiteral(" ORDER BY N.NAME, T.TRANSDATE, T.TRANSID");
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError::fromSql(q.lastError());
    q.bindValue(QStringLiteral(":FILERID"), book.filerId());
    q.bindValue(QStringLiteral(":FROMACCOUNT"), fromAccount);
    q.bindValue(QStringLiteral(":TOACCOUNT"), toAccount);
    if (!q.exec()) throw DbError::fromSql(q.lastError());
    QList<SettledRow> rows;
    while (q.next()) {
        SettledRow r;
        r.transId = q.value(0).toInt();
        r.nameId = q.value(1).toInt();
        r.date = q.value(2).toDateTime().date();
        r.name = q.value(3).toString().trimmed();
        r.memo = q.value(4).toString().trimmed();
        r.amount = Currency::fromRaw(q.value(5).toLongLong());
        for (int i = 0; i < childPairs.size(); ++i) r.childSums << Currency::fromRaw(q.value(6 + i).toLongLong());
        rows << r;
    }
    return rows;
}
