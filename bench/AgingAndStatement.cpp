// Times the aging report of every debtor and creditor, the statement of the
// debtor or creditor with the most vouchers, and that account's row of the
// aging report alone (read again after a voucher of the account is saved),
// in the base currency as at the book's last day, on the generated book of
// 1,000,000 lines: what the windows read. Each is set beside its floor,
// measured in the same run: one raw grouped statement reading the open items
// of the same accounts with their payments up to the as-at date (no child
// rows, no ageing, no address). Prints the figures, the ratios and the peak
// memory.
//
//   bench_AgingAndStatement [folder]   (default /tmp/quor-bench; the SQLite
//                                       book there is generated once and
//                                       then reused)

#include "accounts/BalancesEngine.h"
#include "accounts/StatementOfAccount.h"
#include "bench/generator/BenchBook.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const QString currency = QStringLiteral("USD");
const QDate asAt(2024, 12, 31);

// The open items of every debtor and creditor (or of one) with the sums of
// their payments up to the as-at date, in one grouped statement.
QString floorStatement(const QString& account, const QString& databaseType)
{
    const auto quoted = [&databaseType](const QString& value) {
        return RVDataModeller::quotedStringForObject(value, databaseType);
    };
    const QString day = quoted(asAt.toString(QStringLiteral("yyyy-MM-dd")));
    // One account is asked for on the voucher's columns, as the statement asks.
    const QString oneAccount =
        account.isEmpty()
            ? QString()
            : QStringLiteral(" AND %1 IN (a.`vouArapCode`, a.`vouCheckAcctIn`, a.`vouCheckAcctOut`)")
                  .arg(quoted(account));
    return QStringLiteral(
               "SELECT a.`vouKey`, a.`vouTransDate`, c.`acctCode`, MAX(a.`vouAmt`), MAX(a.`vouAmtTax`), "
               "SUM(b.`vouAppAmt`), SUM(b.`vouAppAmtTax`) FROM `act_accounts` c JOIN `act_vouchers` a "
               "ON (a.`vouArapCode`=c.`acctCode` AND a.`vouJournalType` IN ('AR', 'AP', 'KE')) "
               "OR (a.`vouCheckAcctIn`=c.`acctCode` AND a.`vouJournalType` IN ('CP', 'CR', 'PA')) "
               "OR (a.`vouCheckAcctOut`=c.`acctCode` AND a.`vouJournalType` IN ('CP', 'CR', 'PA')) "
               "LEFT JOIN `act_payments` b ON b.`vouInvoiceKey`=a.`vouKey` AND b.`vouTransDate`<=%1 "
               "WHERE c.`acctDebtorCreditor`<>''%2 AND a.`vouCurrencyCode`=%3 AND a.`vouTransDate`<=%1 "
               "AND (a.`vouAmt`+a.`vouAmtTax`)<>0 GROUP BY a.`vouKey`, a.`vouTransDate`, c.`acctCode` "
               "HAVING ROUND(MAX(a.`vouAmt`),2)<>ROUND(COALESCE(SUM(b.`vouAppAmt`),0),2) "
               "OR ROUND(MAX(a.`vouAmtTax`),2)<>ROUND(COALESCE(SUM(b.`vouAppAmtTax`),0),2)")
        .arg(day, oneAccount, quoted(currency));
}

// The best of three reads of the floor; its rows in *rows.
double floorSeconds(RVDataModeller& modeller, const QString& account, qsizetype* rows)
{
    return quor::bench::bestOfThree([&] {
        QString error;
        const std::optional<Array> read =
            modeller.lookup(floorStatement(account, modeller.databaseType()), &error);
        if (!read) {
            std::fprintf(stderr, "floor failed: %s\n", qPrintable(error));
            return false;
        }
        *rows = read->count();
        return true;
    });
}

