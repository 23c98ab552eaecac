/*
 * Reads and writes the committee's TRANSACT rows: a general save of a new or edited row, plain
 * inserts and deletes, and bill and previous-debt payments that keep the master row's PAID flag in
 * step with its balance. One column table pairs each TRANSACT column with a TransactionFields
 * member and its QVariant converters. Inserts bind every column, and updates bind only the columns
 * that differ from the row as read. New rows take the committee's next number through
 * InsertWithNextID or NextID. Each write runs in a UnitOfWork whose commit names the accounts
 * touched, and after a delete the change cutoff is reset. Most entry points report store errors
 * through the prompter and return false or a failed result, while WriteNewTransaction, the balance
 * readers and the PAID setters let them through.
 */
#include "core/ledger/posting.h"

#include <QList>
#include <QVariant>
#include <functional>
#include <type_traits>

#include "core/committee/book.h"
#include "core/ledger/kinds.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/next_id_retry.h"
#include "store/opt_data.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// Written to MODIFIED_USER by every write in this file.
const QString kUser = QStringLiteral("USER");
// The single-letter values written to the DELETED and PAID columns.
const QString kFalseFlag = QStringLiteral("F");
const QString kTrueFlag = QStringLiteral("T");

// A write the engine accepted but that touched no row: the row is gone from the store.
struct RowNotWritten {
    // Shown by postFailed; PostTransaction catches it separately from DbError, so no engine error
    // box appears.
    QString message;
};

// --- Column values --------------------------------------------------------------------------

QVariant toVariant(const QString& v) { return v; }
QVariant toVariant(int v) { return v; }
QVariant toVariant(const QDateTime& v) { return v; }
// A date is bound as a QDateTime at midnight; fromVariant for QDate reads it back through
// toDateTime and keeps only the date.
QVariant toVariant(const QDate& v) { return QDateTime(v, QTime(0, 0)); }
// Amounts are bound as doubles, while the balance and sum queries read amounts through
// ExactAmountSql and Currency::fromExact.
QVariant toVariant(Currency v) { return v.toDouble(); }

// Gives the type an absent optional is bound as. QDate maps to QDateTime so that a null date has
// the same type as a present one.
template <typename T>
QMetaType storedType() {
    if constexpr (std::is_same_v<T, QDate>) return QMetaType::fromType<QDateTime>();
    else return QMetaType::fromType<T>();
}

template <typename T>
QVariant toVariant(const std::optional<T>& v) {
    // An absent value becomes a typed null QVariant, so the column is written as NULL rather than
    // as an untyped value.
    return v ? toVariant(*v) : QVariant(storedType<T>());
}

// Required text is trimmed on read, unlike optional text below, which keeps its blanks.
void fromVariant(const QVariant& v, QString& out) { out = v.toString().trimmed(); }
void fromVariant(const QVariant& v, int& out) { out = v.toInt(); }
void fromVariant(const QVariant& v, QDateTime& out) { out = v.toDateTime(); }
// Only the day is kept; any time part stored in the column is dropped.
void fromVariant(const QVariant& v, QDate& out) { out = v.toDateTime().date(); }
void fromVariant(const QVariant& v, Currency& out) { out = Currency::fromVariant(v); }

template <typename T>
void fromVariant(const QVariant& v, std::optional<T>& out) {
    // Only optional members can hold NULL. A NULL in a required member reads as the converter's
    // default, such as 0 for an int or an empty string.
    if (v.isNull()) {
        out.reset();
        return;
    }
    if constexpr (std::is_same_v<T, QString>) {
        out = v.toString();  // text is kept as stored, trailing blanks included
    } else {
        T value{};
        fromVariant(v, value);
        out = value;
    }
}

// One TRANSACT column, holding the column name and how to bind, load and compare the matching
// member. insertRow, updateRow and ReadTransaction all work from a list of these.
struct Column {
    QString name;
    std::function<QVariant(const TransactionFields&)> get;
    std::function<void(TransactionFields&, const QVariant&)> set;
    std::function<bool(const TransactionFields&, const TransactionFields&)> same;
};

