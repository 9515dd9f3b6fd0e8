/*
 * Wraps the Intel decimal128 library behind Decimal. Values cross to it through toBid and back
 * through fromBid, 16 bytes either way. Parsing is checked against a stricter grammar before the
 * library reads the text. Printing takes the coefficient and exponent from the raw bits in
 * partsOf. Every +, -, * and / result passes through finish, which turns infinities into
 * not-a-number and applies the process-wide scale. That scale is held in one relaxed atomic, where
 * unsetScale marks that none is set.
 */
#include "datakit/Decimal.h"

// The Intel library's configuration header must come first: it renames the
// functions to the names the static library exports.
#include <bid_conf.h>
#include <bid_functions.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

// INT_MIN serves as "unset" because no caller would ask to round to that many digits.
constexpr int unsetScale = INT_MIN;
std::atomic<int> processScale{unsetScale};

constexpr quint64 signBit = 0x8000000000000000ULL;
constexpr quint64 specialMask = 0x7800000000000000ULL; // infinity or NaN
constexpr quint64 nanMask = 0x7C00000000000000ULL;
constexpr quint64 largeCoefficientMask = 0x6000000000000000ULL;
constexpr int exponentBias = 6176;
constexpr int maximumBiasedExponent = 12287;

BID_UINT128 toBid(const Decimal& value)
{
    BID_UINT128 bid;
    bid.w[0] = value.bits().low;
    bid.w[1] = value.bits().high;
    return bid;
}

Decimal fromBid(const BID_UINT128& bid)
{
    return Decimal::fromBits(Decimal::Bits{bid.w[0], bid.w[1]});
}

bool isNaNBits(const Decimal::Bits& bits)
{
    return (bits.high & nanMask) == nanMask;
}

bool isSpecialBits(const Decimal::Bits& bits)
{
    return (bits.high & specialMask) == specialMask;
}

// Coefficient and unbiased exponent of a finite value. Non-canonical
// encodings (a coefficient beyond 34 digits) stand for zero, as the standard
// says.
struct Parts {
    bool negative = false;
    unsigned __int128 coefficient = 0;
    int exponent = 0;
};

