// Times what opening a ledger reads on the generated book of 1,000,000 lines:
// the chart, the figures of the account and its sub-tree for one year, and
// the voucher lines of the account and everything below it; for the detail
// account with the most lines and for the top-level header with the largest
// sub-tree. The header's ledger is set beside its floor, measured in the same
// run: one raw statement reading its lines (the faster of a scan of the
// lines without the account index and a read driven by the vouchers of the
// period's months) plus one raw grouped query of its sub-tree's sums. Prints
// the ratio, the lines read and the peak memory of each back end's run.
//
//   eval "$(scripts/test-servers start)"   (optional: adds PostgreSQL and MariaDB)
//   bench_Ledger [folder]   (default /tmp/quor-bench; the SQLite book there
//                            is generated once and then reused, as is the
//                            book on each server)

#include "accounts/AccountTree.h"
#include "accounts/BalancesEngine.h"
#include "accounts/LedgerLines.h"
#include "bench/generator/BenchBook.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const QString periodFrom = QStringLiteral("202401");
const QString periodTo = QStringLiteral("202412");
const QString serverBook = QStringLiteral("quor_bench_ledger");

// The account's row with its sub-tree, as a ledger shows it; none when the
// account or the chart cannot be read.
std::optional<Record> accountWithSubTree(RVDataModeller& modeller, const QString& code)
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
        return std::nullopt;
    }
    chart->loadSubAccounts(rows->recordAt(0));
    return rows->recordAt(0);
}