// Builds all three lambdas from one pointer to member, so the bind, load and compare steps of a
// column always use that member's type and its overloads.
template <typename T>
Column column(const char* name, T TransactionFields::*member) {
    return {QString::fromLatin1(name), [member](const TransactionFields& f) { return toVariant(f.*member); },
            [member](TransactionFields& f, const QVariant& v) { fromVariant(v, f.*member); },
            [member](const TransactionFields& a, const TransactionFields& b) { return a.*member == b.*member; }};
}

// Every column of TRANSACT, in table order.
const QList<Column>& columns() {
    using F = TransactionFields;
    // Built once, on the first call. Inserts, updates and reads cover only the columns listed
    // here, so a member left out is never written or loaded.
    static const QList<Column> list = {
        column("FILERID", &F::filerId),
        column("TRANSID", &F::transId),
        column("TRANSTS", &F::transTs),
        column("MASTERTRANSID", &F::masterTransId),
        column("TRANSDATE", &F::transDate),
        column("AMOUNT", &F::amount),
        column("NAMEID", &F::nameId),
        column("CREDITACCOUNTID", &F::creditAccountId),
        column("DEBITACCOUNTID", &F::debitAccountId),
        column("BENEFIT", &F::benefit),
        column("REFNO", &F::refNo),
        column("RECEIPTNO", &F::receiptNo),
        column("PAID", &F::paid),
        column("EVENTCODE", &F::eventCode),
        column("EVENTDATE", &F::eventDate),
        column("TRANSMEMO", &F::transMemo),
        column("CECSOLICITORNAMEID", &F::cecSolicitorNameId),
        column("DEPOSITBATCH", &F::depositBatch),
        column("MODIFIED_DATE", &F::modifiedDate),
        column("MODIFIED_USER", &F::modifiedUser),
        column("CLEARED", &F::cleared),
        column("DELETED", &F::deleted),
        column("CANDIDATEID", &F::candidateId),
        column("STARTDATE", &F::startDate),
        column("ENDDATE", &F::endDate),
        column("MEDIATYPE", &F::mediaType),
        column("ENTITYID", &F::entityId),
    };
    return list;
}

