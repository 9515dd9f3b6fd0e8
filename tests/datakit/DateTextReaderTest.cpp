// The date and time texts that the back ends send and the statement builders
// write, read part by part.

#include "datakit/DateTextReader.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Reads "date", "date time" or "date time offset" (the parts blank-separated)
// and describes what was read, or "none" at the first failed read.
std::string read(const char* text)
{
    DateTextReader reader{QByteArrayView(text)};
    QDate date;
    QTime time;
    int offset = 0;
    if (!reader.date(&date))
        return "none";
    QString described = date.toString(Qt::ISODate);
    if (reader.take(' ')) {
        if (!reader.time(&time))
            return "none";
        described += QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss.zzz"));
        if (reader.take(' ')) {
            if (!reader.offset(&offset))
                return "none";
            described += QLatin1Char(' ') + QString::number(offset);
        }
    }
    return reader.atEnd() ? described.toStdString() : "none";
}

TEST(DateTextReader, ReadsDatesTimesAndOffsets)
{
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        {"2024-02-29", "2024-02-29"},
        {"2024-01-05 10:20:30", "2024-01-05 10:20:30.000"},
        {"2024-01-05 10:20:30.5", "2024-01-05 10:20:30.500"},
        {"2024-01-05 10:20:30.25", "2024-01-05 10:20:30.250"},
        {"2024-01-05 10:20:30.123456", "2024-01-05 10:20:30.123"},
        {"2024-01-05 10:20:30 +0800", "2024-01-05 10:20:30.000 28800"},
        {"2024-01-05 10:20:30 -05", "2024-01-05 10:20:30.000 -18000"},
        {"2024-01-05 10:20:30 +05:45", "2024-01-05 10:20:30.000 20700"},
        {"2024-01-05 10:20:30 -00:25:21", "2024-01-05 10:20:30.000 -1521"},
        // No calendar day, no time of day, or a part cut short.
        {"0000-00-00", "none"},
        {"2024-02-30", "none"},
        {"2024-1-5", "none"},
        {"2024-01-05 24:00:00", "none"},
        {"2024-01-05 10:20", "none"},
        {"2024-01-05 10:20:30.", "none"},
        {"2024-01-05 10:20:30.1234567", "none"},
        {"2024-01-05 10:20:30 0800", "none"},
        {"2024-01-05 10:20:30 +8", "none"},
        {"2024-01-05 10:20:30 +08:0", "none"},
        {"86400", "none"},
        {"", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.text), c.read) << c.text;
}

} // namespace
