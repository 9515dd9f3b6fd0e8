// Copies of a whole book into another database, between every pair of back
// ends worth telling apart: every row arrives unchanged (amounts by value,
// dates, bytes, quotes and non-ASCII text), or the copy fails and leaves the
// target as it was.

#include "LostRename.h"

#include "book/BookCopy.h"
#include "book/SettingKeys.h"
#include "datakit/RVDatabaseSQLite.h"
#include "support/BookConnections.h"
#include "support/BookContents.h"
#include "support/FixedTimeZone.h"
#include "support/HostileText.h"
#include "support/TempDir.h"
#include "support/TestBook.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using quor::test::connectionTo;
using quor::test::contentsOf;
using quor::test::expectSameContents;
using quor::test::tableRows;
using quor::test::tablesOf;
using quor::test::TempDir;
using quor::test::TestBook;
using quor::test::TestServers;

QStringList bookTablesIn(RVDataModeller& book)
{
    QStringList present;
    for (const QString& table : tablesOf(book))
        if (BookCopy::bookTables.contains(table))
            present << table;
    return present;
}

// A small book that holds every kind of value the copy must keep.
void fillBook(TestBook& book)
{
    book.addCompany(Record{{"comName", QStringLiteral("O'Brien \\ Söhne & 東京")},
                           {"comImage", QByteArray("\x00\x01\x7f\x80\xfe\xff", 6)}});
    book.addAccountRoles();
    book.addAccount("1000", "Assets", "Chart of Accounts", "Assets", "Debit", "Header");
    book.addAccount("1100", "Bank", "1000", "Assets", "Debit");
    book.addAccount("4000", "Sales", "Chart of Accounts", "Profit and Loss", "Credit");
    book.addCostCentre("HQ", "Head office");
    const Record invoice = book.addVoucher("AR", QDate(2024, 3, 15),
                                           Record{{"vouAmt", Decimal::fromString(u"1234567890.12")},
                                                  {"vouDescription", QStringLiteral("line\nbreak\t'quoted'\r")}});
    book.addLine(invoice, "1100", "1234567890.12", "0");
    book.addLine(invoice, "4000", "0", "1234567890.12");
    const Record payment = book.addVoucher("PA", QDate(2024, 3, 31), Record{{"vouAmt", Decimal::fromString(u"0.05")}});
    book.addLine(payment, "1100", "0.05", "0");
    book.addLine(payment, "4000", "0", "0.05");
    book.addPaymentLink(payment, invoice, "0.05", "0");
    book.insert("act_address", Record{{"acctCode", "1100"}, {"acctAddressLine1", "1 Quay"}, {"acctCreditPeriod", qint64(30)}});
    book.insert("act_consacct", Record{{"consYearMonth", "202403"}, {"consAcctCode", "1100"},
                                       {"consCostCentre1", "HQ"}, {"consYear", qint64(2024)}, {"consMonth", qint64(3)},
                                       {"consBudget", Decimal::fromString(u"-987.654321")}});
    book.insert("act_log", Record{{"logYear", qint64(2024)}, {"logMonth", qint64(2)}, {"logStatus", "Closed"}, {"logUser", "ann"},
                                  {"logDate", QDateTime(QDate(2024, 3, 1), QTime(9, 30, 15), Qt::UTC)}});
    book.insert("act_currency", Record{{"currencyCode", "USD"}, {"currencyFormatter", QByteArray("bplist\x00\x10", 8)}});
    book.insert("db_settings", Record{{"dbVersion", "7"}});
}

// A book already in the target, unlike the one fillBook makes, beside a
// table of the target's own.
void fillOldBook(TestBook& book)
{
    book.addCompany(Record{{"comName", "Old book"}});
    book.addAccount("9999", "Old account", "Chart of Accounts", "Assets", "Debit");
    const Record voucher = book.addVoucher("GE", QDate(2023, 12, 31));
    book.addLine(voucher, "9999", "12.50", "0");
    book.insert("db_settings", Record{{"dbVersion", "6"}});
    ASSERT_TRUE(book.execute("CREATE TABLE `keep_me` (`note` varchar(20))"));
    ASSERT_TRUE(book.execute("INSERT INTO `keep_me` (`note`) VALUES ('mine')"));
}

