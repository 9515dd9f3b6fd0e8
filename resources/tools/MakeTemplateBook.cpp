// Builds the template book "Zirado.sqlite" from its text sources at build
// time:
//
//   quor_make_template_book <output> <dbStructure> <version> <seed.sql>...
//
// 1. Remove any earlier output (and its side files) and create a new SQLite
//    file through the data kit.
// 2. In one transaction: create the tables from the schema script, run each
//    seed file, record the book version in db_settings and write the currency
//    formats as the money formatter's own keyed archives.
// 3. Checkpoint and leave the file in journal mode DELETE, so the single file
//    is the whole book when it is embedded and later copied.
// Any failure removes the output and exits non-zero, which fails the build.

#include "datakit/RVDataModeller.h"
#include "datakit/RVDatabaseSQLite.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/SchemaScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// The template's currencies: its base currency and one foreign currency.
const char* const currencyCodes[] = {"USD", "EUR"};

// The book file with the side files SQLite may leave beside it.
void removeBook(const QString& output)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(output + QLatin1String(suffix));
}

[[noreturn]] void fail(const QString& output, const QString& message)
{
    std::fprintf(stderr, "quor_make_template_book: %s\n", qPrintable(message));
    removeBook(output);
    std::exit(1);
}

QString readText(const QString& output, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(output, QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

void execute(RVDataModeller& book, const QString& output, const QString& sql)
{
    QString error;
    if (!book.execute(sql, &error))
        fail(output, error);
}

// Inserts a record through the data kit's own insert builder, so every value
// reaches the book as the application writes it.
void insert(RVDataModeller& book, const QString& output, const QString& table, const Record& record)
{
    const std::optional<Array> schema = book.schemaArrayForTable(table);
    if (!schema || schema->isEmpty())
        fail(output, QStringLiteral("no schema for %1").arg(table));
    execute(book, output,
            QStringLiteral("INSERT INTO `%1` %2 ")
                .arg(table, RVDataModeller::deriveInsertClauseFromDictionary(record, *schema, book.databaseType())));
}

// The stored format of a currency: a formatter with its initial values set up
// for the currency, archived as the currency-format tab stores it.
Record currencyRow(const QString& code)
{
    RVDecimalNumberFormatter formatter;
    formatter.setLocaleForCurrencyCode(code);
    return Record{{QStringLiteral("currencyCode"), code},
                  {QStringLiteral("currencyFormatter"), formatter.archivedData()}};
}

void checkpointAndLeaveJournalModeDelete(RVDataModeller& book, const QString& output)
{
    QString error;
    if (!book.lookup(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), &error))
        fail(output, error);
    const std::optional<Array> mode = book.lookup(QStringLiteral("PRAGMA journal_mode=DELETE"), &error);
    if (!mode || mode->isEmpty() || mode->recordAt(0).objectForKey(QStringLiteral("journal_mode")).text() != QLatin1String("delete"))
        fail(output, QStringLiteral("the book could not leave WAL mode %1").arg(error));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: quor_make_template_book <output> <dbStructure> <version> <seed.sql>...\n");
        return 2;
    }
    const QString output = QFileInfo(arguments.at(1)).absoluteFilePath();
    const QString version = arguments.at(3);

    // 1. A new, empty file.
    removeBook(output);
    const QFileInfo outputInfo(output);
    std::shared_ptr<RVDataModeller> book = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        QStringLiteral("SQLite"), outputInfo.absolutePath(), outputInfo.fileName(),
        RVDatabaseSQLite::createNewUser, QString());
    if (!book)
        fail(output, QStringLiteral("cannot create %1").arg(output));

    // 2. Tables, seed rows, version and currency formats, all or nothing.
    {
        RVTransactionGuard transaction(*book);
        if (!transaction.isOpen())
            fail(output, transaction.error());
        QString error;
        if (!SchemaScript::createTables(*book, readText(output, arguments.at(2)), &error))
            fail(output, error);
        for (const QString& seed : arguments.mid(4))
            execute(*book, output, readText(output, seed));
        insert(*book, output, QStringLiteral("db_settings"), Record{{QStringLiteral("dbVersion"), version}});
        for (const char* code : currencyCodes)
            insert(*book, output, QStringLiteral("act_currency"), currencyRow(QString::fromLatin1(code)));
        if (!transaction.commit())
            fail(output, transaction.error());
    }

    // 3. One self-contained file.
    checkpointAndLeaveJournalModeDelete(*book, output);
    return 0;
}
