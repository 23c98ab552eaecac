/*
 * Checks the figures of the prepared report (summary lines, schedules and their rows) and the
 * dates a report covers, all built from NAMELIST and TRANSACT rows added through ReportFixture. A
 * row is given an id, a from and a to number, an amount as text and a date, then optionally a name
 * id, the id of an earlier row it settles, a memo and a filer. report() prepares a TLedraReport
 * for the fixture's period. The summary arrays are indexed from zero, so receipts[k] is line
 * R(k+1), as EachLineIsTheTotalOfTheSchedulesItNames shows. On each line .a holds the period and
 * .b runs from the cycle start to the period end.
 */
#include <QRandomGenerator>

#include "core/reports/report_dates.h"
#include "core/reports/report_fixture.h"
#include "core/reports/report_schedules.h"

namespace {

using Figures = ReportFixture;

TEST_F(Figures, CommitteeWithoutRowsHasOnlyZeroesAndNoSchedules) {
    // Another committee's row leaves every amount of this committee zero, and no schedule is made.
    row(1, 210, 100, "75.00", kBegin, 1, 0, QString(), kOther);  // another committee's row
    const TLedraReport r = report();
    for (const auto& [field, value] : r.summary().amounts()) EXPECT_TRUE(value.isZero()) << field.toStdString();
    EXPECT_TRUE(r.schedules().isEmpty());
}

// Where the period and the cycle begin and end.
TEST_F(Figures, RowsCountByDateWindow) {
    name(1, 1, QStringLiteral("DOE, JANE"));
    row(1, 210, 100, "10.00", kEnd);                        // last day: A and B
    row(2, 210, 100, "20.00", kEnd.addDays(1));             // day after: nowhere
    row(3, 210, 100, "40.00", kBegin);                      // first day: A and B
    row(4, 210, 100, "80.00", kBegin.addDays(-1));          // before the period: B, and beginning equity
    row(5, 210, 100, "160.00", kCycleStart);                // first day of the cycle: B
    row(6, 210, 100, "320.00", kCycleStart.addDays(-1));    // before the cycle: surplus line 5a only
    const TLedraReport r = report();
    const SummaryRecord& s = r.summary();
    EXPECT_EQ(s.receipts[0].a, money("50.00"));
    EXPECT_EQ(s.receipts[0].b, money("290.00"));
    EXPECT_EQ(s.equity[0].b, money("320.00"));   // 5a
    EXPECT_EQ(s.equity[1].a, money("560.00"));   // 5b: 320 + 80 + 160
    EXPECT_EQ(s.equity[6].a, money("610.00"));   // 7
    // A-2 lists the two period rows by date, the first day before the last.
    EXPECT_EQ(ids(schedule(r, QStringLiteral("A-2"))), (QList<int>{3, 1}));
    // New Balance: what Jane gave from the cycle start up to and including the row.
    const PreparedSchedule* a2 = schedule(r, QStringLiteral("A-2"));
    ASSERT_TRUE(a2);
    // Row 3 on the first day has 160 + 80 + 40 = 280, and row 1 on the last day adds 10 for 290;
    // the row before the cycle start is left out.
    EXPECT_EQ(a2->rows[0].balance, money("280.00"));
    EXPECT_EQ(a2->rows[1].balance, money("290.00"));
    EXPECT_EQ(a2->total, money("50.00"));
}

TEST_F(Figures, SameDayRefundLowersContributionsNotTheNewBalance) {
    name(1, 1, QStringLiteral("DOE, JANE"));
    const QDate day(2024, 5, 10);
    row(1, 210, 100, "100.00", day);
    row(2, 100, 210, "30.00", day);
    row(3, 210, 100, "0.00", day);  // never listed
    const TLedraReport r = report();
    const SummaryRecord& s = r.summary();
    // The refund of 30 goes to R4 and lowers the net R5 to 100 - 30 = 70, which is also R11.
    EXPECT_EQ(s.receipts[3].a, money("30.00"));
    EXPECT_EQ(s.receipts[4].a, money("70.00"));
    EXPECT_EQ(s.receipts[10].a, money("70.00"));
    EXPECT_EQ(ids(schedule(r, QStringLiteral("F-4"))), QList<int>{2});
    const PreparedSchedule* a2 = schedule(r, QStringLiteral("A-2"));
    ASSERT_TRUE(a2);
    ASSERT_EQ(ids(a2), QList<int>{1});
    // The A-2 balance stays at 100: the same-day refund listed on F-4 is not subtracted, and F-4
    // rows carry no balance.
    EXPECT_EQ(a2->rows[0].balance, money("100.00"));
    EXPECT_FALSE(schedule(r, QStringLiteral("F-4"))->rows[0].balance.has_value());
}

// A bill of an earlier period, paid in part before the period, credited and paid (under another
// vendor's name) inside it; the bills around it show when a bill leaves the schedule.
TEST_F(Figures, OutstandingBillsAndTheirSettlements) {
    name(1, 4, QStringLiteral("ACME PRINTING"));
    name(2, 4, QStringLiteral("BETA SIGNS"));
    const QDate before(2024, 2, 1);
    row(10, 400, 700, "500.00", before, 1);
    row(11, 100, 400, "200.00", before.addDays(5), 1, 10);
    row(12, 700, 400, "100.00", QDate(2024, 5, 1), 1, 10);
    row(13, 100, 400, "50.00", QDate(2024, 5, 2), 2, 10);
    row(20, 400, 700, "100.30", QDate(2024, 5, 3), 2);  // paid off by two payments inside the period
    row(21, 100, 400, "50.10", QDate(2024, 5, 4), 2, 20);
    row(22, 100, 400, "50.20", QDate(2024, 5, 5), 2, 20);
    row(30, 400, 700, "80.00", QDate(2024, 6, 1), 2);   // paid after the period: still owed
    row(31, 100, 400, "80.00", kEnd.addDays(1), 2, 30);
    row(40, 400, 700, "60.00", kEnd.addDays(1), 2);     // billed after the period
    const TLedraReport r = report();
    const PreparedSchedule* f3 = schedule(r, QStringLiteral("F-3"));
    ASSERT_TRUE(f3);
    // Bill 20, 100.30 paid by 50.10 + 50.20 in the period, leaves the schedule. Bill 40 is billed
    // after the period and is not listed. Bill 30, paid only after the period, stays.
    ASSERT_EQ(ids(f3), (QList<int>{10, 30}));
    const F3Row& bill = f3->f3Rows[0];
    // Bill 10 is 500 billed less 200 paid before the period, so 300 is carried. Inside the period
    // a credit of 100 and a payment of 50 give payments of 150 and a balance of 150. The payment
    // made under the second vendor's name still settles bill 10.
    EXPECT_EQ(bill.priorBalance, money("300.00"));
    EXPECT_EQ(bill.thisPeriod, money("0.00"));
    EXPECT_EQ(bill.payments, money("150.00"));
    EXPECT_EQ(bill.balance, money("150.00"));
    EXPECT_EQ(f3->f3Rows[1].thisPeriod, money("80.00"));
    // 230 is the 150 still owed on bill 10 plus the 80 on bill 30.
    EXPECT_EQ(f3->total, money("230.00"));
    EXPECT_EQ(r.summary().disbursements[13].a, money("80.00"));   // bills of the period still owed
    EXPECT_EQ(r.summary().disbursements[13].b, money("230.00"));  // every bill still owed
    // Payments are cash operating expenses; vendor credits move no cash.
    EXPECT_EQ(r.summary().disbursements[0].a, money("150.30"));
}

// A row stored with a time of day is listed under its day, on the schedules and on F-3.
TEST_F(Figures, RowsWithATimeOfDayKeepTheirDay) {
    name(1, 1, QStringLiteral("DOE, JANE"));
    name(2, 4, QStringLiteral("ACME PRINTING"));
    row(1, 210, 100, "10.00", kEnd);
    row(10, 400, 700, "500.00", QDate(2024, 3, 15), 2);        // billed before the period
    row(11, 100, 400, "200.00", kBegin.addDays(-1), 2, 10);    // paid the day before it
    row(12, 100, 400, "50.00", kBegin, 2, 10);                 // paid on its first day
    // Overwrites TRANSDATE with the same days at late or early hours, so rows at the period bounds
    // carry a time of day.
    for (const auto& [id, stamp] : {std::pair{1, "06/30/2024 23:30:00"}, std::pair{10, "03/15/2024 23:59:00"},
                                    std::pair{11, "03/31/2024 22:00:00"}, std::pair{12, "04/01/2024 00:30:00"}})
        env.exec(QStringLiteral("UPDATE TRANSACT SET TRANSDATE = '%1' WHERE TRANSID = %2").arg(QLatin1String(stamp)).arg(id));
    const TLedraReport r = report();
    const PreparedSchedule* a2 = schedule(r, QStringLiteral("A-2"));
    ASSERT_TRUE(a2);
    ASSERT_EQ(ids(a2), QList<int>{1});
    // The row stamped late on the last day stays in A-2, and its transDate is reported as the bare
    // day.
    EXPECT_EQ(a2->rows[0].transDate, kEnd);
    const PreparedSchedule* f3 = schedule(r, QStringLiteral("F-3"));
    ASSERT_TRUE(f3);
    ASSERT_EQ(ids(f3), QList<int>{10});
    EXPECT_EQ(f3->f3Rows[0].transDate, QDate(2024, 3, 15));
    EXPECT_EQ(f3->f3Rows[0].thisPeriod, money("0.00"));
    // The payment late on the day before the period counts as prior, 500 - 200 = 300; the one just
    // after midnight on the first day is this period's 50, leaving 250.
    EXPECT_EQ(f3->f3Rows[0].priorBalance, money("300.00"));
    EXPECT_EQ(f3->f3Rows[0].payments, money("50.00"));
    EXPECT_EQ(f3->f3Rows[0].balance, money("250.00"));
}

TEST_F(Figures, InKindReceivedAndSpentLeaveEquityUnchanged) {
    name(1, 4, QStringLiteral("CAFE ROMA"));
    row(1, 500, 100, "250.00", QDate(2024, 5, 1));
    row(2, 100, 510, "250.00", QDate(2024, 5, 1));
    const TLedraReport r = report();
    const SummaryRecord& s = r.summary();
    EXPECT_EQ(s.receipts[6].a, money("250.00"));
    EXPECT_EQ(s.disbursements[12].a, money("250.00"));
    EXPECT_TRUE(s.equity[6].a.isZero());
    const PreparedSchedule* e = schedule(r, QStringLiteral("E"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->contributionsTotal, money("250.00"));
    EXPECT_EQ(e->expendituresTotal, money("250.00"));
    // The last line of each E block marks which side the row is on.
    EXPECT_EQ(e->rows[0].addressML.last(), QStringLiteral("CONTRIBUTION"));
    EXPECT_EQ(e->rows[1].addressML.last(), QStringLiteral("EXPENDITURE"));
}

TEST_F(Figures, LoanWithInterestAndRepayment) {
    name(1, 3, QStringLiteral("FIRST BANK"));
    row(1, 300, 100, "1000.00", QDate(2024, 4, 2));
    row(2, 300, 420, "50.00", QDate(2024, 5, 2), 1, 1);  // interest accrued: no cash moves
    row(3, 100, 300, "400.00", QDate(2024, 6, 2), 1, 1);
    const TLedraReport r = report();
    const SummaryRecord& s = r.summary();
    EXPECT_EQ(s.receipts[5].a, money("1050.00"));
    EXPECT_EQ(s.disbursements[4].a, money("400.00"));
    EXPECT_EQ(s.equity[6].a, money("650.00"));
    const PreparedSchedule* c1 = schedule(r, QStringLiteral("C-1"));
    ASSERT_TRUE(c1);
    ASSERT_EQ(ids(c1), (QList<int>{1, 2}));
    // The C-1 balance after the interest row is loan plus interest, 1050; the repayment goes to
    // D-5, not C-1.
    EXPECT_EQ(c1->rows[1].balance, money("1050.00"));
    EXPECT_EQ(ids(schedule(r, QStringLiteral("D-5"))), QList<int>{3});
}

// Surplus of a previous campaign and debts of a previous committee: carried, not received.
TEST_F(Figures, SurplusAndDebtOfEarlierCommittees) {
    name(1, 5, QStringLiteral("OLD COMMITTEE"));
    row(1, 620, 100, "500.00", QDate(2024, 5, 1));
    row(2, 630, 1, "1000.00", QDate(2020, 3, 1));  // a debt taken over in an earlier cycle
    row(3, 100, 630, "400.00", QDate(2024, 5, 2), 1, 2);
    const TLedraReport r = report();
    const SummaryRecord& s = r.summary();
    // The surplus of 500 is carried into 5a and 5b rather than received on R11. The debt of 1000
    // taken over less the 400 paid gives 600 on 6a, with the 400 on D9 and schedule D-7.
    EXPECT_EQ(s.equity[0].b, money("500.00"));  // 5a
    EXPECT_EQ(s.equity[1].a, money("500.00"));  // 5b
    EXPECT_TRUE(s.receipts[10].a.isZero());
    EXPECT_EQ(s.equity[4].b, money("600.00"));  // 6a
    EXPECT_EQ(s.disbursements[8].a, money("400.00"));
    EXPECT_EQ(ids(schedule(r, QStringLiteral("D-7"))), QList<int>{3});
    // The next period begins with the surplus, less the payment.
    const TLedraReport next = report(kCycleStart, QDate(2024, 7, 1), QDate(2024, 7, 13));
    EXPECT_EQ(next.summary().equity[1].a, money("100.00"));
    EXPECT_EQ(next.summary().equity[1].a, s.equity[6].b);
    // beginningEquity equals each report's 5b: 500 here, because the surplus counts in the period
    // it is entered in, and 100 in the next.
    EXPECT_EQ(r.beginningEquity(), money("500.00"));
    EXPECT_EQ(next.beginningEquity(), money("100.00"));
}

TEST_F(Figures, RefundFromACommitteeIsAnOffset) {
    name(1, 6, QStringLiteral("VOTERS PAC"));
    row(1, 100, 811, "300.00", QDate(2024, 1, 5));
    row(2, 811, 100, "100.00", QDate(2024, 5, 5), 1, 1);
    const TLedraReport r = report();
    EXPECT_EQ(r.summary().disbursements[10].a, money("100.00"));
    EXPECT_EQ(r.summary().disbursements[11].a, money("-100.00"));
    EXPECT_EQ(ids(schedule(r, QStringLiteral("D-3B"))), QList<int>{2});
    EXPECT_EQ(r.summary().equity[6].a, r.summary().equity[6].b);
}

TEST_F(Figures, CommitteesWithTheSameNumbersNeverMix) {
    name(1, 1, QStringLiteral("DOE, JANE"));
    // The other committee reuses name id 1 and row ids 1 to 3; only our 10 shows, in R1's cycle
    // column, in the A-2 balance and on the one schedule.
    name(1, 1, QStringLiteral("ROE, RICHARD"), kOther);
    row(1, 210, 100, "10.00", QDate(2024, 5, 1));
    row(1, 210, 100, "999.00", QDate(2024, 5, 1), 1, 0, QString(), kOther);
    row(2, 210, 100, "999.00", QDate(2023, 5, 1), 1, 0, QString(), kOther);
    row(3, 400, 700, "999.00", QDate(2024, 5, 1), 1, 0, QString(), kOther);
    const TLedraReport r = report();
    EXPECT_EQ(r.summary().receipts[0].b, money("10.00"));
    // The other committee's unpaid bill is not counted in D14.
    EXPECT_TRUE(r.summary().disbursements[13].b.isZero());
    const PreparedSchedule* a2 = schedule(r, QStringLiteral("A-2"));
    ASSERT_TRUE(a2);
    EXPECT_EQ(a2->rows[0].balance, money("10.00"));
    EXPECT_EQ(a2->rows[0].addressML.first(), QStringLiteral("DOE, JANE"));
    EXPECT_EQ(r.schedules().size(), 1);
}

TEST_F(Figures, LineBlocksOfTheSchedules) {
    name(1, 1, QStringLiteral("DOE, JANE"));
    // Gives name 1 a nine-digit zip and a second address line, both of which show in its A-2
    // block.
    env.exec(QStringLiteral("UPDATE NAMELIST SET ZIP = '85701-0001', ADDRESS2 = 'APT 4' WHERE NAMEID = 1"));
    name(2, 6, QStringLiteral("VOTERS PAC"));
    name(3, 1, QStringLiteral("SMITH, ANN"));
    env.exec(QStringLiteral("UPDATE NAMELIST SET OCCUPATION = 'TEACHER', EMPLOYER = 'TUSD' WHERE NAMEID = 3"));
    name(4, 2, QStringLiteral("LEE, SAM"));
    // Name 4 gets an office and a year, which the candidate lines of the D-3 block use.
    env.exec(QStringLiteral("UPDATE NAMELIST SET OFFICEID = 1, CANDYEAR = 2024 WHERE NAMEID = 4"));
    name(5, 4, QStringLiteral("MEDIA CO"));
    const QString longMemo(70, QLatin1Char('M'));
    row(1, 210, 100, "5.00", QDate(2024, 5, 1), 1, 0, QStringLiteral("DINNER"));
    row(2, 220, 100, "6.00", QDate(2024, 5, 1), 2);
    row(3, 210, 100, "7.00", QDate(2024, 5, 2), 3, 0, longMemo);
    row(4, 200, 100, "8.00", QDate(2024, 5, 3), 0);
    row(5, 100, 410, "9.00", QDate(2024, 5, 3), 5);
    // Row 5 names candidate 4 with BENEFIT 'O', which the D-3 block prints as Opposed.
    env.exec(QStringLiteral("UPDATE TRANSACT SET CANDIDATEID = 4, BENEFIT = 'O' WHERE TRANSID = 5"));
    // The expected office line is read from OFFCODE and trimmed before comparing.
    const QString officeName = env.value(QStringLiteral("SELECT OFFICENAME FROM OFFCODE WHERE OFFICEID = 1")).toString();
    const TLedraReport r = report();
    const auto block = [&](const char* schedule, int i) {
        return ReportFixture::schedule(r, QString::fromLatin1(schedule))->rows.at(i).addressML;
    };
    // A second address line gets its own line, a nine-digit zip stays whole, missing occupation
    // and employer get placeholders, and the memo comes last.
    EXPECT_EQ(block("A-2", 0), (QStringList{"DOE, JANE", "1 ELM ST", "APT 4", "TUCSON, AZ  85701-0001",
                                            "<<occupation not specified>>", "<<employer not specified>>", "DINNER"}));
    // A 70-character memo is kept in full.
    EXPECT_EQ(block("A-2", 1), (QStringList{"SMITH, ANN", "1 ELM ST", "TUCSON, AZ  85701", "TEACHER", "TUSD", longMemo}));
    // The type 6 name gets no occupation or employer lines.
    EXPECT_EQ(block("A-4", 0), (QStringList{"VOTERS PAC", "1 ELM ST", "TUCSON, AZ  85701"}));
    // Row 4 has name id 0, so its block is only the city line built from empty parts, and A-9 rows
    // have no balance.
    EXPECT_EQ(block("A-9", 0), (QStringList{QStringLiteral(",   ")}));
    EXPECT_FALSE(ReportFixture::schedule(r, QStringLiteral("A-9"))->rows[0].balance.has_value());
    EXPECT_EQ(block("D-3", 0), (QStringList{"MEDIA CO", "1 ELM ST", "TUCSON, AZ  85701", "Opposed", "Candidate:LEE, SAM",
                                            "Office:" + officeName.trimmed(), "Year:2024"}));
}

TEST(ReportCityLine, TakesTheZipDigits) {
    EXPECT_EQ(ReportCityLine("TUCSON", "AZ", "85701-0001"), QStringLiteral("TUCSON, AZ  85701-0001"));
    // Nine digits get a dash after the fifth. Empty city, state and zip still give the comma and
    // the two spaces before the zip.
    EXPECT_EQ(ReportCityLine("TUCSON", "AZ", "857010001"), QStringLiteral("TUCSON, AZ  85701-0001"));
    EXPECT_EQ(ReportCityLine("TUCSON", "AZ", "85701"), QStringLiteral("TUCSON, AZ  85701"));
    EXPECT_EQ(ReportCityLine("", "", ""), QStringLiteral(",   "));
}

TEST(ScheduleList, PrintOrder) {
    QStringList names;
    for (const ScheduleListEntry& e : ScheduleList()) names << e.name;
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("A-1 A-2 A-3 A-4 A-5 A-6 A-7 A-8 A-9 B C-1 C-2 D-1 D-2 D-3 D-3A D-3B D-4 D-5 D-6 D-7 "
                             "D-8a D-8b D-8c E F-1 F-2 F-3 F-4"));
    // 28 is F-3's place in the list above, counting from one.
    EXPECT_EQ(ReportSetupIndex(QStringLiteral("F-3")), 28);
}

// Line 7 of one report is where the next report begins: over a cycle of generated rows of the
// kinds that move the committee's equity (a surplus taken over counts in the period it is entered
// in, so it has a test of its own).
TEST_F(Figures, EquityRollsForwardFromPeriodToPeriod) {
    for (int n = 1; n <= 6; ++n) name(n, n, QStringLiteral("NAME %1").arg(n));
    struct Kind {
        int from, to;
        bool settles;  // a payment or credit of an earlier bill
    };
    const QList<Kind> kinds = {{210, 100, false}, {211, 100, false}, {220, 100, false}, {200, 100, false},
                               {100, 210, false}, {300, 100, false}, {300, 420, false}, {100, 300, false},
                               {500, 100, false}, {100, 510, false}, {240, 100, false}, {230, 100, false},
                               {610, 100, false}, {100, 450, false}, {100, 440, false}, {100, 600, false},
                               {100, 811, false}, {811, 100, false}, {710, 100, false}, {100, 410, false},
                               {630, 1, false},   {100, 630, false}, {400, 700, false},
                               {100, 400, true},  {700, 400, true},  {100, 700, false}, {320, 100, false}};
    // A fixed seed makes the 300 generated rows the same on every run.
    QRandomGenerator rng(12);
    QList<int> bills;
    for (int id = 1; id <= 300; ++id) {
        const Kind k = kinds.at(rng.bounded(int(kinds.size())));
        // Dates spread over about four years and a quarter, so rows fall before the cycle and in
        // each period.
        const QDate date = QDate(2020, 10, 1).addDays(rng.bounded(4 * 365 + 90));
        // Amounts run from 0.01 to 999.99.
        const QByteArray amount = QByteArray::number(rng.bounded(1, 100000) / 100.0, 'f', 2);
        int master = 0;
        if (k.settles) {
            // A payment or credit drawn before any bill exists is skipped, and its id stays
            // unused.
            if (bills.isEmpty()) continue;
            master = bills.at(rng.bounded(int(bills.size())));
        }
        row(id, k.from, k.to, amount.constData(), date, 1 + rng.bounded(6), master);
        // Rows from 400 are bills, which later settling rows may pick.
        if (k.from == 400) bills << id;
    }
    Tdm& dm = env.dm();
    const ReportCommittee committee = *ReadReportCommittee(dm, kFiler);
    // The PAC periods of cycle 2024, one after the other.
    std::optional<Currency> closing;
    for (int period : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11}) {
        const ReportContextResult ctx = ReportContextForPeriod(dm, committee, 2024, period);
        ASSERT_TRUE(ctx.ok()) << ctx.message.toStdString();
        TLedraReport r(dm, committee, ctx.context);
        r.prepare();
        const SummaryRecord& s = r.summary();
        if (closing) {
            EXPECT_EQ(s.equity[1].a, *closing) << "period " << period;
        }
        // The line read alone is the line of the summary.
        EXPECT_EQ(r.beginningEquity(), s.equity[1].a) << "period " << period;
        closing = s.equity[6].b;
        // The schedules list what the lines add up.
        const PreparedSchedule* f3 = schedule(r, QStringLiteral("F-3"));
        // A schedule with no rows is absent, so its total is taken as zero.
        EXPECT_EQ(f3 ? f3->total : Currency(), s.disbursements[13].b) << "period " << period;
        const PreparedSchedule* e = schedule(r, QStringLiteral("E"));
        EXPECT_EQ(e ? e->contributionsTotal : Currency(), s.receipts[6].a) << "period " << period;
        EXPECT_EQ(e ? e->expendituresTotal : Currency(), s.disbursements[12].a) << "period " << period;
        const PreparedSchedule* d3b = schedule(r, QStringLiteral("D-3B"));
        EXPECT_EQ(d3b ? d3b->total : Currency(), s.disbursements[10].a) << "period " << period;
    }
}

