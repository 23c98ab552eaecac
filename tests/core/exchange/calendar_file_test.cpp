/*
 * Tests the tab-separated import and export of the periods and limits tables. The tests cover a
 * round trip into emptied tables, refusal of a whole file for one bad line with both tables left
 * as they were, and an imported calendar feeding the period lookup, the contribution cap and the
 * report period list. They also check the command line tool's list, import and export commands and
 * its exit statuses. The fixture's import helper writes the given bytes to a scratch file and
 * imports that file into the fixture's data module.
 */
#include <QDir>

#include "core/exchange/calendar_file.h"
#include "exchange_fixture.h"
#include "core/ledger/transaction_entry.h"
#include "core/limits/limit_rules.h"
#include "core/reports/report_selection.h"
#include "store/periods.h"
#include "support/cli_runner.h"

namespace {

using CalendarFile::Table;

// A made-up calendar of 2026 (the four quarters after the delivered periods of the cycle) and
// made-up caps of 2026, super PACs included, as a treasurer would type them in from the filing
// office's publication.
const QByteArray kPeriods2026 =
    "CYCLE\tPERIODID\tPERIODNAME\tBEGINDATE\tENDDATE\tBEGINFILINGDATE\tENDFILINGDATE\tSPECIALREPORT\r\n"
    "2026\t3\t2026 1st Quarter Report\t01/01/2026\t03/31/2026\t04/01/2026\t04/16/2026\tN\r\n"
    "2026\t4\t2026 2nd Quarter Report\t04/01/2026\t06/30/2026\t07/01/2026\t07/16/2026\tN\r\n"
    "2026\t5\t2026 3rd Quarter Report\t07/01/2026\t09/30/2026\t10/01/2026\t10/16/2026\tN\r\n"
    "2026\t6\t2026 4th Quarter Report\t10/01/2026\t12/31/2026\t01/01/2027\t01/16/2027\tN\r\n";
const QByteArray kLimits2026 =
    "CYCLE\tCONTRIBUTIONTYPE\tDESCRIPTION\tREVISEDDATE\tLOCALLIMIT\tSTATEWIDELIMIT\tSTATUTES\tLEGLIMIT\t"
    "CCECLEGLIMIT\tCCECSTATEWIDELIMIT\r\n"
    "2026\t1\tIndividual contribution to a candidate\t01/01/2026\t1000\t900\tTest statute 1\t800\t0\t0\r\n"
    "2026\t2\tPAC contribution to a candidate\t01/01/2026\t2000\t1900\tTest statute 2\t1800\t0\t0\r\n"
    "2026\t3\tSuper PAC contribution to a candidate\t01/01/2026\t3000\t2900\tTest statute 3\t2800\t0\t0\r\n";

class CalendarFileTest : public ExchangeTest {
protected:
    // Every call overwrites the same file, so looping cases never see an earlier case's bytes.
    CalendarFile::ImportResult import(Table table, const QByteArray& bytes) {
        const QString path = file(QStringLiteral("in.txt"));
        WriteBytes(path, bytes);
        return CalendarFile::Import(*dm, table, path);
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(CalendarFileTest, ExportThenImportIntoEmptyTablesGivesTheSameRows) {
    // A name outside ASCII travels in Windows-1252.
    PeriodRow special;
    special.cycle = 2028;
    special.periodId = 1;
    special.name = QStringLiteral("Año 2027 Pre-Election");
    special.beginDate = QDate(2027, 10, 1);
    special.endDate = QDate(2027, 10, 20);
    special.beginFilingDate = QDate(2027, 10, 21);
    special.endFilingDate = QDate(2027, 10, 29);
    special.specialReport = QStringLiteral("Y");
    SavePeriod(*dm, special);
    const QList<PeriodRow> periods = ReadPeriods(*dm);
    const QList<LimitRow> limits = ReadLimits(*dm);

    QString error;
    ASSERT_TRUE(CalendarFile::Export(*dm, Table::Periods, file(QStringLiteral("periods.txt")), &error)) << error.toStdString();
    ASSERT_TRUE(CalendarFile::Export(*dm, Table::Limits, file(QStringLiteral("limits.txt")), &error)) << error.toStdString();
    const QByteArray periodBytes = ReadBytes(file(QStringLiteral("periods.txt")));
    // The export starts with exactly the heading line of kPeriods2026, including its "\r\n"
    // ending.
    EXPECT_TRUE(periodBytes.startsWith(kPeriods2026.left(kPeriods2026.indexOf('\n') + 1)));
    // Rows already in the database are exported with mm/dd/yyyy dates, tab separators and CRLF
    // line ends. The limits line shows the database's own type 1 cap, whose values differ from
    // those in kLimits2026.
    EXPECT_TRUE(periodBytes.contains("\r\n2026\t99\t**Activity starting 7/1/2025\t07/01/2025\t12/31/2025\t01/01/2026\t01/20/2026\tN\r\n"));
    EXPECT_TRUE(periodBytes.contains("\r\n2028\t1\tA\xf1o 2027 Pre-Election\t10/01/2027\t10/20/2027\t10/21/2027\t10/29/2027\tY\r\n"));
    EXPECT_TRUE(ReadBytes(file(QStringLiteral("limits.txt")))
                    .contains("\r\n2026\t1\tIndividual contribution to a candidate\t01/01/2025\t6750\t5500\t"
                              "A.R.S. 16-905(A)(1)&(A)(2)&(B)(1)\t5500\t0\t0\r\n"));

    env.exec(QStringLiteral("DELETE FROM PERIODS"));
    env.exec(QStringLiteral("DELETE FROM LIMITS"));
    const CalendarFile::ImportResult p = CalendarFile::Import(*dm, Table::Periods, file(QStringLiteral("periods.txt")));
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    const CalendarFile::ImportResult l = CalendarFile::Import(*dm, Table::Limits, file(QStringLiteral("limits.txt")));
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(p.added, periods.size());
    EXPECT_EQ(l.added, limits.size());
    EXPECT_EQ(ReadPeriods(*dm), periods);
    EXPECT_EQ(ReadLimits(*dm), limits);
}

TEST_F(CalendarFileTest, ABadLineRefusesTheWholeFileAndSaysWhichLineAndWhy) {
    // The first line of kPeriods2026 including its "\r\n", so every case below starts with a valid
    // heading.
    const QByteArray heading = kPeriods2026.left(kPeriods2026.indexOf('\n') + 1);
    const QByteArray good = "2026\t3\t2026 1st Quarter Report\t01/01/2026\t03/31/2026\t04/01/2026\t04/16/2026\tN\r\n";
    struct Case {
        Table table;
        QByteArray bytes;
        const char* error;
    };
    const Case cases[] = {
        {Table::Periods, heading + good + "2026\t4\tQ2\t04/01/2026\t03/31/2026\t07/01/2026\t07/16/2026\tN\r\n",
         "Line 3: The period cannot end before it begins."},
        {Table::Periods, heading + good + "2027\t4\tQ2\t04/01/2026\t06/30/2026\t07/01/2026\t07/16/2026\tN\r\n",
         "Line 3: The cycle must be an even year, the year of the election (such as 2026)."},
        {Table::Periods, heading + good + "2026\t4\tQ2\t04/31/2026\t06/30/2026\t07/01/2026\t07/16/2026\tN\r\n",
         "Line 3: BEGINDATE \"04/31/2026\" is not a date (mm/dd/yyyy)."},
        {Table::Periods, heading + good + "2026\t4\tQ2\t04/01/2026\t06/30/2026\t07/01/2026\r\n",
         "Line 3: 6 values where the first line names 8 columns."},
        {Table::Periods, heading + good + "\r\n" + good, "Line 4: cycle 2026 period 3 is on line 2 already."},
        {Table::Periods, "CYCLE\tPERIODID\tPERIODNAME\r\n" + good,
         "Line 1: the first line must name the columns CYCLE, PERIODID, PERIODNAME, BEGINDATE, ENDDATE, "
         "BEGINFILINGDATE, ENDFILINGDATE, SPECIALREPORT, separated by tabs."},
        {Table::Limits, kLimits2026 + "2026\t4\tFamily\t01/01/2026\t1000.50\t0\tx\t0\t0\t0\r\n",
         "Line 5: The local cap must be a whole number of dollars, 0 or more."},
        {Table::Limits, kLimits2026 + "2026\tfour\tFamily\t01/01/2026\t1000\t0\tx\t0\t0\t0\r\n",
         "Line 5: CONTRIBUTIONTYPE \"four\" is not a whole number."},
    };
    const QList<PeriodRow> periods = ReadPeriods(*dm);
    const QList<LimitRow> limits = ReadLimits(*dm);
    // After each refused file both tables still equal the snapshot, so even the good rows before
    // the bad line are never written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const CalendarFile::ImportResult r = import(c.table, c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QString::fromLatin1(c.error));
        EXPECT_EQ(ReadPeriods(*dm), periods);
        EXPECT_EQ(ReadLimits(*dm), limits);
    }
}

TEST_F(CalendarFileTest, AnImportedCalendarCarriesA2026ContributionThroughPeriodCapAndReportSelection) {
    // A fixed clock keeps the date-dependent checks in this test independent of the real date.
    Clock::setFixed(QDateTime(QDate(2026, 6, 20), QTime(10, 0)));
    const CalendarFile::ImportResult p = import(Table::Periods, kPeriods2026);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    // An import that succeeds can still carry warnings, and this calendar must raise none.
    EXPECT_TRUE(p.warnings.isEmpty()) << p.warnings.join(QLatin1Char('\n')).toStdString();
    const CalendarFile::ImportResult l = import(Table::Limits, kLimits2026);
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(l.added, 1);  // the super PAC cap; the other two replace the delivered rows
    EXPECT_EQ(l.replaced, 2);

    // The period of 06/15/2026 becomes the current one.
    const std::pair<int, int> period = PeriodOfDate(*dm, QDate(2026, 6, 15));
    EXPECT_EQ(period, std::make_pair(2026, 4));
    // The found period is made current, and the period check and the over-limit warning are
    // switched on, so that both checks run during the saves below.
    dm->opt().CurrentCycle = period.first;
    dm->opt().CurrentPeriod = period.second;
    dm->opt().DisablePeriodCheck = false;
    dm->opt().DisableOverlimitWarning = false;
    addName(1, 1, QStringLiteral("DOE, JANE"), QStringLiteral("USER4 = 'IND'"));

    // $600 is under the imported $1,000 local cap, so this save goes through without a prompt.
    TransactionEntry first(*book, 0);
    first.row().nameId = 1;
    first.row().amount = Currency::fromDollars(600);
    first.row().transDate = QDate(2026, 6, 15);
    EXPECT_EQ(first.save(QStringLiteral("DOE, JANE")).status, TransactionEntry::SaveStatus::Saved)
        << env.prompter().texts().join(QLatin1Char('\n')).toStdString();

    // The local cap of 2026 is now $1,000: $401 more is $1 over it.
    env.prompter().clear();
    TransactionEntry second(*book, 0);
    second.row().nameId = 1;
    second.row().amount = Currency::fromDollars(401);
    second.row().transDate = QDate(2026, 6, 16);
    // $600 plus $401 is $1,001. The save is refused with exactly one prompt.
    EXPECT_EQ(second.save(QStringLiteral("DOE, JANE")).status, TransactionEntry::SaveStatus::Refused);
    ASSERT_EQ(env.prompter().texts().size(), 1);
    const QStringList lines = env.prompter().texts().constFirst().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Over limit contribution for Invididual Contributor DOE, JANE by $1.00"));
    EXPECT_EQ(lines.value(1), QStringLiteral("Cap that applies: $1,000.00"));
    // The most that can still be accepted is the $1,000 cap less the $600 already given, which is
    // $400. QStringList::value returns an empty string if the prompt has fewer lines, so the test
    // fails instead of crashing.
    EXPECT_EQ(lines.value(3), QStringLiteral("Most that can still be accepted: $400.00"));

    bool offered = false;
    // The flag is set only by the row for cycle 2026, period 4, and it is true only if that row
    // carries the imported name.
    for (const ReportPeriodRow& r : ReadReportPeriods(*dm))
        if (r.cycle == 2026 && r.periodId == 4) offered = r.name == QLatin1String("2026 2nd Quarter Report");
    EXPECT_TRUE(offered);
}

TEST_F(CalendarFileTest, LedraCliListsExportsAndImportsBothTables) {
    // Runs only when the environment variable names the command line tool to start.
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    QDir().mkpath(app);
    // The test database is copied into the directory layout under a temporary home, and runCli is
    // handed that home path for each run.
    ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));