// The target holds the source's book in full, its own table beside it, and
// nothing else: no table the copy used on the way is left.
void expectCopyOf(TestBook& source, RVDataModeller& copied)
{
    for (const QString& table : BookCopy::bookTables)
        EXPECT_EQ(tableRows(copied, table), tableRows(source.modeller(), table)) << table.toStdString();
    EXPECT_EQ(tableRows(copied, "keep_me"), QStringList{"note=mine"});
    QStringList tables = BookCopy::bookTables + QStringList{"keep_me"};
    tables.sort();
    EXPECT_EQ(tablesOf(copied), tables);
}

// The same server as `book` under another name of its database's host.
QVariantMap targetWithOtherHostName(const TestBook& book)
{
    QVariantMap target = connectionTo(book);
    const QString host = book.url() == "localhost" ? "127.0.0.1" : "localhost";
    target.insert(SettingKeys::databaseURL, host + ":" + book.port());
    return target;
}

struct CopyRun {
    BookCopy::Result result;
    QStringList progress;
    QStringList log;
};

// Runs a copy on this thread, calling `onProgress` with each progress line.
CopyRun copyBook(TestBook& source, const QVariantMap& target, int batchRows = 2000,
             const std::function<bool(const QString&)>& stopAt = nullptr)
{
    CopyRun run;
    BookCopy::Observer observer;
    bool stop = false;
    observer.progress = [&](const QString& text) {
        run.progress << text;
        stop = stop || (stopAt && stopAt(text));
    };
    observer.log = [&](const QString& text) { run.log << text; };
    observer.cancelled = [&] { return stop; };
    BookCopy copy(source.newModeller(), target);
    copy.setBatchRows(batchRows);
    run.result = copy.run(observer);
    return run;
}

struct BackEnds {
    const char* source;
    const char* target;
};

void PrintTo(const BackEnds& backEnds, std::ostream* out)
{
    *out << backEnds.source << " to " << backEnds.target;
}

std::string backEndsName(const ::testing::TestParamInfo<BackEnds>& info)
{
    return std::string(info.param.source) + "To" + info.param.target;
}

class BookCopyBetween : public ::testing::TestWithParam<BackEnds> {};

// The target is an existing book with a table of its own: the book tables are
// replaced, the other table stays.
TEST_P(BookCopyBetween, EveryRowArrivesUnchangedAndTheTargetsOtherTablesStay)
{
    QUOR_TEST_BOOK_OR_SKIP(source, GetParam().source);
    QUOR_TEST_BOOK_OR_SKIP(target, GetParam().target);
    fillBook(*source);
    fillOldBook(*target);

    const CopyRun run = copyBook(*source, connectionTo(*target), 2);

    ASSERT_EQ(run.result.outcome, BookCopy::Outcome::Done) << run.log.join("\n").toStdString();
    EXPECT_EQ(run.log, QStringList());
    expectCopyOf(*source, *target->newModeller());
    EXPECT_EQ(run.progress.first(), "Exporting act_company...");
    EXPECT_TRUE(run.progress.contains("Exporting act_v_details, record 4 of 4"));
}

INSTANTIATE_TEST_SUITE_P(Pairs, BookCopyBetween,
                         ::testing::Values(BackEnds{"SQLite", "SQLite"}, BackEnds{"SQLite", "MySQL"},
                                           BackEnds{"SQLite", "PostgreSQL"}, BackEnds{"MySQL", "PostgreSQL"},
                                           BackEnds{"PostgreSQL", "MySQL"}, BackEnds{"PostgreSQL", "SQLite"}),
                         backEndsName);

