/*
 * Computes account balances for report rows and rolls them up through each row's sub-tree.
 * setBalances first loads any missing sub-trees with one read of the chart, then gathers every
 * code in the trees. It runs one grouped SQL statement for line sums and one for budgets, writes
 * each account's own figures into its row, and adds every child's amounts into its parent,
 * recursing through the tree. The SQL is built from the period held by value, and its join form
 * comes from lineSource, which varies by back end. monthlyFigures builds per-centre, per-month
 * figures from the same parts and carries openings forward in memory; totals sums top rows,
 * skipping any row already inside another's sub-tree.
 */
#include "accounts/BalancesEngine.h"

#include "accounts/AccountTree.h"
#include "book/AccountKeys.h"
#include "datakit/DriverNames.h"
#include "platform/core/Localization.h"

#include <functional>

namespace {

using AccountKeys::acctCode;

// Gives the sign used in credit columns, so 150 becomes -150. A zero comes back as a default
// Decimal rather than a negated zero.
Decimal turned(const Decimal& value)
{
    return value.isZero() ? Decimal() : -value;
}

// If the child has no value under the key, the row is left exactly as it was. Otherwise the row's
// current value is read through figureOf, so an absent or blank value counts as zero, and the
// child's value is added to it. For example, a row holding 100 and a child holding 25.50 end with
// 125.50.
void addInto(Record& row, const QString& key, const Record& child)
{
    const Value childValue = child.objectForKey(key);
    if (childValue.isNone())
        return;
    row.setObject(BalancesEngine::figureOf(row.objectForKey(key)) + childValue.toDecimal(), key);
}

} // namespace

// The modeller is held by reference, so it must outlive the engine. The period is stored as a
// copy.
BalancesEngine::BalancesEngine(RVDataModeller& modeller, const BalancePeriod& period)
    : modeller_(modeller), period_(period)
{
}

QString BalancesEngine::allCostCentres()
{
    // This localized text is compared with the centre lists. Any list containing it drops the
    // cost-centre filter.
    return L("ALL");
}

const QStringList& BalancesEngine::amountKeys()
{
    // The list is built once, on the first call. costCentreKey is not in it, so a header never
    // sums the centre text of its children.
    static const QStringList keys{openingDebitKey,  openingCreditKey,   debitKey,
                                  creditKey,        closingDebitKey,    closingCreditKey,
                                  budgetKey,        openingBalanceKey,  netTransactionsKey,
                                  closingBalanceKey, balanceKey};
    return keys;
}

// Only a number or non-blank text is converted. None and blank text, such as SQLite's empty sum,
// stay as zero. A NaN result also becomes zero.
Decimal BalancesEngine::figureOf(const Value& value)
{
    Decimal figure;
    if (value.isNumber())
        figure = value.toDecimal();
    else if (value.isText() && !value.text().trimmed().isEmpty())
        figure = value.toDecimal();
    if (figure.isNaN())
        return Decimal();
    return figure.rounded(fractionDigits());
}

int BalancesEngine::fractionDigits()
{
    // Falls back to 2 decimals when Decimal has no rounding scale set.
    return Decimal::roundingScale().value_or(2);
}

QString BalancesEngine::sum(const QString& expression) const
{
    return modeller_.exactSum(expression, fractionDigits());
}

QString BalancesEngine::codeCondition(const QString& column, const QStringList& codes) const
{
    // An empty list gives no condition at all, meaning no filter, rather than an invalid "IN ()".
    // For example, the codes {"1000","2000"} on d.`vouAcctCode` give " AND d.`vouAcctCode` IN (…)"
    // with the quoted list.
    if (codes.isEmpty())
        return QString();
    return QStringLiteral(" AND %1 IN (%2)")
        .arg(column, RVDataModeller::quotedListForStrings(codes, modeller_.databaseType()));
}

