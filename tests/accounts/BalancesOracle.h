/*
 * Provides the reference computation the engine tests compare against, plus two helpers.
 * Oracle::compute runs three grouped statements per account: opening before periodFrom, movement
 * from periodFrom to periodTo, and the budget of periodTo. It takes a value only when exactly one
 * row comes back, then sets the side columns. For a header it recurses into the children and adds
 * each child's amount keys into the parent. topLevel starts from the children of "Chart of
 * Accounts". amongManyAccounts pads a code list so the engine avoids its account index, and
 * expectSameTree compares two trees recursively, position by position.
 */
#pragma once

#include "accounts/BalancesEngine.h"

#include <gtest/gtest.h>

#include <string>

// The plain per-account computation the balances engine must agree with: for
// every account three aggregate statements (opening, movement, budget),
// values taken only from exactly one row, the children read one header at a
// time and added up recursively.
namespace quor::test {

// The codes followed by codes of no account: more codes in all than the
// account index serves, so that the lines are read by another plan.
inline QStringList amongManyAccounts(QStringList codes)
{
    // Stops once the size exceeds the limit. For example, a limit of 3 and one code adds three
    // names, giving 4 codes. A list already longer than the limit is returned unchanged.
    for (int i = 0; codes.size() <= BalancesEngine::indexedAccountLimit; ++i)
        codes << QStringLiteral("no such account %1").arg(i);
    return codes;
}

// Holds a reference to the modeller, so it must not outlive it.
class Oracle {
public:
    Oracle(RVDataModeller& modeller, const BalancePeriod& period, const QString& condition)
        : modeller_(modeller), period_(period), condition_(condition)
    {
    }

    // Returns the top-level rows in acctCode order, filtered by the condition, each with its whole
    // sub-tree computed.
    Array topLevel()
    {
        Array rows = children(QStringLiteral("Chart of Accounts"));
        for (const Value& row : rows)
            compute(row.record());
        return rows;
    }

