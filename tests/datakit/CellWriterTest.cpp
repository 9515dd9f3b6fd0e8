// The text a copy writes for each source cell: written straight from the
// cells SQLite hands over, or from their values, it is byte for byte what
// the statement builders make of the value, for COPY on PostgreSQL and for
// the INSERT literals of every back end.

#include "datakit/CellWriter.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVDatabasePostgreSQL.h"
#include "datakit/RVResultSetSQLite.h"
#include "support/FixedTimeZone.h"
#include "support/TestBook.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

using quor::test::TestBook;

// Literals of one column, row by row (missing ones are NULL).
struct Column {
    // SQL text of the column as it appears in CREATE TABLE; the backticks are kept as SQLite reads
    // them.
    const char* definition;
    // One SQL literal per row: literal i goes into the row whose key `n` is i + 1, and a column
    // with fewer literals gets NULL in the rows past its end.
    std::vector<const char*> literals;
};

// The longest list is `stamp`, with 21 literals, so the table has 21 rows. The test checks that
// count after reading them back.
const std::vector<Column> columns{
    {"`name` varchar(40)",
     {"'plain'", "'tab\there'", "'back\\slash'", "'line\nfeed\rreturn'", "'O''Brien'", "'Söhne & 東京'",
      "'😀'", "''", "NULL", "15", "CAST(x'ff41' AS TEXT)", "CAST(x'eda080' AS TEXT)", "CAST(x'c0af' AS TEXT)",
      "CAST(x'f4908080' AS TEXT)", "CAST(x'efbbbf41' AS TEXT)", "CAST(x'41efbbbf' AS TEXT)",
      "CAST(x'410042' AS TEXT)", "CAST(x'e282' AS TEXT)", "x'4142'"}},
    {"`count` int",
     {"42", "-1", "0", "NULL", "9223372036854775807", "-9223372036854775808", "'12abc'", "2.75"}},
    {"`amount` double",
     {"0.1",
      "-9.95",
      "45768.99",
      "0",
      "-0.0",
      "1e16",
      "1e15",
      "0.0001",
      "0.00001",
      "123456789012345.6",
      "1e300",
      "5e-324",
      "9007199254740993",
      "NULL",
      "7",
      "'3.5'",
      "9e999",
      "-9e999",
      "-9223372036854775808",
      "'abc'"}},
    {"`price` decimal(38,18)", {"12.5", "NULL", "-0.000001", "9223372036854775807", "1234567890.12"}},
    {"`image` blob", {"'00AB'", "NULL", "'zz'", "x'3031'", "''"}},
    {"`stamp` datetime",
     {"'2024-03-10 01:30:00'",
      "'2024-03-10 03:30:00'",
      "'2024-03-09 23:00:00'",
      "'2024-11-03 01:30:00'",
      "'0900-06-01 12:00:00'",
      "'1900-01-01 00:00:00.5'",
      "'86400'",
      "'yesterday'",
      "'0000-00-00 00:00:00'",
      "NULL",
      "'2024-01-05'",
      "'2024-03-07 23:59:59.999'",
      "'2024-07-01 00:00:00'",
      "'1969-12-31 23:00:00'",
      "'2024-11-06 01:30:00'",
      "'2024-03-12 12:00:00'",
      "'2024-02-30 10:00:00'",
      "'2024-07-01T10:00:00'",
      "'9999-12-31 23:59:59'",
      "'2024-11-03 21:30:00'",
      "'2024-03-10 21:30:00'"}},
    {"`day` date",
     {"'2024-03-10'", "'2024-11-03'", "'0900-06-01'", "'2024-02-30'", "NULL", "'1969-12-31T23:00:00'",
      "'2024-07-01'", "'2024-03-08'", "'2024-03-12 x'", "'0001-01-01'", "'2024-7-1'", "1"}},
    {"`other`", {"7", "1.5", "'Grüße'", "x'00ff'", "NULL", "1e20"}},
};