// From 1 to 100 codes use the account index. An empty list (every account) or more than 100 codes
// use PeriodVouchers when inPeriod is set, and Scan otherwise. For example, 150 codes with
// inPeriod false give Scan.
BalancesEngine::LinePlan BalancesEngine::planFor(const QStringList& codes, bool inPeriod)
{
    if (!codes.isEmpty() && codes.size() <= indexedAccountLimit)
        return LinePlan::AccountIndex;
    return inPeriod ? LinePlan::PeriodVouchers : LinePlan::Scan;
}

BalancesEngine::LineSource BalancesEngine::lineSource(LinePlan plan, const QString& databaseType)
{
    // Where a back end would walk the account index for many accounts, it is
    // told not to: SQLite by NOT INDEXED or by a unary + on the column, MySQL
    // by IGNORE INDEX. CROSS JOIN (SQLite) and STRAIGHT_JOIN (MySQL) read the
    // vouchers first.
    const bool mysql = databaseType == DriverNames::mysql;
    // Any type that is neither MySQL nor PostgreSQL is treated as SQLite here.
    const bool sqlite = !mysql && databaseType != DriverNames::postgresql;
    // The index hint applies to MySQL only. PostgreSQL and SQLite get an empty text here.
    const QString noAccountIndex = mysql ? QStringLiteral(" IGNORE INDEX (`vouAcctCode`)") : QString();
    // This default is the AccountIndex form, which the first case leaves unchanged.
    LineSource source{QStringLiteral("act_v_details AS d JOIN act_vouchers AS v ON v.`vouKey`=d.`vouKey`"),
                      QStringLiteral("d.`vouAcctCode`")};
    switch (plan) {
    case LinePlan::AccountIndex:
        break;
    case LinePlan::Scan:
        // On SQLite this gives "act_v_details AS d NOT INDEXED JOIN …". On MySQL it gives the
        // IGNORE INDEX hint, and on PostgreSQL no hint.
        source.tables = QStringLiteral("act_v_details AS d%1 JOIN act_vouchers AS v ON v.`vouKey`=d.`vouKey`")
                            .arg(sqlite ? QStringLiteral(" NOT INDEXED") : noAccountIndex);
        break;
    case LinePlan::PeriodVouchers:
        // Vouchers come first. PostgreSQL gets a plain JOIN and no hint.
        source.tables = QStringLiteral("act_vouchers AS v %1 act_v_details AS d%2 ON v.`vouKey`=d.`vouKey`")
                            .arg(mysql    ? QStringLiteral("STRAIGHT_JOIN")
                                 : sqlite ? QStringLiteral("CROSS JOIN")
                                          : QStringLiteral("JOIN"),
                                 noAccountIndex);
        // SQLite reads "+d.`vouAcctCode`" as an expression, so it cannot use the account index for
        // the IN test.
        if (sqlite)
            source.accountColumn.prepend(QLatin1Char('+'));
        break;
    }
    return source;
}

BalancesEngine::LineSource BalancesEngine::lineSource(const QStringList& codes) const
{
    // inPeriod is always false here, so statements built through this helper never take the
    // PeriodVouchers form.
    return lineSource(planFor(codes, false), modeller_.databaseType());
}

QString BalancesEngine::lineCentreCondition(const QStringList& centres) const
{
    if (centres.contains(allCostCentres()))
        return QString();
    return codeCondition(QStringLiteral("d.`vouCostCentre1`"), centres);
}

bool BalancesEngine::setBalances(const Array& rows, QString* error)
{
    // Sub-trees are loaded before the codes are collected, so that newly loaded children are
    // included in the read.
    if (!loadSubAccounts(rows, error))
        return false;
    const QStringList codes = codesOfTrees(rows);
    // A sub-tree's figures are read for its accounts alone; more accounts
    // than a statement lists (the chart of a trial balance) by one pass over
    // every account.
    const auto figures = ownFigures(codes.size() <= codesPerStatement ? codes : QStringList(), error);
    if (!figures)
        return false;
    for (const Value& row : rows)
        applyFigures(row.record(), *figures, period_.costCentre);
    return true;
}

