/*
 * Tests NumberFormatter, which formats numbers given as decimal text rather than doubles. It
 * formats with a pattern that has a positive part and a negative part, rounds half-even, and reads
 * text back into exact, normalised decimal text. Most cases start from the en_US accounting
 * pattern and change one setting, checking both what is shown and what it reads back as. Settings
 * made one by one override the pattern until a new pattern is set. Locale symbols apply unless set
 * explicitly, and the state survives copying and keyed archiving. Locale's currency lookups are
 * checked as well.
 */
#include "platform/core/NumberFormatter.h"
#include "platform/core/KeyedObject.h"
#include "platform/core/Locale.h"

#include <gtest/gtest.h>

using platform::Locale;
using platform::NumberFormatter;

namespace {

// The accounting pattern in a fixed locale.
NumberFormatter accounting()
{
    // A fixed locale keeps the grouping and decimal symbols the same on any machine.
    NumberFormatter formatter;
    formatter.setLocale("en_US");
    // The part after ';' is used for negatives, with parentheses as the prefix and suffix. Both
    // parts have exactly two fraction digits and groups of three.
    formatter.setFormat("#,##0.00;(#,##0.00)");
    return formatter;
}

std::string text(const std::optional<QString>& value)
{
    return value ? value->toStdString() : "<none>";
}

} // namespace

TEST(NumberFormatter, FormatsDecimalTextWithTheAccountingPattern)
{
    // Notable rows: 999.995 rounds up to 1,000.00 and gains a group; -0.5 shows in parentheses;
    // "1e3" is read as an exponent; text that is not a number shows as "NaN".
    const NumberFormatter formatter = accounting();
    const struct {
        const char* number;
        const char* shown;
    } cases[] = {
        {"1234.5", "1,234.50"},
        {"-1234.5", "(1,234.50)"},
        {"0", "0.00"},
        {"-0.5", "(0.50)"},
        {"1234567.891", "1,234,567.89"},
        {"999.995", "1,000.00"},
        // half-even: ties go to the even neighbour
        {"0.125", "0.12"},
        {"0.135", "0.14"},
        // 2.675 as a double is 2.67499999...: only decimal text gives 2.68
        {"2.675", "2.68"},
        {"-12345678901234567890.125", "(12,345,678,901,234,567,890.12)"},
        {"1e3", "1,000.00"},
        {"NaN", "NaN"},
        {"twelve", "NaN"},
    };
    for (const auto& example : cases)
        EXPECT_EQ(formatter.stringFromNumber(example.number), example.shown) << example.number;
}

TEST(NumberFormatter, ReadsWholeTextsBackExactly)
{
    // Readback drops trailing zeros ("(12.30)" gives "-12.3", "0.00" gives "0") and keeps every
    // digit past the pattern's two decimals. The whole text must match: a lone ")", groups of the
    // wrong size, and a leading space are all refused.
    const NumberFormatter formatter = accounting();
    const struct {
        const char* text;
        std::optional<QString> number;
    } cases[] = {
        {"(12.30)", "-12.3"},
        {"1,234.50", "1234.5"},
        {"1234.5", "1234.5"},
        {"(1,234,567.89)", "-1234567.89"},
        {"0.00", "0"},
        {"12345678901234567890.123456789", "12345678901234567890.123456789"},
        {"0.000001", "0.000001"},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12.30)", std::nullopt},
        {"1,23.4", std::nullopt},
        {" 12", std::nullopt},
    };
    for (const auto& example : cases)
        EXPECT_EQ(text(formatter.numberFromString(example.text)), text(example.number)) << example.text;
}

// The zero symbol replaces any value equal to zero, including -0, 0.000 and 0e5. 0.001 is not
// zero, though it shows as 0.00. "-" reads back as "0" only while the symbol is set.
TEST(NumberFormatter, ZeroSymbolStandsForEveryZero)
{
    NumberFormatter formatter = accounting();
    formatter.setZeroSymbol(QString("-"));

    for (const char* zero : {"0", "-0", "0.000", "0e5"})
        EXPECT_EQ(formatter.stringFromNumber(zero), "-") << zero;
    EXPECT_EQ(formatter.stringFromNumber("0.001"), "0.00");
    EXPECT_EQ(text(formatter.numberFromString("-")), "0");

    formatter.setZeroSymbol(std::nullopt);
    EXPECT_EQ(formatter.stringFromNumber("0"), "0.00");
    EXPECT_EQ(text(formatter.numberFromString("-")), "<none>");
}

