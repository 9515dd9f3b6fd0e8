#include "bench/generator/BenchBook.h"

#include "bench/generator/BookGenerator.h"
#include "datakit/RVDatabaseSQLite.h"
#include "datakit/SchemaScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>

namespace quor::bench {

namespace {

const QString bookName = QStringLiteral("Book-1M.sqlite");

std::shared_ptr<RVDataModeller> openBook(const QString& folder, bool create)
{
    return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        QStringLiteral("SQLite"), folder, bookName, create ? RVDatabaseSQLite::createNewUser : QString(), QString());
}

bool makeBook(const QString& folder)
{
    QDir().mkpath(folder);
    const auto modeller = openBook(folder, true);
    QString error;
    if (!modeller || !SchemaScript::createTables(*modeller, SchemaScript::load(), &error)) {
        std::fprintf(stderr, "no book: %s\n", qPrintable(error));
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    BookGenerator generator(*modeller, BookShape::large());
    if (!generator.generate(&error)) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
        return false;
    }
    std::printf("generated 1,000,000 lines in %.2f s\n", timer.elapsed() / 1000.0);
    return true;
}

} // namespace

std::shared_ptr<RVDataModeller> largeSQLiteBook(const QString& folder)
{
    if (!QFileInfo::exists(folder + QLatin1Char('/') + bookName) && !makeBook(folder))
        return nullptr;
    return openBook(folder, false);
}

std::shared_ptr<RVDataModeller> largeSQLiteBook(int argc, char** argv)
{
    Decimal::setRoundingScale(2);
    return largeSQLiteBook(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/quor-bench"));
}

double bestOfThree(const std::function<bool()>& run)
{
    double fastest = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        fastest = qMin(fastest, timer.nsecsElapsed() / 1e9);
    }
    return fastest;
}

double peakMemoryMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace quor::bench