bool BalancesEngine::loadSubAccounts(const Array& rows, QString* error)
{
    // 1. Only a sub-tree missing somewhere costs a read of the chart.
    std::function<bool(const Record&)> missing = [&missing](const Record& row) {
        if (!row.contains(subAccountsKey))
            return true;
        for (const Value& child : row.objectForKey(subAccountsKey).array())
            if (missing(child.record()))
                return true;
        return false;
    };
    bool anyMissing = false;
    // The || operator short-circuits, so the search stops at the first row found missing.
    for (const Value& row : rows)
        anyMissing = anyMissing || missing(row.record());
    if (!anyMissing)
        return true;

    // 2. One read of the accounts meeting the condition; rows listed twice
    // (a header and its child in a flat search) get copies, never a shared
    // sub-tree, and a parent loop ends at the first account seen again.
    const std::optional<AccountTree> accounts = AccountTree::load(modeller_, accountCondition_, error);
    if (!accounts)
        return false;
    for (const Value& row : rows)
        accounts->loadSubAccounts(row.record());
    return true;
}

QString BalancesEngine::figuresStatement(const QStringList& codes) const
{
    // Opening counts every voucher; the movement leaves out retained-earnings
    // transfers unless asked. Join columns are qualified: vouKey and
    // vouCostCentre1 are in both tables, and the line's cost centre counts.
    const QString from = modeller_.quoted(period_.periodFrom);
    const QString to = modeller_.quoted(period_.periodTo);
    // The lower bound is inclusive, so the period covers the months from periodFrom to periodTo,
    // both included.
    QString inPeriod = QStringLiteral("v.`vouYearMonth`>=%1 AND v.`vouYearMonth`<=%2").arg(from, to);
    if (!period_.showEquityTransfers)
        inPeriod += QStringLiteral(" AND v.`vouType`<>'S'");
    const LineSource lines = lineSource(codes);
    // Only %1 is filled here. The remaining %2 is later filled with the debit or the credit
    // column.
    const QString inPeriodAmount = QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(inPeriod);
    // The net movement is the exact debit less the exact credit: no sum of its own.
    QString sql =
        QStringLiteral("SELECT d.`vouAcctCode` AS `acctCode`, %1 AS `consOpeningBalance`, %2 AS `consDebit`, "
                       "%3 AS `consCredit` ")
            .arg(sum(QStringLiteral("CASE WHEN v.`vouYearMonth`<%1 THEN d.`vouDebit`-d.`vouCredit` ELSE 0 END")
                         .arg(from)),
                 sum(inPeriodAmount.arg(QStringLiteral("d.`vouDebit`"))),
                 sum(inPeriodAmount.arg(QStringLiteral("d.`vouCredit`")))) +
        QStringLiteral("FROM %1 WHERE (v.`vouYearMonth`<%2 OR v.`vouYearMonth`<=%3)")
            .arg(lines.tables, from, to);
    // The single period centre is wrapped in a list. ALL gives no condition.
    sql += lineCentreCondition({period_.costCentre});
    sql += codeCondition(lines.accountColumn, codes);
    return sql + QStringLiteral(" GROUP BY d.`vouAcctCode`");
}

QString BalancesEngine::budgetStatement(const QStringList& codes) const
{
    // The budget covers only the period's last month, one summed row per account code.
    QString sql = QStringLiteral("SELECT `consAcctCode` AS `acctCode`, %1 AS `consBudget` "
                                 "FROM act_consacct WHERE `consYearMonth`=")
                      .arg(sum(QStringLiteral("`consBudget`"))) +
                  modeller_.quoted(period_.periodTo);
    // ALL filters nothing. Any other value restricts the budget to that one level-1 centre.
    if (period_.costCentre != allCostCentres())
        sql += QStringLiteral(" AND `consCostCentre1`=") + modeller_.quoted(period_.costCentre);
    sql += codeCondition(QStringLiteral("`consAcctCode`"), codes);
    return sql + QStringLiteral(" GROUP BY `consAcctCode`");
}

