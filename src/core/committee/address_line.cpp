/*
 * Builds printed forms of an address: the city line with its ZIP in one of three styles, and a
 * single line joining the street lines and the city line.
 */
#include "core/committee/address_line.h"

namespace {

QString fiveDashFour(const QString& zip) {
    // Example: "123456789" gives "12345-6789"; a ZIP of five characters or fewer comes back
    // unchanged.
    return zip.size() > 5 ? zip.left(5) + QLatin1Char('-') + zip.mid(5, 4) : zip;
}

QString digitsOf(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c.isDigit()) digits += c;
    return digits;
}

QString zipText(const QString& zip, ZipStyle style) {
    switch (style) {
    case ZipStyle::AsStored: return zip;
    case ZipStyle::FiveDashFour: return fiveDashFour(zip);
    // Keeping only digits first makes a stored "12345-6789" print as "12345-6789" again.
    case ZipStyle::DigitsFiveDashFour: return fiveDashFour(digitsOf(zip));
    }
    // Reached only for a value outside the enumerators.
    return zip;
}

}  // namespace

QString CityLine(const QString& city, const QString& state, const QString& zip, ZipStyle style) {
    return city + QStringLiteral(", ") + state + QStringLiteral("  ") + zipText(zip, style);
}

QString OneLineAddress(const QString& line1, const QString& line2, const QString& cityLine) {
    QString line = line1;
    // A second line of blanks would show as an empty segment.
    if (!line2.trimmed().isEmpty()) line += QStringLiteral(", ") + line2;
    return line + QStringLiteral(", ") + cityLine;
}
