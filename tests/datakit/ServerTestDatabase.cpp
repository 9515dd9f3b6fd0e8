/*
 * Gives each test a database of its own on a MySQL or PostgreSQL test server. SetUp picks the
 * server by driver name, opens a server connection with no database, creates a uniquely named
 * database through it, then opens a second connection to that database. TearDown closes the
 * database connection first and then drops the database through the server connection. The query
 * helpers record failures through gtest and return empty results, so one bad statement does not
 * end the test.
 */
#include "ServerTestDatabase.h"

#include "datakit/RVDatabaseRegistry.h"

using quor::test::TestServers;

void ServerTestDatabase::SetUp()
{
    // Any driver name other than "MySQL" gets the PostgreSQL server parameters.
    const std::optional<quor::test::ServerParameters> server =
        driver_ == QLatin1String("MySQL") ? TestServers::mysql() : TestServers::postgresql();
    if (!server) {
        // FAIL returns from SetUp, so a required but missing server ends the test as a failure and
        // never reaches the skip.
        if (TestServers::required())
            FAIL() << "test server for " << driver_.toStdString() << " required but QUOR_TEST_* is not set";
        GTEST_SKIP() << "test server for " << driver_.toStdString() << " not started (scripts/test-servers start)";
    }
    // Set before the first connect, which reads host, port, user and password from it.
    parameters_ = *server;
    // An empty database name gives the server-level connection that can create and drop databases.
    server_ = connect(QString());
    ASSERT_NE(server_, nullptr);
    // A unique name per test keeps tests from seeing each other's tables.
    databaseName_ = TestServers::uniqueDatabaseName();
    QString error;
    ASSERT_TRUE(server_->createDatabase(databaseName_, &error)) << error.toStdString();
    reconnect();
}

void ServerTestDatabase::TearDown()
{
    // Closed before the drop, since PostgreSQL will not drop a database while a session is
    // connected to it.
    database_.reset();
    // server_ is null when SetUp skipped or failed before connecting; an error from the drop is
    // ignored.
    if (server_)
        server_->dropDatabase(databaseName_, nullptr);
}

std::unique_ptr<RVDatabase> ServerTestDatabase::connect(const QString& database) const
{
    return connect(database, parameters_.user, parameters_.password);
}

std::unique_ptr<RVDatabase> ServerTestDatabase::connect(const QString& database, const QString& user,
                                                        const QString& password) const
{
    // Each call builds a new, separately owned connection through the driver's registered
    // connector, with the port passed as text.
    return RVDatabaseRegistry::connectorForDriver(driver_)(parameters_.host, database, user, password,
                                                           QString::number(parameters_.port), QString(), nullptr);
}

void ServerTestDatabase::reconnect()
{
    // The old connection is released before the new one opens, so the fixture never holds two
    // sessions on the database.
    database_.reset();
    database_ = connect(databaseName_);
    ASSERT_NE(database_, nullptr);
}

void ServerTestDatabase::execute(const QString& sql)
{
    execute(database(), sql);
}

void ServerTestDatabase::execute(RVDatabase& on, const QString& sql)
{
    QString error;
    on.executeQuery(sql, &error);
    // Comparing the error text with "" makes gtest print the driver's message along with the
    // statement.
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
}

Array ServerTestDatabase::rows(const QString& sql)
{
    QString error;
    const std::unique_ptr<RVResultSet> result = database().executeQuery(sql, &error);
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
    // A null result set counts as a failure even when the error text is empty.
    if (!result) {
        ADD_FAILURE() << "no rows from " << sql.toStdString();
        return Array();
    }
    return result->resultAsArrayOfDict();
}

Value ServerTestDatabase::value(const QString& sql)
{
    const Array found = rows(sql);
    // Zero rows and several rows both fail; a query returning 2 rows reports "2 rows from ..." and
    // yields an empty Value.
    if (found.count() != 1) {
        ADD_FAILURE() << found.count() << " rows from " << sql.toStdString();
        return Value();
    }
    // The query must name its column v, as in SELECT 1 AS v.
    return found.recordAt(0).objectForKey(QStringLiteral("v"));
}

std::string kindAndText(const Value& value)
{
    // Indexed by the numeric kind, so the order of these names must follow the order of Value's
    // kinds.
    static const char* const kinds[] = {"None",     "Null", "Text", "Decimal", "Integer",
                                        "Unsigned", "Date", "Data", "Record",  "Array"};
    // Dates to the millisecond, which their plain text leaves out.
    const QString text = value.isDate() ? value.date().toString(Qt::ISODateWithMs) : value.toString();
    return std::string(kinds[static_cast<int>(value.kind())]) + ' ' + text.toStdString();
}
