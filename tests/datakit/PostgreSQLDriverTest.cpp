// The PostgreSQL driver against the real server: connecting, one text as one
// transaction, the error text, the catalogue in MySQL's vocabulary, and the
// session settings that no server, database or role setting can undo.

#include "DataKitTestSupport.h"
#include "ServerTestDatabase.h"

#include "datakit/RVDataModeller.h"
#include "datakit/RVDatabasePostgreSQL.h"
#include "platform/core/UserDefaults.h"
#include "support/TestServers.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gmock/gmock.h>

#include <string>
#include <vector>

using quor::test::SettingRemover;
using quor::test::TestServers;

namespace {

using PostgreSQLDriverTest = PostgreSQLTestDatabase;

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using Texts = std::vector<std::string>;

// The texts of one key in every row.
Texts column(const std::optional<Array>& rows, const char* key)
{
    // A missing result (nullopt) gives an empty list; each row's key is read as text.
    Texts values;
    for (const Value& row : rows.value_or(Array()))
        values.push_back(row.record().objectForKey(QString::fromLatin1(key)).toString().toStdString());
    return values;
}

// --- Connecting -------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, PasswordWithQuoteBackslashAndBlankConnects)
{
    // A fresh name for each run, used here as the name of a role.
    const QString role = TestServers::uniqueDatabaseName();
    // The literal holds the password as it stands: a backslash is ordinary.
    execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'it''s a \\secret\\'").arg(role));
    std::unique_ptr<RVDatabase> connection =
        connect(databaseName(), role, QStringLiteral("it's a \\secret\\"));
    EXPECT_NE(connection, nullptr);
    if (connection) {
        const std::unique_ptr<RVResultSet> result =
            connection->executeQuery(QStringLiteral("SELECT current_user AS v"));
        EXPECT_THAT(column(result ? result->resultAsArrayOfDict() : Array(), "v"),
                    ElementsAre(role.toStdString()));
    }
    // The same password without its last backslash must be refused.
    EXPECT_EQ(connect(databaseName(), role, QStringLiteral("it's a \\secret")), nullptr);
    // The role's own connection is closed before the role is dropped.
    connection.reset();
    execute(QStringLiteral("DROP ROLE %1").arg(role));
}

TEST_F(PostgreSQLDriverTest, EmptyDatabaseNameOpensTheMaintenanceDatabase)
{
    // With an empty database name, the connection parameters keep the empty name while the server
    // opens its maintenance database "postgres". listTables looks under the empty name and finds
    // nothing.
    const std::shared_ptr<RVDataModeller> modeller =
        RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            QStringLiteral("PostgreSQL"), parameters().host, QString(), parameters().user,
            parameters().password, QString::number(parameters().port));
    ASSERT_NE(modeller, nullptr);
    EXPECT_EQ(modeller->connectionParameters().objectForKey(QStringLiteral("databaseName")).toString(),
              QString());
    const std::optional<Array> found = modeller->lookup(QStringLiteral("SELECT current_database() AS `v`"));
    ASSERT_TRUE(found.has_value());
    EXPECT_THAT(column(found, "v"), ElementsAre("postgres"));
    // Its tables are looked for under the name it was given: none.
    const std::optional<Array> tables = modeller->listTables();
    ASSERT_TRUE(tables.has_value());
    EXPECT_EQ(tables->count(), 0);
}

TEST_F(PostgreSQLDriverTest, WrongPasswordOrMissingDatabaseGivesNoConnection)
{
    // A wrong password and a database that does not exist both give a null connection, not a
    // half-opened one.
    EXPECT_EQ(RVDatabasePostgreSQL::connectionWithURL(parameters().host, databaseName(), parameters().user,
                                                      QStringLiteral("wrong"),
                                                      QString::number(parameters().port), QString()),
              nullptr);
    EXPECT_EQ(connect(QStringLiteral("no_such_database")), nullptr);
}

