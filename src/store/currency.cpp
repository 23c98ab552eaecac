/*
 * Holds dollar amounts as a signed 64-bit count of kScale units per dollar, with four decimal
 * places as parse keeps them. fromDouble and fromVariant bring in floating values and throw
 * DbError beyond kMaxDollars. parse reads typed text. roundedToCents and the format helpers turn
 * the exact value into text. ExactAmountSql gives the SQL that turns a stored double column into
 * whole ten-thousandths, so queries can compare amounts as integers.
 */
#include "store/currency.h"

#include <cmath>
#include <cstdlib>

#include "store/db_error.h"

bool Currency::holds(double dollars) {
    // Rejects NaN, infinities and any magnitude above kMaxDollars, before a conversion to integer
    // could overflow.
    return std::isfinite(dollars) && std::fabs(dollars) <= static_cast<double>(kMaxDollars);
}

void Currency::overflow() {
    throw DbError(QStringLiteral("An amount is beyond what the program can hold ($%1).").arg(kMaxDollars));
}

// The message shows the offending value with 17 significant digits, so a value just past the limit
// is not printed rounded back inside it.
Currency Currency::fromDouble(double dollars) {
    if (!holds(dollars))
        throw DbError(QStringLiteral("The amount %1 is beyond what the program can hold ($%2).")
                          .arg(QString::number(dollars, 'g', 17))
                          .arg(kMaxDollars));
    // llround rounds halves away from zero when the scaled value lands exactly on a half unit.
    return fromRaw(static_cast<std::int64_t>(std::llround(dollars * static_cast<double>(kScale))));
}

Currency Currency::fromVariant(const QVariant& v) {
    // A null or invalid variant gives a default-constructed Currency rather than an error.
    if (v.isNull() || !v.isValid()) return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that does not convert to a number also gives the default, while a number beyond the
    // limit still throws through fromDouble.
    return ok ? fromDouble(d) : Currency();
}

QString ExactAmountSql(const QString& column) {
    return QStringLiteral("CAST(ROUND(%1 * 10000, 0) AS BIGINT)").arg(column);
}

// Accepts parentheses, a leading minus before or after "$", and commas anywhere. Each sign marker
// flips the sign, so "(-5)" reads as positive 5 and "-$-5" as 5. Example: "(1,234.56789)" becomes
// negative, then "1234.56789", with whole "1234" and frac "56789". The fifth digit 9 rounds up, so
// frac becomes 5678 plus one.
bool Currency::parse(const QString& text, Currency* out) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(QLatin1Char('$'))) t = t.mid(1).trimmed();
    if (t.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        t = t.mid(1).trimmed();
    }
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return false;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // A lone "." gives neither part and fails, while ".5" and "5." both parse.
    if (whole.isEmpty() && frac.isEmpty()) return false;
    for (QChar c : whole + frac)
        if (!c.isDigit()) return false;
    // More than 14 whole digits fail before the multiplication by kScale.
    if (whole.size() > 14) return false;
    std::int64_t value = whole.isEmpty() ? 0 : whole.toLongLong() * kScale;
    // Digits past the fourth decimal round the last kept one, halves away from zero.
    bool roundUp = false;
    if (frac.size() > 4) {
        // Only the fifth decimal decides the rounding, so "0.00004999" keeps 0.0000.
        roundUp = frac.at(4).digitValue() >= 5;
        frac = frac.left(4);
    }
    while (frac.size() < 4) frac += QLatin1Char('0');
    value += frac.toLongLong() + (roundUp ? 1 : 0);
    *out = fromRaw(negative ? -value : value);
    return true;
}

Currency Currency::roundedToCents() const {
    const std::int64_t unit = kScale / 100;
    const std::int64_t mag = std::llabs(raw_);
    // Rounds the magnitude, then restores the sign, so exactly half a cent goes away from zero.
    const std::int64_t rounded = (mag + unit / 2) / unit * unit;
    return fromRaw(raw_ < 0 ? -rounded : rounded);
}

namespace {
QString format(const Currency& c, bool grouping, bool dollarSign) {
    // Rounds before splitting into dollars and cents, so an amount under half a cent becomes 0 and
    // prints without a minus sign.
    const std::int64_t cents = c.roundedToCents().raw() / (Currency::kScale / 100);
    const bool negative = cents < 0;
    const std::int64_t mag = std::llabs(cents);
    QString whole = QString::number(mag / 100);
    if (grouping) {
        // Commas go in from the right. "1234567" gets one at index 4, then at index 1, giving
        // "1,234,567".
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    }
    const QString fraction = QStringLiteral("%1").arg(mag % 100, 2, 10, QLatin1Char('0'));
    QString out;
    if (negative) out += QLatin1Char('-');
    if (dollarSign) out += QLatin1Char('$');
    // The minus sign goes before the dollar sign, as in "-$1,234.50".
    return out + whole + QLatin1Char('.') + fraction;
}
}  // namespace

QString Currency::formatted() const { return format(*this, true, true); }
QString Currency::formattedPlain() const { return format(*this, false, true); }
QString Currency::toPlainString() const { return format(*this, false, false); }
