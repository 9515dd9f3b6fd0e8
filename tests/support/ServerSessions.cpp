/*
 * Gives tests the server's view of a book's sessions and an administrator's power over them. It
 * can read the session number a connection runs in, kill a session from a connection outside the
 * book and then wait until the server no longer lists it, and wait until some session of the
 * book's database is blocked on a lock. Both waits poll through waitUntil. Their counts come from
 * one-row queries in which -1 marks a failed query, so a failing poll never ends a wait early.
 */
#include "ServerSessions.h"

#include "datakit/RVResultSet.h"

#include <QElapsedTimer>
#include <QThread>

namespace quor::test {

namespace {

bool isMySQL(const QString& databaseType)
{
    // Any other name is taken as PostgreSQL by the callers below, so only these two server back
    // ends get the right SQL.
    return databaseType == QLatin1String("MySQL");
}

// The first column of a one-row query; -1 when it failed.
qint64 countOn(RVDataModeller& modeller, const QString& sql)
{
    const std::optional<Array> rows = modeller.lookup(sql);
    // A COUNT(*) query always gives exactly one row, so -1 here means the lookup failed; it is
    // kept apart from every real count, including 0.
    return rows && rows->count() == 1 ? rows->recordAt(0).valueAtIndex(0).toInteger() : -1;
}

// The same on the book's own new connection.
qint64 countOn(const TestBook& book, const QString& sql)
{
    // Each call opens a connection of its own rather than using the book's connection; a
    // connection that cannot be made also gives -1.
    const std::shared_ptr<RVDataModeller> modeller = book.newModeller();
    return modeller ? countOn(*modeller, sql) : -1;
}

// Asks `done` every 20 ms for a minute at most.
bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is asked before the first sleep, so one that is already true returns at once;
    // the time limit is checked only after a false answer, which makes about 3000 polls at most.
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

qint64 ServerSessions::sessionOf(RVDatabase& connection)
{
    // The query follows the connection's driver; a null result or a row count other than one gives
    // 0, which callers read as an unknown session.
    const std::unique_ptr<RVResultSet> result = connection.executeQuery(
        isMySQL(connection.driverName()) ? QStringLiteral("SELECT CONNECTION_ID() AS session")
                                         : QStringLiteral("SELECT pg_backend_pid() AS session"));
    if (!result)
        return 0;
    const Array rows = result->resultAsArrayOfDict();
    return rows.count() == 1 ? rows.recordAt(0).valueAtIndex(0).toInteger() : 0;
}

bool ServerSessions::end(const TestBook& book, qint64 session)
{
    // From outside the book, so that neither the kill nor the wait for it
    // takes the ended session itself while it is kept idle for reuse.
    const bool mysql = isMySQL(book.databaseType());
    // With no administrator connection, or a kill statement that fails, a non-fatal failure is
    // recorded with the server's error and nothing is awaited.
    const std::shared_ptr<RVDataModeller> administrator = book.serverModeller();
    QString error;
    if (!administrator ||
        !administrator->execute(mysql ? QStringLiteral("KILL CONNECTION %1").arg(session)
                                      : QStringLiteral("SELECT pg_terminate_backend(%1)").arg(session),
                                &error)) {
        ADD_FAILURE() << "session " << session << " not ended: " << error.toStdString();
        return false;
    }
    // Success is judged by the server's own session list: the wait ends once no row has that
    // session number, and a failing count (-1) keeps it waiting until the minute is up.
    const QString stillThere =
        mysql
            ? QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(session)
            : QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(session);
    return waitUntil([&] { return countOn(*administrator, stillThere) == 0; });
}

bool ServerSessions::waitForALockWait(const TestBook& book)
{
    // Both queries count only sessions on the database the polling connection is on; each poll
    // uses a new connection to the book, so it is that book's database. MySQL joins the InnoDB
    // transactions to the process list to reach the database name.
    const QString waiting =
        isMySQL(book.databaseType())
            ? QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX t "
                             "JOIN information_schema.PROCESSLIST p ON p.ID = t.trx_mysql_thread_id "
                             "WHERE t.trx_state = 'LOCK WAIT' AND p.DB = DATABASE()")
            : QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity "
                             "WHERE datname = current_database() AND wait_event_type = 'Lock'");
    // A count of at least one lock waiter ends the wait; a failed count (-1) does not.
    return waitUntil([&] { return countOn(book, waiting) > 0; });
}

} // namespace quor::test
