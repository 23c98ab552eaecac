/*
 * Tests the contribution-limit checks on the committee that LimitsFixture opens. Each entry check
 * takes a name, an amount about to be added and an excess out-parameter. It totals what the name
 * gave in the cycle's window, net of refunds, adds the amount, and compares the result with a cap
 * chosen by cycle, contributor class, office level and clean elections. It returns false with the
 * excess when the total is over. CheckLimitViolations runs that comparison over the open
 * committee's names and reports through a callback, and ContributorsOverCap returns the same
 * findings as a list; several tests require both to agree with the entry checks name by name.
 */
#include <gtest/gtest.h>

#include <QList>
#include <tuple>

#include "core/limits/limits.h"
#include "limits_fixture.h"
#include "core/names/names_store.h"
#include "store/tdm.h"

namespace {

// Parses dollar text such as "6750" or "0.01" into Currency, failing the current test when the
// text does not parse, so case tables can hold amounts as strings.
Currency money(const char* text) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), &c)) << text;
    return c;
}

using CheckFn = bool (*)(const Book&, int, Currency, Currency*);

// One contributor class for the at-cap test: the name type and USER4 the name is stored with, the
// account its receipts come from, and the entry check that should judge it.
struct ClassCase {
    const char* label;
    int nameType;
    const char* user4;
    int incomeAccount;
    CheckFn check;
    const char* cap;  // local cap of cycle 2026
};

class LimitsTest : public LimitsFixture {};

// A super PAC cap for 2026 (the delivered rows have none).
void addSuperPacLimit(TestEnv& env) {
    // Adds cycle 2026, contribution type 3, with a local cap of 13500; the super PAC cases measure
    // their room against that figure.
    env.exec(QStringLiteral("INSERT INTO LIMITS VALUES (2026, 3, 'Candidate Committee', '01/01/2025', 13500, 11000, "
                            "'A.R.S. 16-905', 11000, 0, 0)"));
}

TEST_F(LimitsTest, TotalEqualToTheCapPassesAndOneCentMoreIsRefused) {
    addSuperPacLimit(env);
    // Each class is checked through its own function. The PAC and super PAC names are also checked
    // through CheckCommitteeLimit, which must reach the same cap from the name's USER4.
    const ClassCase cases[] = {
        {"individual", 1, "IND", 210, CheckIndividualLimit, "6750"},
        {"PAC", 2, "PAC", 220, CheckPACLimit, "6750"},
        {"PAC through the committee check", 2, "PAC", 220, CheckCommitteeLimit, "6750"},
        {"super PAC", 2, "SPAC", 220, CheckSuperPACLimit, "13500"},
        {"super PAC through the committee check", 2, "SPAC", 220, CheckCommitteeLimit, "13500"},
    };
    // A fresh name for each case keeps one case's receipts out of the next case's total.
    int nameId = 0;
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.label);
        ++nameId;
        addName(nameId, c.nameType, QStringLiteral("Contributor %1").arg(nameId), QString::fromLatin1(c.user4));
        // 6000.00 in the window: cash in cents and an in-kind contribution.
        receive(nameId, QStringLiteral("4999.7"), c.incomeAccount);
        receive(nameId, QStringLiteral("0.3"), c.incomeAccount);
        // The in-kind receipt comes from account 500 and is dated on the window's last day, so it
        // counts: 4999.7 + 0.3 + 1000 = 6000.
        receive(nameId, QStringLiteral("1000"), 500, QDate(2025, 12, 31));
        // Outside the window on both sides.
        receive(nameId, QStringLiteral("5000"), c.incomeAccount, QDate(2024, 12, 31));
        // The window ends before 2026-01-01, so this receipt is left out, like the one dated the
        // day before the window opens.
        receive(nameId, QStringLiteral("5000"), c.incomeAccount, QDate(2026, 1, 1));

        // For the individual cap, 6750 - 6000 = 750 may still be added. Adding exactly that
        // passes, and one cent more fails with $0.01 over.
        const Currency room = money(c.cap) - money("6000");
        // Seeded with 99 so the test shows that a passing check sets the excess to zero rather
        // than leaving it unchanged.
        Currency excess = money("99");
        EXPECT_TRUE(c.check(*book, nameId, room, &excess));
        EXPECT_TRUE(excess.isZero());
        EXPECT_FALSE(c.check(*book, nameId, room + Currency::fromCents(1), &excess));
        EXPECT_EQ(excess.formattedPlain(), QStringLiteral("$0.01"));
    }
}