// The best of three readings of the aging report's rows; their count in *rows.
double agingReportSeconds(RVDataModeller& modeller, const StatementOfAccount::AgingQuery& query, qsizetype* rows)
{
    return quor::bench::bestOfThree([&] {
        QString error;
        const std::optional<Array> read = StatementOfAccount::agingRows(modeller, query, &error);
        if (!read) {
            std::fprintf(stderr, "aging report failed: %s\n", qPrintable(error));
            return false;
        }
        *rows = read->count();
        return true;
    });
}

// The debtor or creditor named by the most vouchers as their receivable or
// payable account.
QString busiestAccount(RVDataModeller& modeller)
{
    const std::optional<Array> rows =
        modeller.lookup(QStringLiteral("SELECT a.`vouArapCode` FROM `act_vouchers` a JOIN `act_accounts` c "
                                       "ON c.`acctCode`=a.`vouArapCode` WHERE c.`acctDebtorCreditor`<>'' "
                                       "GROUP BY a.`vouArapCode` ORDER BY COUNT(*) DESC LIMIT 1"));
    return rows && !rows->isEmpty() ? rows->recordAt(0).valueAtIndex(0).toString() : QString();
}

void printRatio(const char* what, double ours, qsizetype ourRows, double floor, qsizetype floorRows)
{
    std::printf("%s: %.3f s (%lld rows); floor %.3f s (%lld open items); ratio %.2fx\n", what, ours,
                qlonglong(ourRows), floor, qlonglong(floorRows), ours / floor);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto modeller = quor::bench::largeSQLiteBook(argc, argv);
    if (!modeller)
        return 1;

    StatementOfAccount::AgingQuery aging;
    aging.currency = currency;
    aging.costCentre = BalancesEngine::allCostCentres();
    aging.asAt = asAt;
    qsizetype agingRows = 0;
    const double agingSeconds = agingReportSeconds(*modeller, aging, &agingRows);
    qsizetype agingItems = 0;
    const double agingFloor = floorSeconds(*modeller, QString(), &agingItems);
    printRatio("aging report of every debtor and creditor", agingSeconds, agingRows, agingFloor, agingItems);

    const QString account = busiestAccount(*modeller);
    StatementOfAccount::Query statement;
    statement.accounts = QStringList{account};
    statement.currency = currency;
    statement.costCentre = BalancesEngine::allCostCentres();
    statement.asAt = asAt;
    qsizetype statementRows = 0;
    const double statementSeconds = quor::bench::bestOfThree([&] {
        QString error;
        const std::optional<QString> address =
            StatementOfAccount::getFormattedAddressForAcct(*modeller, account, &error);
        const std::optional<Array> items =
            address ? StatementOfAccount::getOutsdVouchersForAcct(*modeller, statement, &error)
                    : std::nullopt;
        if (!items) {
            std::fprintf(stderr, "statement failed: %s\n", qPrintable(error));
            return false;
        }
        statementRows = items->count();
        return true;
    });
    qsizetype statementItems = 0;
    const double statementFloor = floorSeconds(*modeller, account, &statementItems);
    printRatio(qPrintable(QStringLiteral("statement of %1").arg(account)), statementSeconds, statementRows,
               statementFloor, statementItems);

    // The row of one account, as the report reads it again after a voucher
    // of that account was saved: beside the same account's floor.
    StatementOfAccount::AgingQuery oneAccount = aging;
    oneAccount.account = account;
    qsizetype oneAccountRows = 0;
    const double oneAccountSeconds = agingReportSeconds(*modeller, oneAccount, &oneAccountRows);
    printRatio(qPrintable(QStringLiteral("aging report row of %1").arg(account)), oneAccountSeconds, oneAccountRows,
               statementFloor, statementItems);
    std::printf("peak memory: %.1f MB\n", quor::bench::peakMemoryMegabytes());
    return agingSeconds >= 0 && agingFloor >= 0 && statementSeconds >= 0 && statementFloor >= 0
                   && oneAccountSeconds >= 0
               ? 0
               : 1;
}
