/*
 * Tests the demo committee generator by restoring what it writes and checking the result.
 * WriteDemoCommittee writes a file using the column lists of the open database. RestoreBackupFile
 * loads it, SQL counts check its rows, and WriteBackupFile of the restored tables must reproduce
 * the file byte for byte, apart from the date field. Other tests check that the options alone fix
 * the bytes, that summaries of back-to-back periods carry equity over, and that the command-line
 * tool generates, restores and limit-checks such a file and rejects bad arguments. Each fixture
 * test gets a fresh TestEnv, database and temporary folder.
 */
#include "core/exchange/demo_committee.h"

#include <QDir>
#include <QSqlQuery>

#include "core/exchange/backup.h"
#include "exchange_fixture.h"
#include "core/reports/ledra_report.h"
#include "core/reports/report_dates.h"
#include "support/cli_runner.h"

namespace {

using BackupFormat::Column;

// Collects the column list of each table in BackupFormat::kTables, in that order, so the generated
// file carries exactly the columns that a restore and backup of this schema use.
QList<QList<Column>> columnsOf(Tdm& dm) {
    QList<QList<Column>> columns;
    for (const QString& table : BackupFormat::kTables) columns << BackupFormat::TableColumns(dm.db(), table);
    return columns;
}

// The file without its DATE field (the moment of writing).
QByteArray withoutDate(QByteArray bytes) {
    // Only the second line is cut: lineStart is just past the first '\n', lineEnd is the first
    // '\r' after it, and the span from the last tab before lineEnd up to lineEnd is removed, tab
    // included. For example, the second line "X\tY\tZ\r\n" becomes "X\tY\r\n". The bytes are taken
    // by value, so the caller's array is untouched.
    const qsizetype lineStart = bytes.indexOf('\n') + 1;
    const qsizetype lineEnd = bytes.indexOf('\r', lineStart);
    const qsizetype lastTab = bytes.lastIndexOf('\t', lineEnd);
    // Without a tab after the line start, the removal would cut into the previous line or remove
    // nothing useful, so the test fails here instead.
    EXPECT_GT(lastTab, lineStart);
    return bytes.remove(lastTab, lineEnd - lastTab);
}

class DemoCommitteeTest : public ::testing::Test {
protected:
    // dm points into env and stays valid only as long as the fixture object lives.
    void SetUp() override { dm = &env.openTdm(); }

    // The file goes into the test's temporary folder. A failed write is reported but the path is
    // still returned, so a later ReadBytes yields empty bytes, which the callers then assert
    // against.
    QString generate(const QString& name, const DemoCommitteeOptions& options) {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(WriteDemoCommittee(path, columnsOf(*dm), options, &error)) << error.toStdString();
        return path;
    }
    // Runs a one-value query through env; a NULL or non-numeric result counts as 0.
    int count(const QString& sql) { return env.value(sql).toInt(); }

