/*
 * Runs the reconcile command of the command-line program against a fixed set of books and a fixed
 * OFX statement, then checks the text it prints and the exit status it returns. SetUp builds the
 * books in a fixture database and copies it into a fresh temporary home under Quorvane/Ledra7. It
 * also writes the statement file next to it. reconcile() fixes the statement and its date and
 * varies only the balance and --finish. The tests then run it in sequence, so each call sees what
 * the earlier ones did or did not write to that copy.
 */
#include <QDir>

#include "exchange_fixture.h"
#include "support/cli_runner.h"

namespace {

// A committee whose cash account holds a deposit of two contributions, two checks and a payment;
// the bank's OFX statement shows the deposit, one check and a fee the books do not have.
class ReconcileCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test here starts the command-line program, so a run without LEDRA_CLI set is
        // skipped instead of failing.
        if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
        TestEnv env;
        env.addCommittee(kFiler, QStringLiteral("SMITH FOR MAYOR"));
        env.addName(kFiler, 1, 1, QStringLiteral("DOE, JANE"));
        // Rows 1 and 2 are the two contributions: 250 + 150.50 = 400.50, the statement's deposit
        // line. Rows 3 and 4 are the 300 and 80 paid out by check, which the report shows as
        // negative amounts.
        env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("250"), QDate(2025, 3, 10));
        env.addTransaction(kFiler, 2, 1, 210, 100, QStringLiteral("150.50"), QDate(2025, 3, 10));
        env.addTransaction(kFiler, 3, 1, 100, 700, QStringLiteral("300"), QDate(2025, 3, 12));
        env.addTransaction(kFiler, 4, 1, 100, 700, QStringLiteral("80"), QDate(2025, 3, 14));
        // Giving both contributions one deposit batch lets a single statement line of 400.50 match
        // the pair. That is how 4 rows yield only "Matched: 2".
        env.exec(QStringLiteral("UPDATE TRANSACT SET DEPOSITBATCH = 'D-1' WHERE TRANSID IN (1, 2)"));
        // Check number 1001 meets the statement's CHECKNUM 1001. Row 4's 1002 has no statement
        // line, so it stays listed as a row without one.
        env.exec(QStringLiteral("UPDATE TRANSACT SET REFNO = '1001' WHERE TRANSID = 3"));
        env.exec(QStringLiteral("UPDATE TRANSACT SET REFNO = '1002' WHERE TRANSID = 4"));
        QDir().mkpath(home.filePath(QStringLiteral("Quorvane/Ledra7")));
        // The program is run with home as its home folder, so the books must sit at this path
        // inside it before any call.
        ASSERT_TRUE(QFile::copy(env.databasePath(), home.filePath(QStringLiteral("Quorvane/Ledra7/ledradb.gdb"))));
        // The statement holds a deposit of 400.50 on 03/11, check 1001 for -300.00 on 03/18 and a
        // -5.00 fee on 03/31. Each line ends in CR LF.
        WriteBytes(statement(), "OFXHEADER:100\r\n<OFX><BANKTRANLIST>\r\n"
                                "<STMTTRN><DTPOSTED>20250311<TRNAMT>400.50<FITID>1<NAME>DEPOSIT\r\n"
                                "<STMTTRN><DTPOSTED>20250318<TRNAMT>-300.00<FITID>2<CHECKNUM>1001<NAME>CHECK\r\n"
                                "<STMTTRN><DTPOSTED>20250331<TRNAMT>-5.00<FITID>3<NAME>SERVICE FEE\r\n"
                                "</BANKTRANLIST></OFX>\r\n");
    }
    QString statement() const { return home.filePath(QStringLiteral("march.ofx")); }
    // Every call uses the statement date 03/31/2025 and the given balance text. Only with finish
    // set does it pass --finish, the one form that may write to the books.
    CliRun reconcile(const QString& balance, bool finish) {
        QStringList args{QStringLiteral("reconcile"), kFiler, QStringLiteral("--statement"), statement(),
                         QStringLiteral("--date"), QStringLiteral("03/31/2025"), QStringLiteral("--balance"), balance};
        if (finish) args << QStringLiteral("--finish");
        return runCli(args, home.path());
    }

    static inline const QString kFiler = QStringLiteral("100-0001");
    // A new temporary home is made for each test and deleted after it, so every test starts with
    // all four rows uncleared.
    QTemporaryDir home;
};

