#pragma once

// Small helpers for the tests of the data kit (besides the fixed local time
// zone of support/FixedTimeZone.h): column descriptions, local and UTC
// times, decimals, and settings a test changes.

#include "datakit/RVDataModeller.h"
#include "platform/core/UserDefaults.h"
#include "support/FixedTimeZone.h"

#include <QByteArray>
#include <QDateTime>

#include <ctime>

namespace quor::test {

// A column description as the data modeller delivers it.
inline Value column(const QString& field, const QString& type, const QString& className,
                    const QString& key = QString(), const QString& defaultText = QString())
{
    return Record{{QStringLiteral("Field"), field},       {QStringLiteral("Type"), type},
                  {QStringLiteral("Length"), QString()},  {QStringLiteral("Key"), key},
                  {QStringLiteral("Null"), QStringLiteral("YES")}, {QStringLiteral("Default"), defaultText},
                  {QStringLiteral("Class"), className}};
}

// A local date and time of the current time zone.
inline QDateTime localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

inline QDateTime utcTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

// The decimal a text spells ("-12.50").
inline Decimal decimal(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Removes a setting when the test ends, however it ends.
struct SettingRemover {
    QString key;
    ~SettingRemover() { platform::UserDefaults::standard().removeObjectForKey(key); }
};

} // namespace quor::test
