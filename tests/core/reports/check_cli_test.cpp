/*
 * Runs the command-line program on a copy of a test database holding one PAC with one named
 * contributor and one receipt in the quarter, and checks the exit status, standard output and
 * standard error. The check command takes a filer and either --period with cycle and period or
 * --custom with three dates. It prints tab-separated findings followed by a count of errors and
 * warnings; the filings command lists recorded filings. Each call to cli closes the test database,
 * so a test that needs it again must reopen it with openTdm.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/reports/filed_reports.h"
#include "core/reports/ledra_report.h"
#include "support/cli_runner.h"
#include "support/test_env.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// ledra-cli check and filings on a PAC with a second quarter of 2024 (cycle 2024, period 7).
class CheckCliTest : public ::testing::Test {
protected:
    static inline const QString kFiler = QStringLiteral("100-0001");

    void SetUp() override {
        // The tests need the program's path in this environment variable; without it they are
        // skipped rather than failed.
        if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
        env.addCommittee(kFiler, QStringLiteral("FRIENDS OF THE PARK"), 2);
        env.addName(kFiler, 1, 1, QStringLiteral("DOE, JANE"), QStringLiteral("IND"));
        env.exec(QStringLiteral("UPDATE NAMELIST SET OCCUPATION = 'TEACHER', EMPLOYER = 'TUSD'"));
        env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("150"), QDate(2024, 4, 2));
    }

    // Runs ledra-cli on a copy of the database as it is now.
    CliRun cli(const QStringList& args) {
        // The database is closed before it is copied; FilingsListsWhatWasFiled reopens it with
        // openTdm after calling cli.
        env.closeTdm();
        const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
        QDir().mkpath(app);
        // QFile::copy does not overwrite an existing file, so the copy from an earlier call is
        // removed first.
        QFile::remove(app + QStringLiteral("/ledradb.gdb"));
        EXPECT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
        // The program runs with the temporary directory as its home and reads the copy placed
        // under it.
        return runCli(args, home.path());
    }

    TestEnv env;
    QTemporaryDir home;
};

TEST_F(CheckCliTest, WrongArgumentsGiveStatusTwo) {
    // The cases are a missing filer, a missing --period, --period with only a cycle, --period and
    // --custom together, an unknown option, and filings without a filer.
    const QList<QStringList> cases = {
        {QStringLiteral("check")},
        {QStringLiteral("check"), kFiler},
        {QStringLiteral("check"), kFiler, QStringLiteral("--period"), QStringLiteral("2024")},
        {QStringLiteral("check"), kFiler, QStringLiteral("--period"), QStringLiteral("2024"), QStringLiteral("7"),
         QStringLiteral("--custom"), QStringLiteral("01/01/2023"), QStringLiteral("04/01/2024"),
         QStringLiteral("06/30/2024")},
        {QStringLiteral("check"), kFiler, QStringLiteral("--period"), QStringLiteral("2024"), QStringLiteral("7"),
         QStringLiteral("--verbose")},
        {QStringLiteral("filings")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QLatin1String("Usage: ledra-cli"))) << run.err.toStdString();
    }
}

TEST_F(CheckCliTest, ACleanReportAndOneWithErrors) {
    CliRun run = cli({QStringLiteral("check"), kFiler, QStringLiteral("--period"), QStringLiteral("2024"),
                      QStringLiteral("7")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Errors: 0, warnings: 0\n"));

    // A vendor without a city paid in the quarter, more than the cash there was.
    env.addName(kFiler, 2, 4, QStringLiteral("PRINT SHOP"));
    env.exec(QStringLiteral("UPDATE NAMELIST SET CITY = '' WHERE NAMEID = 2"));
    env.addTransaction(kFiler, 2, 2, 100, 700, QStringLiteral("200"), QDate(2024, 5, 1));
    run = cli({QStringLiteral("check"), kFiler, QStringLiteral("--custom"), QStringLiteral("01/01/2023"),
               QStringLiteral("04/01/2024"), QStringLiteral("06/30/2024")});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    // Each finding is a code, a severity, a reference to a name (N:) or a transaction (T:) id, and
    // the message. Cash falls from the 150 received to 150 - 200 = -50 on the day of the payment.
    // With one error the status is 1.
    EXPECT_EQ(run.out,
              QStringLiteral("ADDRESS\terror\tN:2\tPRINT SHOP is listed on schedule D-1 without city. Enter the whole "
                             "address in the name window.\n"
                             "CASH\twarning\tT:2\tCash on hand falls to -$50.00 on 05/01/2024. A receipt is likely "
                             "missing: enter the receipts dated on or before that day.\n"
                             "Errors: 1, warnings: 1\n"));

    run = cli({QStringLiteral("check"), QStringLiteral("999-9999"), QStringLiteral("--period"), QStringLiteral("2024"),
               QStringLiteral("7")});
    // An unknown filer also gives status 1 and names the filer on standard error.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("999-9999")));
}

TEST_F(CheckCliTest, FilingsListsWhatWasFiled) {
    CliRun run = cli({QStringLiteral("filings"), kFiler});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // With no filing recorded yet, the command succeeds and prints nothing.
    EXPECT_TRUE(run.out.isEmpty());

    Tdm& dm = env.openTdm();
    const std::optional<ReportCommittee> c = ReadReportCommittee(dm, kFiler);
    ASSERT_TRUE(c.has_value());
    ReportContext ctx;
    ctx.cycleStart = QDate(2023, 1, 1);
    ctx.periodBegin = QDate(2024, 4, 1);
    ctx.periodEnd = QDate(2024, 6, 30);
    ctx.cycle = 2024;
    ctx.periodId = 7;
    ctx.reportName = QStringLiteral("2024 2nd Quarter Report");
    TLedraReport report(dm, *c, ctx);
    report.prepare();
    RecordFiling(dm, report, QStringLiteral("R-5"), QDateTime(QDate(2024, 7, 3), QTime(14, 5, 9)));
    ctx.custom = true;
    // A custom report has no cycle or period, so its filing shows the date range instead of
    // cycle/period, and the empty string given in place of R-5 is listed as a dash.
    ctx.cycle = ctx.periodId = 0;
    ctx.reportName = QStringLiteral("Spring Report");
    TLedraReport custom(dm, *c, ctx);
    custom.prepare();
    RecordFiling(dm, custom, QString(), QDateTime(QDate(2024, 7, 4), QTime(8, 0)));

    run = cli({QStringLiteral("filings"), kFiler});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("07/03/2024 14:05:09\t2024/7\tR-5\t$150.00\t2024 2nd Quarter Report\n"
                                      "07/04/2024 08:00:00\t04/01/2024-06/30/2024\t-\t$150.00\tSpring Report\n"));
}

}  // namespace
