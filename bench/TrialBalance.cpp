// Times a whole-chart trial balance on the generated book of 1,000,000 lines
// against the floor of one raw grouped query scanning the same lines (plain
// sums per account, nothing else), and prints the peak memory of the process.
//
//   bench_TrialBalance [folder]   (default /tmp/quor-bench; the SQLite book
//                                  there is generated once and then reused)

#include "accounts/BalancesEngine.h"
#include "bench/generator/BenchBook.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto modeller = quor::bench::largeSQLiteBook(argc, argv);
    if (!modeller)
        return 1;
    const BalancePeriod period{QStringLiteral("202401"), QStringLiteral("202412"), BalancesEngine::allCostCentres(),
                               false};

    const double ours = quor::bench::bestOfThree([&] {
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
    const double floor = quor::bench::bestOfThree([&] {
        return modeller
            ->lookup(QStringLiteral("SELECT d.`vouAcctCode`, sum(d.`vouDebit`), sum(d.`vouCredit`) "
                                    "FROM act_v_details AS d NOT INDEXED JOIN act_vouchers AS v ON v.`vouKey`=d.`vouKey` "
                                    "WHERE v.`vouYearMonth`<='202412' GROUP BY d.`vouAcctCode`"))
            .has_value();
    });
    std::printf("trial balance, whole chart, one year: %.3f s\n", ours);
    std::printf("one raw grouped query (floor):        %.3f s\n", floor);
    std::printf("ratio: %.2fx   peak memory: %.1f MB\n", ours / floor, quor::bench::peakMemoryMegabytes());
    return ours < 0 || floor < 0 ? 1 : 0;
}
