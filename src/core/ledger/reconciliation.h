#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "core/committee/book.h"
#include "store/currency.h"

// The bank reconciliation of the cash account: the books' uncleared rows against the lines of a
// bank statement. The bank sees a deposit (rows sharing a DEPOSITBATCH) as one line, so such rows
// are one item here. Matching ticks what the statement shows; finishing marks the ticked rows
// cleared and keeps the reconciliation, whose ending balance opens the next one.
namespace Reconciliation {

constexpr int kCashAccount = 100;
// The farthest a bank's date may be from the books' date for a match by date.
constexpr int kMatchDays = 5;

// One line of a bank statement: money in positive, money out negative.
struct StatementLine {
    int line = 0;  // where the file has it (record or transaction number), for messages
    QDate date;
    Currency amount;
    QString description;
    QString checkNumber;
    QString fitId;
};

// One uncleared item of the cash account: a row, or a deposit's rows together.
struct BookItem {
    QList<int> transIds;  // ascending
    QDate date;           // a deposit's latest date
    Currency amount;      // money in positive, money out negative
    QString batch;        // the deposit, empty for a single row
    QString refNo;        // a check's number
    QString name;
    QString memo;
    bool isDeposit() const { return !batch.isEmpty(); }
    // "12" or "12,13,15".
    QString transIdText() const;
};

// The last finished reconciliation of the cash account.
struct Finished {
    int id = 0;
    QDate statementDate;
    Currency openingBalance;
    Currency endingBalance;
    QDateTime madeAt;
    QString madeBy;
    int rowCount = 0;           // the rows it cleared, its adjustment included
    int adjustmentTransId = 0;  // the adjustment row it wrote, 0 for none
};
std::optional<Finished> LastReconciliation(const Book& book);

// The opening balance of the next reconciliation: the last one's ending balance; before the first
// one, the sum of the cash rows already marked cleared.
Currency OpeningBalance(const Book& book);

// The uncleared rows of the cash account dated on or before `statementDate`, deposits as one
// item, in date order (then by first transaction number).
QList<BookItem> ReadUnclearedItems(const Book& book, const QDate& statementDate);

enum class MatchedBy { CheckNumber, DepositSum, AmountAndDate };

struct Match {
    int line = 0;  // index into the statement lines
    int item = 0;  // index into the book items
    MatchedBy by = MatchedBy::AmountAndDate;
};

// A statement line that fits two or more items equally well: the person chooses.
struct Ambiguity {
    int line = 0;
    QList<int> items;
};

struct MatchResult {
    QList<Match> matches;
    QList<int> linesWithoutRow;   // statement lines, in date order
    QList<int> rowsWithoutLine;   // book items, in their order
    QList<Ambiguity> ambiguities; // among linesWithoutRow
    QSet<int> matchedItems() const;
};

// Pairs statement lines with book items one to one: first a check number with its amount, then a
// deposit's sum at a date within kMatchDays, then an amount at the nearest date within kMatchDays
// (lines taken in date order). A line that two items fit equally well is left for the person.
MatchResult MatchStatement(const QList<StatementLine>& lines, const QList<BookItem>& items);

// The kinds of the generic entry window a statement line that no row matches may be entered as,
// the likeliest first: money in as "Other Receipts", an individual's contribution, interest or a
// rebate; money out as "Other Disbursements" or a cash operating expense, the expense first when
// the bank shows a check number.
QList<int> EntryKindsForLine(const StatementLine& line);

// The opening balance plus the ticked items.
Currency ClearedBalance(Currency opening, const QList<BookItem>& items, const QSet<int>& ticked);

// What a difference the books do not explain (a bank charge, interest, the bank's error) becomes
// when the treasurer accepts it: one cash row on the statement date, cleared with the rest. Money
// the bank shows more of comes in as "Other Receipts" (kind 26, From 240 To 100); money it shows
// less of goes out as "Other Disbursements" (kind 18, From 100 To 440).
inline constexpr int kAdjustmentInKind = 26;
inline constexpr int kAdjustmentOutKind = 18;

struct Adjustment {
    int kind = kAdjustmentInKind;
    Currency amount;  // above 0, as the row stores it
    QDate date;
    int nameId = 0;   // the committee's bank when it has one name of type Bank, else none
    QString name;     // that name, for the question
    QString memo;
    // The change to the cash account: the amount, negative for a disbursement.
    Currency signedAmount() const;
    // "Other Receipts" or "Other Disbursements".
    QString kindTitle() const;
};

// The adjustment that makes up `difference` (the statement balance less the cleared balance) on
// the statement date; none for a difference of 0. Reads the committee's names (DbError).
std::optional<Adjustment> ProposeAdjustment(const Book& book, const QDate& statementDate, Currency difference);

struct FinishRequest {
    QDate statementDate;
    Currency statementBalance;
    QList<BookItem> items;
    QSet<int> ticked;  // indexes into items
    // Written and cleared with the rest when the treasurer confirmed it; it must make up the
    // difference exactly.
    std::optional<Adjustment> adjustment = std::nullopt;
};

// Marks the ticked items' rows cleared and keeps the reconciliation, in one unit of work, with
// the adjustment row when one is given. Refused with the reason, writing nothing, while the
// difference (after the adjustment) is not zero, when the date is before the last
// reconciliation's, or when a row was cleared or removed meanwhile. The new reconciliation's
// number on success.
std::optional<int> Finish(const Book& book, const FinishRequest& request, QString* error);

// Takes back the last reconciliation: its rows uncleared again, the adjustment row it wrote
// deleted, its record removed, in one unit of work. False with the reason when there is none.
bool UndoLast(const Book& book, QString* error);

}  // namespace Reconciliation
