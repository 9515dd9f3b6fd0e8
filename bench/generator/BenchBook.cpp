/*
 * Finds or builds the benchmark books and runs measured work on them, one child process per step.
 * A SQLite book lives in a file named from its line count and is generated once. A server book
 * lives in a named database that is kept only while its line count matches; otherwise it is
 * dropped and generated again. onEachBackEnd ties these together: it makes sure the book exists in
 * one child, then runs the caller's work in another child on a throwaway copy or database, and
 * reports that child's peak memory as wait4 returns it.
 */
#include "bench/generator/BenchBook.h"

#include "bench/generator/BookGenerator.h"
#include "datakit/RVDatabaseSQLite.h"
#include "datakit/SchemaScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace quor::bench {

namespace {

// The schema and the generated book of so many lines written into an empty book.
bool generateInto(RVDataModeller* modeller, const QString& where, qint64 lines)
{
    // A null modeller also ends here, before any schema script is loaded.
    QString error;
    if (!modeller || !SchemaScript::createTables(*modeller, SchemaScript::load(), &error)) {
        std::fprintf(stderr, "no book: %s\n", qPrintable(error));
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Only the line count differs from the large shape, so books of every size share its seed,
    // years and chart size.
    BookShape shape = BookShape::large();
    shape.lines = lines;
    BookGenerator generator(*modeller, shape);
    if (!generator.generate(&error)) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
        return false;
    }
    // The time covers everything from before the generator was built to its commit.
    std::printf("generated %lld lines %s in %.2f s\n", static_cast<long long>(lines), qPrintable(where),
                timer.elapsed() / 1000.0);
    return true;
}

// Counts the book's lines for serverBook's reuse check, or returns -1 when the count query fails
// or returns no row.
qint64 linesIn(RVDataModeller& modeller)
{
    const std::optional<Array> rows =
        modeller.lookup(QStringLiteral("SELECT count(*) AS n FROM act_v_details"));
    return rows && !rows->isEmpty() ? rows->recordAt(0).objectForKey(QStringLiteral("n")).toInteger() : -1;
}

} // namespace

// Whole millions are named in M, other counts in thousands by integer division: 3000 gives
// Book-3k.sqlite and 2000000 gives Book-2M.sqlite.
QString sqliteBookName(qint64 lines)
{
    return lines % 1000000 == 0 ? QStringLiteral("Book-%1M.sqlite").arg(lines / 1000000)
                                : QStringLiteral("Book-%1k.sqlite").arg(lines / 1000);
}

std::shared_ptr<RVDataModeller> openSQLiteBook(const QString& folder, const QString& name)
{
    return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(QStringLiteral("SQLite"), folder, name,
                                                                     QString(), QString());
}

std::shared_ptr<RVDataModeller> sqliteBook(const QString& folder, qint64 lines)
{
    const QString name = sqliteBookName(lines);
    // Only the file's existence decides reuse; its lines are not counted as they are for a server
    // book.
    if (!QFileInfo::exists(folder + QLatin1Char('/') + name)) {
        QDir().mkpath(folder);
        const auto made = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            QStringLiteral("SQLite"), folder, name, RVDatabaseSQLite::createNewUser, QString());
        if (!generateInto(made.get(), QStringLiteral("in ") + folder, lines))
            return nullptr;
    }
    // The book is opened again here whether it was just made or reused, so every caller gets a
    // connection made the same way as openSQLiteBook's.
    return openSQLiteBook(folder, name);
}

std::shared_ptr<RVDataModeller> largeSQLiteBook(const QString& folder)
{
    return sqliteBook(folder, BookShape::large().lines);
}

std::shared_ptr<RVDataModeller> largeSQLiteBook(int argc, char** argv)
{
    // The process-wide rounding is set before any amount is read; the generator writes amounts as
    // text and does not depend on it.
    Decimal::setRoundingScale(2);
    return largeSQLiteBook(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/quor-bench"));
}

double bestOfThree(const std::function<bool()>& run)
{
    // The starting value is far above any run, so the first run's time always replaces it. A
    // failing run ends the measurement at once with -1 and skips the runs still to come.
    double fastest = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        // nsecsElapsed is in nanoseconds, so 1250000000 becomes 1.25 s.
        fastest = qMin(fastest, timer.nsecsElapsed() / 1e9);
    }
    return fastest;
}

double peakMemoryMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so 524288 becomes 512.0 MB.
    return usage.ru_maxrss / 1024.0;
}

double memoryMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second field of statm is the resident set in pages; 25600 pages of 4096 bytes give 100.0
    // MB.
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

