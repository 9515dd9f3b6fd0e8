/*
 * Reads each test server's parameters from environment variables under a prefix, and names
 * databases after the process id and a per-process atomic counter.
 */
#include "TestServers.h"

#include <QAtomicInt>
#include <QCoreApplication>

namespace quor::test {

namespace {

std::optional<ServerParameters> fromEnvironment(const char* prefix)
{
    const auto value = [prefix](const char* name) {
        return qEnvironmentVariable((QByteArray(prefix) + name).constData());
    };
    ServerParameters server{value("HOST"), value("PORT").toInt(), value("USER"), value("PASSWORD")};
    // A port that is not a number parses as 0 and so counts as missing; the password may be empty.
    if (server.host.isEmpty() || server.port == 0 || server.user.isEmpty())
        return std::nullopt;
    return server;
}

} // namespace

std::optional<ServerParameters> TestServers::mysql()
{
    return fromEnvironment("QUOR_TEST_MYSQL_");
}

std::optional<ServerParameters> TestServers::postgresql()
{
    return fromEnvironment("QUOR_TEST_PGSQL_");
}

bool TestServers::required()
{
    return qEnvironmentVariable("QUOR_REQUIRE_SERVERS") == QLatin1String("1");
}

QString TestServers::uniqueDatabaseName()
{
    static QAtomicInt counter;
    return QStringLiteral("quor_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
}

} // namespace quor::test
