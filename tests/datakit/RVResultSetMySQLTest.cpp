// Every cell of a MariaDB result becomes a value by its column's field type.

#include "DataKitTestSupport.h"
#include "ServerTestDatabase.h"

#include <limits>

namespace {

using quor::test::decimal;
using quor::test::localTime;

// Each case pairs an SQL literal with the value that the result conversion must give for the
// column type that holds it.
struct CellCase {
    const char* name;
    // The column that holds the cell; nullptr selects the literal bare.
    const char* columnType;
    // The stored cell, as SQL.
    const char* literal;
    // The expected value is compared through kindAndText, so both its kind and its text must match
    // the converted cell.
    Value expected;
};

// Parameter names in failure messages instead of bytes.
void PrintTo(const CellCase& c, std::ostream* out)
{
    *out << c.name;
}

// Zero and NULL dates become distantPast, while NULL numbers, texts and blobs become the zero or
// empty value of their kind. Only a bare NULL with no column gives the null marker. Times fall on
// 2000-01-01, and a time past 24 hours gives empty text. A zerofill int reads "00019" in base ten
// as unsigned 19.
std::vector<CellCase> cellCases()
{
    return {
        {"DateTime", "datetime", "'2024-01-05 10:20:30'", localTime(2024, 1, 5, 10, 20, 30)},
        {"DateTimeWithFraction", "datetime(6)", "'2024-01-05 10:20:30.125'", localTime(2024, 1, 5, 10, 20, 30, 125)},
        {"ZeroDateTime", "datetime", "'0000-00-00 00:00:00'", distantPast()},
        {"NullDateTime", "datetime", "NULL", distantPast()},
        {"Timestamp", "timestamp NULL", "'2024-07-01 08:00:00'", localTime(2024, 7, 1, 8, 0, 0)},
        {"NullTimestamp", "timestamp NULL", "NULL", distantPast()},
        {"Date", "date", "'2024-02-29'", localTime(2024, 2, 29, 0, 0, 0)},
        {"ZeroDate", "date", "'0000-00-00'", distantPast()},
        {"NullDate", "date", "NULL", distantPast()},
        {"Time", "time", "'10:20:30'", localTime(2000, 1, 1, 10, 20, 30)},
        {"TimeWithFraction", "time(3)", "'10:20:30.5'", localTime(2000, 1, 1, 10, 20, 30, 500)},
        {"TimeBeyondOneDay", "time", "'100:00:00'", QString()},
        {"Year", "year", "2024", localTime(2024, 1, 1, 0, 0, 0)},
        {"Decimal", "decimal(38,18)", "-12.50", decimal("-12.5")},
        {"NullDecimal", "decimal(38,18)", "NULL", decimal("0")},
        {"Double", "double", "2.25e-10", decimal("0.000000000225")},
        {"ZerofillIntegerInBaseTen", "int(5) zerofill", "19", 19ULL},
        {"NullInteger", "int", "NULL", 0LL},
        {"SignedBigintMinimum", "bigint", "-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"UnsignedBigintMaximum", "bigint unsigned", "18446744073709551615",
         std::numeric_limits<quint64>::max()},
        {"Varchar", "varchar(20)", "'Grüße €'", QStringLiteral("Grüße €")},
        {"NullVarchar", "varchar(20)", "NULL", QString()},
        {"Enum", "enum('open','closed')", "'closed'", QStringLiteral("closed")},
        {"TextIsText", "text", "'00AB'", QStringLiteral("00AB")},
        {"BlobIsBytesOfItsHexadecimalText", "blob", "'00AB'", QByteArray("\x00\xAB", 2)},
        {"NullBlob", "blob", "NULL", QByteArray()},
        {"BytesThatAreNoUtf8", "varbinary(4)", "x'FF'", QString()},
        {"NullType", nullptr, "NULL", Value::null()},
        {"UnknownTypeGivesRawBytes", "bit(3)", "b'101'", QByteArray("\x05", 1)},
    };
}

class MySQLCellConversion : public MySQLTestDatabase, public ::testing::WithParamInterface<CellCase> {};

TEST_P(MySQLCellConversion, GivesTheValueOfItsFieldType)
{
    const CellCase& cell = GetParam();
    // With no column type, the literal is selected directly, so the server decides the field type.
    QString query = QStringLiteral("SELECT %1 AS `v`").arg(QLatin1String(cell.literal));
    // Storing the literal in a table column makes the result carry that column's declared field
    // type, which drives the conversion.
    if (cell.columnType) {
        execute(QStringLiteral("CREATE TABLE cell (v %1)").arg(QString::fromUtf8(cell.columnType)));
        execute(QStringLiteral("INSERT INTO cell VALUES (%1)").arg(QString::fromUtf8(cell.literal)));
        query = QStringLiteral("SELECT v FROM cell");
    }
    const Array cells = rows(query);
    // Exactly one row is expected, so a query that fails or returns extra rows stops the case
    // before the cell is read.
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(kindAndText(cells.recordAt(0).objectForKey(QStringLiteral("v"))), kindAndText(cell.expected));
}

INSTANTIATE_TEST_SUITE_P(MySQL, MySQLCellConversion, ::testing::ValuesIn(cellCases()),
                         [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });

TEST_F(MySQLTestDatabase, RowsBecomeRecordsInColumnOrderUnderTheirAliases)
{
    execute(QStringLiteral("CREATE TABLE acct (code varchar(8), title varchar(20));"
                           "INSERT INTO acct VALUES ('1000', 'Cash'), ('2000', 'Bank')"));
    // The alias becomes the record key, and keys follow the select list rather than the table's
    // column order.
    const Array accounts = rows(QStringLiteral("SELECT title AS `acctTitle`, code FROM acct ORDER BY code"));
    ASSERT_EQ(accounts.count(), 2);
    EXPECT_EQ(accounts.recordAt(0).allKeys().join(u',').toStdString(), "acctTitle,code");
    EXPECT_EQ(kindAndText(accounts.recordAt(1).objectForKey(QStringLiteral("acctTitle"))), "Text Bank");
    // A query that matches nothing gives an empty array rather than failing.
    EXPECT_TRUE(rows(QStringLiteral("SELECT code FROM acct WHERE code = 'none'")).isEmpty());
}

} // namespace