std::optional<QHash<QString, AccountFigures>> BalancesEngine::ownFigures(const QStringList& codes, QString* error)
{
    QHash<QString, AccountFigures> figures;
    QString failure;
    // On failure the message is copied into *error, so callers must pass a non-null error.
    const std::optional<Array> sums = modeller_.lookup(figuresStatement(codes), &failure);
    if (!sums) {
        *error = failure;
        return std::nullopt;
    }
    for (const Value& value : *sums) {
        const Record sum = value.record();
        // The operator [] creates the entry for the code. Each grouped row is one account.
        AccountFigures& account = figures[sum.objectForKey(acctCode).text()];
        account.opening = figureOf(sum.objectForKey(QStringLiteral("consOpeningBalance")));
        account.debit = figureOf(sum.objectForKey(QStringLiteral("consDebit")));
        account.credit = figureOf(sum.objectForKey(QStringLiteral("consCredit")));
        // The net is derived in memory from the already rounded debit and credit, so for example
        // 300.00 − 120.50 gives 180.50.
        account.net = account.debit - account.credit;
    }
    const std::optional<Array> budgets = modeller_.lookup(budgetStatement(codes), &failure);
    if (!budgets) {
        *error = failure;
        return std::nullopt;
    }
    for (const Value& value : *budgets) {
        const Record sum = value.record();
        // An account with a budget but no lines still gets an entry, with zero line figures.
        figures[sum.objectForKey(acctCode).text()].budget = figureOf(sum.objectForKey(QStringLiteral("consBudget")));
    }
    return figures;
}

