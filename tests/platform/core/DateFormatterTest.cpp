/*
 * Checks DateFormatter against one fixed UTC instant, in both directions. It formats the instant
 * with fixed patterns or with date and time styles, in a named time zone and the en_US locale, and
 * reads the resulting text back into a QDateTime. Each case pairs the text produced with the
 * instant that text reads back as. Invalid dates, text with anything more or less than the
 * pattern, and a formatter with neither a pattern nor a style all give an invalid date or empty
 * text.
 */
#include "platform/core/DateFormatter.h"

#include <gtest/gtest.h>

using platform::DateFormatter;

namespace {

// 15:04:05 UTC is 23:04:05 in Singapore (+0800) and 10:04:05 in New York (-0500), still on 5
// January in both zones.
const QDateTime afternoon(QDate(2024, 1, 5), QTime(15, 4, 5), Qt::UTC);

// Fixing the locale keeps month names and style patterns from depending on the machine's settings.
DateFormatter inZone(const QString& pattern, const char* zone)
{
    DateFormatter formatter(pattern);
    formatter.setLocale("en_US");
    formatter.setTimeZone(QTimeZone(zone));
    return formatter;
}

} // namespace

TEST(DateFormatter, FixedPatternsInATimeZone)
{
    // A pattern without a time reads back as the start of the day in the formatter's zone. For
    // example, 00:00 +0800 on 5 January is 16:00 UTC on 4 January.
    const struct {
        const char* pattern;
        const char* zone;
        const char* text;
        QDateTime read; // what the text reads back as
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss Z", "Asia/Singapore", "2024-01-05 23:04:05 +0800", afternoon},
        {"yyyy-MM-dd HH:mm:ss Z", "America/New_York", "2024-01-05 10:04:05 -0500", afternoon},
        {"yyyy-MM-dd HH:mm:ss", "UTC", "2024-01-05 15:04:05", afternoon},
        {"yyyyMMdd/HH:mm:ss", "Asia/Singapore", "20240105/23:04:05", afternoon},
        // midnight of that day in the zone
        {"yyyy MMM dd", "Asia/Singapore", "2024 Jan 05", QDateTime(QDate(2024, 1, 4), QTime(16, 0), Qt::UTC)},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.pattern);
        const DateFormatter formatter = inZone(example.pattern, example.zone);
        EXPECT_EQ(formatter.stringFromDate(afternoon), example.text);
        EXPECT_EQ(formatter.dateFromString(example.text), example.read);
    }
}

TEST(DateFormatter, MediumStylesInEnglishUS)
{
    DateFormatter formatter;
    formatter.setLocale("en_US");
    formatter.setTimeZone(QTimeZone("UTC"));
    formatter.setDateStyle(DateFormatter::Style::Medium);
    EXPECT_EQ(formatter.stringFromDate(afternoon), "Jan 5, 2024");
    // After a style is set, dateFormat reports the pattern the style resolved to, not an empty
    // string.
    EXPECT_EQ(formatter.dateFormat(), "MMM d, y");

    formatter.setTimeStyle(DateFormatter::Style::Medium);
    // The separator before PM is U+202F (narrow no-break space), as the en_US locale data gives
    // it, so an ordinary space would not match.
    EXPECT_EQ(formatter.stringFromDate(afternoon), QString::fromUtf8("Jan 5, 2024, 3:04:05\u202FPM"));
}

// Rejected in turn: 29 February in a year that is not a leap year, month 13, a time trailing the
// date, another field order, and empty text.
TEST(DateFormatter, ReadsOnlyWholeRealDates)
{
    const DateFormatter formatter = inZone("yyyy-MM-dd", "UTC");
    const struct {
        const char* text;
        QDateTime date;
    } cases[] = {
        {"2024-02-29", QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC)},
        {"2023-02-29", {}},
        {"2024-13-01", {}},
        {"2024-01-05 10:00", {}},
        {"05/01/2024", {}},
        {"", {}},
    };
    for (const auto& example : cases)
        EXPECT_EQ(formatter.dateFromString(example.text), example.date) << example.text;
}

// A style and a pattern replace each other: setting a style overrides "yyyy", and setting a
// pattern resets the date style to None.
TEST(DateFormatter, PatternAndStylesReplaceEachOther)
{
    DateFormatter formatter = inZone("yyyy", "UTC");
    formatter.setDateStyle(DateFormatter::Style::Medium);
    EXPECT_EQ(formatter.stringFromDate(afternoon), "Jan 5, 2024");

    formatter.setDateFormat("dd");
    EXPECT_EQ(formatter.dateStyle(), DateFormatter::Style::None);
    EXPECT_EQ(formatter.stringFromDate(afternoon), "05");

    // An invalid QDateTime formats to empty text, not to a partly filled pattern.
    EXPECT_EQ(formatter.stringFromDate(QDateTime()), "");
    EXPECT_EQ(DateFormatter().stringFromDate(afternoon), "");
}
