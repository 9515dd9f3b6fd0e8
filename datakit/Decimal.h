#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

// An exact decimal number: IEEE 754 decimal128 (34 significant digits, base-10
// exponent), the type of every amount.
//
// - Parsing accepts [sign]digits[.digits][e[sign]digits] (digits may stand on
//   either side of the point); anything else is not-a-number.
// - Printing is plain: never an exponent, no trailing fraction zeros, no
//   point for whole numbers ("-12.5", "100000000000000000000", "0.0000393").
// - Comparison is by value: 1.50 == 1.5. Not-a-number equals itself and orders
//   below every number, so sorting never misbehaves.
// - Arithmetic never throws. Overflow, division by zero and any invalid
//   operation give not-a-number, which propagates.
// - The process-wide rounding: while a rounding scale is set, the result of
//   every +, -, * and / is rounded to that many fraction digits, halves away
//   from zero. Unset (the start) means no rounding beyond the 34 digits of the
//   type. The scale is one atomic for the whole process, safe from any thread.
//
// The value is 16 bytes with no heap storage; copying is a memberwise copy.
class Decimal {
public:
    // How rounded() breaks ties or directs the rounding.
    enum class RoundingMode {
        Plain,   // to nearest, halves away from zero (2.5 -> 3, -2.5 -> -3)
        Down,    // toward negative infinity
        Up,      // toward positive infinity
        Bankers, // to nearest, halves to the even neighbour
        TowardZero,
    };

    // Zero.
    constexpr Decimal() = default;
    Decimal(int value);
    Decimal(long value);
    Decimal(long long value);
    Decimal(unsigned long long value);
    // No implicit construction from binary floating point: use fromDouble().
    Decimal(double) = delete;
    Decimal(float) = delete;

    // The number a text spells, or not-a-number. Leading and trailing white
    // space is ignored. *ok (when given) tells whether the text was a number.
    static Decimal fromString(QStringView text, bool* ok = nullptr);
    static Decimal fromUtf8(const char* text, qsizetype length, bool* ok = nullptr);
    // The number a binary double stands for, read through its text with
    // sixteen significant digits (so 0.1 reads as 0.1, not 0.1000000000000000055).
    static Decimal fromDouble(double value);
    static Decimal notANumber();
    static Decimal zero() { return Decimal(); }

    // Plain text (see above); "NaN" for not-a-number.
    QString toString() const;
    // The whole part (truncated toward zero); 0 for not-a-number or when out
    // of the 64-bit range.
    qint64 toInteger() const;
    double toDouble() const;

    bool isNaN() const;
    bool isZero() const;
    bool isNegative() const; // below zero (negative zero is not)

    // -1, 0 or 1 (see the ordering above).
    int compare(const Decimal& other) const;

    // Rounded to a number of fraction digits (negative: to tens, hundreds...);
    // not subject to the process-wide rounding. A value that already has no
    // more fraction digits is returned unchanged.
    Decimal rounded(int fractionDigits, RoundingMode mode = RoundingMode::Plain) const;
    Decimal abs() const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

    friend bool operator==(const Decimal& a, const Decimal& b) { return a.compare(b) == 0; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return a.compare(b) != 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return a.compare(b) < 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return a.compare(b) <= 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return a.compare(b) > 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return a.compare(b) >= 0; }

    // The process-wide rounding of arithmetic results (see above).
    static void setRoundingScale(int fractionDigits);
    static void clearRoundingScale();
    static std::optional<int> roundingScale();

    // The raw decimal128 encoding (low word first), for the implementation.
    struct Bits {
        quint64 low = 0;
        quint64 high = 0x3040000000000000ULL; // zero with exponent 0
    };
    const Bits& bits() const { return bits_; }
    static Decimal fromBits(const Bits& bits);

private:
    Bits bits_;
};

Q_DECLARE_METATYPE(Decimal)
