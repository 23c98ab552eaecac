/*
 * Tests reconciling a committee's cash account against a bank statement: reading uncleared book
 * items up to a statement date, matching statement lines to them, finishing a reconciliation that
 * clears the ticked rows and records its balances, undoing the last one, and proposing an
 * adjustment row for a difference. Each test builds rows with the fixture's add helper, reads
 * items with ReadUnclearedItems, and passes item indexes found with itemOf to MatchStatement or a
 * FinishRequest. Items must be read before Finish, and a row cleared between the read and the
 * finish makes Finish fail without writing anything. Undo is checked to restore cleared flags and
 * the opening balance, and to drop an adjustment row unless it was moved to another account.
 */
#include <gtest/gtest.h>

#include "core/ledger/entry_fixture.h"
#include "core/ledger/reconciliation.h"
#include "store/data_events.h"
#include "store/tdm.h"

namespace {

using namespace Reconciliation;

// Builds one statement line. The amount is given as text and parsed with ParseMoney, so cases read
// like "-300". The check number and description default to empty strings.
StatementLine Line(QDate date, const char* amount, const QString& check = QString(), const QString& text = QString()) {
    StatementLine l;
    l.date = date;
    l.amount = ParseMoney(amount);
    l.checkNumber = check;
    l.description = text;
    return l;
}

// A committee's cash account in March 2025: an opening contribution, a deposit of two
// contributions, two checks, a contribution, and two payments of the same amount three days
// either side of a bank line.
class ReconciliationTest : public EntryTest {
protected:
    // The statement date the March cases reconcile to. Row 6, dated April 2, falls after it and
    // stays out of the March items.
    static inline const QDate kStatement{2025, 3, 31};

    void SetUp() override {
        EntryTest::SetUp();
        addName(1, 1, QStringLiteral("SMITH, JOHN"));
        addName(2, 4, QStringLiteral("ACME PRINTING"));
    }
    void add(int id, int from, int to, const char* amount, QDate date, const QString& batch = QString(),
             const QString& refNo = QString()) {
        // The flag passed is 1 for rows from account 210 and 2 otherwise. The deposit batch and
        // reference number are set afterwards by separate UPDATEs, and only when they are given.
        env.addTransaction(kFiler, id, from == 210 ? 1 : 2, from, to, QString::fromLatin1(amount), date);
        if (!batch.isEmpty())
            env.exec(QStringLiteral("UPDATE TRANSACT SET DEPOSITBATCH = '%1' WHERE TRANSID = %2").arg(batch).arg(id));
        if (!refNo.isEmpty())
            env.exec(QStringLiteral("UPDATE TRANSACT SET REFNO = '%1' WHERE TRANSID = %2").arg(refNo).arg(id));
    }
    // Receipts are 1000, 250, 150.50 and 75; payments are 300, 300, 40 and 40. Rows 2 and 3 share
    // batch D-1 so they read back as one 400.50 item. Rows 4 and 5 carry the check numbers 1001
    // and 1002.
    void addMarch() {
        add(1, 210, 100, "1000", {2025, 3, 1});
        add(2, 210, 100, "250", {2025, 3, 10}, QStringLiteral("D-1"));
        add(3, 210, 100, "150.50", {2025, 3, 10}, QStringLiteral("D-1"));
        add(4, 100, 700, "300", {2025, 3, 12}, {}, QStringLiteral("1001"));
        add(5, 100, 700, "300", {2025, 3, 13}, {}, QStringLiteral("1002"));  // uncleared check
        add(6, 210, 100, "75", {2025, 4, 2});                                 // after the statement
        add(7, 100, 700, "40", {2025, 3, 17});
        add(8, 100, 700, "40", {2025, 3, 23});
    }
    // Returns CLEARED as text. The tests treat "T" as cleared and an empty string as not cleared.
    QString cleared(int id) { return TransactColumn(env, kFiler, id, QStringLiteral("CLEARED")).toString(); }
    // Returns the index of the item whose transIds contain the row, or -1 when no item holds it. A
    // deposit item answers for each of its rows, so rows 2 and 3 give the same index.
    int itemOf(const QList<BookItem>& items, int transId) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].transIds.contains(transId)) return i;
        return -1;
    }
};

