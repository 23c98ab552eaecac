#include "store/natural_order.h"

namespace {
// The end of the run of digits that starts at `i`.
qsizetype digitRunEnd(const QString& s, qsizetype i) {
    while (i < s.size() && s.at(i).isDigit()) ++i;
    return i;
}
}  // namespace

int NaturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype ei = digitRunEnd(a, i);
            const qsizetype ej = digitRunEnd(b, j);
            // Leading zeros do not change a number's value.
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a.at(si) == QLatin1Char('0')) ++si;
            while (sj + 1 < ej && b.at(sj) == QLatin1Char('0')) ++sj;
            if (ei - si != ej - sj) return (ei - si) < (ej - sj) ? -1 : 1;
            for (qsizetype k = 0; k < ei - si; ++k)
                if (a.at(si + k) != b.at(sj + k)) return a.at(si + k) < b.at(sj + k) ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded();
        const QChar cb = b.at(j).toCaseFolded();
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Equal as read: the plain order keeps the result stable ("Precinct 02" after "Precinct 2").
    return QString::compare(a, b);
}