// A blank check number or memo is stored as NULL, not as an empty string.
std::optional<QString> textOrNull(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// --- Statements -----------------------------------------------------------------------------

void insertRow(Tdm& dm, const TransactionFields& row) {
    // Names and placeholders come from the same list in the same order, so the nth name pairs with
    // the nth value. For example, FILERID pairs with :FILERID.
    QStringList names;
    QStringList params;
    for (const Column& c : columns()) {
        names << c.name;
        params << QLatin1Char(':') + c.name;
    }
    Statement q(dm, QStringLiteral("INSERT INTO TRANSACT (%1) VALUES (%2)")
                        .arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    // Binding is by placeholder name, so every column in the list gets a value, NULL included.
    for (const Column& c : columns()) q.bind(QLatin1Char(':') + c.name, c.get(row));
    q.run();
}

// Writes a new row under the committee's next transaction number, the next but one when another
// workstation took that number meanwhile; `rowFor` makes the row for a number. Returns the number.
int insertNewRow(const Book& book, const std::function<TransactionFields(int)>& rowFor) {
    Tdm& dm = book.dm();
    // rowFor is called with each number that is tried, so the row must take its TRANSID from the
    // id it is given. The number actually used is returned.
    return InsertWithNextID(dm, book.filerId(), QStringLiteral("Transact"), QStringLiteral("Transid"), 0,
                            [&](int id) { insertRow(dm, rowFor(id)); });
}

// Writes the columns that differ from the values read; the row is found by the TRANSID it was
// read with, within the Book's committee. The committee of a row is never changed here.
void updateRow(const Book& book, const TransactionFields& row, const TransactionFields& original) {
    Tdm& dm = book.dm();
    QStringList assignments;
    QList<const Column*> changed;
    for (const Column& c : columns()) {
        // Columns equal to the read value are left out of SET, so the statement never writes over
        // columns this edit did not touch.
        if (c.name == QLatin1String("FILERID") || c.same(row, original)) continue;
        changed << &c;
        assignments << c.name + QStringLiteral(" = :") + c.name;
    }
    // With no column changed, no statement runs and no error is raised.
    if (changed.isEmpty()) return;
    Statement q(
        dm, QStringLiteral(
                "UPDATE TRANSACT SET %1 WHERE FILERID = :KEY_FILERID AND TRANSID = :KEY_TRANSID")
                .arg(assignments.join(QStringLiteral(", "))));
    for (const Column* c : changed) q.bind(QLatin1Char(':') + c->name, c->get(row));
    q.bind(QStringLiteral(":KEY_FILERID"), book.filerId());
    // The key is the TRANSID as read, so an edit that changes TRANSID still finds its row.
    q.bind(QStringLiteral(":KEY_TRANSID"), original.transId);
    q.run();
    // Zero rows means another session deleted the row after it was read.
    if (q.rowsAffected() != 1)
        throw RowNotWritten{QStringLiteral("The transaction is no longer in the database.")};
}

// A new settling or complete row as the insert routines write it.
TransactionFields settlingRow(const Book& book, int transId, int masterId, int nameId, int fromAccount, int toAccount,
                              const QString& checkNumber, const QString& memo, Currency amount, const QDate& date) {
    // One clock reading is used, so TRANSTS and MODIFIED_DATE are equal on a new row.
    const QDateTime now = Clock::now();
    TransactionFields row;
    row.filerId = book.filerId();
    row.transId = transId;
    row.transTs = now;
    // A master of 0 makes the row its own master. A bill payment passes the bill's number, which
    // is how BillBalance finds it.
    row.masterTransId = masterId == 0 ? transId : masterId;
    row.transDate = date;
    row.amount = amount;
    row.nameId = nameId;
    // The from account is the debit side and the to account the credit side, as in every query
    // here.
    row.debitAccountId = fromAccount;
    row.creditAccountId = toAccount;
    row.refNo = textOrNull(checkNumber);
    row.transMemo = textOrNull(memo);
    row.deleted = kFalseFlag;
    row.modifiedDate = now;
    row.modifiedUser = kUser;
    return row;
}

// What a write of the committee's rows moving money into or out of the accounts changed.
ChangeSet rowsIn(const Book& book, const QList<int>& accountIds) {
    // Commits name the accounts on both sides, so listeners on either account see the change.
    return ChangeSet::transactions(book.filerId(), accountIds);
}

// Runs in its own unit of work. The WHERE clause also matches the account pair, so a TRANSID that
// is not a row of that pair changes nothing and raises no error.
void setPaidFlag(const Book& book, int transId, bool paid, int fromAccount, int toAccount) {
    Tdm& dm = book.dm();
    UnitOfWork work(dm, QStringLiteral("Mark Paid"));
    Statement q(dm,
                QStringLiteral("UPDATE TRANSACT SET PAID = :PAID, MODIFIED_DATE = :MODIFIED_DATE, "
                               "MODIFIED_USER = :MODIFIED_USER WHERE FILERID = :FILERID AND "
                               "TRANSID = :TRANSID AND DEBITACCOUNTID = :FROMACCOUNT AND "
                               "CREDITACCOUNTID = :TOACCOUNT"));
    q.bind(QStringLiteral(":PAID"), paid ? kTrueFlag : kFalseFlag);
    q.bind(QStringLiteral(":MODIFIED_DATE"), Clock::now());
    q.bind(QStringLiteral(":MODIFIED_USER"), kUser);
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.bind(QStringLiteral(":TRANSID"), transId);
    q.bind(QStringLiteral(":FROMACCOUNT"), fromAccount);
    q.bind(QStringLiteral(":TOACCOUNT"), toAccount);
    q.run();
    work.commit(rowsIn(book, {fromAccount, toAccount}));
}

// The master of the committee's row when the row has the given pair.
std::optional<int> masterOf(const Book& book, int transId, int fromAccount, int toAccount) {
    Tdm& dm = book.dm();
    Statement q(dm,
                QStringLiteral("SELECT MASTERTRANSID FROM TRANSACT WHERE FILERID = :FILERID AND "
                               "TRANSID = :TRANSID AND DEBITACCOUNTID = :FROMACCOUNT AND "
                               "CREDITACCOUNTID = :TOACCOUNT"));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.bind(QStringLiteral(":TRANSID"), transId);
    q.bind(QStringLiteral(":FROMACCOUNT"), fromAccount);
    q.bind(QStringLiteral(":TOACCOUNT"), toAccount);
    q.run();
    if (!q.next()) return std::nullopt;
    return q.value(0).toInt();
}

// Deletes one row of the given pair, when it is one; true when a row went.
bool deleteRowOfPair(const Book& book, int transId, int fromAccount, int toAccount) {
    Tdm& dm = book.dm();
    Statement q(
        dm, QStringLiteral("DELETE FROM TRANSACT WHERE FILERID = :FILERID AND TRANSID = :TRANSID "
                           "AND DEBITACCOUNTID = :FROMACCOUNT AND CREDITACCOUNTID = :TOACCOUNT"));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.bind(QStringLiteral(":TRANSID"), transId);
    q.bind(QStringLiteral(":FROMACCOUNT"), fromAccount);
    q.bind(QStringLiteral(":TOACCOUNT"), toAccount);
    q.run();
    return q.rowsAffected() > 0;
}

// The accounts of the bill or debt a payment settles.
QList<int> masterAccounts(bool bill) {
    return bill ? QList<int>{Account::kBills, Account::kAccountsPayable}
                : QList<int>{Account::kPreviousDebts, Account::kPreviousDebtCounterpart};
}

void afterDelete(Tdm& dm) {
    // A deleted row leaves no modification stamp behind, so from now on every row counts as changed.
    dm.resetChangeCutoff();
}

// Deletes a payment or credit (the pair given) and sets the master's PAID from what is left.
bool deleteSettlingRow(const Book& book, int transId, int fromAccount, int toAccount, bool bill) {
    Tdm& dm = book.dm();
    try {
        const std::optional<int> master = masterOf(book, transId, fromAccount, toAccount);
        if (!master) return false;
        UnitOfWork work(dm, bill ? QStringLiteral("Delete Bill Payment") : QStringLiteral("Delete Debt Payment"));
        // Returning here leaves the unit of work uncommitted, and afterDelete is not run.
        if (!deleteRowOfPair(book, transId, fromAccount, toAccount)) return false;
        if (bill) SetBillPaid(book, *master, BillBalance(book, *master).isZero());
        else SetDebtPaid(book, *master, DebtBalance(book, *master).isZero());
        work.commit(rowsIn(book, masterAccounts(bill) << fromAccount << toAccount));
    } catch (const DbError&) {
        dm.prompter().error(QStringLiteral("Error deleting transaction !"));
        return false;
    }
    afterDelete(dm);
    return true;
}

// Writes a payment of a bill or debt, not 0 and not more than its balance, and sets its PAID.
InsertResult insertPayment(const Book& book, bool bill, int masterId, int nameId, const QString& checkNumber,
                           const QString& memo, Currency amount, const QDate& date) {
    Tdm& dm = book.dm();
    // A payment below zero would raise the balance it is meant to lower.
    if (amount <= Currency()) return {kInsertRefused, 0};
    int transId = 0;
    try {
        const Currency balance = bill ? BillBalance(book, masterId) : DebtBalance(book, masterId);
        if (amount > balance) return {kInsertRefused, 0};
        UnitOfWork work(dm, bill ? QStringLiteral("Pay Bill") : QStringLiteral("Pay on Previous Debt"));
        transId = insertNewRow(book, [&](int id) {
            // The payment moves cash into the bill or debt account, with the master as its
            // MASTERTRANSID, so later balance reads subtract it.
            return settlingRow(book, id, masterId, nameId, Account::kCash,
                               bill ? Account::kBills : Account::kPreviousDebts, checkNumber, memo, amount, date);
        });
        const bool paid = amount == balance;
        if (bill) SetBillPaid(book, masterId, paid);
        else SetDebtPaid(book, masterId, paid);
        work.commit(rowsIn(book, masterAccounts(bill) << Account::kCash));
    } catch (const DbError& e) {
        // Only bill failures are also written to the log.
        if (bill) {
            dm.log().write(QStringLiteral("Error adding bill payment transaction. ") + e.message());
            dm.prompter().error(QStringLiteral("Error adding bill paymenent transaction.\n") + e.message());
        } else {
            dm.prompter().error(QStringLiteral("Error adding transaction.\n") + e.message());
        }
        return {kInsertFailed, 0};
    }
    return {kInsertWritten, transId};
}

void postFailed(Tdm& dm, const QString& message) {
    dm.prompter().error(QStringLiteral("Error posting transaction !\n") + message);
}

// Shows the engine's message and native code first, then the general posting error.
void engineFailure(Tdm& dm, const DbError& e) {
    dm.prompter().engineError(e.message(), e.nativeCode());
    postFailed(dm, e.message());
}

}  // namespace

// Reads with SELECT * and looks up each column by name. A column missing from the result keeps its
// default, and a missing row gives nullopt.
std::optional<TransactionRow> ReadTransaction(const Book& book, int transId) {
    Tdm& dm = book.dm();
    Statement q(
        dm, QStringLiteral("SELECT * FROM TRANSACT WHERE FILERID = :FILERID AND TRANSID=:TRANSID"));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.bind(QStringLiteral(":TRANSID"), transId);
    q.run();
    if (!q.next()) return std::nullopt;
    TransactionFields fields;
    for (const Column& c : columns()) {
        const int i = q.columnOrMissing(c.name);
        if (i >= 0) c.set(fields, q.value(i));
    }
    return TransactionRow::fromStored(fields);
}

// A new row gets its number from NextID on a copy, and the window's row is replaced only after
// PostTransaction succeeds. The first member of the result is false both on failure and when an
// existing row had nothing to save.
SaveResult SaveTransaction(const Book& book, TransactionRow& row, int fromAccount, int toAccount) {
    Tdm& dm = book.dm();
    if (row.isNew()) {
        // Work on a copy, so that a failed save leaves the window's row as it was.
        TransactionRow pending = row;
        pending.filerId = book.filerId();
        pending.debitAccountId = fromAccount;
        pending.creditAccountId = toAccount;
        try {
            pending.transId = NextID(dm, book.filerId(), QStringLiteral("Transact"), QStringLiteral("Transid"));
        } catch (const DbError& e) {
            engineFailure(dm, e);
            return {false, 0};
        }
        pending.transTs = Clock::now();
        // PostTransaction may still take a later number through InsertWithNextID, so the number
        // returned is the one on the row after posting.
        if (!PostTransaction(book, pending)) return {false, 0};
        row = pending;
        return {true, row.transId};
    }
    if (row.hasChanges()) return {PostTransaction(book, row), row.transId};
    return {false, row.transId};
}

// A row with no changes returns true and writes nothing. Stamps and numbering are applied to a
// copy, and the caller's row is replaced and its changes accepted only after the commit, so a
// failure leaves it as it was.
bool PostTransaction(const Book& book, TransactionRow& row) {
    Tdm& dm = book.dm();
    if (!row.hasChanges()) return true;
    TransactionRow pending = row;
    pending.modifiedDate = Clock::now();
    pending.modifiedUser = kUser;
    pending.deleted = kFalseFlag;
    // For example, a row numbered 57 with master 0 is saved with master 57.
    if (pending.masterTransId == 0) pending.masterTransId = pending.transId;
    try {
        UnitOfWork work(dm, QStringLiteral("Save Transaction"));
        if (pending.isNew()) {
            pending.filerId = book.filerId();
            // A row that is its own master follows its number when the number has to change.
            const bool ownMaster = pending.masterTransId == pending.transId;
            InsertWithNextID(dm, book.filerId(), QStringLiteral("Transact"), QStringLiteral("Transid"),
                             pending.transId, [&](int id) {
                pending.transId = id;
                if (ownMaster) pending.masterTransId = id;
                insertRow(dm, pending);
            });
        } else {
            updateRow(book, pending, pending.original());
        }
        // An edit may move the row from one account to another.
        const TransactionFields& before = pending.isNew() ? pending : pending.original();
        work.commit(rowsIn(book, {pending.debitAccountId, pending.creditAccountId, before.debitAccountId,
                                before.creditAccountId}));
    } catch (const DbError& e) {
        engineFailure(dm, e);
        return false;
    } catch (const RowNotWritten& e) {
        postFailed(dm, e.message);
        return false;
    }
    pending.acceptChanges();
    row = pending;
    return true;
}

// Only an amount of exactly zero is refused; unlike insertPayment, a negative amount is written.
InsertResult InsertTransaction(const Book& book, int nameId, int fromAccount, int toAccount, const QString& checkNumber,
                               const QString& memo, int masterId, Currency amount, const QDate& date) {
    Tdm& dm = book.dm();
    if (amount.isZero()) return {kInsertRefused, 0};
    int transId = 0;
    try {
        UnitOfWork work(dm, QStringLiteral("Add Transaction"));
        transId = insertNewRow(book, [&](int id) {
            return settlingRow(book, id, masterId, nameId, fromAccount, toAccount, checkNumber, memo, amount, date);
        });
        work.commit(rowsIn(book, {fromAccount, toAccount}));
    } catch (const DbError& e) {
        dm.prompter().error(QStringLiteral("Error adding transaction.\n") + e.message());
        return {kInsertFailed, 0};
    }
    return {kInsertWritten, transId};
}

// Stamps the row, numbers it and writes it. It opens no unit of work and catches nothing, so store
// errors reach the caller.
int WriteNewTransaction(const Book& book, TransactionFields row) {
    const QDateTime now = Clock::now();
    row.filerId = book.filerId();
    row.transTs = now;
    row.modifiedDate = now;
    row.modifiedUser = kUser;
    row.deleted = kFalseFlag;
    // Decided once, before numbering, so a row passed with master 0 becomes its own master
    // whichever number is used.
    const bool ownMaster = row.masterTransId == 0;
    return insertNewRow(book, [&](int id) {
        TransactionFields r = row;
        r.transId = id;
        if (ownMaster) r.masterTransId = id;
        return r;
    });
}

// Refuses, with a message, a row that other rows name as their master. Otherwise the row is read
// first so the commit can name its accounts, then deleted, and afterDelete runs only after a
// commit.
bool DeleteTransaction(const Book& book, int transId) {
    Tdm& dm = book.dm();
    try {
        // The children of the row: rows it is the master of, itself excepted.
        Statement children(
            dm, QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = :FILERID AND "
                               "MASTERTRANSID = :TRANSID AND MASTERTRANSID <> TRANSID"));
        children.bind(QStringLiteral(":FILERID"), book.filerId());
        children.bind(QStringLiteral(":TRANSID"), transId);
        children.run();
        if (children.next() && children.value(0).toInt() > 0) {
            dm.prompter().error(QStringLiteral("Transaction linked to another transaction.\nDelete linked transaction first !"));
            return false;
        }
        // Closes the count query before the row is read and deleted with new statements.
        children.finish();
        const std::optional<TransactionRow> gone = ReadTransaction(book, transId);
        if (!gone) return false;
        UnitOfWork work(dm, QStringLiteral("Delete Transaction"));
        Statement del(
            dm,
            QStringLiteral("DELETE FROM TRANSACT WHERE FILERID = :FILERID AND TRANSID = :TRANSID"));
        del.bind(QStringLiteral(":FILERID"), book.filerId());
        del.bind(QStringLiteral(":TRANSID"), transId);
        del.run();
        // Nothing deleted means a false return with no message and no commit.
        if (del.rowsAffected() < 1) return false;
        work.commit(rowsIn(book, {gone->debitAccountId, gone->creditAccountId}));
    } catch (const DbError&) {
        dm.prompter().error(QStringLiteral("Error deleting transaction !"));
        return false;
    }
    afterDelete(dm);
    return true;
}

