// The data modeller: the factory by driver name, execution with its error
// out-parameter, the kind of a column type, and transactions that are all or
// nothing and run again when the back end broke a deadlock.

#include "TempBook.h"

#include "datakit/RVDatabaseRegistry.h"
#include "support/TestBook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

using quor::test::TestBook;

std::string joined(const Record& record)
{
    QStringList texts;
    for (const QString& key : record)
        texts.append(key + QLatin1Char('=') + record.objectForKey(key).toString());
    return texts.join(QLatin1Char(',')).toStdString();
}

TEST(DataModeller, MakesAModellerByDriverName)
{
    TempBook book;
    const auto open = [&](const char* driver) {
        return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            QString::fromLatin1(driver), book.folder(), TempBook::name(), QStringLiteral("someone"),
            QStringLiteral("secret"), QStringLiteral("1"), QStringLiteral("/tmp/socket"));
    };
    const auto modeller = open("SQLite");
    ASSERT_TRUE(modeller);
    EXPECT_EQ(modeller->databaseType().toStdString(), "SQLite");
    EXPECT_EQ(joined(modeller->connectionParameters()),
              "databaseDriver=SQLite,databaseURL=" + book.folder().toStdString()
                  + ",databaseName=Book.sqlite,databaseUser=someone,databaseUserPassword=secret,"
                    "databasePort=1,databaseSocket=/tmp/socket");
    EXPECT_FALSE(open("sqlite"));
    EXPECT_FALSE(open("Oracle"));
    EXPECT_TRUE(RVDatabaseRegistry::driverNames().contains(QStringLiteral("SQLite")));
}

TEST(DataModeller, LeavesTheErrorUntouchedOnSuccessAndFillsItOnFailure)
{
    TempBook book;
    book.execute(QStringLiteral("CREATE TABLE `t` (`id` integer)"));
    QString error = QStringLiteral("set by the caller");
    EXPECT_TRUE(book.modeller().execute(QStringLiteral("INSERT INTO `t` VALUES (1)"), &error));
    EXPECT_FALSE(book.modeller().lookup(QStringLiteral("UPDATE `t` SET `id` = 2"), &error));
    const std::optional<Array> none = book.modeller().lookup(QStringLiteral("SELECT * FROM `t` WHERE `id` = 1"), &error);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count(), 0);
    EXPECT_EQ(error.toStdString(), "set by the caller");

    EXPECT_FALSE(book.modeller().execute(QStringLiteral("DELETE FROM `missing`"), &error));
    EXPECT_EQ(error.toStdString(), "SQLite error: no such table: missing\nSQL statement: DELETE FROM \"missing\"\n\n");
    error.clear();
    EXPECT_FALSE(book.modeller().lookup(QStringLiteral("SELECT * FROM `missing`"), &error));
    EXPECT_EQ(error.toStdString(), "SQLite error: no such table: missing\nSQL statement: SELECT * FROM \"missing\"\n\n");
}

TEST(DataModeller, MapsColumnTypesToValueKinds)
{
    const struct {
        const char* type;
        const char* kind;
    } cases[] = {
        {"VARCHAR", "NSString"},  {"longtext", "NSString"},       {"decimal", "NSDecimalNumber"},
        {"Real", "NSDecimalNumber"}, {"tinyint", "NSNumber"},    {"bool", "NSNumber"},
        {"datetime", "NSDate"},   {"timestamp", "NSDate"},        {"mediumblob", "NSData"},
        {"longblob", "NSString"}, {"double precision", "NSString"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RVDataModeller::mapSQLDataTypeToObjC_Class(QString::fromLatin1(c.type)).toStdString(), c.kind) << c.type;
}

// A book on the back end with a table of one key column.
#define TRANSACTION_BOOK_OR_SKIP(book)                                                              \
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());                                                       \
    book->execute(QStringLiteral("CREATE TABLE `t` (`id` integer PRIMARY KEY)"))

class DataModellerTransaction : public ::testing::TestWithParam<const char*> {
protected:
    static void insert(TestBook& book, int id)
    {
        book.execute(QStringLiteral("INSERT INTO `t` VALUES (%1)").arg(id));
    }
    static std::string ids(TestBook& book)
    {
        QStringList texts;
        for (const Value& row : book.lookup(QStringLiteral("SELECT `id` FROM `t` ORDER BY `id`")))
            texts.append(row.record().objectForKey(QStringLiteral("id")).toString());
        return texts.join(QLatin1Char(',')).toStdString();
    }
};

