#include <gtest/gtest.h>

#include "ui/base/date_field.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/ledger/entry_fixture.h"
#include "core/ledger/kinds.h"
#include "core/ledger/reconciliation.h"
#include "ui/ledger/accounts_list_form.h"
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
        env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("250"), {2025, 3, 10});
        env.addTransaction(kFiler, 2, 1, 210, 100, QStringLiteral("150.50"), {2025, 3, 10});
        env.addTransaction(kFiler, 3, 1, 100, 700, QStringLiteral("300"), {2025, 3, 12});
        env.addTransaction(kFiler, 4, 1, 100, 700, QStringLiteral("80"), {2025, 3, 14});
        env.exec(QStringLiteral("UPDATE TRANSACT SET DEPOSITBATCH = 'D-1' WHERE TRANSID IN (1, 2)"));
        env.exec(QStringLiteral("UPDATE TRANSACT SET REFNO = '1001' WHERE TRANSID = 3"));
        QFile f(dir.filePath(QStringLiteral("march.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Date,Description,Amount,Check Number\n03/11/2025,DEPOSIT,400.50,\n03/18/2025,CHECK,-300.00,1001\n");
    }
    static int row(const TReconcileForm& f, int transId) {
        for (int i = 0; i < f.items().size(); ++i)
            if (f.items()[i].transIds.contains(transId)) return i;
        return -1;
    }
    QTemporaryDir dir;
};

TEST_F(ReconcileFormTest, TheStatementTicksWhatItShowsAndFinishWaitsForZero) {
    TReconcileForm f(*book);
    f.edtStatementDate()->setDate({2025, 3, 31});
    ASSERT_EQ(f.grdRows()->rowCount(), 3);  // the deposit as one line, the check, the payment
    EXPECT_EQ(f.grdRows()->item(0, 4)->text(), QStringLiteral("Deposit D-1 (2 rows)"));
    EXPECT_EQ(f.grdRows()->item(0, 5)->text(), QStringLiteral("$400.50"));
    EXPECT_FALSE(f.btnFinish()->isEnabled());
    EXPECT_FALSE(f.btnUndo()->isEnabled());

    ASSERT_TRUE(f.loadStatement(dir.filePath(QStringLiteral("march.csv"))));
    EXPECT_EQ(f.ticked(), (QSet<int>{row(f, 1), row(f, 3)}));
    EXPECT_EQ(f.grdRows()->item(row(f, 1), 0)->checkState(), Qt::Checked);
    EXPECT_EQ(f.grdRows()->item(row(f, 4), 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.grdLines()->rowCount(), 0);

    f.edtBalance()->setText(QStringLiteral("20.50"));
    EXPECT_EQ(f.lblDifference()->text().trimmed(), QStringLiteral("Difference: -$80.00"));
    EXPECT_FALSE(f.btnFinish()->isEnabled());
    // Ticking the payment by hand, as the person would on the grid, brings it to zero.
    f.grdRows()->item(row(f, 4), 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(f.lblDifference()->text().trimmed(), QStringLiteral("Difference: $0.00"));
    ASSERT_TRUE(f.btnFinish()->isEnabled());

    f.btnFinish()->click();
    for (int t : {1, 2, 3, 4})
        EXPECT_EQ(TransactColumn(env, kFiler, t, QStringLiteral("CLEARED")).toString(), QStringLiteral("T")) << t;
    EXPECT_EQ(f.grdRows()->rowCount(), 0);
    EXPECT_TRUE(f.btnUndo()->isEnabled());

    // Undo asks first; No keeps it.
    env.prompter().queueAnswer(Prompter::Answer::No);
    f.btnUndo()->click();
    EXPECT_EQ(f.grdRows()->rowCount(), 0);
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    f.btnUndo()->click();
    EXPECT_EQ(f.grdRows()->rowCount(), 3);
    EXPECT_TRUE(TransactColumn(env, kFiler, 1, QStringLiteral("CLEARED")).isNull());
    EXPECT_FALSE(f.btnUndo()->isEnabled());
}

TEST_F(ReconcileFormTest, AccountsListOffersReconcileOnTheCashAccountOnly) {
    TAccountsListForm list(*book);
    ASSERT_TRUE(list.selectAccountId(Account::kCash));
    EXPECT_TRUE(list.btnReconcile()->isEnabled());
    EXPECT_EQ(list.btnReconcile()->text(), QStringLiteral("&Reconcile..."));
    ASSERT_TRUE(list.selectAccountId(210));
    EXPECT_FALSE(list.btnReconcile()->isEnabled());
}

TEST_F(ReconcileFormTest, TheCashRegisterShowsEachRowsDeposit) {
    TRegisterForm reg(*book, Account::kCash);
    const RegisterModel& m = *reg.model();
    QStringList memo;
    for (int r = 0; r < m.rowCount(); ++r) memo << m.data(m.index(r, RegisterModel::ColMemo)).toString();
    EXPECT_EQ(memo, (QStringList{"Deposit D-1\n", "Deposit D-1\n", "\n", "\n"}));
}

TEST_F(ReconcileFormTest, ARefusedStatementChangesNothing) {
    TReconcileForm f(*book);
    f.edtStatementDate()->setDate({2025, 3, 31});
    QFile bad(dir.filePath(QStringLiteral("bad.ofx")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<OFX><STMTTRN><DTPOSTED>2025<TRNAMT>5</STMTTRN></OFX>");
    bad.close();
    EXPECT_FALSE(f.loadStatement(bad.fileName()));
    ASSERT_FALSE(env.prompter().messages().isEmpty());
    EXPECT_TRUE(f.ticked().isEmpty());
    EXPECT_EQ(f.grdRows()->rowCount(), 3);
}

}  // namespace