TEST_F(LimitsTest, RefundsLowerTheTotal) {
    addName(1, 1, QStringLiteral("Refunded, Ruth"), QStringLiteral("IND"));
    // 7000 received less 250 refunded is 6750, exactly the individual cap. Adding nothing passes,
    // and adding a cent is $0.01 over.
    receive(1, QStringLiteral("7000"), 210);
    refund(1, QStringLiteral("250"), 210);
    Currency excess;
    EXPECT_TRUE(CheckIndividualLimit(*book, 1, Currency(), &excess));
    EXPECT_FALSE(CheckIndividualLimit(*book, 1, money("0.01"), &excess));
    EXPECT_EQ(excess.formattedPlain(), QStringLiteral("$0.01"));

    // More refunded than received: a negative total, within even a cap of 0 (no super PAC row
    // exists for 2026).
    addName(2, 2, QStringLiteral("Returned SPAC"), QStringLiteral("SPAC"));
    // 200 received and 500 refunded gives a total of -300. With a cap of 0, adding 300 brings the
    // total to 0 and passes, while 301 is $1.00 over.
    receive(2, QStringLiteral("200"), 220);
    refund(2, QStringLiteral("500"), 220);
    EXPECT_TRUE(CheckSuperPACLimit(*book, 2, money("300"), &excess));
    EXPECT_TRUE(excess.isZero());
    EXPECT_FALSE(CheckSuperPACLimit(*book, 2, money("301"), &excess));
    EXPECT_EQ(excess.formattedPlain(), QStringLiteral("$1.00"));
}

TEST_F(LimitsTest, EditingAStoredContributionAddsOnlyTheDifference) {
    addName(1, 1, QStringLiteral("Edited, Ed"), QStringLiteral("IND"));
    receive(1, QStringLiteral("6600"), 210);
    receive(1, QStringLiteral("100"), 210);  // the contribution being changed to 150
    Currency excess;
    // The stored total is 6600 + 100 = 6700. Passing only the change, 150 - 100 = 50, reaches 6750
    // and passes. Passing the full 150 counts the old 100 twice and gives 6850, which is $100.00
    // over.
    EXPECT_TRUE(CheckIndividualLimit(*book, 1, money("150") - money("100"), &excess));
    EXPECT_FALSE(CheckIndividualLimit(*book, 1, money("150"), &excess));
    EXPECT_EQ(excess.formattedPlain(), QStringLiteral("$100.00"));
}