// The source table, with one row per literal of its longest column.
void makeTable(TestBook& book)
{
    // The integer key comes first, so `SELECT *` gives it index 0. That puts `name` at 1, `count`
    // at 2 and `amount` at 3.
    QStringList definitions{"`n` integer PRIMARY KEY"};
    std::size_t rows = 0;
    for (const Column& column : columns) {
        definitions << QString::fromUtf8(column.definition);
        // The row count is the longest column's literal count, here 21.
        rows = std::max(rows, column.literals.size());
    }
    ASSERT_TRUE(book.execute("CREATE TABLE `cells` (" + definitions.join(", ") + ")"));
    for (std::size_t row = 0; row < rows; ++row) {
        // The key is row + 1: the first insert holds literal 0 of every column under key 1.
        QStringList literals{QString::number(row + 1)};
        for (const Column& column : columns)
            literals << (row < column.literals.size() ? QString::fromUtf8(column.literals[row]) : "NULL");
        // Each row is a separate INSERT, so an ASSERT failure stops at the first literal SQLite
        // rejects.
        ASSERT_TRUE(book.execute("INSERT INTO `cells` VALUES (" + literals.join(", ") + ")"));
    }
}

// Each row is rendered three ways and compared: from the raw cells, from the values made of them,
// and by the builders from those values.
struct Written {
    std::string copyLine; // COPY fields joined by tabs (PostgreSQL)
    QString literals;     // INSERT literals joined by ", " (the writer's driver)
};

