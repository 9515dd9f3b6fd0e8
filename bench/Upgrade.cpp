// Times the upgrade of an older book (version 0: no db_settings, no company
// image column, no index on the lines' account codes, opening balances of
// the financial-year start in act_consacct) made from the generated book of
// 1,000,000 lines, against the floor of its statements in the same run: the
// index built on the lines, and one grouped query that sums the profit and
// loss of every closed financial year per year, account and cost-centre
// combination.
//
//   bench_Upgrade [folder] [lines]   (default /tmp/quor-bench and 1000000;
//                                     the SQLite book there is generated
//                                     once and reused, each upgrade runs on
//                                     a copy)
//   eval "$(scripts/test-servers start)" first to also upgrade the same book
//   generated on PostgreSQL and MariaDB (made for the run, dropped after it).
//
// Each upgrade runs in a child process of its own, so its peak memory is its own.

#include "accounts/BalancesEngine.h"
#include "app/ZiradoBook.h"
#include "bench/generator/BenchBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

using quor::bench::BookOpener;

QString indexDropped(const QString& databaseType)
{
    return databaseType == QLatin1String("MySQL")
               ? QStringLiteral("DROP INDEX `vouAcctCode` ON `act_v_details`")
               : QStringLiteral("DROP INDEX `vouAcctCode`");
}

// The generated book as version 0 left it, with the opening balances of the
// financial-year start (January of its last year) for every balance-sheet
// account and level-1 cost centre.
bool makeOlder(RVDataModeller& book)
{
    const QStringList statements{
        QStringLiteral("DROP TABLE `db_settings`"),
        QStringLiteral("ALTER TABLE `act_company` DROP COLUMN `comImage`"), indexDropped(book.databaseType()),
        QStringLiteral("INSERT INTO act_consacct (`consYearMonth`, `consAcctCode`, `consCostCentre1`, "
                       "`consCostCentre2`, `consCostCentre3`, `consYear`, `consMonth`, `consOpeningBalance`, "
                       "`consBudget`) SELECT '202401', a.`acctCode`, c.`code`, '', '', 2024, 1, 1000, 0 "
                       "FROM act_accounts a, act_costcentre c WHERE a.`acctHeaderDetail` = 'Detail' "
                       "AND a.`acctGroup` <> 'Profit and Loss' AND c.`centrelevel` = 1")};
    for (const QString& sql : statements) {
        QString error;
        if (!book.execute(sql, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

double secondsOf(const std::function<bool()>& work)
{
    QElapsedTimer clock;
    clock.start();
    return work() ? double(clock.nsecsElapsed()) / 1e9 : -1;
}

// The profit and loss of the closed financial years (the generated books'
// years end in December), per year, combination and account, in one pass.
bool profitAndLossOfClosedYears(RVDataModeller& book)
{
    const BalancesEngine::LineSource lines =
        BalancesEngine::lineSource(BalancesEngine::LinePlan::PeriodVouchers, book.databaseType());
    return book
        .lookup(
            QStringLiteral("SELECT v.`vouYear`, d.`vouCostCentre1`, d.`vouCostCentre2`, d.`vouCostCentre3`, "
                           "d.`vouAcctCode`, SUM(d.`vouDebit` - d.`vouCredit`) FROM %1 WHERE %2 IN "
                           "(SELECT `acctCode` FROM act_accounts WHERE `acctGroup` = 'Profit and Loss') "
                           "AND v.`vouType` <> 'S' AND v.`vouYearMonth` >= '202001' "
                           "AND v.`vouYearMonth` <= '202312' GROUP BY v.`vouYear`, d.`vouCostCentre1`, "
                           "d.`vouCostCentre2`, d.`vouCostCentre3`, d.`vouAcctCode`")
                .arg(lines.tables, lines.accountColumn))
        .has_value();
}

// Makes the book older, upgrades it on a connection of its own, then times
// the floor on the upgraded book: its index built again and the grouped query.
bool upgradeTheBook(const BookOpener& open)
{
    const auto book = open();
    if (!book || !makeOlder(*book))
        return false;
    QString error;
    const double upgrade = secondsOf([&] {
        const auto fresh = open();
        return fresh && ZiradoBook::upgrade(*fresh, &error);
    });
    if (upgrade < 0) {
        std::fprintf(stderr, "upgrade failed: %s\n", qPrintable(error));
        return false;
    }
    book->execute(indexDropped(book->databaseType()));
    const double index = secondsOf([&] {
        return book->execute(QStringLiteral("CREATE INDEX `vouAcctCode` ON `act_v_details`(`vouAcctCode`)"),
                             &error);
    });
    const double grouped = secondsOf([&] { return profitAndLossOfClosedYears(*book); });
    const double floor = index + grouped;
    std::printf("upgrade %7.3f s   floor %6.3f s (index %6.3f s, grouped query %6.3f s)   ratio %6.2fx\n",
                upgrade, floor, index, grouped, upgrade / floor);
    return index >= 0 && grouped >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Decimal::setRoundingScale(2);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/quor-bench");
    const qint64 lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() : 1000000;
    return quor::bench::onEachBackEnd(folder, lines, QStringLiteral("quor_bench_upgrade"), upgradeTheBook)
               ? 0
               : 1;
}