TEST_F(LimitsTest, TheCapFollowsTheOfficeAndCleanElections) {
    // Gives the five caps distinct values so that each excess shows which cap was used: local
    // 6750, statewide 5500, legislative 5400, clean elections legislative 3000 and clean elections
    // statewide 4000.
    env.exec(QStringLiteral("UPDATE LIMITS SET LOCALLIMIT = 6750, STATEWIDELIMIT = 5500, LEGLIMIT = 5400, "
                            "CCECLEGLIMIT = 3000, CCECSTATEWIDELIMIT = 4000 WHERE CYCLE = 2026 AND CONTRIBUTIONTYPE = 1"));
    addName(1, 1, QStringLiteral("Giver, Gail"), QStringLiteral("IND"));
    receive(1, QStringLiteral("1000"), 210);
    struct Case {
        const char* office;  // CANDOFFICEID as SQL
        bool cec;
        OfficeLevel level;
        const char* excessOf10000;  // 1000 received + 10000 added, less the cap
    };
    // With 11000 counted, the excess identifies the cap: 4250 is the local cap, 5500 statewide,
    // 5600 legislative, 7000 clean elections statewide and 8000 clean elections legislative. Null,
    // 999 and 4000 fall to Other and use the local cap even with clean elections. Only statewide
    // and legislative offices switch to the clean elections caps.
    const Case cases[] = {
        {"NULL", false, OfficeLevel::Other, "$4250.00"},   {"NULL", true, OfficeLevel::Other, "$4250.00"},
        {"999", false, OfficeLevel::Other, "$4250.00"},    {"1000", false, OfficeLevel::Local, "$4250.00"},
        {"1999", true, OfficeLevel::Local, "$4250.00"},    {"2000", false, OfficeLevel::Statewide, "$5500.00"},
        {"2999", true, OfficeLevel::Statewide, "$7000.00"}, {"3000", false, OfficeLevel::Legislative, "$5600.00"},
        {"3999", true, OfficeLevel::Legislative, "$8000.00"}, {"4000", true, OfficeLevel::Other, "$4250.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("office %1, CECDATE %2").arg(QString::fromLatin1(c.office)).arg(c.cec).toStdString());
        // A non-null CECDATE makes the committee a clean elections one, as the check of
        // cleanElections below confirms.
        env.exec(QStringLiteral("UPDATE ORGS SET CANDOFFICEID = %1, CECDATE = %2")
                     .arg(QString::fromLatin1(c.office), c.cec ? QStringLiteral("'02/01/2025'") : QStringLiteral("NULL")));
        const LimitCommittee committee = ReadLimitCommittee(*book);
        EXPECT_EQ(committee.cleanElections, c.cec);
        EXPECT_EQ(OfficeLevelOf(committee.candOfficeId), c.level);
        Currency excess;
        EXPECT_FALSE(CheckIndividualLimit(*book, 1, money("10000"), &excess));
        EXPECT_EQ(excess.formattedPlain(), QString::fromLatin1(c.excessOf10000));
    }
}

TEST_F(LimitsTest, LimitAmountReadsWholeDollarsAndGivesZeroWhenMissing) {
    env.exec(QStringLiteral("INSERT INTO LIMITS (CYCLE, CONTRIBUTIONTYPE, DESCRIPTION, LOCALLIMIT) "
                            "VALUES (2026, 7, 'Partial row', 1200.4)"));
    // 1200.4 in the column is read as 1200 whole dollars.
    EXPECT_EQ(LimitAmount(*dm, 2026, 7, false, OfficeLevel::Local), money("1200"));
    EXPECT_EQ(LimitAmount(*dm, 2026, 7, false, OfficeLevel::Statewide), Currency());  // empty column
    EXPECT_EQ(LimitAmount(*dm, 2026, 3, false, OfficeLevel::Local), Currency());      // no row
    // Read from the delivered rows for cycle 2024.
    EXPECT_EQ(LimitAmount(*dm, 2024, 2, false, OfficeLevel::Legislative), money("5400"));
}

TEST_F(LimitsTest, WindowStartFollowsTheCandidatesElectionCycle) {
    // Four offices whose term column differs: 4, 2, 0 and -4.
    env.exec(QStringLiteral("INSERT INTO OFFCODE VALUES (2010, 9904, 'Four-year office', 4, 0, 0, 0, 0)"));
    env.exec(QStringLiteral("INSERT INTO OFFCODE VALUES (2010, 9902, 'Two-year office', 2, 0, 0, 0, 0)"));
    env.exec(QStringLiteral("INSERT INTO OFFCODE VALUES (2010, 9900, 'No term', 0, 0, 0, 0, 0)"));
    env.exec(QStringLiteral("INSERT INTO OFFCODE VALUES (2010, 9999, 'Bad term', -4, 0, 0, 0, 0)"));
    struct Case {
        int type;
        const char* year;
        const char* office;
        int cycle;
        int startCycle;
    };
    // For committee types 9 and 1 with the four-year office and cycle 2024, the start moves back
    // to 2022 when the election year is 2024 or 2028, but stays at 2024 when it is 2026. These
    // keep the window at the start of the given cycle: a missing year or office, a term of 0 or
    // below, an unknown office, the two-year office, and committee type 14.
    const Case cases[] = {
        {9, "2026", "9904", 2024, 2024},  {9, "2024", "9904", 2024, 2022}, {1, "2028", "9904", 2024, 2022},
        {11, "2026", "9902", 2026, 2026}, {1, "NULL", "NULL", 2024, 2024}, {1, "2024", "9900", 2024, 2024},
        {1, "2024", "5555", 2024, 2024},  {1, "2024", "9999", 2024, 2024}, {14, "2024", "9904", 2024, 2024},
        {14, "2030", "9904", 2026, 2026},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 year %2 office %3 cycle %4")
                         .arg(c.type)
                         .arg(QString::fromLatin1(c.year), QString::fromLatin1(c.office))
                         .arg(c.cycle)
                         .toStdString());
        env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = %1, CANDYEAR = %2, CANDOFFICEID = %3")
                     .arg(c.type)
                     .arg(QString::fromLatin1(c.year), QString::fromLatin1(c.office)));
        const QDate start = LimitWindowStart(*book, c.cycle);
        // Every case must yield a valid date, even with missing or bad office data.
        ASSERT_TRUE(start.isValid());
        EXPECT_EQ(start, firstDayOfCycle(c.startCycle));
    }
    // Without this check, the cases expecting 2022 could pass even if the start never moved.
    EXPECT_NE(firstDayOfCycle(2022), firstDayOfCycle(2024));
    // Bad office data must not raise any prompt.
    EXPECT_TRUE(env.prompter().messages().isEmpty());
}