TEST(CellWriter, CellsAreWrittenAsTheBuildersWriteTheirValues)
{
    // The SQLite book is needed because only its result set hands out raw cells.
    QUOR_TEST_BOOK_OR_SKIP(book, "SQLite");
    makeTable(*book);
    // The schema's records are in table order, which matches the column indexes of `SELECT *`. The
    // same schema serves every zone and driver pass.
    const std::optional<Array> schema = book->modeller().schemaArrayForTable("cells");
    ASSERT_TRUE(schema);
    QStringList firstLines;
    // Five hours west of UTC, four in summer from 2024-03-10 02:00; and a zone
    // whose changes fall at midnight UTC, so that a repeated or skipped local
    // time lies on a UTC day of one offset.
    for (const auto& [zoneRule, driver] :
         {std::pair{"XST5XDT,M3.2.0,M11.1.0", "PostgreSQL"}, std::pair{"XST5XDT,M3.2.0,M11.1.0", "MySQL"},
          std::pair{"XST5XDT,M3.2.0,M11.1.0", "SQLite"},
          std::pair{"XST3XDT,M3.2.0/21,M11.1.0/22", "PostgreSQL"},
          std::pair{"XST3XDT,M3.2.0/21,M11.1.0/22", "MySQL"}}) {
        // The fixed zone is held only for this pass, so every local time in the pass is read under
        // its rule.
        const quor::test::FixedTimeZone zone(zoneRule);
        SCOPED_TRACE(std::string(zoneRule) + " " + driver);
        // Two writers on the same schema and driver: `fromCells` writes straight from the SQLite
        // cells, `fromValues` from the values `valueOf` makes of them.
        CellWriter fromCells(*schema, driver);
        CellWriter fromValues(*schema, driver);
        QString error;
        // The query is re-run on each pass because the result set is read to its end by the row
        // loop.
        const std::unique_ptr<RVResultSet> result =
            book->modeller().connection().executeQuery("SELECT * FROM `cells` ORDER BY `n`", &error);
        // The cast fails for any other result set, and the assertion then also prints the query
        // error.
        auto* const sqlite = dynamic_cast<RVResultSetSQLite*>(result.get());
        ASSERT_TRUE(sqlite) << error.toStdString();
        QList<RVResultSetSQLite::Cell> cells;
        int row = 0;
        while (sqlite->next()) {
            ++row;
            // `rowCells` refills the same list for each row, in column order.
            sqlite->rowCells(cells);
            Written raw;
            Written valued;
            Written built;
            for (int index = 0; index < cells.size(); ++index) {
                // The conversion is the one the result set chose for this column. Both the cell
                // path and the value path use it, so they start from the same reading.
                const RVResultSetSQLite::Conversion conversion = sqlite->conversionAtIndex(index);
                const Value value = fromValues.valueOf(cells.at(index), conversion);
                const QString literal =
                    RVDataModeller::quotedStringForColumn(value, schema->recordAt(index), driver);
                // The writers append only the literal, so the ", " separator is added to each
                // string first.
                const QString separator = index > 0 ? ", " : "";
                raw.literals += separator;
                valued.literals += separator;
                built.literals += separator + literal;
                fromCells.appendLiteral(raw.literals, index, cells.at(index), conversion);
                fromValues.appendLiteral(valued.literals, index, value);
                // COPY lines are built only for PostgreSQL. Other drivers check INSERT literals
                // alone.
                if (QString(driver) != "PostgreSQL")
                    continue;
                if (index > 0) {
                    raw.copyLine += '\t';
                    valued.copyLine += '\t';
                    built.copyLine += '\t';
                }
                fromCells.appendCopyField(raw.copyLine, index, cells.at(index), conversion);
                fromValues.appendCopyField(valued.copyLine, index, value);
                // The reference COPY field is derived from the builders' INSERT literal, so cell,
                // value and literal must all agree.
                built.copyLine += RVDatabasePostgreSQL::copyField(literal).toStdString();
            }
            EXPECT_EQ(raw.literals.toStdString(), built.literals.toStdString()) << "row " << row;
            EXPECT_EQ(valued.literals.toStdString(), built.literals.toStdString()) << "row " << row;
            EXPECT_EQ(raw.copyLine, built.copyLine) << "row " << row;
            EXPECT_EQ(valued.copyLine, built.copyLine) << "row " << row;
            // The first two rows are kept only for PostgreSQL in the five-hour zone, for the fixed
            // text checked at the end.
            if (row <= 2 && QString(driver) == "PostgreSQL" && QString(zoneRule).startsWith("XST5"))
                firstLines << QString::fromStdString(raw.copyLine);
        }
        // Every pass must read all 21 rows, one per literal of `stamp`.
        EXPECT_EQ(row, 21);
    }
    // Doubles that a stored row does not hold (SQLite stores -0 as 0) but an
    // expression can give.
    const int amount = 3;
    // Index 3 must be `amount`: key, `name`, `count`, then `amount`.
    ASSERT_EQ(schema->recordAt(amount).objectForKey("Field").text(), "amount");
    CellWriter writer(*schema, "PostgreSQL");
    // Negative zero, NaN and a tiny negative are fed as hand-built float cells, since a stored row
    // cannot hold them.
    for (const double number : {-0.0, std::nan(""), -1e-300}) {
        // A float cell built by hand with Decimal conversion, as a `double` column read from
        // SQLite gets.
        const RVResultSetSQLite::Cell cell{SQLITE_FLOAT, 0, number};
        const QString literal = RVDataModeller::quotedStringForColumn(
            writer.valueOf(cell, RVResultSetSQLite::Conversion::Decimal), schema->recordAt(amount),
            "PostgreSQL");
        std::string field;
        writer.appendCopyField(field, amount, cell, RVResultSetSQLite::Conversion::Decimal);
        EXPECT_EQ(field, RVDatabasePostgreSQL::copyField(literal).toStdString()) << number;
        QString inserted;
        writer.appendLiteral(inserted, amount, cell, RVResultSetSQLite::Conversion::Decimal);
        EXPECT_EQ(inserted.toStdString(), literal.toStdString()) << number;
    }
    // What the text is, for two rows: escapes, sixteen significant digits, local
    // times with their offset (the second one after the change to summer time),
    // NULL dates, bytes in hexadecimal.
    EXPECT_EQ(firstLines.join("\n").toStdString(),
              "1\tplain\t42\t0.1\t12.5\t00AB\t2024-03-10 01:30:00 -0500\t2024-03-10\t7\n"
              "2\ttab\\there\t-1\t-9.949999999999999\t0\t\t2024-03-10 03:30:00 -0400\t2024-11-03\t1.5");
}