// The role "postgres" is taken only when the setting asks for it. The test
// user may not take it, so the attempt shows as the logged refusal, and the
// connection goes on as the user.
TEST_F(PostgreSQLDriverTest, RoleChangeOnlyWhenTheSettingAsksForIt)
{
    // The exact text the driver logs: the server's message in the driver's "PostgreSQL error:"
    // frame, followed by the statement.
    const QString refusal =
        QStringLiteral("PostgreSQL error: ERROR:  permission denied to set role \"postgres\"\n\n"
                       "SQL statement: SET ROLE postgres\n\n");
    platform::UserDefaults& settings = platform::UserDefaults::standard();
    // Puts the setting back when the test ends, whatever this loop leaves in it.
    const SettingRemover remover{RVDatabasePostgreSQL::setRolePostgresKey};
    for (const bool setRole : {false, true}) {
        settings.setBool(setRole, RVDatabasePostgreSQL::setRolePostgresKey);
        ::testing::internal::CaptureStderr();
        const std::unique_ptr<RVDatabase> connection = connect(databaseName());
        const QString log = QString::fromStdString(::testing::internal::GetCapturedStderr());
        ASSERT_NE(connection, nullptr);
        // The refusal is logged only when the setting is on; either way current_user stays the
        // test user.
        EXPECT_EQ(log.contains(refusal), setRole) << log.toStdString();
        const std::unique_ptr<RVResultSet> result =
            connection->executeQuery(QStringLiteral("SELECT current_user AS v"));
        ASSERT_NE(result, nullptr);
        EXPECT_THAT(column(result->resultAsArrayOfDict(), "v"), ElementsAre(parameters().user.toStdString()));
    }
}

// --- Running texts ----------------------------------------------------------

TEST_F(PostgreSQLDriverTest, FailingStatementUndoesTheWholeText)
{
    // Both inserts go as one text. The second breaks the primary key, so the whole text is undone.
    // The error repeats the text with its backquotes turned into double quotes.
    execute(QStringLiteral("CREATE TABLE `t` (`id` integer PRIMARY KEY)"));
    QString error;
    EXPECT_EQ(database().executeQuery(
                  QStringLiteral("INSERT INTO `t` VALUES (1); INSERT INTO `t` VALUES (1)"), &error),
              nullptr);
    EXPECT_EQ(error.toStdString(),
              "PostgreSQL error: ERROR:  duplicate key value violates unique constraint \"t_pkey\"\n"
              "DETAIL:  Key (id)=(1) already exists.\n\n"
              "SQL statement: INSERT INTO \"t\" VALUES (1); INSERT INTO \"t\" VALUES (1)\n\n");
    // Neither row stays, and the connection goes on.
    EXPECT_EQ(kindAndText(value(QStringLiteral("SELECT count(*) AS v FROM t"))), "Integer 0");
}

TEST_F(PostgreSQLDriverTest, OnlyTheLastStatementsResultComesBack)
{
    execute(QStringLiteral("CREATE TABLE `t` (`id` integer); INSERT INTO `t` VALUES (1)"));
    // The text's last statement is an UPDATE, which returns no rows, so the result is null. In the
    // reverse order, the SELECT's row comes back with the value that the earlier UPDATE wrote.
    EXPECT_EQ(database().executeQuery(QStringLiteral("SELECT * FROM `t`; UPDATE `t` SET `id` = 2")), nullptr);
    EXPECT_EQ(kindAndText(value(QStringLiteral("UPDATE `t` SET `id` = 3; SELECT `id` AS `v` FROM `t`"))),
              "Integer 3");
}

TEST_F(PostgreSQLDriverTest, BackquotesBecomeDoubleQuotesOnlyOutsideLiterals)
{
    // Backquotes inside quoted literals stay as they are, and a backquoted alias keeps its case
    // ("Second") because it becomes a double-quoted identifier.
    const Array found = rows(QStringLiteral("SELECT 'a`b' AS `first`, 'it''s `c`' AS `Second`"));
    ASSERT_EQ(found.count(), 1);
    const Record row = found.recordAt(0);
    EXPECT_EQ(row.allKeys().join(QLatin1Char(' ')).toStdString(), "first Second");
    EXPECT_EQ(row.objectForKey(QStringLiteral("first")).toString(), QStringLiteral("a`b"));
    EXPECT_EQ(row.objectForKey(QStringLiteral("Second")).toString(), QStringLiteral("it's `c`"));
}