TEST_F(LimitsTest, WindowEndsTheDayAfterTheLastPeriodAndIsEmptyWithoutPeriods) {
    // The end is the day after the cycle's last period, so a receipt on that date falls outside
    // the window: 2026 ends at 2026-01-01 and 2024 at 2025-01-01.
    EXPECT_EQ(LimitWindowEnd(*dm, 2026), QDate(2026, 1, 1));
    EXPECT_EQ(LimitWindowEnd(*dm, 2024), QDate(2025, 1, 1));
    // Cycle 2040 has no periods, so both ends are invalid dates.
    EXPECT_FALSE(LimitWindowEnd(*dm, 2040).isValid());
    EXPECT_FALSE(LimitWindowStart(*book, 2040).isValid());

    // A cycle without periods counts nothing: only the amount to add meets the cap (0, no row).
    addName(1, 1, QStringLiteral("Early, Earl"), QStringLiteral("IND"));
    receive(1, QStringLiteral("900"), 210);
    // With the current cycle at 2040, the 900 received in 2025 is not counted and no limit row
    // exists, so the cap is 0. Adding 0 passes, and adding 2 is $2.00 over.
    dm->opt().CurrentCycle = 2040;
    Currency excess;
    EXPECT_TRUE(CheckIndividualLimit(*book, 1, Currency(), &excess));
    EXPECT_FALSE(CheckIndividualLimit(*book, 1, money("2"), &excess));
    EXPECT_EQ(excess.formattedPlain(), QStringLiteral("$2.00"));
}

TEST_F(LimitsTest, OnlyCandidateCommitteesAreWarned) {
    // Of the committee types tried, only type 1 gets the over-limit warning.
    const std::pair<int, bool> cases[] = {{1, true}, {2, false}, {9, false}, {11, false}, {14, false}};
    for (const auto& [type, applies] : cases) {
        env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = %1").arg(type));
        EXPECT_EQ(OverlimitWarningApplies(*book), applies) << "type " << type;
    }
    env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 1"));
    // The option turns the warning off even for type 1; it is reset afterwards so the last check
    // sees the warning enabled.
    dm->opt().DisableOverlimitWarning = true;
    EXPECT_FALSE(OverlimitWarningApplies(*book));
    dm->opt().DisableOverlimitWarning = false;
    // A Book with an empty filer id has no committee, so the warning does not apply.
    EXPECT_FALSE(OverlimitWarningApplies(Book(*dm, QString())));  // no committee
}

using Line = std::tuple<int, LimitTone, QString>;

// Runs the committee-wide check and records each line it emits as kind, tone and text, in order.
// The found flag receives the check's result, which is true when a violation was reported.
QList<Line> runCheck(const Book& book, bool* found) {
    QList<Line> lines;
    *found = CheckLimitViolations(book, [&](int kind, LimitTone tone, const QString& text) {
        lines.append({kind, tone, text});
    });
    return lines;
}

// The closing text the committee check emits as its last line, whether or not it found anything.
const QString kDisclaimer = QStringLiteral(
    "The limit checks are the baseline limits established by statute and may not account for special "
    "circumstances of the contributions.  It is the committee's treasurer who must make the final determination "
    "if a limit is exceeded.");

