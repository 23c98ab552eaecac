/*
 * Exercises the period rules in two layers. Pure checks run on PeriodRow values from two helpers:
 * a valid quarter and a variant whose filing window follows from its end date. They cover
 * CheckPeriod's refusal of a single field, the overlap search for one period and for a whole
 * calendar, and the question built from an overlap. The stored tests open a database through
 * TestEnv, answer questions from the test prompter's queue and count DataEvents signals with
 * spies. Tests that fix the Clock hand it a null time at the end so the fixed day does not carry
 * into later tests.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/data_events.h"
#include "store/opt_data.h"
#include "store/period_rules.h"
#include "support/test_env.h"

namespace {

// The 2026 third quarter as a filing office would publish it.
PeriodRow thirdQuarter() {
    // A period that passes every rule, so each case below can change one field from it and expect
    // the refusal of that field alone.
    PeriodRow p;
    p.cycle = 2026;
    p.periodId = 7;
    p.name = QStringLiteral("2026 3rd Quarter Report");
    p.beginDate = QDate(2026, 7, 1);
    p.endDate = QDate(2026, 9, 30);
    p.beginFilingDate = QDate(2026, 10, 1);
    p.endFilingDate = QDate(2026, 10, 16);
    p.specialReport = QStringLiteral("N");
    return p;
}

PeriodRow period(int cycle, int id, const QDate& begin, const QDate& end) {
    PeriodRow p = thirdQuarter();
    p.cycle = cycle;
    p.periodId = id;
    // The name is P followed by the number, which is how OverlapQuestion's expected text quotes a
    // period ("P2").
    p.name = QStringLiteral("P%1").arg(id);
    p.beginDate = begin;
    p.endDate = end;
    // Filing opens the day after the period ends and ENDFILINGDATE lies 16 days after the end. For
    // a period ending on the last day of a month, filing runs from the 1st to the 15th of the next
    // month with ENDFILINGDATE on the 16th, the same window thirdQuarter uses.
    p.beginFilingDate = end.addDays(1);
    p.endFilingDate = end.addDays(16);
    return p;
}

}  // namespace

TEST(PeriodRulesTest, EachRuleRefusesWithItsFieldAndAValidPeriodPasses) {
    struct Case {
        const char* what;
        // Each case changes a fresh copy of thirdQuarter, so one case's change never reaches the
        // next.
        std::function<void(PeriodRow&)> change;
        PeriodField field;
    };
    const Case cases[] = {
        {"valid", [](PeriodRow&) {}, PeriodField::None},
        {"odd cycle", [](PeriodRow& p) { p.cycle = 2025; }, PeriodField::Cycle},
        {"no cycle", [](PeriodRow& p) { p.cycle = 0; }, PeriodField::Cycle},
        {"period 0", [](PeriodRow& p) { p.periodId = 0; }, PeriodField::PeriodId},
        {"period number taken in the cycle", [](PeriodRow& p) { p.periodId = 2; }, PeriodField::PeriodId},
        {"blank name", [](PeriodRow& p) { p.name = QStringLiteral("  "); }, PeriodField::Name},
        {"name of 31 characters", [](PeriodRow& p) { p.name = QString(31, QLatin1Char('Q')); }, PeriodField::Name},
        {"name of 30 characters", [](PeriodRow& p) { p.name = QString(30, QLatin1Char('Q')); }, PeriodField::None},
        {"no begin date", [](PeriodRow& p) { p.beginDate = QDate(); }, PeriodField::BeginDate},
        {"ends before it begins", [](PeriodRow& p) { p.endDate = QDate(2026, 6, 30); }, PeriodField::EndDate},
        {"one-day period", [](PeriodRow& p) { p.endDate = p.beginDate; }, PeriodField::None},
        {"filing starts on the last day", [](PeriodRow& p) { p.beginFilingDate = p.endDate; },
         PeriodField::BeginFilingDate},
        // ENDFILINGDATE is the day after the last filing day: one filing day is the least.
        {"filing ends the day it starts", [](PeriodRow& p) { p.endFilingDate = p.beginFilingDate; },
         PeriodField::EndFilingDate},
        {"a single filing day", [](PeriodRow& p) { p.endFilingDate = p.beginFilingDate.addDays(1); },
         PeriodField::None},
        {"special report X", [](PeriodRow& p) { p.specialReport = QStringLiteral("X"); }, PeriodField::SpecialReport},
    };
    // Period 2 of cycle 2026 makes 2 a taken number for the cases in that cycle. The 2024 period
    // shares the number 7 with thirdQuarter, yet the valid case passes, so a number clashes only
    // within its own cycle.
    const QList<PeriodRow> existing = {period(2026, 2, QDate(2026, 4, 1), QDate(2026, 6, 30)),
                                       period(2024, 7, QDate(2024, 4, 1), QDate(2024, 6, 30))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeriodRow p = thirdQuarter();
        c.change(p);
        // True checks the row as a new period; the edit below passes false.
        const PeriodProblem problem = CheckPeriod(p, existing, true);
        EXPECT_EQ(problem.field, c.field) << problem.message.toStdString();
        // ok() holds exactly when no field is named.
        EXPECT_EQ(problem.ok(), c.field == PeriodField::None);
    }
    // An edit keeps its own number.
    PeriodRow edited = existing.first();
    edited.name = QStringLiteral("2026 2nd Quarter Report");
    // The edited row is period 2 itself, already in the list; checked as an edit it is not refused
    // for using its own number.
    EXPECT_TRUE(CheckPeriod(edited, existing, false).ok());
}

TEST(PeriodRulesTest, OverlapsAreReportedUnlessOnePeriodSumsUpOthers) {
    // Periods 1 and 2 are consecutive quarters and period 5 spans both. Period 9 belongs to cycle
    // 2024 and covers the same days as the "next quarter" case.
    const QList<PeriodRow> cycle = {
        period(2026, 1, QDate(2025, 1, 1), QDate(2025, 3, 31)),
        period(2026, 2, QDate(2025, 4, 1), QDate(2025, 6, 30)),
        // A cumulative report over the first half.
        period(2026, 5, QDate(2025, 1, 1), QDate(2025, 6, 30)),
        period(2024, 9, QDate(2025, 7, 1), QDate(2025, 9, 30)),
    };
    struct Case {
        const char* what;
        PeriodRow row;
        QList<int> overlapped;
    };
    // The expectations show which overlaps count. Same days in another cycle do not (next
    // quarter). One shared day does (starts a day early), and so do identical days. A row inside a
    // period or a row spanning periods does not. A row with an existing number is not compared
    // with that period. Period 5 is not listed even when it shares a day with the row.
    const Case cases[] = {
        {"next quarter", period(2026, 3, QDate(2025, 7, 1), QDate(2025, 9, 30)), {}},
        {"starts a day early", period(2026, 3, QDate(2025, 6, 30), QDate(2025, 9, 30)), {2}},
        {"the same days as a quarter", period(2026, 3, QDate(2025, 4, 1), QDate(2025, 6, 30)), {2}},
        {"a pre-election report inside a quarter", period(2026, 3, QDate(2025, 4, 1), QDate(2025, 4, 20)), {}},
        {"a new cumulative report", period(2026, 3, QDate(2025, 1, 1), QDate(2025, 9, 30)), {}},
        {"an edit of a period does not overlap itself", period(2026, 2, QDate(2025, 4, 1), QDate(2025, 6, 30)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<int> ids;
        // Ids are collected in the order the search returns them, so the expected lists also fix
        // that order.
        for (const PeriodRow& p : OverlappingPeriods(c.row, cycle)) ids << p.periodId;
        EXPECT_EQ(ids, c.overlapped);
    }
    const PeriodRow early = period(2026, 3, QDate(2025, 6, 30), QDate(2025, 9, 30));
    // The question names the row's days and each overlapped period with its number, name, days and
    // cycle, then asks on a new line after \r\n.
    EXPECT_EQ(OverlapQuestion(early, OverlappingPeriods(early, cycle)),
              QStringLiteral("The period 06/30/2025 to 09/30/2025 shares days with period 2 \"P2\" (04/01/2025 to "
                             "06/30/2025) of cycle 2026.\r\nSave it anyway?"));
}

// The whole calendar's overlaps found after a sort are those found period by period, in the same
// order, for calendars with nested, equal, touching and separate periods in two cycles.
TEST(PeriodRulesTest, OverlapsOfAWholeCalendarAreThoseOfEachPeriod) {
    // A fixed seed gives the same 60 calendars on every run, so a failure traced by calendarNo can
    // be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        // One linear congruential step. The bits above 16 are taken modulo `below`, giving 0 to
        // below-1. For example, next(4) == 0 picks cycle 2024 about one time in four.
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(below));
    };
    const QDate origin(2025, 1, 1);
    int overlapsFound = 0;
    for (int calendarNo = 0; calendarNo < 60; ++calendarNo) {
        SCOPED_TRACE(calendarNo);
        QList<PeriodRow> calendar;
        // Between 1 and 25 periods, numbered from 1 with no gaps.
        const int size = 1 + next(25);
        for (int id = 1; id <= size; ++id) {
            const QDate begin = origin.addDays(next(40));
            // Every period begins within the first 40 days. One in three runs 0 to 29 days past
            // its begin day and the rest 0 to 3 days, so nested, equal, touching and separate
            // periods all occur.
            calendar << period(next(4) == 0 ? 2024 : 2026, id, begin, begin.addDays(next(3) == 0 ? next(30) : next(4)));
        }
        // The rows of the file: every other period, out of order.
        QList<PeriodRow> rows;
        // Walks down from the last period by twos. A calendar of 5 gives rows from indices 4, 2
        // and 0, a reversed subset of the calendar.
        for (qsizetype i = calendar.size() - 1; i >= 0; i -= 2) rows << calendar.at(i);
        // Entry i holds the overlaps of rows[i] against the whole calendar and must match
        // OverlappingPeriods for that row, including order.
        const QList<QList<PeriodRow>> all = OverlapsInCalendar(rows, calendar);
        ASSERT_EQ(all.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto keys = [](const QList<PeriodRow>& list) {
                QStringList out;
                for (const PeriodRow& p : list) out << QStringLiteral("%1/%2").arg(p.cycle).arg(p.periodId);
                return out;
            };
            EXPECT_EQ(keys(all.at(i)), keys(OverlappingPeriods(rows.at(i), calendar))) << "row " << i;
            overlapsFound += all.at(i).size();
        }
    }
    // Guards the comparison above: if the random calendars held no overlaps, every list would be
    // empty and the equality would prove nothing.
    EXPECT_GT(overlapsFound, 50);
}

TEST(PeriodRulesTest, PeriodsAreWrittenReplacedAndDeletedAndCountTheirTransactions) {
    TestEnv env;
    env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("A"));
    env.addCommittee(QStringLiteral("200-0002"), QStringLiteral("B"));
    env.addName(QStringLiteral("100-0001"), 1, 1, QStringLiteral("DOE, JANE"));
    env.addName(QStringLiteral("200-0002"), 1, 1, QStringLiteral("ROE, ANN"));
    // The first and the last day count, for every committee; the day after does not.
    env.addTransaction(QStringLiteral("100-0001"), 1, 1, 210, 100, 10.0, QDate(2026, 7, 1));
    env.addTransaction(QStringLiteral("200-0002"), 1, 1, 210, 100, 10.0, QDate(2026, 9, 30));
    // The same committee's second transaction falls on the day after the quarter ends and must not
    // be counted.
    env.addTransaction(QStringLiteral("200-0002"), 2, 1, 210, 100, 10.0, QDate(2026, 10, 1));
    Tdm& dm = env.openTdm();
    // The spy records every emission of changed, with its ChangeSet as the first argument.
    QSignalSpy changed(&dm.events(), &DataEvents::changed);

    PeriodRow q3 = thirdQuarter();
    // SavePeriod returns true when it adds the row and false when a row with the same cycle and
    // number is replaced. ReadPeriods then holds the changed name and special-report flag.
    EXPECT_TRUE(SavePeriod(dm, q3));
    q3.name = QStringLiteral("**2026 3rd Quarter");
    q3.specialReport = QStringLiteral("Y");
    EXPECT_FALSE(SavePeriod(dm, q3));
    const QList<PeriodRow> all = ReadPeriods(dm);
    ASSERT_TRUE(all.contains(q3));
    // Two of the three transactions are counted: the quarter's first day and last day, in two
    // different committees.
    EXPECT_EQ(TransactionsInPeriod(dm, q3), 2);

    DeletePeriod(dm, 2026, 7);
    EXPECT_FALSE(ReadPeriods(dm).contains(q3));
    // Three announcements, one each for the two saves and the delete, each limited to periods.
    ASSERT_EQ(changed.count(), 3);
    for (const QList<QVariant>& announced : changed)
        EXPECT_EQ(announced.at(0).value<ChangeSet>(), ChangeSet::periods());
}

TEST(PeriodRulesTest, TheQuestionAfterDateNotInPeriodComesOnceAndOnlyWithoutAUsablePeriod) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    QSignalSpy requested(&dm.events(), &DataEvents::currentPeriodRequested);

    // Today lies in the current period: nothing is asked.
    Clock::setFixed(QDateTime(QDate(2025, 2, 3), QTime(9, 0)));
    dm.opt().CurrentCycle = 2026;
    dm.opt().CurrentPeriod = 1;
    // The current period covers today, so no message is shown.
    OfferCurrentPeriodChoice(dm);
    EXPECT_TRUE(env.prompter().messages().isEmpty());

    // Today (December 2026) lies in no delivered period: asked once, Yes opens the selection.
    Clock::setFixed(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
    // Called twice but asked once. With no answer queued, the one reply leads to exactly one
    // currentPeriodRequested.
    OfferCurrentPeriodChoice(dm);
    OfferCurrentPeriodChoice(dm);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Open Set current period now?")});
    EXPECT_EQ(requested.count(), 1);
    Clock::setFixed(QDateTime());
}

TEST(PeriodRulesTest, NoCurrentPeriodIsAskedAboutAndNoMeansNo) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    QSignalSpy requested(&dm.events(), &DataEvents::currentPeriodRequested);
    Clock::setFixed(QDateTime(QDate(2025, 2, 3), QTime(9, 0)));
    // Cycle and period of zero mean no current period is set, which is asked about even on a day a
    // delivered period covers.
    dm.opt().CurrentCycle = 0;
    dm.opt().CurrentPeriod = 0;
    env.prompter().queueAnswer(Prompter::Answer::No);
    OfferCurrentPeriodChoice(dm);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Open Set current period now?")});
    // The No answer emits no request.
    EXPECT_EQ(requested.count(), 0);
    Clock::setFixed(QDateTime());
}

TEST(PeriodRulesTest, APeriodSharingDaysWithAnotherIsSavedOnlyWhenThePersonAgrees) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    // Starts a day before the end of the delivered 2026 period 2 (04/01/2025 to 06/30/2025).
    PeriodRow early = period(2026, 3, QDate(2025, 6, 30), QDate(2025, 9, 30));
    // No refuses the save. The result points at BeginDate, and the count below confirms no row was
    // written.
    env.prompter().queueAnswer(Prompter::Answer::No);
    const PeriodSaveResult refused = SavePeriodChecked(dm, early, true);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.field, PeriodField::BeginDate);
    ASSERT_EQ(env.prompter().messages().size(), 1);
    EXPECT_TRUE(env.prompter().texts().first().endsWith(QStringLiteral("Save it anyway?")));
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from PERIODS where CYCLE = 2026 and PERIODID = 3")).toInt(), 0);

    // With Yes the same row is written despite the shared day.
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    EXPECT_TRUE(SavePeriodChecked(dm, early, true).saved);
    EXPECT_TRUE(ReadPeriods(dm).contains(early));
}
