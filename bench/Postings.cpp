// Times the monthly postings of one year for a header account holding a
// quarter of the chart on the generated book of 1,000,000 lines: our one
// grouped pass for all months, against one raw grouped query limited to that
// sub-tree, and against twelve whole computations, one per month.
//
//   bench_Postings [folder]   (default /tmp/quor-bench, as bench_TrialBalance)

#include "accounts/BalancesEngine.h"
#include "bench/generator/BenchBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto modeller = quor::bench::largeSQLiteBook(argc, argv);
    if (!modeller)
        return 1;
    // The generator's first expense header: a quarter of the chart below it.
    const QString header = QStringLiteral("5.01");
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months.append(QStringLiteral("2024%1").arg(month, 2, 10, QLatin1Char('0')));
    const QString all = BalancesEngine::allCostCentres();
    const auto account = [&] {
        return modeller->lookup(QStringLiteral("SELECT * FROM act_accounts WHERE `acctCode`='%1'").arg(header))->recordAt(0);
    };
    QStringList codes;

    const double ours = quor::bench::bestOfThree([&] {
        QString error;
        Record row = account();
        BalancesEngine engine(*modeller, {months.first(), months.last(), all, false});
        if (!engine.loadSubAccounts(Array{row}, &error))
            return false;
        codes = BalancesEngine::codesOfTrees(Array{row});
        const auto figures = engine.monthlyFigures(months, {all}, codes, &error);
        if (!figures)
            return false;
        for (const QString& month : months)
            BalancesEngine::applyFigures(row, figures->value(all).value(month), all);
        return true;
    });
    const QString literals = RVDataModeller::quotedListForStrings(codes, modeller->databaseType());
    const double floor = quor::bench::bestOfThree([&] {
        return modeller
            ->lookup(QStringLiteral("SELECT d.`vouAcctCode`, v.`vouYearMonth`, sum(d.`vouDebit`), sum(d.`vouCredit`) "
                                    "FROM act_v_details AS d NOT INDEXED JOIN act_vouchers AS v ON v.`vouKey`=d.`vouKey` "
                                    "WHERE v.`vouYearMonth`<='202412' AND d.`vouAcctCode` IN (%1) "
                                    "GROUP BY d.`vouAcctCode`, v.`vouYearMonth`")
                         .arg(literals))
            .has_value();
    });
    QElapsedTimer timer;
    timer.start();
    for (const QString& month : months) {
        QString error;
        BalancesEngine(*modeller, {month, month, all, false}).setBalances(Array{account()}, &error);
    }
    const double perMonth = timer.nsecsElapsed() / 1e9;
    std::printf("postings of %s (%lld accounts), 12 months, one pass: %.3f s\n", qPrintable(header),
                qlonglong(codes.size()), ours);
    std::printf("one raw grouped query on that sub-tree (floor):   %.3f s\n", floor);
    std::printf("twelve whole computations, one per month:          %.3f s\n", perMonth);
    std::printf("ratio: %.2fx   peak memory: %.1f MB\n", ours / floor, quor::bench::peakMemoryMegabytes());
    return ours < 0 || floor < 0 ? 1 : 0;
}
