// The throwaway servers answer through their own C client libraries.

#include "support/TestServers.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mysql.h>

#include <memory>

TEST(ServerConnection, MariaDbAnswersAQuery)
{
    QUOR_SERVER_OR_SKIP(server, mysql);
    // mysql_close is attached as the deleter, so the handle is closed even when a fatal ASSERT
    // returns from the test early.
    std::unique_ptr<MYSQL, decltype(&mysql_close)> connection(mysql_init(nullptr), &mysql_close);
    // Forcing TCP makes the client connect to the given host and port. Otherwise a host of
    // "localhost" would make the MySQL client library use a local socket.
    unsigned int protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(connection.get(), MYSQL_OPT_PROTOCOL, &protocol);
    // No default database is selected, the default socket path is used, and no client flags are
    // set.
    ASSERT_NE(mysql_real_connect(connection.get(), server.host.toUtf8().constData(),
                                 server.user.toUtf8().constData(), server.password.toUtf8().constData(),
                                 nullptr, server.port, nullptr, 0),
              nullptr)
        << mysql_error(connection.get());
    // The query needs no table, so it works on a fresh, empty server. mysql_query returns 0 on
    // success.
    ASSERT_EQ(mysql_query(connection.get(), "SELECT 6 * 7"), 0) << mysql_error(connection.get());
    // mysql_store_result reads the whole result into memory. It gives null if the statement
    // returned no rows or reading failed.
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(connection.get()),
                                                                   &mysql_free_result);
    ASSERT_NE(result, nullptr);
    MYSQL_ROW row = mysql_fetch_row(result.get());
    ASSERT_NE(row, nullptr);
    // Values arrive as text, so 6 * 7 is compared as the string "42".
    EXPECT_STREQ(row[0], "42");
}

TEST(ServerConnection, PostgreSqlAnswersAQuery)
{
    QUOR_SERVER_OR_SKIP(server, postgresql);
    // The two-string overload of arg fills %3 and %4 in a single call.
    const QByteArray conninfo = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=postgres")
                                    .arg(server.host)
                                    .arg(server.port)
                                    .arg(server.user, server.password)
                                    .toUtf8();
    // PQconnectdb hands back a connection object even when connecting fails, so its status is
    // checked and PQfinish still releases it.
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(conninfo.constData()), &PQfinish);
    ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), "SELECT 6 * 7"), &PQclear);
    ASSERT_EQ(PQresultStatus(result.get()), PGRES_TUPLES_OK) << PQerrorMessage(connection.get());
    // PQgetvalue returns the value of row 0, column 0 in text form.
    EXPECT_STREQ(PQgetvalue(result.get(), 0, 0), "42");
}