// The bill's own amount less the sum of its children that credit 400 from 700 or 100, with
// COALESCE giving 0 when there are none. For example, a bill of 250 with 100 paid has balance 150.
// Unlike DebtBalance, the outer query selects the bill row itself.
Currency BillBalance(const Book& book, int transId) {
    Statement q(
        book.dm(),
        QStringLiteral(
            "SELECT %1 - COALESCE((SELECT SUM(%2) FROM TRANSACT C WHERE C.FILERID = T.FILERID AND "
            "C.MASTERTRANSID = T.TRANSID AND C.CREDITACCOUNTID = 400 AND "
            "(C.DEBITACCOUNTID = 700 OR C.DEBITACCOUNTID = 100)), 0) "
            "FROM TRANSACT T WHERE T.FILERID = :FILERID AND T.TRANSID = :TRANSID AND "
            "T.DEBITACCOUNTID = 400 AND T.CREDITACCOUNTID = 700")
            .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")),
                 ExactAmountSql(QStringLiteral("C.AMOUNT"))));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.bind(QStringLiteral(":TRANSID"), transId);
    return Currency::fromExact(q.single());
}

void SetBillPaid(const Book& book, int transId, bool paid) {
    setPaidFlag(book, transId, paid, Account::kBills, Account::kAccountsPayable);
}

