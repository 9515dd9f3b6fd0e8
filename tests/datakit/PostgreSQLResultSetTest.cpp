// Every cell of a PostgreSQL result arrives as text and becomes a value by its
// column's type identifier.

#include "DataKitTestSupport.h"
#include "ServerTestDatabase.h"

#include <limits>
#include <ostream>

namespace {

using quor::test::decimal;
using quor::test::localTime;
using quor::test::utcTime;

struct CellCase {
    const char* name;
    // The cell, as an SQL expression.
    const char* expression;
    Value expected;
};

// A case as its expression, so that the test's listed name stays the same
// from build to build.
void PrintTo(const CellCase& cell, std::ostream* out)
{
    *out << cell.expression;
}

std::vector<CellCase> cellCases()
{
    return {
        {"Numeric", "'-12.500'::numeric(38,18)", decimal("-12.5")},
        {"NullNumeric", "NULL::numeric", decimal("0")},
        {"Float8", "'2.25e-10'::float8", decimal("0.000000000225")},
        {"Float4", "'1.5'::float4", decimal("1.5")},
        {"Int4", "'-7'::int4", qint64(-7)},
        {"NullInt4", "NULL::int4", qint64(0)},
        {"Int2", "'32767'::int2", qint64(32767)},
        {"Int8Minimum", "'-9223372036854775808'::int8", std::numeric_limits<qint64>::min()},
        {"Date", "'2024-02-29'::date", localTime(2024, 2, 29, 0, 0, 0)},
        {"NullDate", "NULL::date", distantPast()},
        {"InfiniteDate", "'infinity'::date", distantPast()},
        {"Timestamp", "'2024-01-05 10:20:30'::timestamp", localTime(2024, 1, 5, 10, 20, 30)},
        {"TimestampTenths", "'2024-01-05 10:20:30.5'::timestamp", localTime(2024, 1, 5, 10, 20, 30, 500)},
        {"TimestampHundredths", "'2024-01-05 10:20:30.25'::timestamp",
         localTime(2024, 1, 5, 10, 20, 30, 250)},
        {"TimestampMicroseconds", "'2024-01-05 10:20:30.123456'::timestamp",
         localTime(2024, 1, 5, 10, 20, 30, 123)},
        {"NullTimestamp", "NULL::timestamp", distantPast()},
        // The session's zone is five hours and 45 minutes east of UTC.
        {"TimestampWithZone", "'2024-01-05 10:20:30.25+00'::timestamptz",
         utcTime(2024, 1, 5, 10, 20, 30, 250)},
        {"NullTimestampWithZone", "NULL::timestamptz", distantPast()},
        {"Time", "'10:20:30.5'::time", localTime(2000, 1, 1, 10, 20, 30, 500)},
        {"TimeWithZone", "'10:20:30-02:30'::timetz", utcTime(2000, 1, 1, 12, 50, 30)},
        {"Text", "'Grüße €'::text", QStringLiteral("Grüße €")},
        {"NullText", "NULL::text", QString()},
        {"NullVarchar", "NULL::varchar(20)", QString()},
        {"CharacterKeepsItsPadding", "'ab'::char(4)", QStringLiteral("ab  ")},
        {"True", "true", QStringLiteral("t")},
        {"False", "false", QStringLiteral("f")},
        {"NullBoolean", "NULL::boolean", QString()},
    };
}

class PostgreSQLCellTest : public PostgreSQLTestDatabase, public ::testing::WithParamInterface<CellCase> {};

TEST_P(PostgreSQLCellTest, ConvertsByTypeIdentifier)
{
    execute(QStringLiteral("SET TIME ZONE 'Asia/Kathmandu'"));
    const CellCase& cell = GetParam();
    EXPECT_EQ(kindAndText(value(QStringLiteral("SELECT %1 AS v").arg(QString::fromUtf8(cell.expression)))),
              kindAndText(cell.expected));
}

INSTANTIATE_TEST_SUITE_P(Cells, PostgreSQLCellTest, ::testing::ValuesIn(cellCases()),
                         [](const ::testing::TestParamInfo<CellCase>& info) {
                             return std::string(info.param.name);
                         });

// A byte string is stored as the characters of its hexadecimal text and
// reads back as the bytes, whichever output form the server uses.
class PostgreSQLByteaTest : public PostgreSQLTestDatabase,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(PostgreSQLByteaTest, ReadsTheBytesOfTheStoredHexadecimalText)
{
    execute(QStringLiteral("SET bytea_output = %1").arg(QString::fromLatin1(GetParam())));
    const struct {
        const char* expression;
        QByteArray expected;
    } cases[] = {
        {"'00AB'::bytea", QByteArray("\x00\xAB", 2)},
        // A line feed comes as "\012" in escape form; white space in the
        // hexadecimal text is skipped.
        {"convert_to('00 AB' || chr(10) || 'ff', 'UTF8')", QByteArray("\x00\xAB\xFF", 3)},
        {"NULL::bytea", QByteArray()},
        {"''::bytea", QByteArray()},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(
            kindAndText(value(QStringLiteral("SELECT %1 AS v").arg(QString::fromLatin1(each.expression)))),
            kindAndText(each.expected))
            << each.expression;
    }
}

INSTANTIATE_TEST_SUITE_P(OutputForms, PostgreSQLByteaTest, ::testing::Values("hex", "escape"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
