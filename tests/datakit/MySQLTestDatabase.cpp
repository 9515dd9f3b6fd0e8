/*
 * Each test gets a freshly created, uniquely named database on the test server. SetUp connects to
 * the server without a database, creates the new database through that connection, and then opens
 * a second driver on it. TearDown closes that driver and drops the database through the server
 * connection. The helpers run statements and queries that must succeed, recording any failure
 * without stopping the test, and describe() pairs a value's kind with its text.
 */
#include "MySQLTestDatabase.h"

#include "datakit/RVDatabaseMySQL.h"

using quor::test::TestServers;

void MySQLTestDatabase::SetUp()
{
    // The macro skips or fails the test and returns when no server is set up; parameters_ must be
    // stored before connect(), which reads it.
    QUOR_SERVER_OR_SKIP(server, mysql);
    parameters_ = server;
    server_ = connect(QString());
    ASSERT_NE(server_, nullptr);
    databaseName_ = TestServers::uniqueDatabaseName();
    QString error;
    ASSERT_TRUE(server_->createDatabase(databaseName_, &error)) << error.toStdString();
    database_ = connect(databaseName_);
    ASSERT_NE(database_, nullptr);
}

void MySQLTestDatabase::TearDown()
{
    // The test's own connection is closed first, so the database being dropped no longer has it
    // open.
    database_.reset();
    // server_ is null when SetUp returned early, and then there is nothing to drop.
    if (server_)
        server_->dropDatabase(databaseName_, nullptr);
}

std::unique_ptr<RVDatabase> MySQLTestDatabase::connect(const QString& database) const
{
    return RVDatabaseMySQL::connectionWithURL(parameters_.host, database, parameters_.user, parameters_.password,
                                              QString::number(parameters_.port), QString());
}

void MySQLTestDatabase::recreateWithCharacterSet(const QString& characterSet)
{
    // The old connection is closed before the drop, and a new one opens on the recreated database.
    database_.reset();
    execute(server(), QStringLiteral("DROP DATABASE `%1`; CREATE DATABASE `%1` DEFAULT CHARACTER SET %2")
                          .arg(databaseName_, characterSet));
    database_ = connect(databaseName_);
    ASSERT_NE(database_, nullptr);
}

void MySQLTestDatabase::execute(const QString& sql)
{
    execute(database(), sql);
}

void MySQLTestDatabase::execute(RVDatabase& on, const QString& sql)
{
    QString error;
    on.executeQuery(sql, &error);
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
}

Array MySQLTestDatabase::rows(const QString& sql)
{
    QString error;
    const std::unique_ptr<RVResultSet> result = database().executeQuery(sql, &error);
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
    if (!result) {
        ADD_FAILURE() << "no rows from " << sql.toStdString();
        return Array();
    }
    return result->resultAsArrayOfDict();
}

std::string describe(const Value& value)
{
    // Indexed by the numeric value of kind(), so the order must follow the order of Value's kinds.
    static const char* const kinds[] = {"None",     "Null", "Text", "Decimal", "Integer",
                                        "Unsigned", "Date", "Data", "Record",  "Array"};
    // Dates to the millisecond, which their plain text leaves out.
    const QString text = value.isDate() ? value.date().toString(Qt::ISODateWithMs) : value.toString();
    return std::string(kinds[static_cast<int>(value.kind())]) + ' ' + text.toStdString();
}
