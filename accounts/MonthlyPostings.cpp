/*
 * Computes an account's month-by-month figures for its financial year and writes monthly budget
 * rows. compute chains firstMonth, latestMonthWithData, monthsDown and costCentres to fix the
 * months and cost centres. It then loads the account's sub-tree into one BalancesEngine, takes the
 * figures of every month and centre in a single call, and copies them into one new row per month
 * and centre. saveBudgets runs saveBudget for a run of months inside one modeller transaction and
 * posts the notifications it gathered only once that transaction has succeeded.
 */
#include "accounts/MonthlyPostings.h"

#include "accounts/BalancesEngine.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/PendingNotifications.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"

#include <algorithm>

namespace {

// Only the schema read and the insert use this name; the other statements spell the table out.
const QString budgetTable = QStringLiteral("act_consacct");

bool isMonth(int month)
{
    return month >= 1 && month <= 12;
}

int nextMonth(int yearMonth)
{
    // At December the month rolls into January of the next year, e.g. 202412 gives 202501;
    // otherwise 202403 gives 202404.
    return yearMonth % 100 == 12 ? (yearMonth / 100 + 1) * 100 + 1 : yearMonth + 1;
}

int previousMonth(int yearMonth)
{
    // At January the month rolls back to December of the year before, e.g. 202501 gives 202412.
    return yearMonth % 100 == 1 ? (yearMonth / 100 - 1) * 100 + 12 : yearMonth - 1;
}

} // namespace

QString MonthlyPostings::yearMonthText(int yearMonth)
{
    // Both parts are zero-padded, so the text is six digits for any year up to 9999, e.g. 202403
    // gives "202403" and 501 gives "000501".
    return platform::format("%04ld%02ld", {qint64(yearMonth / 100), qint64(yearMonth % 100)});
}

int MonthlyPostings::firstMonth(const Value& startYear, const Value& startMonth, int currentYear)
{
    const qint64 year = startYear.toInteger();
    const qint64 month = startMonth.toInteger();
    // For example, a stored start year of 0, a start month of 13 and a current year of 2024 give
    // 202401.
    return yearMonth(year > 0 && year <= 9999 ? int(year) : currentYear, isMonth(int(month)) ? int(month) : 1);
}

// Each maximum alone: a table without rows gives NULL (or the empty text),
// which counts as no month on every back end, whatever order the back end
// sorts it in.
std::optional<int> MonthlyPostings::latestMonthWithData(RVDataModeller& modeller, QString* error)
{
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral("SELECT max(`vouYearMonth`) AS `consYearMonth` FROM act_vouchers UNION "
                       "SELECT max(`consYearMonth`) AS `consYearMonth` FROM act_consacct"),
        error);
    if (!rows)
        return std::nullopt;
    // Stays 0 when no row holds a usable month; compute then takes the current month as the last
    // one.
    int latest = 0;
    for (const Value& row : *rows) {
        const QString text = row.record().objectForKey(QStringLiteral("consYearMonth")).toString().trimmed();
        bool ok = false;
        const int month = text.toInt(&ok);
        // Only six-character texts with a month part of 1 to 12 count, so empty text, "2024" or
        // "202413" are skipped.
        if (ok && text.size() == 6 && isMonth(month % 100))
            latest = std::max(latest, month);
    }
    return latest;
}

QList<int> MonthlyPostings::monthsDown(int first, int last)
{
    QList<int> months;
    // Counts down across year ends and gives an empty list when first lies after last, e.g. 202311
    // to 202402 gives 202402, 202401, 202312, 202311.
    for (int month = last; month >= first; month = previousMonth(month))
        months.append(month);
    return months;
}

std::optional<QStringList> MonthlyPostings::costCentres(bool breakdown, RVDataModeller& modeller, QString* error)
{
    // Without the breakdown there is one pseudo-centre; with it, an empty table still yields one
    // empty code, so each month keeps a row.
    if (!breakdown)
        return QStringList{BalancesEngine::allCostCentres()};
    const std::optional<Array> rows =
        modeller.lookup(QStringLiteral("SELECT `code` FROM act_costcentre ORDER BY `code`"), error);
    if (!rows)
        return std::nullopt;
    QStringList codes;
    for (const Value& row : *rows)
        codes.append(row.record().objectForKey(QStringLiteral("code")).toString());
    if (codes.isEmpty())
        codes.append(QString());
    return codes;
}

