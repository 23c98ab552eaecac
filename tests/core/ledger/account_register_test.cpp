/*
 * Tests the account register: its rows and their order, running balances, in/out captions and
 * columns, the accounts list with its shown balances and sorting, the name filter, deleting a row,
 * and an unknown account. RegisterTest writes the same name IDs and transaction IDs to a second
 * committee with other texts and amounts. Any row or balance leaking across FILERID therefore
 * shows up as a wrong name or number. Running balances are checked against an SQL query that sums,
 * for each row, every row of the account up to it in (date, TRANSID) order.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/ledger/entry_fixture.h"
#include "core/ledger/account_register.h"
#include "store/db_error.h"

namespace {

// Committee books with rows entered out of date order; a second committee holds the same
// accounts, dates and TRANSIDs with other amounts and names.
class RegisterTest : public EntryTest {
protected:
    // Name 3 of the tested committee is "JOHN SMITH". It contains SMITH without starting with it,
    // which the filter cases rely on.
    void SetUp() override {
        EntryTest::SetUp();
        for (const QString& filer : {kFiler, kOtherFiler}) {
            const bool other = filer == kOtherFiler;
            addName(1, 1, other ? QStringLiteral("OTHER, ONE") : QStringLiteral("SMITH, JOHN"), {}, filer);
            addName(2, 1, other ? QStringLiteral("OTHER, TWO") : QStringLiteral("SMITHERS, JANE"), {}, filer);
            addName(3, 1, other ? QStringLiteral("OTHER, THREE") : QStringLiteral("JOHN SMITH"), {}, filer);
            addName(4, 4, other ? QStringLiteral("OTHER VENDOR") : QStringLiteral("ACME PRINTING"), {}, filer);
        }
    }

    // The fixture of the one-pass test, written to both committees.
    void addMixedRows() {
        // One row of the mixed fixture. master links a row to another TRANSID, as row 12 does to
        // its bill 11.
        struct R {
            int transId, nameId, from, to;
            const char* amount;
            QDate date;
            int master;
        };
        const R rows[] = {
            {1, 1, 210, 100, "500", {2024, 3, 5}, 0},
            {2, 4, 100, 700, "200", {2024, 3, 1}, 0},     // backdated
            {3, 2, 210, 100, "0.1", {2024, 3, 5}, 0},     // same date as 1, higher TRANSID
            {4, 3, 210, 100, "0.2", {2024, 2, 10}, 0},    // backdated
            {5, 1, 210, 100, "0.3", {2024, 3, 5}, 0},
            {6, 4, 100, 100, "25", {2024, 3, 6}, 0},      // From and To both cash
            {7, 2, 210, 100, "0.0049", {2024, 3, 7}, 0},
            {8, 1, 210, 100, "0.0001", {2024, 3, 7}, 0},
            {9, 3, 100, 210, "50", {2024, 3, 8}, 0},      // refund
            {10, 2, 210, 100, "1000", {2024, 3, 1}, 0},   // a time of day is set below
            {11, 4, 400, 700, "100", {2024, 3, 2}, 0},    // bill
            {12, 4, 100, 400, "60", {2024, 3, 3}, 11},    // its payment
        };
        for (const QString& filer : {kFiler, kOtherFiler}) {
            for (const R& r : rows) {
                QString amount = QString::fromLatin1(r.amount);
                // The other committee's amounts become a*3+7, so each differs from the tested one.
                // For example, 500 becomes 1507 and 0.0001 becomes 7.0003.
                if (filer == kOtherFiler) amount = QString::number(amount.toDouble() * 3 + 7);
                env.addTransaction(filer, r.transId, r.nameId, r.from, r.to, amount, r.date, r.master,
                                   QStringLiteral("MEMO %1").arg(r.transId));
            }
            // Row 10 gets a time of day on 03/01/2024 and a REFNO. It still comes after row 2 of
            // the same date in every expected order.
            env.exec(QStringLiteral("UPDATE TRANSACT SET TRANSDATE = '03/01/2024 10:30:00', REFNO = '1001' "
                                    "WHERE FILERID = %1 AND TRANSID = 10")
                         .arg(SqlQuote(filer)));
        }
    }

    // The running balance of each row of the account by the two statements per row, evaluated in
    // the database over exact ten-thousandths: TRANSID -> (in, out).
    QMap<int, QPair<Currency, Currency>> statementSums(int account) {
        // For row R, this sums the amounts of the same committee's rows on one side of the account
        // that come at or before R by date, then TRANSID. Each amount is scaled by 10000 and
        // rounded to an integer, so the sums are exact and feed Currency::fromRaw. When no row
        // matches, SUM gives NULL, which the later toLongLong reads as 0.
        const QString sum = QStringLiteral(
            "(SELECT SUM(CAST(ROUND(S.AMOUNT * 10000, 0) AS BIGINT)) FROM TRANSACT S WHERE S.FILERID = R.FILERID "
            "AND S.%1 = %2 AND ((S.TRANSDATE < R.TRANSDATE) OR (S.TRANSDATE = R.TRANSDATE AND S.TRANSID <= R.TRANSID)))");
        QSqlQuery q(dm->db());
        // The first sum goes over rows whose CREDITACCOUNTID is the account and the second over
        // DEBITACCOUNTID. They are passed to AccountBalance as in and out. The cash-to-cash row
        // adds equally to both, so it moves nothing.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT R.TRANSID, %1, %2 FROM TRANSACT R WHERE R.FILERID = %3 "
                                          "AND (R.CREDITACCOUNTID = %4 OR R.DEBITACCOUNTID = %4)")
                               .arg(sum.arg(QStringLiteral("CREDITACCOUNTID")).arg(account),
                                    sum.arg(QStringLiteral("DEBITACCOUNTID")).arg(account), SqlQuote(kFiler))
                               .arg(account)));
        QMap<int, QPair<Currency, Currency>> out;
        while (q.next())
            out.insert(q.value(0).toInt(),
                       {Currency::fromRaw(q.value(1).toLongLong()), Currency::fromRaw(q.value(2).toLongLong())});
        return out;
    }

    QStringList names(const QList<RegisterRow>& rows) {
        QStringList out;
        for (const RegisterRow& r : rows) out << r.name;
        return out;
    }
};

// Filtered views keep the running balances of the full register: each shown row is compared with
// the sum over all rows up to it, not only the shown ones.
TEST_F(RegisterTest, OnePassRunningBalancesEqualTheStatementsPerRow) {
    addMixedRows();
    struct Case {
        int account;
        int type;
        const char* filter;
        QList<int> order;  // TRANSIDs as shown
    };
    // Account 100 ordered by date, then TRANSID: 4 (02/10), then 2 and 10 (03/01), then 12, then
    // 1, 3 and 5 (03/05), and so on. "SMITH*" drops rows 4 and 9 (JOHN SMITH) and the vendor rows.
    // "*smith*" matches names 1 to 3 in any case, so every row of 210 stays.
    const Case cases[] = {
        {100, 1, "", {4, 2, 10, 12, 1, 3, 5, 6, 7, 8, 9}},
        {100, 1, "SMITH*", {10, 1, 3, 5, 7, 8}},
        {210, 4, "", {4, 10, 1, 3, 5, 7, 8, 9}},
        {210, 4, "*smith*", {4, 10, 1, 3, 5, 7, 8, 9}},
        {400, 6, "", {11, 12}},
        {700, 5, "", {2, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.account << " " << c.filter);
        const AccountRegister reg = ReadAccountRegister(*book, c.account);
        ASSERT_TRUE(reg.accountFound);
        EXPECT_EQ(reg.accountTypeId, c.type);
        const QMap<int, QPair<Currency, Currency>> expected = statementSums(c.account);
        // Every row touching the account is in the register once, including the row whose From and
        // To are both the account.
        ASSERT_EQ(reg.rows.size(), expected.size());

        QList<int> shown;
        for (const RegisterRow& r : FilteredRegisterRows(reg, QString::fromLatin1(c.filter))) {
            shown << r.transId;
            const auto& [in, out] = expected.value(r.transId);
            EXPECT_EQ(r.runningBalance, AccountBalance(c.type, in, out)) << "TRANSID " << r.transId;
        }
        EXPECT_EQ(shown, c.order);
        // The ending balance is the last running balance rounded to cents.
        EXPECT_EQ(reg.rows.last().runningBalance.roundedToCents(), reg.endingBalance);
    }
    // Cash: 500 + 0.1 + 0.2 + 0.3 + 0.0049 + 0.0001 + 1000 - 200 - 50 - 60 (the row From and To
    // cash moves nothing).
    EXPECT_EQ(ReadAccountRegister(*book, 100).endingBalance.formatted(), QStringLiteral("$1,190.61"));
    // The running balance keeps the tenths of a cent. 1190.605 rounds half away from zero to the
    // $1,190.61 ending balance.
    EXPECT_EQ(ReadAccountRegister(*book, 100).rows.last().runningBalance, money("1190.605"));
}

TEST_F(RegisterTest, ColumnsAndCaptionsFollowTheAccount) {
    // Cash goes 500 in, 200 out to 300, 60 out to 240, 500 out to -260, and 200 back in to -60.
    // The other committee's 999 row must not appear.
    addRow(1, 1, 210, 100, "500", {2024, 1, 5});
    addRow(2, 4, 100, 700, "200", {2024, 1, 6});
    addRow(3, 4, 400, 700, "100", {2024, 1, 7});
    env.addTransaction(kFiler, 4, 4, 100, 400, QStringLiteral("60"), {2024, 1, 8}, 3);
    addRow(5, 1, 100, 320, "500", {2024, 1, 9});
    env.addTransaction(kFiler, 6, 1, 320, 100, QStringLiteral("200"), {2024, 1, 10}, 5);
    env.addTransaction(kOtherFiler, 1, 1, 210, 100, QStringLiteral("999"), {2024, 1, 1});

    struct Case {
        int account;
        const char* in;
        const char* out;
        // Per row: TRANSID, "in" or "out", running balance.
        QList<std::tuple<int, bool, const char*>> rows;
        const char* ending;
    };
    const Case cases[] = {
        {100, "Deposit", "Payment", {{1, true, "500"}, {2, false, "300"}, {4, false, "240"}, {5, false, "-260"}, {6, true, "-60"}}, "-$60.00"},
        {210, "Contribution", "Refund", {{1, true, "500"}}, "$500.00"},
        {400, "Billed", "Paid", {{3, true, "100"}, {4, false, "40"}}, "$40.00"},
        {320, "Increase", "Decrease", {{5, true, "500"}, {6, false, "300"}}, "$300.00"},
        {700, "Increase", "Decrease", {{2, true, "200"}, {3, true, "300"}}, "$300.00"},
    };
    // The in column does not simply follow From or To. Account 400 has its bill (From 400) in and
    // its payment (To 400) out, while account 700 has both rows, each To 700, in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        const AccountRegister reg = ReadAccountRegister(*book, c.account);
        EXPECT_EQ(reg.captions.in, QString::fromLatin1(c.in));
        EXPECT_EQ(reg.captions.out, QString::fromLatin1(c.out));
        ASSERT_EQ(reg.rows.size(), c.rows.size());
        for (int i = 0; i < reg.rows.size(); ++i) {
            const auto& [transId, in, balance] = c.rows.at(i);
            EXPECT_EQ(reg.rows.at(i).transId, transId);
            EXPECT_EQ(reg.rows.at(i).inColumn, in) << transId;
            EXPECT_EQ(reg.rows.at(i).runningBalance, money(balance)) << transId;
        }
        EXPECT_EQ(reg.endingBalance.formatted(), QString::fromLatin1(c.ending));
    }
    const AccountRegister cash = ReadAccountRegister(*book, 100);
    EXPECT_EQ(cash.accountName, QStringLiteral("Cash"));
    EXPECT_EQ(cash.rows.at(0).name, QStringLiteral("SMITH, JOHN"));
    EXPECT_EQ(cash.rows.at(0).counterAccount, 210);
    EXPECT_EQ(cash.rows.at(0).counterAccountName, QStringLiteral("Contributions from Individuals"));
    // The register shows the row's stored memo, the text addRow writes.
    EXPECT_EQ(cash.rows.at(0).memo, QStringLiteral("STORED"));
    // The captions depend on the account number alone, without a book, so accounts with no rows
    // get them too.
    for (int account : {300, 310}) EXPECT_EQ(RegisterCaptionsFor(account).in, QStringLiteral("Loan Amt"));
    EXPECT_EQ(RegisterCaptionsFor(220).out, QStringLiteral("Refund"));
    EXPECT_EQ(RegisterCaptionsFor(221).in, QStringLiteral("Increase"));
}

TEST_F(RegisterTest, AccountsListBalancesByTypeAndFlag) {
    // Row 2 carries half a cent, so cash ends at 500 - 200.005 - 60 - 500 = -260.005.
    addRow(1, 1, 210, 100, "500", {2024, 1, 5});
    addRow(2, 4, 100, 700, "200.005", {2024, 1, 6});
    addRow(3, 4, 400, 700, "100", {2024, 1, 7});
    env.addTransaction(kFiler, 4, 4, 100, 400, QStringLiteral("60"), {2024, 1, 8}, 3);
    addRow(5, 1, 100, 320, "500", {2024, 1, 9});
    env.addTransaction(kOtherFiler, 1, 1, 210, 100, QStringLiteral("999"), {2024, 1, 1});

    const QList<AccountListRow> rows = ReadAccountsList(*book);
    QMap<int, AccountListRow> by;
    for (const AccountListRow& r : rows) by.insert(r.accountId, r);
    EXPECT_EQ(rows.first().accountId, 1);
    EXPECT_EQ(by[100].shownBalance(), money("-260.005"));
    EXPECT_EQ(by[100].accountType, QStringLiteral("Bank"));
    EXPECT_EQ(by[320].shownBalance(), money("500"));
    EXPECT_EQ(by[400].shownBalance(), money("40"));
    // An account of the balance sheet with no rows shows a zero balance, not nothing.
    EXPECT_EQ(by[630].shownBalance(), Currency());
    // Income and expense accounts show no balance in the list; their registers still do.
    EXPECT_EQ(by[210].shownBalance(), std::nullopt);
    EXPECT_EQ(by[210].balance, money("500"));
    EXPECT_EQ(by[700].shownBalance(), std::nullopt);

    // What the list shows of them: the number with three digits, the balance in dollars and
    // cents (halves away from zero), nothing for accounts outside the balance sheet.
    EXPECT_EQ(AccountNumberText(1), QStringLiteral("001"));
    EXPECT_EQ(by[100].shownBalance()->formatted(), QStringLiteral("-$260.01"));

    QList<AccountListRow> sorted = rows;
    // By name ascending, "Accounts Payable" comes first among the chart's names.
    SortAccountsList(sorted, AccountsOrder::ByName, false);
    EXPECT_EQ(sorted.at(0).accountName, QStringLiteral("Accounts Payable"));
    SortAccountsList(sorted, AccountsOrder::ByType, true);
    // Types descending, names descending within a type.
    EXPECT_EQ(sorted.at(0).accountType, QStringLiteral("Liability"));
    EXPECT_EQ(sorted.at(0).accountName, QStringLiteral("Non-Campaign Expense Loans Received"));
    // Checks the whole list, not only the first row: each type compares, ignoring case, as equal
    // to or after the next.
    for (int i = 1; i < sorted.size(); ++i)
        EXPECT_GE(QString::compare(sorted.at(i - 1).accountType, sorted.at(i).accountType, Qt::CaseInsensitive), 0);
}

// The whole name must match, since "SMITH" does not match "SMITH, JOHN". Case is ignored, even for
// Ñ. Only * is special; . % ' [ ] and ? match only themselves, and * also runs across a line
// break.
TEST(RegisterFilter, StarMatchesAnyRunAndEverythingElseIsLiteral) {
    struct Case {
        const char* name;
        const char* filter;
        bool match;
    };
    const Case cases[] = {
        {"SMITH, JOHN", "SMITH*", true},        {"SMITHERS, JANE", "SMITH*", true},
        {"JOHN SMITH", "SMITH*", false},        {"JOHN SMITH", "*SMITH", true},
        {"smith, john", "SMITH*", true},        {"SMITH, JOHN", "S*H, J*N", true},
        {"SMITH, JOHN", "SMITH", false},        {"SMITH", "SMITH", true},
        {"A.B", "A.B", true},                   {"AXB", "A.B", false},
        {"100% CLUB", "100%*", true},           {"O'BRIEN, PAT", "O'BRIEN*", true},
        {"[X] GROUP", "[X]*", true},            {"X GROUP", "[X]*", false},
        {"A?C", "A?C", true},                   {"ABC", "A?C", false},
        {"", "*", true},                        {"ANY", "*", true},
        {"PEÑA, MARIA", "peña*", true},         {"TWO\nLINES", "TWO*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameMatchesFilter(QString::fromUtf8(c.name), QString::fromUtf8(c.filter)), c.match)
            << c.name << " / " << c.filter;
}

TEST_F(RegisterTest, DeleteGoesByTheRowsPair) {
    // The bill, 400 to 700, is marked PAID and has payment 2 linked to it through its master. Row
    // 3 is an unrelated contribution.
    addRow(1, 4, 400, 700, "100", {2024, 1, 7});
    env.addTransaction(kFiler, 2, 4, 100, 400, QStringLiteral("100"), {2024, 1, 8}, 1);
    env.exec(QStringLiteral("UPDATE TRANSACT SET PAID = 'T' WHERE TRANSID = 1"));
    addRow(3, 1, 210, 100, "50", {2024, 1, 9});
    // Reads the register again on each call, so the row passed to DeleteRegisterRow reflects the
    // deletes before it.
    const auto rowOf = [&](int account, int transId) {
        for (const RegisterRow& r : ReadAccountRegister(*book, account).rows)
            if (r.transId == transId) return r;
        ADD_FAILURE() << "no row " << transId;
        return RegisterRow();
    };

    // Cancel leaves the row.
    env.prompter().queueAnswer(Prompter::Answer::Cancel);
    EXPECT_FALSE(DeleteRegisterRow(*book, rowOf(100, 3)));
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(env.prompter().messages().last().text, QStringLiteral("Are you sure you want to delete this Transaction ?"));
    EXPECT_EQ(env.prompter().messages().last().buttons, Prompter::Buttons::OkCancel);

    // The bill has a payment: refused.
    env.prompter().clear();
    // A bill that another row names as its master cannot go while that row exists.
    EXPECT_FALSE(DeleteRegisterRow(*book, rowOf(400, 1)));
    EXPECT_TRUE(env.prompter().saw(QStringLiteral("Transaction linked to another transaction.\nDelete linked transaction first !")));
    EXPECT_EQ(rowCount(), 3);

    // The payment goes, and the bill is unpaid again; then the bill can go.
    EXPECT_TRUE(DeleteRegisterRow(*book, rowOf(400, 2)));
    // Deleting the payment sets the bill's PAID back to F.
    EXPECT_EQ(column(1, QStringLiteral("PAID")).toString(), QStringLiteral("F"));
    EXPECT_TRUE(DeleteRegisterRow(*book, rowOf(400, 1)));
    EXPECT_EQ(rowCount(), 1);
    // The other committee had no rows, and deleting rows of this committee leaves it with none.
    EXPECT_EQ(rowCount(kOtherFiler), 0);
}

// An account number outside the chart gives a register marked not found, with no rows and a zero
// ending balance, rather than a failure.
TEST_F(RegisterTest, UnknownAccountHasNoRowsAndTheOtherRule) {
    addRow(1, 1, 210, 100, "500", {2024, 1, 5});
    const AccountRegister reg = ReadAccountRegister(*book, 999);
    EXPECT_FALSE(reg.accountFound);
    EXPECT_TRUE(reg.rows.isEmpty());
    EXPECT_EQ(reg.endingBalance, Currency());
}

}  // namespace
