// The columns of a book's tables are read from the catalogue once per book
// and table, and read again after the program changed a schema; a failure on
// a connection that is gone says so first, with the driver's own words.

#include "support/InterceptedDriver.h"
#include "support/ServerSessions.h"
#include "support/TestBook.h"

#include <QMutex>

#include <gtest/gtest.h>

namespace {

using quor::test::InterceptedDriver;
using quor::test::ServerSessions;
using quor::test::TestBook;

QStringList fieldsOf(const std::optional<Array>& schema)
{
    QStringList fields;
    for (const Value& column : schema.value_or(Array()))
        fields.append(column.record().objectForKey(QStringLiteral("Field")).text());
    return fields;
}

class TableColumns : public ::testing::TestWithParam<const char*> {
protected:
    // Counts the reads of a table's columns from the catalogue.
    InterceptedDriver countingReads()
    {
        return InterceptedDriver(GetParam(), [this](RVDatabase&, const InterceptedDriver::Event& event) {
            if (event.kind == InterceptedDriver::Event::Columns) {
                const QMutexLocker locker(&mutex_);
                reads_.append(event.text);
            }
            return std::optional<QString>();
        });
    }
    QStringList reads()
    {
        const QMutexLocker locker(&mutex_);
        return reads_;
    }

    QMutex mutex_;
    QStringList reads_;
};

// Two connections to one book: the second gets the columns the first read,
// without a catalogue read of its own; a copy it changes is its own. A
// second book is read for itself.
TEST_P(TableColumns, AreReadOncePerBookAndTable)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    QUOR_TEST_BOOK_OR_SKIP(otherBook, GetParam());
    const InterceptedDriver driver = countingReads();
    const std::shared_ptr<RVDataModeller> first = book->newModeller();
    const std::shared_ptr<RVDataModeller> second = book->newModeller();
    const std::shared_ptr<RVDataModeller> other = otherBook->newModeller();

    const std::optional<Array> read = first->schemaArrayForTable(QStringLiteral("act_currency"));
    ASSERT_TRUE(read);
    read->recordAt(0).setObject(QStringLiteral("changed"), QStringLiteral("Field"));
    const std::optional<Array> kept = second->schemaArrayForTable(QStringLiteral("act_currency"));
    EXPECT_EQ(fieldsOf(kept), (QStringList{"currencyCode", "currencyFormatter"}));
    EXPECT_EQ(kept->recordAt(0).objectForKey(QStringLiteral("Class")).text(), "NSString");
    EXPECT_EQ(reads(), QStringList{"act_currency"});

    EXPECT_EQ(fieldsOf(other->schemaArrayForTable(QStringLiteral("act_currency"))),
              (QStringList{"currencyCode", "currencyFormatter"}));
    EXPECT_EQ(reads(), (QStringList{"act_currency", "act_currency"}));
}

// A column the program adds, and a table it creates after looking for it,
// are seen by every connection afterwards.
TEST_P(TableColumns, AreReadAgainAfterTheProgramChangedASchema)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    const std::shared_ptr<RVDataModeller> first = book->newModeller();
    const std::shared_ptr<RVDataModeller> second = book->newModeller();
    EXPECT_EQ(fieldsOf(first->schemaArrayForTable(QStringLiteral("act_currency"))),
              (QStringList{"currencyCode", "currencyFormatter"}));
    EXPECT_EQ(fieldsOf(first->schemaArrayForTable(QStringLiteral("act_later"))), QStringList());

    ASSERT_TRUE(
        book->execute(QStringLiteral("ALTER TABLE act_currency ADD COLUMN `currencyNote` varchar(20)")));
    ASSERT_TRUE(book->execute(QStringLiteral("CREATE TABLE act_later (`laterCode` varchar(20))")));

    EXPECT_EQ(fieldsOf(second->schemaArrayForTable(QStringLiteral("act_currency"))),
              (QStringList{"currencyCode", "currencyFormatter", "currencyNote"}));
    EXPECT_EQ(fieldsOf(second->schemaArrayForTable(QStringLiteral("act_later"))), QStringList{"laterCode"});
}

INSTANTIATE_TEST_SUITE_P(BackEnds, TableColumns, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

class LostConnection : public ::testing::TestWithParam<const char*> {};

// An administrator ended the connection's session: every failure on it
// starts with the lost connection and goes on with the driver's text. A
// statement the server rejects on a live connection keeps the driver's text
// alone.
TEST_P(LostConnection, AFailureOnALostConnectionSaysSo)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    const QString lost = QStringLiteral("The connection to the book was lost.\n%1 error: ").arg(GetParam());
    const std::shared_ptr<RVDataModeller> live = book->newModeller();
    QString error;
    EXPECT_FALSE(live->execute(QStringLiteral("UPDATE no_such_table SET x = 1"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("%1 error: ").arg(GetParam()))) << error.toStdString();

    const std::shared_ptr<RVDataModeller> modeller = book->newModeller();
    ASSERT_TRUE(ServerSessions::end(*book, ServerSessions::sessionOf(modeller->connection())));
    const std::function<bool(QString*)> operations[] = {
        [&](QString* failure) { return modeller->execute(QStringLiteral("DELETE FROM act_log"), failure); },
        [&](QString* failure) {
            return modeller->lookup(QStringLiteral("SELECT * FROM act_log"), failure).has_value();
        },
        [&](QString* failure) {
            return modeller->schemaArrayForTable(QStringLiteral("act_costcentre"), failure).has_value();
        },
        [&](QString* failure) { return modeller->beginTransaction(failure); },
    };
    for (const auto& operation : operations) {
        error.clear();
        EXPECT_FALSE(operation(&error));
        EXPECT_TRUE(error.startsWith(lost)) << error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ServerBackEnds, LostConnection, ::testing::Values("MySQL", "PostgreSQL"),
                         TestBook::databaseTypeName);

} // namespace