// Accepts the bill itself or one of its payments or credits, and resets the bill's PAID from its
// balance. Rows of any other pair are ignored.
void RefreshBillPaid(const Book& book, int transId) {
    const std::optional<TransactionRow> row = ReadTransaction(book, transId);
    if (!row) return;
    const int from = row->debitAccountId;
    const int to = row->creditAccountId;
    int bill = 0;
    // A bill row names itself; a payment or vendor credit names its bill through its master.
    if (from == Account::kBills && to == Account::kAccountsPayable) bill = row->transId;
    else if ((from == Account::kCash || from == Account::kAccountsPayable) && to == Account::kBills)
        bill = row->masterTransId;
    else return;
    SetBillPaid(book, bill, BillBalance(book, bill).isZero());
}

InsertResult InsertBillPayment(const Book& book, int billId, int nameId, const QString& checkNumber, const QString& memo,
                               Currency amount, const QDate& date) {
    return insertPayment(book, true, billId, nameId, checkNumber, memo, amount, date);
}

bool DeleteBillPayment(const Book& book, int transId) {
    return deleteSettlingRow(book, transId, Account::kCash, Account::kBills, true);
}

bool DeleteVendorCredit(const Book& book, int transId) {
    return deleteSettlingRow(book, transId, Account::kAccountsPayable, Account::kBills, true);
}

