/*
 * Tests a decimal number formatter end to end. The tests cover its initial accounting format, how
 * it formats and reads decimals, how it rewrites a field that was emptied while editing, its keyed
 * archive (round trip, key layout, earlier fixtures, bad input) and how it picks a locale or a
 * stored format for a currency code. archivedSettings flattens the 17 archived settings into one
 * string list, so a whole state compares in a single assertion, and swissFormatter gives a
 * formatter that differs in each of them. The CurrencyFormat suite runs once per database back
 * end: it stores archives in act_currency rows, which setFormatForCurrencyCode reads through the
 * formatter's data modeller provider. The default provider is static state, so the last test sets
 * it back to nullptr.
 */
#include "datakit/RVDecimalNumberFormatter.h"

#include "datakit/RVDataModeller.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Locale.h"
#include "support/TempDir.h"
#include "support/TestBook.h"

#include <gtest/gtest.h>

using platform::Locale;
using quor::test::TestBook;

namespace {

std::string text(const std::optional<Decimal>& number)
{
    return number ? number->toString().toStdString() : "<none>";
}

// Every one of the 17 archived settings, as text, in archive order.
QStringList archivedSettings(const RVDecimalNumberFormatter& f)
{
    const auto attributes = f.textAttributesForNegativeValues();
    return {QString::number(f.numberStyle()),
            f.positiveFormat(),
            f.negativeFormat(),
            f.positivePrefix(),
            f.positiveSuffix(),
            f.negativePrefix(),
            f.negativeSuffix(),
            f.decimalSeparator(),
            f.currencyDecimalSeparator(),
            f.groupingSeparator(),
            QString::number(f.maximumFractionDigits()),
            QString::number(f.groupingSize()),
            f.zeroSymbol().value_or("<none>"),
            f.currencySymbol(),
            attributes.isEmpty() ? "<none>" : attributes.keys().join(","),
            f.alwaysShowsDecimalSeparator() ? "1" : "0",
            f.usesGroupingSeparator() ? "1" : "0"};
}

// A formatter unlike the initial one in every archived setting.
RVDecimalNumberFormatter swissFormatter()
{
    // Each value here moves away from the initial one checked in StartsWithTheAccountingFormat.
    // For example, style is 1 rather than 0, there are 3 fraction digits rather than 2 and both
    // booleans are false rather than true, so any setting the archive drops causes a mismatch.
    RVDecimalNumberFormatter f;
    f.setNumberStyle(1);
    f.setPositiveFormat("#,##0.000");
    f.setNegativeFormat("-#,##0.000");
    f.setPositivePrefix("CHF ");
    f.setPositiveSuffix("+");
    f.setNegativePrefix("CHF -");
    f.setNegativeSuffix("!");
    f.setDecimalSeparator(",");
    f.setCurrencyDecimalSeparator(";");
    f.setGroupingSeparator("'");
    f.setMaximumFractionDigits(3);
    f.setGroupingSize(4);
    f.setZeroSymbol(QString("nil"));
    f.setCurrencySymbol("Fr.");
    f.setTextAttributesForNegativeValues(RVDecimalNumberFormatter::redTextAttributes());
    f.setAlwaysShowsDecimalSeparator(false);
    f.setUsesGroupingSeparator(false);
    return f;
}

// The settings a currency's locale leaves alone: all but the currency symbol.
QStringList formatSettings(const RVDecimalNumberFormatter& f)
{
    QStringList settings = archivedSettings(f);
    // Index 13 is the currency symbol, the fourteenth entry of archivedSettings; reordering that
    // list means changing this index too.
    settings.removeAt(13);
    return settings;
}

QByteArray fixture(const char* name)
{
    // The macro is pasted as an adjacent string literal, so fixtures are read from the source
    // tree.
    return quor::test::TempDir::read(QStringLiteral(QUOR_SOURCE_DIR "/tests/support/fixtures/") + name);
}

} // namespace

