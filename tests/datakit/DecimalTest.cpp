// Decimal: the texts servers send, plain printing, the process-wide rounding
// (ties away from zero) and arithmetic that never throws.

#include "datakit/Decimal.h"

#include <gtest/gtest.h>

namespace {

// Every test starts and ends without process-wide rounding.
class DecimalTest : public ::testing::Test {
protected:
    // Rounding scale is process-wide state, so clearing it before and after every test keeps one
    // test's setRoundingScale from changing the results of the next.
    void SetUp() override { Decimal::clearRoundingScale(); }
    void TearDown() override { Decimal::clearRoundingScale(); }

    // Parses the text and records a test failure when fromString reports no number; the value is
    // still returned, so the test goes on and compares whatever came back.
    static Decimal number(const char* text)
    {
        bool ok = false;
        const Decimal value = Decimal::fromString(QString::fromLatin1(text), &ok);
        EXPECT_TRUE(ok) << text;
        return value;
    }
    static std::string plain(const Decimal& value) { return value.toString().toStdString(); }
};

// Trailing zeros are dropped, exponents are written out in full rather than kept as "e" forms
// (1e20 prints 21 digits), blanks and a newline around the number are accepted, and negative zero
// prints as "0".
TEST_F(DecimalTest, ReadsNumberTextsAndPrintsThemPlain)
{
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"-12.500000000000000000", "-12.5"},
        {"1e20", "100000000000000000000"},
        {"3.93e-05", "0.0000393"},
        {"1250E-2", "12.5"},
        {"+4", "4"},
        {".5", "0.5"},
        {"7.", "7"},
        {" 7.10\n", "7.1"},
        {"-0.00", "0"},
        {"0.000000000000000001", "0.000000000000000001"},
        {"99999999999999999999.999999999999", "99999999999999999999.999999999999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plain(number(c.text)), c.printed) << c.text;
}

TEST_F(DecimalTest, TextThatIsNoNumberIsNotANumber)
{
    // ok starts true so that each case proves fromString writes false; every text must give NaN,
    // which prints as "NaN".
    for (const char* text : {"", " ", "abc", "1.2.3", "1e", "e5", "--1", "1,5", "inf", "nan", "0x10", "12a"}) {
        bool ok = true;
        const Decimal value = Decimal::fromString(QString::fromLatin1(text), &ok);
        EXPECT_FALSE(ok) << text;
        EXPECT_TRUE(value.isNaN()) << text;
        EXPECT_EQ(plain(value), "NaN") << text;
    }
}

// fromDouble keeps sixteen significant digits of the binary value, so 0.1 + 0.2, which is
// 0.30000000000000004 in binary, reads as 0.3.
TEST_F(DecimalTest, BinaryDoublesReadThroughSixteenSignificantDigits)
{
    const struct {
        double value;
        const char* printed;
    } cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {12.5, "12.5"},
        {-1234567890123.45, "-1234567890123.45"},
        {1e20, "100000000000000000000"},
        {3.93e-05, "0.0000393"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plain(Decimal::fromDouble(c.value)), c.printed) << c.value;
}

// Comparison is by value, so 1.50 equals 1.5; NaN equals itself and sorts below every number, even
// -1e30; negative zero is zero and not negative.
TEST_F(DecimalTest, ComparesByValue)
{
    EXPECT_EQ(number("1.50"), number("1.5"));
    EXPECT_LT(number("-1"), Decimal(0));
    EXPECT_GT(number("0.001"), Decimal(0));
    EXPECT_EQ(Decimal::notANumber(), Decimal::notANumber());
    EXPECT_LT(Decimal::notANumber(), number("-1e30"));
    EXPECT_TRUE(number("-0.0").isZero());
    EXPECT_FALSE(number("-0.0").isNegative());
    EXPECT_TRUE(number("-0.01").isNegative());
}

// With no scale set, 1/3 keeps thirty-four significant digits, and an exact result such as 0.125 +
// 0 keeps its own three.
TEST_F(DecimalTest, WithoutRoundingKeepsThirtyFourDigits)
{
    EXPECT_EQ(plain(Decimal(1) / Decimal(3)), "0.3333333333333333333333333333333333");
    EXPECT_EQ(plain(number("0.125") + Decimal(0)), "0.125");
}

// The scale rounds every arithmetic result, with ties going away from zero: 1.005 * 1 at scale 2
// is a tie and becomes 1.01, 0.115 - 0.1 = 0.015 becomes 0.02, and 7 / 2 = 3.5 at scale 0 becomes
// 4.
TEST_F(DecimalTest, ProcessRoundingBreaksTiesAwayFromZero)
{
    const struct {
        int scale;
        const char* a;
        char operation;
        const char* b;
        const char* result;
    } cases[] = {
        {2, "0.125", '+', "0", "0.13"},
        {2, "-0.125", '+', "0", "-0.13"},
        {2, "0.124", '+', "0", "0.12"},
        {2, "1.005", '*', "1", "1.01"},
        {2, "2", '/', "3", "0.67"},
        {2, "-10", '/', "3", "-3.33"},
        {2, "0.115", '-', "0.1", "0.02"},
        {0, "2.5", '+', "0", "3"},
        {0, "-2.5", '+', "0", "-3"},
        {0, "0.49", '+', "0", "0"},
        {0, "7", '/', "2", "4"},
    };
    for (const auto& c : cases) {
        Decimal::setRoundingScale(c.scale);
        const Decimal a = number(c.a);
        const Decimal b = number(c.b);
        const Decimal result = c.operation == '+' ? a + b : c.operation == '-' ? a - b : c.operation == '*' ? a * b : a / b;
        EXPECT_EQ(plain(result), c.result) << c.a << ' ' << c.operation << ' ' << c.b << " at " << c.scale;
    }
    // The last case set scale 0, and it stays set until it is cleared.
    EXPECT_EQ(Decimal::roundingScale(), std::optional<int>(0));
    Decimal::clearRoundingScale();
    EXPECT_EQ(Decimal::roundingScale(), std::nullopt);
}

TEST_F(DecimalTest, RoundsToFractionDigitsByMode)
{
    using Mode = Decimal::RoundingMode;
    const struct {
        const char* value;
        int digits;
        Mode mode;
        const char* result;
    } cases[] = {
        {"2.345", 2, Mode::Plain, "2.35"},   {"-2.345", 2, Mode::Plain, "-2.35"},
        {"2.345", 2, Mode::Bankers, "2.34"}, {"2.341", 2, Mode::Up, "2.35"},
        {"-2.341", 2, Mode::Down, "-2.35"},  {"2.349", 2, Mode::TowardZero, "2.34"},
        {"1.5", 0, Mode::Plain, "2"},        {"12.3", 2, Mode::Plain, "12.3"},
        {"1250", -2, Mode::Plain, "1300"},   {"1e30", 18, Mode::Plain, "1000000000000000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plain(number(c.value).rounded(c.digits, c.mode)), c.result) << c.value << " to " << c.digits;
}

// Even with a scale set, division by zero, 0/0, overflow past the largest exponent and any NaN
// operand all yield NaN rather than throwing; NaN converts to the integer 0.
TEST_F(DecimalTest, FailuresGiveNotANumberWithoutThrowing)
{
    Decimal::setRoundingScale(2);
    EXPECT_TRUE((Decimal(1) / Decimal(0)).isNaN());
    EXPECT_TRUE((Decimal(0) / Decimal(0)).isNaN());
    EXPECT_TRUE((number("9e6144") * Decimal(10)).isNaN());
    EXPECT_TRUE((Decimal::notANumber() + Decimal(1)).isNaN());
    EXPECT_EQ(Decimal::notANumber().toInteger(), 0);
}

// toInteger truncates toward zero, and a value outside the signed 64-bit range, such as 1e30,
// gives 0. The unsigned 64-bit maximum is still held and printed in full.
TEST_F(DecimalTest, ConvertsToIntegersByTruncation)
{
    EXPECT_EQ(number("12.9").toInteger(), 12);
    EXPECT_EQ(number("-12.9").toInteger(), -12);
    EXPECT_EQ(Decimal(9223372036854775807LL).toInteger(), 9223372036854775807LL);
    EXPECT_EQ(number("1e30").toInteger(), 0);
    EXPECT_EQ(plain(Decimal(-5)), "-5");
    EXPECT_EQ(plain(Decimal(18446744073709551615ULL)), "18446744073709551615");
}

} // namespace