TEST_P(DataModellerTransaction, AGuardRollsBackUnlessCommitted)
{
    TRANSACTION_BOOK_OR_SKIP(book);
    {
        RVTransactionGuard transaction(book->modeller());
        ASSERT_TRUE(transaction.isOpen()) << transaction.error().toStdString();
        insert(*book, 1);
    }
    EXPECT_EQ(ids(*book), "");
    EXPECT_EQ(book->modeller().transactionDepth(), 0);
    {
        RVTransactionGuard transaction(book->modeller());
        insert(*book, 2);
        EXPECT_TRUE(transaction.commit()) << transaction.error().toStdString();
    }
    EXPECT_EQ(ids(*book), "2");
}

TEST_P(DataModellerTransaction, ANestedTransactionJoinsTheOuterOne)
{
    TRANSACTION_BOOK_OR_SKIP(book);
    RVDataModeller& modeller = book->modeller();
    {
        RVTransactionGuard outer(modeller);
        insert(*book, 1);
        {
            RVTransactionGuard inner(modeller);
            insert(*book, 2);
            EXPECT_TRUE(inner.commit());
            EXPECT_EQ(modeller.transactionDepth(), 1);
        }
        // Only the outermost end decides: the outer guard rolls back both.
    }
    EXPECT_EQ(ids(*book), "");

    // An inner rollback dooms the whole: the outer commit fails and undoes it.
    {
        RVTransactionGuard outer(modeller);
        insert(*book, 3);
        {
            RVTransactionGuard inner(modeller);
            insert(*book, 4);
        }
        insert(*book, 5);
        EXPECT_FALSE(outer.commit());
        EXPECT_EQ(outer.error().toStdString(), "The transaction was rolled back.");
    }
    EXPECT_EQ(ids(*book), "");
    EXPECT_EQ(modeller.transactionDepth(), 0);
}

// A failed statement dooms the transaction on every back end alike, also
// when the caller goes on: nothing of it is written, and the commit says so.
TEST_P(DataModellerTransaction, AFailedStatementDoomsTheTransaction)
{
    TRANSACTION_BOOK_OR_SKIP(book);
    RVDataModeller& modeller = book->modeller();
    const QString failing[] = {QStringLiteral("INSERT INTO `t` VALUES (6)"), QStringLiteral("SELECT * FROM `missing`")};
    for (const QString& statement : failing) {
        SCOPED_TRACE(statement.toStdString());
        {
            RVTransactionGuard transaction(modeller);
            insert(*book, 6);
            QString error;
            EXPECT_FALSE(modeller.lookup(statement, &error));
            EXPECT_FALSE(error.isEmpty());
            modeller.execute(QStringLiteral("INSERT INTO `t` VALUES (7)"));
            EXPECT_FALSE(transaction.commit());
            EXPECT_EQ(transaction.error().toStdString(), "The transaction was rolled back.");
        }
        EXPECT_EQ(ids(*book), "");
    }
    // The next transaction starts afresh.
    RVTransactionGuard transaction(modeller);
    insert(*book, 8);
    EXPECT_TRUE(transaction.commit()) << transaction.error().toStdString();
    EXPECT_EQ(ids(*book), "8");
}

TEST_P(DataModellerTransaction, AModellerThatGoesRollsBackWhatIsOpen)
{
    TRANSACTION_BOOK_OR_SKIP(book);
    {
        const auto modeller = book->newModeller();
        ASSERT_TRUE(modeller->beginTransaction());
        modeller->execute(QStringLiteral("INSERT INTO `t` VALUES (7)"));
    }
    EXPECT_EQ(ids(*book), "");
    QString error;
    EXPECT_FALSE(book->modeller().commitTransaction(&error));
    EXPECT_EQ(error.toStdString(), "No transaction to commit.");
}

// The work commits when it succeeds; when it fails nothing of it stays, and
// the caller gets its reason (a reason of its own when the work gave none).
TEST_P(DataModellerTransaction, RunTransactionCommitsTheWorkOrRollsItBack)
{
    TRANSACTION_BOOK_OR_SKIP(book);
    const struct {
        const char* name;
        bool succeeds;
        const char* reason;
        const char* ids;
        const char* error;
    } cases[] = {
        {"done", true, "", "1", ""},
        {"refused with a reason", false, "refused", "1", "refused"},
        {"refused without one", false, "", "1", "The changes were not written."},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        int attempts = 0;
        QString error;
        bool inDoubt = true;
        const bool done = book->modeller().runTransaction(
            [&](QString* failure) {
                ++attempts;
                insert(*book, id);
                *failure = QString::fromLatin1(c.reason);
                return c.succeeds;
            },
            &error, &inDoubt);
        EXPECT_EQ(done, c.succeeds);
        EXPECT_EQ(attempts, 1);
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_EQ(ids(*book), c.ids);
        EXPECT_EQ(book->modeller().transactionDepth(), 0);
        // A failure before the COMMIT statement leaves no doubt.
        EXPECT_TRUE(c.succeeds || !inDoubt);
    }
}

