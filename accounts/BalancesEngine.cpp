#include "accounts/BalancesEngine.h"

#include "accounts/AccountTree.h"
#include "platform/core/Localization.h"

#include <functional>

namespace {

const QString codeKey = QStringLiteral("acctCode");
const QString sideKey = QStringLiteral("acctDebitCredit");

// Up to this many accounts are read through the account index; more are read
// by one scan of all lines, which on a large book is several times faster per
// line than walking the index.
constexpr qsizetype indexedAccountLimit = 100;

Decimal turned(const Decimal& value)
{
    return value.isZero() ? Decimal() : -value;
}

void addInto(Record& row, const QString& key, const Record& child)
{
    const Value childValue = child.objectForKey(key);
    if (childValue.isNone())
        return;
    row.setObject(BalancesEngine::figureOf(row.objectForKey(key)) + childValue.toDecimal(), key);
}

} // namespace

BalancesEngine::BalancesEngine(RVDataModeller& modeller, const BalancePeriod& period)
    : modeller_(modeller), period_(period)
{
}

QString BalancesEngine::allCostCentres()
{
    return L("ALL");
}

const QStringList& BalancesEngine::amountKeys()
{
    static const QStringList keys{openingDebitKey,  openingCreditKey,   debitKey,
                                  creditKey,        closingDebitKey,    closingCreditKey,
                                  budgetKey,        openingBalanceKey,  netTransactionsKey,
                                  closingBalanceKey, balanceKey};
    return keys;
}

Decimal BalancesEngine::figureOf(const Value& value)
{
    Decimal figure;
    if (value.isNumber())
        figure = value.toDecimal();
    else if (value.isText() && !value.text().trimmed().isEmpty())
        figure = value.toDecimal();
    if (figure.isNaN())
        return Decimal();
    return figure.rounded(Decimal::roundingScale().value_or(2));
}

QString BalancesEngine::quoted(const QString& text) const
{
    return RVDataModeller::quotedStringForObject(text, modeller_.databaseType());
}

QString BalancesEngine::codeCondition(const QString& column, const QStringList& codes) const
{
    if (codes.isEmpty())
        return QString();
    QStringList literals;
    literals.reserve(codes.size());
    for (const QString& code : codes)
        literals.append(quoted(code));
    return QStringLiteral(" AND %1 IN (%2)").arg(column, literals.join(QLatin1Char(',')));
}

bool BalancesEngine::setBalances(const Array& rows, QString* error)
{
    if (!loadSubAccounts(rows, error))
        return false;
    const QStringList codes = codesOfTrees(rows);
    const auto figures = ownFigures(codes.size() <= indexedAccountLimit ? codes : QStringList(), error);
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
    const QString from = quoted(period_.periodFrom);
    const QString to = quoted(period_.periodTo);
    QString inPeriod = QStringLiteral("v.`vouYearMonth`>=%1 AND v.`vouYearMonth`<=%2").arg(from, to);
    if (!period_.showEquityTransfers)
        inPeriod += QStringLiteral(" AND v.`vouType`<>'S'");
    const QString type = modeller_.databaseType();
    // Without a code list the lines are scanned once: where a back end would
    // otherwise walk the account index for the grouping, it is told not to.
    QString lines = QStringLiteral("act_v_details AS d");
    if (codes.isEmpty() && type == QLatin1String("MySQL"))
        lines += QStringLiteral(" IGNORE INDEX (`vouAcctCode`)");
    else if (codes.isEmpty() && type != QLatin1String("PostgreSQL"))
        lines += QStringLiteral(" NOT INDEXED");
    QString sql =
        QStringLiteral("SELECT d.`vouAcctCode` AS `acctCode`, "
                       "SUM(CASE WHEN v.`vouYearMonth`<%1 THEN d.`vouDebit`-d.`vouCredit` ELSE 0 END) AS `consOpeningBalance`, "
                       "SUM(CASE WHEN %2 THEN d.`vouDebit` ELSE 0 END) AS `consDebit`, "
                       "SUM(CASE WHEN %2 THEN d.`vouCredit` ELSE 0 END) AS `consCredit`, "
                       "SUM(CASE WHEN %2 THEN d.`vouDebit`-d.`vouCredit` ELSE 0 END) AS `consNetTransaction` "
                       "FROM %3 JOIN act_vouchers AS v ON v.`vouKey`=d.`vouKey` "
                       "WHERE (v.`vouYearMonth`<%1 OR v.`vouYearMonth`<=%4)")
            .arg(from, inPeriod, lines, to);
    if (period_.costCentre != allCostCentres())
        sql += QStringLiteral(" AND d.`vouCostCentre1`=") + quoted(period_.costCentre);
    sql += codeCondition(QStringLiteral("d.`vouAcctCode`"), codes);
    return sql + QStringLiteral(" GROUP BY d.`vouAcctCode`");
}

