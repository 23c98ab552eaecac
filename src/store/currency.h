#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

// Money: a signed count of ten-thousandths of a dollar, so that sums are exact. Amounts read
// from the database (stored as floating dollars) are converted once, on reading. An amount or a
// result beyond what the count holds (about $922 trillion) throws DbError instead of wrapping.
class Currency {
public:
    static constexpr std::int64_t kScale = 10000;
    // The largest amount in whole dollars.
    static constexpr std::int64_t kMaxDollars = INT64_MAX / kScale;
    // Whether an amount in dollars can be held (finite and within kMaxDollars either way).
    static bool holds(double dollars);

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    static constexpr Currency fromCents(std::int64_t cents) { return fromRaw(checkedMul(cents, 100)); }
    static constexpr Currency fromDollars(std::int64_t dollars) { return fromRaw(checkedMul(dollars, kScale)); }
    // Rounds to the nearest ten-thousandth (halves away from zero); an amount that cannot be held
    // throws DbError.
    static Currency fromDouble(double dollars);
    // A database value: null or non-numeric gives 0; an amount that cannot be held throws.
    static Currency fromVariant(const QVariant& v);
    // A value of ExactAmountSql(), or a sum of such values: null gives 0.
    static Currency fromExact(const QVariant& v) {
        return fromRaw(v.isNull() ? 0 : v.toLongLong());
    }
    // Parses "1234.56", "1,234.56", "$1,234.56", "-$5.00", "(5.00)"; false when not a number.
    static bool parse(const QString& text, Currency* out);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    // Rounded to whole cents, halves away from zero.
    Currency roundedToCents() const;
    bool isZero() const { return raw_ == 0; }

    // "$,0.00": "$1,234.50", "-$1,234.50".
    QString formatted() const;
    // "$0.00": "$1234.50", "-$1234.50".
    QString formattedPlain() const;
    // "0.00" without sign of money or grouping: "1234.50", "-1234.50".
    QString toPlainString() const;

    constexpr Currency operator+(Currency o) const { return fromRaw(checkedAdd(raw_, o.raw_)); }
    constexpr Currency operator-(Currency o) const { return fromRaw(checkedSub(raw_, o.raw_)); }
    constexpr Currency operator-() const { return fromRaw(checkedSub(0, raw_)); }
    constexpr Currency operator*(std::int64_t n) const { return fromRaw(checkedMul(raw_, n)); }
    Currency& operator+=(Currency o) {
        raw_ = checkedAdd(raw_, o.raw_);
        return *this;
    }
    Currency& operator-=(Currency o) {
        raw_ = checkedSub(raw_, o.raw_);
        return *this;
    }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    [[noreturn]] static void overflow();
    static constexpr std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) overflow();
        return r;
    }
    static constexpr std::int64_t checkedSub(std::int64_t a, std::int64_t b) {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) overflow();
        return r;
    }
    static constexpr std::int64_t checkedMul(std::int64_t a, std::int64_t b) {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) overflow();
        return r;
    }

    std::int64_t raw_ = 0;
};

// The amount of a DOUBLE column as the engine converts it exactly: a BIGINT of ten-thousandths,
// rounded to the nearest (halves away from zero), read with Currency::fromExact. Sums of it are
// exact where sums of the column are not. `column` as the statement names it: "AMOUNT", "T.AMOUNT".
// The engine's ROUND takes a product a hair below a half as the half (0.00015 gives 2 where
// fromDouble gives 1); the money conversion test holds both to their results.
QString ExactAmountSql(const QString& column);
