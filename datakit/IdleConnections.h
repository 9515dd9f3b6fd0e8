#pragma once

#include "datakit/RVDatabase.h"
#include "datakit/RVDatabaseRegistry.h"

#include <QString>

#include <chrono>
#include <memory>

// The server connections that a modeller's operation ended cleanly, kept
// for the next modeller of the same book and login. The application makes a
// modeller for every operation, and a new server session costs far more
// than the statements of a save (on PostgreSQL a password exchange and a new
// server process); a kept one is handed out instead of opening another.
//
// Rules:
// - A connection is kept only when its driver says it may serve another
//   operation (RVDatabase::isReusable: sound, outside any transaction, set up
//   as a new one would be now); any other is closed at once. The same check
//   runs again before a kept one is handed out, so a session that the server
//   ended while it was idle is closed, and a new connection is opened instead.
// - A kept connection is handed out only for exactly what it was made for:
//   the same connector (the driver as registered now) and the same identity,
//   every value it was made from (driver, host, port, socket, database, user,
//   and the password as its digest). Switching books or credentials never
//   reaches an old one.
// - At most maximumPerIdentity are kept per identity; each is closed after
//   maximumIdle unused, and all at the exit of the process.
// - A process forked from this one never uses, nor closes, the connections
//   it inherited: they belong to the parent's sessions.
//
// Thread-safe; a connection is used by one modeller at a time, taken out of
// the set while it is.
class IdleConnections {
public:
    using Connector = RVDatabaseRegistry::Connector;

    static constexpr int maximumPerIdentity = 8;
    static constexpr std::chrono::seconds maximumIdle{60};

    // A kept connection made by `connector` for `identity` that its driver
    // still finds fit, taken out of the set; nullptr when there is none.
    // Kept ones found unfit on the way are closed.
    static std::unique_ptr<RVDatabase> take(Connector connector, const QString& identity);
    // Keeps the connection of an operation that ended, when its driver finds
    // it fit for another and fewer than maximumPerIdentity are kept for the
    // identity; closes it otherwise.
    static void keep(Connector connector, const QString& identity, std::unique_ptr<RVDatabase> connection);
    // Closes every kept connection, of every identity: a server refuses to
    // drop a database while a session is connected to it, and a kept
    // connection may have named the same server otherwise (an alias of the
    // host, a port left to the environment).
    static void closeAll();
};
