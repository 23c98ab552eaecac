#pragma once

#include <QString>

// Compares texts as a person reads them: runs of digits by their value, so that "Precinct 2"
// comes before "Precinct 10"; letters without regard to case. Negative, 0 or positive.
int NaturalCompare(const QString& a, const QString& b);
inline bool NaturalLess(const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; }