TEST_F(ReconcileCliTest, PrintsTheMatchAndFinishesOnlyAtZero) {
    const QString report = QStringLiteral(
        "Matched: 2\n"
        "Statement lines without a row: 1\n"
        "  03/31/2025  -5.00  SERVICE FEE\n"
        "Rows without a statement line: 1\n"
        "  4  03/14/2025  -80.00\n");
    // 400.50 - 300 cleared against a statement of 95.50: the fee is not in the books.
    const CliRun look = reconcile(QStringLiteral("95.50"), false);
    ASSERT_EQ(look.status, 0) << look.err.toStdString();
    // The difference is the statement balance less the cleared total: 95.50 - (400.50 - 300.00) =
    // -5.00, the fee the books lack.
    EXPECT_EQ(look.out, report + QStringLiteral("Difference: -5.00\n"));

    // Asking to finish while the difference is -5.00 must fail with status 1 and leave the books
    // unchanged.
    const CliRun refused = reconcile(QStringLiteral("95.50"), true);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.trimmed(), QStringLiteral("Error: The difference is not 0.00: nothing was written."));

    // Nothing was written: the same items are still uncleared, and with the fee's balance it finishes.
    const CliRun done = reconcile(QStringLiteral("100.50"), true);
    // With a balance of 100.50 the difference is 100.50 - 100.50 = 0.00. The deposit line and
    // check 1001 are cleared, counted as 2 items.
    ASSERT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_EQ(done.out, report + QStringLiteral("Difference: 0.00\nReconciled: 2 items cleared\n"));

    // The next statement opens at 100.50 and sees only check 1002.
    const CliRun after = reconcile(QStringLiteral("100.50"), false);
    ASSERT_EQ(after.status, 0) << after.err.toStdString();
    // The three cleared rows no longer match, so all three statement lines are listed again. The
    // difference is 0.00 because the cleared total now opens at 100.50.
    EXPECT_EQ(after.out, QStringLiteral("Matched: 0\nStatement lines without a row: 3\n"
                                        "  03/11/2025  400.50  DEPOSIT\n"
                                        "  03/18/2025  -300.00  check 1001  CHECK\n"
                                        "  03/31/2025  -5.00  SERVICE FEE\n"
                                        "Rows without a statement line: 1\n"
                                        "  4  03/14/2025  -80.00\n"
                                        "Difference: 0.00\n"));
}

TEST_F(ReconcileCliTest, WrongCallsAndBadFilesWriteNothing) {
    WriteBytes(home.filePath(QStringLiteral("bad.csv")), "Date,Amount\n03/01/2025,abc\n");
    struct Case {
        QStringList args;
        int status;
        const char* error;
    };
    const QString date = QStringLiteral("03/31/2025");
    const Case cases[] = {
        {{QStringLiteral("reconcile"), kFiler, QStringLiteral("--statement"), statement(), QStringLiteral("--balance"),
          QStringLiteral("1")},
         2, "Give the statement date with --date mm/dd/yyyy."},
        {{QStringLiteral("reconcile"), kFiler, QStringLiteral("--statement"), statement(), QStringLiteral("--date"),
          QStringLiteral("3/31/25"), QStringLiteral("--balance"), QStringLiteral("1")},
         2, "The date \"3/31/25\" is not a date written mm/dd/yyyy."},
        {{QStringLiteral("reconcile"), kFiler, QStringLiteral("--statement"), statement(), QStringLiteral("--date"),
          date, QStringLiteral("--balance"), QStringLiteral("1.005")},
         2, "The balance \"1.005\" is not an amount in dollars and cents."},
        {{QStringLiteral("reconcile"), kFiler, QStringLiteral("--statement"), home.filePath(QStringLiteral("bad.csv")),
          QStringLiteral("--date"), date, QStringLiteral("--balance"), QStringLiteral("1")},
         1, "Line 2: \"abc\" is not an amount"},
        {{QStringLiteral("reconcile"), QStringLiteral("999-9999"), QStringLiteral("--statement"), statement(),
          QStringLiteral("--date"), date, QStringLiteral("--balance"), QStringLiteral("1"), QStringLiteral("--finish")},
         1, "No committee with the filer ID 999-9999."},
    };
    for (const Case& c : cases) {
        const CliRun r = runCli(c.args, home.path());
        EXPECT_EQ(r.status, c.status) << c.error;
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("Error: ") + QString::fromLatin1(c.error))) << r.err.toStdString();
        // No failing call may print a report, not even part of one.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // Still every item uncleared.
    const CliRun look = reconcile(QStringLiteral("95.50"), false);
    // If any failing call, above all the one with --finish, had cleared something, fewer than 2
    // matches would remain.
    EXPECT_TRUE(look.out.startsWith(QStringLiteral("Matched: 2\n"))) << look.out.toStdString();
}

}  // namespace