// Dates are written in local time: in a zone behind UTC with daylight
// saving, instants on a day the offset changes, late in the evening (another
// day in UTC), before 1970, and calendar days all keep their value.
TEST(BookCopyDates, KeepTheirInstantsInAZoneWithDaylightSaving)
{
    const quor::test::FixedTimeZone zone("America/New_York");
    for (const char* databaseType : {"SQLite", "MySQL", "PostgreSQL"}) {
        QUOR_TEST_BOOK_OR_SKIP(source, "SQLite");
        QUOR_TEST_BOOK_OR_SKIP(target, databaseType);
        source->addCompany();
        source->addAccountRoles();
        source->addAccount("1100", "Bank", "Chart of Accounts", "Assets", "Debit");
        const struct {
            int month;
            QDateTime instant;
        } logs[] = {
            {1, QDateTime(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC)},    // daylight saving starts that day
            {2, QDateTime(QDate(2024, 6, 1), QTime(2, 30, 5), Qt::UTC)},  // 31 May in New York
            {3, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC)},
            {4, QDateTime(QDate(1950, 7, 4), QTime(16, 45), Qt::UTC)},
            {5, QDateTime(QDate(1969, 12, 31), QTime(23, 0), Qt::UTC)},
        };
        for (const auto& log : logs)
            source->insert("act_log", Record{{"logYear", qint64(2024)}, {"logMonth", qint64(log.month)},
                                             {"logDate", log.instant}});
        for (const QDate& day : {QDate(2024, 3, 10), QDate(2024, 11, 3), QDate(1960, 2, 29), QDate(2024, 7, 1)})
            source->addVoucher("JE", day);

        const CopyRun run = copyBook(*source, connectionTo(*target));

        ASSERT_EQ(run.result.outcome, BookCopy::Outcome::Done) << databaseType << run.log.join("\n").toStdString();
        const auto copied = target->newModeller();
        for (const QString& table : {QStringLiteral("act_log"), QStringLiteral("act_vouchers")})
            EXPECT_EQ(tableRows(*copied, table), tableRows(source->modeller(), table)) << databaseType;
        const QStringList logRows = tableRows(*copied, "act_log");
        ASSERT_EQ(logRows.size(), 5) << databaseType;
        EXPECT_TRUE(logRows.at(1).contains("logDate=2024-06-01T02:30:05Z")) << logRows.at(1).toStdString();
        EXPECT_TRUE(logRows.at(3).contains("logDate=1950-07-04T16:45:00Z")) << logRows.at(3).toStdString();
    }
}

// A book holding every text of the hostile corpus in the columns people type
// into (company, account codes and titles, addresses, voucher descriptions,
// payees, invoice and cheque numbers, line remarks, cost centres), and texts
// that fill their columns exactly, arrives equal on another back end.
class BookCopyOfHostileTexts : public ::testing::TestWithParam<BackEnds> {};

