// Literals of values and dates for the three back ends: the only way a value
// reaches a statement.

#include "DataKitTestSupport.h"

#include <gtest/gtest.h>

namespace {

using quor::test::decimal;
using quor::test::FixedTimeZone;
using quor::test::localTime;
using quor::test::utcTime;

// One value and its expected literal on each of the three back ends; an empty expectation means
// quotedStringForObject gives no text at all for that value.
struct LiteralCase {
    const char* name;
    Value value;
    const char* sqlite;
    const char* mysql;
    const char* postgresql;
};

// Each case is quoted for SQLite, MySQL and PostgreSQL in turn. The back ends differ only on
// backslashes: MySQL doubles each one, so "C:\dir" becomes 'C:\\dir' there but stays 'C:\dir' on
// the other two. Every back end doubles a single quote, so O'Brien becomes 'O''Brien'.
TEST(Quoting, LiteralOfEachKindOnEachBackEnd)
{
    // A date literal is its UTC time whatever the local zone.
    const FixedTimeZone zone("Asia/Singapore");
    // Decimals come out in plain positional form without an exponent: 1e20 becomes 21 digits,
    // 3.93e-05 becomes 0.0000393, and -12.50 loses its trailing zero. Both 64-bit extremes, signed
    // minimum and unsigned maximum, keep every digit. Booleans become 1 and 0, and % and _ are not
    // escaped.
    const LiteralCase cases[] = {
        {"quote", QStringLiteral("O'Brien"), "'O''Brien'", "'O''Brien'", "'O''Brien'"},
        {"backslash", QStringLiteral("C:\\dir"), "'C:\\dir'", "'C:\\\\dir'", "'C:\\dir'"},
        {"trailing backslash", QStringLiteral("end\\"), "'end\\'", "'end\\\\'", "'end\\'"},
        {"escaped quote", QStringLiteral("\\'; DROP TABLE t; --"), "'\\''; DROP TABLE t; --'",
         "'\\\\''; DROP TABLE t; --'", "'\\''; DROP TABLE t; --'"},
        {"empty text", QString(), "''", "''", "''"},
        {"percent stays", QStringLiteral("50% _x"), "'50% _x'", "'50% _x'", "'50% _x'"},
        {"negative decimal", decimal("-12.50"), "-12.5", "-12.5", "-12.5"},
        {"large decimal", decimal("1e20"), "100000000000000000000", "100000000000000000000",
         "100000000000000000000"},
        {"small decimal", decimal("3.93e-05"), "0.0000393", "0.0000393", "0.0000393"},
        {"zero", 0, "0", "0", "0"},
        {"smallest integer", std::numeric_limits<qint64>::min(), "-9223372036854775808", "-9223372036854775808",
         "-9223372036854775808"},
        {"largest unsigned", std::numeric_limits<quint64>::max(), "18446744073709551615", "18446744073709551615",
         "18446744073709551615"},
        {"true", true, "1", "1", "1"},
        {"false", false, "0", "0", "0"},
        {"date", utcTime(2024, 1, 5, 2, 20, 30, 500), "'2024-01-05 02:20:30 +0000'", "'2024-01-05 02:20:30 +0000'",
         "'2024-01-05 02:20:30 +0000'"},
        {"bytes", QByteArray("\x00\xab", 2), "'00AB'", "'00AB'", "'00AB'"},
        {"empty bytes", QByteArray(), "''", "''", "''"},
        // Values without a literal give no text, so the statement fails.
        {"not a number", Decimal::notANumber(), "", "", ""},
        {"null marker", Value::null(), "", "", ""},
        {"no value", Value(), "", "", ""},
        {"record", Record{{QStringLiteral("a"), 1}}, "", "", ""},
    };
    // The trace puts the case's name into any failure message, since the three back-end checks
    // share the same lines for every case.
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RVDataModeller::quotedStringForObject(c.value, QStringLiteral("SQLite")).toStdString(), c.sqlite);
        EXPECT_EQ(RVDataModeller::quotedStringForObject(c.value, QStringLiteral("MySQL")).toStdString(), c.mysql);
        EXPECT_EQ(RVDataModeller::quotedStringForObject(c.value, QStringLiteral("PostgreSQL")).toStdString(),
                  c.postgresql);
    }
}