    const QString in = home.filePath(QStringLiteral("periods.txt"));
    WriteBytes(in, kPeriods2026);
    const CliRun imported = runCli({QStringLiteral("periods"), QStringLiteral("import"), in}, home.path());
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // Standard output reports the counts, here four new periods and no replaced ones.
    EXPECT_EQ(imported.out, QStringLiteral("added: 4\nreplaced: 0\n"));

    const CliRun listed = runCli({QStringLiteral("periods"), QStringLiteral("list")}, home.path());
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("CYCLE\tPERIODID\tPERIODNAME\t")));
    // List output ends lines with "\n" only, unlike the "\r\n" of the import file.
    EXPECT_TRUE(listed.out.contains(
        QStringLiteral("\n2026\t6\t2026 4th Quarter Report\t10/01/2026\t12/31/2026\t01/01/2027\t01/16/2027\tN\n")));

    // A bad line: nothing written, the line and the reason on stderr.
    const QString bad = home.filePath(QStringLiteral("limits.txt"));
    // A negative local cap fails with the same message as a fractional one. Exit status 1 means
    // the file was refused.
    WriteBytes(bad, kLimits2026 + "2026\t4\tFamily\t01/01/2026\t-5\t0\tx\t0\t0\t0\r\n");
    const CliRun refused = runCli({QStringLiteral("limits"), QStringLiteral("import"), bad}, home.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Line 5: The local cap must be a whole number of dollars, 0 or more.")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Nothing was imported.")));
    const CliRun limits = runCli({QStringLiteral("limits"), QStringLiteral("list")}, home.path());
    // The super PAC row from the good lines of the refused file is absent, so the tool also writes
    // nothing when one line is bad.
    EXPECT_FALSE(limits.out.contains(QStringLiteral("Super PAC")));

    const QString out = home.filePath(QStringLiteral("out.txt"));
    const CliRun exported = runCli({QStringLiteral("limits"), QStringLiteral("export"), out}, home.path());
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(ReadBytes(out).startsWith("CYCLE\tCONTRIBUTIONTYPE\tDESCRIPTION\tREVISEDDATE\t"));

    // An import with no file argument exits with status 2, not the 1 of a refused file.
    const CliRun wrong = runCli({QStringLiteral("periods"), QStringLiteral("import")}, home.path());
    EXPECT_EQ(wrong.status, 2);
}
