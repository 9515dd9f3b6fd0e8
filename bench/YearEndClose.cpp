// Times the close of the financial year 2024 (December; the generated books'
// years end in December) on the generated books of 100,000 and 1,000,000
// lines against the floor of one grouped query that sums the year's
// profit-and-loss movement per account and cost-centre combination, in the
// same run, and prints the ratio, the peak memory of each close and the
// profit and loss the close left in any combination (none when every line of
// the year was closed).
//
//   bench_YearEndClose [folder]   (default /tmp/quor-bench; the SQLite books
//                                  there are generated once and then reused,
//                                  each close runs on a copy)
//   eval "$(scripts/test-servers start)" first to also close the same books
//   generated on PostgreSQL and MariaDB.
//
// Each book is closed in a child process of its own, so its peak memory is its own.

#include "accounts/BalancesEngine.h"
#include "bench/generator/BenchBook.h"
#include "book/OpenBook.h"
#include "vouchers/UtilityJobs.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// The year's profit-and-loss lines, read as the close reads them: the
// year's vouchers through their month index, then their lines by key. Left
// to its own plan, MySQL walks the lines' account index over every year
// while the statistics of a book just made are stale (about 90 s instead of
// 1.5 s on the 1M-line book).
QString profitAndLossOfTheYear(const QString& databaseType)
{
    const BalancesEngine::LineSource lines =
        BalancesEngine::lineSource(BalancesEngine::LinePlan::PeriodVouchers, databaseType);
    return QStringLiteral("FROM %1 WHERE %2 IN (SELECT `acctCode` FROM act_accounts "
                          "WHERE `acctGroup`='Profit and Loss') "
                          "AND v.`vouYearMonth`>='202401' AND v.`vouYearMonth`<='202412' ")
        .arg(lines.tables, lines.accountColumn);
}

bool floorQuery(RVDataModeller& modeller)
{
    return modeller
        .lookup(QStringLiteral("SELECT d.`vouCostCentre1`, d.`vouCostCentre2`, d.`vouCostCentre3`, "
                               "d.`vouAcctCode`, SUM(d.`vouDebit`), SUM(d.`vouCredit`) ") +
                profitAndLossOfTheYear(modeller.databaseType()) +
                QStringLiteral("AND v.`vouType`<>'S' GROUP BY d.`vouCostCentre1`, d.`vouCostCentre2`, "
                               "d.`vouCostCentre3`, d.`vouAcctCode`"))
        .has_value();
}

// The combinations whose profit and loss of the year, retained earnings
// included, is not zero after the close, and the largest amount left.
QString profitAndLossLeft(RVDataModeller& modeller)
{
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral("SELECT SUM(d.`vouDebit`-d.`vouCredit`) AS `net` ") +
        profitAndLossOfTheYear(modeller.databaseType()) +
        QStringLiteral("GROUP BY d.`vouCostCentre1`, d.`vouCostCentre2`, d.`vouCostCentre3`"));
    if (!rows)
        return QStringLiteral("unknown");
    Decimal largest;
    int left = 0;
    for (const Value& row : *rows) {
        const Decimal net = row.record().objectForKey(QStringLiteral("net")).toDecimal().rounded(2).abs();
        left += net.isZero() ? 0 : 1;
        largest = net > largest ? net : largest;
    }
    return QStringLiteral("%1 in %2 of %3 combinations").arg(largest.toString()).arg(left).arg(rows->count());
}

// Closes December 2024 on the book that `open` connects to, three times,
// and times the floor query; prints both and their ratio.
bool closeTheYear(const OpenBook::DataModellerProvider& open)
{
    OpenBook::setDataModellerProvider(open);
    const auto modeller = open();
    if (!modeller)
        return false;
    QString error;
    const double close = quor::bench::bestOfThree(
        [&] { return UtilityJobs::closeAccountForYear(2024, 12, QStringLiteral("bench"), &error); });
    if (close < 0)
        std::fprintf(stderr, "close failed: %s\n", qPrintable(error));
    const double floor = quor::bench::bestOfThree([&] { return floorQuery(*modeller); });
    std::printf("close %7.3f s   one grouped query %6.3f s   ratio %6.2fx   P&L left: %s\n", close, floor,
                close / floor, qPrintable(profitAndLossLeft(*modeller)));
    return close >= 0 && floor >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Decimal::setRoundingScale(2);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/quor-bench");
    bool ok = true;
    for (const qint64 lines : {100000, 1000000})
        ok = quor::bench::onEachBackEnd(folder, lines, QStringLiteral("quor_bench_close_%1").arg(lines),
                                        closeTheYear) &&
             ok;
    return ok ? 0 : 1;
}
