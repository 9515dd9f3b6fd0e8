// Times what opening a ledger reads on the generated book of 1,000,000 lines:
// the chart, the figures of the account and its sub-tree for one year, and
// the voucher lines of the account and everything below it; for the detail
// account with the most lines and for the top-level header with the largest
// sub-tree. Prints the lines read and the peak memory of the process.
//
//   bench_Ledger [folder]   (default /tmp/quor-bench; the SQLite book there
//                            is generated once and then reused)

#include "accounts/AccountTree.h"
#include "accounts/BalancesEngine.h"
#include "accounts/LedgerLines.h"
#include "bench/generator/BenchBook.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const QString periodFrom = QStringLiteral("202401");
const QString periodTo = QStringLiteral("202412");

// One ledger opened: false when a statement failed.
bool openLedger(RVDataModeller& modeller, const QString& code, qsizetype* lines)
{
    QString error;
    const std::optional<AccountTree> chart = AccountTree::load(modeller, QString(), &error);
    const std::optional<Array> rows =
        chart ? AccountTree::lookupAccounts(
                    modeller,
                    QStringLiteral("`acctCode`=") + RVDataModeller::quotedStringForObject(code, modeller.databaseType()),
                    &error) : std::nullopt;
    if (!rows || rows->isEmpty()) {
        std::fprintf(stderr, "no account %s: %s\n", qPrintable(code), qPrintable(error));
        return false;
    }
    chart->loadSubAccounts(rows->recordAt(0));
    BalancesEngine engine(modeller, {periodFrom, periodTo, BalancesEngine::allCostCentres(), false});
    if (!engine.setBalances(*rows, &error)) {
        std::fprintf(stderr, "figures failed: %s\n", qPrintable(error));
        return false;
    }
    const std::optional<Array> read =
        LedgerLines::readLines(modeller, LedgerLines::codesOfAccount(rows->recordAt(0), true),
                               {periodFrom, periodTo, BalancesEngine::allCostCentres(), false}, &error);
    if (!read) {
        std::fprintf(stderr, "lines failed: %s\n", qPrintable(error));
        return false;
    }
    *lines = read->count();
    return true;
}

QString firstValue(RVDataModeller& modeller, const QString& sql)
{
    const std::optional<Array> rows = modeller.lookup(sql);
    return rows && !rows->isEmpty() ? rows->recordAt(0).valueAtIndex(0).toString() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto modeller = quor::bench::largeSQLiteBook(argc, argv);
    if (!modeller)
        return 1;
    const QString detail = firstValue(*modeller, QStringLiteral("SELECT `vouAcctCode` FROM act_v_details "
                                                                "GROUP BY `vouAcctCode` ORDER BY COUNT(*) DESC LIMIT 1"));
    QString header;
    qsizetype largest = 0;
    {
        QString error;
        const std::optional<AccountTree> chart = AccountTree::load(*modeller, QString(), &error);
        if (!chart)
            return 1;
        for (const Value& top : chart->childrenOf(QStringLiteral("Chart of Accounts"))) {
            Record row = top.record();
            chart->loadSubAccounts(row);
            const qsizetype size = LedgerLines::codesOfAccount(row, true).size();
            if (size > largest) {
                largest = size;
                header = row.objectForKey(QStringLiteral("acctCode")).toString();
            }
        }
    }
    int status = 0;
    for (const auto& [name, code] : {std::pair{"detail account", detail}, std::pair{"largest header", header}}) {
        qsizetype lines = 0;
        const double seconds = quor::bench::bestOfThree([&] { return openLedger(*modeller, code, &lines); });
        std::printf("ledger of the %s %s, one year: %.3f s, %lld lines\n", name, qPrintable(code), seconds,
                    qlonglong(lines));
        status = seconds < 0 ? 1 : status;
    }
    std::printf("peak memory: %.1f MB (%lld accounts under the header)\n", quor::bench::peakMemoryMegabytes(),
                qlonglong(largest));
    return status;
}
