// A server connection whose operation ended cleanly serves the next modeller
// of the same book and login instead of a new login; one left in a
// transaction, ended by the server, changed in its session or set up
// otherwise than a new one would be now is closed instead.

#include "datakit/IdleConnections.h"
#include "DataKitTestSupport.h"
#include "datakit/RVDatabasePostgreSQL.h"
#include "platform/core/UserDefaults.h"
#include "support/PrivateServer.h"
#include "support/ServerSessions.h"
#include "support/TestBook.h"

#include <QMutex>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

using quor::test::FixedTimeZone;
using quor::test::ServerSessions;
using quor::test::SettingRemover;
using quor::test::TestBook;

qint64 sessionOf(RVDataModeller& modeller)
{
    return ServerSessions::sessionOf(modeller.connection());
}

// The session of a new modeller of the book, which is let go at once.
qint64 sessionLetGo(const TestBook& book)
{
    const std::shared_ptr<RVDataModeller> modeller = book.newModeller();
    return modeller ? sessionOf(*modeller) : 0;
}

QStringList currencies(RVDataModeller& modeller)
{
    QStringList codes;
    for (const Value& row :
         modeller.lookup(QStringLiteral("SELECT `currencyCode` FROM act_currency ORDER BY `currencyCode`"))
             .value_or(Array()))
        codes.append(row.record().objectForKey(QStringLiteral("currencyCode")).text());
    return codes;
}

QString addCurrency(const QString& code)
{
    return QStringLiteral("INSERT INTO act_currency (`currencyCode`) VALUES ('%1')").arg(code);
}

class KeptConnections : public ::testing::TestWithParam<const char*> {};

// However an operation ended, the next modeller starts outside any
// transaction: what the operation left uncommitted is gone, and what the
// next one writes is committed at once, as another user sees. Only a
// connection that still holds a transaction, or whose session a statement
// changed, is closed instead of serving again.
TEST_P(KeptConnections, ServeTheNextModellerOnlyOutsideAnyTransaction)
{
    struct Case {
        const char* operation;
        std::function<void(RVDataModeller&)> run;
        bool goesOn;
        QStringList committed;
    };
    const Case cases[] = {
        {"a committed save",
         [](RVDataModeller& modeller) {
             RVTransactionGuard transaction(modeller);
             modeller.execute(addCurrency(QStringLiteral("AAA")));
             EXPECT_TRUE(transaction.commit()) << transaction.error().toStdString();
         },
         true,
         {"AAA"}},
        {"a save rolled back",
         [](RVDataModeller& modeller) {
             RVTransactionGuard transaction(modeller);
             modeller.execute(addCurrency(QStringLiteral("BBB")));
             EXPECT_TRUE(transaction.rollback());
         },
         true,
         {}},
        {"a save failed on a statement",
         [](RVDataModeller& modeller) {
             RVTransactionGuard transaction(modeller);
             modeller.execute(addCurrency(QStringLiteral("CCC")));
             EXPECT_FALSE(modeller.execute(addCurrency(QStringLiteral("CCC")), nullptr));
             EXPECT_FALSE(transaction.commit());
         },
         true,
         {}},
        {"a transaction its modeller was let go in",
         [](RVDataModeller& modeller) {
             EXPECT_TRUE(modeller.beginTransaction());
             modeller.execute(addCurrency(QStringLiteral("DDD")));
         },
         true,
         {}},
        {"a transaction begun on the driver itself",
         [](RVDataModeller& modeller) {
             modeller.connection().executeQuery(modeller.connection().beginTransactionStatement());
             modeller.connection().executeQuery(addCurrency(QStringLiteral("EEE")));
         },
         false,
         {}},
        {"a session setting changed",
         [](RVDataModeller& modeller) {
             EXPECT_TRUE(modeller.execute(QStringLiteral("SET NAMES 'utf8'"), nullptr));
         },
         false,
         {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.operation);
        QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
        const std::shared_ptr<RVDataModeller> otherUser = book->newModeller();
        qint64 session = 0;
        {
            const std::shared_ptr<RVDataModeller> first = book->newModeller();
            session = sessionOf(*first);
            each.run(*first);
        }
        const std::shared_ptr<RVDataModeller> next = book->newModeller();
        EXPECT_EQ(sessionOf(*next) == session, each.goesOn);
        EXPECT_EQ(currencies(*otherUser), each.committed);

        EXPECT_TRUE(next->execute(addCurrency(QStringLiteral("ZZZ")), nullptr));
        EXPECT_EQ(currencies(*otherUser), each.committed + QStringList{"ZZZ"});
    }
}

// A session the server ended, while a modeller held it or while it was
// kept, never serves again: the next save runs on a new one and is saved.
TEST_P(KeptConnections, AreNotHandedOutOnceTheServerEndedTheirSession)
{
    for (const bool whileKept : {false, true}) {
        SCOPED_TRACE(whileKept ? "ended while kept" : "ended while in use");
        QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
        qint64 ended = 0;
        {
            const std::shared_ptr<RVDataModeller> first = book->newModeller();
            ended = sessionOf(*first);
            if (!whileKept) {
                ASSERT_TRUE(ServerSessions::end(*book, ended));
            }
        }
        if (whileKept) {
            ASSERT_TRUE(ServerSessions::end(*book, ended));
        }

        const std::shared_ptr<RVDataModeller> next = book->newModeller();
        const qint64 session = sessionOf(*next);
        EXPECT_NE(session, 0);
        EXPECT_NE(session, ended);
        RVTransactionGuard transaction(*next);
        EXPECT_TRUE(next->execute(addCurrency(QStringLiteral("AAA")), nullptr));
        EXPECT_TRUE(transaction.commit()) << transaction.error().toStdString();
        EXPECT_EQ(currencies(book->modeller()), QStringList{"AAA"});
    }
}

// A server that stopped and started again ended every session kept for its
// books: the next modeller runs on a new one, and its save is saved. (The
// server is the test's own: the shared ones are never stopped.)
TEST_P(KeptConnections, AreNotHandedOutOnceTheServerRestarted)
{
    QUOR_PRIVATE_SERVER_OR_SKIP(server, QString::fromLatin1(GetParam()));
    QString problem;
    const std::unique_ptr<TestBook> book = TestBook::create(GetParam(), server->parameters(), &problem);
    ASSERT_TRUE(book) << problem.toStdString();
    const qint64 kept = sessionLetGo(*book);
    ASSERT_NE(kept, 0);
    ASSERT_TRUE(server->stop());
    ASSERT_TRUE(server->start(&problem)) << problem.toStdString();

    const std::shared_ptr<RVDataModeller> next = book->newModeller();
    ASSERT_TRUE(next);
    RVTransactionGuard transaction(*next);
    QString error;
    EXPECT_TRUE(next->execute(addCurrency(QStringLiteral("AAA")), &error)) << error.toStdString();
    EXPECT_TRUE(transaction.commit()) << transaction.error().toStdString();
    EXPECT_EQ(currencies(*book->newModeller()), QStringList{"AAA"});
}

// A kept connection serves exactly the book and login it was made for: a
// wrong password gets no connection at all, another book a session of its
// own.
TEST_P(KeptConnections, ServeOnlyTheBookAndLoginTheyWereMadeFor)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    QUOR_TEST_BOOK_OR_SKIP(otherBook, GetParam());
    const qint64 kept = sessionLetGo(*book);

    QString error;
    EXPECT_EQ(RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
                  GetParam(), book->url(), book->databaseName(), book->user(), book->password() + "x",
                  book->port(), QString(), &error),
              nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(sessionLetGo(*otherBook), kept);
    EXPECT_EQ(sessionLetGo(*book), kept);
}

