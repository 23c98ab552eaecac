/*
 * Tests the rules a contribution-limit row must meet before it is stored, the whole-dollar text
 * form of caps, and the copy of an earlier cycle's rows into a new cycle. The first two tests call
 * functions on values built in memory. The last one runs on the LimitsFixture database: it copies
 * the delivered limit rows, reads them back and saves an edited row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/limits/limit_rules.h"
#include "limits_fixture.h"

namespace {

// Builds a type-1 row for cycle 2028 that breaks no rule, so each case below can change one field
// of it. Both clean elections caps are set to zero rather than left empty. The cases show that a
// missing cap is refused while a zero cap passes.
LimitRow individual2028() {
    LimitRow r;
    r.cycle = 2028;
    r.contributionType = 1;
    r.description = QStringLiteral("Individual contribution to a candidate");
    r.revisedDate = QDate(2027, 1, 1);
    r.localLimit = Currency::fromDollars(6850);
    r.statewideLimit = Currency::fromDollars(5600);
    r.statutes = QStringLiteral("A.R.S. 16-905(A)(1)");
    r.legislativeLimit = Currency::fromDollars(5600);
    r.ccecLegislativeLimit = Currency();
    r.ccecStatewideLimit = Currency();
    return r;
}

}  // namespace

TEST(LimitRulesTest, EachRuleRefusesWithItsFieldAndAValidCapPasses) {
    struct Case {
        const char* what;
        std::function<void(LimitRow&)> change;
        LimitField field;
    };
    // Each case changes one field and names the field CheckLimit must report, or None when the row
    // must pass. The cases mark the bounds: a 91-character description and a 61-character statute
    // are refused, while an empty statute is allowed. Caps must be present, not negative and
    // without cents, and zero caps pass.
    const Case cases[] = {
        {"valid", [](LimitRow&) {}, LimitField::None},
        {"odd cycle", [](LimitRow& r) { r.cycle = 2027; }, LimitField::Cycle},
        {"type 0", [](LimitRow& r) { r.contributionType = 0; }, LimitField::ContributionType},
        {"type taken in the cycle", [](LimitRow& r) { r.contributionType = 2; }, LimitField::ContributionType},
        {"no description", [](LimitRow& r) { r.description.clear(); }, LimitField::Description},
        {"description of 91 characters", [](LimitRow& r) { r.description = QString(91, QLatin1Char('x')); },
         LimitField::Description},
        {"no revised date", [](LimitRow& r) { r.revisedDate = QDate(); }, LimitField::RevisedDate},
        {"statute of 61 characters", [](LimitRow& r) { r.statutes = QString(61, QLatin1Char('x')); },
         LimitField::Statutes},
        {"no statute", [](LimitRow& r) { r.statutes.clear(); }, LimitField::None},
        {"no local cap", [](LimitRow& r) { r.localLimit.reset(); }, LimitField::Local},
        {"cents in the statewide cap", [](LimitRow& r) { r.statewideLimit = Currency::fromCents(560050); },
         LimitField::Statewide},
        {"negative legislative cap", [](LimitRow& r) { r.legislativeLimit = -Currency::fromDollars(1); },
         LimitField::Legislative},
        {"zero caps", [](LimitRow& r) { r.localLimit = r.statewideLimit = r.legislativeLimit = Currency(); },
         LimitField::None},
        {"no clean elections statewide cap", [](LimitRow& r) { r.ccecStatewideLimit.reset(); },
         LimitField::CcecStatewide},
    };
    // These are the rows the checked row is compared with. A type-2 row in the same cycle makes
    // type 2 a duplicate, but type 1 in cycle 2026 does not clash with type 1 in 2028, so only a
    // type already taken in the same cycle is refused.
    LimitRow pac = individual2028();
    pac.contributionType = 2;
    LimitRow otherCycle = individual2028();
    otherCycle.cycle = 2026;
    otherCycle.contributionType = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LimitRow r = individual2028();
        c.change(r);
        const LimitProblem problem = CheckLimit(r, {pac, otherCycle}, true);
        EXPECT_EQ(problem.field, c.field) << problem.message.toStdString();
        // ok() must be true exactly when no field is reported, so a refusal can never come without
        // the field that caused it.
        EXPECT_EQ(problem.ok(), c.field == LimitField::None);
    }
    EXPECT_EQ(LimitAmountMessage(LimitField::Local), QStringLiteral("The local cap must be a whole number of dollars, 0 or more."));
}

TEST(LimitRulesTest, CapsAreWholeDollarsAsTypedOrRead) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> dollars;
    };
    // Thousands commas, a leading dollar sign, a .00 fraction and surrounding spaces all read as
    // whole dollars. Empty text, non-zero cents, a minus sign and letters give no value.
    const Case cases[] = {
        {"6750", 6750}, {"6,750", 6750}, {"$6,750.00", 6750}, {" 0 ", 0},
        {"", std::nullopt}, {"6750.50", std::nullopt}, {"-1", std::nullopt}, {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Currency> parsed = ParseWholeDollars(QString::fromLatin1(c.text));
        // ASSERT stops the case before an empty result would be dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.dollars.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, Currency::fromDollars(*c.dollars));
        }
    }
    // The text form has no commas or dollar sign, and an absent cap gives an empty string.
    EXPECT_EQ(WholeDollarsText(Currency::fromDollars(12500)), QStringLiteral("12500"));
    EXPECT_EQ(WholeDollarsText(std::nullopt), QString());
}

class LimitWritesTest : public LimitsFixture {};

TEST_F(LimitWritesTest, ANewCycleStartsAsACopyOfTheLatestEarlierOneAndIsThenEdited) {
    QString problem;
    // CopyPreviousCycleLimits returns the cycle it copied from. For 2028 that is 2026, the latest
    // earlier cycle with rows in the fixture's data.
    EXPECT_EQ(CopyPreviousCycleLimits(*dm, 2028, &problem), 2026) << problem.toStdString();
    QList<LimitRow> copied;
    QList<LimitRow> source;
    // Rows are split by cycle in the order ReadLimits gives them, so the index-by-index comparison
    // relies on the copies coming back in the same order as their source.
    for (const LimitRow& r : ReadLimits(*dm)) {
        if (r.cycle == 2028) copied << r;
        if (r.cycle == 2026) source << r;
    }
    ASSERT_EQ(copied.size(), source.size());
    // Each copied row must equal its source in every field except the cycle.
    for (int i = 0; i < copied.size(); ++i) {
        LimitRow expected = source.at(i);
        expected.cycle = 2028;
        EXPECT_EQ(copied.at(i), expected);
    }

    // A cycle that has caps, or one with nothing before it, is refused and nothing is written.
    const int before = ReadLimits(*dm).size();
    // 2028 now has rows and 2000 has nothing before it, and 2027 is refused as well. Each refusal
    // returns 0 and sets a message, and the row count taken before shows nothing was written.
    for (int cycle : {2028, 2000, 2027}) {
        SCOPED_TRACE(cycle);
        problem.clear();
        EXPECT_EQ(CopyPreviousCycleLimits(*dm, cycle, &problem), 0);
        EXPECT_FALSE(problem.isEmpty());
    }
    EXPECT_EQ(ReadLimits(*dm).size(), before);

    // The edited cap is the one the checks use.
    LimitRow edited = individual2028();
    // The copied type-1 row carries 2026's local cap, while this row has 6850. After the save,
    // LimitAmount for a committee without clean elections reads the edited 6850 local and 5600
    // statewide caps.
    EXPECT_FALSE(SaveLimit(*dm, edited));
    EXPECT_EQ(LimitAmount(*dm, 2028, 1, false, OfficeLevel::Local), Currency::fromDollars(6850));
    EXPECT_EQ(LimitAmount(*dm, 2028, 1, false, OfficeLevel::Statewide), Currency::fromDollars(5600));
}