TEST_F(PostgreSQLDriverTest, EmptyTextIsAFailure)
{
    // An empty text fails with an empty server message in the usual frame. A SET statement
    // succeeds but returns no rows, so its null result leaves the error text unchanged.
    QString error = QStringLiteral("untouched");
    EXPECT_EQ(database().executeQuery(QString(), &error), nullptr);
    EXPECT_EQ(error.toStdString(), "PostgreSQL error: \nSQL statement: \n\n");
    error = QStringLiteral("untouched");
    EXPECT_EQ(database().executeQuery(QStringLiteral("SET TIME ZONE 'UTC'"), &error), nullptr);
    EXPECT_EQ(error.toStdString(), "untouched");
}

// --- COPY in steps -----------------------------------------------------------

// Rows sent in pieces, the end sent without waiting, the verdict read later:
// all rows are there; a refused row, an abort or a send after the end keep
// none, and the connection goes on each time.
TEST_F(PostgreSQLDriverTest, CopyInStepsTakesAllRowsOrNone)
{
    execute(QStringLiteral("CREATE TABLE `t` (`id` integer PRIMARY KEY, `note` text)"));
    // The COPY calls belong to the concrete driver; dynamic_cast on a reference throws if the
    // driver is another kind.
    auto& copier = dynamic_cast<RVDatabasePostgreSQL&>(database());
    const QString copy = QStringLiteral("COPY `t` (`id`, `note`) FROM STDIN");
    const auto count = [&] { return kindAndText(value(QStringLiteral("SELECT count(*) AS v FROM t"))); };
    struct Case {
        const char* name;
        QByteArray pieces[2];
        const char* abortReason;
        bool done;
        const char* count;
        const char* error; // part of the error text
    };
    // In the first case, a row is split across the two pieces, and "\\n" is COPY's escape for a
    // newline inside a value. Each later case starts with a good row (3, 4, 5), but its failure
    // discards it, so the count stays at the first case's 2. The duplicate clashes with row 1, and
    // an abort reason comes back in the error.
    const Case cases[] = {
        {"two pieces", {"1\tone\n2\tt", "wo\\n\n"}, nullptr, true, "Integer 2", ""},
        {"a refused row", {"3\tthree\n", "x\tnot a number\n"}, nullptr, false, "Integer 2",
         "invalid input syntax for type integer"},
        {"a duplicate key", {"4\tfour\n", "1\tagain\n"}, nullptr, false, "Integer 2", "duplicate key"},
        {"an abort", {"5\tfive\n", ""}, "the copy ended", false, "Integer 2", "the copy ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        ASSERT_TRUE(copier.beginCopy(copy, &error)) << error.toStdString();
        EXPECT_TRUE(copier.isCopying());
        for (const QByteArray& piece : c.pieces)
            EXPECT_TRUE(copier.sendCopyData(piece, &error)) << error.toStdString();
        // Ending the copy succeeds even when the server will refuse the rows, because the verdict
        // is only read by copyOutcome.
        EXPECT_EQ(copier.sendCopyEnd(&error, c.abortReason), true);
        // The copy counts as running until its verdict is read, yet data sent after the end is
        // refused.
        EXPECT_TRUE(copier.isCopying()); // until the verdict is read
        EXPECT_FALSE(copier.sendCopyData("6\tlate\n", &error));
        EXPECT_EQ(copier.copyOutcome(&error), c.done) << error.toStdString();
        EXPECT_FALSE(copier.isCopying());
        // The first case expects an empty substring, which every error text contains.
        EXPECT_THAT(error.toStdString(), ::testing::HasSubstr(c.error));
        EXPECT_EQ(count(), c.count);
    }
    // The escaped "\\n" in the first case was stored as a real newline.
    EXPECT_EQ(kindAndText(value(QStringLiteral("SELECT note AS v FROM t WHERE id = 2"))), "Text two\n");
    // Far more than the connection takes at once is queued, sent on in
    // flushes between other work, and the rest with the verdict. Statements
    // before the COPY run first, in the same round trip.
    QByteArray many;
    // 40000 rows of about 47 bytes each, close to two megabytes.
    for (int id = 100; id < 40100; ++id)
        many += QByteArray::number(id) + "\t" + QByteArray(40, 'x') + "\n";
    QString error;
    // The savepoint needs an open transaction block.
    execute(QStringLiteral("BEGIN"));
    // The SAVEPOINT in the same text runs before the COPY starts.
    ASSERT_TRUE(copier.beginCopy(QStringLiteral("SAVEPOINT s; ") + copy, &error)) << error.toStdString();
    EXPECT_TRUE(copier.sendCopyData(many, &error)) << error.toStdString();
    for (int flush = 0; flush < 5; ++flush)
        EXPECT_TRUE(copier.flushCopy());
    EXPECT_TRUE(copier.sendCopyEnd(&error)) << error.toStdString();
    EXPECT_TRUE(copier.flushCopy());
    EXPECT_TRUE(copier.copyOutcome(&error)) << error.toStdString();
    // The 40000 copied rows plus the 2 left by the earlier cases.
    EXPECT_EQ(count(), "Integer 40002");
    // Rolling back to the savepoint removes only the copied rows.
    execute(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
    EXPECT_EQ(count(), "Integer 2");
    execute(QStringLiteral("COMMIT"));
    // Nothing to end or to wait for outside a COPY.
    EXPECT_FALSE(copier.sendCopyEnd(nullptr));
    EXPECT_FALSE(copier.copyOutcome(nullptr));
}

// --- Session settings -------------------------------------------------------

// A database set to read backslashes in literals as escapes and to write
// dates the SQL way: the connection's own settings still hold, so a quoted
// literal cannot break out and dates still read.
TEST_F(PostgreSQLDriverTest, SessionSettingsHoldOverTheDatabasesOwn)
{
    // ALTER DATABASE sets defaults only for later sessions, hence the reconnect. The expected
    // values show that the driver sets its own session values over each of these defaults.
    execute(QStringLiteral("CREATE TABLE `victim` (`note` text)"));
    execute(server(), QStringLiteral("ALTER DATABASE \"%1\" SET standard_conforming_strings = off; "
                                     "ALTER DATABASE \"%1\" SET DateStyle = 'SQL, DMY'; "
                                     "ALTER DATABASE \"%1\" SET client_encoding = 'LATIN1'; "
                                     "ALTER DATABASE \"%1\" SET lock_timeout = 0")
                          .arg(databaseName()));
    reconnect();
    const struct {
        const char* setting;
        const char* expected;
    } settings[] = {
        {"standard_conforming_strings", "on"},
        {"DateStyle", "ISO, MDY"},
        {"client_encoding", "UTF8"},
        {"lock_timeout", "5s"},
    };
    for (const auto& each : settings) {
        EXPECT_EQ(kindAndText(value(QStringLiteral("SELECT current_setting('%1') AS v").arg(each.setting))),
                  std::string("Text ") + each.expected);
    }
    // With the driver's ISO date style, a date still reads as a date-time at midnight rather than
    // as text in the SQL style.
    EXPECT_EQ(kindAndText(value(QStringLiteral("SELECT '2024-01-05'::date AS v"))),
              kindAndText(QDateTime(QDate(2024, 1, 5), QTime(0, 0))));
    // With standard_conforming_strings off, a backslash could escape the closing quote. The stored
    // row must equal the whole text, which shows that it stayed inside one literal.
    const QString hostile = QStringLiteral("x\\'); DROP TABLE victim; --");
    execute(QStringLiteral("INSERT INTO `victim` (`note`) VALUES (%1)")
                .arg(RVDataModeller::quotedStringForObject(hostile, QStringLiteral("PostgreSQL"))));
    EXPECT_THAT(column(rows(QStringLiteral("SELECT `note` FROM `victim`")), "note"),
                ElementsAre(hostile.toStdString()));
}

// holder's open transaction keeps a lock on the row, so the update waits for the driver's lock
// timeout and then fails.
TEST_F(PostgreSQLDriverTest, BlockedWriteFailsAfterTheLockTimeout)
{
    execute(QStringLiteral("CREATE TABLE `t` (`id` integer); INSERT INTO `t` VALUES (1)"));
    const std::unique_ptr<RVDatabase> holder = connect(databaseName());
    ASSERT_NE(holder, nullptr);
    execute(*holder, QStringLiteral("BEGIN; UPDATE `t` SET `id` = 2"));
    QElapsedTimer waited;
    waited.start();
    QString error;
    database().executeQuery(QStringLiteral("UPDATE `t` SET `id` = 3"), &error);
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("PostgreSQL error: ERROR:  canceling statement due to lock timeout\n")))
        << error.toStdString();
    // The wait is allowed to be up to 100 ms shorter than the timeout, and must be less than 5 s
    // longer.
    EXPECT_GE(waited.elapsed(), RVDatabasePostgreSQL::lockTimeoutMilliseconds - 100);
    EXPECT_LT(waited.elapsed(), RVDatabasePostgreSQL::lockTimeoutMilliseconds + 5000);
    // Releases the lock held by holder's transaction.
    execute(*holder, QStringLiteral("ROLLBACK"));
}

