#pragma once

#include "support/TestServers.h"

#include <QString>

#include <memory>

namespace quor::test {

// A MariaDB or PostgreSQL server of the test process's own, made from the
// same server programs that scripts/test-servers runs, on a free port of
// 127.0.0.1 and a data folder of its own: for the tests that stop a server
// and start it again, which must never stop the servers other tests share.
// Its login is a user with every right on the server, as on the shared ones.
//
// One per back end per process, made on first use (a new server takes some
// seconds) and stopped, its folder removed, when the process ends; a test
// that stopped it starts it again before it ends. Each server runs as a
// child of the test process that goes with it, should the process die.
// Needs root (PostgreSQL runs as the user postgres), as scripts/test-servers
// does.
class PrivateServer {
public:
    // The server of a back end ("MySQL", "PostgreSQL"), running; nullptr with
    // *problem saying why when it cannot be made.
    static PrivateServer* of(const QString& databaseType, QString* problem);

    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    QString databaseType() const { return databaseType_; }
    const ServerParameters& parameters() const { return parameters_; }
    bool isRunning() const { return pid_ > 0; }

    // Shuts the server down as its administrator does (MariaDB on SIGTERM,
    // PostgreSQL's fast shutdown: every session is ended) and waits until
    // the process has ended.
    bool stop(QString* problem = nullptr);
    // Starts it again on the same port and data, and waits until it accepts
    // its user's logins.
    bool start(QString* problem = nullptr);

private:
    explicit PrivateServer(const QString& databaseType);
    bool create(QString* problem);
    bool createMariaDB(QString* problem);
    bool createPostgreSQL(QString* problem);
    bool launch(QString* problem);
    bool waitUntilAccepting(const QString& user, const QString& password, QString* problem) const;

    QString databaseType_;
    ServerParameters parameters_;
    QString folder_;
    QString postgresPassword_;
    qint64 pid_ = 0;
};

} // namespace quor::test

// Declares `var`, the running private server of the back end, or skips the
// current test when it cannot be made (fails instead when servers are
// required).
#define QUOR_PRIVATE_SERVER_OR_SKIP(var, databaseType)                                                       \
    QString var##Problem;                                                                                    \
    ::quor::test::PrivateServer* const var = ::quor::test::PrivateServer::of(databaseType, &var##Problem);   \
    if (!var) {                                                                                              \
        if (::quor::test::TestServers::required())                                                           \
            FAIL() << var##Problem.toStdString();                                                            \
        GTEST_SKIP() << var##Problem.toStdString();                                                          \
    }