MonthlyPostings::Result MonthlyPostings::compute(const Request& request, RVDataModeller& modeller)
{
    Result result;
    // 1. The month range.
    const int first =
        firstMonth(request.financialYearStartYear, request.financialYearStartMonth, request.currentYear);
    const std::optional<int> latest = latestMonthWithData(modeller, &result.error);
    if (!latest)
        return result;
    // The later of this month and the latest data month, so vouchers or budgets dated ahead of
    // today are still shown.
    const int last = std::max(yearMonth(request.currentYear, request.currentMonth), *latest);
    const QList<int> months = monthsDown(first, last);
    QStringList ascending;
    // Reversed to oldest first, so the first entry gives the engine's period start and the last
    // entry its period end.
    for (auto month = months.crbegin(); month != months.crend(); ++month)
        ascending.append(yearMonthText(*month));
    const std::optional<QStringList> centres = costCentres(request.breakdownByCostCentres, modeller, &result.error);
    if (!centres)
        return result;

    // 2. The sub-tree as the book holds it now (a sub-account added or moved
    //    since the last computation counts).
    Record account = request.account;
    // The copied tree is dropped so loadSubAccounts reads the sub-tree as the book holds it now.
    account.removeObjectForKey(BalancesEngine::subAccountsKey);
    // The engine's period covers all cost centres; the per-centre split comes from the centres
    // passed to monthlyFigures.
    BalancesEngine engine(modeller, {ascending.value(0), ascending.value(ascending.size() - 1),
                                     BalancesEngine::allCostCentres(), request.showEquityTransfers});
    if (!engine.loadSubAccounts(Array{account}, &result.error))
        return result;

    // 3. Every month and cost centre in one pass.
    const auto figures =
        engine.monthlyFigures(ascending, *centres, BalancesEngine::codesOfTrees(Array{account}), &result.error);
    if (!figures)
        return result;

    // 4. The rows.
    Array rows;
    // Read once after loading; every row shares this same sub-tree value.
    const Value subAccounts = account.objectForKey(BalancesEngine::subAccountsKey);
    for (const int month : months) {
        const QString monthText = yearMonthText(month);
        for (const QString& centre : *centres) {
            // The figures of this month and centre go into the one account record, and the row
            // copies them out at once, since the same record serves every pass.
            BalancesEngine::applyFigures(account, figures->value(centre).value(monthText), centre);
            rows.append(Record{
                {yearMonthKey, monthText},
                {BalancesEngine::costCentreKey, centre},
                {AccountKeys::acctCode, account.objectForKey(AccountKeys::acctCode)},
                {BalancesEngine::openingBalanceKey, account.objectForKey(BalancesEngine::openingBalanceKey)},
                {BalancesEngine::debitKey, account.objectForKey(BalancesEngine::debitKey)},
                {BalancesEngine::creditKey, account.objectForKey(BalancesEngine::creditKey)},
                {netTransactionsKey, account.objectForKey(BalancesEngine::netTransactionsKey)},
                {BalancesEngine::closingBalanceKey, account.objectForKey(BalancesEngine::closingBalanceKey)},
                {BalancesEngine::budgetKey, account.objectForKey(BalancesEngine::budgetKey)},
                {BalancesEngine::balanceKey, account.objectForKey(BalancesEngine::balanceKey)},
                {BalancesEngine::subAccountsKey, subAccounts},
            });
        }
    }
    // Rows are set only here, so any earlier return leaves them empty with result.error filled.
    result.rows = rows;
    result.account = account;
    return result;
}

// --- Budgets -----------------------------------------------------------------------------

MonthlyPostings::Proposal MonthlyPostings::proposal(int startYearMonth, const Value& closingMonth)
{
    // For example, 202404 with a closing month of 4 gives last month 3; since 3 lies before 4, the
    // end year is 2025.
    const qint64 closing = closingMonth.toInteger();
    Proposal proposal;
    proposal.startYear = startYearMonth / 100;
    proposal.startMonth = startYearMonth % 100;
    proposal.lastMonth = closing >= 2 && closing <= 12 ? int(closing) - 1 : 12;
    proposal.endYear = proposal.startYear + (proposal.lastMonth < proposal.startMonth ? 1 : 0);
    return proposal;
}

Record MonthlyPostings::budgetSavedObject(int month, const QString& acctCode)
{
    // The month goes out as plain decimal text, e.g. 202403 gives "202403".
    return Record{{VoucherNotifications::yearMonth, platform::format("%ld", {qint64(month)})},
                  {VoucherNotifications::accountCodes, Array{Value(acctCode)}}};
}