    void compute(Record row)
    {
        const QString code = row.objectForKey(QStringLiteral("acctCode")).text();
        const QString all = BalancesEngine::allCostCentres();
        // The transfer filter applies only to the movement; transfers before the period always
        // count in the opening.
        const QString type = period_.showEquityTransfers ? QString() : QStringLiteral("AND `vouType`<>'S' ");
        // Filters on the line's own cost centre in act_v_details, not the voucher's. It applies to
        // both the opening and the movement.
        const QString lineCentre =
            period_.costCentre == all
                ? QString()
                : QStringLiteral("AND act_v_details.`vouCostCentre1`=%1 ").arg(q(period_.costCentre));
        const QString budgetCentre =
            period_.costCentre == all
                ? QString()
                : QStringLiteral("AND `consCostCentre1`=%1 ").arg(q(period_.costCentre));
        const QString join =
            QStringLiteral(
                "FROM act_v_details JOIN act_vouchers ON act_v_details.`vouKey`=act_vouchers.`vouKey` "
                "WHERE act_v_details.`vouAcctCode`=%1 ")
                .arg(q(code));
        // Grouping by account makes the statement return no row when the account has no lines,
        // which reads as zero below.
        const Record opening = single(QStringLiteral("SELECT sum(`vouDebit`-`vouCredit`) AS o ") + join +
                                      QStringLiteral("AND `vouYearMonth`<%1 ").arg(q(period_.periodFrom)) +
                                      lineCentre + QStringLiteral("GROUP BY act_v_details.`vouAcctCode`"));
        const Record movement =
            single(QStringLiteral("SELECT sum(`vouDebit`) AS d, sum(`vouCredit`) AS c, "
                                  "sum(`vouDebit`-`vouCredit`) AS n ") +
                   join +
                   QStringLiteral("AND `vouYearMonth`>=%1 AND `vouYearMonth`<=%2 ")
                       .arg(q(period_.periodFrom), q(period_.periodTo)) +
                   type + lineCentre + QStringLiteral("GROUP BY act_v_details.`vouAcctCode`"));
        // Only the budget of periodTo counts. For example, a period from 202403 to 202402 takes
        // the budget of 202402.
        const Record budget =
            single(QStringLiteral("SELECT sum(`consBudget`) AS b FROM act_consacct WHERE `consAcctCode`=%1 "
                                  "AND `consYearMonth`=%2 ")
                       .arg(q(code), q(period_.periodTo)) +
                   budgetCentre + QStringLiteral("GROUP BY `consAcctCode`"));
        const Decimal o = figure(opening, "o"), d = figure(movement, "d"), c = figure(movement, "c"),
                      n = figure(movement, "n"), b = figure(budget, "b");
        // Negates a non-zero amount and returns zero unchanged.
        const auto turn = [](const Decimal& x) { return x.isZero() ? x : x * Decimal(-1); };
        row.setObject(b, QStringLiteral("acctBudget"));
        row.setObject(period_.costCentre, QStringLiteral("acctCostCentre1"));
        row.setObject(d, QStringLiteral("acctDebit"));
        row.setObject(c, QStringLiteral("acctCredit"));
        const QString side = row.objectForKey(QStringLiteral("acctDebitCredit")).text();
        // An account with neither side gets only budget, centre, debit and credit; the balance
        // keys are left unset.
        if (side == QLatin1String("Debit") || side == QLatin1String("Credit")) {
            const bool debit = side == QLatin1String("Debit");
            row.setObject(debit ? o : Decimal(), QStringLiteral("acctOpeningDebit"));
            // Credit-side columns show the amount turned. For example, an opening of -500 on a
            // credit account shows 500 as opening credit.
            row.setObject(debit ? Decimal() : turn(o), QStringLiteral("acctOpeningCredit"));
            row.setObject(debit ? o + n : Decimal(), QStringLiteral("acctClosingDebit"));
            row.setObject(debit ? Decimal() : turn(o + n), QStringLiteral("acctClosingCredit"));
            row.setObject(debit ? o : turn(o), QStringLiteral("acctOpeningBalance"));
            row.setObject(debit ? n : turn(n), QStringLiteral("acctNetTransactions"));
            row.setObject(debit ? o + n : turn(o + n), QStringLiteral("acctClosingBalance"));
            // The budget minus the closing balance in the account's own sign. For example, a
            // budget of 1000 and a closing of 700 give 300.
            row.setObject(b - (debit ? o + n : turn(o + n)), QStringLiteral("acctBalance"));
        }
        // A non-header gets an empty array, so the subAccounts key exists on every row.
        const Array subAccounts =
            row.objectForKey(QStringLiteral("acctHeaderDetail")).text() == QLatin1String("Header")
                ? children(code)
                : Array();
        row.setObject(subAccounts, QStringLiteral("subAccounts"));
        // Each child is computed before its amounts are added, so a header's figures include its
        // whole sub-tree on top of its own lines.
        for (const Value& child : subAccounts) {
            compute(child.record());
            for (const QString& key : BalancesEngine::amountKeys())
                row.setObject(
                    row.objectForKey(key).toDecimal() + child.record().objectForKey(key).toDecimal(), key);
        }
    }

private:
    QString q(const QString& text) const
    {
        return RVDataModeller::quotedStringForObject(text, modeller_.databaseType());
    }
    Array children(const QString& parent)
    {
        // The condition applies at every level of the chart, not only at the top.
        QString sql = QStringLiteral("SELECT * FROM act_accounts WHERE `acctParent`=%1 ").arg(q(parent));
        if (!condition_.isEmpty())
            sql += QStringLiteral("AND ") + condition_ + QLatin1Char(' ');
        QString error;
        const std::optional<Array> rows =
            modeller_.lookup(sql + QStringLiteral("ORDER BY `acctCode`"), &error);
        EXPECT_TRUE(rows.has_value()) << error.toStdString();
        // A failed lookup is recorded as a test failure and treated as having no children.
        return rows.value_or(Array());
    }
    Record single(const QString& sql)
    {
        QString error;
        const std::optional<Array> rows = modeller_.lookup(sql, &error);
        EXPECT_TRUE(rows.has_value()) << sql.toStdString() << "\n" << error.toStdString();
        // Any result other than exactly one row yields an empty record, which figure() reads as
        // zero.
        return rows && rows->count() == 1 ? rows->recordAt(0) : Record();
    }
    static Decimal figure(const Record& row, const char* key)
    {
        const Value value = row.objectForKey(QString::fromLatin1(key));
        // A missing key, SQL NULL and empty text all count as zero.
        if (value.isNone() || value.isNull() || (value.isText() && value.text().isEmpty()))
            return Decimal();
        // Sums are rounded to two places as read. For example, a sum of 0.999999 becomes 1.00.
        return value.toDecimal().rounded(2);
    }

    RVDataModeller& modeller_;
    BalancePeriod period_;
    QString condition_;
};

// Compares two trees key by key, naming the account and key that differ.
inline void expectSameTree(const Array& actual, const Array& expected, const std::string& where)
{
    // A count mismatch returns from this call only; the calling test goes on.
    ASSERT_EQ(actual.count(), expected.count()) << where;
    QStringList keys = BalancesEngine::amountKeys();
    // Besides the amounts, the cost centre and the account code must match as well.
    keys << BalancesEngine::costCentreKey << QStringLiteral("acctCode");
    for (qsizetype i = 0; i < actual.count(); ++i) {
        const Record a = actual.recordAt(i);
        const Record e = expected.recordAt(i);
        const std::string code = e.objectForKey(QStringLiteral("acctCode")).text().toStdString();
        for (const QString& key : keys) {
            const Value av = a.objectForKey(key), ev = e.objectForKey(key);
            // Numbers are compared as decimals, so different representations of the same value
            // agree. Anything else, including a key the expected row lacks, must render as the
            // same text.
            if (ev.isNumber())
                EXPECT_EQ(av.toDecimal(), ev.toDecimal())
                    << where << " " << code << " " << key.toStdString() << ": " << av.toString().toStdString()
                    << " != " << ev.toString().toStdString();
            else
                EXPECT_EQ(av.toString(), ev.toString()) << where << " " << code << " " << key.toStdString();
        }
        // Recurses into the children, adding the parent's code to the failure message.
        expectSameTree(a.objectForKey(QStringLiteral("subAccounts")).array(),
                       e.objectForKey(QStringLiteral("subAccounts")).array(), where + " < " + code);
    }
}

} // namespace quor::test