// Each numbered line names the schedules that list its rows: with one row of every kind of
// transaction in the period and one before it, each line's This Period amount is the total of
// its schedules (every kind has an amount of its own, so a pair in the wrong place shows).
TEST_F(Figures, EachLineIsTheTotalOfTheSchedulesItNames) {
    name(1, 6, QStringLiteral("SOMEONE"));
    const QList<QPair<int, int>> kinds = {
        {210, 100}, {100, 210}, {200, 100}, {220, 100}, {100, 220}, {500, 100}, {100, 510}, {100, 410}, {300, 100},
        {300, 420}, {100, 300}, {310, 100}, {310, 420}, {100, 310}, {630, 1},   {100, 630}, {710, 100}, {230, 100},
        {100, 440}, {620, 100}, {100, 320}, {400, 700}, {100, 400}, {700, 400}, {610, 100}, {100, 600}, {240, 100},
        {100, 700}, {221, 100}, {100, 221}, {211, 100}, {100, 211}, {222, 100}, {100, 222}, {223, 100}, {100, 223},
        {224, 100}, {100, 224}, {225, 100}, {100, 225}, {100, 460}, {100, 461}, {100, 810}, {810, 100}, {100, 811},
        {811, 100}, {100, 812}, {812, 100}, {100, 450}, {320, 100}};
    int id = 0;
    // Each of the 50 kinds gets one row on the k-th day of the period and one 60 - k days before
    // it.
    for (int k = 0; k < kinds.size(); ++k) {
        const auto [from, to] = kinds.at(k);
        // Payments and credits settle the bill entered before the period.
        const int master = to == 400 ? 2 * 21 + 2 : 0;
        // The amount is 2^(k % 20) with cents of 10 + k: 1.10 for k = 0, 32.15 for k = 5, 512.59
        // for k = 49. The cents differ for every kind, so no two share an amount.
        const QByteArray amount = QByteArray::number(1 << (k % 20)) + "." + QByteArray::number(10 + k);
        row(++id, from, to, amount.constData(), kBegin.addDays(k), 1, master);
        // Before-period rows are 7.00, except bills, which are 500.00 so that payments and credits
        // stay within them.
        row(++id, from, to, from == 400 ? "500.00" : "7.00", kBegin.addDays(-60 + k), 1, master);
    }
    const TLedraReport r = report();
    // Maps a schedule name to its total, with E+ and E- picking the two totals of schedule E; an
    // absent schedule counts as zero.
    const auto total = [&](const QString& name) {
        const bool inKind = name.startsWith(QLatin1Char('E'));
        const PreparedSchedule* s = schedule(r, inKind ? QStringLiteral("E") : name);
        if (!s) return Currency();
        if (inKind) return name == QLatin1String("E+") ? s->contributionsTotal : s->expendituresTotal;
        return s->total;
    };
    const SummaryRecord& s = r.summary();
    struct Case {
        const char* line;
        Currency amount;
        QStringList schedules;  // "E+": in-kind received, "E-": in-kind spent
    };
    const QList<Case> cases = {
        {"R1", s.receipts[0].a, {"A-1", "A-2", "A-3", "A-4", "A-5", "A-6", "A-7", "A-8"}},
        {"R2", s.receipts[1].a, {"A-9"}},
        {"R4", s.receipts[3].a, {"F-4"}},
        {"R6", s.receipts[5].a, {"C-1", "C-2"}},
        {"R7", s.receipts[6].a, {"E+"}},
        {"R8", s.receipts[7].a, {"F-1"}},
        {"R9", s.receipts[8].a, {"F-2"}},
        {"R10", s.receipts[9].a, {"B"}},
        {"D1", s.disbursements[0].a, {"D-1"}},
        {"D2", s.disbursements[1].a, {"D-3"}},
        {"D3", s.disbursements[2].a, {"D-3A"}},
        {"D4", s.disbursements[3].a, {"D-4"}},
        {"D5", s.disbursements[4].a, {"D-5"}},
        {"D6", s.disbursements[5].a, {"D-6"}},
        {"D7", s.disbursements[6].a, {"D-8a", "D-8b", "D-8c"}},
        {"D8", s.disbursements[7].a, {"D-2"}},
        {"D9", s.disbursements[8].a, {"D-7"}},
        {"D11", s.disbursements[10].a, {"D-3B"}},
        {"D13", s.disbursements[12].a, {"E-"}},
        {"D14 B", s.disbursements[13].b, {"F-3"}},
    };
    for (const Case& c : cases) {
        Currency listed;
        for (const QString& name : c.schedules) listed += total(name);
        // A zero line would match an empty sum, so each line must hold an amount.
        EXPECT_FALSE(c.amount.isZero()) << c.line;
        EXPECT_EQ(c.amount, listed) << c.line;
    }
}