// Row 1 is cleared beforehand, so it leaves the items and makes up the opening balance. That
// leaves five items by March 31: the deposit (rows 2 and 3), then rows 4, 5, 7 and 8.
TEST_F(ReconciliationTest, UnclearedItemsTakeDepositsAsOneLineAndStopAtTheStatementDate) {
    addMarch();
    env.exec(QStringLiteral("UPDATE TRANSACT SET CLEARED = 'T' WHERE TRANSID = 1"));
    const QList<BookItem> items = ReadUnclearedItems(*book, kStatement);
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].transIds, (QList<int>{2, 3}));
    EXPECT_EQ(items[0].amount, ParseMoney("400.50"));
    EXPECT_EQ(items[0].batch, QStringLiteral("D-1"));
    // Payments come back negative, so row 4's 300 reads as -300.
    EXPECT_EQ(items[1].amount, ParseMoney("-300"));
    EXPECT_EQ(items[1].refNo, QStringLiteral("1001"));
    EXPECT_EQ(itemOf(items, 6), -1);
    EXPECT_EQ(OpeningBalance(*book), ParseMoney("1000"));  // before any reconciliation: what is cleared
}

// Each case: the statement's lines, and which transactions end up matched, and how.
TEST_F(ReconciliationTest, MatchingOrder) {
    addMarch();
    const QList<BookItem> items = ReadUnclearedItems(*book, kStatement);
    const QList<StatementLine> lines = {
        Line({2025, 3, 2}, "1000"),                                   // amount and date
        Line({2025, 3, 16}, "-300", QStringLiteral("001002")),        // check 1002, not the nearer 1001
        Line({2025, 3, 12}, "400.50"),                                // the deposit's sum
        Line({2025, 3, 20}, "-40"),                                   // 3 days from both payments
        Line({2025, 3, 31}, "-12.00", {}, QStringLiteral("SERVICE FEE")),  // no row
    };
    // A match pairs a line index with an item index. Lines and items left over are listed by
    // index, and a line with several candidates is listed as an ambiguity.
    const MatchResult r = MatchStatement(lines, items);
    QMap<int, QPair<QList<int>, MatchedBy>> got;  // line, its rows and how
    // Keys each matched line to its item's rows, so the checks below can look up lines by index.
    for (const auto& m : r.matches) got[m.line] = {items[m.item].transIds, m.by};
    EXPECT_EQ(got.size(), 3);
    EXPECT_EQ(got.value(0).first, QList<int>{1});
    EXPECT_EQ(got.value(0).second, MatchedBy::AmountAndDate);
    EXPECT_EQ(got.value(1).first, QList<int>{5});
    EXPECT_EQ(got.value(1).second, MatchedBy::CheckNumber);
    EXPECT_EQ(got.value(2).first, (QList<int>{2, 3}));
    EXPECT_EQ(got.value(2).second, MatchedBy::DepositSum);
    // The tie and the fee are left for the person; the check 1001 and both payments have no line.
    EXPECT_EQ(r.linesWithoutRow, (QList<int>{3, 4}));
    ASSERT_EQ(r.ambiguities.size(), 1);
    EXPECT_EQ(r.ambiguities[0].line, 3);
    EXPECT_EQ(r.ambiguities[0].items.size(), 2);
    // rowsWithoutLine holds item indexes; flattening their rows gives check 1001 and both 40
    // payments.
    QList<int> open;
    for (int i : r.rowsWithoutLine) open << items[i].transIds;
    EXPECT_EQ(open, (QList<int>{4, 7, 8}));
}

TEST_F(ReconciliationTest, DatesBeyondFiveDaysAndTakenRowsDoNotMatch) {
    // Two 500 receipts, on March 1 and March 20.
    add(1, 210, 100, "500", {2025, 3, 1});
    add(2, 210, 100, "500", {2025, 3, 20});
    const QList<BookItem> items = ReadUnclearedItems(*book, kStatement);
    // The first line is six days from row 1; the next two compete for row 2, the earlier wins.
    const MatchResult r = MatchStatement(
        {Line({2025, 3, 7}, "500"), Line({2025, 3, 21}, "500"), Line({2025, 3, 22}, "500")}, items);
    ASSERT_EQ(r.matches.size(), 1);
    EXPECT_EQ(r.matches[0].line, 1);
    EXPECT_EQ(items[r.matches[0].item].transIds, QList<int>{2});
    EXPECT_EQ(r.linesWithoutRow, (QList<int>{0, 2}));
    EXPECT_TRUE(r.ambiguities.isEmpty());
}