// Back-end names are matched exactly, case included: lower-case "sqlite" and "mysql", an empty
// name and an unknown one all keep the backslash single and double the quote, giving 'a\b'''. That
// is the SQLite form, not the MySQL one.
TEST(Quoting, UnknownBackEndNamesQuoteLikeSQLite)
{
    // Each name is streamed into the failure message so a failing name can be told apart.
    for (const char* name : {"", "sqlite", "mysql", "Oracle"})
        EXPECT_EQ(RVDataModeller::quotedStringForObject(QStringLiteral("a\\b'"), QString::fromLatin1(name)),
                  QStringLiteral("'a\\b'''"))
            << name;
}

// One date to quote: the zone to fix, a function that builds the date, the column type, and the
// expected text on each back end.
struct DateCase {
    const char* zone;
    // A function rather than a value, because the date must be built only after the case's zone is
    // in force; the captureless lambdas in the table convert to this pointer.
    QDateTime (*date)();
    const char* columnType;
    const char* sqlite;
    const char* mysql;
    const char* postgresql;
};

// All three back ends write local wall time, but only PostgreSQL appends the offset, and only for
// datetime and timestamp. Date columns give just the local day, and the distant past gives an
// unquoted NULL on all three.
TEST(Quoting, DateTextIsLocalTimeByColumnTypeAndBackEnd)
{
    // The fourth case is 20:00 UTC on the 4th, which is 04:00 on the 5th in Singapore (+8), so the
    // expected day is the 5th.
    const DateCase cases[] = {
        {"Asia/Singapore", [] { return localTime(2024, 1, 5, 10, 20, 30); }, "datetime", "'2024-01-05 10:20:30'",
         "'2024-01-05 10:20:30'", "'2024-01-05 10:20:30 +0800'"},
        {"Asia/Singapore", [] { return localTime(2024, 1, 5, 10, 20, 30); }, "timestamp", "'2024-01-05 10:20:30'",
         "'2024-01-05 10:20:30'", "'2024-01-05 10:20:30 +0800'"},
        {"Asia/Singapore", [] { return localTime(2024, 1, 5, 10, 20, 30); }, "date", "'2024-01-05'",
         "'2024-01-05'", "'2024-01-05'"},
        // The local day, not the UTC one.
        {"Asia/Singapore", [] { return utcTime(2024, 1, 4, 20); }, "date", "'2024-01-05'", "'2024-01-05'",
         "'2024-01-05'"},
        // Fractions of a second are dropped.
        {"Asia/Singapore", [] { return localTime(2024, 1, 5, 10, 20, 30, 999); }, "datetime",
         "'2024-01-05 10:20:30'", "'2024-01-05 10:20:30'", "'2024-01-05 10:20:30 +0800'"},
        // The offset is the date's own: summer time in July, not in January.
        {"America/New_York", [] { return localTime(2024, 1, 5, 10, 20, 30); }, "datetime",
         "'2024-01-05 10:20:30'", "'2024-01-05 10:20:30'", "'2024-01-05 10:20:30 -0500'"},
        {"America/New_York", [] { return localTime(2024, 7, 5, 10, 20, 30); }, "datetime",
         "'2024-07-05 10:20:30'", "'2024-07-05 10:20:30'", "'2024-07-05 10:20:30 -0400'"},
        {"Asia/Kolkata", [] { return localTime(2024, 1, 5, 10, 20, 30); }, "datetime", "'2024-01-05 10:20:30'",
         "'2024-01-05 10:20:30'", "'2024-01-05 10:20:30 +0530'"},
        // The distant past is no date and is never formatted.
        {"America/New_York", [] { return distantPast(); }, "datetime", "NULL", "NULL", "NULL"},
        {"Asia/Kolkata", [] { return distantPast(); }, "date", "NULL", "NULL", "NULL"},
    };
    for (const DateCase& c : cases) {
        // The zone is set before c.date() runs, so localTime builds its time in this case's zone;
        // each iteration sets its own.
        const FixedTimeZone zone(c.zone);
        const QDateTime date = c.date();
        const QString type = QString::fromLatin1(c.columnType);
        // The trace shows the zone, the column type and the instant with milliseconds, which is
        // enough to tell apart cases that share a zone and type.
        SCOPED_TRACE(std::string(c.zone) + " " + c.columnType + " " + date.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(RVDataModeller::quotedStringForDate(date, type, QStringLiteral("SQLite")).toStdString(), c.sqlite);
        EXPECT_EQ(RVDataModeller::quotedStringForDate(date, type, QStringLiteral("MySQL")).toStdString(), c.mysql);
        EXPECT_EQ(RVDataModeller::quotedStringForDate(date, type, QStringLiteral("PostgreSQL")).toStdString(),
                  c.postgresql);
    }
}

} // namespace
