/*
 * Converts local dates and times to UTC, computing each calendar day's offset once, caching it by
 * Julian day, and reusing it for every time that day.
 */
#include "datakit/LocalTimeConverter.h"

#include <climits>

namespace {

// No real offset equals INT_MIN, so it can mark a day whose offset changes.
constexpr int noSingleOffset = INT_MIN;
constexpr qint64 unixEpochJulianDay = 2440588;
constexpr qint64 millisecondsPerDay = 86400000;

// The day's one offset from UTC, or noSingleOffset when it changes that day.
int offsetOfDay(const QDate& date)
{
    const int start = QDateTime(date, QTime(0, 0), Qt::LocalTime).offsetFromUtc();
    const int end = QDateTime(date, QTime(23, 59, 59, 999), Qt::LocalTime).offsetFromUtc();
    // A daylight-saving transition gives different offsets at midnight and at 23:59:59.999.
    return start == end ? start : noSingleOffset;
}

} // namespace

QDateTime LocalTimeConverter::toUtc(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    auto offset = offsets_.constFind(date.toJulianDay());
    if (offset == offsets_.constEnd())
        offset = offsets_.insert(date.toJulianDay(), offsetOfDay(date));
    if (*offset == noSingleOffset)
        return QDateTime(date, time, Qt::LocalTime).toUTC();
    // For 1970-01-02 01:00 at offset +3600, (1 day × 86400000) + 3600000 − 3600000 = 86400000,
    // which is 00:00 UTC.
    const qint64 milliseconds = (date.toJulianDay() - unixEpochJulianDay) * millisecondsPerDay
                                + time.msecsSinceStartOfDay() - qint64(*offset) * 1000;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}