// Affixes and digits set after a format win over it; setting the format again
// takes them back from the format.
TEST(NumberFormatter, TheLastSettingWins)
{
    // A negative pattern without affixes clears the parentheses, which are then set again by hand.
    // The maximum of 3 shows 1234.5678 as 1,234.568, while -1234.5 still shows two decimals
    // because the minimum stays at 2. "+" applies only to positives.
    NumberFormatter formatter = accounting();
    formatter.setNegativeFormat("#,##0.00");
    EXPECT_EQ(formatter.negativePrefix(), "");
    formatter.setNegativePrefix("(");
    formatter.setNegativeSuffix(")");
    formatter.setMaximumFractionDigits(3);
    formatter.setPositivePrefix("+");
    EXPECT_EQ(formatter.stringFromNumber("-1234.5"), "(1,234.50)");
    EXPECT_EQ(formatter.stringFromNumber("1234.5678"), "+1,234.568");
    EXPECT_EQ(text(formatter.numberFromString("(1,234.50)")), "-1234.5");

    // A new pattern takes back every setting made by hand: the prefixes, and a maximum of one
    // decimal, so -1234.56 shows as -1,234.6.
    formatter.setFormat("#,##0.0;-#,##0.0");
    EXPECT_EQ(formatter.negativePrefix(), "-");
    EXPECT_EQ(formatter.positivePrefix(), "");
    EXPECT_EQ(formatter.maximumFractionDigits(), 1);
    EXPECT_EQ(formatter.stringFromNumber("-1234.56"), "-1,234.6");
}

// Each case starts from a fresh accounting formatter, applies one change, and checks both the text
// shown and that the same text reads back to the number.
TEST(NumberFormatter, SeparatorsGroupingAndDecimalPoint)
{
    const struct {
        const char* name;
        void (*change)(NumberFormatter&);
        const char* shown;
        const char* read; // the number the text reads back as
    } cases[] = {
        {"separators",
         [](NumberFormatter& f) {
             f.setDecimalSeparator(",");
             f.setGroupingSeparator(".");
         },
         "1.234.567,50", "1234567.5"},
        {"grouping size 2", [](NumberFormatter& f) { f.setGroupingSize(2); }, "1,23,45,67.50", "1234567.5"},
        {"grouping size 0", [](NumberFormatter& f) { f.setGroupingSize(0); }, "1234567.50", "1234567.5"},
        {"no grouping", [](NumberFormatter& f) { f.setUsesGroupingSeparator(false); }, "1234567.50",
         "1234567.5"},
        // 1234567.5 to no fraction digits, half-even: 1234568
        {"point always",
         [](NumberFormatter& f) {
             f.setMaximumFractionDigits(0);
             // With the separator always shown, the rounded whole number ends with "." and still
             // reads back.
             f.setAlwaysShowsDecimalSeparator(true);
         },
         "1,234,568.", "1234568"},
        {"point as needed",
         [](NumberFormatter& f) {
             f.setMaximumFractionDigits(0);
             f.setAlwaysShowsDecimalSeparator(false);
         },
         "1,234,568", "1234568"},
        {"more digits",
         [](NumberFormatter& f) {
             // A minimum of 3 pads 1234567.5 to .500. The maximum of 4 would only matter for
             // longer fractions.
             f.setMinimumFractionDigits(3);
             f.setMaximumFractionDigits(4);
         },
         "1,234,567.500", "1234567.5"},
    };
    for (const auto& example : cases) {
        NumberFormatter formatter = accounting();
        example.change(formatter);
        EXPECT_EQ(formatter.stringFromNumber("1234567.5"), example.shown) << example.name;
        EXPECT_EQ(text(formatter.numberFromString(example.shown)), example.read) << example.name;
    }
    // The separators are set outside the table too, to check that their getters report them.
    NumberFormatter separators = accounting();
    separators.setDecimalSeparator(",");
    separators.setGroupingSeparator(".");
    EXPECT_EQ(separators.decimalSeparator(), ",");
    EXPECT_EQ(separators.groupingSeparator(), ".");
}

