#pragma once

#include <QString>

// How the ZIP is written at the end of an address's city line. The places that print addresses
// have always differed here, and each keeps its own way.
enum class ZipStyle {
    // The ZIP as stored (the names import's replace question).
    AsStored,
    // The first five characters, then "-" and the next four when there are more than five (the
    // committee's derived address fields, whose ZIPs the committee window stores as digits).
    FiveDashFour,
    // Only the ZIP's digits count: the first five, then "-" and the next four when there are any,
    // so that a ZIP stored with its dash prints as typed (the report's addresses).
    DigitsFiveDashFour,
};

// "CITY, ST  ZIP": the city, ", ", the state, two blanks and the ZIP in the given style. Blank
// parts stay blank: an address without city, state and ZIP gives ",   ".
QString CityLine(const QString& city, const QString& state, const QString& zip, ZipStyle style);

// "LINE1, LINE2, CITY LINE" on one line; a blank second line is left out.
QString OneLineAddress(const QString& line1, const QString& line2, const QString& cityLine);