TEST_F(LimitsTest, EmptyUser4IsCheckedAtEntryButNotListedByTheCommitteeCheck) {
    // Three type-1 names with null, empty and FAM USER4, each given 7000 below.
    addName(1, 1, QStringLiteral("Blank, Bill"), QString());
    addName(2, 1, QStringLiteral("Empty, Emma"), QStringLiteral(""));
    addName(3, 1, QStringLiteral("Family, Fay"), QStringLiteral("FAM"));
    for (int id = 1; id <= 3; ++id) receive(id, QStringLiteral("7000"), 210);

    Currency excess;
    // Null and empty USER4 are still judged as individuals at entry: 7000 - 6750 = 250 over.
    EXPECT_FALSE(CheckIndividualLimit(*book, 1, Currency(), &excess));
    EXPECT_EQ(excess.formattedPlain(), QStringLiteral("$250.00"));
    EXPECT_FALSE(CheckIndividualLimit(*book, 2, Currency(), &excess));
    // The candidate's family has no aggregate.
    EXPECT_TRUE(CheckIndividualLimit(*book, 3, money("6750"), &excess));

    // Seeded true so the test shows that the check clears the flag.
    bool found = true;
    const QList<Line> lines = runCheck(*book, &found);
    EXPECT_FALSE(found);
    // With nothing reported, the check still emits each class heading, a kind-2 line with empty
    // text, the all-clear line, a blank line and the disclaimer.
    const QList<Line> expected = {
        {1, LimitTone::Plain, QStringLiteral("Checking individual contribution limits")},
        {1, LimitTone::Plain, QStringLiteral("Checking PAC contribution limits")},
        {1, LimitTone::Plain, QStringLiteral("Checking Super PAC contribution limits")},
        {2, LimitTone::Plain, QString()},
        {1, LimitTone::AllClear, QStringLiteral("No limit violations found")},
        {1, LimitTone::Plain, QString()},
        {1, LimitTone::Plain, kDisclaimer},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(LimitsTest, CommitteeCheckReportsEachViolationOfTheOpenCommitteeOnly) {
    addSuperPacLimit(env);
    addName(1, 1, QStringLiteral("Zimmer, Zoe"), QStringLiteral("IND"));
    addName(2, 1, QStringLiteral("Adams, Ann"), QStringLiteral("IND"));
    addName(3, 2, QStringLiteral("Good Gov PAC"), QStringLiteral("PAC"));
    addName(4, 2, QStringLiteral("Big SPAC"), QStringLiteral("SPAC"));
    addName(5, 4, QStringLiteral("Print Shop"), QStringLiteral("VEN"));
    receive(1, QStringLiteral("6750"), 210);  // at the cap
    receive(2, QStringLiteral("7000"), 210);
    // 7000.5 plus 500 in kind is 7500.5, which is $750.50 over the PAC cap.
    receive(3, QStringLiteral("7000.5"), 220);
    receive(3, QStringLiteral("500"), 500);
    // 13500.01 against the 13500 super PAC cap is one cent over.
    receive(4, QStringLiteral("13500.01"), 220);
    // This row runs from account 100, the reverse of a receipt, and is not counted: the vendor is
    // never listed.
    addTransaction(5, QDate(2025, 5, 1), QStringLiteral("9000"), 100, 400);
    // Only outside the window: not listed.
    addName(6, 1, QStringLiteral("Old, Olga"), QStringLiteral("IND"));
    // Olga is not scanned at all: the individual scan counts "of 2", so only names with receipts
    // in the window are scanned.
    receive(6, QStringLiteral("9000"), 210, QDate(2024, 12, 31));

    // Another committee with the same name numbers and large amounts.
    env.addCommittee(kOtherFiler, QStringLiteral("Jones for Council"), 1);
    addName(1, 1, QStringLiteral("Zimmer, Zoe"), QStringLiteral("IND"), kOtherFiler);
    addName(7, 1, QStringLiteral("Other, Otto"), QStringLiteral("IND"), kOtherFiler);
    receive(1, QStringLiteral("9000"), 210, QDate(2025, 3, 1), kOtherFiler);
    receive(7, QStringLiteral("9000"), 210, QDate(2025, 3, 1), kOtherFiler);
    // The same name number has 9000 in the other committee, but that amount does not reach the
    // open committee's total.
    EXPECT_TRUE(CheckIndividualLimit(*book, 1, Currency()));

    bool found = false;
    const QList<Line> lines = runCheck(*book, &found);
    EXPECT_TRUE(found);
    const LimitTone plain = LimitTone::Plain;
    const LimitTone violation = LimitTone::Violation;
    // Individual names are scanned in name order, Adams before Zimmer, with the count before the
    // name; PAC and super PAC scans put the count after it. Zimmer, exactly at the cap, is scanned
    // but not reported. No all-clear line appears once something is found.
    const QList<Line> expected = {
        {1, plain, QStringLiteral("Checking individual contribution limits")},
        {2, plain, QStringLiteral("Scanning: (1 of 2) Adams, Ann")},
        {1, violation, QStringLiteral("Individual Contribution Limit Violation: Adams, Ann $250.00 over the cap")},
        {2, plain, QStringLiteral("Scanning: (2 of 2) Zimmer, Zoe")},
        {1, plain, QStringLiteral("Checking PAC contribution limits")},
        {2, plain, QStringLiteral("Scanning: Good Gov PAC (1 of 1)")},
        {1, violation, QStringLiteral("PAC Contribution Limit Violation: Good Gov PAC $750.50 over the cap")},
        {1, plain, QStringLiteral("Checking Super PAC contribution limits")},
        {2, plain, QStringLiteral("Scanning: Big SPAC (1 of 1)")},
        {1, violation, QStringLiteral("Super PAC Contribution Limit Violation: Big SPAC $0.01 over the cap")},
        {2, plain, QString()},
        {1, plain, QString()},
        {1, plain, kDisclaimer},
    };
    EXPECT_EQ(lines, expected);
}

// The committee-wide check sums each class in one statement; its verdicts and excesses must be
// those of the entry check, name by name, whatever mix of rows a name has.
TEST_F(LimitsTest, CommitteeCheckAgreesWithTheEntryCheckForEveryName) {
    addSuperPacLimit(env);
    struct Row {
        const char* amount;
        int from;
        int to;
        QDate date;
    };
    struct Named {
        int type;
        const char* user4;
        const char* name;
        CheckFn check;
        QList<Row> rows;
    };
    const QDate in(2025, 3, 1);
    // All names except Oz and Returned PAC end over the cap. Cora reaches 6750.01, Rob 7000 -
    // 249.99 + 100 = 6850.01, Ida 6751, Eve 6751 within the window, Over PAC 6750.75 and Over SPAC
    // 13500.75. Neither of Oz's rows counts toward the individual total, and Returned PAC nets
    // -800.
    const QList<Named> names = {
        {1, "IND", "Cents, Cora", CheckIndividualLimit, {{"6749.99", 210, 100, in}, {"0.02", 210, 100, in}}},
        {1, "IND", "Refunded, Rob", CheckIndividualLimit,
         {{"7000", 210, 100, in}, {"249.99", 100, 210, in}, {"100", 500, 100, in}}},
        {1, "IND", "In Kind, Ida", CheckIndividualLimit, {{"6000", 500, 100, in}, {"751", 210, 100, in}}},
        {1, "IND", "Other Accounts, Oz", CheckIndividualLimit, {{"9000", 220, 100, in}, {"9000", 100, 400, in}}},
        {1, "IND", "Edges, Eve", CheckIndividualLimit,
         {{"6750", 210, 100, QDate(2025, 1, 1)}, {"1", 210, 100, QDate(2025, 12, 31)},
          {"9000", 210, 100, QDate(2026, 1, 1)}}},
        {2, "PAC", "Returned PAC", CheckPACLimit, {{"100", 220, 100, in}, {"900", 100, 220, in}}},
        {2, "PAC", "Over PAC", CheckPACLimit, {{"6750.5", 220, 100, in}, {"0.25", 500, 100, in}}},
        {2, "SPAC", "Over SPAC", CheckSuperPACLimit, {{"13000", 220, 100, in}, {"500.75", 500, 100, in}}},
    };
    QStringList expected;
    int nameId = 0;
    for (const Named& n : names) {
        ++nameId;
        addName(nameId, n.type, QString::fromLatin1(n.name), QString::fromLatin1(n.user4));
        for (const Row& r : n.rows) addTransaction(nameId, r.date, QString::fromLatin1(r.amount), r.from, r.to);
    }
    // Ids restart so each check receives the id its name was stored under.
    nameId = 0;
    for (const Named& n : names) {
        Currency excess;
        if (!n.check(*book, ++nameId, Currency(), &excess))
            expected << QString::fromLatin1(n.name) + QLatin1Char(' ') + excess.formattedPlain() +
                        QStringLiteral(" over the cap");
    }
    expected.sort();
    // Guards the data: six of the eight names must be over, or the comparison below would prove
    // little.
    ASSERT_EQ(expected.size(), 6) << expected.join('|').toStdString();

    bool found = false;
    QStringList reported;
    for (const Line& l : runCheck(*book, &found))
        if (std::get<1>(l) == LimitTone::Violation) reported << std::get<2>(l).section(QStringLiteral(": "), 1);
    reported.sort();
    EXPECT_TRUE(found);
    EXPECT_EQ(reported, expected);

    // So does the list the report check takes its findings from.
    QStringList listed;
    // ContributorsOverCap for 2026 must give the same names and excesses, formatted the same way.
    for (const ContributorOverCap& c : ContributorsOverCap(*book, 2026))
        listed << c.name + QLatin1Char(' ') + c.excess().formattedPlain() + QStringLiteral(" over the cap");
    listed.sort();
    EXPECT_EQ(listed, expected);
}

// The list of contributors over the cap puts each name in the class whose entry check refuses
// it, whatever its type, USER4 and income account.
TEST_F(LimitsTest, ContributorsOverCapAreThoseTheEntryChecksRefuse) {
    addSuperPacLimit(env);
    struct Named {
        int type;
        QString user4;  // null: no USER4
        const char* name;
        int incomeAccount;
        const char* amount;
    };
    // Nine names mix type, USER4 and income account, including null and empty USER4, FAM, a
    // vendor, and PAC and individual names receiving on each other's account.
    const QList<Named> names = {
        {1, QString(), "Null, Nell", 210, "7000"},
        {1, QStringLiteral(""), "Empty, Emma", 210, "7000"},
        {1, QStringLiteral("FAM"), "Family, Fay", 210, "7000"},
        {1, QStringLiteral("IND"), "Other Account, Walt", 220, "7000"},
        {2, QString(), "Null PAC", 220, "7000"},
        {2, QStringLiteral("SPAC"), "Small SPAC", 220, "7000"},
        {2, QStringLiteral("SPAC"), "Big SPAC", 220, "13600"},
        {2, QStringLiteral("PAC"), "Other Account PAC", 210, "7000"},
        {4, QStringLiteral("VEN"), "Vendor", 210, "7000"},
    };
    const QList<QPair<ContributorClass, CheckFn>> checks = {{ContributorClass::Individual, CheckIndividualLimit},
                                                            {ContributorClass::PAC, CheckPACLimit},
                                                            {ContributorClass::SuperPAC, CheckSuperPACLimit}};
    QStringList expected;
    int nameId = 0;
    for (const Named& n : names) {
        addName(++nameId, n.type, QString::fromLatin1(n.name), n.user4);
        receive(nameId, QString::fromLatin1(n.amount), n.incomeAccount);
        // Each name goes through all three entry checks, so a name refused by more than one would
        // be expected once per class.
        for (const auto& [cls, check] : checks) {
            Currency excess;
            if (!check(*book, nameId, Currency(), &excess))
                expected << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(n.name)).arg(int(cls)).arg(excess.formattedPlain());
        }
    }
    expected.sort();
    // These nine names give exactly four refusals, and the list must match them in name, class
    // number and excess.
    ASSERT_EQ(expected.size(), 4) << expected.join('|').toStdString();
    QStringList listed;
    for (const ContributorOverCap& c : ContributorsOverCap(*book, 2026))
        listed << QStringLiteral("%1 %2 %3").arg(c.name).arg(int(c.contributorClass)).arg(c.excess().formattedPlain());
    listed.sort();
    EXPECT_EQ(listed, expected);
}

}  // namespace

