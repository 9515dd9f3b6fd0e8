#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The repeat rule of a voucher series: a frequency ("Daily", "Weekly",
// "Monthly", "Yearly"; "None" for a voucher that does not repeat), an
// interval of whole units, and for months and years the position in the
// month (0: the same day, -1: the last day). Stored in `vouRepeatRules` as
// "Freq=Monthly;Interval=1;Position=-1"; the count of a series is not stored.
class RepeatRule {
public:
    // The frequency of a voucher that does not repeat.
    static inline const QString none = QStringLiteral("None");
    // The next occurrence after `previous`, on local calendar days (never by
    // adding seconds, which a change of daylight-saving time would move):
    //   Daily / Weekly: `interval` days or weeks later;
    //   Monthly / Yearly: the month `interval` months or years later, on the
    //   same day of the month, or on its last day for position -1. A month
    //   too short for the day is passed over, month by month, until one is
    //   long enough (31 January monthly: 31 March).
    // None for another frequency or an interval below 1.
    static std::optional<QDate> nextDate(const QDate& previous, const QString& frequency, int interval,
                                         int position);
    // The dates of the `count` occurrences after `first`, each the next date
    // from the one before: the dates a save writes. None, with *error in
    // words, for an unusable rule or a date after the last year a book can
    // hold.
    static std::optional<QList<QDate>> datesAfter(const QDate& first, const QString& frequency, int interval,
                                                  int position, qint64 count, QString* error);

    // The last year a book can hold: it keeps a voucher's month as "yyyyMM".
    static constexpr int lastYear = 9999;

    // The most occurrences a series may have, this voucher included, and the
    // largest interval: a series is written at once on the main thread.
    static constexpr int maximumCount = 366;
    static constexpr int maximumInterval = 999;
};