TEST_F(ReconciliationTest, FinishMarksTheTickedRowsAndOpensTheNextAndUndoTakesItBack) {
    addMarch();
    const QList<BookItem> items = ReadUnclearedItems(*book, kStatement);
    int announced = 0;
    // Counts change announcements that touch this filer's cash account. The failed attempt below
    // must add none, and the successful finish exactly one.
    QObject::connect(&dm->events(), &DataEvents::changed, [&](const ChangeSet& c) {
        if (c.touchesAccount(kFiler, kCashAccount)) ++announced;
    });
    FinishRequest req;
    req.statementDate = kStatement;
    // These are item indexes. itemOf(items, 2) is the deposit, so ticking it clears rows 2 and 3
    // together.
    req.ticked = {itemOf(items, 1), itemOf(items, 2), itemOf(items, 4)};
    req.items = items;
    req.statementBalance = ParseMoney("1100.50");  // 1000 + 400.50 - 300
    QString error;
    // A balance that leaves a difference writes nothing.
    req.statementBalance = ParseMoney("1100.49");
    EXPECT_FALSE(Finish(*book, req, &error));
    // The difference is the statement balance minus the cleared balance: 1100.49 - 1100.50 =
    // -0.01.
    EXPECT_EQ(error, QStringLiteral("The difference is -0.01: the reconciliation can be finished only when it is 0.00."));
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE CLEARED = 'T'")).toInt(), 0);
    EXPECT_FALSE(LastReconciliation(*book));

    req.statementBalance = ParseMoney("1100.50");
    const auto id = Finish(*book, req, &error);
    ASSERT_TRUE(id) << error.toStdString();
    EXPECT_EQ(announced, 1);
    // Row 3 is cleared through the deposit item, although only rows 1, 2 and 4 were looked up.
    for (int t : {1, 2, 3, 4}) EXPECT_EQ(cleared(t), QStringLiteral("T")) << t;
    for (int t : {5, 6, 7, 8}) EXPECT_TRUE(cleared(t).isEmpty()) << t;
    const auto last = LastReconciliation(*book);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->statementDate, kStatement);
    // The first reconciliation opens at zero, since nothing was cleared before it.
    EXPECT_EQ(last->openingBalance, Currency());
    EXPECT_EQ(last->endingBalance, ParseMoney("1100.50"));
    // Counts rows, not items: rows 1 and 4 plus the deposit's two rows make 4.
    EXPECT_EQ(last->rowCount, 4);
    // Once a reconciliation exists, the opening balance is its ending balance.
    EXPECT_EQ(OpeningBalance(*book), ParseMoney("1100.50"));

    // The next statement opens at 1100.50 and sees only what is still uncleared.
    const QList<BookItem> april = ReadUnclearedItems(*book, {2025, 4, 30});
    // April sees rows 5, 6, 7 and 8; row 6 is now within the statement date.
    ASSERT_EQ(april.size(), 4);
    FinishRequest next;
    next.statementDate = {2025, 4, 30};
    next.items = april;
    next.ticked = {itemOf(april, 5), itemOf(april, 6)};
    // 1100.50 - 300 (row 5) + 75 (row 6) = 875.50.
    next.statementBalance = ParseMoney("875.50");
    ASSERT_TRUE(Finish(*book, next, &error)) << error.toStdString();
    EXPECT_EQ(LastReconciliation(*book)->openingBalance, ParseMoney("1100.50"));

    // A statement dated before the last one is refused.
    next.statementDate = {2025, 4, 1};
    next.ticked.clear();
    next.statementBalance = ParseMoney("875.50");
    // April 1 is earlier than the April 30 reconciliation just finished.
    EXPECT_FALSE(Finish(*book, next, &error));

    // Undo takes back the April one only, then March.
    ASSERT_TRUE(UndoLast(*book, &error));
    EXPECT_TRUE(cleared(5).isEmpty());
    EXPECT_EQ(cleared(1), QStringLiteral("T"));
    // With April undone, the opening balance falls back to March's ending balance.
    EXPECT_EQ(OpeningBalance(*book), ParseMoney("1100.50"));
    ASSERT_TRUE(UndoLast(*book, &error));
    for (int t : {1, 2, 3, 4}) EXPECT_TRUE(cleared(t).isEmpty()) << t;
    EXPECT_EQ(OpeningBalance(*book), Currency());
    EXPECT_FALSE(UndoLast(*book, &error));
    EXPECT_EQ(error, QStringLiteral("There is no reconciliation to undo."));
}

