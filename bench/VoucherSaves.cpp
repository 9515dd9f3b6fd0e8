// Saves general vouchers from several writers at once into one month of a
// fresh book, through the voucher store as the editor saves them (a new
// modeller and one transaction per save, on a server connection kept from
// an earlier save where there is one), and prints the saves per second
// of SQLite, MariaDB and PostgreSQL from one run. Then 60 writers save into
// one month on PostgreSQL, and the failed saves are counted, those that
// failed on the lock timeout apart.
//
//   eval "$(scripts/test-servers start)"
//   bench_VoucherSaves [writers [vouchers per writer]]   (default 8 x 200)
//
// After each run the month's running numbers are checked: one voucher per
// number, from 1 without a gap.

#include "app/Launcher.h"
#include "bench/generator/BenchBook.h"
#include "datakit/RVDatabaseSQLite.h"
#include "datakit/SchemaScript.h"
#include "platform/core/MainThread.h"
#include "platform/core/UserDefaults.h"
#include "vouchers/VoucherRecordController.h"
#include "vouchers/VoucherStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Each server back end's book lives in a database of this name, made afresh by makeBook and
// dropped by run after its check; the SQLite book is a file in the temporary folder instead.
const QString databaseName = QStringLiteral("quor_bench_saves");

// Connection settings of one back end: for SQLite, url is the folder and name the file; for a
// server, url is the host. connect(QString()) reaches the server without a database, which is how
// the book's database is listed, created and dropped.
struct Book {
    QString driver;
    QString url;
    QString name;
    QString user;
    QString password;
    QString port;

    std::shared_ptr<RVDataModeller> connect(const QString& database) const
    {
        return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(driver, url, database, user,
                                                                           password, port);
    }
    std::shared_ptr<RVDataModeller> connect() const { return connect(name); }
};

// Builds the INSERT from the row and the table's schema as the modeller reads it; when the schema
// cannot be read, it returns false without running a statement.
bool insert(RVDataModeller& modeller, const QString& table, const Record& row, QString* error)
{
    const std::optional<Array> schema = modeller.schemaArrayForTable(table);
    return schema && modeller.execute(QStringLiteral("INSERT INTO `%1` %2")
                                          .arg(table, RVDataModeller::deriveInsertClauseFromDictionary(
                                                          row, *schema, modeller.databaseType())),
                                      error);
}

// The book's server database goes, when it is there.
void dropBook(const Book& book)
{
    // A SQLite book gets no server connection here, so nothing is dropped for it.
    const std::shared_ptr<RVDataModeller> server =
        book.driver == QLatin1String("SQLite") ? nullptr : book.connect(QString());
    if (!server)
        return;
    // When listing fails, the list is empty and nothing is dropped. Only an exact name match is
    // dropped, so a server without the database is left alone, and errors of the drop are ignored.
    for (const Value& database : server->listDatabases().value_or(Array()))
        if (database.record().objectForKey(QStringLiteral("Database")).text() == book.name)
            server->dropDatabase(book.name, nullptr);
}

// A fresh book: the schema, the company and the two accounts the vouchers post to.
bool makeBook(const Book& book, QString* error)
{
    // For a server, any database left from an earlier run is dropped first, so the schema is
    // created on an empty database.
    if (book.driver != QLatin1String("SQLite")) {
        const std::shared_ptr<RVDataModeller> server = book.connect(QString());
        if (!server)
            return false;
        dropBook(book);
        if (!server->createDatabase(book.name, error))
            return false;
    }
    const std::shared_ptr<RVDataModeller> modeller = book.connect();
    if (!modeller || !SchemaScript::createTables(*modeller, SchemaScript::load(), error))
        return false;
    // Each account is a top-level detail account whose key equals its code.
    const auto account = [](const char* code, const char* title, const char* group, const char* side) {
        return Record{{QStringLiteral("acctKey"), QString::fromLatin1(code)},
                      {QStringLiteral("acctCode"), QString::fromLatin1(code)},
                      {QStringLiteral("acctTitle"), QString::fromLatin1(title)},
                      {QStringLiteral("acctParent"), QStringLiteral("Chart of Accounts")},
                      {QStringLiteral("acctGroup"), QString::fromLatin1(group)},
                      {QStringLiteral("acctDebitCredit"), QString::fromLatin1(side)},
                      {QStringLiteral("acctHeaderDetail"), QStringLiteral("Detail")}};
    };
    // The company's financial year starts in January 2024.
    const Record company{{QStringLiteral("comCode"), QStringLiteral("MAIN")},
                         {QStringLiteral("comName"), QStringLiteral("Bench")},
                         {QStringLiteral("comLocalCurrency"), QStringLiteral("USD")},
                         {QStringLiteral("comFYStartYear"), 2024},
                         {QStringLiteral("comFYStartMonth"), 1},
                         {QStringLiteral("comFYClosingMonth"), 1}};
    if (!insert(*modeller, QStringLiteral("act_company"), company, error) ||
        !insert(*modeller, QStringLiteral("act_accounts"), account("1000", "Cash", "Assets", "Debit"),
                error) ||
        !insert(*modeller, QStringLiteral("act_accounts"),
                account("4000", "Sales", "Profit and Loss", "Credit"), error))
        return false;
    // The shared open book takes this company as its root object here, before any writer starts,
    // because saveConcurrently does not set it.
    OpenBook::shared()->setRootObject(company);
    return true;
}

