/*
 * Computes repeat dates on local calendar days with QDate. nextDate steps one occurrence, and
 * datesAfter chains it, feeding each result back in as the previous date.
 */
#include "vouchers/RepeatRule.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"

std::optional<QDate> RepeatRule::nextDate(const QDate& previous, const QString& frequency, int interval,
                                          int position)
{
    if (interval < 1 || !previous.isValid())
        return std::nullopt;
    if (frequency == QStringLiteral("Daily"))
        return previous.addDays(interval);
    // Multiplied in 64 bits, so a large interval cannot overflow int.
    if (frequency == QStringLiteral("Weekly"))
        return previous.addDays(qint64(interval) * 7);
    // Any other frequency, "None" included, gives 0 months and so no date.
    const int months = frequency == QStringLiteral("Monthly")  ? interval
                       : frequency == QStringLiteral("Yearly") ? interval * 12
                                                                : 0;
    if (months == 0)
        return std::nullopt;
    // 1. The target month, from the first of the previous one.
    QDate month = QDate(previous.year(), previous.month(), 1).addMonths(months);
    // 2. Its last day, or the same day where the month has it; shorter
    //    months are passed over.
    if (position == -1)
        return QDate(month.year(), month.month(), month.daysInMonth());
    // Any position other than -1 keeps the day. For example, 31 May monthly gives 1 June, whose 30
    // days are too few, so the result is 31 July.
    while (month.daysInMonth() < previous.day())
        month = month.addMonths(1);
    return QDate(month.year(), month.month(), previous.day());
}

std::optional<QList<QDate>> RepeatRule::datesAfter(const QDate& first, const QString& frequency, int interval,
                                                   int position, qint64 count, QString* error)
{
    QList<QDate> dates;
    QDate day = first;
    // A count of 0 or less gives an empty list.
    for (qint64 index = 0; index < count; ++index) {
        const std::optional<QDate> next = nextDate(day, frequency, interval, position);
        if (!next) {
            *error = L("The repeat rule of this voucher is not valid. Choose Edit... to set it again.");
            return std::nullopt;
        }
        // One date past the last year refuses the whole series.
        if (next->year() > lastYear) {
            *error = platform::format(L("The series would run past %ld, the last year a book can hold."),
                                      {qint64(lastYear)});
            return std::nullopt;
        }
        // Each date comes from the one before, so a passed-over month shifts the rest: 31 May
        // monthly runs 31 July, then 31 August.
        day = *next;
        dates.append(day);
    }
    return dates;
}