// partsOf handles two layouts. When both bits under largeCoefficientMask are set, the exponent
// sits two bits lower, at bit 47. The coefficient would then exceed the 34-digit limit, so it
// stays zero. Otherwise the exponent is at bit 49 and the coefficient spans the low 49 bits of
// high plus all of low.
Parts partsOf(const Decimal::Bits& bits)
{
    // 10^16 * 10^16 * 100 - 1 = 10^34 - 1, the largest 34-digit coefficient.
    static const unsigned __int128 maximumCoefficient =
        static_cast<unsigned __int128>(10'000'000'000'000'000ULL) * 10'000'000'000'000'000ULL * 100 - 1;
    Parts parts;
    parts.negative = (bits.high & signBit) != 0;
    if ((bits.high & largeCoefficientMask) == largeCoefficientMask) {
        parts.exponent = int((bits.high >> 47) & 0x3FFF) - exponentBias;
        return parts;
    }
    parts.exponent = int((bits.high >> 49) & 0x3FFF) - exponentBias;
    parts.coefficient = (static_cast<unsigned __int128>(bits.high & 0x0001FFFFFFFFFFFFULL) << 64) | bits.low;
    if (parts.coefficient > maximumCoefficient)
        parts.coefficient = 0;
    return parts;
}

// 10^exponent with coefficient 1: the quantum for rounding to
// -exponent fraction digits.
BID_UINT128 quantum(int exponent)
{
    BID_UINT128 bid;
    bid.w[0] = 1;
    // The exponent is biased and placed at bit 49. For rounded(2), the exponent is -2, stored as
    // 6174, giving 10^-2.
    bid.w[1] = quint64(exponent + exponentBias) << 49;
    return bid;
}

_IDEC_round bidMode(Decimal::RoundingMode mode)
{
    switch (mode) {
    case Decimal::RoundingMode::Plain:
        return BID_ROUNDING_TIES_AWAY;
    case Decimal::RoundingMode::Down:
        return BID_ROUNDING_DOWN;
    case Decimal::RoundingMode::Up:
        return BID_ROUNDING_UP;
    case Decimal::RoundingMode::Bankers:
        return BID_ROUNDING_TO_NEAREST;
    case Decimal::RoundingMode::TowardZero:
        return BID_ROUNDING_TO_ZERO;
    }
    return BID_ROUNDING_TIES_AWAY;
}

// Every arithmetic result passes here: infinities become not-a-number and the
// process-wide rounding applies.
Decimal finish(const BID_UINT128& result)
{
    Decimal value = fromBid(result);
    if (isSpecialBits(value.bits()))
        return Decimal::notANumber();
    // A scale set by another thread may be seen a little late; relaxed order only guarantees a
    // whole value is read.
    const int scale = processScale.load(std::memory_order_relaxed);
    return scale == unsetScale ? value : value.rounded(scale);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// [sign]digits[.digits][e[sign]digits] with at least one mantissa digit.
bool isNumberText(const char* begin, const char* end)
{
    // "5.", ".5" and "-1e+3" pass. "." fails because it has no mantissa digit, and "1e" fails
    // because it has no exponent digit.
    const char* p = begin;
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    int mantissaDigits = 0;
    while (p != end && isDigit(*p)) {
        ++p;
        ++mantissaDigits;
    }
    if (p != end && *p == '.') {
        ++p;
        while (p != end && isDigit(*p)) {
            ++p;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        const char* exponentStart = p;
        while (p != end && isDigit(*p))
            ++p;
        if (p == exponentStart)
            return false;
    }
    return p == end;
}

QString digitsOf(unsigned __int128 coefficient)
{
    // 40 characters hold the 39 digits of the largest 128-bit value. The do-while writes "0" for a
    // zero coefficient.
    char buffer[40];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = char('0' + int(coefficient % 10));
        coefficient /= 10;
    } while (coefficient != 0);
    return QString::fromLatin1(p, end - p);
}

} // namespace

Decimal::Decimal(int value) : Decimal(static_cast<long long>(value)) {}

Decimal::Decimal(long value) : Decimal(static_cast<long long>(value)) {}

Decimal::Decimal(long long value)
{
    *this = fromBid(bid128_from_int64(value));
}

Decimal::Decimal(unsigned long long value)
{
    *this = fromBid(bid128_from_uint64(value));
}

Decimal Decimal::fromBits(const Bits& bits)
{
    Decimal value;
    value.bits_ = bits;
    return value;
}

Decimal Decimal::notANumber()
{
    return fromBits(Bits{0, nanMask});
}

Decimal Decimal::fromString(QStringView text, bool* ok)
{
    const QByteArray latin1 = text.toLatin1();
    return fromUtf8(latin1.constData(), latin1.size(), ok);
}

Decimal Decimal::fromUtf8(const char* text, qsizetype length, bool* ok)
{
    // 1. Trim white space and check the grammar: the library would read
    //    "inf", "nan" and partial texts that are no numbers here.
    const char* begin = text;
    const char* end = text + length;
    while (begin != end && isBlank(*begin))
        ++begin;
    while (end != begin && isBlank(end[-1]))
        --end;
    const bool valid = isNumberText(begin, end);
    if (ok)
        *ok = valid;
    if (!valid)
        return notANumber();
    // 2. Let the library convert a terminated copy (it needs a C string).
    char buffer[128];
    std::string longText;
    char* terminated = buffer;
    const size_t size = size_t(end - begin);
    // Texts of 128 bytes or more go into a std::string, whose data() is terminated.
    if (size >= sizeof buffer) {
        longText.assign(begin, size);
        terminated = longText.data();
    } else {
        std::memcpy(buffer, begin, size);
        buffer[size] = '\0';
    }
    _IDEC_flags flags = 0;
    // Texts with more than 34 significant digits are rounded, halves away from zero. The status
    // flags are not read.
    const Decimal value = fromBid(bid128_from_string(terminated, BID_ROUNDING_TIES_AWAY, &flags));
    // An overlong exponent may read as infinity, which becomes not-a-number here.
    return isSpecialBits(value.bits_) ? notANumber() : value;
}

Decimal Decimal::fromDouble(double value)
{
    char buffer[64];
    // Sixteen significant digits in general format may give "1e+20", which the grammar accepts.
    // Infinity and NaN print as words, which fromUtf8 rejects and turns into not-a-number.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    return fromUtf8(buffer, result.ptr - buffer);
}

QString Decimal::toString() const
{
    if (isNaNBits(bits_) || isSpecialBits(bits_))
        return QStringLiteral("NaN");
    Parts parts = partsOf(bits_);
    if (parts.coefficient == 0)
        return QStringLiteral("0");
    // 1. Drop trailing zeros of the coefficient: 12.50 prints as 12.5.
    while (parts.exponent < 0 && parts.coefficient % 10 == 0) {
        parts.coefficient /= 10;
        ++parts.exponent;
    }
    // 2. Place the point: append zeros for a positive exponent, or pad with
    //    leading zeros so that the point has a digit before it.
    QString digits = digitsOf(parts.coefficient);
    if (parts.exponent >= 0) {
        digits.append(QString(parts.exponent, QLatin1Char('0')));
    } else {
        const int fraction = -parts.exponent;
        // For coefficient 393 and exponent -7: the digits are "393". 5 zeros are prepended to make
        // "00000393", and the point goes in at 8 - 7 = 1, giving "0.0000393".
        if (digits.size() <= fraction)
            digits.prepend(QString(fraction - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - fraction, QLatin1Char('.'));
    }
    return parts.negative ? QLatin1Char('-') + digits : digits;
}

qint64 Decimal::toInteger() const
{
    _IDEC_flags flags = 0;
    const BID_SINT64 value = bid128_to_int64_int(toBid(*this), &flags);
    // int64_int truncates toward zero. An out-of-range or NaN input raises the invalid flag, which
    // maps to 0.
    return (flags & BID_INVALID_EXCEPTION) ? 0 : value;
}

double Decimal::toDouble() const
{
    _IDEC_flags flags = 0;
    return bid128_to_binary64(toBid(*this), BID_ROUNDING_TO_NEAREST, &flags);
}

bool Decimal::isNaN() const
{
    return isNaNBits(bits_);
}

bool Decimal::isZero() const
{
    return !isSpecialBits(bits_) && partsOf(bits_).coefficient == 0;
}

bool Decimal::isNegative() const
{
    return (bits_.high & signBit) != 0 && !isSpecialBits(bits_) && partsOf(bits_).coefficient != 0;
}

int Decimal::compare(const Decimal& other) const
{
    const bool nan = isNaN();
    const bool otherNaN = other.isNaN();
    // With exactly one side NaN, that side sorts first. With both NaN, they are equal.
    if (nan || otherNaN)
        return nan == otherNaN ? 0 : (nan ? -1 : 1);
    _IDEC_flags flags = 0;
    const BID_UINT128 a = toBid(*this);
    const BID_UINT128 b = toBid(other);
    // The quiet comparisons ignore the encoding's exponent, so 1.50 and 1.5 compare equal.
    if (bid128_quiet_less(a, b, &flags))
        return -1;
    return bid128_quiet_equal(a, b, &flags) ? 0 : 1;
}

Decimal Decimal::rounded(int fractionDigits, RoundingMode mode) const
{
    if (isSpecialBits(bits_))
        return *this;
    const int exponent = -fractionDigits;
    // Rounding is skipped when the value already has that few fraction digits (12.5 rounded to 2
    // stays 12.5). It is also skipped when the quantum's biased exponent would fall outside 0 to
    // 12287, so quantum never builds an unencodable value.
    if (partsOf(bits_).exponent >= exponent || exponent + exponentBias < 0
        || exponent + exponentBias > maximumBiasedExponent)
        return *this;
    _IDEC_flags flags = 0;
    const Decimal value = fromBid(bid128_quantize(toBid(*this), quantum(exponent), bidMode(mode), &flags));
    return isSpecialBits(value.bits_) ? notANumber() : value;
}

Decimal Decimal::abs() const
{
    return fromBid(bid128_abs(toBid(*this)));
}

Decimal Decimal::operator-() const
{
    return fromBid(bid128_negate(toBid(*this)));
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    _IDEC_flags flags = 0;
    // Every operator rounds an inexact result halves away from zero at 34 digits before finish
    // applies the process scale.
    return finish(bid128_add(toBid(a), toBid(b), BID_ROUNDING_TIES_AWAY, &flags));
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    _IDEC_flags flags = 0;
    return finish(bid128_sub(toBid(a), toBid(b), BID_ROUNDING_TIES_AWAY, &flags));
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    _IDEC_flags flags = 0;
    return finish(bid128_mul(toBid(a), toBid(b), BID_ROUNDING_TIES_AWAY, &flags));
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    _IDEC_flags flags = 0;
    return finish(bid128_div(toBid(a), toBid(b), BID_ROUNDING_TIES_AWAY, &flags));
}

void Decimal::setRoundingScale(int fractionDigits)
{
    processScale.store(fractionDigits, std::memory_order_relaxed);
}

void Decimal::clearRoundingScale()
{
    processScale.store(unsetScale, std::memory_order_relaxed);
}

std::optional<int> Decimal::roundingScale()
{
    const int scale = processScale.load(std::memory_order_relaxed);
    return scale == unsetScale ? std::nullopt : std::optional<int>(scale);
}