// Selects from RDB$DATABASE, a one-row system table, so the query always returns a row. When the
// debt row is absent, the result is 0 less any payments. The same two values are bound under two
// names because each subquery has its own parameters.
Currency DebtBalance(const Book& book, int transId) {
    Tdm& dm = book.dm();
    Statement q(
        dm, QStringLiteral(
                "SELECT COALESCE((SELECT %1 FROM TRANSACT T WHERE T.FILERID = :FILERID1 AND "
                "T.TRANSID = :TRANSID1 AND T.DEBITACCOUNTID = 630 AND T.CREDITACCOUNTID = 1), 0) - "
                "COALESCE((SELECT SUM(%2) FROM TRANSACT C WHERE C.FILERID = :FILERID2 AND "
                "C.MASTERTRANSID = :TRANSID2 AND C.DEBITACCOUNTID = 100 AND C.CREDITACCOUNTID = "
                "630), 0) "
                "FROM RDB$DATABASE")
                .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")),
                     ExactAmountSql(QStringLiteral("C.AMOUNT"))));
    q.bind(QStringLiteral(":FILERID1"), book.filerId());
    q.bind(QStringLiteral(":TRANSID1"), transId);
    q.bind(QStringLiteral(":FILERID2"), book.filerId());
    q.bind(QStringLiteral(":TRANSID2"), transId);
    return Currency::fromExact(q.single());
}