// Switching to de_DE swaps the grouping and decimal symbols but keeps the parentheses, which come
// from the pattern. A grouping separator set by hand survives a later change of locale.
TEST(NumberFormatter, LocaleGivesSymbolsUnlessSetExplicitly)
{
    NumberFormatter formatter = accounting();
    formatter.setLocale("de_DE");
    EXPECT_EQ(formatter.stringFromNumber("-1234.5"), "(1.234,50)");
    EXPECT_EQ(formatter.currencyCode(), "EUR");

    formatter.setGroupingSeparator("'");
    formatter.setLocale("en_US");
    EXPECT_EQ(formatter.stringFromNumber("1234.5"), "1'234.50");
    EXPECT_EQ(formatter.currencyCode(), "USD");
    EXPECT_EQ(formatter.currencySymbol(), "$");

    // A locale identifier that holds only a currency keyword still sets the currency code and
    // symbols.
    formatter.setLocale(Locale::localeIdentifierForCurrencyCode("EUR"));
    EXPECT_EQ(formatter.localeIdentifier(), "@currency=EUR");
    EXPECT_EQ(formatter.currencyCode(), "EUR");
    EXPECT_EQ(formatter.currencySymbol(), "€");
    EXPECT_EQ(formatter.internationalCurrencySymbol(), "EUR");

    // An explicit currency code overrides the locale's, and the international symbol follows it.
    formatter.setCurrencyCode("JPY");
    EXPECT_EQ(formatter.currencyCode(), "JPY");
    EXPECT_EQ(formatter.internationalCurrencySymbol(), "JPY");

    // An empty identifier falls back to the current locale's identifier.
    formatter.setLocale("");
    EXPECT_EQ(formatter.localeIdentifier(), Locale::currentLocaleIdentifier());
}

TEST(NumberFormatter, CopiesAndArchivesItsOwnState)
{
    NumberFormatter original = accounting();
    original.setLocale("@currency=CHF");
    original.setCurrencyCode("EUR");
    original.setZeroSymbol(QString("nil"));

    // The copy keeps the zero symbol and the locale-derived symbols: -1 still shows as "(1.00)"
    // and 0 shows as "nil".
    const NumberFormatter copy = original;
    EXPECT_EQ(copy.stringFromNumber("-1"), "(1.00)");
    EXPECT_EQ(copy.stringFromNumber("0"), "nil");

    platform::KeyedObject coder;
    // Archiving through a KeyedObject keeps both the locale identifier and a currency code that
    // differs from the locale's.
    original.encodeWithCoder(coder);
    NumberFormatter decoded;
    decoded.initWithCoder(coder);
    EXPECT_EQ(decoded.localeIdentifier(), "@currency=CHF");
    EXPECT_EQ(decoded.currencyCode(), "EUR");
}

// Currency codes must be known and in upper case: "eur", "ZZZ" and empty text are refused. A
// locale without a currency gives an empty code.
TEST(Locale, IsoCurrencies)
{
    EXPECT_TRUE(Locale::isIsoCurrencyCode("EUR"));
    EXPECT_TRUE(Locale::isIsoCurrencyCode("SGD"));
    EXPECT_FALSE(Locale::isIsoCurrencyCode("ZZZ"));
    EXPECT_FALSE(Locale::isIsoCurrencyCode("eur"));
    EXPECT_FALSE(Locale::isIsoCurrencyCode(""));
    EXPECT_EQ(Locale::currencyDisplayName("EUR", "en_US"), "Euro");
    EXPECT_EQ(Locale::currencyDisplayName("SGD", "en_US"), "Singapore Dollar");
    EXPECT_EQ(Locale::currencyCodeForLocale("en_SG"), "SGD");
    EXPECT_EQ(Locale::currencyCodeForLocale("@currency=EUR"), "EUR");
    EXPECT_EQ(Locale::currencyCodeForLocale(""), "");
}