std::optional<QHash<QString, BalancesEngine::MonthFigures>> BalancesEngine::monthlyFigures(
    const QStringList& months, const QStringList& centres, const QStringList& codes, QString* error)
{
    QHash<QString, MonthFigures> result;
    // An empty month list returns an empty result without running any statement.
    if (months.isEmpty())
        return result;
    const bool byCentre = !centres.contains(allCostCentres());
    // The constant '' folds every centre into one group when no centre filter applies.
    const QString centreColumn = byCentre ? QStringLiteral("d.`vouCostCentre1`") : QStringLiteral("''");
    // "1=1" keeps every voucher type in the movement.
    const QString movement = period_.showEquityTransfers ? QStringLiteral("1=1") : QStringLiteral("v.`vouType`<>'S'");

    // 1. Per account, centre and month of the history up to the last month:
    // the net of all lines (for the openings) and the movement sums.
    const LineSource lines = lineSource(codes);
    const QString movementAmount = QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(movement);
    // All lines up to the last month are read, including every month before the first, so that the
    // openings can be summed. allNet counts every voucher type, while the debit and credit sums
    // follow the movement condition.
    const QString linesSql =
        QStringLiteral("SELECT d.`vouAcctCode` AS `acctCode`, %1 AS `centre`, v.`vouYearMonth` AS `month`, "
                       "%2 AS `allNet`, %3 AS `consDebit`, %4 AS `consCredit` ")
            .arg(centreColumn, sum(QStringLiteral("d.`vouDebit`-d.`vouCredit`")),
                 sum(movementAmount.arg(QStringLiteral("d.`vouDebit`"))),
                 sum(movementAmount.arg(QStringLiteral("d.`vouCredit`")))) +
        QStringLiteral("FROM %1 WHERE v.`vouYearMonth`<=%2")
            .arg(lines.tables, modeller_.quoted(months.last())) +
        lineCentreCondition(centres) + codeCondition(lines.accountColumn, codes) +
        QStringLiteral(" GROUP BY d.`vouAcctCode`, %1v.`vouYearMonth`")
            .arg(byCentre ? centreColumn + QStringLiteral(", ") : QString());
    QString failure;
    const std::optional<Array> sums = modeller_.lookup(linesSql, &failure);
    if (!sums) {
        *error = failure;
        return std::nullopt;
    }
    // 2. Budgets of the months themselves.
    const QString budgetCentre = byCentre ? QStringLiteral("`consCostCentre1`") : QStringLiteral("''");
    QString budgetSql =
        QStringLiteral("SELECT `consAcctCode` AS `acctCode`, %1 AS `centre`, `consYearMonth` AS `month`, "
                       "%2 AS `consBudget` FROM act_consacct "
                       "WHERE `consYearMonth`>=%3 AND `consYearMonth`<=%4")
            .arg(budgetCentre, sum(QStringLiteral("`consBudget`")), modeller_.quoted(months.first()),
                 modeller_.quoted(months.last()));
    // The budget centres are filtered only when grouping by centre. An empty code in the list
    // matches budgets without a centre.
    if (byCentre)
        budgetSql += codeCondition(QStringLiteral("`consCostCentre1`"), centres);
    budgetSql += codeCondition(QStringLiteral("`consAcctCode`"), codes)
        + QStringLiteral(" GROUP BY `consAcctCode`, %1`consYearMonth`").arg(byCentre ? budgetCentre + QStringLiteral(", ") : QString());
    const std::optional<Array> budgets = modeller_.lookup(budgetSql, &failure);
    if (!budgets) {
        *error = failure;
        return std::nullopt;
    }

    // 3. Carry each account's opening forward through the months in order.
    const auto centreOf = [&](const Record& row) {
        return byCentre ? row.objectForKey(QStringLiteral("centre")).toString() : allCostCentres();
    };
    // QMap keeps the months ascending. "yyyyMM" text sorts in the same order as the calendar.
    QHash<QString, QHash<QString, QMap<QString, Record>>> history; // centre -> code -> month -> sums
    for (const Value& value : *sums) {
        const Record row = value.record();
        history[centreOf(row)][row.objectForKey(acctCode).text()].insert(row.objectForKey(QStringLiteral("month")).toString(), row);
    }
    for (const QString& centre : centres) {
        MonthFigures& figures = result[centre];
        // An empty entry is created for every listed month, so each centre and month appears even
        // without lines.
        for (const QString& month : months)
            figures[month];
        const auto& accounts = history.value(centre);
        for (auto account = accounts.begin(); account != accounts.end(); ++account) {
            Decimal opening;
            // A single iterator walks each account's months once, in step with the ascending month
            // list.
            auto sum = account.value().begin();
            for (const QString& month : months) {
                // This adds the allNet of every stored month strictly before the current month.
                // For example, stored months 202401 (net 100) and 202403 (net 50) with months
                // 202402–202404 give these openings: 100 in 202402, 100 in 202403 plus that
                // month's movement, and 150 in 202404.
                for (; sum != account.value().end() && sum.key() < month; ++sum)
                    opening += figureOf(sum.value().objectForKey(QStringLiteral("allNet")));
                AccountFigures& own = figures[month][account.key()];
                own.opening = opening;
                // Only a month with its own row gets debit, credit and net. The others keep zeros.
                if (sum != account.value().end() && sum.key() == month) {
                    own.debit = figureOf(sum.value().objectForKey(QStringLiteral("consDebit")));
                    own.credit = figureOf(sum.value().objectForKey(QStringLiteral("consCredit")));
                    own.net = own.debit - own.credit;
                }
            }
        }
    }
    for (const Value& value : *budgets) {
        const Record row = value.record();
        const QString month = row.objectForKey(QStringLiteral("month")).toString();
        const QString centre = centreOf(row);
        // Budgets for a centre or month outside the result are dropped. The contains checks keep
        // the operator [] from adding entries for them.
        if (result.contains(centre) && result[centre].contains(month))
            result[centre][month][row.objectForKey(acctCode).text()].budget =
                figureOf(row.objectForKey(QStringLiteral("consBudget")));
    }
    return result;
}