TEST_P(BookCopyOfHostileTexts, EveryTextArrivesAsTyped)
{
    QUOR_TEST_BOOK_OR_SKIP(source, GetParam().source);
    QUOR_TEST_BOOK_OR_SKIP(target, GetParam().target);
    using quor::test::HostileText;
    using quor::test::textOfLength;
    const QList<HostileText>& corpus = quor::test::hostileTexts();
    source->addCompany(Record{{"comName", QStringLiteral("O'Brien & <b>Sons</b> \"漢字\" 😀 שלום")},
                              {"comAddressLine1", corpus.at(3).text},
                              {"comAddressLine2", corpus.at(11).text},
                              {"comAddressLine3", corpus.at(17).text},
                              {"comAddressLine4", textOfLength(255)}});
    source->addAccount("1000", "Cash", "Chart of Accounts", "Assets", "Debit");
    QList<HostileText> texts = quor::test::hostileTextsExceptEmpty();
    texts.append({"AtColumnLength", textOfLength(50, 1)});
    for (const HostileText& text : texts) {
        source->addAccount(text.text, text.text, "Chart of Accounts", "Assets", "Debit");
        source->insert("act_address", Record{{"acctCode", text.text},
                                             {"acctAddressLine1", text.text},
                                             {"acctAddressLine4", text.text},
                                             {"acctAddressCountry", text.text}});
        source->addCostCentre(text.text, text.text);
        const Record voucher = source->addVoucher("GE", QDate(2024, 3, 15),
                                                  Record{{"vouDescription", text.text},
                                                         {"vouPayorPayee", text.text},
                                                         {"vouInvoiceNo", text.text},
                                                         {"vouChequeNo", text.text}});
        source->addLine(voucher, text.text, "1", "0", Record{{"vouDescription", text.text}});
        source->addLine(voucher, "1000", "0", "1", Record{{"vouDescription", textOfLength(255, 2)}});
    }

    const CopyRun run = copyBook(*source, connectionTo(*target));

    ASSERT_EQ(run.result.outcome, BookCopy::Outcome::Done) << run.log.join("\n").toStdString();
    const auto copied = target->newModeller();
    for (const QString& table : BookCopy::bookTables) {
        // Ordered here: the back ends order text keys by different collations.
        QStringList sourceRows = tableRows(source->modeller(), table);
        QStringList targetRows = tableRows(*copied, table);
        sourceRows.sort();
        targetRows.sort();
        EXPECT_EQ(targetRows, sourceRows) << table.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, BookCopyOfHostileTexts,
                         ::testing::Values(BackEnds{"SQLite", "MySQL"}, BackEnds{"MySQL", "PostgreSQL"},
                                           BackEnds{"PostgreSQL", "SQLite"}),
                         backEndsName);

// Schema adaptations, seen in the target's own catalogue.
// Every index of the book, as "table.index(column#, unique, primary)".
QStringList indexesOf(RVDataModeller& book)
{
    QStringList indexes;
    for (const Value& item : book.indexArray().value_or(Array())) {
        const Record index = item.record();
        const auto text = [&](const char* key) { return index.objectForKey(key).toString(); };
        if (BookCopy::bookTables.contains(text("table_name")))
            indexes << text("table_name") + "." + text("index_name") + "(" + text("column_name") + "#"
                           + text("seq_in_index") + ", " + text("unique_key") + ", " + text("primary_key") + ")";
    }
    indexes.sort();
    return indexes;
}

// The copy may build some indexes after the rows; the copied book has the
// same indexes as a book made afresh, with rows that use them.
TEST(BookCopyIndexes, TheCopiedBookHasEveryIndexOfANewBook)
{
    for (const char* databaseType : {"PostgreSQL", "SQLite", "MySQL"}) {
        QUOR_TEST_BOOK_OR_SKIP(source, "SQLite");
        QUOR_TEST_BOOK_OR_SKIP(target, databaseType);
        fillBook(*source);
        const QStringList fresh = indexesOf(target->modeller());
        ASSERT_TRUE(fresh.join(" ").contains("act_v_details.vouAcctCode(vouAcctCode#")) << databaseType;
        ASSERT_EQ(copyBook(*source, connectionTo(*target)).result.outcome, BookCopy::Outcome::Done)
            << databaseType;
        const auto copied = target->newModeller();
        EXPECT_EQ(indexesOf(*copied), fresh) << databaseType;
        EXPECT_EQ(tableRows(*copied, "act_v_details"), tableRows(source->modeller(), "act_v_details")) << databaseType;
    }
}

TEST(BookCopyAdaptations, EachTargetGetsTheTypesItsBackEndHas)
{
    const struct {
        const char* databaseType;
        const char* query;
        const char* type;
    } cases[] = {
        {"SQLite", "SELECT type AS `type` FROM pragma_table_info('act_company') WHERE name = 'comTaxPercent'",
         "double"},
        {"PostgreSQL",
         "SELECT data_type AS `type` FROM information_schema.columns WHERE table_name = 'act_company' "
         "AND column_name = 'comImage'",
         "bytea"},
        {"MySQL",
         "SELECT COLUMN_TYPE AS `type` FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
         "AND TABLE_NAME = 'act_company' AND COLUMN_NAME = 'comTaxPercent'",
         "decimal(38,18)"},
    };
    for (const auto& each : cases) {
        QUOR_TEST_BOOK_OR_SKIP(source, "SQLite");
        QUOR_TEST_BOOK_OR_SKIP(target, each.databaseType);
        source->addCompany();
        ASSERT_EQ(copyBook(*source, connectionTo(*target)).result.outcome, BookCopy::Outcome::Done);
        const auto copied = target->newModeller();
        const Array rows = copied->lookup(each.query).value_or(Array());
        ASSERT_EQ(rows.size(), 1) << each.databaseType;
        EXPECT_EQ(rows.first().record().objectForKey("type").toString().toLower(), each.type) << each.databaseType;
    }
}

class BookCopyOnServer : public ::testing::TestWithParam<const char*> {
protected:
    // A connection record to a database of that name on the test server.
    static QVariantMap serverTarget(const char* databaseType, const QString& name)
    {
        const std::optional<quor::test::ServerParameters> server =
            QString(databaseType) == "MySQL" ? TestServers::mysql() : TestServers::postgresql();
        if (!server)
            return {};
        return {{SettingKeys::databaseDriver, databaseType},
                {SettingKeys::databaseURL, server->host + ":" + QString::number(server->port)},
                {SettingKeys::databaseName, name},
                {SettingKeys::databaseUserName, server->user},
                {SettingKeys::databasePassword, server->password}};
    }

    static std::shared_ptr<RVDataModeller> connect(const QVariantMap& target, const QString& name)
    {
        const QStringList location = target.value(SettingKeys::databaseURL).toString().split(':');
        return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            target.value(SettingKeys::databaseDriver).toString(), location.at(0), name,
            target.value(SettingKeys::databaseUserName).toString(),
            target.value(SettingKeys::databasePassword).toString(), location.at(1));
    }

    static QStringList databases(const QVariantMap& target)
    {
        QStringList names;
        for (const Value& row : connect(target, QString())->listDatabases().value_or(Array()))
            names << row.record().objectForKey("Database").toString();
        return names;
    }

    // Ends every session on the database but the caller's.
    static void killSessionsOn(const QVariantMap& target, const QString& name)
    {
        const auto server = connect(target, QString());
        const QString literal = RVDataModeller::quotedStringForObject(name, server->databaseType());
        if (server->databaseType() == "PostgreSQL") {
            server->lookup("SELECT pg_terminate_backend(pid) AS `ended` FROM pg_stat_activity WHERE datname = "
                           + literal + " AND pid <> pg_backend_pid()");
            return;
        }
        for (const Value& row : server->lookup("SELECT ID AS `id` FROM information_schema.PROCESSLIST WHERE DB = "
                                               + literal + " AND ID <> CONNECTION_ID()")
                                    .value_or(Array()))
            server->execute("KILL " + row.record().objectForKey("id").toString());
    }
};