TEST_F(LimitsTest, ACheckWithoutACycleSaysItDidNotRunInsteadOfFindingNothing) {
    addName(1, 1, QStringLiteral("Adams, Ann"), QStringLiteral("IND"));
    receive(1, QStringLiteral("9000"), 210, QDate(2025, 3, 1));
    // The check cannot run for cycle 0 or 1990; even with 9000 received, it must not report
    // all-clear.
    for (const int cycle : {0, 1990}) {
        dm->opt().CurrentCycle = cycle;
        EXPECT_FALSE(LimitCheckCanRun(*dm)) << cycle;
        bool found = true;
        const QList<Line> lines = runCheck(*book, &found);
        EXPECT_FALSE(found);
        // The only line is the not-run text, in violation tone, and the found flag stays false.
        EXPECT_EQ(lines, (QList<Line>{{1, LimitTone::Violation, LimitCheckNotRunText()}})) << cycle;
    }
}

// Names entered in the program get the contributor class the restore gives, so that the
// committee-wide check sees them.
TEST_F(LimitsTest, ContributorsTypedInAreListedByTheCommitteeCheck) {
    struct Typed {
        int type;
        const char* name;
        int incomeAccount;
    };
    for (const Typed& t : {Typed{1, "Typed, Tina", 210}, Typed{2, "Typed PAC", 220}}) {
        // Names go through SaveName as typed entries rather than the fixture's direct inserts,
        // with name, address, city and zip filled in.
        NameRecord r = NameRecord::create(t.type);
        r.setValue(QStringLiteral("NAME"), QString::fromLatin1(t.name));
        r.setValue(QStringLiteral("ADDRESS1"), QStringLiteral("1 MAIN ST"));
        r.setValue(QStringLiteral("CITY"), QStringLiteral("TUCSON"));
        r.setValue(QStringLiteral("ZIP"), QStringLiteral("85701"));
        ASSERT_EQ(SaveName(*book, r).status, NameSaveOutcome::Status::Saved) << env.prompter().texts().join('|').toStdString();
        // 99000 is far over any cap, so each name must be reported if the check sees it.
        receive(r.nameId(), QStringLiteral("99000"), t.incomeAccount);
    }
    bool found = false;
    const QList<Line> lines = runCheck(*book, &found);
    EXPECT_TRUE(found);
    QStringList violations;
    for (const Line& l : lines)
        if (std::get<1>(l) == LimitTone::Violation) violations << std::get<2>(l);
    QStringList all;
    for (const Line& l : lines) all << std::get<2>(l);
    ASSERT_EQ(violations.size(), 2) << all.join('|').toStdString();
    // The individual section runs before the PAC one, so Tina comes first.
    EXPECT_TRUE(violations[0].contains(QStringLiteral("Typed, Tina"))) << violations[0].toStdString();
    EXPECT_TRUE(violations[1].contains(QStringLiteral("Typed PAC"))) << violations[1].toStdString();
    // The save must have given the type-1 name USER4 IND and the type-2 name USER4 PAC, in name id
    // order.
    EXPECT_EQ(env.value(QStringLiteral("select list(USER4, ',') from (select USER4 from NAMELIST order by NAMEID)")).toString(),
              QStringLiteral("IND,PAC"));
}