void BalancesEngine::applyFigures(Record row, const QHash<QString, AccountFigures>& figures, const QString& costCentre)
{
    // 1. The row's own figures, keys in the order every report lists them.
    const AccountFigures own = figures.value(row.objectForKey(acctCode).text());
    row.setObject(own.budget, budgetKey);
    row.setObject(costCentre, costCentreKey);
    row.setObject(own.debit, debitKey);
    row.setObject(own.credit, creditKey);
    const QString side = row.objectForKey(AccountKeys::acctDebitCredit).text();
    // For example, an opening of −500 and a net of −200 give a closing of −700. A credit account
    // then shows 500 and 700 in its credit columns, and its balance is the budget minus 700.
    const Decimal closing = own.opening + own.net;
    if (side == AccountKeys::debit) {
        row.setObject(own.opening, openingDebitKey);
        row.setObject(Decimal(), openingCreditKey);
        row.setObject(closing, closingDebitKey);
        row.setObject(Decimal(), closingCreditKey);
        row.setObject(own.opening, openingBalanceKey);
        row.setObject(own.net, netTransactionsKey);
        row.setObject(closing, closingBalanceKey);
        row.setObject(own.budget - closing, balanceKey);
    } else if (side == AccountKeys::credit) {
        row.setObject(Decimal(), openingDebitKey);
        row.setObject(turned(own.opening), openingCreditKey);
        row.setObject(Decimal(), closingDebitKey);
        row.setObject(turned(closing), closingCreditKey);
        row.setObject(turned(own.opening), openingBalanceKey);
        row.setObject(turned(own.net), netTransactionsKey);
        row.setObject(turned(closing), closingBalanceKey);
        row.setObject(own.budget - turned(closing), balanceKey);
    }

    // 2. Roll-up: each child computed, then added into every amount key.
    for (const Value& child : row.objectForKey(subAccountsKey).array()) {
        // Each child is filled before its amounts are added. Deeper levels therefore reach the row
        // already summed, bottom-up.
        applyFigures(child.record(), figures, costCentre);
        for (const QString& key : amountKeys())
            addInto(row, key, child.record());
    }
}

// Codes are listed depth-first in visiting order. A code seen again is skipped together with its
// sub-tree, so duplicates and loops end there. For example, the rows [A{B}, B] give A, B.
QStringList BalancesEngine::codesOfTrees(const Array& rows)
{
    QStringList codes;
    QSet<QString> seen;
    std::function<void(const Array&)> collect = [&](const Array& list) {
        for (const Value& value : list) {
            const Record row = value.record();
            const QString code = row.objectForKey(acctCode).text();
            if (seen.contains(code))
                continue;
            seen.insert(code);
            codes.append(code);
            collect(row.objectForKey(subAccountsKey).array());
        }
    };
    collect(rows);
    return codes;
}

QHash<QString, Decimal> BalancesEngine::totals(const Array& rows, const QStringList& keys)
{
    QSet<QString> inside;
    for (const Value& row : rows) {
        // Only the codes below each row are gathered, not the row's own code.
        const QStringList below = codesOfTrees(row.record().objectForKey(subAccountsKey).array());
        inside.unite(QSet<QString>(below.begin(), below.end()));
    }
    QHash<QString, Decimal> sums;
    // Every key is present, with zero, even when there are no rows.
    for (const QString& key : keys)
        sums.insert(key, Decimal());
    for (const Value& value : rows) {
        const Record row = value.record();
        // For example, the rows [H{C}, C] with H = 300 and C = 100 total 300, not 400.
        if (inside.contains(row.objectForKey(acctCode).text()))
            continue;
        for (const QString& key : keys)
            sums[key] += figureOf(row.objectForKey(key));
    }
    return sums;
}