// Counts for one writer, or summed over all of them. lockTimeouts is a part of failed,
// firstFailure stays empty when nothing failed, and seconds is set only on the total.
struct Outcome {
    int saved = 0;
    int failed = 0;
    int lockTimeouts = 0;
    double seconds = 0;
    QString firstFailure;
};

// One balanced pair of lines: 25 debited to cash and 25 credited to sales. It is built once per
// writer, so each writer has its own Array.
Array voucherLines()
{
    const auto line = [](const char* code, int debit, int credit) {
        return Record{{QStringLiteral("vouAcctCode"), QString::fromLatin1(code)},
                      {QStringLiteral("vouDebit"), Decimal(debit)},
                      {QStringLiteral("vouCredit"), Decimal(credit)},
                      {QStringLiteral("vouDescription"), QStringLiteral("bench")}};
    };
    return Array{line("1000", 25, 0), line("4000", 0, 25)};
}

// Matches, in any case, the two timeout texts the servers give: "lock timeout" and "Lock wait
// timeout".
bool isLockTimeout(const QString& error)
{
    return error.contains(QLatin1String("lock timeout"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("Lock wait timeout"), Qt::CaseInsensitive);
}

// `writers` threads each save `vouchers` new general vouchers of this month,
// made beforehand as the editor makes them when its window opens; only the
// saves are timed. The main thread delivers the notifications meanwhile.
Outcome saveConcurrently(int writers, int vouchers)
{
    // The vouchers take today's year and month, so every save of a run falls into one month, and
    // its running numbers compete.
    const QDate today = QDate::currentDate();
    const Record seed{{QStringLiteral("vouJournalType"), QStringLiteral("GE")},
                      {QStringLiteral("vouYear"), today.year()},
                      {QStringLiteral("vouMonth"), today.month()}};
    // The stores and vouchers are all built before the clock starts, and the vectors are filled
    // before any thread runs, so no thread sees a vector reallocate.
    std::vector<std::unique_ptr<VoucherStore>> stores;
    std::vector<Array> made(writers);
    std::vector<Array> lines(writers);
    for (int writer = 0; writer < writers; ++writer) {
        stores.push_back(std::make_unique<VoucherStore>());
        lines[writer] = voucherLines();
        for (int index = 0; index < vouchers; ++index)
            made[writer].append(VoucherRecordController::createObjectWithDict(seed));
    }
    // There is one Outcome per writer, and each thread writes only its own, so no lock is needed;
    // they are summed after the joins.
    std::vector<Outcome> outcomes(writers);
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    QElapsedTimer clock;
    clock.start();
    for (int writer = 0; writer < writers; ++writer) {
        // Everything is captured by reference except writer, which is copied, so each thread keeps
        // its own index.
        threads.emplace_back([&, writer] {
            Outcome& outcome = outcomes[writer];
            for (int index = 0; index < vouchers; ++index) {
                QString error;
                // A failed save does not stop the writer, so each writer ends with saved + failed
                // equal to vouchers.
                if (stores[writer]->saveVoucher(made[writer].recordAt(index), lines[writer], &error)) {
                    ++outcome.saved;
                    continue;
                }
                ++outcome.failed;
                outcome.lockTimeouts += isLockTimeout(error) ? 1 : 0;
                if (outcome.firstFailure.isEmpty())
                    outcome.firstFailure = error;
            }
            ++finished;
        });
    }
    // The threads are joined only once the counter reaches writers. Until then the main thread
    // keeps running its event loop instead of blocking in join.
    platform::MainThread::processUntil([&] { return finished == writers; });
    for (std::thread& thread : threads)
        thread.join();
    Outcome total;
    // Read after every join, so the time spans all writers end to end. For example, 8 × 200 = 1600
    // saves in 4 s gives 400 saves/s in run.
    total.seconds = double(clock.nsecsElapsed()) / 1e9;
    for (const Outcome& outcome : outcomes) {
        total.saved += outcome.saved;
        total.failed += outcome.failed;
        total.lockTimeouts += outcome.lockTimeouts;
        // This keeps the failure of the lowest-numbered writer that had one, which is not
        // necessarily the earliest in time.
        if (total.firstFailure.isEmpty())
            total.firstFailure = outcome.firstFailure;
    }
    return total;
}

// One voucher per running number of the month, from 1 without a gap.
bool numbersAreGapFree(const Book& book, int saved)
{
    // Reads on a new connection after all saves, counting every voucher of type 'G' in the fresh
    // book.
    const std::shared_ptr<RVDataModeller> modeller = book.connect();
    const std::optional<Array> rows =
        modeller ? modeller->lookup(QStringLiteral("SELECT COUNT(*) AS `n`, COUNT(DISTINCT `vouRunningNo`) "
                                                   "AS `distinctNumbers`, MAX(`vouRunningNo`) AS `highest` "
                                                   "FROM act_vouchers WHERE `vouType` = 'G'"))
                 : std::nullopt;
    // A failed read counts as not gap-free.
    if (!rows || rows->count() != 1)
        return false;
    const Record row = rows->recordAt(0);
    // The three numbers must all equal saved. For 1600 saves: 1600 rows, 1600 distinct numbers and
    // a highest of 1600 leave only 1..1600 for numbers from 1 up. No failed save may have left a
    // voucher behind.
    return row.objectForKey(QStringLiteral("n")).toInteger() == saved &&
           row.objectForKey(QStringLiteral("distinctNumbers")).toInteger() == saved &&
           row.objectForKey(QStringLiteral("highest")).toInteger() == saved;
}

// Saves into a fresh book of the back end; prints one line and returns the rate.
double run(const Book& book, int writers, int vouchers)
{
    QString error;
    if (!makeBook(book, &error)) {
        std::printf("%-11s no book: %s\n", qPrintable(book.driver), qPrintable(error));
        return -1;
    }
    // Every modeller the stores open during the saves connects to this book. The provider is
    // cleared afterwards, so the next back end does not reach this one.
    OpenBook::setDataModellerProvider([book] { return book.connect(); });
    const Outcome outcome = saveConcurrently(writers, vouchers);
    OpenBook::setDataModellerProvider(nullptr);
    const double rate = outcome.saved / outcome.seconds;
    std::printf("%-11s %2d writers x %3d: %7.1f saves/s  (%d saved, %d failed, %d on the lock timeout; "
                "numbers %s)\n",
                qPrintable(book.driver), writers, vouchers, rate, outcome.saved, outcome.failed,
                outcome.lockTimeouts, numbersAreGapFree(book, outcome.saved) ? "gap-free" : "NOT gap-free");
    // simplified() folds a multi-line driver message onto the one printed line.
    if (!outcome.firstFailure.isEmpty())
        std::printf("            first failure: %s\n", qPrintable(outcome.firstFailure.simplified()));
    std::fflush(stdout);
    // Dropping after the check lets PostgreSQL's second run start from a new database that
    // makeBook creates.
    dropBook(book);
    return rate;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int writers = argc > 1 ? std::atoi(argv[1]) : 8;
    const int vouchers = argc > 2 ? std::atoi(argv[2]) : 200;
    // Holds the user-defaults file and the SQLite book, and is removed when main returns.
    QTemporaryDir folder;
    // The standard user defaults are pointed at a file in the temporary folder for the whole run.
    platform::UserDefaults::standard().reset(folder.filePath(QStringLiteral("Quor.plist")));
    Launcher::initialize();
    Launcher launcher;

    // The SQLite book: url is the folder, name is the file, and the user field is
    // RVDatabaseSQLite::createNewUser.
    std::vector<Book> books{{QStringLiteral("SQLite"), folder.path(), QStringLiteral("Saves.sqlite"),
                             RVDatabaseSQLite::createNewUser, QString(), QString()}};
    for (const quor::bench::BenchServer& server : quor::bench::serversFromEnvironment())
        books.push_back(
            {server.driver, server.host, databaseName, server.user, server.password, server.port});
    // With no servers in the environment, only SQLite runs.
    if (books.size() == 1)
        std::printf("no test servers (scripts/test-servers start)\n");
    for (const Book& book : books)
        run(book, writers, vouchers);
    // After the main runs, PostgreSQL alone runs once more with 60 writers of 5 vouchers each: 300
    // saves into one month.
    for (const Book& book : books)
        if (book.driver == QLatin1String("PostgreSQL"))
            run(book, 60, 5);
    // The exit status is 0 whatever the rates or the number check show; the results are only
    // printed.
    return 0;
}
