/*
 * Drives the reconcile window against a small ledger. The fixture writes four transactions, groups
 * two of them under one deposit batch, gives one a check number, and leaves a bank CSV statement
 * in a temporary directory. Each test builds the form on the shared book and sets the statement
 * date. It then loads a statement, types an ending balance, ticks rows and clicks finish, adjust,
 * undo or enter-line. The checks cover the grids, the difference label, the button states and the
 * CLEARED, REFNO and row counts in the store. Answers to confirmations are queued on the prompter
 * before the click that asks.
 */
#include <gtest/gtest.h>

#include "ui/base/date_field.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <QComboBox>

#include "core/ledger/entry_fixture.h"
#include "support/modal_windows.h"
#include "core/ledger/kinds.h"
#include "core/ledger/reconciliation.h"
#include "ui/ledger/accounts_list_form.h"
#include "ui/ledger/mtype_transaction_form.h"
#include "ui/ledger/reconcile_form.h"
#include "ui/ledger/register_form.h"

namespace {

// The cash account with a deposit of two contributions, a check and a payment, and a CSV
// statement of the bank that shows the deposit and the check.
class ReconcileFormTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        addName(1, 1, QStringLiteral("SMITH, JOHN"));
        // Transactions 1 and 2 share a date and accounts; batch D-1 below makes them one deposit
        // of 250 + 150.50 = 400.50, the amount on the statement's first line.
        env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("250"), {2025, 3, 10});
        env.addTransaction(kFiler, 2, 1, 210, 100, QStringLiteral("150.50"), {2025, 3, 10});
        // Transactions 3 (300, check 1001 below) and 4 (80) go the other way; the statement's
        // second line matches 3 by number and amount, and no line matches 4.
        env.addTransaction(kFiler, 3, 1, 100, 700, QStringLiteral("300"), {2025, 3, 12});
        env.addTransaction(kFiler, 4, 1, 100, 700, QStringLiteral("80"), {2025, 3, 14});
        env.exec(QStringLiteral("UPDATE TRANSACT SET DEPOSITBATCH = 'D-1' WHERE TRANSID IN (1, 2)"));
        env.exec(QStringLiteral("UPDATE TRANSACT SET REFNO = '1001' WHERE TRANSID = 3"));
        // The QFile closes when it leaves scope at the end of SetUp, so the contents are written
        // before any test reads them.
        QFile f(dir.filePath(QStringLiteral("march.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Header plus two lines; withdrawals are negative, so the check appears as -300.00 with
        // its number in the last column.
        f.write("Date,Description,Amount,Check Number\n03/11/2025,DEPOSIT,400.50,\n03/18/2025,CHECK,-300.00,1001\n");
    }
    // Returns the grid index of the item whose transIds include transId, or -1; a deposit item
    // holds several ids, so ids 1 and 2 give the same row.
    static int row(const TReconcileForm& f, int transId) {
        for (int i = 0; i < f.items().size(); ++i)
            if (f.items()[i].transIds.contains(transId)) return i;
        return -1;
    }
    // Holds the statement files for one test and is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(ReconcileFormTest, TheStatementTicksWhatItShowsAndFinishWaitsForZero) {
    // Before a statement is loaded nothing is ticked, so finish and undo start disabled.
    TReconcileForm f(*book);
    f.edtStatementDate()->setDate({2025, 3, 31});
    ASSERT_EQ(f.grdRows()->rowCount(), 3);  // the deposit as one line, the check, the payment
    EXPECT_EQ(f.grdRows()->item(0, 4)->text(), QStringLiteral("Deposit D-1 (2 rows)"));
    EXPECT_EQ(f.grdRows()->item(0, 5)->text(), QStringLiteral("$400.50"));
    EXPECT_FALSE(f.btnFinish()->isEnabled());
    EXPECT_FALSE(f.btnUndo()->isEnabled());

    // Loading matches the deposit line to the D-1 item and the check line to transaction 3 and
    // ticks both; with every line matched, grdLines is empty.
    ASSERT_TRUE(f.loadStatement(dir.filePath(QStringLiteral("march.csv"))));
    EXPECT_EQ(f.ticked(), (QSet<int>{row(f, 1), row(f, 3)}));
    EXPECT_EQ(f.grdRows()->item(row(f, 1), 0)->checkState(), Qt::Checked);
    EXPECT_EQ(f.grdRows()->item(row(f, 4), 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.grdLines()->rowCount(), 0);

    // The ticked sum is 400.50 - 300 = 100.50, so a balance of 20.50 leaves 20.50 - 100.50 =
    // -80.00, the unticked payment.
    f.edtBalance()->setText(QStringLiteral("20.50"));
    EXPECT_EQ(f.lblDifference()->text().trimmed(), QStringLiteral("Difference: -$80.00"));
    EXPECT_FALSE(f.btnFinish()->isEnabled());
    // Ticking the payment by hand, as the person would on the grid, brings it to zero.
    f.grdRows()->item(row(f, 4), 0)->setCheckState(Qt::Checked);
    // With 4 ticked the sum is 100.50 - 80 = 20.50, equal to the balance, which enables finish.
    EXPECT_EQ(f.lblDifference()->text().trimmed(), QStringLiteral("Difference: $0.00"));
    ASSERT_TRUE(f.btnFinish()->isEnabled());

    // Finish writes CLEARED 'T' on every ticked transaction, both rows of the deposit included,
    // and removes them from the grid.
    f.btnFinish()->click();
    for (int t : {1, 2, 3, 4})
        EXPECT_EQ(TransactColumn(env, kFiler, t, QStringLiteral("CLEARED")).toString(), QStringLiteral("T")) << t;
    EXPECT_EQ(f.grdRows()->rowCount(), 0);
    EXPECT_TRUE(f.btnUndo()->isEnabled());

    // Undo asks first; No keeps it.
    env.prompter().queueAnswer(Prompter::Answer::No);
    f.btnUndo()->click();
    // With No, nothing is restored.
    EXPECT_EQ(f.grdRows()->rowCount(), 0);
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    f.btnUndo()->click();
    // Yes brings all three items back and sets CLEARED to null; undo then has nothing left to
    // undo.
    EXPECT_EQ(f.grdRows()->rowCount(), 3);
    EXPECT_TRUE(TransactColumn(env, kFiler, 1, QStringLiteral("CLEARED")).isNull());
    EXPECT_FALSE(f.btnUndo()->isEnabled());
}

TEST_F(ReconcileFormTest, AccountsListOffersReconcileOnTheCashAccountOnly) {
    TAccountsListForm list(*book);
    ASSERT_TRUE(list.selectAccountId(Account::kCash));
    EXPECT_TRUE(list.btnReconcile()->isEnabled());
    EXPECT_EQ(list.btnReconcile()->text(), QStringLiteral("&Reconcile..."));
    // Account 210 is not the cash account, so the button turns off when it is selected.
    ASSERT_TRUE(list.selectAccountId(210));
    EXPECT_FALSE(list.btnReconcile()->isEnabled());
}

TEST_F(ReconcileFormTest, TheCashRegisterShowsEachRowsDeposit) {
    TRegisterForm reg(*book, Account::kCash);
    const RegisterModel& m = *reg.model();
    QStringList memo;
    for (int r = 0; r < m.rowCount(); ++r) memo << m.data(m.index(r, RegisterModel::ColMemo)).toString();
    // Both batched rows show their deposit; the check and payment show an empty memo. Each cell
    // ends with a newline.
    EXPECT_EQ(memo, (QStringList{"Deposit D-1\n", "Deposit D-1\n", "\n", "\n"}));
}

TEST_F(ReconcileFormTest, ARefusedStatementChangesNothing) {
    TReconcileForm f(*book);
    f.edtStatementDate()->setDate({2025, 3, 31});
    QFile bad(dir.filePath(QStringLiteral("bad.ofx")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // An OFX body that loadStatement refuses: it returns false, shows a message, and leaves the
    // ticks and the three grid items as they were.
    bad.write("<OFX><STMTTRN><DTPOSTED>2025<TRNAMT>5</STMTTRN></OFX>");
    bad.close();
    EXPECT_FALSE(f.loadStatement(bad.fileName()));
    ASSERT_FALSE(env.prompter().messages().isEmpty());
    EXPECT_TRUE(f.ticked().isEmpty());
    EXPECT_EQ(f.grdRows()->rowCount(), 3);
}

// The bank shows the deposit, the check and a 12.00 fee; the payment of 80.00 is outstanding.
TEST_F(ReconcileFormTest, AnAdjustmentIsConfirmedWrittenClearedAndUndoneWithTheReconciliation) {
    // Name 2 is the payee the adjustment is expected to carry as its NAMEID.
    addName(2, 3, QStringLiteral("FIRST NATIONAL BANK"));
    TReconcileForm f(*book);
    f.edtStatementDate()->setDate({2025, 3, 31});
    ASSERT_TRUE(f.loadStatement(dir.filePath(QStringLiteral("march.csv"))));
    // With 100.50 ticked, a balance of 88.50 gives -12.00, the fee the books lack; finish stays
    // off and adjust is offered.
    f.edtBalance()->setText(QStringLiteral("88.50"));
    EXPECT_FALSE(f.btnFinish()->isEnabled());
    ASSERT_TRUE(f.btnAdjust()->isEnabled());

    // The question gives the negated difference as the amount, the kind, the statement date and
    // the payee.
    const QString question = QStringLiteral(
        "The difference is -$12.00. Enter an adjustment of $12.00 as \"Other Disbursements\" (kind 18) dated "
        "03/31/2025, to FIRST NATIONAL BANK, clear it with the rest and finish?");
    // No writes nothing: still four rows and no reconciliation to undo.
    env.prompter().queueAnswer(Prompter::Answer::No);
    f.btnAdjust()->click();
    EXPECT_TRUE(env.prompter().saw(question));
    EXPECT_EQ(rowCount(), 4);
    EXPECT_FALSE(f.btnUndo()->isEnabled());

    env.prompter().queueAnswer(Prompter::Answer::Yes);
    // Yes writes transaction 5, clears it with 1, 2 and 3 and finishes; 4, never ticked, stays
    // uncleared and is the only item left.
    f.btnAdjust()->click();
    ASSERT_EQ(rowCount(), 5);
    EXPECT_EQ(column(5, QStringLiteral("DEBITACCOUNTID")).toInt(), 100);
    EXPECT_EQ(column(5, QStringLiteral("CREDITACCOUNTID")).toInt(), 440);
    EXPECT_EQ(column(5, QStringLiteral("NAMEID")).toInt(), 2);
    EXPECT_EQ(column(5, QStringLiteral("CLEARED")).toString(), QStringLiteral("T"));
    for (int t : {1, 2, 3}) EXPECT_EQ(column(t, QStringLiteral("CLEARED")).toString(), QStringLiteral("T")) << t;
    EXPECT_TRUE(column(4, QStringLiteral("CLEARED")).isNull());
    ASSERT_EQ(f.grdRows()->rowCount(), 1);  // the outstanding payment
    // Column 2 of the grid shows the transaction id.
    EXPECT_EQ(f.grdRows()->item(0, 2)->text(), QStringLiteral("4"));

    env.prompter().queueAnswer(Prompter::Answer::Yes);
    // Undo names the three other rows and the adjustment's id, uncleares them and deletes
    // transaction 5, so the store is back to four rows.
    f.btnUndo()->click();
    EXPECT_TRUE(env.prompter().saw(QStringLiteral("Undo the reconciliation of the statement of 03/31/2025? Its 3 other "
                                                  "rows become uncleared again and its adjustment, transaction 5, is "
                                                  "deleted.")));
    EXPECT_EQ(rowCount(), 4);
    EXPECT_EQ(f.grdRows()->rowCount(), 3);
}

// A fee and a check the books lack are entered from the statement's lines; each new row then
// matches its line, and the statement reconciles.
TEST_F(ReconcileFormTest, AStatementLineIsEnteredAsATransactionAndThenMatches) {
    addName(2, 3, QStringLiteral("FIRST NATIONAL BANK"));
    addName(3, 4, QStringLiteral("ACME PRINTING"));
    QFile f2(dir.filePath(QStringLiteral("full.csv")));
    ASSERT_TRUE(f2.open(QIODevice::WriteOnly));
    // Adds a 45.00 check 1005 and a 12.00 service fee to the fixture's two lines; no transaction
    // matches either.
    f2.write("Date,Description,Amount,Check Number\n03/11/2025,DEPOSIT,400.50,\n03/18/2025,CHECK,-300.00,1001\n"
             "03/20/2025,CHECK,-45.00,1005\n03/31/2025,SERVICE FEE,-12.00,\n");
    f2.close();
    TReconcileForm f(*book);
    f.edtStatementDate()->setDate({2025, 3, 31});
    ASSERT_TRUE(f.loadStatement(f2.fileName()));
    // Only the two unmatched lines are listed; entering one needs a selected line.
    ASSERT_EQ(f.grdLines()->rowCount(), 2);
    EXPECT_FALSE(f.btnEnterLine()->isEnabled());
    f.grdLines()->selectRow(1);
    EXPECT_TRUE(f.btnEnterLine()->isEnabled());
    EXPECT_EQ(f.grdLines()->item(1, 2)->text(), QStringLiteral("SERVICE FEE"));

    // A window closed without saving changes nothing.
    {
        // The callback acts on the entry window once enterLine shows it; entry.done() tells
        // whether it ran.
        WhenShown<TMTypeTransactionForm> entry([&](TMTypeTransactionForm* w) {
            env.prompter().queueAnswer(Prompter::Answer::Yes);  // quit without saving
            w->btnCancel()->click();
        });
        // enterLine returns false when the window closes unsaved, and the line stays listed.
        EXPECT_FALSE(f.enterLine(1, 18));
        EXPECT_TRUE(entry.done());
        EXPECT_EQ(rowCount(), 4);
        EXPECT_EQ(f.grdLines()->rowCount(), 2);
    }

    struct Case {
        int line;
        int kind;
        QString title, date, amount, check, memo, name;
    };
    const Case cases[] = {
        {1, 18, "Other Disbursements", "03/31/2025", "12.00", "", "SERVICE FEE", "FIRST NATIONAL BANK"},
        {0, 27, "Record a Cash Operating Expense", "03/20/2025", "45.00", "1005", "CHECK", "ACME PRINTING"},
    };
    for (const Case& c : cases) {
        WhenShown<TMTypeTransactionForm> entry([&](TMTypeTransactionForm* w) {
            EXPECT_EQ(w->windowTitle(), c.title);
            EXPECT_EQ(w->edtDate()->text(), c.date);
            EXPECT_EQ(w->edtAmount()->text(), c.amount);
            // Kind 18 has no check number field; kind 27 gets the bank's.
            EXPECT_EQ(w->edtCheckNo() != nullptr, !c.check.isEmpty());
            if (w->edtCheckNo()) {
                EXPECT_EQ(w->edtCheckNo()->text(), c.check);
            }
            EXPECT_EQ(w->edtMemo()->text(), c.memo);
            // Only the name is chosen by hand; the rest comes from the statement line.
            w->cbxName()->setCurrentText(c.name);
            w->btnOk()->click();
        });
        ASSERT_TRUE(f.enterLine(c.line, c.kind)) << c.title.toStdString();
        EXPECT_TRUE(entry.done());
    }
    // Transactions 5 (the fee) and 6 (the check) were written; 6 carries the bank's check number.
    ASSERT_EQ(rowCount(), 6);
    EXPECT_EQ(column(6, QStringLiteral("REFNO")).toString(), QStringLiteral("1005"));
    EXPECT_EQ(f.grdLines()->rowCount(), 0);  // both lines found their rows
    // Each new row is matched to its line and ticked at once.
    for (int t : {5, 6}) EXPECT_TRUE(f.ticked().contains(row(f, t))) << t;
    // 400.50 - 300 - 45 - 12; the payment of 80 is outstanding.
    f.edtBalance()->setText(QStringLiteral("43.50"));
    ASSERT_TRUE(f.btnFinish()->isEnabled());
    f.btnFinish()->click();
    for (int t : {5, 6}) EXPECT_EQ(column(t, QStringLiteral("CLEARED")).toString(), QStringLiteral("T")) << t;
    EXPECT_FALSE(f.enterLine(0, 18));  // no line is left to enter
}

}  // namespace
