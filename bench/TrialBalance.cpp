// Times a whole-chart trial balance on the generated book of 1,000,000 lines
// against the floor of one raw grouped query scanning the same lines (plain
// sums per account, nothing else), and prints the peak memory of the process.
//
//   bench_TrialBalance [folder]   (default /tmp/quor-bench; the SQLite book
//                                  there is generated once and then reused)

#include "accounts/BalancesEngine.h"
#include "bench/generator/BookGenerator.h"
#include "datakit/RVDatabaseSQLite.h"
#include "datakit/SchemaScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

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
    quor::bench::BookGenerator generator(*modeller, quor::bench::BookShape::large());
    if (!generator.generate(&error)) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
        return false;
    }
    std::printf("generated 1,000,000 lines in %.2f s\n", timer.elapsed() / 1000.0);
    return true;
}

// The best of three runs, in seconds.
double best(const std::function<bool()>& run)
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/quor-bench");
    if (!QFileInfo::exists(folder + QLatin1Char('/') + bookName) && !makeBook(folder))
        return 1;
    const auto modeller = openBook(folder, false);
    if (!modeller)
        return 1;
    Decimal::setRoundingScale(2);
    const BalancePeriod period{QStringLiteral("202401"), QStringLiteral("202412"), BalancesEngine::allCostCentres(),
                               false};

    const double ours = best([&] {
        QString error;
        const std::optional<Array> top = modeller->lookup(
            QStringLiteral("SELECT * FROM act_accounts WHERE `acctParent`='Chart of Accounts' ORDER BY `acctCode`"),
            &error);
        if (!top || !BalancesEngine(*modeller, period).setBalances(*top, &error)) {
            std::fprintf(stderr, "trial balance failed: %s\n", qPrintable(error));
            return false;
        }
        return true;
    });
    const double floor = best([&] {
        return modeller
            ->lookup(QStringLiteral("SELECT d.`vouAcctCode`, sum(d.`vouDebit`), sum(d.`vouCredit`) "
                                    "FROM act_v_details AS d NOT INDEXED JOIN act_vouchers AS v ON v.`vouKey`=d.`vouKey` "
                                    "WHERE v.`vouYearMonth`<='202412' GROUP BY d.`vouAcctCode`"))
            .has_value();
    });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("trial balance, whole chart, one year: %.3f s\n", ours);
    std::printf("one raw grouped query (floor):        %.3f s\n", floor);
    std::printf("ratio: %.2fx   peak memory: %.1f MB\n", ours / floor, usage.ru_maxrss / 1024.0);
    return ours < 0 || floor < 0 ? 1 : 0;
}