// --- Catalogue --------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, SchemaInMySQLVocabulary)
{
    // Each column type checks one translation into MySQL names. The expected rows show serial as
    // integer with an empty default, char as varchar, double precision as double, bytea as blob
    // and both timestamps as timestamp. Decimal shows its precision and scale as a length.
    execute(QStringLiteral("CREATE TABLE `act_sample` ("
                           "`id` serial PRIMARY KEY, "
                           "`code` varchar(20) NOT NULL DEFAULT 'abc' UNIQUE, "
                           "`letter` char(1), "
                           "`title` varchar(40), "
                           "`note` text, "
                           "`amount` decimal(38,18) DEFAULT 0, "
                           "`rate` double precision, "
                           "`logo` bytea, "
                           "`created` timestamp DEFAULT CURRENT_TIMESTAMP, "
                           "`stamped` timestamp with time zone, "
                           "`day` date DEFAULT '2001-01-01', "
                           "`flag` boolean DEFAULT true, "
                           "`quantity` integer DEFAULT -1); "
                           "CREATE INDEX `a_title` ON `act_sample` (`title`)"));
    // Key is PRI for the primary key, UNI for a unique column and MUL for a column in a plain
    // index.
    const char* const expected[][6] = {
        // Field, Type, Length, Null, Default, Key
        {"id", "integer", "", "NO", "", "PRI"},
        {"code", "varchar", "20", "NO", "abc", "UNI"},
        {"letter", "varchar", "1", "YES", "", ""},
        {"title", "varchar", "40", "YES", "", "MUL"},
        {"note", "text", "", "YES", "", ""},
        {"amount", "decimal", "38,18", "YES", "0", ""},
        {"rate", "double", "", "YES", "", ""},
        {"logo", "blob", "", "YES", "", ""},
        {"created", "timestamp", "", "YES", "CURRENT_TIMESTAMP", ""},
        {"stamped", "timestamp", "", "YES", "", ""},
        {"day", "date", "", "YES", "2001-01-01", ""},
        {"flag", "boolean", "", "YES", "true", ""},
        {"quantity", "integer", "", "YES", "-1", ""},
    };
    // allKeys() must list these keys in this order.
    const QStringList keys{"Field", "Type", "Length", "Null", "Default", "Key"};
    const std::optional<Array> schema =
        database().fieldStructureArrayForDatabase(databaseName(), "act_sample");
    ASSERT_TRUE(schema.has_value());
    ASSERT_EQ(schema->count(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < schema->count(); ++i) {
        const Record description = schema->recordAt(i);
        EXPECT_EQ(description.allKeys(), keys);
        for (qsizetype k = 0; k < keys.count(); ++k)
            EXPECT_EQ(description.objectForKey(keys[k]).toString(), QString::fromUtf8(expected[i][k]))
                << expected[i][0] << " " << keys[k].toStdString();
    }
    // An unknown table gives an empty list, not a missing result.
    const std::optional<Array> missing =
        database().fieldStructureArrayForDatabase(databaseName(), "no_such_table");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->count(), 0);
}

