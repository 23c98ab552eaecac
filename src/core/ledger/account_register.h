#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "core/committee/book.h"
#include "store/currency.h"

class Tdm;

// The ledger view of a committee's books: the chart of accounts with each account's
// balance, and an account's register (every row that moves money into or out of it, in date
// order, with a running balance). Every statement is restricted to the Book's committee; a failing
// read throws DbError.

// An account's balance from the money that came in (rows whose To account it is) and the money
// that went out (rows whose From account it is): in less out for banks and expenses (types 1
// and 5), out less in for every other type.
Currency AccountBalance(int accountTypeId, Currency in, Currency out);

// --- Accounts list ----------------------------------------------------------------------------

struct AccountListRow {
    int accountId = 0;
    QString accountName;
    int accountTypeId = 0;
    QString accountType;       // ACCTTYPE.ACCOUNTTYPE; empty when the type is not in ACCTTYPE
    bool balanceSheet = false; // ACCTTYPE.BALANCESHEET is 'Y'
    Currency balance;          // by the balance rule, whatever the flag

    // The balance the list shows: only for balance-sheet accounts.
    std::optional<Currency> shownBalance() const {
        return balanceSheet ? std::optional<Currency>(balance) : std::nullopt;
    }
};

// Every account with its type and balance, by ACCOUNTID.
QList<AccountListRow> ReadAccountsList(const Book& book);

// The orders of the accounts list: by number, by name, or by type then name.
enum class AccountsOrder { ByNumber, ByName, ByType };
void SortAccountsList(QList<AccountListRow>& rows, AccountsOrder order, bool descending);

// "#" column: the number with at least three digits ("001", "100").
QString AccountNumberText(int accountId);

// --- Register ---------------------------------------------------------------------------------

// The captions of the in-amount and out-amount columns of an account's register.
struct RegisterCaptions {
    QString in;
    QString out;
};
RegisterCaptions RegisterCaptionsFor(int accountId);

struct RegisterRow {
    int transId = 0;
    QDate transDate;
    int masterTransId = 0;
    int fromAccount = 0;  // DEBITACCOUNTID
    int toAccount = 0;    // CREDITACCOUNTID
    int nameId = 0;
    QString name;         // empty when the row names nobody
    QString refNo;
    QString memo;
    QString depositBatch;  // the deposit the row went to the bank in; empty for none
    Currency amount;
    int counterAccount = 0;
    QString counterAccountName;  // empty when the account is not in ACCOUNTS
    bool inColumn = false;       // the amount stands in the in-amount column, else in the out-amount one
    Currency runningBalance;     // the balance after this row, over every row of the account

    std::optional<Currency> inAmount() const { return inColumn ? std::optional<Currency>(amount) : std::nullopt; }
    std::optional<Currency> outAmount() const { return inColumn ? std::nullopt : std::optional<Currency>(amount); }
};

struct AccountRegister {
    int accountId = 0;
    bool accountFound = false;  // the account is in ACCOUNTS
    QString accountName;        // the window's caption
    int accountTypeId = 0;
    RegisterCaptions captions;
    // Every row of the account in register order (TRANSDATE as stored, then TRANSID), each with
    // its running balance.
    QList<RegisterRow> rows;
    // The balance over every row, rounded to cents.
    Currency endingBalance;
};

// Reads the account and its rows in one ordered pass.
AccountRegister ReadAccountRegister(const Book& book, int accountId);

// Whether a name matches the register's name filter: "*" stands for any run of characters,
// every other character for itself, without regard to case, over the whole name.
bool NameMatchesFilter(const QString& name, const QString& filter);

// The rows of the register that the filter shows (all of them for an empty filter), in order.
QList<RegisterRow> FilteredRegisterRows(const AccountRegister& reg, const QString& filter);

// After a row has been edited from a register: the bill or debt it is, or settles, gets its
// paid mark from what is still owed. A store error is shown.
void RefreshPaidMarksAfterEdit(const Book& book, int transId);

// Asks "Are you sure you want to delete this Transaction ?" and deletes the row by its account
// pair: a bill payment, a vendor credit or a debt payment sets its bill or debt's paid mark
// again; any other row goes under the link rule. True when the row was deleted. Throws DbError
// when the store fails outside the delete routines' own messages.
bool DeleteRegisterRow(const Book& book, const RegisterRow& row);
