// Copies a generated SQLite book of 100,000 and of 1,000,000 lines into
// PostgreSQL and into MariaDB, and prints rows per second and the peak memory
// of each copy beside the servers' own bulk paths loading the same lines
// (psql's \copy, mariadb's LOAD DATA LOCAL INFILE) in the same run.
//
//   eval "$(scripts/test-servers start)"
//   bench_BookCopy [folder [book]]   (default /tmp/quor-bench; the books there
//                                    are generated once and then reused; with
//                                    a book name, Book-100k.sqlite or
//                                    Book-1M.sqlite, only that book is copied)
//   QUOR_BENCH_TABLES=1 also prints when each table's copy starts (seconds
//   into the copy), which shows where the time goes.
//
// Each copy runs in a child process of its own, so its peak memory is its own.

#include "book/BookCopy.h"
#include "bench/generator/BenchBook.h"
#include "book/SettingKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const QString databaseName = QStringLiteral("quor_bench_copy");

using quor::bench::onServer;
using Server = quor::bench::BenchServer;

using quor::bench::ChildRun;
using quor::bench::inChild;

void dropTarget(const Server& server)
{
    const auto modeller = onServer(server, QString());
    if (!modeller)
        return;
    for (const Value& row : modeller->listDatabases().value_or(Array()))
        if (row.record().objectForKey(QStringLiteral("Database")).toString() == databaseName)
            modeller->dropDatabase(databaseName);
}

bool copyInto(const Server& server, const QString& folder, const QString& book)
{
    dropTarget(server);
    const QVariantMap target{{SettingKeys::databaseDriver, server.driver},
                             {SettingKeys::databaseURL, server.host + QLatin1Char(':') + server.port},
                             {SettingKeys::databaseName, databaseName},
                             {SettingKeys::databaseUserName, server.user},
                             {SettingKeys::databasePassword, server.password}};
    BookCopy copy(quor::bench::openSQLiteBook(folder, book), target);
    BookCopy::Observer observer;
    observer.log = [](const QString& text) { std::fprintf(stderr, "%s", qPrintable(text)); };
    QElapsedTimer timer;
    timer.start();
    if (qEnvironmentVariableIsSet("QUOR_BENCH_TABLES"))
        observer.progress = [&](const QString& text) {
            if (!text.contains(QLatin1String("record")))
                std::fprintf(stderr, "%7.3f %s\n", timer.nsecsElapsed() / 1e9, qPrintable(text));
        };
    const BookCopy::Result result = copy.run(observer);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("  %-10s %-18s %9lld rows in %7.2f s: %8.0f rows/s", qPrintable(server.driver), qPrintable(book),
                static_cast<long long>(result.copiedRows), seconds, result.copiedRows / seconds);
    return result.outcome == BookCopy::Outcome::Done;
}

// The lines of the book as tab-separated text, the form both bulk loaders read.
qint64 writeLines(const QString& folder, const QString& book, const QString& path)
{
    const auto modeller = quor::bench::openSQLiteBook(folder, book);
    QFile file(path);
    if (!modeller || !file.open(QIODevice::WriteOnly))
        return -1;
    qint64 rows = 0;
    for (qint64 offset = 0;; offset += 100000) {
        const std::optional<Array> page = modeller->lookup(
            QStringLiteral("SELECT * FROM act_v_details ORDER BY `vouKey`, `vouSequenceNo` LIMIT 100000 OFFSET %1")
                .arg(offset));
        if (!page || page->isEmpty())
            break;
        for (const Value& row : *page) {
            QStringList cells;
            for (const QString& key : row.record())
                cells << row.record().objectForKey(key).toString();
            file.write(cells.join(QLatin1Char('\t')).toUtf8() + '\n');
            ++rows;
        }
    }
    return rows;
}

// The bulk path of the server loading the lines into an empty copy of the
// lines table of the copied book, with its keys and indexes as a book has
// them; rows per second, or -1.
double bulkLoad(const Server& server, const QString& path, qint64 rows)
{
    const auto target = onServer(server, databaseName);
    const bool postgresql = server.driver == QLatin1String("PostgreSQL");
    if (!target
        || !target->execute(postgresql ? QStringLiteral("CREATE TABLE bulk_lines (LIKE act_v_details INCLUDING ALL)")
                                       : QStringLiteral("CREATE TABLE bulk_lines LIKE act_v_details"),
                            nullptr))
        return -1;
    QProcess loader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(postgresql ? QStringLiteral("PGPASSWORD") : QStringLiteral("MYSQL_PWD"), server.password);
    loader.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    if (postgresql)
        loader.start(QStringLiteral("psql"), {"-h", server.host, "-p", server.port, "-U", server.user, "-d",
                                              databaseName, "-q", "-c", "\\copy bulk_lines FROM '" + path + "'"});
    else
        loader.start(QStringLiteral("mariadb"),
                     {"--local-infile=1", "-h", server.host, "-P", server.port, "-u", server.user, databaseName, "-e",
                      "LOAD DATA LOCAL INFILE '" + path + "' INTO TABLE bulk_lines"});
    if (!loader.waitForFinished(600000) || loader.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", loader.readAllStandardError().constData());
        return -1;
    }
    return rows / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/quor-bench");
    struct BookSize {
        QString name;
        qint64 lines;
    };
    std::vector<BookSize> books{{QStringLiteral("Book-100k.sqlite"), 100000},
                                {QStringLiteral("Book-1M.sqlite"), 1000000}};
    if (argc > 2)
        std::erase_if(books, [&](const BookSize& book) { return book.name != QString::fromLocal8Bit(argv[2]); });
    if (books.empty()) {
        std::fprintf(stderr, "no such book: %s\n", argv[2]);
        return 1;
    }
    for (const auto& book : books) {
        if (!QFileInfo::exists(folder + QLatin1Char('/') + book.name)
            && !inChild([&] { return quor::bench::sqliteBook(folder, book.lines) != nullptr; }).done)
            return 1;
    }
    const std::vector<Server> servers = quor::bench::serversFromEnvironment();
    if (servers.empty()) {
        std::fprintf(stderr, "no server: run eval \"$(scripts/test-servers start)\" first\n");
        return 1;
    }
    // The lines of the largest book copied.
    const QString lines = folder + QStringLiteral("/lines.tsv");
    const qint64 lineCount = writeLines(folder, books.back().name, lines);
    bool ok = true;
    for (const Server& server : servers) {
        std::printf("%s\n", qPrintable(server.driver));
        for (const auto& book : books) {
            const ChildRun run = inChild([&] { return copyInto(server, folder, book.name); });
            std::printf("   peak memory %.1f MB   our CPU %.2f s%s\n", run.megabytes, run.cpuSeconds,
                        run.done ? "" : "   FAILED");
            ok = ok && run.done;
        }
        const double bulk = bulkLoad(server, lines, lineCount);
        std::printf("  bulk load of the %lld lines alone: %.0f rows/s\n", static_cast<long long>(lineCount), bulk);
        dropTarget(server);
    }
    QFile::remove(lines);
    return ok ? 0 : 1;
}
