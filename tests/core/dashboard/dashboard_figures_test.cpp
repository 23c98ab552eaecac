#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <algorithm>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <ostream>

#include "core/dashboard/dashboard_figures.h"
#include "core/ledger/account_register.h"
#include "core/limits/limits.h"
#include "core/reports/filed_reports.h"
#include "core/reports/ledra_report.h"
#include "store/opt_data.h"
#include "support/cli_runner.h"
#include "support/test_env.h"

inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.toPlainString().toStdString(); }

namespace {

Currency money(const char* text) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), &c)) << text;
    return c;
}

// A candidate committee in a cycle of its own (2030) with three quarters and a cumulative report
// over them, caps of $1,000 for individuals and $2,000 for PACs, and rows that put cash below
// zero, leave the second quarter empty, bring contributors to and over their caps and leave a
// bill partly paid.
class DashboardFixture : public ::testing::Test {
protected:
    static inline const QString kFiler = QStringLiteral("100-0001");
    static constexpr int kCycle = 2030;
    enum Name { kAlice = 1, kBob, kCarol, kPac, kVendor, kFamily, kDave };

    void SetUp() override {
        env.addCommittee(kFiler, QStringLiteral("SMITH FOR MAYOR"), 1);
        // Another committee's rows must not count.
        env.addCommittee(QStringLiteral("200-0002"), QStringLiteral("OTHER COMMITTEE"), 1);
        period(1, "2029 1st Quarter Report", "01/01/2029", "03/31/2029", "04/01/2029", "04/16/2029");
        period(2, "2029 2nd Quarter Report", "04/01/2029", "06/30/2029", "07/01/2029", "07/16/2029");
        period(3, "2029 3rd Quarter Report", "07/01/2029", "09/30/2029", "10/01/2029", "10/16/2029");
        period(4, "2029 Cumulative Report", "01/01/2029", "09/30/2029", "10/01/2029", "10/16/2029");
        period(5, "**Old calendar row", "01/01/2029", "01/31/2029", "02/01/2029", "02/10/2029");
        env.exec(QStringLiteral("INSERT INTO LIMITS VALUES (2030, 1, 'Individual', '01/01/2029', 1000, 2000, 'S', "
                                "1000, 0, 0)"));
        env.exec(QStringLiteral("INSERT INTO LIMITS VALUES (2030, 2, 'PAC', '01/01/2029', 2000, 4000, 'S', 2000, 0, "
                                "0)"));
        env.addName(kFiler, kAlice, 1, QStringLiteral("ALICE"), QStringLiteral("IND"));
        env.addName(kFiler, kBob, 1, QStringLiteral("BOB"), QStringLiteral("IND"));
        env.addName(kFiler, kCarol, 1, QStringLiteral("CAROL"), QStringLiteral("IND"));
        env.addName(kFiler, kPac, 2, QStringLiteral("PAC ONE"), QStringLiteral("PAC"));
        env.addName(kFiler, kVendor, 4, QStringLiteral("PRINT SHOP"));
        env.addName(kFiler, kFamily, 1, QStringLiteral("FAMILY"), QStringLiteral("FAM"));
        env.addName(kFiler, kDave, 1, QStringLiteral("DAVE"), QStringLiteral("IND"));
        row(1, kAlice, 210, 100, "1000", {2029, 2, 1});  // exactly at the cap
        row(2, kBob, 210, 100, "950", {2029, 2, 10});
        row(3, kBob, 100, 210, "50", {2029, 3, 1});  // refund: 900 left, a tenth of the cap from it
        row(4, kCarol, 210, 100, "1200", {2029, 3, 5});
        row(5, kPac, 220, 100, "500", {2029, 3, 10});
        row(6, kFamily, 210, 100, "5000", {2029, 3, 12});
        row(7, kVendor, 100, 410, "9000", {2029, 3, 20});  // cash falls to -400.00
        row(8, kVendor, 400, 700, "300", {2029, 3, 25});   // a bill
        row(9, kVendor, 100, 400, "100", {2029, 7, 5}, 8);  // part of it paid
        row(10, kVendor, 400, 700, "200", {2029, 7, 10});
        row(11, kVendor, 100, 400, "200", {2029, 7, 20}, 10);  // paid in full
        row(12, kPac, 220, 100, "1500", {2029, 8, 1});       // the PAC reaches its cap
        row(13, kDave, 210, 100, "899.99", {2029, 8, 2});    // a cent more than a tenth left
        row(14, kAlice, 210, 100, "0.10", {2028, 12, 31});   // before the cycle: cash only
        env.addTransaction(QStringLiteral("200-0002"), 1, 1, 210, 100, QStringLiteral("777"), QDate(2029, 2, 1));
        env.openTdm();
        env.dm().opt().CurrentCycle = kCycle;
    }

