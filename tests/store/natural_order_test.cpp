#include <gtest/gtest.h>

#include "store/natural_order.h"

TEST(NaturalOrder, NumbersCountByTheirValue) {
    struct Case {
        const char* a;
        const char* b;
        int sign;  // of NaturalCompare(a, b)
    };
    const Case cases[] = {
        {"Precinct 2", "Precinct 10", -1},
        {"Precinct 10", "Precinct 9", 1},
        {"Justice of the Peace 3", "Justice of the Peace 3", 0},
        {"Ward 1A", "Ward 1B", -1},
        {"ward 1", "WARD 2", -1},          // letters without regard to case
        {"District 007", "District 8", -1}, // leading zeros do not count
        {"Board", "Board 1", -1},          // the shorter text first
        {"Mayor", "Council 12", 1},
        {"Precinct 99999999999999999999", "Precinct 100000000000000000000", -1},  // longer than any integer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int r = NaturalCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        const int back = NaturalCompare(QString::fromLatin1(c.b), QString::fromLatin1(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}