TEST_F(ReconciliationTest, ARowClearedMeanwhileStopsTheFinishWritingNothing) {
    addMarch();
    const QList<BookItem> items = ReadUnclearedItems(*book, kStatement);
    // Row 4 is cleared after the items were read, so the request holds a stale item.
    env.exec(QStringLiteral("UPDATE TRANSACT SET CLEARED = 'T' WHERE TRANSID = 4"));
    // Opening -300 (row 4 counts as cleared now) + 1000 - 300.
    FinishRequest req{kStatement, ParseMoney("400"), items, {itemOf(items, 1), itemOf(items, 4)}};
    QString error;
    // The balance agrees (difference 0), so the refusal comes from the stale row, not from the
    // difference.
    EXPECT_FALSE(Finish(*book, req, &error));
    EXPECT_EQ(error, QStringLiteral("Transaction 4 was changed or cleared meanwhile; nothing was written. "
                                    "Start the reconciliation again."));
    // Row 1 was ticked but stays uncleared: the refusal writes nothing.
    EXPECT_TRUE(cleared(1).isEmpty());
    EXPECT_FALSE(LastReconciliation(*book));
}

TEST_F(ReconciliationTest, ReconcilesAreTheCommitteesOwn) {
    addMarch();
    // Adds a row with the same transaction id 1, but under the other filer.
    env.addTransaction(kOtherFiler, 1, 0, 210, 100, QStringLiteral("999"), {2025, 3, 2});
    const QList<BookItem> items = ReadUnclearedItems(*book, kStatement);
    FinishRequest req{kStatement, ParseMoney("1000"), items, {itemOf(items, 1)}};
    QString error;
    ASSERT_TRUE(Finish(*book, req, &error)) << error.toStdString();
    // Finish cleared transaction 1 for kFiler only; the other filer's row with the same id keeps
    // CLEARED null.
    EXPECT_TRUE(env.value(QStringLiteral("SELECT CLEARED FROM TRANSACT WHERE FILERID = '200-0002'")).isNull());
    EXPECT_FALSE(LastReconciliation(Book(*dm, kOtherFiler)));
    // The other filer's row is still open to its own reconciliation.
    EXPECT_EQ(ReadUnclearedItems(Book(*dm, kOtherFiler), kStatement).size(), 1);
}

