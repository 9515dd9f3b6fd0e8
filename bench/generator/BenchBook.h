#pragma once

#include "datakit/RVDataModeller.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quor::bench {

// The SQLite book of BookShape::large() in a folder, generated on the first
// run and reused after; null (and the reason on standard error) when it can
// neither be opened nor made.
std::shared_ptr<RVDataModeller> largeSQLiteBook(const QString& folder);
// The same with another number of lines, in the file sqliteBookName(lines):
// "Book-1M.sqlite", "Book-100k.sqlite".
std::shared_ptr<RVDataModeller> sqliteBook(const QString& folder, qint64 lines);
QString sqliteBookName(qint64 lines);
// A new connection to an SQLite book of the folder.
std::shared_ptr<RVDataModeller> openSQLiteBook(const QString& folder, const QString& name);
// The same for a benchmark's command line: the folder is the first argument,
// else /tmp/quor-bench. Also sets the rounding of amounts to cents.
std::shared_ptr<RVDataModeller> largeSQLiteBook(int argc, char** argv);

// The best of three runs of a job, in seconds; negative when a run failed.
double bestOfThree(const std::function<bool()>& run);

// Peak resident memory of the process, in megabytes.
double peakMemoryMegabytes();
// Resident memory of the process now, in megabytes.
double memoryMegabytes();

struct ChildRun {
    bool done;
    double megabytes;  // peak memory
    double cpuSeconds; // user and system time of the child
};
// Runs `work` in a child process: its exit status, peak memory and CPU time.
// CPU time well below the wall time means the work waits on the server.
ChildRun inChild(const std::function<bool()>& work);

// Opens a new connection to the book a benchmark works on.
using BookOpener = std::function<std::shared_ptr<RVDataModeller>()>;
// Runs `work` on a book of `lines` lines that it may change, on each back
// end, each in a child process, and prints the back end's peak memory: on a
// copy of the generated SQLite book of the folder (removed after), then on a
// book generated for the run in the database `database` of each server of
// the environment (dropped after). False when a book could not be made or a
// run failed.
bool onEachBackEnd(const QString& folder, qint64 lines, const QString& database,
                   const std::function<bool(const BookOpener&)>& work);

// A MariaDB or PostgreSQL server, as scripts/test-servers exports it.
struct BenchServer {
    QString driver; // "PostgreSQL" or "MySQL"
    QString host;
    QString port;
    QString user;
    QString password;
};

// The servers the environment names (QUOR_TEST_PGSQL_*, QUOR_TEST_MYSQL_*),
// PostgreSQL first; none when they are not set.
std::vector<BenchServer> serversFromEnvironment();
// A connection to a database of the server (the empty name: to none).
std::shared_ptr<RVDataModeller> onServer(const BenchServer& server, const QString& databaseName);
// The book of BookShape::large() in a database of the server, generated on
// the first run and reused after (a database with fewer lines is made
// again); null (and the reason on standard error) when that failed.
std::shared_ptr<RVDataModeller> largeServerBook(const BenchServer& server, const QString& databaseName);
// The same with another number of lines.
std::shared_ptr<RVDataModeller> serverBook(const BenchServer& server, const QString& databaseName,
                                           qint64 lines);

} // namespace quor::bench