bool MonthlyPostings::saveBudget(const Decimal& amount, int month, const QString& acctCode,
                                 const QString& costCentre1, const QString& costCentre2, const QString& costCentre3,
                                 RVDataModeller& modeller, QString* error)
{
    const QString monthText = platform::format("%ld", {qint64(month)});
    // One condition serves the select, the delete and the update, so all three touch the same key
    // rows.
    const QString condition =
        QStringLiteral(" WHERE `consYearMonth`=%1 AND `consAcctCode`=%2 AND `consCostCentre1`=%3 "
                       "AND `consCostCentre2`=%4 AND `consCostCentre3`=%5")
            .arg(modeller.quoted(monthText), modeller.quoted(acctCode), modeller.quoted(costCentre1),
                 modeller.quoted(costCentre2), modeller.quoted(costCentre3));
    const std::optional<Array> stored = modeller.lookup(QStringLiteral("SELECT * FROM act_consacct") + condition, error);
    if (!stored)
        return false;
    // Rows already under the key: zero deletes them, an amount equal to the first stored budget
    // writes nothing, and any other amount updates them all.
    if (!stored->isEmpty()) {
        if (amount.isZero())
            return modeller.execute(QStringLiteral("DELETE FROM act_consacct") + condition, error);
        if (stored->recordAt(0).objectForKey(QStringLiteral("consBudget")).toDecimal().compare(amount) == 0)
            return true;
        // A Decimal prints as plain digits with a point: a literal as it is.
        return modeller.execute(
            QStringLiteral("UPDATE act_consacct SET `consBudget`=%1").arg(amount.toString()) + condition, error);
    }
    // Nothing is stored and the amount is zero, so there is nothing to write.
    if (amount.isZero())
        return true;
    // The insert clause is built from the table's columns, so a missing or empty schema fails with
    // an error.
    const std::optional<Array> schema = modeller.schemaArrayForTable(budgetTable);
    if (!schema || schema->isEmpty()) {
        *error = platform::format("The columns of the table %@ could not be read.", {budgetTable});
        return false;
    }
    // The month is split for the year and month columns, e.g. 202403 gives 2024 and 3; every
    // figure except the budget starts at zero.
    const Record row{{QStringLiteral("consYear"), qint64(month / 100)},
                     {QStringLiteral("consMonth"), qint64(month % 100)},
                     {QStringLiteral("consYearMonth"), monthText},
                     {QStringLiteral("consAcctCode"), acctCode},
                     {QStringLiteral("consCostCentre1"), costCentre1},
                     {QStringLiteral("consCostCentre2"), costCentre2},
                     {QStringLiteral("consCostCentre3"), costCentre3},
                     {QStringLiteral("consBudget"), amount},
                     {QStringLiteral("consDebit"), Decimal()},
                     {QStringLiteral("consCredit"), Decimal()},
                     {QStringLiteral("consNetTransaction"), Decimal()},
                     {QStringLiteral("consOpeningBalance"), Decimal()},
                     {QStringLiteral("consClosingBalance"), Decimal()},
                     {QStringLiteral("consBalance"), Decimal()}};
    return modeller.execute(QStringLiteral("INSERT INTO `%1` %2 ")
                                .arg(budgetTable, RVDataModeller::deriveInsertClauseFromDictionary(
                                                      row, *schema, modeller.databaseType())),
                            error);
}

bool MonthlyPostings::saveBudgets(const Decimal& amount, int first, int last, const QString& acctCode,
                                  const QString& costCentre1, RVDataModeller& modeller, QString* error)
{
    // An empty range succeeds without opening a transaction.
    if (last < first)
        return true;
    PendingNotifications notifications;
    const bool done = modeller.runTransaction(
        [&](QString* attemptError) {
            // Cleared on each run of the lambda, so only the months of the run that committed are
            // posted.
            notifications.clear();
            // nextMonth crosses year ends, e.g. 202411 to 202502 writes four months.
            for (int month = first; month <= last; month = nextMonth(month)) {
                // The first failing month ends the attempt with false, and runTransaction reports
                // the failure through error.
                if (!saveBudget(amount, month, acctCode, costCentre1, QString(), QString(), modeller, attemptError))
                    return false;
                notifications.add(AccountNotifications::budgetSaved,
                                  QVariant::fromValue(budgetSavedObject(month, acctCode)));
            }
            return true;
        },
        error);
    // Posted only after success; a failed transaction posts nothing.
    if (done)
        notifications.post();
    return done;
}