// Every column of a composite primary key is "PRI", also where another index
// whose name sorts first holds it.
TEST_F(PostgreSQLDriverTest, EveryPrimaryKeyColumnIsPrimary)
{
    // The index a_key_account sorts before the primary key's index and holds vouKey, yet vouKey
    // must still read as PRI; account, held only by that index, reads MUL.
    execute(QStringLiteral("CREATE TABLE `lines` (`vouKey` integer, `seq` integer, `account` varchar(20), "
                           "PRIMARY KEY (`vouKey`, `seq`)); "
                           "CREATE INDEX `a_key_account` ON `lines` (`vouKey`, `account`)"));
    const std::optional<Array> schema = database().fieldStructureArrayForDatabase(databaseName(), "lines");
    ASSERT_TRUE(schema.has_value());
    EXPECT_THAT(column(schema, "Key"), ElementsAre("PRI", "PRI", "MUL"));
}

TEST_F(PostgreSQLDriverTest, CatalogueListings)
{
    execute(
        QStringLiteral("CREATE TABLE `b_table` (`id` integer PRIMARY KEY, `code` varchar(4), `name` text); "
                       "CREATE UNIQUE INDEX `b_code_name` ON `b_table` (`code`, `name`); "
                       "CREATE TABLE `a_table` (`id` integer)"));
    // Tables are listed in name order, and another database name lists none.
    EXPECT_THAT(column(database().listTablesForDatabase(databaseName()), "table"),
                ElementsAre("a_table", "b_table"));
    EXPECT_EQ(database().listTablesForDatabase(QStringLiteral("other"))->count(), 0);

    // With an empty name, the listing still holds this database's indexes. There is one row per
    // indexed column, numbered by seq_in_index, and b_code_name comes before b_table_pkey. The
    // primary key also counts as unique. a_table has no index, so it does not appear.
    const std::optional<Array> indexes = database().indexArrayForDatabase(QString());
    ASSERT_TRUE(indexes.has_value());
    Texts described;
    for (const Value& index : *indexes) {
        QStringList fields;
        for (const QString& key : index.record())
            fields.append(key + QLatin1Char('=') + index.record().objectForKey(key).toString());
        described.push_back(fields.join(QLatin1Char(' ')).toStdString());
    }
    EXPECT_THAT(described, ElementsAre("table_name=b_table column_name=code unique_key=Y primary_key=N "
                                       "index_name=b_code_name seq_in_index=1",
                                       "table_name=b_table column_name=name unique_key=Y primary_key=N "
                                       "index_name=b_code_name seq_in_index=2",
                                       "table_name=b_table column_name=id unique_key=Y primary_key=Y "
                                       "index_name=b_table_pkey seq_in_index=1"));

    // The database listing leaves out the server's own postgres and template1 databases, and the
    // version is read as major.minor.
    EXPECT_THAT(column(database().listUsers(), "userID"), Contains(parameters().user.toStdString()));
    const Texts databases = column(database().listDatabases(), "Database");
    EXPECT_THAT(databases, Contains(databaseName().toStdString()));
    EXPECT_THAT(databases, Not(Contains("postgres")));
    EXPECT_THAT(databases, Not(Contains("template1")));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(database().databaseVersion()).hasMatch())
        << database().databaseVersion().toStdString();
}

