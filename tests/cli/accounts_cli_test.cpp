/*
 * Runs the command-line program named by LEDRA_CLI against a temporary home folder and checks its
 * exact output and exit status; every test is skipped when the variable is unset. SetUp builds a
 * database with two committees that share names and TRANSIDs, adds six transactions to one
 * committee and one to the other, and copies the file to where the program looks under the home
 * folder. The tests check the register's order and running balances, the balances printed for each
 * account, and the errors for a wrong committee, a wrong account or wrong arguments.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/sql_text.h"
#include "support/cli_runner.h"
#include "support/test_env.h"

namespace {

// A data home for ledra-cli holding a committee's books (and another committee's with the same
// TRANSIDs).
class AccountsCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP inside SetUp skips the test body as well.
        if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
        TestEnv env;
        // Both committees get the same name IDs, so any output that mixes up filer IDs shows at
        // once.
        for (const QString& filer : {kFiler, kOther}) {
            env.addCommittee(filer, QStringLiteral("COMMITTEE ") + filer);
            env.addName(filer, 1, 1, QStringLiteral("SMITH, JOHN"));
            env.addName(filer, 2, 1, QStringLiteral("JOHN SMITH"));
            env.addName(filer, 3, 4, QStringLiteral("ACME PRINTING"));
        }
        env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("500"), {2024, 3, 5});
        // Three decimals are stored; the register prints 200.01 but keeps the exact value in the
        // running balance.
        env.addTransaction(kFiler, 2, 3, 100, 700, QStringLiteral("200.005"), {2024, 3, 1});  // backdated
        env.addTransaction(kFiler, 3, 2, 210, 100, QStringLiteral("0.1"), {2024, 3, 5});
        env.addTransaction(kFiler, 4, 3, 400, 700, QStringLiteral("100"), {2024, 3, 6});
        env.addTransaction(kFiler, 5, 3, 100, 400, QStringLiteral("60"), {2024, 3, 7}, 4);
        // Name ID 0 has no name, so the name column of row 6 is empty.
        env.addTransaction(kFiler, 6, 0, 100, 320, QStringLiteral("240.0999"), {2024, 3, 8});
        env.addTransaction(kOther, 1, 1, 210, 100, QStringLiteral("999"), {2024, 1, 1});
        // The program reads ledradb.gdb from this fixed sub-folder of the home path passed to
        // runCli.
        const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
        QDir().mkpath(app);
        ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
    }

    static inline const QString kFiler = QStringLiteral("100-0001");
    static inline const QString kOther = QStringLiteral("200-0002");
    QTemporaryDir home;
};

TEST_F(AccountsCliTest, RegisterPrintsRowsInRegisterOrderAndTheEndingBalance) {
    // Rows sort by date and then TRANSID, so the backdated transaction 2 comes first. The balance
    // keeps full precision and is rounded only when printed: -200.005, then 299.995 (shown as
    // 300.00), 300.095 (300.10), 240.095 (240.10), and -0.0049 (0.00).
    const CliRun cash = runCli({QStringLiteral("register"), kFiler, QStringLiteral("100")}, home.path());
    ASSERT_EQ(cash.status, 0) << cash.err.toStdString();
    EXPECT_EQ(cash.out, QStringLiteral("03/01/2024\t2\tACME PRINTING\t700\t\t200.01\t-200.01\n"
                                       "03/05/2024\t1\tSMITH, JOHN\t210\t500.00\t\t300.00\n"
                                       "03/05/2024\t3\tJOHN SMITH\t210\t0.10\t\t300.10\n"
                                       "03/07/2024\t5\tACME PRINTING\t400\t\t60.00\t240.10\n"
                                       "03/08/2024\t6\t\t320\t\t240.10\t0.00\n"
                                       "Ending Balance: 0.00\n"));

    const CliRun bills = runCli({QStringLiteral("register"), kFiler, QStringLiteral("400")}, home.path());
    EXPECT_EQ(bills.out, QStringLiteral("03/06/2024\t4\tACME PRINTING\t700\t100.00\t\t100.00\n"
                                        "03/07/2024\t5\tACME PRINTING\t100\t\t60.00\t40.00\n"
                                        "Ending Balance: 40.00\n"));

    // The filter hides rows; balances stay those of the whole account.
    const CliRun filtered = runCli({QStringLiteral("register"), kFiler, QStringLiteral("210"), QStringLiteral("--filter"),
                                    QStringLiteral("smith*")},
                                   home.path());
    // Only "SMITH, JOHN" matches smith*, so row 3 (JOHN SMITH) is hidden, yet its 0.10 still makes
    // the ending balance 500.10.
    EXPECT_EQ(filtered.out, QStringLiteral("03/05/2024\t1\tSMITH, JOHN\t100\t500.00\t\t500.00\n"
                                           "Ending Balance: 500.10\n"));
}

TEST_F(AccountsCliTest, AccountsPrintBalancesOfBalanceSheetAccounts) {
    const CliRun r = runCli({QStringLiteral("accounts"), kFiler}, home.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(), QStringLiteral("1\tTransferred Debt Counter-Account\tEquity\t0.00"));
    EXPECT_TRUE(lines.contains(QStringLiteral("100\tCash\tBank\t0.00")));  // -0.0049 gives 0.00, never -0.00
    // Here the Income and Expense accounts print with an empty balance column, while the Equity,
    // Bank and Accounts Payable accounts print one.
    EXPECT_TRUE(lines.contains(QStringLiteral("210\tContributions from Individuals\tIncome\t")));
    EXPECT_TRUE(lines.contains(QStringLiteral("320\tLoans Made by Committee\tBank\t240.10")));
    EXPECT_TRUE(lines.contains(QStringLiteral("400\tOperating Expenses on Credit\tAccounts Payable\t40.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("700\tAccounts Payable\tExpense\t")));
    EXPECT_EQ(lines.last(), QStringLiteral("812\tContributions to Party\tExpense\t"));
}

TEST_F(AccountsCliTest, WrongCommitteeAccountOrArgumentsFail) {
    struct Case {
        QStringList args;
        int status;
        const char* err;
    };
    // An unknown committee or account exits with 1 and malformed arguments exit with 2; in every
    // case nothing goes to standard output.
    const Case cases[] = {
        {{"accounts", "999-9999"}, 1, "There is no committee with filer ID \"999-9999\"."},
        {{"register", kFiler, "999"}, 1, "There is no account 999."},
        {{"register", kFiler, "cash"}, 2, "Usage: ledra-cli register FILERID ACCOUNT [--filter TEXT]"},
        {{"accounts"}, 2, "Usage: ledra-cli accounts FILERID"},
    };
    for (const Case& c : cases) {
        const CliRun r = runCli(c.args, home.path());
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

}  // namespace