    void period(int id, const char* name, const char* begin, const char* end, const char* fileFrom,
                const char* fileUntil) {
        env.exec(QStringLiteral("INSERT INTO PERIODS VALUES (%1, %2, '%3', '%4', '%5', '%6', '%7', 'N')")
                     .arg(kCycle)
                     .arg(id)
                     .arg(QString::fromLatin1(name), QString::fromLatin1(begin), QString::fromLatin1(end),
                          QString::fromLatin1(fileFrom), QString::fromLatin1(fileUntil)));
    }
    void row(int id, int nameId, int from, int to, const char* amount, const QDate& date, int master = 0) {
        env.addTransaction(kFiler, id, nameId, from, to, QString::fromLatin1(amount), date, master);
    }

    Book book() { return Book(env.dm(), kFiler); }
    DashboardFigures figures(const QDate& today) { return ReadDashboardFigures(book(), kCycle, today); }

    TLedraReport report(const QDate& begin, const QDate& end) {
        std::optional<ReportCommittee> c = ReadReportCommittee(env.dm(), kFiler);
        EXPECT_TRUE(c.has_value());
        ReportContext ctx;
        ctx.cycleStart = QDate(2029, 1, 1);
        ctx.periodBegin = begin;
        ctx.periodEnd = end;
        TLedraReport r(env.dm(), c.value_or(ReportCommittee{}), ctx);
        r.prepare();
        return r;
    }

    TestEnv env;
};

// Cash by day is the cash register's running balance at the end of each day, before the cycle's
// first row included, below zero too; cash now is the balance after the last row up to today.
TEST_F(DashboardFixture, CashByDayFollowsTheCashRegister) {
    const QDate today(2029, 7, 31);
    const DashboardFigures f = figures(today);
    const AccountRegister reg = ReadAccountRegister(book(), 100);
    ASSERT_EQ(f.cash.size(), QDate(2029, 1, 1).daysTo(today) + 1);
    EXPECT_EQ(f.cash.first().day, QDate(2029, 1, 1));
    EXPECT_EQ(f.cash.last().day, today);
    const auto registerBalance = [&reg](const QDate& day) {
        Currency balance;
        for (const RegisterRow& r : reg.rows)
            if (r.transDate <= day) balance = r.runningBalance;
        return balance;
    };
    bool sawNegative = false;
    for (const CashDay& d : f.cash) {
        EXPECT_EQ(d.balance, registerBalance(d.day)) << d.day.toString(Qt::ISODate).toStdString();
        sawNegative = sawNegative || d.balance < Currency();
    }
    EXPECT_TRUE(sawNegative);
    EXPECT_EQ(f.cash.at(QDate(2029, 1, 1).daysTo(QDate(2029, 3, 20))).balance, money("-399.90"));
    EXPECT_EQ(f.cashNow, registerBalance(today));
    EXPECT_EQ(f.cashNow, money("-699.90"));

    // After the cycle the line stops at its last day; cash now still counts every row up to today.
    const DashboardFigures later = figures(QDate(2031, 1, 1));
    EXPECT_EQ(later.cash.last().day, QDate(2029, 9, 30));
    EXPECT_EQ(later.cashNow, reg.endingBalance);
}

