#include <gtest/gtest.h>

#include "store/currency.h"
#include "store/db_error.h"
#include "store/statement.h"
#include "support/test_env.h"

// The two ways an amount stored as DOUBLE becomes Currency: read and converted by the program
// (Currency::fromVariant, fromDouble), or converted by the engine (ExactAmountSql, read with
// fromExact) so that sums come out exact. Both take the amount times 10000 to the nearest
// ten-thousandth, halves away from zero; the engine's ROUND also takes a product a hair below a
// half as the half, where the program rounds it down. The expected counts are today's results
// of each.
TEST(MoneyConversion, StoredAmountsConvertAtTheEdges) {
    struct Case {
        const char* what;
        double dollars;
        qint64 byEngine;
        qint64 byProgram;
    };
    const Case cases[] = {
        {"0.1 + 0.2 as a sum of doubles", 0.1 + 0.2, 3000, 3000},
        {"0.3 as typed", 0.29999999999999999, 3000, 3000},
        {"a half above", 1.23455, 12346, 12346},
        {"a half below zero", -1.23455, -12346, -12346},
        {"the smallest half", 0.00005, 1, 1},
        {"the smallest half below zero", -0.00005, -1, -1},
        {"a product a hair below a half (1.4999999999999998)", 0.00015, 2, 1},
        {"a product well below a half (-123456.49999999999)", -12.34565, -123456, -123456},
        {"a half to the next dollar", 0.99995, 10000, 10000},
        {"two places", 2.675, 26750, 26750},
        {"negative zero", -0.0, 0, 0},
        {"a large amount with a half", 123456789.12345, 1234567891235, 1234567891235},
        {"a large negative amount with a half", -987654321.98765, -9876543219877, -9876543219877},
        {"beyond the double's ten-thousandths", 1000000000000.00005, 10000000000000000,
         10000000000000000},
        {"near the largest amount", 900000000000000.0, 9000000000000000000, 9000000000000000000},
    };
    TestEnv env;
    Tdm& dm = env.openTdm();
    // Stored in a DOUBLE column, as the program stores amounts.
    Statement insert(
        dm, QStringLiteral(
                "insert into LIMITS (CYCLE, CONTRIBUTIONTYPE, LOCALLIMIT) values (9000, ?, ?)"));
    int type = 0;
    for (const Case& c : cases) insert.bind(0, ++type).bind(1, c.dollars).run();
    Statement read(
        dm, QStringLiteral(
                "select LOCALLIMIT, %1 from LIMITS where CYCLE = 9000 and CONTRIBUTIONTYPE = ?")
                .arg(ExactAmountSql(QStringLiteral("LOCALLIMIT"))));
    type = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        read.bind(0, ++type).run();
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.exactAmount(1).raw(), c.byEngine);
        EXPECT_EQ(read.amount(0).raw(), c.byProgram);
        EXPECT_EQ(Currency::fromDouble(c.dollars).raw(), c.byProgram);
    }
    // A sum of the engine's conversion is exact where the sum of the doubles is not.
    Statement sum(
        dm, QStringLiteral("select sum(%1), sum(LOCALLIMIT) from LIMITS where CYCLE = 9000 and "
                           "CONTRIBUTIONTYPE <= 2")
                .arg(ExactAmountSql(QStringLiteral("LOCALLIMIT"))));
    ASSERT_TRUE(sum.run().next());
    EXPECT_EQ(sum.exactAmount(0), Currency::fromRaw(6000));
    // No row, or only nulls, sums to zero.
    EXPECT_TRUE(Currency::fromExact(QVariant()).isZero());
}

TEST(MoneyConversion, AnAmountBeyondTheRangeIsAnErrorBothWays) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    const double tooLarge = 1e15;
    EXPECT_THROW(Currency::fromDouble(tooLarge), DbError);
    Statement q(dm, QStringLiteral("select %1 from rdb$database")
                        .arg(ExactAmountSql(QStringLiteral("CAST(? AS DOUBLE PRECISION)"))));
    EXPECT_THROW(q.bind(0, tooLarge).single(), DbError);
    EXPECT_EQ(Currency::fromExact(q.bind(0, -1.23455).single()).raw(), -12346);
}