using ReportDates = ReportFixture;

// Each case is a cycle, an election year, a term and the expected first year.
TEST(CandidateCycleStart, FollowsElectionYearAndTerm) {
    struct Case {
        int cycle, year, term, start;
    };
    for (const Case& c : {Case{2024, 2024, 4, 2022}, Case{2024, 2024, 2, 2024}, Case{2024, 2025, 2, 2024},
                          Case{2022, 2028, 4, 2022}, Case{2020, 2026, 6, 2016}})
        EXPECT_EQ(CandidateCycleStartYear(c.cycle, c.year, c.term), c.start)
            << c.cycle << " " << c.year << " " << c.term;
}

TEST_F(ReportDates, PredefinedPeriodOfACandidateCommittee) {
    env.addCommittee(QStringLiteral("300-0003"), QStringLiteral("LEE FOR MAYOR"), 1);
    Tdm& dm = env.dm();
    ReportCommittee c = *ReadReportCommittee(dm, QStringLiteral("300-0003"));
    ReportContextResult r = ReportContextForPeriod(dm, c, 2024, 7);
    // A candidate committee with no year and term on record needs them to be given.
    EXPECT_EQ(r.status, ReportContextResult::NeedsYearAndTerm);
    r = ReportContextForPeriod(dm, c, 2024, 7, YearAndTerm{2024, 4});
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.context.cycleStart, QDate(2019, 1, 1));  // the first period of cycle 2022
    EXPECT_EQ(r.context.periodBegin, QDate(2024, 4, 1));
    EXPECT_EQ(r.context.periodEnd, QDate(2024, 6, 30));
    EXPECT_EQ(r.context.reportName, QStringLiteral("2024 2nd Quarter Report"));
    EXPECT_EQ(r.context.reportingPeriod, QStringLiteral("April 1,2024 through June 30,2024"));
    EXPECT_EQ(r.context.filingPeriod, QStringLiteral("July 1,2024 through July 15,2024"));
    // From the committee record, whatever is given; an office without a term is refused.
    env.exec(QStringLiteral("UPDATE ORGS SET CANDOFFICEID = 1, CANDYEAR = 2024 WHERE FILERID = '300-0003'"));
    env.exec(QStringLiteral("UPDATE OFFCODE SET OFFICETERM = 2 WHERE OFFICEID = 1"));
    c = *ReadReportCommittee(dm, QStringLiteral("300-0003"));
    r = ReportContextForPeriod(dm, c, 2024, 7, YearAndTerm{2010, 6});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.context.cycleStart, QDate(2021, 1, 1));  // the first period of cycle 2024
    env.exec(QStringLiteral("UPDATE OFFCODE SET OFFICETERM = NULL WHERE OFFICEID = 1"));
    // An office without a term makes the period fail with InvalidOfficeCode.
    EXPECT_EQ(ReportContextForPeriod(dm, c, 2024, 7).status, ReportContextResult::InvalidOfficeCode);
    // Other committees start at their cycle; a missing period is said so.
    const ReportCommittee pac = *ReadReportCommittee(dm, kFiler);
    EXPECT_EQ(ReportContextForPeriod(dm, pac, 2024, 7).context.cycleStart, QDate(2021, 1, 1));
    // Period 42 does not exist in cycle 2024.
    EXPECT_EQ(ReportContextForPeriod(dm, pac, 2024, 42).status, ReportContextResult::NoSuchPeriod);
}