// Each period's receipts and disbursements are the report's totals for its dates (a refund of a
// contribution lessens the receipts, as on the report), and what they leave is what the cash
// register moved over those dates; the empty quarter shows zeros; the cumulative report and the
// hidden row are no bars of their own.
TEST_F(DashboardFixture, PeriodTotalsAgreeWithTheReportAndTheRegister) {
    const DashboardFigures f = figures(QDate(2029, 7, 31));
    ASSERT_EQ(f.periods.size(), 3);
    const AccountRegister reg = ReadAccountRegister(book(), 100);
    for (const PeriodFigures& p : f.periods) {
        SCOPED_TRACE(p.period.name.toStdString());
        TLedraReport r = report(p.period.beginDate, p.period.endDate);
        EXPECT_EQ(p.receipts, r.summary().equity[2].a);
        EXPECT_EQ(p.disbursements, r.summary().equity[5].a);
        Currency deposits, payments;
        for (const RegisterRow& row : reg.rows) {
            if (!p.period.holds(row.transDate)) continue;
            if (row.inColumn) deposits += row.amount;
            else payments += row.amount;
        }
        EXPECT_EQ(p.receipts - p.disbursements, deposits - payments);
    }
    EXPECT_EQ(f.periods.at(0).receipts, money("8600"));
    EXPECT_EQ(f.periods.at(0).disbursements, money("9000"));
    EXPECT_EQ(f.periods.at(1).receipts, Currency());
    EXPECT_EQ(f.periods.at(1).disbursements, Currency());
    EXPECT_EQ(f.periods.at(2).receipts, money("2399.99"));
    EXPECT_EQ(f.periods.at(2).disbursements, money("300"));
    EXPECT_EQ(f.currentPeriod, 2);
}

// The largest contributors with the limit check's totals and caps; a family member is not
// checked; at the cap is near, not over; a tenth of the cap left is near, a cent more is not.
TEST_F(DashboardFixture, ContributorsCarryTheLimitChecksTotalsAndCaps) {
    const DashboardFigures f = figures(QDate(2029, 7, 31));
    ASSERT_TRUE(f.capsApply);
    QList<int> order;
    for (const ContributorFigures& c : f.topContributors) {
        order << c.nameId;
        const LimitStanding s = ContributorStanding(book(), c.contributorClass, c.nameId);
        EXPECT_EQ(c.total, s.given) << c.name.toStdString();
        ASSERT_TRUE(c.cap.has_value());
        EXPECT_EQ(*c.cap, s.cap) << c.name.toStdString();
    }
    EXPECT_EQ(order, (QList<int>{kPac, kCarol, kAlice, kBob, kDave}));

    struct Case {
        int nameId;
        bool near;
        bool over;
        const char* left;
    };
    const Case cases[] = {
        {kCarol, false, true, "-200"}, {kAlice, true, false, "0"},   {kPac, true, false, "0"},
        {kBob, true, false, "100"},    {kDave, false, false, "100.01"},
    };
    for (const Case& c : cases) {
        const auto it = std::find_if(f.topContributors.begin(), f.topContributors.end(),
                                     [&c](const ContributorFigures& x) { return x.nameId == c.nameId; });
        ASSERT_NE(it, f.topContributors.end());
        EXPECT_EQ(it->nearCap(), c.near) << it->name.toStdString();
        EXPECT_EQ(it->overCap(), c.over) << it->name.toStdString();
        EXPECT_EQ(*it->capLeft(), money(c.left)) << it->name.toStdString();
    }
    QList<int> flagged;
    for (const ContributorFigures& c : f.nearOrOverCap) flagged << c.nameId;
    EXPECT_EQ(flagged, (QList<int>{kCarol, kPac, kAlice, kBob}));
}