// Each case: a difference and the row that makes it up, with the committee's bank as its name
// only while the committee keeps exactly one.
TEST_F(ReconciliationTest, TheAdjustmentFollowsTheSignOfTheDifference) {
    struct Case {
        const char* difference;
        int kind;
        const char* amount;
    };
    // A positive difference gives kind 26 and a negative one kind 18. The amount is kept positive,
    // and signedAmount restores the sign of the difference.
    for (const Case& c : {Case{"2.15", 26, "2.15"}, Case{"-12", 18, "12"}, Case{"-0.01", 18, "0.01"}}) {
        const auto a = ProposeAdjustment(*book, kStatement, ParseMoney(c.difference));
        ASSERT_TRUE(a) << c.difference;
        EXPECT_EQ(a->kind, c.kind) << c.difference;
        EXPECT_EQ(a->amount, ParseMoney(c.amount)) << c.difference;
        EXPECT_EQ(a->signedAmount(), ParseMoney(c.difference)) << c.difference;
        EXPECT_EQ(a->date, kStatement);
        // With no name added with 3 as its second argument, the proposal carries no name.
        EXPECT_EQ(a->nameId, 0);
    }
    // A zero difference needs no adjustment, so none is proposed.
    EXPECT_FALSE(ProposeAdjustment(*book, kStatement, Currency()));
    EXPECT_EQ(ProposeAdjustment(*book, kStatement, ParseMoney("1"))->kindTitle(), QStringLiteral("Other Receipts"));
    EXPECT_EQ(ProposeAdjustment(*book, kStatement, ParseMoney("-1"))->kindTitle(), QStringLiteral("Other Disbursements"));

    addName(3, 3, QStringLiteral("FIRST NATIONAL BANK"));
    // A name under the other filer does not count toward this committee's single one.
    addName(9, 3, QStringLiteral("OTHER BANK"), {}, kOtherFiler);
    auto a = ProposeAdjustment(*book, kStatement, ParseMoney("-12"));
    EXPECT_EQ(a->nameId, 3);
    EXPECT_EQ(a->name, QStringLiteral("FIRST NATIONAL BANK"));
    // A second such name for this committee makes the choice unclear, so nameId returns to 0.
    addName(4, 3, QStringLiteral("SECOND BANK"));
    EXPECT_EQ(ProposeAdjustment(*book, kStatement, ParseMoney("-12"))->nameId, 0);
}

TEST_F(ReconciliationTest, AnAdjustmentIsWrittenClearedWithTheReconciliationAndUndoneWithIt) {
    addMarch();
    addName(3, 3, QStringLiteral("FIRST NATIONAL BANK"));
    const QList<BookItem> items = ReadUnclearedItems(*book, kStatement);
    // The books clear 1100.50; the bank took a 12.00 fee.
    FinishRequest req{kStatement, ParseMoney("1088.50"), items, {itemOf(items, 1), itemOf(items, 2), itemOf(items, 4)}};
    QString error;
    // 1088.50 - 1100.50 = -12.00.
    EXPECT_FALSE(Finish(*book, req, &error));
    EXPECT_EQ(error, QStringLiteral("The difference is -12.00: the reconciliation can be finished only when it is 0.00."));

    // An adjustment that does not make up the difference (the balance changed after the question).
    req.adjustment = ProposeAdjustment(*book, kStatement, ParseMoney("-11"));
    EXPECT_FALSE(Finish(*book, req, &error));
    EXPECT_EQ(error, QStringLiteral("The adjustment of -11.00 does not make up the difference of -12.00; "
                                    "nothing was written."));
    // The refused finish left the eight March rows and no adjustment row.
    EXPECT_EQ(rowCount(), 8);
    EXPECT_FALSE(LastReconciliation(*book));

    req.adjustment = ProposeAdjustment(*book, kStatement, ParseMoney("-12"));
    int announced = 0;
    // Counts announcements that touch both the cash account and account 440 in one change. This
    // checks the reconciliation and the fee are announced together.
    QObject::connect(&dm->events(), &DataEvents::changed, [&](const ChangeSet& c) {
        if (c.touchesAccount(kFiler, kCashAccount) && c.touchesAccount(kFiler, 440)) ++announced;
    });
    ASSERT_TRUE(Finish(*book, req, &error)) << error.toStdString();
    EXPECT_EQ(announced, 1);
    // The fee is written as the ninth row, transaction 9.
    ASSERT_EQ(rowCount(), 9);
    const int fee = 9;
    // A negative difference becomes a 12.00 row with account 100 as debit and 440 as credit, dated
    // on the statement date.
    EXPECT_EQ(column(fee, QStringLiteral("DEBITACCOUNTID")).toInt(), 100);
    EXPECT_EQ(column(fee, QStringLiteral("CREDITACCOUNTID")).toInt(), 440);
    EXPECT_EQ(Currency::fromVariant(column(fee, QStringLiteral("AMOUNT"))), ParseMoney("12"));
    EXPECT_EQ(column(fee, QStringLiteral("TRANSDATE")).toDateTime().date(), kStatement);
    EXPECT_EQ(column(fee, QStringLiteral("NAMEID")).toInt(), 3);
    // The adjustment is its own master transaction.
    EXPECT_EQ(column(fee, QStringLiteral("MASTERTRANSID")).toInt(), fee);
    EXPECT_EQ(cleared(fee), QStringLiteral("T"));
    for (int t : {1, 2, 3, 4}) EXPECT_EQ(cleared(t), QStringLiteral("T")) << t;
    const auto last = LastReconciliation(*book);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->adjustmentTransId, fee);
    // Four cleared rows plus the fee.
    EXPECT_EQ(last->rowCount, 5);
    EXPECT_EQ(env.value(QStringLiteral("SELECT CLEAREDBALANCE FROM RECONCILIATIONS")).toDouble(), 1088.50);
    // The next statement opens at the bank's balance and the fee is not among the open rows.
    EXPECT_EQ(OpeningBalance(*book), ParseMoney("1088.50"));
    const QList<BookItem> april = ReadUnclearedItems(*book, {2025, 4, 30});
    EXPECT_EQ(itemOf(april, fee), -1);
    // With nothing ticked, the cleared balance equals the opening balance. The fee is already
    // cleared, so it is not counted twice.
    EXPECT_EQ(ClearedBalance(OpeningBalance(*book), april, {}), ParseMoney("1088.50"));

    // Undo takes the fee away with the reconciliation.
    ASSERT_TRUE(UndoLast(*book, &error)) << error.toStdString();
    // Undo deletes the fee row, bringing the count back to eight.
    EXPECT_EQ(rowCount(), 8);
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE TRANSID = 9")).toInt(), 0);
    for (int t : {1, 2, 3, 4}) EXPECT_TRUE(cleared(t).isEmpty()) << t;
    EXPECT_FALSE(LastReconciliation(*book));
}

