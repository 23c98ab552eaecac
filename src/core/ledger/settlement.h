#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

#include "core/committee/book.h"
#include "platform/prompter.h"
#include "store/columns.h"
#include "store/currency.h"


// What the settlement windows share: a list of open items (bills, debts, loans, contributors,
// in-kind contributions), a date, an amount and a memo or check number, and a button that writes
// a row against the chosen item. Each family of windows (bills.h, loans.h, refunds.h) lists its
// items and checks and writes its rows here, without widgets; TSettlementForm shows them, with
// the captions and the list's columns of its kind.

// One line of a settlement list.
struct SettlementItem {
    int key = 0;     // what the line stands for: the settled row's TRANSID (the NAMEID for refunds)
    int nameId = 0;
    QDate date;      // the settled row's date; invalid for a line that sums several rows
    QString name;
    QString memo;    // the settled row's own memo
    Currency amount;
    QList<Currency> sums;  // the money columns between the amount and the balance, in column order
    Currency balance;
};

// The field a refusal puts the cursor in.
enum class SettlementField { None, Date, Amount, Memo, CheckNumber };

// Which list a settlement is.
enum class SettlementKind {
    PayBill,
    ReceiveCredit,
    PayTransferredDebt,
    InKindExpenditure,
    CampaignLoanRepay,
    CampaignLoanInterest,
    NonCampaignLoanRepay,
    NonCampaignLoanInterest,
    CommitteeLoanRepayment,
    Refund,  // one of the refund commands (refunds.h)
};

// What the person entered. The date is invalid when none was entered; the amount is the text of
// its field (text that is no number counts as no amount).
struct SettlementInput {
    QDate date;
    QString amountText;
    QString memo;
    QString checkNumber;
};

struct SettlementOutcome {
    enum Status {
        Written,  // the row is stored
        Refused,  // a check failed, its message was shown; nothing written
        Failed,   // the store refused; its error was shown; nothing written
    };
    Status status = Refused;
    SettlementField focus = SettlementField::None;
    int transId = 0;  // the row written
};

// One settlement window's logic.
class Settlement {
public:
    explicit Settlement(const Book& book) : book_(book) {}
    virtual ~Settlement() = default;
    Settlement(const Settlement&) = delete;
    Settlement& operator=(const Settlement&) = delete;

    virtual SettlementKind kind() const = 0;
    // The committee's items, in list order. Throws DbError.
    virtual QList<SettlementItem> readItems() = 0;
    // Checks the entry against the item and writes its row.
    virtual SettlementOutcome process(const SettlementItem& item, const SettlementInput& input) = 0;

    const Book& book() const { return book_; }
    Tdm& dm() const { return book_.dm(); }

protected:
    // Shows the refusal and returns it.
    SettlementOutcome refuse(const QString& text, SettlementField focus,
                             Prompter::Kind kind = Prompter::Kind::Information);
    // "Date must be entered" when there is no date.
    bool dateMissing(const SettlementInput& input, SettlementOutcome* out);
    // The amount as entered, or the refusal "Amount must be entered and must be positive" for
    // one that is empty, no number, zero or below.
    bool positiveAmount(const SettlementInput& input, Currency* amount, SettlementOutcome* out,
                        Prompter::Kind kind = Prompter::Kind::Information);
    // `message` when the date comes before `earliest`.
    bool dateBefore(const SettlementInput& input, const QDate& earliest, const QString& message,
                    SettlementOutcome* out);
    // `message` when the amount is above `balance`.
    bool amountAbove(Currency amount, Currency balance, const QString& message, SettlementOutcome* out);
    // The outcome of an insert routine (0 written, 1 store error, 2 refused).
    static SettlementOutcome inserted(int code, int transId);

private:
    Book book_;
};

// Memos are TRANSMEMO, check numbers REFNO: as wide as the columns.
inline const int kMemoWidth =
    Columns::width(QStringLiteral("TRANSACT"), QStringLiteral("TRANSMEMO"));
inline const int kCheckNumberWidth =
    Columns::width(QStringLiteral("TRANSACT"), QStringLiteral("REFNO"));

// The SQL piece the list statements share: the exact sum (ExactAmountSql, in ten-thousandths) of
// the rows of the pair that settle the row T, within T's committee; 0 when there are none.
QString ChildSum(int fromAccount, int toAccount);

// A row that child rows settle (a bill, a debt, a loan, an in-kind contribution) with the sums of
// its children of each pair asked for.
struct SettledRow {
    int transId = 0;
    int nameId = 0;
    QDate date;
    QString name;
    QString memo;
    Currency amount;
    QList<Currency> childSums;  // one per child pair, in the order asked
};
// The committee's rows From `fromAccount` To `toAccount` with their child sums, ordered by
// name, then date; `unpaidOnly` keeps those whose PAID is not 'T'. Throws DbError.
QList<SettledRow> ReadSettledRows(const Book& book, int fromAccount, int toAccount,
                                  const QList<std::pair<int, int>>& childPairs, bool unpaidOnly);

// A menu entry that opens a settlement window, and the window's logic.
struct SettlementCommand {
    QString menuId;
    std::function<std::unique_ptr<Settlement>(const Book&)> make;
};
// Every menu entry of a settlement list window (the surplus window has no list and is not here).
const QList<SettlementCommand>& SettlementCommands();
