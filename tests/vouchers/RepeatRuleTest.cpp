/*
 * Table-driven tests of RepeatRule: nextDate takes one step from a date by a frequency name, an
 * interval and a position, and datesAfter chains such steps into a series, each date stepped from
 * the one before. The steps table runs under several process time zones to show that only calendar
 * days count. An unusable rule gives no date. A series reaching past year 9999 gives no list and
 * sets a message instead.
 */
#include "support/FixedTimeZone.h"
#include "vouchers/RepeatRule.h"

#include <gtest/gtest.h>

namespace {

// One row: the date stepped from, the frequency name, the interval, the position (0 keeps the day
// of the month, -1 takes the month's last day) and the ISO date expected.
struct Step {
    const char* from;
    const char* frequency;
    int interval;
    int position;
    const char* next;
};

// With position 0, a day the target month lacks moves on to a month that has it. Monthly from
// 2024-01-31 skips February to 2024-03-31. Yearly from 2024-02-29 finds no 2025-02-29 and gives
// 2025-03-29; the next year steps from that date, not from February. Monthly by 4 from 2024-10-31
// lands on the missing 2025-02-31 and goes on to 2025-03-31. With position -1, every step lands on
// the target month's last day, such as 2024-02-29 from 2024-01-15.
const Step steps[] = {
    {"2024-12-30", "Daily", 3, 0, "2025-01-02"},
    {"2025-01-02", "Daily", 3, 0, "2025-01-05"},
    {"2024-03-30", "Daily", 1, 0, "2024-03-31"},
    {"2024-02-26", "Weekly", 1, 0, "2024-03-04"},
    {"2024-12-25", "Weekly", 2, 0, "2025-01-08"},
    {"2024-01-31", "Monthly", 1, 0, "2024-03-31"},
    {"2024-03-31", "Monthly", 1, 0, "2024-05-31"},
    {"2024-01-31", "Monthly", 1, -1, "2024-02-29"},
    {"2024-02-29", "Monthly", 1, -1, "2024-03-31"},
    {"2024-03-31", "Monthly", 1, -1, "2024-04-30"},
    {"2024-01-15", "Monthly", 1, -1, "2024-02-29"},
    {"2024-11-30", "Monthly", 3, 0, "2025-03-30"},
    {"2024-10-31", "Monthly", 4, 0, "2025-03-31"},
    {"2024-02-29", "Yearly", 1, 0, "2025-03-29"},
    {"2025-03-29", "Yearly", 1, 0, "2026-03-29"},
    {"2024-02-29", "Yearly", 4, 0, "2028-02-29"},
    {"2023-02-28", "Yearly", 1, -1, "2024-02-29"},
};

void expectSteps()
{
    for (const Step& step : steps) {
        const std::optional<QDate> next = RepeatRule::nextDate(QDate::fromString(step.from, Qt::ISODate),
                                                               step.frequency, step.interval, step.position);
        // A missing date becomes an invalid QDate, whose ISO text matches no expected date, so an
        // absent result fails the row instead of throwing.
        EXPECT_EQ(next.value_or(QDate()).toString(Qt::ISODate), step.next)
            << step.from << " " << step.frequency << " " << step.interval << " " << step.position;
    }
}

// Calendar days, whatever the zone: a change of daylight-saving time (the
// last Sunday of March in Europe) or a zone east of UTC moves nothing.
TEST(RepeatRule, StepsByCalendarDaysMonthsAndYears)
{
    // SCOPED_TRACE names the zone in any failure, because the table is the same for all three
    // passes.
    for (const char* zone : {"UTC", "Europe/Berlin", "Asia/Singapore"}) {
        SCOPED_TRACE(zone);
        const quor::test::FixedTimeZone fixed(zone);
        expectSteps();
    }
}

TEST(RepeatRule, GivesNoDateForAnUnusableRule)
{
    const QDate day(2024, 3, 15);
    // A frequency of "None", an interval of zero or less, and an invalid start date each give
    // nullopt instead of a date.
    EXPECT_FALSE(RepeatRule::nextDate(day, "None", 1, 0));
    EXPECT_FALSE(RepeatRule::nextDate(day, "Monthly", 0, 0));
    EXPECT_FALSE(RepeatRule::nextDate(day, "Daily", -2, 0));
    EXPECT_FALSE(RepeatRule::nextDate(QDate(), "Daily", 1, 0));
}

// The dates a series gets, each stepped from the one before, end by the
// last year a book can hold; past it the rule is refused in words.
TEST(RepeatRule, GivesTheDatesOfASeriesUpToTheLastYearABookCanHold)
{
    // The exact wording is compared, because these texts are what the user sees.
    const QString pastLastYear = "The series would run past 9999, the last year a book can hold.";
    const QString notValid = "The repeat rule of this voucher is not valid. Choose Edit... to set it again.";
    const struct {
        const char* first;
        const char* frequency;
        int interval;
        int position;
        qint64 count;
        QStringList dates; // none: refused with `refusal`
        QString refusal;
    } cases[] = {
        {"2024-01-31", "Monthly", 1, 0, 3, {"2024-03-31", "2024-05-31", "2024-07-31"}, {}},
        {"2024-02-29", "Yearly", 1, 0, 2, {"2025-03-29", "2026-03-29"}, {}},
        {"2024-03-15", "Daily", 1, 0, 0, {}, {}},
        {"2024-03-15",
         "Yearly",
         999,
         0,
         7,
         {"3023-03-15", "4022-03-15", "5021-03-15", "6020-03-15", "7019-03-15", "8018-03-15", "9017-03-15"},
         {}},
        {"9998-12-31", "Daily", 1, 0, 1, {"9999-01-01"}, {}},
        {"9999-12-01", "Weekly", 4, 0, 1, {"9999-12-29"}, {}},
        {"9999-12-29", "Weekly", 1, 0, 1, {}, pastLastYear},
        {"2024-03-15", "Yearly", 999, 0, 9, {}, pastLastYear},
        {"9999-11-30", "Monthly", 1, 0, 1, {"9999-12-30"}, {}},
        {"9999-12-30", "Monthly", 1, 0, 1, {}, pastLastYear},
        {"2024-03-15", "Hourly", 1, 0, 1, {}, notValid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.frequency + " " + std::to_string(c.interval) + " x" +
                     std::to_string(c.count));
        QString error;
        const std::optional<QList<QDate>> dates = RepeatRule::datesAfter(
            QDate::fromString(c.first, Qt::ISODate), c.frequency, c.interval, c.position, c.count, &error);
        EXPECT_EQ(error, c.refusal);
        // A list comes back exactly when no refusal text was set, so the two outcomes never mix.
        EXPECT_EQ(dates.has_value(), c.refusal.isEmpty());
        QStringList shown;
        for (const QDate& day : dates.value_or(QList<QDate>()))
            shown.append(day.toString(Qt::ISODate));
        EXPECT_EQ(shown, c.dates);
    }
}

} // namespace
