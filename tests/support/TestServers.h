#pragma once

#include <QString>

#include <optional>

namespace quor::test {

// Connection parameters of the throwaway servers that scripts/test-servers
// starts and exports as QUOR_TEST_MYSQL_* and QUOR_TEST_PGSQL_*.
struct ServerParameters {
    QString host;
    int port = 0;
    QString user;
    QString password;
};

class TestServers {
public:
    static std::optional<ServerParameters> mysql();
    static std::optional<ServerParameters> postgresql();
    // QUOR_REQUIRE_SERVERS=1: a missing server fails the test instead of
    // skipping it, so that CI never silently leaves out a back end.
    static bool required();
    // A database name no other test uses ("quor_t_<pid>_<n>").
    static QString uniqueDatabaseName();
};

} // namespace quor::test

// Declares `var` holding the server's parameters, or skips (fails when servers
// are required) the current test when the server is not available.
#define QUOR_SERVER_OR_SKIP(var, which)                                                     \
    const auto var##Optional = ::quor::test::TestServers::which();                           \
    if (!var##Optional) {                                                                   \
        if (::quor::test::TestServers::required())                                          \
            FAIL() << "test server " #which " required but QUOR_TEST_* is not set";          \
        GTEST_SKIP() << "test server " #which " not started (scripts/test-servers start)";  \
    }                                                                                       \
    const ::quor::test::ServerParameters& var = *var##Optional