QString BalancesEngine::budgetStatement(const QStringList& codes) const
{
    QString sql = QStringLiteral("SELECT `consAcctCode` AS `acctCode`, SUM(`consBudget`) AS `consBudget` "
                                 "FROM act_consacct WHERE `consYearMonth`=")
        + quoted(period_.periodTo);
    if (period_.costCentre != allCostCentres())
        sql += QStringLiteral(" AND `consCostCentre1`=") + quoted(period_.costCentre);
    sql += codeCondition(QStringLiteral("`consAcctCode`"), codes);
    return sql + QStringLiteral(" GROUP BY `consAcctCode`");
}

std::optional<QHash<QString, AccountFigures>> BalancesEngine::ownFigures(const QStringList& codes, QString* error)
{
    QHash<QString, AccountFigures> figures;
    QString failure;
    const std::optional<Array> sums = modeller_.lookup(figuresStatement(codes), &failure);
    if (!sums) {
        *error = failure;
        return std::nullopt;
    }
    for (const Value& value : *sums) {
        const Record sum = value.record();
        AccountFigures& account = figures[sum.objectForKey(codeKey).text()];
        account.opening = figureOf(sum.objectForKey(QStringLiteral("consOpeningBalance")));
        account.debit = figureOf(sum.objectForKey(QStringLiteral("consDebit")));
        account.credit = figureOf(sum.objectForKey(QStringLiteral("consCredit")));
        account.net = figureOf(sum.objectForKey(QStringLiteral("consNetTransaction")));
    }
    const std::optional<Array> budgets = modeller_.lookup(budgetStatement(codes), &failure);
    if (!budgets) {
        *error = failure;
        return std::nullopt;
    }
    for (const Value& value : *budgets) {
        const Record sum = value.record();
        figures[sum.objectForKey(codeKey).text()].budget = figureOf(sum.objectForKey(QStringLiteral("consBudget")));
    }
    return figures;
}

void BalancesEngine::applyFigures(Record row, const QHash<QString, AccountFigures>& figures, const QString& costCentre)
{
    // 1. The row's own figures, keys in the order every report lists them.
    const AccountFigures own = figures.value(row.objectForKey(codeKey).text());
    row.setObject(own.budget, budgetKey);
    row.setObject(costCentre, costCentreKey);
    row.setObject(own.debit, debitKey);
    row.setObject(own.credit, creditKey);
    const QString side = row.objectForKey(sideKey).text();
    const Decimal closing = own.opening + own.net;
    if (side == QLatin1String("Debit")) {
        row.setObject(own.opening, openingDebitKey);
        row.setObject(Decimal(), openingCreditKey);
        row.setObject(closing, closingDebitKey);
        row.setObject(Decimal(), closingCreditKey);
        row.setObject(own.opening, openingBalanceKey);
        row.setObject(own.net, netTransactionsKey);
        row.setObject(closing, closingBalanceKey);
        row.setObject(own.budget - closing, balanceKey);
    } else if (side == QLatin1String("Credit")) {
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
        applyFigures(child.record(), figures, costCentre);
        for (const QString& key : amountKeys())
            addInto(row, key, child.record());
    }
}

QStringList BalancesEngine::codesOfTrees(const Array& rows)
{
    QStringList codes;
    QSet<QString> seen;
    std::function<void(const Array&)> collect = [&](const Array& list) {
        for (const Value& value : list) {
            const Record row = value.record();
            const QString code = row.objectForKey(codeKey).text();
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
        const QStringList below = codesOfTrees(row.record().objectForKey(subAccountsKey).array());
        inside.unite(QSet<QString>(below.begin(), below.end()));
    }
    QHash<QString, Decimal> sums;
    for (const QString& key : keys)
        sums.insert(key, Decimal());
    for (const Value& value : rows) {
        const Record row = value.record();
        if (inside.contains(row.objectForKey(codeKey).text()))
            continue;
        for (const QString& key : keys)
            sums[key] += figureOf(row.objectForKey(key));
    }
    return sums;
}
