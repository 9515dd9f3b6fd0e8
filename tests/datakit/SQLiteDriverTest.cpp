// The SQLite driver: cells become values by their declared type, the schema
// and index records of a table, texts of several statements, identifiers in
// backquotes, the error text, failures while reading rows, and the book's
// connection settings.

#include "DataKitTestSupport.h"
#include "TempBook.h"

#include "datakit/RVDatabaseSQLite.h"
#include "datakit/RVResultSetSQLite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <limits>
#include <thread>

namespace {

// A value as "<kind>:<text>", dates as UTC with milliseconds.
std::string describe(const Value& value)
{
    // A date prints with its offset, so the expected strings ending in Z hold only when the driver
    // hands dates back in UTC; any other value prints by its text, which for a NULL cell is empty
    // after the colon, as in "NSString:".
    const QString text = value.isDate() ? value.date().toString(Qt::ISODateWithMs) : value.toString();
    return (value.kindName() + QLatin1Char(':') + text).toStdString();
}

// Values come in the record's own key order and are joined with a bar; an empty or NULL value
// leaves nothing between two bars, as in "a||01".
std::string joined(const Record& record)
{
    QStringList values;
    for (const QString& key : record)
        values.append(record.objectForKey(key).toString());
    return values.join(QLatin1Char('|')).toStdString();
}

TEST(SQLiteDriver, ConvertsCellsByDeclaredType)
{
    const quor::test::FixedTimeZone zone("XST-8"); // eight hours east of UTC
    // With the zone eight hours ahead, local times shift back, so '2024-01-05 10:20:30' gives
    // 02:20:30Z. Fractions are cut to milliseconds, so .123456 and .1234 both give .123. A bare
    // number counts seconds from 2001-01-01 UTC, so 86400 gives 2001-01-02. Text that is no valid
    // date, NULL or a zero date gives 0001-01-01. A date column drops the time, so local midnight
    // of 2024-01-05 is 2024-01-04T16:00Z.
    const struct {
        const char* declaredType;
        const char* literal;
        const char* expected;
    } cases[] = {
        {"varchar(20)", "'abc'", "NSString:abc"},
        {"varchar(20)", "NULL", "NSString:"},
        {"longtext", "'x''y'", "NSString:x'y"},
        {"integer", "42", "NSNumber:42"},
        {"bigint", "9007199254740993", "NSNumber:9007199254740993"},
        {"tinyint(1)", "NULL", "NSNumber:0"},
        {"decimal(38,18)", "12.5", "NSDecimalNumber:12.5"},
        {"decimal(38,18)", "7", "NSDecimalNumber:7"},
        {"decimal(38,18)", "NULL", "NSDecimalNumber:0"},
        {"double", "0.1", "NSDecimalNumber:0.1"},
        {"double precision", "-1234567890123.45", "NSDecimalNumber:-1234567890123.45"},
        {"numeric", "12.5", "NSDecimalNumber:12.5"},
        {"numeric", "7", "NSNumber:7"},
        {"blob", "'00AB'", "NSData:00AB"},
        {"blob", "'zz'", "NSData:"},
        {"blob", "NULL", "NSData:"},
        {"datetime", "'2024-01-05 10:20:30'", "NSDate:2024-01-05T02:20:30.000Z"},
        {"datetime", "'2024-01-05 10:20:30.123456'", "NSDate:2024-01-05T02:20:30.123Z"},
        {"timestamp", "'2024-01-05 10:20:30.1234'", "NSDate:2024-01-05T02:20:30.123Z"},
        {"datetime", "'2024-01-05 10:20:30.5'", "NSDate:2024-01-05T02:20:30.500Z"},
        {"datetime", "'2024-01-05'", "NSDate:2024-01-04T16:00:00.000Z"},
        {"datetime", "86400", "NSDate:2001-01-02T00:00:00.000Z"},
        {"datetime", "'86400.5'", "NSDate:2001-01-02T00:00:00.500Z"},
        {"datetime", "'yesterday'", "NSDate:0001-01-01T00:00:00.000Z"},
        {"datetime", "'1e300'", "NSDate:0001-01-01T00:00:00.000Z"},
        {"datetime", "'0000-00-00 00:00:00'", "NSDate:0001-01-01T00:00:00.000Z"},
        {"datetime", "NULL", "NSDate:0001-01-01T00:00:00.000Z"},
        {"date", "'2024-01-05'", "NSDate:2024-01-04T16:00:00.000Z"},
        {"date", "'2024-01-05T10:20:30'", "NSDate:2024-01-04T16:00:00.000Z"},
        {"date", "'0000-00-00'", "NSDate:0001-01-01T00:00:00.000Z"},
        {"date", "'2024-02-30'", "NSDate:0001-01-01T00:00:00.000Z"},
    };
    // One book serves every case. The numeric cases pick the kind by the value, so 12.5 gives a
    // decimal and 7 an integer, and blob text is read as hexadecimal, so 'zz' gives no bytes.
    TempBook book;
    int table = 0;
    for (const auto& c : cases) {
        // Each case gets its own table (t1, t2 and so on), so a single column per table can carry
        // that case's declared type.
        const QString name = QStringLiteral("t%1").arg(++table);
        book.execute(QStringLiteral("CREATE TABLE `%1` (`c` %2);\nINSERT INTO `%1` VALUES (%3)")
                         .arg(name, QString::fromLatin1(c.declaredType), QString::fromLatin1(c.literal)));
        const Array rows = book.lookup(QStringLiteral("SELECT `c` FROM `%1`").arg(name));
        // ASSERT ends the whole test at the first case whose select does not return exactly one
        // row, before recordAt(0) is reached; the streamed type and literal name that case.
        ASSERT_EQ(rows.count(), 1) << c.declaredType << ' ' << c.literal;
        EXPECT_EQ(describe(rows.recordAt(0).objectForKey(QStringLiteral("c"))), c.expected)
            << c.declaredType << ' ' << c.literal;
    }
}

TEST(SQLiteDriver, ReadsLocalTimesAcrossADaylightSavingChange)
{
    // Five hours west of UTC, four in summer from 2024-03-10 02:00.
    const quor::test::FixedTimeZone zone("XST5XDT,M3.2.0,M11.1.0");
    TempBook book;
    book.execute(QStringLiteral("CREATE TABLE `t` (`n` integer, `stamp` datetime);\n"
                                "INSERT INTO `t` VALUES (1, '2024-03-09 12:00:00');\n"
                                "INSERT INTO `t` VALUES (2, '2024-03-10 01:30:00');\n"
                                "INSERT INTO `t` VALUES (3, '2024-03-10 03:30:00');\n"
                                "INSERT INTO `t` VALUES (4, '2024-03-11 12:00:00');\n"
                                "INSERT INTO `t` VALUES (5, '2024-03-09 23:00:00')"));
    // Rows are ordered by n, not by stamp, so the fifth and earlier instant stays last; this shows
    // the list keeps row order.
    QStringList instants;
    for (const Value& row : book.lookup(QStringLiteral("SELECT `stamp` FROM `t` ORDER BY `n`")))
        instants.append(row.record().objectForKey(QStringLiteral("stamp")).date().toString(Qt::ISODate));
    // Trace with five hours added before the change and four after: 03-09 12:00 gives 17:00Z,
    // 03-10 01:30 gives 06:30Z, 03-10 03:30 gives 07:30Z, 03-11 12:00 gives 16:00Z, and 03-09
    // 23:00 crosses midnight to 03-10 04:00Z.
    EXPECT_EQ(instants.join(QLatin1Char(' ')).toStdString(),
              "2024-03-09T17:00:00Z 2024-03-10T06:30:00Z 2024-03-10T07:30:00Z 2024-03-11T16:00:00Z "
              "2024-03-10T04:00:00Z");
}

// The cells a result set hands over as SQLite holds them make, row by row,
// the very values it gives for them: every conversion, NULL, numbers stored
// in other columns' kinds, non-ASCII text, bytes, local times on a daylight
// saving change and in old years.
TEST(SQLiteDriver, RowCellsMakeTheValuesTheFieldsGive)
{
    // Five hours west of UTC, four in summer from 2024-03-10 02:00.
    const quor::test::FixedTimeZone zone("XST5XDT,M3.2.0,M11.1.0");
    TempBook book;
    // Row 2 is NULL in every column but n. Row 3 holds non-ASCII text, '12abc' in an int column
    // and 7 in a double column. Row 4 puts numbers, text and bytes into columns of other kinds.
    // Row 5 holds the 64-bit extremes, 1e300, an empty blob text and a bare number in a datetime
    // column.
    book.execute(QStringLiteral(
        "CREATE TABLE `t` (`n` integer, `name` varchar(20), `count` int, `amount` double, `price` decimal(38,18), "
        "`image` blob, `stamp` datetime, `day` date, `other`);\n"
        "INSERT INTO `t` VALUES (1, 'abc', 42, 0.1, 12.5, '00AB', '2024-03-10 01:30:00', '2024-03-10', 7);\n"
        "INSERT INTO `t` VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);\n"
        "INSERT INTO `t` VALUES (3, 'Söhne 東京 😀', '12abc', 7, -9.95, 'zz', '2024-03-10 03:30:00', '0900-06-01', "
        "'Grüße');\n"
        "INSERT INTO `t` VALUES (4, 15, 2.75, '3.5', '-0.000001', x'3031', '1900-01-01 00:00:00.5', "
        "'2024-02-30', 1.5);\n"
        "INSERT INTO `t` VALUES (5, 'line\nbreak''q', -9223372036854775808, 1e300, 9223372036854775807, '', "
        "'86400', '2024-11-03T01:30:00', x'00ff')"));
    // These values come from the ordinary lookup path and are the reference that each cell
    // conversion below must match.
    const Array fields = book.lookup(QStringLiteral("SELECT * FROM `t` ORDER BY `n`"));
    ASSERT_EQ(fields.count(), 5);

    QString error;
    // The same query runs straight on the connection to reach the raw result set; if it fails, the
    // cast yields null and the ASSERT shows the error text.
    const std::unique_ptr<RVResultSet> result =
        book.modeller().connection().executeQuery(QStringLiteral("SELECT * FROM `t` ORDER BY `n`"), &error);
    auto* const sqlite = dynamic_cast<RVResultSetSQLite*>(result.get());
    ASSERT_TRUE(sqlite) << error.toStdString();
    // One converter and one cell list are reused for every row; rowCells is called on the same
    // list each time next() moves to a row.
    LocalTimeConverter localTime;
    QList<RVResultSetSQLite::Cell> cells;
    int row = 0;
    while (sqlite->next()) {
        sqlite->rowCells(cells);
        ASSERT_EQ(cells.size(), 9);
        const Record expected = fields.recordAt(row);
        // Column names are taken from the reference record's key order, which must match the
        // SELECT * column order for the index to pair them.
        const QStringList names = expected.allKeys();
        for (int index = 0; index < cells.size(); ++index) {
            // Each cell, with the conversion chosen for its column, must give the same kind and
            // text as the field that the lookup gave.
            const Value value =
                RVResultSetSQLite::valueOfCell(cells.at(index), sqlite->conversionAtIndex(index), localTime);
            EXPECT_EQ(describe(value), describe(expected.objectForKey(names.at(index))))
                << "row " << row + 1 << ", " << names.at(index).toStdString();
        }
        // Index 2 is the row with n = 3. REAL affinity stores the 7 of the double column as a
        // float, and the decimal column's NUMERIC affinity stores -9.95 as a float too.
        if (row == 2) {
            // Text comes as SQLite's UTF-8 bytes, an integer column as its
            // integer, a double as it is stored.
            EXPECT_EQ(QByteArray(cells.at(1).bytes, cells.at(1).length), QString("Söhne 東京 😀").toUtf8());
            // The int column's cell carries the integer 12 for the stored text '12abc'.
            EXPECT_EQ(cells.at(2).integer, 12);
            EXPECT_EQ(cells.at(3).storage, SQLITE_FLOAT);
            EXPECT_EQ(cells.at(3).real, 7.0);
            EXPECT_EQ(cells.at(4).storage, SQLITE_FLOAT);
            EXPECT_EQ(cells.at(4).real, -9.95);
        }
        // In row n = 5 the largest 64-bit integer stays an integer in the decimal column, since
        // NUMERIC affinity keeps a value that fits.
        if (row == 4) {
            EXPECT_EQ(cells.at(4).storage, SQLITE_INTEGER);
            EXPECT_EQ(cells.at(4).integer, std::numeric_limits<qint64>::max());
        }
        // In row n = 2 every cell after n, from index 1 on, has NULL storage.
        if (row == 1)
            for (const RVResultSetSQLite::Cell& cell : cells.mid(1))
                EXPECT_EQ(cell.storage, SQLITE_NULL);
        ++row;
    }
    EXPECT_EQ(row, 5);
    // All five rows are read, and running off the end leaves no error text.
    EXPECT_TRUE(sqlite->error().isEmpty());
    // The `other` column has no declared type, so its conversion follows each cell's storage
    // class.
    EXPECT_EQ(sqlite->conversionAtIndex(8), RVResultSetSQLite::Conversion::ByStorage);
}

TEST(SQLiteDriver, ConvertsExpressionsByStorageClass)
{
    TempBook book;
    // Each amount fits in 32 bits but their sum, 4000000000, does not; the sum must still come
    // back whole as a number.
    book.execute(QStringLiteral("CREATE TABLE `t` (`amount` integer);\n"
                                "INSERT INTO `t` VALUES (2000000000);\nINSERT INTO `t` VALUES (2000000000)"));
    // These columns are expressions with no declared type, so their kinds follow storage: integers
    // give NSNumber, the real 1.5 gives NSDecimalNumber, text gives NSString, NULL gives an empty
    // NSString and the blob gives NSData.
    const Array rows = book.lookup(QStringLiteral(
        "SELECT SUM(`amount`) AS `total`, COUNT(*) AS `n`, 1.5 AS `real`, 'a' AS `text`, NULL AS `nothing`, "
        "x'3031' AS `bytes` FROM `t`"));
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(joined(rows.recordAt(0)), "4000000000|2|1.5|a||01");
    EXPECT_EQ(rows.recordAt(0).allDataTypes().join(QLatin1Char(',')).toStdString(),
              "NSNumber,NSNumber,NSDecimalNumber,NSString,NSString,NSData");
    // The stored bytes "01" are read as hexadecimal text: one byte 0x01.
    EXPECT_EQ(rows.recordAt(0).objectForKey(QStringLiteral("bytes")).data(), QByteArray("\x01", 1));
}

TEST(SQLiteDriver, JoinedColumnsOfOneNameKeepTheFirstPlaceAndTheLastValue)
{
    TempBook book;
    book.execute(QStringLiteral("CREATE TABLE `a` (`code` varchar(10), `x` integer);\n"
                                "CREATE TABLE `b` (`code` varchar(10), `y` integer);\n"
                                "INSERT INTO `a` VALUES ('A', 1);\nINSERT INTO `b` VALUES ('B', 2)"));
    const Array rows = book.lookup(QStringLiteral("SELECT `a`.`code`, `a`.`x`, `b`.`code`, `b`.`y` FROM `a`, `b`"));
    ASSERT_EQ(rows.count(), 1);
    // Both tables have a `code` column; the record keeps one key, in the first column's place,
    // holding the later value 'B' from `b`.
    EXPECT_EQ(rows.recordAt(0).allKeys().join(QLatin1Char(',')).toStdString(), "code,x,y");
    EXPECT_EQ(joined(rows.recordAt(0)), "B|1|2");
    // A query with no rows yields an empty array rather than a failure.
    EXPECT_EQ(book.lookup(QStringLiteral("SELECT * FROM `a` WHERE `x` = 9")).count(), 0);
}

// A table with a composite primary key, an index named after a column, a
// unique index over two columns and a default.
const char* const voucherLines =
    "CREATE TABLE `lines` (`vouKey` varchar(30) NOT NULL, `vouSequenceNo` integer NOT NULL, "
    "`vouAcctCode` varchar(20) DEFAULT '', `vouDebit` decimal(38,18) DEFAULT 0, `vouNote` text, "
    "`vouRef` varchar(10), `stamp` datetime, `flags` , PRIMARY KEY (`vouKey`, `vouSequenceNo`));\n"
    "CREATE INDEX `vouAcctCode` ON `lines` (`vouAcctCode`);\n"
    "CREATE UNIQUE INDEX `noteAndRef` ON `lines` (`vouNote`, `vouRef`)";

TEST(SQLiteDriver, SchemaMarksEveryPrimaryKeyColumnAndTheIndexes)
{
    TempBook book;
    book.execute(QString::fromLatin1(voucherLines));
    const std::optional<Array> schema = book.modeller().schemaArrayForTable(QStringLiteral("lines"));
    ASSERT_TRUE(schema);
    const char* const expected[] = {
        "vouKey|varchar|30|PRI|NO||NSString",
        "vouSequenceNo|integer||PRI|NO||NSNumber",
        "vouAcctCode|varchar|20|MUL|YES|''|NSString",
        "vouDebit|decimal|38,18||YES|0|NSDecimalNumber",
        "vouNote|text||UNI|YES||NSString",
        "vouRef|varchar|10|UNI|YES||NSString",
        "stamp|datetime|||YES||NSDate",
        "flags||||YES||NSString",
    };
    // The expected records split decimal(38,18) into type decimal and length 38,18. They mark both
    // primary key columns PRI, the plain index MUL, and each column of the two-column unique index
    // UNI. They keep the default '' with its quotes and read a column with no type as text.
    ASSERT_EQ(schema->count(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < schema->count(); ++i)
        EXPECT_EQ(joined(schema->recordAt(i)), expected[i]);
    EXPECT_EQ(schema->recordAt(0).allKeys().join(QLatin1Char(',')).toStdString(),
              "Field,Type,Length,Key,Null,Default,Class");
    // An unknown table gives an empty array, not an empty optional, since its count is read
    // through the optional directly.
    EXPECT_EQ(book.modeller().schemaArrayForTable(QStringLiteral("missing"))->count(), 0);
}

TEST(SQLiteDriver, IndexRecordsListEachIndexedColumn)
{
    TempBook book;
    book.execute(QString::fromLatin1(voucherLines));
    const std::optional<Array> indexes = book.modeller().indexArray();
    ASSERT_TRUE(indexes);
    QStringList lines;
    for (const Value& index : *indexes)
        lines.append(QString::fromStdString(joined(index.record())));
    // Sorting keeps the check from resting on the order indexArray returns. The primary key
    // appears under SQLite's own autoindex name, and seq_in_index counts from 0 within each index.
    lines.sort();
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(),
              "lines|vouAcctCode|N|N|vouAcctCode|0\n"
              "lines|vouKey|Y|Y|sqlite_autoindex_lines_1|0\n"
              "lines|vouNote|Y|N|noteAndRef|0\n"
              "lines|vouRef|Y|N|noteAndRef|1\n"
              "lines|vouSequenceNo|Y|Y|sqlite_autoindex_lines_1|1");
    // The first record's key order fixes the order of the fields in the lines above.
    EXPECT_EQ(indexes->recordAt(0).allKeys().join(QLatin1Char(',')).toStdString(),
              "table_name,column_name,unique_key,primary_key,index_name,seq_in_index");
}

TEST(SQLiteDriver, RunsEveryStatementUntilOneFails)
{
    TempBook book;
    book.execute(QStringLiteral("CREATE TABLE `t` (`id` integer PRIMARY KEY, `name` varchar(10))"));
    QString error;
    // The second insert repeats id 1. The first insert stays written and the third never runs, so
    // one row named 'a' remains.
    EXPECT_FALSE(book.modeller().execute(
        QStringLiteral("INSERT INTO `t` VALUES (1, 'a');\nINSERT INTO `t` VALUES (1, 'b');\nINSERT INTO `t` VALUES (3, 'c')"),
        &error));
    // The error text is the SQLite message, then the whole submitted text with its backquotes
    // turned into double quotes, then two line breaks.
    EXPECT_EQ(error.toStdString(),
              "SQLite error: UNIQUE constraint failed: t.id\nSQL statement: INSERT INTO \"t\" VALUES (1, 'a');\n"
              "INSERT INTO \"t\" VALUES (1, 'b');\nINSERT INTO \"t\" VALUES (3, 'c')\n\n");
    EXPECT_EQ(joined(book.lookup(QStringLiteral("SELECT COUNT(*) AS n, MAX(`name`) AS m FROM `t`")).recordAt(0)), "1|a");
}

TEST(SQLiteDriver, AQueryFirstRunsAlone)
{
    TempBook book;
    book.execute(QStringLiteral("CREATE TABLE `t` (`id` integer)"));
    // Only the first statement of a lookup runs, so the insert after the query leaves the table
    // empty.
    const Array rows = book.lookup(QStringLiteral("SELECT 7 AS `n`;\nINSERT INTO `t` VALUES (5)"));
    EXPECT_EQ(joined(rows.recordAt(0)), "7");
    EXPECT_EQ(book.lookup(QStringLiteral("SELECT * FROM `t`")).count(), 0);
}

TEST(SQLiteDriver, TurnsBackquotesIntoDoubleQuotesOutsideLiterals)
{
    const struct {
        const char* sql;
        const char* converted;
    } cases[] = {
        {"SELECT `a` FROM `t`", "SELECT \"a\" FROM \"t\""},
        {"SELECT 'a`b', `c`", "SELECT 'a`b', \"c\""},
        {"SELECT 'it''s `x`', `y`", "SELECT 'it''s `x`', \"y\""},
        // Inside an identifier a doubled backquote is one backquote of the
        // name, a double quote is doubled, and a single quote is no literal.
        {"SELECT `a``b`, `c\"d`", "SELECT \"a`b\", \"c\"\"d\""},
        {"SELECT `it's` FROM `t` WHERE `a` = 'x'", "SELECT \"it's\" FROM \"t\" WHERE \"a\" = 'x'"},
        {"", ""},
    };
    // The conversion is checked here on text alone, without opening a book; the empty text maps to
    // itself.
    for (const auto& c : cases)
        EXPECT_EQ(RVDatabase::doubleQuotedIdentifiers(QString::fromLatin1(c.sql)).toStdString(), c.converted);

    TempBook book;
    book.execute(QStringLiteral("CREATE TABLE `t` (`a` varchar(5));\nINSERT INTO `t` VALUES ('a`b')"));
    // A backquote inside a literal passes through unchanged and still matches the stored value.
    EXPECT_EQ(joined(book.lookup(QStringLiteral("SELECT `a` AS `x` FROM `t` WHERE `a` = 'a`b'")).recordAt(0)), "a`b");
    QString error;
    EXPECT_FALSE(book.modeller().lookup(QStringLiteral("SELECT `nope`, 'a`b' FROM `t`"), &error));
    // The failing lookup reports the converted text, with the literal's backquote left as it was.
    EXPECT_EQ(error.toStdString(), "SQLite error: no such column: nope\nSQL statement: SELECT \"nope\", 'a`b' FROM \"t\"\n\n");
}

TEST(SQLiteDriver, AnEmptyTextDoesNothing)
{
    TempBook book;
    QString error = QStringLiteral("untouched");
    // Empty text executes as success and a whitespace-only lookup gives no result; neither writes
    // into the error text.
    EXPECT_TRUE(book.modeller().execute(QString(), &error));
    EXPECT_FALSE(book.modeller().lookup(QStringLiteral("  "), &error));
    EXPECT_EQ(error.toStdString(), "untouched");
}

TEST(SQLiteDriver, AStepThatFailsIsAnErrorNotAShortList)
{
    TempBook book;
    book.execute(QStringLiteral("CREATE TABLE `t` (`x` integer);\n"
                                "INSERT INTO `t` VALUES (1);\nINSERT INTO `t` VALUES (-9223372036854775808)"));
    QString error;
    // Ordered descending, row 1 comes first, and abs of the smallest 64-bit integer overflows on
    // the next step; the lookup must fail instead of returning the one row read before.
    EXPECT_FALSE(book.modeller().lookup(QStringLiteral("SELECT abs(`x`) AS `v` FROM `t` ORDER BY `x` DESC"), &error));
    EXPECT_EQ(error.toStdString(),
              "SQLite error: integer overflow\nSQL statement: SELECT abs(\"x\") AS \"v\" FROM \"t\" ORDER BY \"x\" DESC\n\n");
}

TEST(SQLiteDriver, ConnectionsWaitForEachOthersLocksInWalMode)
{
    TempBook book;
    book.execute(QStringLiteral("CREATE TABLE `t` (`x` integer)"));
    // A new book runs in WAL journal mode with a busy timeout of 5000 ms.
    EXPECT_EQ(joined(book.lookup(QStringLiteral("PRAGMA journal_mode")).recordAt(0)), "wal");
    EXPECT_EQ(joined(book.lookup(QStringLiteral("PRAGMA busy_timeout")).recordAt(0)), "5000");

    // A second connection's write waits until the first commits.
    const std::shared_ptr<RVDataModeller> other = book.newModeller();
    ASSERT_TRUE(book.modeller().beginTransaction());
    book.execute(QStringLiteral("INSERT INTO `t` VALUES (1)"));
    // The first connection holds an open write transaction, and this thread commits after 300 ms,
    // well inside the 5000 ms timeout, so the other connection's insert waits and then succeeds.
    std::thread committer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        book.modeller().commitTransaction();
    });
    QString error;
    const bool written = other->execute(QStringLiteral("INSERT INTO `t` VALUES (2)"), &error);
    // The thread is joined before the checks so the commit has run and the thread has ended before
    // book goes out of scope.
    committer.join();
    EXPECT_TRUE(written) << error.toStdString();
    EXPECT_EQ(joined(book.lookup(QStringLiteral("SELECT COUNT(*) AS n FROM `t`")).recordAt(0)), "2");
}