    TestEnv env;
    Tdm* dm = nullptr;
    QTemporaryDir dir;
};

TEST_F(DemoCommitteeTest, RestoresAndBacksUpToTheSameBytes) {
    // The options are transactions, names and seed, in that order. The seed test changes only the
    // third field, and the counts below check the first two.
    const QString generated = generate(QStringLiteral("demo.lbk"), {3000, 300, 11});
    // On failure, the prompter's messages are printed so the reason of the refused restore is
    // visible.
    ASSERT_TRUE(RestoreBackupFile(*dm, generated)) << env.prompter().texts().join(QLatin1Char('\n')).toStdString();

    // Both committees, with every name and transaction asked for in the large one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '100-2024'")), 3000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = '100-2024'")), 300);
    // The second committee's size does not follow from the options, so only its presence is
    // checked.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '200-0002'")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = '200-0002'")), 0);
    // Follow-up rows point at an earlier row of their committee that they settle.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TRANSACT t WHERE t.MASTERTRANSID <> t.TRANSID AND NOT "
                                   "EXISTS (SELECT 1 FROM TRANSACT m WHERE m.FILERID = t.FILERID AND "
                                   "m.TRANSID = t.MASTERTRANSID AND m.TRANSID < t.TRANSID AND "
                                   "m.TRANSDATE <= t.TRANSDATE)")),
              0);
    // The mix: every settled kind is there (bill payments and credits, loan interest and
    // repayments, in-kind expenditures, debt payments, refunds).
    for (const auto& [from, to] : {std::pair{100, 400}, {700, 400}, {300, 420}, {100, 300}, {100, 510},
                                   {100, 630}, {100, 210}, {220, 100}, {200, 100}})
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE DEBITACCOUNTID = %1 AND "
                                       "CREDITACCOUNTID = %2").arg(from).arg(to)),
                  0)
            << from << " -> " << to;
    // Bills are flagged paid exactly when their payments and credits cover them.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM TRANSACT b WHERE b.DEBITACCOUNTID = 400 AND b.CREDITACCOUNTID = 700 "
                  "AND COALESCE(b.PAID, '') <> CASE WHEN NOT EXISTS (SELECT 1 FROM TRANSACT p WHERE p.FILERID = "
                  "b.FILERID AND p.MASTERTRANSID = b.TRANSID AND p.TRANSID <> b.TRANSID) THEN '' WHEN (SELECT "
                  "SUM(p.AMOUNT) FROM TRANSACT p WHERE p.FILERID = b.FILERID AND p.MASTERTRANSID = b.TRANSID AND "
                  "p.TRANSID <> b.TRANSID) >= b.AMOUNT - 0.001 THEN 'T' ELSE 'F' END")),
              0);

    // The comparison below shows that restore followed by backup loses, adds and reorders nothing.
    const QString backup = dir.filePath(QStringLiteral("backup.lbk"));
    // The tables alone: the generated file has no change history.
    ASSERT_TRUE(WriteBackupFile(*dm, backup, nullptr, false));
    const QByteArray original = ReadBytes(generated);
    const QByteArray written = ReadBytes(backup);
    // Two empty files would match trivially once the date field was stripped, so an empty
    // generated file stops the test here.
    ASSERT_FALSE(original.isEmpty());
    // Only the date field may differ between the two files.
    EXPECT_TRUE(withoutDate(original) == withoutDate(written)) << "the backup differs from the generated file";
}

TEST_F(DemoCommitteeTest, TheSameSeedGivesTheSameBytes) {
    // The files are compared whole, date field included, so two runs with equal options must give
    // identical bytes.
    const QByteArray first = ReadBytes(generate(QStringLiteral("a.lbk"), {500, 100, 3}));
    const QByteArray again = ReadBytes(generate(QStringLiteral("b.lbk"), {500, 100, 3}));
    const QByteArray other = ReadBytes(generate(QStringLiteral("c.lbk"), {500, 100, 4}));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first == again);
    // Changing only the seed must change the output.
    EXPECT_FALSE(first == other);
}

TEST_F(DemoCommitteeTest, ReportsOfConsecutivePeriodsCarryTheEquityOver) {
    // This test needs a restored demo database with a committee under kDemoFilerId.
    ASSERT_TRUE(RestoreBackupFile(*dm, generate(QStringLiteral("demo.lbk"), {2000, 300, 5})));
    const std::optional<ReportCommittee> committee = ReadReportCommittee(*dm, kDemoFilerId);
    ASSERT_TRUE(committee.has_value());
    // Each listed cycle is checked on its own.
    for (const int cycle : {2022, 2024}) {
        QSqlQuery q(dm->db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT PERIODID, BEGINDATE, ENDDATE FROM PERIODS WHERE CYCLE = %1 "
                                          "ORDER BY BEGINDATE").arg(cycle)));
        struct Period {
            int id;
            QDate begin, end;
        };
        QList<Period> periods;
        while (q.next()) periods.append({q.value(0).toInt(), q.value(1).toDate(), q.value(2).toDate()});
        // Every ordered pair of periods is tried; a pair counts only when the second begins the
        // day after the first ends.
        int pairs = 0;
        for (const Period& p : periods)
            for (const Period& next : periods) {
                if (next.begin != p.end.addDays(1)) continue;
                const ReportContextResult a = ReportContextForPeriod(*dm, *committee, cycle, p.id);
                const ReportContextResult b = ReportContextForPeriod(*dm, *committee, cycle, next.id);
                ASSERT_TRUE(a.ok() && b.ok()) << a.message.toStdString() << b.message.toStdString();
                // Periods whose reports start the cycle on different dates are not expected to
                // carry equity over, so such pairs are skipped.
                if (a.context.cycleStart != b.context.cycleStart) continue;
                const SummaryRecord first = TLedraReport(*dm, *committee, a.context).computeSummary();
                const SummaryRecord second = TLedraReport(*dm, *committee, b.context).computeSummary();
                EXPECT_EQ(first.equity[6].a.toPlainString().toStdString(), second.equity[1].a.toPlainString().toStdString())
                    << "line 7 of period " << p.id << " against 5b of period " << next.id << " in " << cycle;
                // A zero carried-over amount would make the equality above hold trivially.
                EXPECT_NE(first.equity[6].a, Currency());
                ++pairs;
            }
        // More than three qualifying pairs per cycle are required, so a generator producing few
        // adjoining periods fails.
        EXPECT_GT(pairs, 3) << cycle;
    }
}