void SetDebtPaid(const Book& book, int transId, bool paid) {
    setPaidFlag(book, transId, paid, Account::kPreviousDebts, Account::kPreviousDebtCounterpart);
}

InsertResult InsertDebtPayment(const Book& book, int debtId, int nameId, const QString& checkNumber, const QString& memo,
                               Currency amount, const QDate& date) {
    return insertPayment(book, false, debtId, nameId, checkNumber, memo, amount, date);
}

// Like RefreshBillPaid, but only the debt row and its cash payments count; no credit pair is
// handled.
void RefreshDebtPaid(const Book& book, int transId) {
    const std::optional<TransactionRow> row = ReadTransaction(book, transId);
    if (!row) return;
    int debt = 0;
    if (row->debitAccountId == Account::kPreviousDebts && row->creditAccountId == Account::kPreviousDebtCounterpart)
        debt = row->transId;
    else if (row->debitAccountId == Account::kCash && row->creditAccountId == Account::kPreviousDebts)
        debt = row->masterTransId;
    else return;
    SetDebtPaid(book, debt, DebtBalance(book, debt).isZero());
}

bool DeleteDebtPayment(const Book& book, int transId) {
    return deleteSettlingRow(book, transId, Account::kCash, Account::kPreviousDebts, false);
}

Currency SumTransactions(const Book& book, int fromAccount, int toAccount, const QDate& beginDate, const QDate& endDate) {
    Tdm& dm = book.dm();
    return SumCommitteeTransactions(dm, book.filerId(), fromAccount, toAccount, beginDate,
                                    endDate);
}

