#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

// Turns local wall-clock dates and times (as books store them) into UTC
// instants, fast enough for a million cells: the local zone's offset is
// looked up once per calendar day and reused for every time of a day whose
// offset does not change. A day with a transition (daylight saving) is
// converted time by time. One converter serves one thread; make one per
// result set, so a change of the process's time zone reaches the next query.
class LocalTimeConverter {
public:
    // The instant of a local date and time (UTC); invalid when either is.
    QDateTime toUtc(const QDate& date, const QTime& time);

private:
    // Julian day -> offset from UTC in seconds, or noSingleOffset.
    QHash<qint64, int> offsets_;
};