// Doubles of every size, amounts above all, near the edges where the text
// changes form (exponents, rounding up to one more digit) and exact ties:
// the text is the builders' for each.
TEST(CellWriter, DoublesAreWrittenAsTheBuildersWriteThem)
{
    // A one-column schema is enough here: only the double path is tested, always on the PostgreSQL
    // COPY field.
    const Array schema{Record{{"Field", "amount"}, {"Type", "double"}, {"Class", Value::decimalKind}}};
    CellWriter writer(schema, "PostgreSQL");
    // These hand-picked doubles sit on rounding ties, at sixteen-digit carries
    // (9.9999999999999995) and at sums such as 0.1 + 0.2.
    std::vector<double> numbers{0.3,
                                2.675,
                                9.95,
                                -9.95,
                                0.1 + 0.2,
                                1e-4,
                                1e15,
                                999999999999999.9,
                                9.9999999999999995,
                                99999.999999999999,
                                12345678901234.125,
                                0.00015,
                                1234.5,
                                4503599627370495.5,
                                123456789012345.67,
                                0.0001234567890123456};
    // Each edge adds the four doubles just below it and the four just above it. The ones above are
    // negated, so both signs are covered. For 1.0 that is 0.9999999999999999 downward and
    // −1.0000000000000002 outward.
    for (const double edge : {1e-4, 1e-3, 0.1, 1.0, 10.0, 1e14, 1e15}) {
        double below = edge;
        double above = edge;
        for (int step = 0; step < 4; ++step) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1e300);
            numbers.push_back(below);
            numbers.push_back(-above);
        }
    }
    // The seed is fixed at 51, so each run tests the same 60000 draws and a failure can be
    // repeated.
    std::mt19937_64 random(51);
    for (int draw = 0; draw < 60000; ++draw) {
        // The cent count is below 10^14, and a right shift of 0 to 39 bits spreads the magnitudes.
        // A shift of 39 leaves at most 181.
        const auto cents = static_cast<long long>(random() % 100000000000000ULL) >> (random() % 40);
        // The sign alternates with the draw. The divisor is 1000 when the draw is a multiple of
        // three, else 100. For example, draw 3 with 4599 gives −4.599.
        numbers.push_back((draw % 2 ? -1 : 1) * double(cents) / (draw % 3 ? 100.0 : 1000.0));
        // A random 64-bit pattern is reinterpreted as a double. NaN and infinities are skipped, so
        // every finite exponent can appear.
        const auto bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            numbers.push_back(any);
        // Shifting right by 11 keeps 53 random bits, an integer a double holds exactly. That
        // integer is then scaled down by 2^0 to 2^-69.
        numbers.push_back(std::ldexp(double(random() >> 11), -int(random() % 70)));
    }
    // Up to about 180,000 numbers are tested. Only the first ten mismatches are reported, while
    // the count covers all of them.
    int different = 0;
    for (const double number : numbers) {
        const RVResultSetSQLite::Cell cell{SQLITE_FLOAT, 0, number};
        const QString literal = RVDataModeller::quotedStringForColumn(
            writer.valueOf(cell, RVResultSetSQLite::Conversion::Decimal), schema.recordAt(0), "PostgreSQL");
        std::string field;
        writer.appendCopyField(field, 0, cell, RVResultSetSQLite::Conversion::Decimal);
        if (field != RVDatabasePostgreSQL::copyField(literal).toStdString() && ++different <= 10)
            ADD_FAILURE() << std::hexfloat << number << ": " << field << " instead of "
                          << literal.toStdString();
    }
    // The count must be zero: one differing text fails the test even beyond the ten reported.
    EXPECT_EQ(different, 0);
}

} // namespace
