/*
 * Reads dates, times and zone offsets by moving one cursor, at_, through the bytes. take and
 * digits advance it only past what matches; date, time and offset chain them in their format's
 * order, so one reader yields the parts in sequence.
 */
#include "datakit/DateTextReader.h"

bool DateTextReader::take(char c)
{
    if (atEnd() || text_[at_] != c)
        return false;
    ++at_;
    return true;
}

bool DateTextReader::isDigitNext() const
{
    return !atEnd() && text_[at_] >= '0' && text_[at_] <= '9';
}

bool DateTextReader::digits(int count, int* value)
{
    *value = 0;
    // The cursor passes each digit as it is added, so a failure leaves it on the character that
    // was no digit.
    for (int i = 0; i < count; ++i, ++at_) {
        if (!isDigitNext())
            return false;
        *value = *value * 10 + (text_[at_] - '0');
    }
    return true;
}

bool DateTextReader::date(QDate* date)
{
    int year = 0, month = 0, day = 0;
    if (!(digits(4, &year) && take('-') && digits(2, &month) && take('-') && digits(2, &day)))
        return false;
    *date = QDate(year, month, day);
    return date->isValid();
}

bool DateTextReader::time(QTime* time)
{
    int hour = 0, minute = 0, second = 0;
    if (!(digits(2, &hour) && take(':') && digits(2, &minute) && take(':') && digits(2, &second)))
        return false;
    // The fraction: its first three digits are the milliseconds.
    int milliseconds = 0;
    if (take('.')) {
        int count = 0;
        for (; count < 6 && isDigitNext(); ++count, ++at_) {
            if (count < 3)
                milliseconds = milliseconds * 10 + (text_[at_] - '0');
        }
        if (count == 0)
            return false;
        // Short fractions are scaled up: ".5" gives 5, then 50, then 500 ms.
        for (; count < 3; ++count)
            milliseconds *= 10;
    }
    *time = QTime(hour, minute, second, milliseconds);
    return time->isValid();
}

bool DateTextReader::offset(int* secondsAheadOfUtc)
{
    // With no sign, sign is 0 and the read fails. "-05:30" gives -(5*3600 + 30*60) = -19800.
    const int sign = take('-') ? -1 : (take('+') ? 1 : 0);
    int hours = 0, minutes = 0, seconds = 0;
    if (sign == 0 || !digits(2, &hours))
        return false;
    // "HHmm", or "HH:mm" perhaps followed by ":ss".
    if (isDigitNext()) {
        if (!digits(2, &minutes))
            return false;
    } else if (take(':')) {
        if (!digits(2, &minutes) || (take(':') && !digits(2, &seconds)))
            return false;
    }
    *secondsAheadOfUtc = sign * (hours * 3600 + minutes * 60 + seconds);
    return true;
}
