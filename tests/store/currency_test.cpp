/*
 * Tests the Currency money type. It checks that amounts converted from doubles sum exactly, how
 * they round and format with and without thousands grouping, how typed text is parsed, and that
 * values beyond kMaxDollars throw DbError rather than wrapping. The raw values show that one unit
 * is a ten-thousandth of a dollar: 1234567.89 dollars is 12345678900 raw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/currency.h"
#include "store/db_error.h"

TEST(Currency, ManySmallAmountsSumExactly) {
    Currency sum;
    // Ten thousand additions of 0.10 must total exactly 1000 dollars, a sum where plain double
    // addition drifts.
    for (int i = 0; i < 10000; ++i) sum += Currency::fromDouble(0.10);
    EXPECT_EQ(sum, Currency::fromDollars(1000));
    EXPECT_EQ(sum.formatted(), QStringLiteral("$1,000.00"));
    // Amounts as the database holds them (floating dollars) are converted once, so sums that
    // floating point gets wrong come out exact.
    EXPECT_EQ(Currency::fromDouble(0.1) + Currency::fromDouble(0.2), Currency::fromDouble(0.3));
    // The difference of two large nearby amounts is exactly one cent, formatted without grouping.
    EXPECT_EQ((Currency::fromDouble(1234567.89) - Currency::fromDouble(1234567.88)).formattedPlain(),
              QStringLiteral("$0.01"));
    // 1.005 is stored as 1.00499999...; taken to four places first, it rounds to $1.01 as typed.
    EXPECT_EQ(Currency::fromDouble(1.005).formattedPlain(), QStringLiteral("$1.01"));
}

TEST(Currency, ConversionAndFormatting) {
    struct Case {
        double value;
        const char* grouped;
        const char* plain;
    };
    // Each case gives the grouped and the plain text for one double. 999.995 rounds up to a whole
    // thousand, and 0.0049 falls below half a cent, so it shows as zero.
    const Case cases[] = {
        {0, "$0.00", "$0.00"},
        {0.1, "$0.10", "$0.10"},
        {1234567.89, "$1,234,567.89", "$1234567.89"},
        {-1234.5, "-$1,234.50", "-$1234.50"},
        {999.995, "$1,000.00", "$1000.00"},   // half a cent rounds away from zero
        {-0.005, "-$0.01", "-$0.01"},
        {0.0049, "$0.00", "$0.00"},
        {100, "$100.00", "$100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Currency v = Currency::fromDouble(c.value);
        EXPECT_EQ(v.formatted(), QString::fromLatin1(c.grouped));
        EXPECT_EQ(v.formattedPlain(), QString::fromLatin1(c.plain));
    }
    // 1234567.89 dollars × 10000 units per dollar = 12345678900 raw.
    EXPECT_EQ(Currency::fromDouble(1234567.89).raw(), 12345678900);
    EXPECT_DOUBLE_EQ(Currency::fromRaw(12345678900).toDouble(), 1234567.89);
    // Subtraction may go negative; unary minus of one cent gives the same value.
    EXPECT_EQ(Currency::fromDouble(0.01) - Currency::fromDouble(0.02), -Currency::fromCents(1));
    // A null QVariant converts to the default, zero value rather than failing.
    EXPECT_EQ(Currency::fromVariant(QVariant()), Currency());
    EXPECT_EQ(Currency::fromVariant(QVariant(12.5)), Currency::fromCents(1250));
}

TEST(Currency, ParsesWhatPeopleType) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t raw;
    };
    // Accepted forms include a dollar sign, grouping commas, a leading minus, parentheses for a
    // negative and a leading point. "0.00005" is half of one raw unit and parses to 1. Text with
    // no digits or with two points is refused.
    const Case cases[] = {
        {"1234.56", true, 12345600}, {"$1,234.56", true, 12345600}, {"-$5", true, -50000},
        {"(5.00)", true, -50000},    {".5", true, 5000},            {"0.00005", true, 1},
        {"", false, 0},              {"abc", false, 0},             {"1.2.3", false, 0},
        {"$", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Currency v;
        EXPECT_EQ(Currency::parse(QString::fromLatin1(c.text), &v), c.ok);
        // The raw value is only checked when parsing succeeds; on failure v is left as it is.
        if (c.ok) {
            EXPECT_EQ(v.raw(), c.raw);
        }
    }
}

TEST(Currency, AmountsBeyondTheRangeAreRefusedNotWrapped) {
    // kMaxDollars as a double cannot keep every digit, so formatting shows the nearest value a
    // double holds.
    const double largest = static_cast<double>(Currency::kMaxDollars);
    // Held, to the precision a double has at that size.
    EXPECT_EQ(Currency::fromDouble(largest).formattedPlain(), QStringLiteral("$922337203685476.97"));
    EXPECT_EQ(Currency::fromDouble(-largest).formattedPlain(), QStringLiteral("-$922337203685476.97"));
    // Each value lies outside the range: just beyond the limit on either side, far beyond it,
    // infinity or NaN. Each must be refused by holds(), fromDouble() and fromVariant().
    for (double beyond : {largest + 2.0, -largest - 2.0, 1e15, 1e300, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(beyond);
        EXPECT_FALSE(Currency::holds(beyond));
        EXPECT_THROW(Currency::fromDouble(beyond), DbError);
        EXPECT_THROW(Currency::fromVariant(QVariant(beyond)), DbError);
    }
    const Currency top = Currency::fromDollars(Currency::kMaxDollars);
    // Addition, subtraction and multiplication that would pass the limit throw instead of wrapping
    // around.
    EXPECT_THROW(top + top, DbError);
    EXPECT_THROW(-top - top, DbError);
    EXPECT_THROW(top * 2, DbError);
    Currency sum = top;
    EXPECT_THROW(sum += Currency::fromDollars(1), DbError);
    // A += that throws leaves the left-hand value unchanged.
    EXPECT_EQ(sum, top);
}