TEST(RVDecimalNumberFormatter, StartsWithTheAccountingFormat)
{
    const RVDecimalNumberFormatter formatter;
    // The currency symbol is taken from the formatter itself because it follows the system locale;
    // the other 16 settings are fixed values.
    EXPECT_EQ(archivedSettings(formatter),
              QStringList({"0", "#,##0.00", "#,##0.00", "", "", "(", ")", ".", ".", ",", "2", "3", "0.00",
                           formatter.currencySymbol(), "<none>", "1", "1"}));
    EXPECT_EQ(formatter.localeIdentifier(), Locale::currentLocaleIdentifier());

    // "0.005" shows "0.00" and "0.015" shows "0.02", which rules out rounding half up and half
    // down, while rounding half to even gives both results. "-0.00" loses its parentheses, so a
    // negative zero is shown as plain zero.
    const struct {
        const char* number;
        const char* shown;
    } cases[] = {
        {"1234.5", "1,234.50"}, {"-1234.5", "(1,234.50)"}, {"0", "0.00"},
        {"-0.00", "0.00"},      {"-0.5", "(0.50)"},        {"1234567.891", "1,234,567.89"},
        {"0.005", "0.00"},      {"0.015", "0.02"},         {"-1000000", "(1,000,000.00)"},
        {"NaN", "NaN"},
    };
    for (const auto& example : cases)
        EXPECT_EQ(formatter.stringFromNumber(Decimal::fromString(QString(example.number))), example.shown)
            << example.number;
}

TEST(RVDecimalNumberFormatter, ReadsItsTextsBackAsDecimals)
{
    // "1234.567" keeps all three digits, so reading does not round to maximumFractionDigits. An
    // unknown suffix, an empty string and a lone "-" give no number rather than zero.
    const RVDecimalNumberFormatter formatter;
    const struct {
        const char* text;
        const char* number;
    } cases[] = {
        {"(12.30)", "-12.3"},     {"(1,234.50)", "-1234.5"}, {"1,234,567.89", "1234567.89"}, {"0.00", "0"},
        {"1234.567", "1234.567"}, {"(0.50)", "-0.5"},        {"12.30 CR", "<none>"},         {"", "<none>"},
        {"-", "<none>"},
    };
    for (const auto& example : cases)
        EXPECT_EQ(text(formatter.numberFromString(example.text)), example.number) << example.text;
}

TEST(RVDecimalNumberFormatter, CellValuesAreFormattedOnlyWhenNumbers)
{
    const RVDecimalNumberFormatter formatter;
    // "-12.345" becomes "(12.34)", another half-to-even case. Signed and unsigned integers are
    // shown as two-place decimals, but the text "12.50" is shown as empty even though
    // numberFromString would read it.
    EXPECT_EQ(formatter.stringForObjectValue(Value(Decimal::fromString(u"-12.345"))), "(12.34)");
    EXPECT_EQ(formatter.stringForObjectValue(Value(qint64(-7))), "(7.00)");
    EXPECT_EQ(formatter.stringForObjectValue(Value(quint64(7))), "7.00");
    EXPECT_EQ(formatter.stringForObjectValue(Value("12.50")), "");
    EXPECT_EQ(formatter.stringForObjectValue(Value()), "");
}

TEST(RVDecimalNumberFormatter, AnEmptiedFieldBecomesZeroAllSelected)
{
    RVDecimalNumberFormatter formatter;
    const struct {
        std::optional<QString> zeroSymbol;
        const char* replacement;
    } cases[] = {{QString("0.00"), "0.00"}, {QString("-"), "-"}, {std::nullopt, "0.00"}};
    for (const auto& example : cases) {
        formatter.setZeroSymbol(example.zeroSymbol);
        // An empty proposed string, with all five characters of "12.50" selected as the original,
        // models a user deleting the whole field.
        QString partial;
        platform::TextRange selection{0, 0};
        QString error;
        // The call returns false while it fills in the replacement, which is the zero symbol, or
        // "0.00" when the zero symbol is unset.
        EXPECT_FALSE(formatter.isPartialStringValid(&partial, &selection, "12.50", {0, 5}, &error));
        EXPECT_EQ(partial, example.replacement);
        // The whole replacement is selected, for example {0, 4} for "0.00", so the next keystroke
        // overwrites it.
        EXPECT_EQ(selection, (platform::TextRange{0, int(partial.size())}));
    }

    // A partial number that ends in the decimal separator is accepted unchanged, with the caret
    // left where it was, so typing can continue.
    QString partial = "12.";
    platform::TextRange selection{3, 0};
    QString error;
    EXPECT_TRUE(formatter.isPartialStringValid(&partial, &selection, "12", {2, 0}, &error));
    EXPECT_EQ(partial, "12.");
    EXPECT_EQ(selection, (platform::TextRange{3, 0}));
}