// A connection made before the local time zone changed (MySQL: the session
// keeps the offset of its start), or before the role setting changed
// (PostgreSQL), is not what a new one would be: it is closed.
TEST_P(KeptConnections, AreNotHandedOutOnceANewOneWouldBeSetUpOtherwise)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    qint64 kept = 0;
    {
        const FixedTimeZone zone("UTC0");
        kept = sessionLetGo(*book);
    }
    const FixedTimeZone zone("<+08>-8");
    const SettingRemover remover{RVDatabasePostgreSQL::setRolePostgresKey};
    if (QString::fromLatin1(GetParam()) == QLatin1String("PostgreSQL"))
        platform::UserDefaults::standard().setBool(true, RVDatabasePostgreSQL::setRolePostgresKey);
    const qint64 session = sessionLetGo(*book);
    EXPECT_NE(session, 0);
    EXPECT_NE(session, kept);
}

// Of the connections let go at one time, at most maximumPerIdentity are
// kept per book and login; the rest are closed.
TEST_P(KeptConnections, AreKeptUpToTheirBound)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    const int opened = IdleConnections::maximumPerIdentity + 2;
    const auto sessions = [&] {
        std::vector<std::shared_ptr<RVDataModeller>> modellers;
        QSet<qint64> numbers;
        for (int i = 0; i < opened; ++i) {
            modellers.push_back(book->newModeller());
            numbers.insert(sessionOf(*modellers.back()));
        }
        return numbers;
    };
    const QSet<qint64> first = sessions();
    const QSet<qint64> second = sessions();
    EXPECT_EQ(first.size(), opened);
    EXPECT_EQ(second.size(), opened);
    EXPECT_EQ(QSet<qint64>(first).intersect(second).size(), IdleConnections::maximumPerIdentity);
}

// Writers on several threads share the kept connections, and no connection
// ever serves two modellers at once.
TEST_P(KeptConnections, ServeOneModellerAtATimeAcrossThreads)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    constexpr int writers = 4;
    constexpr int savesEach = 25;
    QMutex mutex;
    QSet<qint64> inUse;
    QSet<qint64> seen;
    int sharedAtOnce = 0;
    int failed = 0;
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer)
        threads.emplace_back([&, writer] {
            for (int save = 0; save < savesEach; ++save) {
                const std::shared_ptr<RVDataModeller> modeller = book->newModeller();
                const qint64 session = modeller ? sessionOf(*modeller) : 0;
                {
                    const QMutexLocker locker(&mutex);
                    sharedAtOnce += inUse.contains(session) ? 1 : 0;
                    inUse.insert(session);
                    seen.insert(session);
                }
                RVTransactionGuard transaction(*modeller);
                const bool saved =
                    modeller->execute(addCurrency(QStringLiteral("C%1%2").arg(writer).arg(save)), nullptr) &&
                    transaction.commit();
                const QMutexLocker locker(&mutex);
                inUse.remove(session);
                failed += saved ? 0 : 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(sharedAtOnce, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(seen.contains(0));
    EXPECT_LE(seen.size(), writers);
    EXPECT_EQ(currencies(book->modeller()).size(), writers * savesEach);
}

INSTANTIATE_TEST_SUITE_P(ServerBackEnds, KeptConnections, ::testing::Values("MySQL", "PostgreSQL"),
                         TestBook::databaseTypeName);

} // namespace
