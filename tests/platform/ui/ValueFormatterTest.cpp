/*
 * Tests two formatters that each wrap a shared format object and convert between Values and text
 * in both directions. Each test builds and configures the format, hands it to the wrapping
 * formatter, then checks showing and reading back. A Value of the wrong kind shows as empty text,
 * and text the format cannot read gives no value at all.
 */
#include "platform/ui/DateValueFormatter.h"
#include "platform/ui/NumberValueFormatter.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(NumberValueFormatter, ShowsNumbersThroughItsFormatAndReadsThemBackAsDecimals)
{
    auto format = std::make_shared<NumberFormatter>();
    format->setLocale(QStringLiteral("en_US"));
    // The part after the semicolon is the negative pattern, so -0.5 shows as (0.50), and with two
    // decimals the test expects 1234.565 to show as 1,234.56.
    format->setFormat(QStringLiteral("#,##0.00;(#,##0.00)"));
    const NumberValueFormatter formatter(format);

    const struct {
        Value value;
        const char* text;
    } shown[] = {
        {Value(Decimal::fromString(u"-0.5")), "(0.50)"},
        {Value(1234567), "1,234,567.00"},
        {Value(Decimal::fromString(u"1234.565")), "1,234.56"},
        {Value("12"), ""},
        {Value(), ""},
    };
    // The string "12" and the empty Value are not numbers, so both are expected to show as empty
    // text rather than fail.
    for (const auto& given : shown)
        EXPECT_EQ(formatter.stringForObjectValue(given.value), QString::fromLatin1(given.text)) << given.text;

    // Parentheses read back as a minus sign, and the result is a Decimal, so -1234.5 compares
    // exactly.
    EXPECT_EQ(formatter.objectValueForString(QStringLiteral("(1,234.50)")), Value(Decimal::fromString(u"-1234.5")));
    EXPECT_EQ(formatter.objectValueForString(QStringLiteral("twelve")), std::nullopt);
}

TEST(DateValueFormatter, ShowsDatesThroughItsPatternAndReadsOnlyRealDates)
{
    auto format = std::make_shared<DateFormatter>(QStringLiteral("yyyy-MM-dd"));
    // UTC is set so that 10:30 on the fifth cannot move to another day, and text read back becomes
    // midnight UTC.
    format->setTimeZone(QTimeZone::utc());
    const DateValueFormatter formatter(format);
    const QDateTime fifthOfMarch(QDate(2024, 3, 5), QTime(10, 30), Qt::UTC);

    EXPECT_EQ(formatter.stringForObjectValue(Value(fifthOfMarch)), QStringLiteral("2024-03-05"));
    EXPECT_EQ(formatter.stringForObjectValue(Value("2024-03-05")), QString());
    EXPECT_EQ(formatter.objectValueForString(QStringLiteral("2024-03-05")),
              Value(QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC)));
    // February 30 does not exist, so it is refused rather than rolled over into March.
    EXPECT_EQ(formatter.objectValueForString(QStringLiteral("2024-02-30")), std::nullopt);
}

} // namespace