TEST(RVDecimalNumberFormatter, ArchiveKeepsEverySetting)
{
    RVDecimalNumberFormatter written = swissFormatter();
    // This gives the locale "@currency=CHF", which the archive must carry as well as the 17
    // settings.
    written.setLocaleForCurrencyCode("CHF");

    const std::optional<RVDecimalNumberFormatter> read =
        RVDecimalNumberFormatter::formatterWithArchivedData(written.archivedData());

    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(archivedSettings(*read), archivedSettings(written));
    EXPECT_EQ(archivedSettings(*read),
              QStringList({"1", "#,##0.000", "-#,##0.000", "CHF ", "+", "CHF -", "!", ",", ";", "'", "3", "4",
                           "nil", "Fr.", "NSColor", "0", "0"}));
    EXPECT_EQ(read->textAttributesForNegativeValues(), RVDecimalNumberFormatter::redTextAttributes());
    EXPECT_EQ(read->localeIdentifier(), "@currency=CHF");
    // Grouping is off, so no separator appears. 12345.6785 rounds to ",678" and not ",679", and
    // the negative prefix "CHF -" and suffix "!" wrap the digits.
    EXPECT_EQ(read->stringFromNumber(Decimal::fromString(u"-12345.6785")), "CHF -12345,678!");
}

// Readers elsewhere find the formatter by the 17 keys in their order, after
// the platform formatter's own state, under the formatter's class names.
TEST(RVDecimalNumberFormatter, ArchiveLayout)
{
    RVDecimalNumberFormatter formatter;
    // With zeroSymbol unset and no text attributes by default, both keys are written as nil and so
    // are missing from the decoded values.
    formatter.setZeroSymbol(std::nullopt);
    const QVariant root = platform::KeyedUnarchiver::unarchiveObjectWithData(formatter.archivedData());
    ASSERT_EQ(root.typeId(), qMetaTypeId<platform::KeyedObject>());
    const auto object = root.value<platform::KeyedObject>();

    EXPECT_EQ(object.classes(),
              QStringList({"RVDecimalNumberFormatter", "NSNumberFormatter", "NSFormatter", "NSObject"}));
    QStringList keys;
    for (const auto& [key, value] : object.values())
        keys.append(key);
    // zeroSymbol and the text attributes were nil: "$null", so absent.
    QStringList expected = RVDecimalNumberFormatter::archiveKeys();
    expected.removeAll("zeroSymbol");
    expected.removeAll("textAttributesForNegativeValues");
    // Only the tail of the keys is compared, because the platform formatter's own state comes
    // before the 17 keys.
    EXPECT_EQ(keys.mid(keys.size() - expected.size()), expected);
    // Booleans and integers both decode as qint64.
    EXPECT_EQ(object.decodeObject("alwaysShowsDecimalSeparator"), QVariant(qint64(1)));
    EXPECT_EQ(object.decodeObject("maximumFractionDigits"), QVariant(qint64(2)));
}

