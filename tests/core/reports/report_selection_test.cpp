/*
 * Tests how a reporting period is chosen and how a prepared report is rendered to a PDF file. The
 * selection tests read the period table of the test environment and check its order and hidden
 * rows, the row the list opens on for a given day, the checks on a custom report, the custom dates
 * taken from a period, the candidate election years, and a cycle without periods. The rendering
 * tests write into a temporary folder. They check the written file, the single error shown through
 * the prompter when rendering fails, and that a cancel leaves no file in the folder.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "store/periods.h"
#include "platform/clock.h"
#include "core/reports/report_dates.h"
#include "core/reports/report_fixture.h"
#include "core/reports/report_layout.h"
#include "core/reports/report_output.h"
#include "core/reports/report_selection.h"

namespace {

class Selection : public ReportFixture {};

// Returns the index of the row with that cycle and period id, or -1, so a test can assert that a
// period is absent.
int rowOf(const QList<ReportPeriodRow>& rows, int cycle, int periodId) {
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].cycle == cycle && rows[i].periodId == periodId) return i;
    return -1;
}

TEST_F(Selection, PeriodListLeavesOutHiddenPeriodsAndFollowsTheFilingDates) {
    const QList<ReportPeriodRow> rows = ReadReportPeriods(env.dm());
    ASSERT_FALSE(rows.isEmpty());
    for (int i = 0; i < rows.size(); ++i) {
        // Names starting with "**" mark periods that must not be listed.
        EXPECT_FALSE(rows[i].name.startsWith(QLatin1String("**"))) << rows[i].name.toStdString();
        if (i > 0) {
            // Neighbouring rows must not go backwards in beginFilingDate; equal dates are allowed.
            EXPECT_LE(rows[i - 1].beginFilingDate, rows[i].beginFilingDate);
        }
    }
    // Cycle 2026 period 99 must not be listed.
    EXPECT_EQ(rowOf(rows, 2026, 99), -1);
    const ReportPeriodRow& q2 = rows[rowOf(rows, 2024, 7)];
    EXPECT_EQ(q2.name, QStringLiteral("2024 2nd Quarter Report"));
    EXPECT_EQ(q2.endDate, QDate(2024, 6, 30));
    EXPECT_EQ(q2.lastFilingDay(), QDate(2024, 7, 15));
    EXPECT_TRUE(rows[rowOf(rows, 2018, 6)].isSpecial());
    EXPECT_FALSE(q2.isSpecial());
}

// The list opens on the period most recently ended before today's.
TEST_F(Selection, InitialRowFollowsTodaysPeriod) {
    Tdm& dm = env.dm();
    const QList<ReportPeriodRow> rows = ReadReportPeriods(dm);
    // The first row must be the one PeriodOfDate finds for its own begin date, or the last case
    // below could not hold.
    const std::pair<int, int> first = PeriodOfDate(dm, rows.first().beginDate);
    ASSERT_EQ(rowOf(rows, first.first, first.second), 0) << "the first listed period holds its first day";
    struct Case {
        QDate today;
        int cycle, periodId;  // the period the list stands on
    };
    const ReportPeriodRow& last = rows.last();
    for (const Case& c : {Case{QDate(2024, 5, 15), 2024, 6},   // in the 2nd quarter: the 1st quarter
                          // In the 2019 4th quarter and in the candidates' 2019-2021 period: the look-up
                          // takes the one begun first, listed after the 2021 pre-election report.
                          Case{QDate(2019, 10, 5), 2022, 12},
                          Case{QDate(2040, 1, 1), last.cycle, last.periodId},  // in no period: the last
                          Case{rows.first().beginDate, rows.first().cycle, rows.first().periodId}}) {
        // Each case passes its own day as today, so the result does not depend on the clock.
        const int row = InitialReportPeriodRow(dm, rows, c.today);
        ASSERT_GE(row, 0);
        EXPECT_EQ(rows[row].cycle, c.cycle) << c.today.toString().toStdString();
        EXPECT_EQ(rows[row].periodId, c.periodId) << c.today.toString().toStdString();
    }
    // With an empty row list the lookup has no row to return and gives -1.
    EXPECT_EQ(InitialReportPeriodRow({}, 2024, 7), -1);
}

// The checks run in a fixed order: a blank or all-space description first, then the cycle start
// against the period begin, then the begin against the end. Both date failures are reported on the
// PeriodBegin field. A cycle start equal to the begin passes, as the first case shows. A begin
// equal to the end fails, as in (d, d, d).
TEST_F(Selection, CustomReportChecksInOrder) {
    const QDate d(2024, 4, 1);
    struct Case {
        QDate cycleStart, begin, end;
        const char* description;
        CustomReportCheck::Field field;
        const char* message;
    };
    for (const Case& c : {
             Case{d, d, d.addDays(1), "Spring", CustomReportCheck::None, ""},
             Case{d.addDays(-90), d, d.addDays(30), "x", CustomReportCheck::None, ""},
             Case{d, d, d.addDays(1), "   ", CustomReportCheck::Description, "Filing Period Description is required."},
             // The description is checked first, whatever the dates.
             Case{d.addDays(5), d, d, "", CustomReportCheck::Description, "Filing Period Description is required."},
             Case{d.addDays(1), d, d.addDays(5), "x", CustomReportCheck::PeriodBegin,
                  "Cycle Start Date must be less than Period Start Date."},
             Case{d, d, d, "x", CustomReportCheck::PeriodBegin, "Period Start Date must be less than Period End Date."},
             Case{d, d, d.addDays(-1), "x", CustomReportCheck::PeriodBegin,
                  "Period Start Date must be less than Period End Date."},
         }) {
        // The expected message is also the failure text, so a failing case names itself.
        const CustomReportCheck r = CheckCustomReport(c.cycleStart, c.begin, c.end, QString::fromLatin1(c.description));
        EXPECT_EQ(r.field, c.field) << c.message;
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
    }
}

TEST_F(Selection, CustomDatesFromAPeriodKeepItsLastDay) {
    const QList<ReportPeriodRow> rows = ReadReportPeriods(env.dm());
    // For period 2024/7 the cycle start comes from the database as 2021-01-01, and the end stays
    // the period's own end, 2024-06-30.
    const CustomReportDates d = CustomDatesFromPeriod(env.dm(), rows[rowOf(rows, 2024, 7)]);
    EXPECT_EQ(d.cycleStart, QDate(2021, 1, 1));
    EXPECT_EQ(d.periodBegin, QDate(2024, 4, 1));
    EXPECT_EQ(d.periodEnd, QDate(2024, 6, 30));
}

// Years run from 2010 to four years past the latest cycle in the table, so 2026 gives 2030. Odd
// years such as 2011 are not listed.
TEST_F(Selection, ElectionYearsReachFourYearsPastTheLatestCycle) {
    QList<int> years = CandidateElectionYears(env.dm());
    EXPECT_EQ(years.first(), 2010);
    EXPECT_EQ(years.last(), 2030);  // the latest cycle is 2026
    EXPECT_TRUE(years.contains(2026));
    EXPECT_FALSE(years.contains(2011));
    // A period in cycle 2028 becomes the latest cycle, so the last year moves to 2028 + 4 = 2032.
    env.exec(QStringLiteral("INSERT INTO PERIODS (CYCLE, PERIODID, PERIODNAME, BEGINDATE, ENDDATE, BEGINFILINGDATE, "
                            "ENDFILINGDATE, SPECIALREPORT) VALUES (2028, 1, '2027 1st Quarter Report', '01/01/2027', "
                            "'03/31/2027', '04/01/2027', '04/16/2027', 'N')"));
    EXPECT_EQ(CandidateElectionYears(env.dm()).last(), 2032);
}

// A candidate of 2008 in a 2-year office reports from cycle 2008, which has no periods: said so
// instead of reporting from no date.
TEST_F(Selection, DerivedCycleWithoutPeriodsIsSaidSo) {
    // A type 1 committee, unlike the fixture's two type 2 committees.
    env.addCommittee(QStringLiteral("300-0003"), QStringLiteral("LEE FOR MAYOR"), 1);
    const ReportCommittee c = *ReadReportCommittee(env.dm(), QStringLiteral("300-0003"));
    // Election year 2008 with a 2-year term leads to cycle 2008. That cycle has no periods, so
    // NoCycleStart is returned with a message naming the cycle.
    const ReportContextResult r = ReportContextForPeriod(env.dm(), c, 2024, 7, YearAndTerm{2008, 2});
    EXPECT_EQ(r.status, ReportContextResult::NoCycleStart);
    EXPECT_EQ(r.message, QStringLiteral("No reporting periods exist for the election cycle 2008."));
}

// --- rendering to a file -----------------------------------------------------------------------

class RenderToFile : public ReportFixture {
protected:
    // Each test gets its own temporary folder.
    QTemporaryDir dir;
};

TEST_F(RenderToFile, WritesTheReportAndReportsFailures) {
    name(1, 4, QStringLiteral("ACME PRINTING"));
    row(1, 100, 400, "125.00", QDate(2024, 5, 2));
    const TLedraReport r = report();
    const QString path = dir.filePath(QStringLiteral("100-0001_20240702140500.PDF"));
    // The file name carries the filer id and a time stamp; rendering must succeed and show no
    // message.
    ASSERT_TRUE(RenderReportToFile(env.dm(), r, path, env.prompter()));
    EXPECT_GT(QFileInfo(path).size(), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes "%PDF-".
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_TRUE(env.prompter().messages().isEmpty());

    // A folder that is not there: no file, the reason shown, false.
    const QString missing = dir.filePath(QStringLiteral("nowhere/report.pdf"));
    // Same prepared report, but the path is under a folder that does not exist.
    EXPECT_FALSE(RenderReportToFile(env.dm(), r, missing, env.prompter()));
    EXPECT_FALSE(QFileInfo::exists(missing));
    ASSERT_EQ(env.prompter().messages().size(), 1);
    EXPECT_EQ(env.prompter().messages()[0].kind, Prompter::Kind::Error);
    EXPECT_TRUE(env.prompter().messages()[0].text.startsWith(QLatin1String("Excection generating report. ")));
    // The message must be longer than its fixed opening, so a reason follows it.
    EXPECT_GT(env.prompter().messages()[0].text.size(), QStringLiteral("Excection generating report. ").size());
}

// Cancelled while generating or while writing: no file at all, not even one of an earlier run.
TEST_F(RenderToFile, CancelLeavesNoFile) {
    name(1, 4, QStringLiteral("ACME PRINTING"));
    // 80 rows, dated April 1 plus id % 80 days (ids 1 to 79 give days 1 to 79, id 80 gives day 0),
    // so the report reaches the page steps that the stops below need.
    for (int id = 1; id <= 80; ++id) row(id, 100, 400, "10.00", QDate(2024, 4, 1).addDays(id % 80));
    const TLedraReport r = report();
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    // One run is cancelled while page 2 is generated, the other while page 3 is printed.
    for (const QString& stopAt : {GeneratingPageText(2), PrintingPageText(3)}) {
        // A stale file is written first, so the check below also shows that a cancel removes the
        // file of an earlier run.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stale");
        old.close();
        env.prompter().clear();
        // Keeps every step and stops at `stopAt`.
        struct Stopping : ProgressSink {
            QString stopAt;
            QStringList seen;
            void setStep(const QString& text) override { seen << text; }
            // Answers true only while the last step set is stopAt, so the run stops at exactly
            // that step.
            bool cancelRequested() override { return seen.last() == stopAt; }
        } progress;
        progress.stopAt = stopAt;
        // Kept as a reference so the steps can be read after the call returns.
        const QStringList& seen = progress.seen;
        EXPECT_FALSE(RenderReportToFile(env.dm(), r, path, env.prompter(), &progress));
        EXPECT_FALSE(QFileInfo::exists(path)) << stopAt.toStdString();
        EXPECT_EQ(seen.last(), stopAt);
        EXPECT_EQ(seen.first(), GeneratingPageText(1));
        ASSERT_EQ(env.prompter().messages().size(), 1);
        EXPECT_TRUE(env.prompter().messages()[0].text.startsWith(QLatin1String("Excection generating report. ")));
        // The folder must hold no file at all, so neither a partial file nor a temporary one is
        // left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
}

}  // namespace