namespace {
// A filer ID holding what SQL text or a format string would take for its own ("%3", a quote)
// reaches the statements as a value.
TEST_F(LimitsTest, FilerIdWithPercentAndQuoteIsAValue) {
    // The id holds a quote and %-placeholders that QString::arg would replace if the id were
    // formatted into text.
    const QString odd = QStringLiteral("9%3'%1");
    env.addCommittee(odd, QStringLiteral("Odd for Mayor"), 1);
    addName(1, 1, QStringLiteral("Over, Owen"), QStringLiteral("IND"), odd);
    addName(2, 2, QStringLiteral("Some PAC"), QStringLiteral("PAC"), odd);
    receive(1, QStringLiteral("7000"), 210, QDate(2025, 3, 1), odd);
    receive(2, QStringLiteral("100"), 220, QDate(2025, 3, 1), odd);
    const Book oddBook(*dm, odd);
    Currency excess;
    // 7000 against the 6750 cap is 250 over, found under this filer.
    EXPECT_FALSE(CheckIndividualLimit(oddBook, 1, Currency(), &excess));
    EXPECT_EQ(excess.formattedPlain(), QStringLiteral("$250.00"));
    // 100 from a PAC is within the cap, and the name is classed as PAC.
    EXPECT_TRUE(CheckCommitteeLimit(oddBook, 2, Currency(), &excess));
    EXPECT_EQ(CommitteeContributorClass(oddBook, 2), ContributorClass::PAC);
    EXPECT_EQ(ReadLimitCommittee(oddBook).committeeTypeId, 1);
    bool found = false;
    const QList<Line> lines = runCheck(oddBook, &found);
    EXPECT_TRUE(found);
    // The violation line must appear with the right name and excess.
    EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                          Line{1, LimitTone::Violation,
                               QStringLiteral("Individual Contribution Limit Violation: Over, Owen $250.00 over the cap")}) != lines.end());
}
}  // namespace
