#pragma once

#include "support/TestBook.h"

#include "datakit/RVDatabase.h"

namespace quor::test {

// What a test server tells of the sessions on a test book, and what an
// administrator does to them: for the tests of two users at once and of
// connections lost. Server back ends only ("MySQL", "PostgreSQL").
class ServerSessions {
public:
    // The server's number of the session a connection runs in (MySQL's
    // CONNECTION_ID(), PostgreSQL's backend pid); 0 when it cannot be read.
    static qint64 sessionOf(RVDatabase& connection);
    // Ends the session from a connection to the book's server, as an
    // administrator does (KILL CONNECTION, pg_terminate_backend), and waits
    // until the server has let it go. False when that failed.
    static bool end(const TestBook& book, qint64 session);
    // Waits (a minute at most) until some session on the book waits for a
    // lock another one holds; false when none did.
    static bool waitForALockWait(const TestBook& book);
};

} // namespace quor::test