// A committee whose contributions have no caps shows its contributors without them.
TEST_F(DashboardFixture, OtherCommitteesHaveNoCaps) {
    env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 2 WHERE FILERID = '100-0001'"));
    const DashboardFigures f = figures(QDate(2029, 7, 31));
    EXPECT_FALSE(f.capsApply);
    ASSERT_FALSE(f.topContributors.isEmpty());
    for (const ContributorFigures& c : f.topContributors) EXPECT_FALSE(c.cap.has_value());
    EXPECT_TRUE(f.nearOrOverCap.isEmpty());
}

// The bills owed are the report's outstanding bills To Date for a report ending that day; the
// oldest is the earliest bill with something left.
TEST_F(DashboardFixture, OutstandingBillsAgreeWithTheReport) {
    struct Case {
        QDate day;
        const char* outstanding;
        int unpaid;
    };
    for (const Case& c : {Case{{2029, 3, 24}, "0", 0}, Case{{2029, 7, 1}, "300", 1}, Case{{2029, 7, 12}, "400", 2},
                          Case{{2029, 7, 31}, "200", 1}}) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const DashboardFigures f = figures(c.day);
        EXPECT_EQ(f.bills.outstanding, money(c.outstanding));
        EXPECT_EQ(f.bills.outstanding, report(QDate(2029, 1, 1), c.day).summary().disbursements[13].b);
        EXPECT_EQ(f.bills.unpaidCount, c.unpaid);
        EXPECT_EQ(f.bills.hasOldest, c.unpaid > 0);
        if (c.unpaid > 0) {
            EXPECT_EQ(f.bills.oldestTransId, 8);
            EXPECT_EQ(f.bills.oldestDate, QDate(2029, 3, 25));
            EXPECT_EQ(f.bills.oldestName, QStringLiteral("PRINT SHOP"));
        }
    }
}

// The next deadline around a filing window's first and last day: the window is open through the
// day before ENDFILINGDATE; a week or less left is urgent; rows hidden from the reports and
// cumulative reports filed with the same window come after the period they sum up.
TEST_F(DashboardFixture, NextDeadlineAroundTheFilingWindow) {
    struct Case {
        QDate today;
        int periodId;  // 0: none
        int daysLeft;
        bool open;
        bool urgent;
    };
    const Case cases[] = {
        {{2029, 1, 15}, 1, 90, false, false},  // the hidden row's window is skipped
        {{2029, 3, 31}, 1, 15, false, false},  // the day before the window opens
        {{2029, 4, 1}, 1, 14, true, false},    // its first day
        {{2029, 4, 8}, 1, 7, true, true},      // a week left
        {{2029, 4, 15}, 1, 0, true, true},     // its last day
        {{2029, 4, 16}, 2, 90, false, false},  // ENDFILINGDATE: closed, the next period
        {{2029, 10, 15}, 3, 0, true, true},
        {{2029, 10, 16}, 0, 0, false, false},  // nothing left in the calendar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const FilingDeadline d = figures(c.today).deadline;
        EXPECT_EQ(d.found, c.periodId != 0);
        if (!d.found) continue;
        EXPECT_EQ(d.period.cycle, kCycle);
        EXPECT_EQ(d.period.periodId, c.periodId);
        EXPECT_EQ(d.lastFilingDay, d.period.endFilingDate.addDays(-1));
        EXPECT_EQ(d.daysLeft, c.daysLeft);
        EXPECT_EQ(d.filingOpen, c.open);
        EXPECT_EQ(d.urgent(), c.urgent);
        EXPECT_EQ(d.filed, std::optional<bool>(false));
    }
}