TEST(SQLiteDriver, FindsTheBookFile)
{
    quor::test::TempDir folder;
    const QString sqlite = QStringLiteral("SQLite");
    // The folder goes in as the connection URL and the file as the database name; the user
    // createNewUser asks for the file to be made when it is missing.
    const auto open = [&](const QString& url, const QString& name, const QString& user) {
        return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(sqlite, url, name, user, QString());
    };
    // Missing file: no book, unless a new one is asked for.
    EXPECT_FALSE(open(folder.path(), QStringLiteral("New.sqlite"), QString()));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("New.sqlite"))));
    {
        const auto created = open(folder.path(), QStringLiteral("New.sqlite"), RVDatabaseSQLite::createNewUser);
        ASSERT_TRUE(created);
        created->execute(QStringLiteral("CREATE TABLE `kept` (`x` integer)"));
    }
    // Passing createNewUser for an existing file opens that file and keeps its table.
    const auto reopened = open(folder.path(), QStringLiteral("New.sqlite"), RVDatabaseSQLite::createNewUser);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(joined(reopened->listTables()->recordAt(0)), "kept");
    EXPECT_EQ(joined(reopened->listDatabases()->recordAt(0)), "New.sqlite");
    // This book reports its tables, its file name as the one database, no user list, and the
    // SQLite library version.
    EXPECT_FALSE(reopened->listUsers());
    EXPECT_EQ(reopened->databaseVersion().toStdString(), sqlite3_libversion());

    // "localhost" and the empty folder look in Documents (beside the binary first).
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    // The process id keeps this file apart from any other test run writing to Documents at the
    // same time.
    const QString name = QStringLiteral("InDocuments%1.sqlite").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(open(documents, name, RVDatabaseSQLite::createNewUser));
    EXPECT_TRUE(open(QStringLiteral("localhost"), name, QString()));
    EXPECT_TRUE(open(QString(), name, QString()));
    // "iCloud" finds no book here, and passing createNewUser does not make one there either.
    EXPECT_FALSE(open(QStringLiteral("iCloud"), name, QString()));
    EXPECT_FALSE(open(QStringLiteral("iCloud"), name, RVDatabaseSQLite::createNewUser));
    // The WAL and shared-memory side files are removed along with the book.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(QDir(documents).filePath(name + suffix));
}

TEST(SQLiteDriver, CreateDatabaseSwitchesToTheNewFile)
{
    TempBook book;
    book.execute(QStringLiteral("CREATE TABLE `old` (`x` integer)"));
    const QString path = QDir(book.folder()).filePath(QStringLiteral("Other.sqlite"));
    // After createDatabase the modeller uses the new, empty file, so sqlite_master shows none of
    // the old tables.
    ASSERT_TRUE(book.modeller().createDatabase(path));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(book.lookup(QStringLiteral("SELECT * FROM sqlite_master")).count(), 0);
    EXPECT_TRUE(book.modeller().dropDatabase(path));
    QString error;
    EXPECT_FALSE(book.modeller().createDatabase(QDir(book.folder()).filePath(QStringLiteral("no/such/folder.sqlite")), &error));
    // A path inside a missing folder fails, with SQLite's own open message as the error text.
    EXPECT_EQ(error.toStdString(), "unable to open database file");
}

} // namespace