ChildRun inChild(const std::function<bool()>& work)
{
    // Flushing first keeps text still buffered in the parent from being copied into the child and
    // printed twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const bool done = work();
        std::fflush(stdout);
        // _exit skips the exit handlers and static destructors of the child's copy of the program,
        // which is why the child flushes its own output just before.
        _exit(done ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    // wait4 blocks until this child ends and fills usage with the child's own figures, so the peak
    // memory and CPU time are the child's alone.
    wait4(child, &status, 0, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    // done needs a normal exit with status 0; a child killed by a signal counts as failed.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss / 1024.0,
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

std::vector<BenchServer> serversFromEnvironment()
{
    std::vector<BenchServer> servers;
    for (const auto& [driver, prefix] : {std::pair{"PostgreSQL", "PGSQL"}, std::pair{"MySQL", "MYSQL"}}) {
        // The init-capture copies the binding's value, since a structured binding cannot be
        // captured by name before C++20.
        const auto variable = [prefix = prefix](const char* name) {
            return qEnvironmentVariable(
                (QStringLiteral("QUOR_TEST_") + prefix + QLatin1Char('_') + name).toLatin1());
        };
        // A server is listed only when its HOST variable is non-empty; an unset port, user or
        // password becomes an empty string.
        if (!variable("HOST").isEmpty())
            servers.push_back({QLatin1String(driver), variable("HOST"), variable("PORT"), variable("USER"),
                               variable("PASSWORD")});
    }
    return servers;
}

std::shared_ptr<RVDataModeller> onServer(const BenchServer& server, const QString& databaseName)
{
    return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        server.driver, server.host, databaseName, server.user, server.password, server.port);
}

std::shared_ptr<RVDataModeller> largeServerBook(const BenchServer& server, const QString& databaseName)
{
    return serverBook(server, databaseName, BookShape::large().lines);
}

std::shared_ptr<RVDataModeller> serverBook(const BenchServer& server, const QString& databaseName, qint64 lines)
{
    // This connection names no database and is used to list, drop and create the book's database.
    const auto serverOnly = onServer(server, QString());
    if (!serverOnly) {
        std::fprintf(stderr, "no connection to %s\n", qPrintable(server.driver));
        return nullptr;
    }
    // A failed listing counts as no databases, so the database is then created as if it were
    // absent.
    for (const Value& row : serverOnly->listDatabases().value_or(Array())) {
        if (row.record().objectForKey(QStringLiteral("Database")).toString() != databaseName)
            continue;
        // The database is reused only when its line count equals the requested one. A database
        // that cannot be opened or counted, or that holds any other count, is dropped and
        // generated again.
        if (const auto book = onServer(server, databaseName);
            book && linesIn(*book) == lines)
            return book;
        serverOnly->dropDatabase(databaseName);
    }
    QString error;
    if (!serverOnly->createDatabase(databaseName, &error)) {
        std::fprintf(stderr, "no database on %s: %s\n", qPrintable(server.driver), qPrintable(error));
        return nullptr;
    }
    const auto book = onServer(server, databaseName);
    // When generation fails, the database stays on the server with a wrong count, and the next
    // call drops it.
    if (!generateInto(book.get(), QStringLiteral("on ") + server.driver, lines))
        return nullptr;
    return book;
}

namespace {

void reportRun(const QString& backEnd, qint64 lines, const ChildRun& run)
{
    std::printf("   %-10s %8lld lines: peak memory %6.1f MB%s\n", qPrintable(backEnd),
                static_cast<long long>(lines), run.megabytes, run.done ? "" : "   FAILED");
}

} // namespace

bool onEachBackEnd(const QString& folder, qint64 lines, const QString& database,
                   const std::function<bool(const BookOpener&)>& work)
{
    // The book is made in a child of its own, so the generator's memory never stays in this
    // process, which every measured child is forked from.
    if (!inChild([&] { return sqliteBook(folder, lines) != nullptr; }).done)
        return false;
    // A copy of the book, so the book itself stays as generated.
    const QString copy = database + QLatin1Char('-') + sqliteBookName(lines);
    // A stale copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(folder + QLatin1Char('/') + copy);
    if (!QFile::copy(folder + QLatin1Char('/') + sqliteBookName(lines), folder + QLatin1Char('/') + copy))
        return false;
    // The work gets an opener rather than a connection, so each connection it makes is opened
    // inside the measured child, on the copy.
    const ChildRun run = inChild([&] { return work([&] { return openSQLiteBook(folder, copy); }); });
    reportRun(QStringLiteral("SQLite"), lines, run);
    // The copy is removed whatever the run's result.
    QFile::remove(folder + QLatin1Char('/') + copy);
    bool ok = run.done;
    // A failed SQLite run still lets the servers run. Only a book that cannot be made or copied
    // ends the call early, skipping any servers not yet reached.
    for (const BenchServer& server : serversFromEnvironment()) {
        if (!inChild([&] { return serverBook(server, database, lines) != nullptr; }).done)
            return false;
        const ChildRun serverRun = inChild([&] { return work([&] { return onServer(server, database); }); });
        reportRun(server.driver, lines, serverRun);
        ok = ok && serverRun.done;
        // The database is dropped after each run, so a later call generates it again instead of
        // reusing the book the work changed.
        if (const auto serverOnly = onServer(server, QString()))
            serverOnly->dropDatabase(database);
    }
    return ok;
}

} // namespace quor::bench