TEST_P(BookCopyOnServer, AMissingDatabaseIsCreatedAndHoldsTheBook)
{
    QUOR_TEST_BOOK_OR_SKIP(source, "SQLite");
    QUOR_TEST_BOOK_OR_SKIP(server, GetParam()); // the server is up
    fillBook(*source);
    const QString name = TestServers::uniqueDatabaseName();
    const QVariantMap target = serverTarget(GetParam(), name);

    const CopyRun run = copyBook(*source, target);

    ASSERT_EQ(run.result.outcome, BookCopy::Outcome::Done) << run.log.join("\n").toStdString();
    ASSERT_TRUE(databases(target).contains(name));
    {
        const auto copied = connect(target, name);
        EXPECT_EQ(bookTablesIn(*copied).size(), BookCopy::bookTables.size());
        EXPECT_EQ(tableRows(*copied, "act_v_details"), tableRows(source->modeller(), "act_v_details"));
    }
    connect(target, QString())->dropDatabase(name);
}

// A value the target cannot hold is refused and listed, never cut; the copy
// then fails, and the database it made is gone again.
TEST_P(BookCopyOnServer, ATooLongValueIsListedAndTheCopyKeepsNothing)
{
    QUOR_TEST_BOOK_OR_SKIP(source, "SQLite");
    QUOR_TEST_BOOK_OR_SKIP(server, GetParam());
    fillBook(*source);
    source->addAccount("5000", QString(300, QChar('x')), "Chart of Accounts", "Assets", "Debit");
    const QString name = TestServers::uniqueDatabaseName();
    const QVariantMap target = serverTarget(GetParam(), name);

    const CopyRun run = copyBook(*source, target, 2);

    EXPECT_EQ(run.result.outcome, BookCopy::Outcome::Failed);
    EXPECT_EQ(run.result.refusedRows, 1);
    ASSERT_EQ(run.log.size(), 1);
    EXPECT_TRUE(run.log.at(0).contains("'5000'")) << run.log.at(0).toStdString();
    EXPECT_TRUE(run.log.at(0).startsWith(QString(GetParam()) + " error: ")) << run.log.at(0).toStdString();
    EXPECT_FALSE(databases(target).contains(name));
}