TEST(RVDecimalNumberFormatter, ReadsArchivesOfEarlierVersions)
{
    const std::optional<RVDecimalNumberFormatter> euro =
        RVDecimalNumberFormatter::formatterWithArchivedData(fixture("currency-formatter.plist"));

    ASSERT_TRUE(euro.has_value());
    EXPECT_EQ(archivedSettings(*euro), QStringList({"0", "#,##0.000", "#,##0.000", "", " €", "-", " €", ",",
                                                    ",", ".", "3", "3", "0,000", "€", "NSColor", "0", "1"}));
    // This fixture uses "." for grouping and "," for decimals, with a "-" prefix and " €" suffix
    // on negatives, so -1234.5678 rounds to three places with both separators swapped.
    EXPECT_EQ(euro->stringFromNumber(Decimal::fromString(u"-1234.5678")), "-1.234,568 €");
    EXPECT_EQ(euro->stringFromNumber(Decimal::fromString(u"1234.5")), "1.234,500 €");
    // A zero decimal shows the archived zero symbol, not the number format.
    EXPECT_EQ(euro->stringFromNumber(Decimal()), "0,000");
    // The formatter reads back its own negative output, suffix and all.
    EXPECT_EQ(text(euro->numberFromString("-1.234,568 €")), "-1234.568");
}

TEST(RVDecimalNumberFormatter, RefusesArchivesThatHoldNoFormatter)
{
    // The truncated case cuts a valid archive in half, so the header survives while the objects do
    // not.
    const QByteArray good = swissFormatter().archivedData();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"not a property list", QByteArray("positiveFormat=#,##0.00")},
        {"a cycle", fixture("damaged-cycle.plist")},
        {"an archive of a list", fixture("saved-connections.plist")},
        {"a keyed object without formats", fixture("typed-values.plist")},
    };
    // Each damaged or foreign input must give no formatter at all, never a partly filled one.
    for (const auto& example : cases)
        EXPECT_FALSE(RVDecimalNumberFormatter::formatterWithArchivedData(example.bytes).has_value())
            << example.name;
}

TEST(RVDecimalNumberFormatter, LocaleForCurrencyCode)
{
    RVDecimalNumberFormatter formatter;
    const struct {
        const char* code;
        QString locale;
    } cases[] = {
        {"EUR", "@currency=EUR"},
        {"SGD", "@currency=SGD"},
        {"ZZZ", Locale::currentLocaleIdentifier()},
        {"eur", Locale::currentLocaleIdentifier()},
        {"", Locale::currentLocaleIdentifier()},
    };
    for (const auto& example : cases) {
        // The locale is reset to "de_CH" each round, so a fallback to the current locale can be
        // told apart from the locale being left alone.
        formatter.setLocale("de_CH");
        // Codes that are unknown, lowercase or empty fall back to the current locale identifier
        // and do not keep the earlier "de_CH".
        formatter.setLocaleForCurrencyCode(example.code);
        EXPECT_EQ(formatter.localeIdentifier(), example.locale) << example.code;
    }
    formatter.setLocaleForCurrencyCode("EUR");
    EXPECT_EQ(formatter.currencyCode(), "EUR");
    // A currency locale changes no format setting: negatives still use the initial parentheses,
    // grouping and two places.
    EXPECT_EQ(formatter.stringFromNumber(Decimal(-1234)), "(1,234.00)");
}

// setFormatForCurrencyCode on a real book, on each back end.
class CurrencyFormat : public ::testing::TestWithParam<const char*> {
protected:
    // A formatter reading the book, showing the locale "de_CH" until it changes.
    static RVDecimalNumberFormatter readingFrom(const TestBook& book)
    {
        RVDecimalNumberFormatter formatter;
        formatter.setLocale("de_CH");
        // The provider captures the book by reference, so the formatter must not outlive the book.
        formatter.setDataModellerProvider([&book] { return book.newModeller(); });
        return formatter;
    }

    static void storeFormat(TestBook& book, const QString& code, const Value& archive)
    {
        Record row;
        row.setObject(code, "currencyCode");
        // Passing no archive leaves the currencyFormatter column unset, which gives a row without
        // an archive.
        if (!archive.isNone())
            row.setObject(archive, "currencyFormatter");
        book.insert("act_currency", row);
    }
};