// A period whose report the filing service accepted is no longer the next deadline; a custom
// report over the same dates is no filing of the period.
TEST_F(DashboardFixture, AcceptedFilingMovesTheDeadlineOn) {
    const QDate today(2029, 4, 8);
    TLedraReport custom = report(QDate(2029, 1, 1), QDate(2029, 3, 31));
    RecordFiling(env.dm(), custom, QStringLiteral("C-1"), QDateTime(QDate(2029, 4, 2), QTime(9, 0)));
    EXPECT_EQ(figures(today).deadline.period.periodId, 1);

    std::optional<ReportCommittee> c = ReadReportCommittee(env.dm(), kFiler);
    ASSERT_TRUE(c.has_value());
    ReportContext ctx;
    ctx.cycleStart = QDate(2029, 1, 1);
    ctx.periodBegin = QDate(2029, 1, 1);
    ctx.periodEnd = QDate(2029, 3, 31);
    ctx.cycle = kCycle;
    ctx.periodId = 1;
    TLedraReport q1(env.dm(), *c, ctx);
    q1.prepare();
    RecordFiling(env.dm(), q1, QStringLiteral("R-1"), QDateTime(QDate(2029, 4, 3), QTime(9, 0)));
    const FilingDeadline d = figures(today).deadline;
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.period.periodId, 2);
    EXPECT_EQ(d.filed, std::optional<bool>(false));
    EXPECT_EQ(HasAcceptedFiling(book(), kCycle, 1), std::optional<bool>(true));
}

// A cycle without periods has no line and no bars, and the cycle chosen falls back to the one
// holding today.
TEST_F(DashboardFixture, CycleWithoutPeriods) {
    const DashboardFigures f = ReadDashboardFigures(book(), 2040, QDate(2029, 7, 31));
    EXPECT_TRUE(f.cash.isEmpty());
    EXPECT_TRUE(f.periods.isEmpty());
    EXPECT_TRUE(f.topContributors.isEmpty());
    EXPECT_EQ(f.cashNow, money("-699.90"));
    EXPECT_EQ(DashboardCycle(env.dm(), 2040, QDate(2029, 7, 31)), kCycle);
    EXPECT_EQ(DashboardCycle(env.dm(), kCycle, QDate(2020, 1, 1)), kCycle);
}

// ledra-cli prints the same figures, and draws the window into a PNG of the size asked for;
// a wrong size is refused and writes nothing.
TEST_F(DashboardFixture, CommandLinePrintsAndDraws) {
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    const DashboardFigures f = figures(QDate(2029, 7, 31));
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    QDir().mkpath(app);
    env.closeTdm();
    ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
    const QStringList base = {QStringLiteral("dashboard"), kFiler, QStringLiteral("--cycle"),
                              QStringLiteral("2030"), QStringLiteral("--date"), QStringLiteral("07/31/2029")};
    const CliRun printed = runCli(base, home.path());
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.out, DashboardFiguresText(f));
    EXPECT_TRUE(printed.out.contains(QStringLiteral("cash_now: -699.90\n")));
    EXPECT_TRUE(printed.out.contains(QStringLiteral("next_deadline: 10/15/2029 3 2029 3rd Quarter Report\n")));
    EXPECT_TRUE(printed.out.contains(QStringLiteral("days_left: 76\n")));

    const QString png = home.filePath(QStringLiteral("d.png"));
    const CliRun drawn = runCli(base + QStringList{QStringLiteral("--png"), png, QStringLiteral("--width"),
                                                   QStringLiteral("900"), QStringLiteral("--height"),
                                                   QStringLiteral("600")},
                                home.path());
    ASSERT_EQ(drawn.status, 0) << drawn.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(900, 600));
    // Charts are drawn, not an empty window: many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);

    const QString refused = home.filePath(QStringLiteral("refused.png"));
    for (const QString& width : {QStringLiteral("abc"), QStringLiteral("5"), QStringLiteral("100000")}) {
        const CliRun bad = runCli(base + QStringList{QStringLiteral("--png"), refused, QStringLiteral("--width"), width},
                                  home.path());
        EXPECT_EQ(bad.status, 2) << width.toStdString();
        EXPECT_FALSE(QFile::exists(refused));
    }
    const CliRun unknown = runCli({QStringLiteral("dashboard"), QStringLiteral("999-9999")}, home.path());
    EXPECT_EQ(unknown.status, 1);
}

}  // namespace