// Inside an open transaction the work joins it: its failure ends the outer
// transaction too, and it never runs again there.
TEST_P(DataModellerTransaction, RunTransactionInsideAnOuterOneJoinsIt)
{
    TRANSACTION_BOOK_OR_SKIP(book);
    RVDataModeller& modeller = book->modeller();
    RVTransactionGuard outer(modeller);
    insert(*book, 1);
    int attempts = 0;
    QString error;
    EXPECT_FALSE(modeller.runTransaction(
        [&](QString* failure) {
            ++attempts;
            insert(*book, 2);
            *failure = QStringLiteral("refused");
            return false;
        },
        &error));
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(error.toStdString(), "refused");
    EXPECT_FALSE(outer.commit());
    EXPECT_EQ(ids(*book), "");
}

// Each driver knows its own back end's word for a transaction rolled back
// to break a deadlock; a lock that timed out is none.
TEST_P(DataModellerTransaction, ADriverTellsItsBackEndsDeadlockApart)
{
    TRANSACTION_BOOK_OR_SKIP(book);
    const struct {
        const char* backEnd;
        const char* error;
        bool deadlock;
    } cases[] = {
        {"MySQL", "MySQL error: Deadlock found when trying to get lock; try restarting transaction\nSQL statement: "
                  "UPDATE t\n\n",
         true},
        {"MySQL", "MySQL error: Lock wait timeout exceeded; try restarting transaction\nSQL statement: UPDATE t\n\n",
         false},
        {"PostgreSQL", "PostgreSQL error: ERROR:  deadlock detected\nDETAIL:  Process 1 waits for ShareLock\n",
         true},
        {"PostgreSQL", "PostgreSQL error: ERROR:  canceling statement due to lock timeout\n", false},
        {"SQLite", "SQLite error: database is locked\nSQL statement: BEGIN IMMEDIATE\n\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(book->modeller().connection().isDeadlock(QString::fromLatin1(c.error)),
                  c.deadlock && book->databaseType() == QLatin1String(c.backEnd));
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, DataModellerTransaction, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

// Two users change the same two rows in opposite order, each on its own
// connection: the server breaks the deadlock by rolling one transaction back,
// and that one runs again once the other has committed, so both changes are
// written.
class DataModellerDeadlock : public DataModellerTransaction {};

TEST_P(DataModellerDeadlock, TheTransactionThatLostADeadlockRunsAgain)
{
    TRANSACTION_BOOK_OR_SKIP(book);
    book->execute(QStringLiteral("ALTER TABLE `t` ADD `changes` integer"));
    book->execute(QStringLiteral("INSERT INTO `t` VALUES (1, 0), (2, 0)"));
    std::latch bothHoldTheirFirstRow(2);
    std::atomic<int> attempts{0};
    const auto change = [&](int id) {
        return QStringLiteral("UPDATE `t` SET `changes` = `changes` + 1 WHERE `id` = %1").arg(id);
    };
    const auto user = [&](int first, int second, bool* done, QString* error) {
        const std::shared_ptr<RVDataModeller> modeller = book->newModeller();
        bool firstAttempt = true;
        *done = modeller->runTransaction(
            [&](QString* failure) {
                ++attempts;
                if (!modeller->execute(change(first), failure))
                    return false;
                if (firstAttempt) {
                    firstAttempt = false;
                    bothHoldTheirFirstRow.arrive_and_wait();
                }
                return modeller->execute(change(second), failure);
            },
            error);
    };
    bool firstDone = false;
    bool secondDone = false;
    QString firstError;
    QString secondError;
    std::thread firstUser(user, 1, 2, &firstDone, &firstError);
    std::thread secondUser(user, 2, 1, &secondDone, &secondError);
    firstUser.join();
    secondUser.join();

    EXPECT_TRUE(firstDone) << firstError.toStdString();
    EXPECT_TRUE(secondDone) << secondError.toStdString();
    // At least the loser ran again; it may lose once more to the winner
    // (which was still waiting for the row it held) and run a third time.
    EXPECT_GE(attempts, 3);
    Array rows = book->lookup(QStringLiteral("SELECT `changes` FROM `t` ORDER BY `id`"));
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.recordAt(0).objectForKey(QStringLiteral("changes")).toInteger(), 2);
    EXPECT_EQ(rows.recordAt(1).objectForKey(QStringLiteral("changes")).toInteger(), 2);
}

INSTANTIATE_TEST_SUITE_P(Servers, DataModellerDeadlock, ::testing::Values("MySQL", "PostgreSQL"),
                         TestBook::databaseTypeName);

} // namespace
