/*
 * Exercises the ledger's settlement windows against a real database: bill payments and vendor
 * credits, transferred debts, loan interest and repayments, committee loan repayments, refunds,
 * in-kind expenditures, previous surplus and the general transaction editor. Each window's
 * readItems lists open master rows with their original amount, running sums and balance. process
 * takes one listed item plus typed input and either writes a child row linked through
 * MASTERTRANSID or refuses with a single prompter message and a field to focus. Tests reread the
 * list after each write, since balances and the PAID flag show there and in stored columns. Rows
 * under kOtherFiler reuse this committee's TRANSIDs and NAMEIDs, so each check also proves the
 * queries keep to one filer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "entry_fixture.h"
#include "core/ledger/bills.h"
#include "core/ledger/general_transaction.h"
#include "core/ledger/loans.h"
#include "core/ledger/posting.h"
#include "core/ledger/refunds.h"
#include "core/ledger/transaction_entry.h"
#include "core/limits/limits.h"
#include "core/shell/menu_catalogue.h"

namespace {

// The settlement windows' logic against a real database: the open committee 100-0001 in cycle
// 2026, period 1 (01/01/2025 to 03/31/2025), and a second committee whose rows reuse the same
// TRANSIDs and NAMEIDs and must never count.
class SettlementTest : public EntryTest {
protected:
    // The second argument of addName is the name type; the general names list further down shows 4
    // as Vendor, 3 as Bank and 1 as Individual. Names 3, 5 and 1 are the ones the tests' rows
    // point at.
    void SetUp() override {
        EntryTest::SetUp();
        addName(3, 4, QStringLiteral("ACME PRINTING"));
        addName(5, 3, QStringLiteral("FIRST BANK"));
        addName(1, 1, QStringLiteral("SMITH, JOHN"));
        // The other committee's names reuse NAMEIDs 3 and 1, so a list or lookup that joined names
        // without the filer would show them twice or with the wrong text.
        addName(3, 4, QStringLiteral("OTHER VENDOR"), QString(), kOtherFiler);
        addName(1, 1, QStringLiteral("OTHER PERSON"), QString(), kOtherFiler);
    }

    // The amount stays text so that each window's own parsing is under test: empty, zero, negative
    // and non-numeric text are all refusal cases below. Memo and check number default to empty.
    SettlementInput input(const QDate& date, const char* amount, const QString& memo = QString(),
                          const QString& check = QString()) {
        return {date, QString::fromLatin1(amount), memo, check};
    }
    // The item of the list with this key; fails the test when it is not listed.
    static SettlementItem itemOf(const QList<SettlementItem>& items, int key) {
        for (const SettlementItem& i : items)
            if (i.key == key) return i;
        // ADD_FAILURE does not stop the test, so a default item comes back and the assertions made
        // on it fail as well rather than reading past the list.
        ADD_FAILURE() << "item " << key << " not listed";
        return {};
    }
    // Keys keep the list's order, so comparing them also checks how a window sorts its items, as
    // the refunds test does by name.
    static QList<int> keys(const QList<SettlementItem>& items) {
        QList<int> out;
        for (const SettlementItem& i : items) out << i.key;
        return out;
    }
    // A null PAID is reported apart from "F" and "T", so a bill never touched by a payment or
    // credit can be told from one partly settled.
    QString paid(int transId) {
        const QVariant v = column(transId, QStringLiteral("PAID"));
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    // The prompter must hold exactly the one message, and no row may be added. Clearing the
    // prompter at the end lets the next call in a loop see only its own message.
    void expectRefused(SettlementOutcome out, const QString& message, SettlementField focus, int rowsBefore) {
        EXPECT_EQ(out.status, SettlementOutcome::Refused) << message.toStdString();
        EXPECT_EQ(out.focus, focus) << message.toStdString();
        EXPECT_EQ(env.prompter().texts(), QStringList{message});
        EXPECT_EQ(rowCount(), rowsBefore) << message.toStdString();
        env.prompter().clear();
    }
};

TEST_F(SettlementTest, PayBillPaysInPartsUntilTheBillLeavesTheList) {
    // Our bill 1 is $100 from name 3, dated 02/01/2025.
    addRow(1, 3, 400, 700, QStringLiteral("100.00"), QDate(2025, 2, 1));
    // The other committee's payment points at its own bill 1, never at ours.
    env.addTransaction(kOtherFiler, 1, 3, 400, 700, QStringLiteral("500"), QDate(2025, 2, 1));
    env.addTransaction(kOtherFiler, 2, 3, 100, 400, QStringLiteral("90"), QDate(2025, 2, 2), 1);

    PayBill pay(*book);
    // Only our bill is listed, although the other committee's rows also use TRANSIDs 1 and 2 and
    // its $90 payment names master 1. That payment lowers nothing here, so the balance is the full
    // $100.
    QList<SettlementItem> items = pay.readItems();
    ASSERT_EQ(keys(items), QList<int>{1});
    EXPECT_EQ(items[0].name, QStringLiteral("ACME PRINTING"));
    EXPECT_EQ(items[0].balance, money("100"));
    EXPECT_EQ(items[0].date, QDate(2025, 2, 1));
    EXPECT_EQ(items[0].amount, money("100"));
    EXPECT_EQ(items[0].sums, (QList<Currency>{money("0"), money("0")}));

    // Paying $40.10 of $100 leaves the bill partly paid (PAID "F"). The payment takes the check
    // number as REFNO, the bill's NAMEID 3 and the bill as its master. With no memo typed, the
    // stored memo is expected to read STORED.
    const SettlementOutcome part = pay.process(items[0], input(QDate(2025, 2, 10), "40.10", {}, "1001"));
    ASSERT_EQ(part.status, SettlementOutcome::Written);
    EXPECT_EQ(paid(1), QStringLiteral("F"));
    EXPECT_EQ(column(part.transId, QStringLiteral("REFNO")).toString().trimmed(), QStringLiteral("1001"));
    EXPECT_EQ(column(part.transId, QStringLiteral("TRANSMEMO")).toString(), QStringLiteral("STORED"));
    EXPECT_EQ(column(part.transId, QStringLiteral("NAMEID")).toInt(), 3);
    EXPECT_EQ(column(part.transId, QStringLiteral("MASTERTRANSID")).toInt(), 1);

    // After the payment the balance is 100.00 − 40.10 = 59.90, and the first sum, the payments,
    // holds the 40.10.
    items = pay.readItems();
    ASSERT_EQ(keys(items), QList<int>{1});
    EXPECT_EQ(items[0].balance, money("59.90"));
    EXPECT_EQ(items[0].sums, (QList<Currency>{money("40.10"), Currency()}));

    // Paying exactly the remaining 59.90 brings the balance to zero, sets PAID to "T" and takes
    // the bill out of the list.
    const SettlementOutcome rest = pay.process(items[0], input(QDate(2025, 2, 11), "59.90"));
    ASSERT_EQ(rest.status, SettlementOutcome::Written);
    EXPECT_EQ(paid(1), QStringLiteral("T"));
    EXPECT_TRUE(pay.readItems().isEmpty());
    // The other committee's row 2 keeps its $90, so none of our writes, whatever TRANSIDs they
    // took, touched its rows.
    EXPECT_EQ(column(2, QStringLiteral("AMOUNT"), kOtherFiler).toDouble(), 90.0);
}

TEST_F(SettlementTest, PaymentsAndCreditsRefuseWhatTheyCannotTake) {
    // Row 1 is the bill for the payment and credit windows and row 2 the $80 debt the
    // transferred-debt window lists. With two rows in the table, every refusal must leave the
    // count at 2.
    addRow(1, 3, 400, 700, QStringLiteral("100.00"), QDate(2025, 2, 1));
    addRow(2, 3, 630, 1, QStringLiteral("80.00"), QDate(2025, 2, 1));
    PayBill pay(*book);
    ReceiveCredit credit(*book);
    PayTransferredDebt debt(*book);
    const SettlementItem bill = itemOf(pay.readItems(), 1);
    const SettlementItem owed = itemOf(debt.readItems(), 2);
    const QString positive = QStringLiteral("Amount must be entered and must be positive");
    // early is one day before both rows' date of 02/01/2025. fine is one day after and inside the
    // period, so only the amount decides the amount cases.
    const QDate early(2025, 1, 31);
    const QDate fine(2025, 2, 2);
    struct Case {
        Settlement* window;
        SettlementItem item;
        QDate date;
        const char* amount;
        QString message;
        SettlementField focus;
    };
    // Each case names a window, its item, the date and amount typed, the one message expected and
    // the field that gets the focus. Over-balance amounts are one cent above the balance: $100.01
    // on the $100 bill, $80.01 on the $80 debt. The payment windows add the outstanding balance to
    // their message; the credit window does not.
    const Case cases[] = {
        {&pay, bill, QDate(), "10", QStringLiteral("Date must be entered"), SettlementField::Date},
        {&pay, bill, early, "10", QStringLiteral("Payment cannot come before original bill date"), SettlementField::Date},
        {&pay, bill, fine, "", positive, SettlementField::Amount},
        {&pay, bill, fine, "0", positive, SettlementField::Amount},
        {&pay, bill, fine, "-5", positive, SettlementField::Amount},
        {&pay, bill, fine, "ten", positive, SettlementField::Amount},
        {&pay, bill, fine, "100.01", QStringLiteral("Cannot pay more than outstanding balance.\r\nOutstanding balance: $100.00"), SettlementField::Amount},
        {&credit, bill, early, "10", QStringLiteral("Refund cannot come before original date"), SettlementField::Date},
        {&credit, bill, fine, "-1", positive, SettlementField::Amount},
        {&credit, bill, fine, "100.01", QStringLiteral("Credit cannot exceed outstanding balance."), SettlementField::Amount},
        {&debt, owed, early, "10", QStringLiteral("Payment cannot come before original date"), SettlementField::Date},
        {&debt, owed, fine, "0", positive, SettlementField::Amount},
        {&debt, owed, fine, "80.01", QStringLiteral("Cannot pay more than outstanding balance.\r\nOutstanding balance: $80.00"), SettlementField::Amount},
    };
    for (const Case& c : cases)
        expectRefused(c.window->process(c.item, input(c.date, c.amount)), c.message, c.focus, 2);
    // No refusal wrote anything, so the bill keeps the null PAID it was seeded with.
    EXPECT_EQ(paid(1), QStringLiteral("<null>"));
}

TEST_F(SettlementTest, CreditAndPaymentSettleABillThatIsThenDeletedAfterItsChildren) {
    addRow(1, 3, 400, 700, QStringLiteral("100.00"), QDate(2025, 2, 1));
    PayBill pay(*book);
    ReceiveCredit credit(*book);
    // The credit window lists the bill even though nothing has been paid or credited on it yet.
    ASSERT_EQ(keys(credit.readItems()), QList<int>{1});  // no payment and no credit yet

    // Crediting $40 of $100 writes a row with the bill's two account numbers in the other order,
    // keeps the typed memo and marks the bill partly paid.
    const SettlementOutcome c = credit.process(itemOf(credit.readItems(), 1), input(QDate(2025, 2, 3), "40", "Returned"));
    ASSERT_EQ(c.status, SettlementOutcome::Written);
    EXPECT_EQ(column(c.transId, QStringLiteral("DEBITACCOUNTID")).toInt(), 700);
    EXPECT_EQ(column(c.transId, QStringLiteral("CREDITACCOUNTID")).toInt(), 400);
    EXPECT_EQ(column(c.transId, QStringLiteral("TRANSMEMO")).toString(), QStringLiteral("Returned"));
    EXPECT_EQ(paid(1), QStringLiteral("F"));
    // The payment window now sees a balance of 100 − 40 = 60, with the 40 in the second sum, the
    // credits.
    const SettlementItem bill = itemOf(pay.readItems(), 1);
    EXPECT_EQ(bill.balance, money("60"));
    EXPECT_EQ(bill.sums, (QList<Currency>{Currency(), money("40")}));

    // Payments are limited by the balance left after credits: 60.01 is refused, while 60 settles
    // the bill so that it leaves both lists.
    EXPECT_EQ(pay.process(bill, input(QDate(2025, 2, 4), "60.01")).status, SettlementOutcome::Refused);
    const SettlementOutcome p = pay.process(bill, input(QDate(2025, 2, 4), "60"));
    ASSERT_EQ(p.status, SettlementOutcome::Written);
    EXPECT_EQ(paid(1), QStringLiteral("T"));
    EXPECT_TRUE(pay.readItems().isEmpty());
    EXPECT_TRUE(credit.readItems().isEmpty());

    // The refused payment above left its message in the prompter, so it is cleared before the
    // delete's message is checked.
    env.prompter().clear();
    // The bill cannot be deleted while the payment and credit still point at it. Once each child
    // is removed through its own delete call, the bill goes too and the table is empty.
    EXPECT_FALSE(DeleteTransaction(*book, 1));
    EXPECT_EQ(env.prompter().texts(),
              QStringList{QStringLiteral("Transaction linked to another transaction.\nDelete linked transaction first !")});
    EXPECT_TRUE(DeleteBillPayment(*book, p.transId));
    EXPECT_TRUE(DeleteVendorCredit(*book, c.transId));
    EXPECT_TRUE(DeleteTransaction(*book, 1));
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(SettlementTest, CreditOfTheWholeBalanceMarksTheBillPaid) {
    addRow(1, 3, 400, 700, QStringLiteral("75.25"), QDate(2025, 2, 1));
    ReceiveCredit credit(*book);
    // A credit of the whole $75.25 balance settles the bill as a payment would, so the payment
    // window no longer lists it.
    ASSERT_EQ(credit.process(itemOf(credit.readItems(), 1), input(QDate(2025, 2, 3), "75.25")).status,
              SettlementOutcome::Written);
    EXPECT_EQ(paid(1), QStringLiteral("T"));
    EXPECT_TRUE(PayBill(*book).readItems().isEmpty());
}

TEST_F(SettlementTest, DebtPaymentEditedDownBringsTheDebtBack) {
    addRow(1, 3, 630, 1, QStringLiteral("300.00"), QDate(2025, 1, 15));
    PayTransferredDebt debt(*book);
    // Paying all $300 of the debt, with check number 77, marks it paid and drops it from the list.
    const SettlementOutcome p = debt.process(itemOf(debt.readItems(), 1), input(QDate(2025, 2, 1), "300", {}, "77"));
    ASSERT_EQ(p.status, SettlementOutcome::Written);
    EXPECT_EQ(paid(1), QStringLiteral("T"));
    EXPECT_TRUE(debt.readItems().isEmpty());

    // The payment opened in the entry window (kind 15): a lower amount and another name typed.
    TransactionEntry edit(*book, 15);
    // Lowering the payment to $120 in the entry window and saving reopens the debt: PAID goes back
    // to "F" and the balance becomes 300 − 120 = 180. The payment's NAMEID is expected to stay 3,
    // although nameId 5 was set on the row and ACME PRINTING was the shown name.
    ASSERT_TRUE(edit.startEdit(p.transId));
    edit.row().amount = money("120");
    edit.row().nameId = 5;
    ASSERT_EQ(edit.save(QStringLiteral("ACME PRINTING")).status, TransactionEntry::SaveStatus::Saved);
    EXPECT_EQ(paid(1), QStringLiteral("F"));
    EXPECT_EQ(column(p.transId, QStringLiteral("NAMEID")).toInt(), 3);
    // The relisted debt keeps its own date, name and $300 amount. This window has a single sum,
    // the payments.
    const QList<SettlementItem> items = debt.readItems();
    ASSERT_EQ(keys(items), QList<int>{1});
    EXPECT_EQ(items[0].balance, money("180"));
    EXPECT_EQ(items[0].date, QDate(2025, 1, 15));
    EXPECT_EQ(items[0].name, QStringLiteral("ACME PRINTING"));
    EXPECT_EQ(items[0].amount, money("300"));
    EXPECT_EQ(items[0].sums, QList<Currency>{money("120")});
}

TEST_F(SettlementTest, LoanBalanceCountsInterestAndRepayments) {
    // Loan 1 ($1000, FIRST BANK, account 300) is the campaign loan. Loan 2 ($50, account 310 in
    // place of 300) is the one the non-campaign window lists.
    addRow(1, 5, 300, 100, QStringLiteral("1000.00"), QDate(2025, 1, 10));
    addRow(2, 5, 310, 100, QStringLiteral("50.00"), QDate(2025, 1, 10));
    // Rows of the other committee settling its own loan 1.
    env.addTransaction(kOtherFiler, 1, 1, 300, 100, QStringLiteral("9000"), QDate(2025, 1, 10));
    // The other committee's $700 repayment against its own loan 1 must not lower our loan's
    // balance.
    env.addTransaction(kOtherFiler, 2, 1, 100, 300, QStringLiteral("700"), QDate(2025, 1, 11), 1);

    LoanSettlement interest(*book, LoanOperation::CampaignInterest);
    LoanSettlement repay(*book, LoanOperation::CampaignRepay);
    // Only loan 1 is listed for campaign repayment.
    ASSERT_EQ(keys(repay.readItems()), QList<int>{1});

    // Interest dated the day before the loan is refused on the date, and a zero repayment on the
    // amount; neither writes a row, so the count stays 2.
    expectRefused(interest.process(itemOf(interest.readItems(), 1), input(QDate(2025, 1, 9), "100")),
                  QStringLiteral("Interest cannot come before original date"), SettlementField::Date, 2);
    expectRefused(repay.process(itemOf(repay.readItems(), 1), input(QDate(2025, 2, 1), "0")),
                  QStringLiteral("Amount must be entered and must be positive"), SettlementField::Amount, 2);

    // Interest dated 01/31/2025 is written with debit 300 and credit 420, as a child of the loan.
    const SettlementOutcome i = interest.process(itemOf(interest.readItems(), 1), input(QDate(2025, 1, 31), "100", "Jan"));
    ASSERT_EQ(i.status, SettlementOutcome::Written);
    EXPECT_EQ(column(i.transId, QStringLiteral("DEBITACCOUNTID")).toInt(), 300);
    EXPECT_EQ(column(i.transId, QStringLiteral("CREDITACCOUNTID")).toInt(), 420);
    EXPECT_EQ(column(i.transId, QStringLiteral("MASTERTRANSID")).toInt(), 1);
    // Repayments are not checked against the period.
    const SettlementOutcome r = repay.process(itemOf(repay.readItems(), 1), input(QDate(2025, 6, 1), "300"));
    ASSERT_EQ(r.status, SettlementOutcome::Written);
    // The repayment is written with the loan's accounts the other way round: debit 100, credit
    // 300.
    EXPECT_EQ(column(r.transId, QStringLiteral("DEBITACCOUNTID")).toInt(), 100);
    EXPECT_EQ(column(r.transId, QStringLiteral("CREDITACCOUNTID")).toInt(), 300);

    // Interest adds and repayments subtract: 1000 + 100 − 300 = 800. Interest is the first sum and
    // repayments the second.
    SettlementItem loan = itemOf(repay.readItems(), 1);
    EXPECT_EQ(loan.sums, (QList<Currency>{money("100"), money("300")}));
    EXPECT_EQ(loan.balance, money("800"));
    EXPECT_EQ(loan.date, QDate(2025, 1, 10));
    EXPECT_EQ(loan.name, QStringLiteral("FIRST BANK"));
    EXPECT_EQ(loan.amount, money("1000"));

    // More than the balance is written on a loan received.
    ASSERT_EQ(repay.process(loan, input(QDate(2025, 3, 1), "900")).status, SettlementOutcome::Written);
    // Repaying 900 against the 800 balance is written and leaves 800 − 900 = −100.
    EXPECT_EQ(itemOf(repay.readItems(), 1).balance, money("-100"));
    // The non-campaign window sees only its own loan.
    EXPECT_EQ(keys(LoanSettlement(*book, LoanOperation::NonCampaignRepay).readItems()), QList<int>{2});
}

TEST_F(SettlementTest, CommitteeLoanRepaymentKeepsToBalanceDatesAndPeriod) {
    // A $500 loan row for name 1 dated 01/20/2025, inside the period.
    addRow(1, 1, 100, 320, QStringLiteral("500.00"), QDate(2025, 1, 20));
    CommitteeLoanRepayment repay(*book);
    const SettlementItem loan = itemOf(repay.readItems(), 1);
    // The first date, 11/08/2016, is also outside the period and before the loan date, yet the
    // statute message is expected, so that check comes first. 04/01/2025 is after the loan date,
    // so only the period fails there. Each refusal leaves the single row alone.
    const struct {
        QDate date;
        const char* amount;
        const char* message;
        SettlementField focus;
    } cases[] = {
        {QDate(2016, 11, 8), "10", "Statute Change Date Violation (date must be 11/9/2016 or later)", SettlementField::Date},
        {QDate(2025, 4, 1), "10", "Date not in period\r\nThe current period is 01/01/2025 through 03/31/2025.\r\nFile > Set current period changes it.", SettlementField::Date},
        {QDate(2025, 1, 19), "10", "Repayment cannot come before original loan date", SettlementField::Date},
        {QDate(2025, 2, 1), "0", "Amount must be entered and must be positive", SettlementField::Amount},
        {QDate(2025, 2, 1), "500.01", "Repayment cannot exceed balance", SettlementField::Amount},
    };
    for (const auto& c : cases)
        expectRefused(repay.process(loan, input(c.date, c.amount)), QString::fromLatin1(c.message), c.focus, 1);

    // Repaying $200 writes a child with the loan's accounts reversed and leaves 500 − 200 = 300.
    const SettlementOutcome r = repay.process(loan, input(QDate(2025, 2, 1), "200", "Part"));
    ASSERT_EQ(r.status, SettlementOutcome::Written);
    EXPECT_EQ(column(r.transId, QStringLiteral("DEBITACCOUNTID")).toInt(), 320);
    EXPECT_EQ(column(r.transId, QStringLiteral("CREDITACCOUNTID")).toInt(), 100);
    EXPECT_EQ(column(r.transId, QStringLiteral("MASTERTRANSID")).toInt(), 1);
    EXPECT_EQ(itemOf(repay.readItems(), 1).balance, money("300"));

    // Outside the period only while the period check is off.
    dm->opt().DisablePeriodCheck = true;
    // The remaining 300 brings the balance to exactly zero, and the loan is still listed, since
    // itemOf would otherwise fail.
    EXPECT_EQ(repay.process(itemOf(repay.readItems(), 1), input(QDate(2025, 4, 1), "300")).status,
              SettlementOutcome::Written);
    EXPECT_TRUE(itemOf(repay.readItems(), 1).balance.isZero());
}

TEST_F(SettlementTest, RefundsCountTheContributorsLimitWindow) {
    // Rows dated before this start must not count toward a contributor.
    const QDate start = LimitWindowStart(*book, 2026);
    ASSERT_EQ(start, QDate(2025, 1, 1));
    addName(2, 1, QStringLiteral("ADAMS, ANN"));
    addName(6, 5, QStringLiteral("SMITH, MARY"));
    // SMITH, JOHN gives $200 and $100 inside the window and $999 the day before it, and gets a
    // $100 refund written the other way. ADAMS, ANN gives $50 and gets $50 back. SMITH, MARY gives
    // $75 through account 211. The other committee's $5000 is from its own name 1.
    addRow(1, 1, 210, 100, QStringLiteral("200.00"), QDate(2025, 1, 5));
    addRow(2, 1, 210, 100, QStringLiteral("100.00"), QDate(2025, 12, 31));
    addRow(3, 1, 210, 100, QStringLiteral("999.00"), start.addDays(-1));  // before the window
    addRow(4, 1, 100, 210, QStringLiteral("100.00"), QDate(2025, 2, 1));
    addRow(5, 2, 210, 100, QStringLiteral("50.00"), QDate(2025, 2, 1));
    addRow(6, 2, 100, 210, QStringLiteral("50.00"), QDate(2025, 2, 2));
    addRow(7, 6, 211, 100, QStringLiteral("75.00"), QDate(2025, 2, 2));
    env.addTransaction(kOtherFiler, 8, 1, 210, 100, QStringLiteral("5000"), QDate(2025, 2, 1));

    // Item keys here are NAMEIDs, not TRANSIDs: 2 is ADAMS, ANN and 1 is SMITH, JOHN, listed in
    // that order.
    RefundSettlement individual(*book, RefundCommands()[0]);
    QList<SettlementItem> items = individual.readItems();
    ASSERT_EQ(keys(items), (QList<int>{2, 1}));  // by name
    // All refunded, still listed.
    EXPECT_EQ(items[0].name, QStringLiteral("ADAMS, ANN"));
    EXPECT_EQ(items[0].amount, money("50"));
    EXPECT_EQ(items[0].balance, money("0"));
    // For SMITH, JOHN, 200 + 100 = 300 is counted, leaving out the $999 before the window and the
    // other committee's $5000. Less the $100 refund, the balance is 200.
    EXPECT_EQ(items[1].name, QStringLiteral("SMITH, JOHN"));
    EXPECT_EQ(items[1].amount, money("300"));
    EXPECT_EQ(items[1].balance, money("200"));

    // A refund larger than the balance is written, as its own master, dated outside the period.
    const SettlementOutcome r = individual.process(items[1], input(QDate(2025, 6, 1), "250", "Over"));
    // The $250 refund against a balance of 200 is written with debit 100 and credit 210, its own
    // TRANSID as master and the contributor's NAMEID. The balance becomes 200 − 250 = −50.
    ASSERT_EQ(r.status, SettlementOutcome::Written);
    EXPECT_EQ(column(r.transId, QStringLiteral("DEBITACCOUNTID")).toInt(), 100);
    EXPECT_EQ(column(r.transId, QStringLiteral("CREDITACCOUNTID")).toInt(), 210);
    EXPECT_EQ(column(r.transId, QStringLiteral("MASTERTRANSID")).toInt(), r.transId);
    EXPECT_EQ(column(r.transId, QStringLiteral("NAMEID")).toInt(), 1);
    EXPECT_EQ(itemOf(individual.readItems(), 1).balance, money("-50"));
    // The count is 8: the seven seeded rows of this committee plus the refund just written.
    expectRefused(individual.process(items[1], input(QDate(), "5")), QStringLiteral("Date must be entered"),
                  SettlementField::Date, 8);
    expectRefused(individual.process(items[1], input(QDate(2025, 6, 1), "0")),
                  QStringLiteral("Amount must be entered and must be positive"), SettlementField::Amount, 8);

    // Candidate/Family lists only 211 and refunds To 211.
    RefundSettlement family(*book, RefundCommands()[1]);
    // The family window lists SMITH, MARY (name 6) only; her $75 less the $25 refund leaves 50.
    items = family.readItems();
    ASSERT_EQ(keys(items), QList<int>{6});
    const SettlementOutcome f = family.process(items[0], input(QDate(2025, 6, 1), "25"));
    ASSERT_EQ(f.status, SettlementOutcome::Written);
    EXPECT_EQ(column(f.transId, QStringLiteral("CREDITACCOUNTID")).toInt(), 211);
    EXPECT_EQ(itemOf(family.readItems(), 6).balance, money("50"));
}

TEST_F(SettlementTest, EveryWindowHasItsMenuEntry) {
    // Eleven refund commands exist; the one at index 9 is checked below.
    ASSERT_EQ(RefundCommands().size(), 11);
    // Each settlement command's menu id must resolve to an entry in the menu catalogue.
    for (const SettlementCommand& c : SettlementCommands()) {
        const MenuEntry* e = MenuCatalogue::find(c.menuId);
        ASSERT_TRUE(e) << c.menuId.toStdString();
    }
    // Refunds From committees return money the committee gave: listed 100 -> 81x, written back.
    EXPECT_EQ(RefundCommands()[9].listedFrom, 100);
    EXPECT_EQ(RefundCommands()[9].listedTo, 811);
}

TEST_F(SettlementTest, InKindExpendWritesWhatIsLeft) {
    // Contribution 1 ($250) has $100 expended and contribution 3 ($40) all of its $40, both
    // through children on account 510.
    addRow(1, 1, 500, 100, QStringLiteral("250.00"), QDate(2025, 2, 1));
    env.addTransaction(kFiler, 2, 1, 100, 510, QStringLiteral("100.00"), QDate(2025, 2, 2), 1);
    addRow(3, 1, 500, 100, QStringLiteral("40.00"), QDate(2025, 2, 1));
    env.addTransaction(kFiler, 4, 1, 100, 510, QStringLiteral("40.00"), QDate(2025, 2, 2), 3);

    InKindExpenditure inKind(*book);
    QList<SettlementItem> items = inKind.readItems();
    ASSERT_EQ(keys(items), QList<int>{1});  // wholly expended contributions are not offered
    // 250 − 100 = 150 remains on contribution 1.
    EXPECT_EQ(items[0].balance, money("150"));
    // The amount is left empty in these refusals and in the write below, so only the date can be
    // at fault.
    expectRefused(inKind.process(items[0], input(QDate(2025, 1, 31), "")),
                  QStringLiteral("Expenditure cannot come before original contribution date"), SettlementField::Date, 4);
    expectRefused(inKind.process(items[0], input(QDate(), "")), QStringLiteral("Date must be entered"),
                  SettlementField::Date, 4);

    // With no amount typed, the expenditure is written for the whole remaining 150, and the
    // contribution leaves the list.
    const SettlementOutcome e = inKind.process(items[0], input(QDate(2025, 2, 20), "", "Used"));
    ASSERT_EQ(e.status, SettlementOutcome::Written);
    EXPECT_EQ(column(e.transId, QStringLiteral("AMOUNT")).toDouble(), 150.0);
    EXPECT_EQ(column(e.transId, QStringLiteral("MASTERTRANSID")).toInt(), 1);
    EXPECT_EQ(column(e.transId, QStringLiteral("CREDITACCOUNTID")).toInt(), 510);
    EXPECT_TRUE(inKind.readItems().isEmpty());
}

TEST_F(SettlementTest, SurplusTakesAnyAmountButNothing) {
    PreviousSurplus surplus(*book);
    // The default date is the statute change date, 11/09/2016.
    EXPECT_EQ(surplus.defaultDate(), QDate(2016, 11, 9));
    // Zero and non-numeric text are refused with "Amount must be entered", and a missing date with
    // "Date must be specified". This wording differs from the settlement windows'.
    const struct {
        const char* amount;
        QDate date;
        const char* message;
        SettlementField focus;
    } refusals[] = {
        {"0", QDate(2016, 11, 9), "Amount must be entered", SettlementField::Amount},
        {"abc", QDate(2016, 11, 9), "Amount must be entered", SettlementField::Amount},
        {"10", QDate(), "Date must be specified", SettlementField::Date},
    };
    for (const auto& r : refusals) {
        const PreviousSurplus::Outcome out = surplus.save(QString::fromLatin1(r.amount), r.date);
        EXPECT_EQ(out.status, PreviousSurplus::Status::Refused);
        EXPECT_EQ(out.focus, r.focus);
        EXPECT_EQ(env.prompter().texts(), QStringList{QString::fromLatin1(r.message)});
        env.prompter().clear();
    }
    EXPECT_EQ(rowCount(), 0);

    // A positive and a negative surplus are both saved, each as its own row. The negative row
    // carries debit 620, credit 100, NAMEID 0 and the fixed memo.
    const PreviousSurplus::Outcome plus = surplus.save(QStringLiteral("1234.56"), QDate(2016, 11, 9));
    const PreviousSurplus::Outcome minus = surplus.save(QStringLiteral("-200"), QDate(2017, 1, 2));
    ASSERT_EQ(plus.status, PreviousSurplus::Status::Saved);
    ASSERT_EQ(minus.status, PreviousSurplus::Status::Saved);
    EXPECT_NE(plus.transId, minus.transId);
    EXPECT_EQ(column(minus.transId, QStringLiteral("AMOUNT")).toDouble(), -200.0);
    EXPECT_EQ(column(minus.transId, QStringLiteral("DEBITACCOUNTID")).toInt(), 620);
    EXPECT_EQ(column(minus.transId, QStringLiteral("CREDITACCOUNTID")).toInt(), 100);
    EXPECT_EQ(column(minus.transId, QStringLiteral("NAMEID")).toInt(), 0);
    EXPECT_EQ(column(minus.transId, QStringLiteral("TRANSMEMO")).toString(), QStringLiteral("Previous surplus"));

    // The surplus row edited in the entry window (kind 19) keeps a negative amount, refuses none.
    TransactionEntry edit(*book, 19);
    ASSERT_TRUE(edit.startEdit(plus.transId));
    edit.row().amount = money("-300");
    // The 2016 date lies outside the period the entry window checks, so a date inside it is set
    // and only the amount decides.
    edit.row().transDate = kInPeriod;
    EXPECT_EQ(edit.save(QString()).status, TransactionEntry::SaveStatus::Saved);
    EXPECT_EQ(column(plus.transId, QStringLiteral("AMOUNT")).toDouble(), -300.0);
    // Once the date is fine, a zero amount is the refusal this kind still makes.
    edit.row().amount = Currency();
    EXPECT_EQ(edit.save(QString()).status, TransactionEntry::SaveStatus::Refused);
}

TEST_F(SettlementTest, GeneralTransactionWritesAnyRowWithADate) {
    addRow(1, 1, 100, 320, QStringLiteral("500.00"), QDate(2025, 1, 20));
    // Our row 2 is a child of row 1; the other committee has its own row 2 for $777.
    env.addTransaction(kFiler, 2, 1, 320, 100, QStringLiteral("100.00"), QDate(2025, 1, 25), 1);
    env.addTransaction(kOtherFiler, 2, 1, 320, 100, QStringLiteral("777.00"), QDate(2025, 1, 25));

    // Only this committee's three names are listed, by name, each with its type text.
    const QList<GeneralName> names = ReadGeneralNames(*book);
    QStringList shown;
    for (const GeneralName& n : names) shown << n.name + QLatin1Char('/') + n.nameType;
    EXPECT_EQ(shown, (QStringList{"ACME PRINTING/Vendor", "FIRST BANK/Bank", "SMITH, JOHN/Individual"}));

    GeneralTransaction general(*book);
    // No row 99 exists; opening 2 gets this committee's row, not the other's.
    ASSERT_FALSE(general.open(99));
    ASSERT_TRUE(general.open(2));
    // Clearing the date gives the only refusal this window makes.
    general.row().transDate = QDate();
    EXPECT_EQ(general.save(), GeneralTransaction::Status::Refused);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Date must be entered")});

    // No other check: an amount of 0 and a date outside the period are written; texts fit their columns.
    general.row().transDate = QDate(2025, 6, 30);
    general.row().amount = Currency();
    // An 80-character memo is stored as its first 70 characters, and an 11-character check number
    // as its first 10.
    general.row().transMemo = QString(80, QLatin1Char('m'));
    general.row().refNo = QStringLiteral("12345678901");
    ASSERT_EQ(general.save(), GeneralTransaction::Status::Saved);
    EXPECT_EQ(column(2, QStringLiteral("AMOUNT")).toDouble(), 0.0);
    EXPECT_EQ(column(2, QStringLiteral("TRANSMEMO")).toString(), QString(70, QLatin1Char('m')));
    EXPECT_EQ(column(2, QStringLiteral("REFNO")).toString().trimmed(), QStringLiteral("1234567890"));
    // The saved row keeps its debit account 320 and master 1, and the other committee's row 2
    // keeps its $777.
    EXPECT_EQ(column(2, QStringLiteral("DEBITACCOUNTID")).toInt(), 320);
    EXPECT_EQ(column(2, QStringLiteral("MASTERTRANSID")).toInt(), 1);
    EXPECT_EQ(column(2, QStringLiteral("AMOUNT"), kOtherFiler).toDouble(), 777.0);
}

}  // namespace