// One ledger opened: false when a statement failed.
bool openLedger(RVDataModeller& modeller, const QString& code, qsizetype* lines)
{
    const std::optional<Record> account = accountWithSubTree(modeller, code);
    if (!account)
        return false;
    QString error;
    BalancesEngine engine(modeller, {periodFrom, periodTo, BalancesEngine::allCostCentres(), false});
    if (!engine.setBalances(Array{*account}, &error)) {
        std::fprintf(stderr, "figures failed: %s\n", qPrintable(error));
        return false;
    }
    const std::optional<Array> read =
        LedgerLines::readLines(modeller, LedgerLines::codesOfAccount(*account, true),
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

// The top-level header with the most accounts below it, and that number.
std::pair<QString, qsizetype> largestHeader(RVDataModeller& modeller)
{
    QString header;
    qsizetype largest = 0;
    QString error;
    const std::optional<AccountTree> chart = AccountTree::load(modeller, QString(), &error);
    if (!chart)
        return {};
    for (const Value& top : chart->childrenOf(QStringLiteral("Chart of Accounts"))) {
        Record row = top.record();
        chart->loadSubAccounts(row);
        const qsizetype size = LedgerLines::codesOfAccount(row, true).size();
        if (size > largest) {
            largest = size;
            header = row.objectForKey(QStringLiteral("acctCode")).toString();
        }
    }
    return {header, largest};
}

// The raw statements of the floor, written for the back end by hand: the
// lines table read without its account index (a scan), and the lines read
// from the vouchers of the period's months, each voucher's lines by its key.
// Seconds; negative when the statement failed. PostgreSQL's planner picks
// the join order itself, so there the lines have one statement only.
struct Floor {
    double scan = -1;
    std::optional<double> byVouchers;
    double figures = -1;
    double lines() const { return byVouchers ? qMin(scan, *byVouchers) : scan; }
    double total() const { return lines() + figures; }
    bool done() const { return scan >= 0 && byVouchers.value_or(0) >= 0 && figures >= 0; }
};

Floor floorOf(RVDataModeller& modeller, const QStringList& codes)
{
    const QString type = modeller.databaseType();
    const bool mysql = type == QLatin1String("MySQL");
    const bool postgresql = type == QLatin1String("PostgreSQL");
    const QString noAccountIndex = mysql        ? QStringLiteral(" IGNORE INDEX (`vouAcctCode`)")
                                   : postgresql ? QString()
                                                : QStringLiteral(" NOT INDEXED");
    const QString in = RVDataModeller::quotedListForStrings(codes, type);
    const QString columns =
        QStringLiteral("v.`vouTransDate`, v.`vouRefNo`, v.`vouJournalType`, v.`vouDescription`, "
                       "d.`vouDebit`, d.`vouCredit`, 0 AS `vouBalance`, d.`vouKey`");
    const QString period =
        QStringLiteral("v.`vouYearMonth`>='%1' AND v.`vouYearMonth`<='%2' AND v.`vouType`<>'S'")
            .arg(periodFrom, periodTo);
    const QString order = QStringLiteral(" ORDER BY v.`vouTransDate`, d.`vouKey`, d.`vouSequenceNo`");
    const auto timed = [&](const QString& sql) {
        return quor::bench::bestOfThree([&] {
            QString error;
            const std::optional<Array> rows = modeller.lookup(sql, &error);
            if (!rows)
                std::fprintf(stderr, "floor failed: %s\n", qPrintable(error));
            return rows.has_value();
        });
    };
    Floor floor;
    floor.scan = timed(
        QStringLiteral("SELECT %1 FROM act_v_details AS d%2 JOIN act_vouchers AS v ON v.`vouKey`=d.`vouKey` "
                       "WHERE %3 AND d.`vouAcctCode` IN (%4)")
            .arg(columns, noAccountIndex, period, in) +
        order);
    if (!postgresql)
        floor.byVouchers =
            timed(QStringLiteral(
                      "SELECT %1 FROM act_vouchers AS v %2 act_v_details AS d%3 ON v.`vouKey`=d.`vouKey` "
                      "WHERE %4 AND %5d.`vouAcctCode` IN (%6)")
                      .arg(columns, mysql ? QStringLiteral("STRAIGHT_JOIN") : QStringLiteral("CROSS JOIN"),
                           mysql ? noAccountIndex : QString(), period,
                           mysql ? QString() : QStringLiteral("+"), in) +
                  order);
    floor.figures =
        timed(QStringLiteral("SELECT d.`vouAcctCode`, sum(d.`vouDebit`), sum(d.`vouCredit`) "
                             "FROM act_v_details AS d%1 JOIN act_vouchers AS v ON v.`vouKey`=d.`vouKey` "
                             "WHERE v.`vouYearMonth`<='%2' AND d.`vouAcctCode` IN (%3) "
                             "GROUP BY d.`vouAcctCode`")
                  .arg(noAccountIndex, periodTo, in));
    return floor;
}

bool benchBook(const std::shared_ptr<RVDataModeller>& modeller)
{
    if (!modeller)
        return false;
    const QString detail =
        firstValue(*modeller, QStringLiteral("SELECT `vouAcctCode` FROM act_v_details "
                                             "GROUP BY `vouAcctCode` ORDER BY COUNT(*) DESC LIMIT 1"));
    const auto [header, accounts] = largestHeader(*modeller);
    const double before = quor::bench::memoryMegabytes();
    qsizetype lines = 0;
    const double detailSeconds =
        quor::bench::bestOfThree([&] { return openLedger(*modeller, detail, &lines); });
    std::printf("  ledger of the detail account %s, one year: %.3f s, %lld lines\n", qPrintable(detail),
                detailSeconds, qlonglong(lines));
    const double ours = quor::bench::bestOfThree([&] { return openLedger(*modeller, header, &lines); });
    std::printf("  ledger of the largest header %s (%lld accounts), one year: %.3f s, %lld lines, "
                "%.2f KB of peak memory a line\n",
                qPrintable(header), qlonglong(accounts), ours, qlonglong(lines),
                (quor::bench::peakMemoryMegabytes() - before) * 1024 / double(qMax<qsizetype>(lines, 1)));
    const std::optional<Record> top = accountWithSubTree(*modeller, header);
    if (!top)
        return false;
    const Floor floor = floorOf(*modeller, LedgerLines::codesOfAccount(*top, true));
    const QString byVouchers = floor.byVouchers ? QString::asprintf("%.3f s", *floor.byVouchers)
                                                : QStringLiteral("the planner's choice");
    std::printf("  floor: its lines in one statement %.3f s (scan without the account index %.3f s, "
                "driven by the period's vouchers %s)\n"
                "         + one grouped query of its sub-tree's sums %.3f s = %.3f s\n",
                floor.lines(), floor.scan, qPrintable(byVouchers), floor.figures, floor.total());
    std::printf("  ratio: %.2fx\n", ours / floor.total());
    return detailSeconds >= 0 && ours >= 0 && floor.done();
}

void report(const char* backEnd, const quor::bench::ChildRun& run)
{
    std::printf("  %s peak memory: %.1f MB%s\n", backEnd, run.megabytes, run.done ? "" : "   FAILED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Each back end runs in a process of its own, so its peak memory is its own.
    std::printf("SQLite\n");
    const quor::bench::ChildRun sqlite =
        quor::bench::inChild([&] { return benchBook(quor::bench::largeSQLiteBook(argc, argv)); });
    report("SQLite", sqlite);
    bool done = sqlite.done;
    for (const quor::bench::BenchServer& server : quor::bench::serversFromEnvironment()) {
        std::printf("%s\n", qPrintable(server.driver));
        const quor::bench::ChildRun run = quor::bench::inChild([&] {
            Decimal::setRoundingScale(2);
            return benchBook(quor::bench::largeServerBook(server, serverBook));
        });
        report(qPrintable(server.driver), run);
        done = done && run.done;
    }
    return done ? 0 : 1;
}