TEST_F(ReconciliationTest, AFinishThatFailsAfterWritingTheAdjustmentKeepsNothing) {
    addMarch();
    const QList<BookItem> items = ReadUnclearedItems(*book, kStatement);
    FinishRequest req{kStatement, ParseMoney("1005"), items, {itemOf(items, 1)}};
    req.adjustment = ProposeAdjustment(*book, kStatement, ParseMoney("5"));
    // A positive difference of 5 proposes kind 26.
    ASSERT_EQ(req.adjustment->kind, 26);
    // Another window cleared row 1 meanwhile: the whole finish goes, the adjustment row with it.
    env.exec(QStringLiteral("UPDATE TRANSACT SET CLEARED = 'T' WHERE TRANSID = 1"));
    req.statementBalance = ParseMoney("2005");  // opening 1000 (row 1 is cleared now) + 1000 + 5
    QString error;
    // The stale row 1 is caught after the request already holds an adjustment.
    EXPECT_FALSE(Finish(*book, req, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Transaction 1 was changed or cleared meanwhile"))) << error.toStdString();
    // Still eight rows: the adjustment went with the refused finish.
    EXPECT_EQ(rowCount(), 8);
    EXPECT_FALSE(LastReconciliation(*book));
}

TEST_F(ReconciliationTest, UndoKeepsAnAdjustmentMovedToAnotherKind) {
    addMarch();
    const QList<BookItem> items = ReadUnclearedItems(*book, kStatement);
    FinishRequest req{kStatement, ParseMoney("1002.25"), items, {itemOf(items, 1)}};
    req.adjustment = ProposeAdjustment(*book, kStatement, ParseMoney("2.25"));
    QString error;
    ASSERT_TRUE(Finish(*book, req, &error)) << error.toStdString();
    // A positive adjustment is written with 240 as its debit account.
    EXPECT_EQ(column(9, QStringLiteral("DEBITACCOUNTID")).toInt(), 240);
    // The treasurer made it interest received afterwards: it is a row of the books now.
    env.exec(QStringLiteral("UPDATE TRANSACT SET DEBITACCOUNTID = 230 WHERE TRANSID = 9"));
    ASSERT_TRUE(UndoLast(*book, &error));
    // Undo keeps row 9, now debited to 230, but makes it uncleared again along with row 1.
    EXPECT_EQ(rowCount(), 9);
    EXPECT_TRUE(cleared(9).isEmpty());
    EXPECT_TRUE(cleared(1).isEmpty());
}

}  // namespace