TEST(GenerateCliTest, WritesAFileThatRestores) {
    // The tool is found through LEDRA_CLI; without that variable the test is skipped, not failed.
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("demo.lbk"));
    const CliRun made = runCli({QStringLiteral("generate"), file, QStringLiteral("--transactions"),
                                QStringLiteral("200"), QStringLiteral("--names"), QStringLiteral("40")},
                               home.path());
    // Each run uses the temporary folder as its home, so runs in this test share one database and
    // leave nothing behind.
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const CliRun restored = runCli({QStringLiteral("restore"), file, QStringLiteral("--yes")}, home.path());
    ASSERT_EQ(restored.status, 0) << restored.err.toStdString();
    // The restore reports the two committees of the generated file.
    EXPECT_EQ(restored.out, QStringLiteral("committees: 2\n"));

    // The committee-wide limit check runs on it; the heaviest giver of the made-up committee is
    // over the individual cap of the cycle.
    const CliRun checked = runCli({QStringLiteral("limit-check"), kDemoFilerId, QStringLiteral("--cycle"),
                                   QStringLiteral("2024")},
                                  home.path());
    // Finding violations still exits with status 0; the output, not the status, reports them.
    ASSERT_EQ(checked.status, 0) << checked.err.toStdString();
    EXPECT_TRUE(checked.out.startsWith(QStringLiteral("Checking individual contribution limits\n"
                                                      "Individual Contribution Limit Violation: ")))
        << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("Checking Super PAC contribution limits\n")));
    // A committee that is no candidate committee has no caps to check; a cycle without periods
    // is refused rather than reported clean.
    const CliRun notCandidate = runCli({QStringLiteral("limit-check"), kDemoSecondFilerId, QStringLiteral("--cycle"),
                                        QStringLiteral("2024")},
                                       home.path());
    // A committee that is not a candidate committee exits with 0 and a single explanatory line.
    EXPECT_EQ(notCandidate.status, 0);
    EXPECT_EQ(notCandidate.out, QStringLiteral("Limits are checked for candidate committees only.\n"));
    const CliRun noPeriods = runCli({QStringLiteral("limit-check"), kDemoFilerId, QStringLiteral("--cycle"),
                                     QStringLiteral("1990")},
                                    home.path());
    // A cycle with no periods exits with 2, prints nothing on standard output and explains itself
    // on the error stream.
    EXPECT_EQ(noPeriods.status, 2);
    EXPECT_TRUE(noPeriods.out.isEmpty()) << noPeriods.out.toStdString();
    EXPECT_TRUE(noPeriods.err.contains(QStringLiteral("No reporting periods exist for the cycle 1990."))) << noPeriods.err.toStdString();
    const CliRun unknown = runCli({QStringLiteral("limit-check"), QStringLiteral("999-9999")}, home.path());
    // An unknown filer ID exits with 1, unlike the argument errors, which exit with 2.
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("No committee with the filer ID 999-9999.")));

    struct Wrong {
        QStringList args;
        const char* says;
    };
    // Each case must exit with 2 and mention its `says` text on the error stream. The cases are a
    // missing --transactions, a non-numeric count, and fewer than 12 names.
    const Wrong wrong[] = {
        {{QStringLiteral("generate"), file, QStringLiteral("--names"), QStringLiteral("40")}, "--transactions"},
        {{QStringLiteral("generate"), file, QStringLiteral("--transactions"), QStringLiteral("x"),
          QStringLiteral("--names"), QStringLiteral("40")},
         "takes a number"},
        {{QStringLiteral("generate"), file, QStringLiteral("--transactions"), QStringLiteral("10"),
          QStringLiteral("--names"), QStringLiteral("3")},
         "at least 12 names"},
    };
    for (const Wrong& w : wrong) {
        const CliRun run = runCli(w.args, home.path());
        EXPECT_EQ(run.status, 2) << w.says;
        EXPECT_TRUE(run.err.contains(QLatin1String(w.says))) << run.err.toStdString();
    }
}

}  // namespace
