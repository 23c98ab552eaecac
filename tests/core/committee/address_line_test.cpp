#include <gtest/gtest.h>

#include "core/committee/address_line.h"

namespace {

// Every style over the same ZIPs, so that a style that takes another's rule shows at once.
TEST(CityLine, EachZipStyleOverFiveAndNineDigitZips) {
    struct Case {
        const char* city;
        const char* state;
        const char* zip;
        const char* asStored;
        const char* fiveDashFour;
        const char* digits;
    };
    const Case cases[] = {
        {"TUCSON", "AZ", "85701", "TUCSON, AZ  85701", "TUCSON, AZ  85701", "TUCSON, AZ  85701"},
        {"TUCSON", "AZ", "857011234", "TUCSON, AZ  857011234", "TUCSON, AZ  85701-1234", "TUCSON, AZ  85701-1234"},
        // A ZIP stored with its dash: only the digit rule reads past it.
        {"TUCSON", "AZ", "85701-1234", "TUCSON, AZ  85701-1234", "TUCSON, AZ  85701--123", "TUCSON, AZ  85701-1234"},
        // Part of a ZIP, and one longer than nine digits.
        {"MESA", "AZ", "852", "MESA, AZ  852", "MESA, AZ  852", "MESA, AZ  852"},
        {"MESA", "AZ", "852011234567", "MESA, AZ  852011234567", "MESA, AZ  85201-1234", "MESA, AZ  85201-1234"},
        // Six characters: a one-digit extension.
        {"MESA", "AZ", "852019", "MESA, AZ  852019", "MESA, AZ  85201-9", "MESA, AZ  85201-9"},
        // Blank parts stay in place.
        {"", "", "", ",   ", ",   ", ",   "},
        {"TUCSON", "", "", "TUCSON,   ", "TUCSON,   ", "TUCSON,   "},
        {"", "AZ", "85701", ", AZ  85701", ", AZ  85701", ", AZ  85701"},
        {"TUCSON", "AZ", "ABCDE", "TUCSON, AZ  ABCDE", "TUCSON, AZ  ABCDE", "TUCSON, AZ  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zip);
        const QString city = QString::fromLatin1(c.city);
        const QString state = QString::fromLatin1(c.state);
        const QString zip = QString::fromLatin1(c.zip);
        EXPECT_EQ(CityLine(city, state, zip, ZipStyle::AsStored), QString::fromLatin1(c.asStored));
        EXPECT_EQ(CityLine(city, state, zip, ZipStyle::FiveDashFour), QString::fromLatin1(c.fiveDashFour));
        EXPECT_EQ(CityLine(city, state, zip, ZipStyle::DigitsFiveDashFour), QString::fromLatin1(c.digits));
    }
}

}  // namespace