// A source column without a declared type holds values of any kind: in a
// batch beside ordinary rows, a value of another kind than its column's
// arrives as the literal writes it, or is refused and listed on its own.
TEST_P(BookCopyOnServer, ValuesOfAnotherKindThanTheirColumnArriveOrAreListed)
{
    const struct {
        const char* name;
        const char* year;   // of the middle row, an untyped column's value
        const char* status; // of the middle row, likewise
        qint64 refused;
        const char* logged; // part of the one line listed
    } cases[] = {
        {"number in a text column", "2024", "7", 0, nullptr},
        {"text in a number column", "'abc'", "'Open'", 1, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QUOR_TEST_BOOK_OR_SKIP(source, "SQLite");
        ASSERT_TRUE(source->execute("DROP TABLE act_log"));
        ASSERT_TRUE(source->execute("CREATE TABLE act_log (logYear, logMonth int NOT NULL, logStatus, "
                                    "logUser varchar(50) DEFAULT '', logDate datetime, PRIMARY KEY (logYear, logMonth))"));
        ASSERT_TRUE(source->execute(QStringLiteral("INSERT INTO act_log (logYear, logMonth, logStatus, logUser) VALUES "
                                                   "(2024, 1, 'Closed', 'ann'), (%1, 2, %2, 'bob'), (2024, 3, 'Open', 'cy')")
                                        .arg(QLatin1String(c.year), QLatin1String(c.status))));
        const QString name = TestServers::uniqueDatabaseName();
        const QVariantMap target = serverTarget(GetParam(), name);

        const CopyRun run = copyBook(*source, target, 2);

        EXPECT_EQ(run.result.refusedRows, c.refused);
        if (c.refused == 0) {
            ASSERT_EQ(run.result.outcome, BookCopy::Outcome::Done) << run.log.join("\n").toStdString();
            const QStringList rows = tableRows(*connect(target, name), "act_log");
            ASSERT_EQ(rows.size(), 3) << rows.join("\n").toStdString();
            EXPECT_TRUE(rows.at(0).contains("logStatus=Closed")) << rows.at(0).toStdString();
            EXPECT_TRUE(rows.at(1).contains("logStatus=7")) << rows.at(1).toStdString();
            EXPECT_TRUE(rows.at(1).contains("logUser=bob")) << rows.at(1).toStdString();
            EXPECT_TRUE(rows.at(2).contains("logStatus=Open")) << rows.at(2).toStdString();
            connect(target, QString())->dropDatabase(name);
        } else {
            EXPECT_EQ(run.result.outcome, BookCopy::Outcome::Failed);
            ASSERT_EQ(run.log.size(), 1) << run.log.join("\n").toStdString();
            EXPECT_TRUE(run.log.at(0).contains(c.logged)) << run.log.at(0).toStdString();
            EXPECT_TRUE(run.log.at(0).contains("'bob'")) << run.log.at(0).toStdString();
            EXPECT_FALSE(databases(target).contains(name));
        }
    }
}

// An existing book on the server: a stop, a refused row and a session
// killed at any point before the copied book takes its place all fail the
// copy, and the target holds exactly what it held before, no table the copy
// used on the way left. So does a database with tables of its own only.
TEST_P(BookCopyOnServer, AStopARefusedRowOrALostConnectionKeepsTheTargetsBook)
{
    enum class Fault { Stop, KillSession, RefusedRow };
    const struct {
        const char* what;
        Fault fault;
        const char* progress; // the one at which it happens
        BookCopy::Outcome outcome;
        bool oldBook = true; // or the target's own table alone
    } cases[] = {
        {"session killed", Fault::KillSession, "Exporting act_accounts, record", BookCopy::Outcome::Failed},
        {"stopped", Fault::Stop, "Exporting act_accounts, record", BookCopy::Outcome::Cancelled},
        // Once every row is in: what follows (on MySQL the commit, then the
        // indexes set aside) fails.
        {"session killed after the last row", Fault::KillSession, "Exporting db_settings, record",
         BookCopy::Outcome::Failed},
        {"a row refused", Fault::RefusedRow, "", BookCopy::Outcome::Failed},
        {"a row refused, no book in the target", Fault::RefusedRow, "", BookCopy::Outcome::Failed, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        QUOR_TEST_BOOK_OR_SKIP(source, "SQLite");
        QUOR_TEST_BOOK_OR_SKIP(target, GetParam());
        fillBook(*source);
        if (each.fault == Fault::RefusedRow)
            source->addAccount("5000", QString(300, QChar('x')), "Chart of Accounts", "Assets", "Debit");
        fillOldBook(*target);
        for (const QString& table : BookCopy::bookTables)
            ASSERT_TRUE(each.oldBook || target->execute("DROP TABLE `" + table + "`"));
        const QMap<QString, QStringList> before = contentsOf(target->modeller());
        const QVariantMap record = connectionTo(*target);
        bool happened = each.fault == Fault::RefusedRow;

        const CopyRun run = copyBook(*source, record, 1, [&](const QString& progress) {
            if (happened || !progress.startsWith(each.progress))
                return false;
            happened = true;
            if (each.fault == Fault::Stop)
                return true;
            killSessionsOn(record, target->databaseName());
            return false;
        });

        ASSERT_TRUE(happened);
        EXPECT_EQ(run.result.outcome, each.outcome);
        EXPECT_EQ(run.result.refusedRows, each.fault == Fault::RefusedRow ? 1 : 0);
        const auto after = target->newModeller();
        ASSERT_TRUE(after);
        expectSameContents(contentsOf(*after), before, each.what);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, BookCopyOnServer, ::testing::Values("MySQL", "PostgreSQL"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A copy into MySQL whose process ends half way, as in a crash, leaves the
// book in the target as it was, with the tables it was filling beside it;
// the next copy into that database drops them.
TEST(BookCopyAfterACrash, TheNextCopyDropsTheTablesTheCrashedOneLeft)
{
    // A server source: the crashing child opens connections of its own and
    // never touches the ones it inherits.
    QUOR_TEST_BOOK_OR_SKIP(source, "PostgreSQL");
    QUOR_TEST_BOOK_OR_SKIP(target, "MySQL");
    fillBook(*source);
    fillOldBook(*target);
    const QMap<QString, QStringList> before = contentsOf(target->modeller());

    const pid_t child = fork();
    if (child == 0) {
        copyBook(*source, connectionTo(*target), 1, [](const QString& progress) {
            if (progress.startsWith("Exporting act_v_details, record"))
                _exit(0);
            return false;
        });
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy ended before the crash";

    QMap<QString, QStringList> crashed = contentsOf(*target->newModeller());
    QStringList left;
    for (const QString& table : crashed.keys())
        if (!before.contains(table))
            left << table;
    EXPECT_FALSE(left.isEmpty()) << "the crashed copy left no table of its own";
    for (const QString& table : std::as_const(left))
        crashed.remove(table);
    expectSameContents(crashed, before, "after the crash");

    const CopyRun run = copyBook(*source, connectionTo(*target));

    ASSERT_EQ(run.result.outcome, BookCopy::Outcome::Done) << run.log.join("\n").toStdString();
    expectCopyOf(*source, *target->newModeller());
}

// A copy into MySQL whose connection is lost at the rename that puts the
// copied book in place reports what the server did, as a new connection
// finds it: the copy in place (done, the replaced tables dropped), or the
// target's book as it was (failed, nothing of the copy left), also when the
// server had not heard of the loss and would have renamed once a reader's
// lock was gone. When no new connection can be made the outcome is unknown
// and nothing more is touched: a database the copy made stays, with the copy
// in it.
TEST(BookCopyIntoMySQL, AConnectionLostAtTheRenameIsReportedAsTheServerLeftTheTarget)
{
    using Fault = LostRename::Fault;
    const struct {
        const char* what;
        Fault fault;
        bool bookThere; // or a database the copy makes
        BookCopy::Outcome outcome;
    } cases[] = {
        {"lost once the server renamed", Fault::AfterTheRename, true, BookCopy::Outcome::Done},
        {"lost before the server renamed", Fault::BeforeTheRename, true, BookCopy::Outcome::Failed},
        {"lost unheard while the rename waits for a lock", Fault::WhileTheRenameWaitsForALock, true,
         BookCopy::Outcome::Failed},
        {"lost once the server renamed, no login allowed any more", Fault::AfterTheRenameWithoutLogins, false,
         BookCopy::Outcome::Unknown},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        QUOR_TEST_BOOK_OR_SKIP(source, "SQLite");
        QUOR_TEST_BOOK_OR_SKIP(target, "MySQL");
        fillBook(*source);
        fillOldBook(*target);
        const QMap<QString, QStringList> before = contentsOf(target->modeller());
        const QString database = each.bookThere ? target->databaseName() : TestServers::uniqueDatabaseName();
        QVariantMap record = connectionTo(*target);
        record.insert(SettingKeys::databaseName, database);

        CopyRun run;
        {
            const LostRename lost(*target, database, each.fault);
            run = copyBook(*source, lost.loggedIn(record));
            EXPECT_TRUE(lost.happened());
        }

        ASSERT_EQ(run.result.outcome, each.outcome) << run.log.join("\n").toStdString();
        if (each.outcome == BookCopy::Outcome::Done) {
            expectCopyOf(*source, *target->newModeller());
            continue;
        }
        if (each.outcome == BookCopy::Outcome::Failed) {
            expectSameContents(contentsOf(*target->newModeller()), before, each.what);
            continue;
        }
        ASSERT_FALSE(run.log.isEmpty());
        EXPECT_EQ(
            run.log.last(),
            "No new connection to the target could tell whether the copy took the place of its book: the "
            "target holds either its book as it was or the whole copy. Look at it before you use it, or "
            "copy again.\n");
        {
            const auto made = RVDataModeller::dataModellerForDriver(
                "MySQL", quor::test::locationOf(*target), database, target->user(), target->password());
            ASSERT_TRUE(made);
            for (const QString& table : BookCopy::bookTables)
                EXPECT_EQ(tableRows(*made, table), tableRows(source->modeller(), table))
                    << table.toStdString();
        }
        EXPECT_TRUE(target->serverModeller()->dropDatabase(database));
    }
}

TEST(BookCopyTargets, TheBookInUseIsRefusedUnderAnyOtherName)
{
    // An SQLite book reached through a linked folder.
    {
        QUOR_TEST_BOOK_OR_SKIP(source, "SQLite");
        fillBook(*source);
        TempDir links;
        ASSERT_TRUE(QFile::link(source->url(), links.filePath("Linked")));
        QVariantMap target = connectionTo(*source);
        target.insert(SettingKeys::databaseURL, links.filePath("Linked"));
        const CopyRun run = copyBook(*source, target);
        EXPECT_EQ(run.result.outcome, BookCopy::Outcome::Failed);
        EXPECT_EQ(run.log, QStringList{"This is the book in use: a book cannot be copied into itself.\n"});
        EXPECT_EQ(tableRows(source->modeller(), "act_v_details").size(), 4);
    }
    // A server book reached under another name of its host.
    for (const char* databaseType : {"MySQL", "PostgreSQL"}) {
        QUOR_TEST_BOOK_OR_SKIP(source, databaseType);
        fillBook(*source);
        const CopyRun run = copyBook(*source, targetWithOtherHostName(*source));
        EXPECT_EQ(run.result.outcome, BookCopy::Outcome::Failed) << databaseType;
        EXPECT_EQ(run.log, QStringList{"This is the book in use: a book cannot be copied into itself.\n"})
            << databaseType;
        EXPECT_EQ(tableRows(source->modeller(), "act_v_details").size(), 4) << databaseType;
        EXPECT_EQ(bookTablesIn(source->modeller()).size(), BookCopy::bookTables.size()) << databaseType;
        EXPECT_EQ(tablesOf(source->modeller()).size(), BookCopy::bookTables.size()) << databaseType; // no probe left
    }
}

TEST(BookCopyTargets, OnlyPlainNamesAreAccepted)
{
    const struct {
        const char* driver;
        QString name;
        bool accepted;
    } cases[] = {
        {"MySQL", "books_2024", true},
        {"MySQL", "_books", true},
        {"MySQL", "2024books", false},
        {"MySQL", "books; DROP DATABASE x", false},
        {"MySQL", "b`ooks", false},
        {"MySQL", QString(64, 'b'), true},
        {"MySQL", QString(65, 'b'), false},
        {"PostgreSQL", QString(63, 'b'), true},
        {"PostgreSQL", QString(64, 'b'), false},
        {"PostgreSQL", "bücher", false},
        {"PostgreSQL", "", false},
        {"SQLite", "Copy.sqlite", true},
        {"SQLite", "../Copy.sqlite", false},
        {"SQLite", "..", false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(BookCopy::nameProblem(each.driver, each.name).isEmpty(), each.accepted)
            << each.driver << " " << each.name.toStdString();
}

} // namespace