TEST_P(CurrencyFormat, TakesTheStoredFormatOfTheCurrency)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    RVDecimalNumberFormatter stored = swissFormatter();
    stored.setLocaleForCurrencyCode("CHF");
    storeFormat(*book, "CHF", stored.archivedData());
    storeFormat(*book, "EUR", fixture("currency-formatter.plist"));

    RVDecimalNumberFormatter formatter = readingFrom(*book);
    // The CHF row's archive replaces every archived setting as well as the locale.
    formatter.setFormatForCurrencyCode("CHF");
    EXPECT_EQ(archivedSettings(formatter), archivedSettings(stored));
    EXPECT_EQ(formatter.localeIdentifier(), "@currency=CHF");
    EXPECT_EQ(formatter.stringFromNumber(Decimal(-5)), "CHF -5,000!");

    // The EUR row holds the earlier-version fixture, so the format comes from that fixture and the
    // locale falls back to the current one rather than "@currency=EUR".
    formatter.setFormatForCurrencyCode("EUR");
    EXPECT_EQ(formatter.stringFromNumber(Decimal(-5)), "-5,000 €");
    // An archive of an earlier version carries no locale this system reads.
    EXPECT_EQ(formatter.localeIdentifier(), Locale::currentLocaleIdentifier());
}

TEST_P(CurrencyFormat, WithoutAStoredFormatTakesOnlyTheLocale)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    storeFormat(*book, "SGD", Value());
    storeFormat(*book, "JPY", QByteArray("damaged archive"));
    // The currency symbol is left out because the locale may change it, while every other setting
    // must match the initial formatter.
    const QStringList initial = formatSettings(RVDecimalNumberFormatter());
    const struct {
        const char* code;
        QString locale;
    } cases[] = {
        // no row: the currency's locale
        {"EUR", "@currency=EUR"},
        // no row, and no ISO code (a quote in it reaches the book as a literal)
        {"X'Y", Locale::currentLocaleIdentifier()},
        // a row without an archive, or with damaged bytes: nothing changes
        {"SGD", "de_CH"},
        {"JPY", "de_CH"},
    };
    for (const auto& example : cases) {
        RVDecimalNumberFormatter formatter = readingFrom(*book);
        // In these four cases only the locale may move. EUR and "X'Y" have no row, so they get the
        // currency locale or the current one; SGD and JPY have rows that give no formatter, so the
        // locale stays "de_CH".
        formatter.setFormatForCurrencyCode(example.code);
        EXPECT_EQ(formatter.localeIdentifier(), example.locale) << example.code;
        EXPECT_EQ(formatSettings(formatter), initial) << example.code;
    }
}

// Each database type from TestBook becomes one instantiation, named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, CurrencyFormat, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

TEST(RVDecimalNumberFormatter, WithoutABookTakesTheCurrencyLocale)
{
    RVDecimalNumberFormatter formatter;
    // A provider that returns a null modeller acts as if no book is open: only the currency locale
    // is taken.
    formatter.setDataModellerProvider([] { return std::shared_ptr<RVDataModeller>(); });
    formatter.setFormatForCurrencyCode("EUR");
    EXPECT_EQ(formatter.localeIdentifier(), "@currency=EUR");
    EXPECT_EQ(formatSettings(formatter), formatSettings(RVDecimalNumberFormatter()));

    // A formatter without a provider of its own asks the default one.
    int asked = 0;
    // The default provider is static, so this counter proves that a formatter without its own
    // provider asks it exactly once per setFormatForCurrencyCode.
    RVDecimalNumberFormatter::setDefaultDataModellerProvider([&asked] {
        ++asked;
        return std::shared_ptr<RVDataModeller>();
    });
    RVDecimalNumberFormatter withDefault;
    withDefault.setFormatForCurrencyCode("GBP");
    // Clearing the static provider keeps it from leaking into later tests and from holding a
    // reference to the local counter.
    RVDecimalNumberFormatter::setDefaultDataModellerProvider(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(withDefault.localeIdentifier(), "@currency=GBP");
}
