// The MySQL driver against the MariaDB test server: connecting, texts of
// several statements, the connection's settings, the catalogue and the schema.

#include "DataKitTestSupport.h"
#include "ServerTestDatabase.h"

#include "datakit/RVDataModeller.h"
#include "datakit/RVDatabaseMySQL.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <functional>

namespace {

// The values of one column of every row.
QStringList columnValues(const Array& rows, const QString& key)
{
    // Converts each row's value for the key with toString, keeping the rows' order.
    QStringList values;
    for (const Value& row : rows)
        values.append(row.record().objectForKey(key).toString());
    return values;
}

// The same joined by commas.
std::string column(const Array& rows, const QString& key)
{
    // Joining keeps both the values and their order in one string, so "1,2" checks both at once.
    return columnValues(rows, key).join(u',').toStdString();
}

// Every row as "key=value ..." in key order, one line per row.
std::string describeRows(const Array& rows)
{
    // Within a row, entries are joined by single spaces; rows are joined by newlines, with none
    // after the last.
    QStringList lines;
    for (const Value& row : rows) {
        QStringList entries;
        for (const QString& key : row.record())
            entries.append(key + u'=' + row.record().objectForKey(key).toString());
        lines.append(entries.join(u' '));
    }
    return lines.join(u'\n').toStdString();
}

// Parameters show as their names in failure messages.
template <typename Case>
    requires requires(const Case& c) { c.name; }
// googletest looks up PrintTo by argument-dependent lookup in the parameter's namespace, so this
// one serves every Case struct here. The requires clause limits it to types with a name member.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// ---------------------------------------------------------------------------

struct ConnectionCase {
    // Which connection parameters to spoil, and whether a connection should still come back.
    const char* name;
    const char* host;     // nullptr: the test server's address
    const char* database; // nullptr: the test's database
    bool rightPassword;
    bool connects;
};

// Each case gets the test server and database from MySQLTestDatabase and its parameters from
// GetParam.
class MySQLConnection : public MySQLTestDatabase, public ::testing::WithParamInterface<ConnectionCase> {};

// Every value the case leaves null or true falls back to the test server's own parameters. This
// way each case changes exactly one thing.
TEST_P(MySQLConnection, OpensOnlyWithAHostValidCredentialsAndAnExistingDatabase)
{
    const ConnectionCase& c = GetParam();
    const QString host = c.host ? QString::fromLatin1(c.host) : parameters().host;
    const QString database = c.database ? QString::fromLatin1(c.database) : databaseName();
    const QString password = c.rightPassword ? parameters().password : QStringLiteral("wrong");
    // The port goes in as text, and the final argument is an empty QString.
    const std::unique_ptr<RVDatabase> connection = RVDatabaseMySQL::connectionWithURL(
        host, database, parameters().user, password, QString::number(parameters().port), QString());
    // Only whether a connection object came back is compared; a null pointer stands for a refused
    // connection.
    EXPECT_EQ(connection != nullptr, c.connects);
}

// The test server has no socket file where the library looks for one, so
// "localhost" connects only over TCP.
INSTANTIATE_TEST_SUITE_P(MySQL, MySQLConnection,
                         ::testing::Values(ConnectionCase{"ServerAddress", nullptr, nullptr, true, true},
                                           ConnectionCase{"LocalhostOverTcp", "localhost", nullptr, true, true},
                                           ConnectionCase{"NoDatabase", nullptr, "", true, true},
                                           ConnectionCase{"EmptyHost", "", nullptr, true, false},
                                           ConnectionCase{"WrongPassword", nullptr, nullptr, false, false},
                                           ConnectionCase{"MissingDatabase", nullptr, "quor_no_such_book", true,
                                                          false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

struct TextCase {
    // One multi-statement text, the rows its first statement yields, the error expected, and the
    // resulting counts.
    const char* name;
    const char* text;
    // The rows of the first statement ("id" values), nullptr for no rows.
    const char* firstRows;
    // The server's message ("%1" the database), nullptr when all succeed.
    const char* serverMessage;
    // "n" of the rows 1 and 2 afterwards.
    const char* counts;
};

// Parameterised over TextCase on the shared test database.
class MySQLStatementText : public MySQLTestDatabase, public ::testing::WithParamInterface<TextCase> {};

TEST_P(MySQLStatementText, RunsUpToTheFirstFailingStatementAndReportsIt)
{
    const TextCase& c = GetParam();
    // Both rows start with n = 0, so the counts read afterwards show exactly which UPDATEs took
    // effect.
    execute(QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, n int); INSERT INTO t VALUES (1, 0), (2, 0)"));
    const QString text = QString::fromLatin1(c.text);

    // Preset so the test can tell that executeQuery leaves the error text untouched when every
    // statement succeeds.
    QString error = QStringLiteral("untouched");
    const std::unique_ptr<RVResultSet> result = database().executeQuery(text, &error);

    // The case's message has the database name put in first; the whole error then takes the form
    // "MySQL error: <message>\nSQL statement: <entire text>\n\n". It holds the whole text, not
    // just the failing statement.
    const std::string expectedError =
        c.serverMessage ? QStringLiteral("MySQL error: %1\nSQL statement: %2\n\n")
                              .arg(QString::fromLatin1(c.serverMessage).arg(databaseName()), text)
                              .toStdString()
                        : "untouched";
    EXPECT_EQ(error.toStdString(), expectedError);
    // A leading SELECT still hands back its rows even when a later statement fails:
    // SelectThenFailure expects ids 1,2 and an error.
    if (c.firstRows) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(column(result->resultAsArrayOfDict(), QStringLiteral("id")), c.firstRows);
    } else {
        // A text whose first statement yields no rows gives a null result, whether or not it
        // fails.
        EXPECT_EQ(result, nullptr);
    }
    // The same connection goes on working.
    EXPECT_EQ(column(rows(QStringLiteral("SELECT n FROM t ORDER BY id")), QStringLiteral("n")), c.counts);
}

// Statements before the failing one stay applied and those after it never run. So MiddleFails ends
// with counts 1,0, and SelectThenFailure's rejected 'x' leaves 0,0.
INSTANTIATE_TEST_SUITE_P(
    MySQL, MySQLStatementText,
    ::testing::Values(
        TextCase{"AllSucceed", "UPDATE t SET n = 1 WHERE id = 1; UPDATE t SET n = 2 WHERE id = 2", nullptr, nullptr,
                 "1,2"},
        TextCase{"MiddleFails",
                 "UPDATE t SET n = 1 WHERE id = 1; UPDATE missing SET n = 1; UPDATE t SET n = 1 WHERE id = 2",
                 nullptr, "Table '%1.missing' doesn't exist", "1,0"},
        TextCase{"FirstFails", "UPDATE missing SET n = 1; UPDATE t SET n = 1", nullptr,
                 "Table '%1.missing' doesn't exist", "0,0"},
        TextCase{"SelectThenUpdate", "SELECT id FROM t ORDER BY id; UPDATE t SET n = 5", "1,2", nullptr, "5,5"},
        TextCase{"SelectThenFailure", "SELECT id FROM t ORDER BY id; UPDATE t SET n = 'x' WHERE id = 1", "1,2",
                 "Incorrect integer value: 'x' for column `%1`.`t`.`n` at row 1", "0,0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

// The rows of a text's first statement are no answer when a later statement
// of the text failed: the modeller hands back the error instead.
TEST_F(MySQLTestDatabase, LookupOfATextWithAFailingStatementGivesTheError)
{
    // One row, so the text's first SELECT has rows to return.
    execute(QStringLiteral("CREATE TABLE t (id int); INSERT INTO t VALUES (1)"));
    // A modeller opened on the same test database through the MySQL driver name.
    const std::shared_ptr<RVDataModeller> modeller = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        "MySQL", parameters().host, databaseName(), parameters().user, parameters().password,
        QString::number(parameters().port));
    ASSERT_NE(modeller, nullptr);
    const QString text = QStringLiteral("SELECT id FROM t; UPDATE missing SET id = 2");
    QString error;
    // Unlike executeQuery, lookup yields no value here although the first statement produced a
    // row.
    EXPECT_FALSE(modeller->lookup(text, &error).has_value());
    EXPECT_EQ(error.toStdString(),
              QStringLiteral("MySQL error: Table '%1.missing' doesn't exist\nSQL statement: %2\n\n")
                  .arg(databaseName(), text)
                  .toStdString());
}

// ---------------------------------------------------------------------------

struct TimeZoneCase {
    // A POSIX zone string for the process, and the session time zone the server should then
    // report.
    const char* name;
    const char* zone;
    const char* sessionZone;
};

class MySQLTimeZone : public MySQLTestDatabase, public ::testing::WithParamInterface<TimeZoneCase> {};

// Each case opens a new connection under a fixed local zone and checks that the session's
// @@time_zone equals that zone's offset from UTC.
TEST_P(MySQLTimeZone, IsTheLocalOffsetFromUtc)
{
    // Fixed before connect, because the session zone is taken from the local offset when the
    // connection is opened.
    const quor::test::FixedTimeZone zone(GetParam().zone);
    const std::unique_ptr<RVDatabase> connection = connect(databaseName());
    ASSERT_NE(connection, nullptr);
    // The alias is backquoted so the column is named "zone" as written.
    const std::unique_ptr<RVResultSet> result = connection->executeQuery(QStringLiteral("SELECT @@time_zone AS `zone`"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(column(result->resultAsArrayOfDict(), QStringLiteral("zone")), GetParam().sessionZone);
}

// POSIX zones without daylight saving, so the offset holds all year.
INSTANTIATE_TEST_SUITE_P(MySQL, MySQLTimeZone,
                         ::testing::Values(TimeZoneCase{"Utc", "UTC0", "+00:00"},
                                           TimeZoneCase{"FiveHoursWest", "EST5", "-05:00"},
                                           TimeZoneCase{"HalfHourEast", "IST-5:30", "+05:30"},
                                           TimeZoneCase{"HalfHourWest", "MART9:30", "-09:30"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST_F(MySQLTestDatabase, WriteBlockedByAnotherConnectionFailsAfterTheLockWaitTimeout)
{
    // InnoDB gives row locks, so the other connection's open transaction blocks exactly this row.
    execute(QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, n int) ENGINE=InnoDB; INSERT INTO t VALUES (1, 0)"));
    const std::unique_ptr<RVDatabase> other = connect(databaseName());
    ASSERT_NE(other, nullptr);
    // The transaction is left open and never committed in this test, so the row stays locked for
    // the whole wait.
    execute(*other, QStringLiteral("START TRANSACTION; UPDATE t SET n = 1 WHERE id = 1"));

    // Times the blocked UPDATE so the lock wait timeout the connection sets can be checked.
    QElapsedTimer timer;
    timer.start();
    QString error;
    // This call blocks until the server gives up waiting for the lock, then reports through error.
    database().executeQuery(QStringLiteral("UPDATE t SET n = 2 WHERE id = 1"), &error);

    EXPECT_EQ(error.toStdString(), "MySQL error: Lock wait timeout exceeded; try restarting transaction\n"
                                   "SQL statement: UPDATE t SET n = 2 WHERE id = 1\n\n");
    // The server's own default would be 50 seconds.
    EXPECT_LT(timer.elapsed(), (RVDatabaseMySQL::lockWaitTimeoutSeconds + 5) * 1000);
}

// ---------------------------------------------------------------------------

// A server whose mode reads backslashes as ordinary characters would store
// every backslash of the MySQL literal quoting twice; each connection drops
// that one mode and keeps the rest.
TEST_F(MySQLTestDatabase, BackslashesStaySingleWhateverTheServersMode)
{
    // A global server mode that includes NO_BACKSLASH_ESCAPES, and the session mode expected once
    // a new connection has removed just that flag.
    const struct {
        const char* serverMode;
        const char* sessionMode;
    } cases[] = {
        {"NO_BACKSLASH_ESCAPES", ""},
        {"STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES,NO_ZERO_DATE", "STRICT_TRANS_TABLES,NO_ZERO_DATE"},
    };
    // The current global mode is saved so it can be put back after the loop.
    const QString serverMode = QString::fromStdString(
        column(rows(QStringLiteral("SELECT @@GLOBAL.sql_mode AS `mode`")), QStringLiteral("mode")));
    // The guard puts the global mode back even when an ASSERT leaves the test early; the saved
    // mode is itself quoted with the MySQL quoting.
    const auto restore = qScopeGuard([&] {
        execute(server(), QStringLiteral("SET GLOBAL sql_mode = %1")
                              .arg(RVDataModeller::quotedStringForObject(serverMode, QStringLiteral("MySQL"))));
    });
    execute(QStringLiteral("CREATE TABLE s (v varchar(40))"));
    // Backslashes before a letter, a space, a quote and at the end. The MySQL literal doubles
    // each, so the stored value would show them doubled if the session still had
    // NO_BACKSLASH_ESCAPES.
    const QString text = QStringLiteral("C:\\dir\\ it's \\'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverMode);
        // A global mode applies to sessions opened afterwards, which is why each case then opens a
        // new connection.
        execute(server(), QStringLiteral("SET GLOBAL sql_mode = '%1'").arg(QLatin1String(c.serverMode)));
        const std::unique_ptr<RVDatabase> connection = connect(databaseName());
        ASSERT_NE(connection, nullptr);
        // The DELETE means each case reads back only the row it inserted.
        execute(*connection, QStringLiteral("DELETE FROM s; INSERT INTO s VALUES (%1)")
                                 .arg(RVDataModeller::quotedStringForObject(text, QStringLiteral("MySQL"))));
        const std::unique_ptr<RVResultSet> result =
            connection->executeQuery(QStringLiteral("SELECT v, @@SESSION.sql_mode AS `mode` FROM s"));
        ASSERT_NE(result, nullptr);
        const Array stored = result->resultAsArrayOfDict();
        EXPECT_EQ(column(stored, QStringLiteral("v")), text.toStdString());
        // Only the one flag is gone; the other flags keep their order.
        EXPECT_EQ(column(stored, QStringLiteral("mode")), c.sessionMode);
    }
}

// ---------------------------------------------------------------------------

struct CharacterSetCase {
    // A database character set, a literal already in MySQL quoting, and the text the database
    // should store.
    const char* name;
    const char* characterSet;
    // The literal as the MySQL quoting writes the text.
    const char* literal;
    const char* text;
};

// Adds a way to rebuild the test database with a chosen default character set.
class MySQLCharacterSet : public MySQLTestDatabase, public ::testing::WithParamInterface<CharacterSetCase> {
protected:
    // Makes the test's database again with a character set of its own
    // instead of the one createDatabase() gives.
    void recreateWithCharacterSet(const QString& characterSet)
    {
        // Dropping and creating in one text replaces the database the fixture made; the name is
        // wrapped in backquotes.
        execute(server(), QStringLiteral("DROP DATABASE `%1`; CREATE DATABASE `%1` DEFAULT CHARACTER SET %2")
                              .arg(databaseName(), characterSet));
        // The old connection's database was dropped, so a new connection is made before any table
        // is created.
        reconnect();
    }
};

// The literal goes in unchanged, and the stored text and its length must match. Listing tables
// still works, and the session stays utf8mb4 whatever the database's own character set.
TEST_P(MySQLCharacterSet, TextReachesADatabaseOfAnotherCharacterSetAsWritten)
{
    const CharacterSetCase& c = GetParam();
    recreateWithCharacterSet(QString::fromLatin1(c.characterSet));
    execute(QStringLiteral("CREATE TABLE s (v varchar(100))"));

    // The literal is used as written rather than quoted again, so the test covers exactly the
    // bytes the MySQL quoting would send.
    execute(QStringLiteral("INSERT INTO s VALUES (%1)").arg(QString::fromUtf8(c.literal)));

    const Array stored = rows(QStringLiteral("SELECT v, CHAR_LENGTH(v) AS `length` FROM s"));
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(column(stored, QStringLiteral("v")), text.toStdString());
    // QString::size counts UTF-16 units, which equals CHAR_LENGTH here because neither text leaves
    // the Basic Multilingual Plane.
    EXPECT_EQ(column(stored, QStringLiteral("length")), std::to_string(text.size()));
    EXPECT_EQ(column(*database().listTablesForDatabase(databaseName()), QStringLiteral("table")), "s");
    // The client, connection and result sets all stay utf8mb4, so texts are sent and read back as
    // UTF-8 even on a gbk or latin1 database.
    EXPECT_EQ(column(rows(QStringLiteral("SELECT @@character_set_client AS `c` UNION ALL "
                                         "SELECT @@character_set_connection UNION ALL SELECT @@character_set_results")),
                     QStringLiteral("c")),
              "utf8mb4,utf8mb4,utf8mb4");
}

// On a gbk connection the bytes of the Chinese character and the first of
// the doubled backslashes would make one character, leaving a backslash that
// escapes the doubled quote, so the literal would end early and the CREATE
// TABLE after it would run.
INSTANTIATE_TEST_SUITE_P(
    MySQL, MySQLCharacterSet,
    ::testing::Values(CharacterSetCase{"GbkLiteralCannotBreakOut", "gbk",
                                       "'中\\\\''); CREATE TABLE pwned (x int); -- '",
                                       "中\\'); CREATE TABLE pwned (x int); -- "},
                      CharacterSetCase{"Latin1IsNotDoubleEncoded", "latin1", "'Grüße'", "Grüße"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(MySQLColumnType, SplitsIntoTypeAndLength)
{
    // Plain int is renamed integer and loses its display width, while bigint keeps its length 20.
    // A trailing "unsigned" is dropped, upper-case INT is recognised, and an enum keeps its value
    // list as its length.
    const struct {
        const char* columnType;
        const char* type;
        const char* length;
    } cases[] = {
        {"varchar(20)", "varchar", "20"},
        {"decimal(38,18)", "decimal", "38,18"},
        {"decimal(38,18) unsigned", "decimal", "38,18"},
        {"int(11)", "integer", ""},
        {"int(10) unsigned", "integer", ""},
        {"int unsigned", "integer", ""},
        {"INT", "integer", ""},
        {"bigint(20)", "bigint", "20"},
        {"datetime", "datetime", ""},
        {"enum('a','b')", "enum", "'a','b'"},
    };
    for (const auto& c : cases) {
        // splitColumnType returns a pair, taken apart here as type and length.
        const auto [type, length] = RVDatabaseMySQL::splitColumnType(QString::fromLatin1(c.columnType));
        EXPECT_EQ(type.toStdString(), c.type) << c.columnType;
        EXPECT_EQ(length.toStdString(), c.length) << c.columnType;
    }
}

TEST_F(MySQLTestDatabase, SchemaComesFromDescWithTypeAndLengthSplit)
{
    // level_index makes level a non-unique key, which DESC reports as MUL.
    execute(QStringLiteral("CREATE TABLE acct (code varchar(20) NOT NULL PRIMARY KEY, level int(11) DEFAULT 1, "
                           "amount decimal(38,18) unsigned, created datetime, logo blob, KEY level_index (level))"));

    // Reads the table's columns through the connection's schema query for the named database and
    // table.
    const std::optional<Array> schema = database().fieldStructureArrayForDatabase(databaseName(), "acct");

    ASSERT_TRUE(schema.has_value());
    // One row per column in table order, with the DESC fields plus Length split from the type;
    // columns without a default or length show empty text.
    EXPECT_EQ(describeRows(*schema),
              "Field=code Type=varchar Null=NO Key=PRI Default= Extra= Length=20\n"
              "Field=level Type=integer Null=YES Key=MUL Default=1 Extra= Length=\n"
              "Field=amount Type=decimal Null=YES Key= Default= Extra= Length=38,18\n"
              "Field=created Type=datetime Null=YES Key= Default= Extra= Length=\n"
              "Field=logo Type=blob Null=YES Key= Default= Extra= Length=");
    // A table that does not exist gives no value at all rather than an empty array.
    EXPECT_FALSE(database().fieldStructureArrayForDatabase(databaseName(), "missing").has_value());
}

TEST_F(MySQLTestDatabase, CatalogueListsTheDatabasesTablesIndexesAndUsers)
{
    // note has no index, so only acct's indexes appear below; grp_title spans two columns.
    execute(QStringLiteral("CREATE TABLE note (id int);"
                           "CREATE TABLE acct (code varchar(20) PRIMARY KEY, title varchar(40), grp int, "
                           "UNIQUE KEY title_unique (title), KEY grp_title (grp, title))"));
    const std::shared_ptr<RVDataModeller> modeller = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        "MySQL", parameters().host, databaseName(), parameters().user, parameters().password,
        QString::number(parameters().port));
    ASSERT_NE(modeller, nullptr);

    // Table names come back in alphabetical order, not in the order they were created.
    EXPECT_EQ(column(*modeller->listTables(), "table"), "acct,note");
    // A composite index gives one row per column, numbered by seq_in_index. The primary key counts
    // as unique as well, and a unique key that is not primary has primary_key=N.
    EXPECT_EQ(describeRows(*modeller->indexArray()),
              "table_name=acct column_name=grp unique_key=N primary_key=N index_name=grp_title seq_in_index=1\n"
              "table_name=acct column_name=title unique_key=N primary_key=N index_name=grp_title seq_in_index=2\n"
              "table_name=acct column_name=code unique_key=Y primary_key=Y index_name=PRIMARY seq_in_index=1\n"
              "table_name=acct column_name=title unique_key=Y primary_key=N index_name=title_unique seq_in_index=1");

    // Databases come from the server, which here runs MariaDB.
    const QStringList databases = columnValues(*modeller->listDatabases(), "Database");
    EXPECT_TRUE(databases.contains(databaseName()));
    // The server's own system databases are left out of the list.
    for (const char* system : {"information_schema", "mysql", "performance_schema", "sys"})
        EXPECT_FALSE(databases.contains(QLatin1String(system))) << system;
    EXPECT_NE(modeller->databaseVersion().indexOf("MariaDB"), -1);

    // Users are read from the server's user table, so only a connection to
    // the "mysql" database sees them.
    EXPECT_FALSE(modeller->listUsers().has_value());
    // A second connection whose default database is "mysql", where the user table lives.
    const std::unique_ptr<RVDatabase> userTable = connect("mysql");
    ASSERT_NE(userTable, nullptr);
    const std::optional<Array> users = userTable->listUsers();
    ASSERT_TRUE(users.has_value());
    EXPECT_TRUE(columnValues(*users, "userID").contains(parameters().user));
    // Passwords are never shown; each reads as ten asterisks.
    EXPECT_EQ(users->recordAt(0).objectForKey("password").text().toStdString(), "**********");
}

TEST_F(MySQLTestDatabase, CreatesAndDropsADatabaseWhateverItsName)
{
    // A backquote inside the name checks identifier quoting. The quoted form doubles it, as it
    // appears between backquotes in the statement.
    const QString name = databaseName() + QStringLiteral("`odd");
    const QString quoted = databaseName() + QStringLiteral("``odd");
    QString error;

    // Databases are created and dropped through the server connection, not the test database's.
    ASSERT_TRUE(server().createDatabase(name, &error)) << error.toStdString();
    EXPECT_TRUE(columnValues(*server().listDatabases(), "Database").contains(name));
    // The new database's default character set is read from information_schema, with the name
    // passed as a MySQL literal.
    EXPECT_EQ(column(rows(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME AS `set` FROM information_schema.SCHEMATA "
                                         "WHERE SCHEMA_NAME = %1")
                              .arg(RVDataModeller::quotedStringForObject(name, "MySQL"))),
                     "set"),
              "utf8mb4");
    // Creating it a second time fails. The server names the database as given, while the statement
    // shows the doubled backquote along with the character set and collation used.
    EXPECT_FALSE(server().createDatabase(name, &error));
    EXPECT_EQ(error.toStdString(),
              QStringLiteral("MySQL error: Can't create database '%1'; database exists\nSQL statement: CREATE "
                             "DATABASE `%2` DEFAULT CHARACTER SET utf8mb4 DEFAULT COLLATE utf8mb4_unicode_ci\n\n")
                  .arg(name, quoted)
                  .toStdString());

    // Dropping succeeds once; a second drop reports that the database does not exist.
    EXPECT_TRUE(server().dropDatabase(name, &error));
    EXPECT_FALSE(columnValues(*server().listDatabases(), "Database").contains(name));
    EXPECT_FALSE(server().dropDatabase(name, &error));
    EXPECT_EQ(error.toStdString(),
              QStringLiteral("MySQL error: Can't drop database '%1'; database doesn't exist\nSQL statement: DROP "
                             "DATABASE `%2`\n\n")
                  .arg(name, quoted)
                  .toStdString());
}

// ---------------------------------------------------------------------------

// The table both ways of writing rows fill: the literals of an INSERT and
// the cells of bulk rows.
const char* const bulkTable =
    "(id bigint PRIMARY KEY, name varchar(10), amount decimal(38,18), at datetime, day date, bytes blob)";

using BulkKind = RVDatabaseMySQL::BulkRows::Kind;
// One kind per column in table order. Only id is Integer and only amount is Decimal; the date, day
// and bytes columns are sent as text.
const QList<BulkKind> bulkKinds{BulkKind::Integer, BulkKind::Text,    BulkKind::Decimal,
                                BulkKind::Text,    BulkKind::Text,    BulkKind::Text};
// Six placeholders, one per column and in the same order as bulkKinds.
const QString bulkInsert = QStringLiteral("INSERT INTO b (id, name, amount, at, day, bytes) VALUES (?, ?, ?, ?, ?, ?)");

// Rows sent in bulk are stored as the same values written as literals,
// quotes, backslashes, letters of other scripts, 64-bit numbers, long
// decimals and NULLs included; the statement is prepared once and sent
// again while the connection is free between outcomes.
TEST_F(MySQLTestDatabase, BulkRowsAreStoredAsTheirLiteralsWouldBe)
{
    // A reference dynamic_cast throws std::bad_cast if the test database is not opened through the
    // MySQL driver.
    auto& connection = dynamic_cast<RVDatabaseMySQL&>(database());
    ASSERT_TRUE(connection.hasBulkExecution());
    // Two tables of one layout: t is filled with literals, b with bulk rows, and the two are
    // compared afterwards.
    execute(QStringLiteral("CREATE TABLE b %1; CREATE TABLE t %1").arg(QLatin1String(bulkTable)));
    // The C++ text writes the literal as 'it''s C:\\d\\', which stores it's C:\d\, the same text
    // appended to the bulk rows.
    execute(QStringLiteral("INSERT INTO t VALUES "
                           "(-9223372036854775807, 'it''s C:\\\\d\\\\', -12.500000000000000001, '2024-02-29 23:59:59', "
                           "'2024-02-29', '00FF'), "
                           "(2, '', 0, NULL, NULL, ''), "
                           "(9223372036854775807, %1, 99999999999999999999.999999999999999999, '0001-01-01 00:00:00', "
                           "'9999-12-31', NULL)")
                .arg(RVDataModeller::quotedStringForObject(QStringLiteral("ÄΩ中😀\t\n"), QStringLiteral("MySQL"))));

    // Values are appended column by column, row after row; twelve values over six kinds make two
    // complete rows.
    RVDatabaseMySQL::BulkRows first(bulkKinds);
    first.appendInteger(-9223372036854775807);
    first.appendText("it's C:\\d\\");
    // Decimals go in as text, keeping all 21 significant digits, more than a double would hold.
    first.appendText("-12.500000000000000001");
    first.appendText("2024-02-29 23:59:59");
    first.appendText("2024-02-29");
    first.appendText("00FF");
    first.appendInteger(2);
    first.appendText("");
    first.appendText("0");
    first.appendNull();
    first.appendNull();
    first.appendText("");
    EXPECT_EQ(first.rowCount(), 2);
    RVDatabaseMySQL::BulkRows second(bulkKinds);
    second.appendInteger(9223372036854775807);
    // appendText takes bytes, so the text is encoded as UTF-8 first.
    second.appendText(QStringLiteral("ÄΩ中😀\t\n").toUtf8());
    second.appendText("99999999999999999999.999999999999999999");
    second.appendText("0001-01-01 00:00:00");
    second.appendText("9999-12-31");
    second.appendNull();

    QString error;
    // sendRows only sends. The connection then counts as sending until readStatementResult
    // collects the outcome, and a second send is made only after that.
    ASSERT_TRUE(connection.sendRows(bulkInsert, first, &error)) << error.toStdString();
    EXPECT_TRUE(connection.isSending());
    ASSERT_TRUE(connection.readStatementResult(&error)) << error.toStdString();
    EXPECT_FALSE(connection.isSending());
    ASSERT_TRUE(connection.sendRows(bulkInsert, second, &error)) << error.toStdString();
    ASSERT_TRUE(connection.readStatementResult(&error)) << error.toStdString();

    // Three rows: two from the first sending, one from the second.
    const Array sent = rows(QStringLiteral("SELECT * FROM b ORDER BY id"));
    ASSERT_EQ(sent.count(), 3);
    EXPECT_EQ(describeRows(sent), describeRows(rows(QStringLiteral("SELECT * FROM t ORDER BY id"))));
    EXPECT_EQ(sent.recordAt(0).objectForKey("name").toString().toStdString(), "it's C:\\d\\");
    // The largest 64-bit id is still read back as an Integer, not a decimal or text.
    EXPECT_EQ(kindAndText(sent.recordAt(2).objectForKey("id")), "Integer 9223372036854775807");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS v FROM b WHERE at IS NULL AND day IS NULL")).toInteger(), 1);

    // Emptied rows take new ones.
    first.clear();
    // After clear, both the row count and the byte count are zero.
    EXPECT_EQ(first.rowCount(), 0);
    EXPECT_EQ(first.bytes(), 0);
}

// A row the server refuses fails the whole sending, which leaves none of its
// rows; rows that cannot be sent are refused before anything goes out. The
// connection serves on after each.
TEST_F(MySQLTestDatabase, BulkRowsThatFailLeaveNothingAndTheConnectionServesOn)
{
    auto& connection = dynamic_cast<RVDatabaseMySQL&>(database());
    // Strict mode makes the server refuse an over-long name instead of truncating it with a
    // warning.
    execute(QStringLiteral("CREATE TABLE b %1; SET SESSION sql_mode = 'STRICT_ALL_TABLES'").arg(QLatin1String(bulkTable)));
    // Appends one six-column row: the id, the name, amount "1", and NULL for the other three.
    const auto row = [](RVDatabaseMySQL::BulkRows& rows, qint64 id, const char* name) {
        rows.appendInteger(id);
        rows.appendText(name);
        rows.appendText("1");
        rows.appendNull();
        rows.appendNull();
        rows.appendNull();
    };
    // Each case: the statement, how to fill the rows, their kinds, whether sendRows itself
    // succeeds, and a part of the expected error.
    const struct {
        const char* name;
        QString insert;
        std::function<void(RVDatabaseMySQL::BulkRows&)> fill;
        QList<BulkKind> kinds;
        bool sent;         // sendRows succeeds, the server refuses
        const char* error; // part of the error text
    } cases[] = {
        {"too long", bulkInsert, [&](auto& rows) { row(rows, 1, "short"), row(rows, 2, "far too long"); }, bulkKinds,
         true, "Data too long for column 'name'"},
        {"same key", bulkInsert, [&](auto& rows) { row(rows, 1, "a"), row(rows, 1, "b"); }, bulkKinds, true,
         "Duplicate entry '1' for key 'PRIMARY'"},
        {"no such table", QStringLiteral("INSERT INTO missing VALUES (?, ?, ?, ?, ?, ?)"),
         [&](auto& rows) { row(rows, 1, "a"); }, bulkKinds, false, "missing' doesn't exist"},
        {"fewer columns than parameters", bulkInsert,
         [&](auto& rows) { rows.appendInteger(1), rows.appendText("a"); },
         {BulkKind::Integer, BulkKind::Text}, false, "has 6 parameters for 2 columns"},
        {"no rows", bulkInsert, [](auto&) {}, bulkKinds, false, "no complete rows"},
        {"half a row", bulkInsert, [](auto& rows) { rows.appendInteger(1), rows.appendText("a"); }, bulkKinds, false,
         "no complete rows"},
    };
    // Every case must end with the connection not sending, an error starting "MySQL error: " that
    // contains the expected part, and table b still empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new BulkRows for each case, built from that case's kinds.
        RVDatabaseMySQL::BulkRows rows(c.kinds);
        c.fill(rows);
        QString error;
        EXPECT_EQ(connection.sendRows(c.insert, rows, &error), c.sent) << error.toStdString();
        if (c.sent)
            EXPECT_FALSE(connection.readStatementResult(&error));
        EXPECT_FALSE(connection.isSending());
        EXPECT_NE(error.indexOf(QLatin1String(c.error)), -1) << error.toStdString();
        EXPECT_TRUE(error.startsWith(QLatin1String("MySQL error: "))) << error.toStdString();
        // Zero rows even in "too long", whose first row would fit on its own.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS v FROM b")).toInteger(), 0);
    }
}

} // namespace