TEST_F(ReportDates, IndependentExpenditureFilerReportsFromTheCycleStartToToday) {
    const QString corp = QStringLiteral("400-0004");
    env.addCommittee(corp, QStringLiteral("ACME CORP"), 14);
    name(1, 4, QStringLiteral("TV STATION"), corp);
    const QDate today(2024, 5, 20);
    const QDate cycleStart(2021, 1, 1);  // the first period of cycle 2024
    // Only 10 today and 40 on the cycle start are listed. 20 after today and 80 before the cycle
    // start are outside the window, and the 160 going to 410 is left off the schedule.
    row(1, 100, 400, "10.00", today, 1, 0, QString(), corp);
    row(2, 100, 400, "20.00", today.addDays(1), 1, 0, QString(), corp);
    row(3, 100, 700, "40.00", cycleStart, 1, 0, QString(), corp);
    row(4, 100, 400, "80.00", cycleStart.addDays(-1), 1, 0, QString(), corp);
    row(5, 100, 410, "160.00", today, 1, 0, QString(), corp);
    Tdm& dm = env.dm();
    const ReportContextResult ctx = ReportContextForIndependentExpenditures(dm, 2024, today);
    ASSERT_TRUE(ctx.ok()) << ctx.message.toStdString();
    EXPECT_EQ(ctx.context.cycleStart, cycleStart);
    EXPECT_EQ(ctx.context.periodBegin, cycleStart);
    EXPECT_EQ(ctx.context.periodEnd, today);
    EXPECT_EQ(ctx.context.reportName, QStringLiteral("Independent Expenditure Report"));
    EXPECT_EQ(ctx.context.filingPeriod, QStringLiteral("May 20,2024"));
    EXPECT_EQ(ctx.context.reportingPeriod, QStringLiteral("January 1,2021 to May 20,2024"));
    TLedraReport r(dm, *ReadReportCommittee(dm, corp), ctx.context);
    r.prepare();
    // This filer's report has no summary and a single schedule, ordered by date.
    EXPECT_FALSE(r.hasSummary());
    ASSERT_EQ(r.schedules().size(), 1);
    EXPECT_EQ(ids(&r.schedules()[0]), (QList<int>{3, 1}));
    // Cycle 2025 has no start date, so the context is refused.
    EXPECT_EQ(ReportContextForIndependentExpenditures(dm, 2025, today).status, ReportContextResult::NoCycleStart);
}

TEST(CustomReportDates, AreCheckedInOrder) {
    const QDate d(2024, 4, 1);
    // A cycle start equal to the period start is accepted; only a later one is refused.
    EXPECT_TRUE(ReportContextForCustom(d, d, d.addDays(1), QString(), QStringLiteral("x")).ok());
    EXPECT_EQ(ReportContextForCustom(d.addDays(1), d, d.addDays(5), QString(), QString()).message,
              QStringLiteral("Cycle Start Date must be less than Period Start Date."));
    // A period whose start and end fall on the same day is refused.
    EXPECT_EQ(ReportContextForCustom(d, d, d, QString(), QString()).message,
              QStringLiteral("Period Start Date must be less than Period End Date."));
    const ReportContext c = ReportContextForCustom(d, d, d.addDays(9), QString(), QStringLiteral("Spring")).context;
    // The fifth argument becomes the reporting period, while the report name and filing period are
    // fixed.
    EXPECT_EQ(c.reportName, QStringLiteral("Custom Report"));
    EXPECT_EQ(c.filingPeriod, QStringLiteral("n/a"));
    EXPECT_EQ(c.reportingPeriod, QStringLiteral("Spring"));
}

}  // namespace
