// The data modeller: the factory by driver name, execution with its error
// out-parameter, the kind of a column type, and transactions that are all or
// nothing.

#include "TempBook.h"

#include "datakit/RVDatabaseRegistry.h"
#include "support/TestBook.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(BackEnds, DataModellerTransaction, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