// The window runs from midnight at the start of beginDate up to, but not including, midnight after
// endDate, so the whole end day counts whatever time TRANSDATE holds. For example, 1 Jan to 31 Mar
// runs from 1 Jan 00:00 to just before 1 Apr 00:00.
Currency SumCommitteeTransactions(Tdm& dm, const QString& filerId, int fromAccount, int toAccount,
                                  const QDate& beginDate, const QDate& endDate) {
    // Account 0 stands for any account on that side.
    QString sql = QStringLiteral("SELECT SUM(%1) FROM TRANSACT T WHERE T.FILERID = :FILERID")
                      .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")));
    // Each side's condition is added only for a nonzero account, and that side's parameter is
    // bound under the same test below.
    if (fromAccount != 0) sql += QStringLiteral(" AND T.DEBITACCOUNTID = :FROMACCOUNT");
    if (toAccount != 0) sql += QStringLiteral(" AND T.CREDITACCOUNTID = :TOACCOUNT");
    sql += QStringLiteral(" AND T.TRANSDATE >= :BEGINDATE AND T.TRANSDATE < :DAYAFTEREND");
    Statement q(dm, sql);
    q.bind(QStringLiteral(":FILERID"), filerId);
    if (fromAccount != 0) q.bind(QStringLiteral(":FROMACCOUNT"), fromAccount);
    if (toAccount != 0) q.bind(QStringLiteral(":TOACCOUNT"), toAccount);
    q.bind(QStringLiteral(":BEGINDATE"), QDateTime(beginDate, QTime(0, 0)));
    q.bind(QStringLiteral(":DAYAFTEREND"), QDateTime(endDate.addDays(1), QTime(0, 0)));
    return Currency::fromExact(q.single());
}