TEST_F(PostgreSQLDriverTest, CreatesAndDropsADatabaseWhoseNameHoldsQuotes)
{
    // The name holds a double quote and a backquote, and is created with UTF8 encoding and C
    // collation.
    const QString name = TestServers::uniqueDatabaseName() + QStringLiteral("_\"q`");
    QString error;
    ASSERT_TRUE(server().createDatabase(name, &error)) << error.toStdString();
    EXPECT_THAT(column(server().listDatabases(), "Database"), Contains(name.toStdString()));
    EXPECT_EQ(kindAndText(
                  value(QStringLiteral("SELECT pg_encoding_to_char(encoding) || ' ' || datcollate AS v "
                                       "FROM pg_database WHERE datname = %1")
                            .arg(RVDataModeller::quotedStringForObject(name, QStringLiteral("PostgreSQL"))))),
              "Text UTF8 C");
    EXPECT_TRUE(server().dropDatabase(name, &error)) << error.toStdString();
    EXPECT_THAT(column(server().listDatabases(), "Database"), Not(Contains(name.toStdString())));
    // Dropping the same database again fails. In the error, the server names the database as it
    // stands, while the statement shows its double quote doubled.
    EXPECT_FALSE(server().dropDatabase(name, &error));
    EXPECT_EQ(error.toStdString(),
              QStringLiteral("PostgreSQL error: ERROR:  database \"%1\" does not exist\n\n"
                             "SQL statement: DROP DATABASE \"%2\"\n\n")
                  .arg(name, QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")))
                  .toStdString());
}

} // namespace
