#include "accounts/BalancesEngine.h"
#include "bench/generator/BookGenerator.h"

#include "support/TestBook.h"

#include <functional>

// The engine against the plain per-account computation on a generated book:
// for every account three aggregate statements (opening, movement, budget),
// values taken only from exactly one row, the children read one header at a
// time and added up recursively. Every computed key of every row must agree.
namespace {

using quor::bench::BookGenerator;
using quor::bench::BookShape;
using quor::test::TestBook;

const QString profitAndLoss = QStringLiteral("`acctGroup`='Profit and Loss'");
const QString balanceSheet = QStringLiteral("`acctGroup`<>'Profit and Loss'");

class Oracle {
public:
    Oracle(RVDataModeller& modeller, const BalancePeriod& period, const QString& condition)
        : modeller_(modeller), period_(period), condition_(condition)
    {
    }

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
        const QString type = period_.showEquityTransfers ? QString() : QStringLiteral("AND `vouType`<>'S' ");
        const QString lineCentre = period_.costCentre == all
                                       ? QString()
                                       : QStringLiteral("AND act_v_details.`vouCostCentre1`=%1 ").arg(q(period_.costCentre));
        const QString budgetCentre =
            period_.costCentre == all ? QString() : QStringLiteral("AND `consCostCentre1`=%1 ").arg(q(period_.costCentre));
        const QString join = QStringLiteral("FROM act_v_details JOIN act_vouchers ON act_v_details.`vouKey`=act_vouchers.`vouKey` "
                                            "WHERE act_v_details.`vouAcctCode`=%1 ")
                                 .arg(q(code));
        const Record opening = single(QStringLiteral("SELECT sum(`vouDebit`-`vouCredit`) AS o ") + join
                                      + QStringLiteral("AND `vouYearMonth`<%1 ").arg(q(period_.periodFrom)) + lineCentre
                                      + QStringLiteral("GROUP BY act_v_details.`vouAcctCode`"));
        const Record movement = single(QStringLiteral("SELECT sum(`vouDebit`) AS d, sum(`vouCredit`) AS c, "
                                                      "sum(`vouDebit`-`vouCredit`) AS n ")
                                       + join
                                       + QStringLiteral("AND `vouYearMonth`>=%1 AND `vouYearMonth`<=%2 ")
                                             .arg(q(period_.periodFrom), q(period_.periodTo))
                                       + type + lineCentre + QStringLiteral("GROUP BY act_v_details.`vouAcctCode`"));
        const Record budget = single(QStringLiteral("SELECT sum(`consBudget`) AS b FROM act_consacct WHERE `consAcctCode`=%1 "
                                                    "AND `consYearMonth`=%2 ")
                                         .arg(q(code), q(period_.periodTo))
                                     + budgetCentre + QStringLiteral("GROUP BY `consAcctCode`"));
        const Decimal o = figure(opening, "o"), d = figure(movement, "d"), c = figure(movement, "c"),
                      n = figure(movement, "n"), b = figure(budget, "b");
        const auto turn = [](const Decimal& x) { return x.isZero() ? x : x * Decimal(-1); };
        row.setObject(b, QStringLiteral("acctBudget"));
        row.setObject(period_.costCentre, QStringLiteral("acctCostCentre1"));
        row.setObject(d, QStringLiteral("acctDebit"));
        row.setObject(c, QStringLiteral("acctCredit"));
        const QString side = row.objectForKey(QStringLiteral("acctDebitCredit")).text();
        if (side == QLatin1String("Debit") || side == QLatin1String("Credit")) {
            const bool debit = side == QLatin1String("Debit");
            row.setObject(debit ? o : Decimal(), QStringLiteral("acctOpeningDebit"));
            row.setObject(debit ? Decimal() : turn(o), QStringLiteral("acctOpeningCredit"));
            row.setObject(debit ? o + n : Decimal(), QStringLiteral("acctClosingDebit"));
            row.setObject(debit ? Decimal() : turn(o + n), QStringLiteral("acctClosingCredit"));
            row.setObject(debit ? o : turn(o), QStringLiteral("acctOpeningBalance"));
            row.setObject(debit ? n : turn(n), QStringLiteral("acctNetTransactions"));
            row.setObject(debit ? o + n : turn(o + n), QStringLiteral("acctClosingBalance"));
            row.setObject(b - (debit ? o + n : turn(o + n)), QStringLiteral("acctBalance"));
        }
        const Array subAccounts = row.objectForKey(QStringLiteral("acctHeaderDetail")).text() == QLatin1String("Header")
                                      ? children(code)
                                      : Array();
        row.setObject(subAccounts, QStringLiteral("subAccounts"));
        for (const Value& child : subAccounts) {
            compute(child.record());
            for (const QString& key : BalancesEngine::amountKeys())
                row.setObject(row.objectForKey(key).toDecimal() + child.record().objectForKey(key).toDecimal(), key);
        }
    }

private:
    QString q(const QString& text) const
    {
        return RVDataModeller::quotedStringForObject(text, modeller_.databaseType());
    }
    Array children(const QString& parent)
    {
        QString sql = QStringLiteral("SELECT * FROM act_accounts WHERE `acctParent`=%1 ").arg(q(parent));
        if (!condition_.isEmpty())
            sql += QStringLiteral("AND ") + condition_ + QLatin1Char(' ');
        QString error;
        const std::optional<Array> rows = modeller_.lookup(sql + QStringLiteral("ORDER BY `acctCode`"), &error);
        EXPECT_TRUE(rows.has_value()) << error.toStdString();
        return rows.value_or(Array());
    }
    Record single(const QString& sql)
    {
        QString error;
        const std::optional<Array> rows = modeller_.lookup(sql, &error);
        EXPECT_TRUE(rows.has_value()) << sql.toStdString() << "\n" << error.toStdString();
        return rows && rows->count() == 1 ? rows->recordAt(0) : Record();
    }
    static Decimal figure(const Record& row, const char* key)
    {
        const Value value = row.objectForKey(QString::fromLatin1(key));
        if (value.isNone() || value.isNull() || (value.isText() && value.text().isEmpty()))
            return Decimal();
        return value.toDecimal().rounded(2);
    }

    RVDataModeller& modeller_;
    BalancePeriod period_;
    QString condition_;
};

// Compares two trees key by key, naming the account and key that differ.
void expectSameTree(const Array& actual, const Array& expected, const std::string& where)
{
    ASSERT_EQ(actual.count(), expected.count()) << where;
    QStringList keys = BalancesEngine::amountKeys();
    keys << BalancesEngine::costCentreKey << QStringLiteral("acctCode");
    for (qsizetype i = 0; i < actual.count(); ++i) {
        const Record a = actual.recordAt(i);
        const Record e = expected.recordAt(i);
        const std::string code = e.objectForKey(QStringLiteral("acctCode")).text().toStdString();
        for (const QString& key : keys) {
            const Value av = a.objectForKey(key), ev = e.objectForKey(key);
            if (ev.isNumber())
                EXPECT_EQ(av.toDecimal(), ev.toDecimal())
                    << where << " " << code << " " << key.toStdString() << ": " << av.toString().toStdString()
                    << " != " << ev.toString().toStdString();
            else
                EXPECT_EQ(av.toString(), ev.toString()) << where << " " << code << " " << key.toStdString();
        }
        expectSameTree(a.objectForKey(QStringLiteral("subAccounts")).array(),
                       e.objectForKey(QStringLiteral("subAccounts")).array(), where + " < " + code);
    }
}

class BalancesEngineDifferential : public ::testing::TestWithParam<const char*> {};

TEST_P(BalancesEngineDifferential, EveryRowEqualsThePerAccountComputation)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    BookGenerator generator(book->modeller(), BookShape::small());
    QString error;
    ASSERT_TRUE(generator.generate(&error)) << error.toStdString();
    const QString all = BalancesEngine::allCostCentres();

    struct Case {
        const char* name;
        BalancePeriod period;
        QString condition;
    } const cases[] = {
        {"one month", {"202106", "202106", all, false}, QString()},
        {"a year, transfers shown", {"202101", "202112", all, true}, QString()},
        {"a year, cost centre C2", {"202101", "202112", "C2", false}, QString()},
        {"reversed period", {"202112", "202101", all, false}, QString()},
        {"balance sheet, reversed, C1", {"202112", "202101", "C1", true}, balanceSheet},
        {"balance sheet, a year", {"202101", "202112", all, false}, balanceSheet},
        {"P&L, year-end month", {"202012", "202012", all, false}, profitAndLoss},
        {"P&L, year-end month, transfers shown", {"202012", "202012", all, true}, profitAndLoss},
        {"P&L, a year, C1, transfers shown", {"202101", "202112", "C1", true}, profitAndLoss},
    };
    for (const Case& c : cases) {
        Oracle oracle(book->modeller(), c.period, c.condition);
        const Array expected = oracle.topLevel();

        // The whole chart in one scan of the lines.
        BalancesEngine engine(book->modeller(), c.period);
        engine.setAccountCondition(c.condition);
        Array rows = Oracle(book->modeller(), c.period, c.condition).topLevel();
        for (const Value& row : rows)
            row.record().removeObjectForKey(BalancesEngine::subAccountsKey);
        ASSERT_TRUE(engine.loadSubAccounts(rows, &error)) << error.toStdString();
        const auto figures = engine.ownFigures(QStringList(), &error);
        ASSERT_TRUE(figures.has_value()) << error.toStdString();
        for (const Value& row : rows)
            BalancesEngine::applyFigures(row.record(), *figures, c.period.costCentre);
        expectSameTree(rows, expected, std::string(c.name) + " (scan)");

        // The same rows through the account index, as a ledger reads them.
        for (const Value& row : rows)
            row.record().removeObjectForKey(BalancesEngine::subAccountsKey);
        ASSERT_TRUE(engine.setBalances(rows, &error)) << error.toStdString();
        expectSameTree(rows, expected, std::string(c.name) + " (by account)");
    }
}

// The months of a year of one header's sub-tree, from one grouped pass,
// against the per-account computation run month by month and centre by centre.
TEST_P(BalancesEngineDifferential, MonthByMonthFiguresEqualTheComputationOfEachMonth)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    BookGenerator generator(book->modeller(), BookShape::small());
    QString error;
    ASSERT_TRUE(generator.generate(&error)) << error.toStdString();
    const QStringList months{"202009", "202010", "202011", "202012", "202101", "202102"};
    QStringList breakdown = generator.costCentres();
    breakdown.prepend(QString());

    struct Case {
        const char* name;
        QString account;
        QStringList centres;
        bool transfers;
    } const cases[] = {
        {"a header, all centres", generator.largeHeader(), {BalancesEngine::allCostCentres()}, false},
        {"income with transfers, all centres", "4", {BalancesEngine::allCostCentres()}, true},
        {"income by centre", "4", breakdown, false},
        {"a header with own lines by centre, transfers shown", generator.headerWithLines(), breakdown, true},
    };
    for (const Case& c : cases) {
        const auto fresh = [&] {
            return book->lookup(QStringLiteral("SELECT * FROM act_accounts WHERE `acctCode`='%1'").arg(c.account)).recordAt(0);
        };
        Record row = fresh();
        BalancesEngine engine(book->modeller(), {QString(), QString(), QString(), c.transfers});
        ASSERT_TRUE(engine.loadSubAccounts(Array{row}, &error)) << error.toStdString();
        const auto figures = engine.monthlyFigures(months, c.centres, BalancesEngine::codesOfTrees(Array{row}), &error);
        ASSERT_TRUE(figures.has_value()) << error.toStdString();
        for (const QString& centre : c.centres)
            for (const QString& month : months) {
                BalancesEngine::applyFigures(row, figures->value(centre).value(month), centre);
                const Record expected = fresh();
                Oracle(book->modeller(), {month, month, centre, c.transfers}, QString()).compute(expected);
                expectSameTree(Array{row}, Array{expected},
                               QStringLiteral("%1 %2 [%3]").arg(QString::fromLatin1(c.name), month, centre).toStdString());
            }
    }
}

TEST_P(BalancesEngineDifferential, HeadersWithOwnLinesAndBudgetsInSeveralCentresAreInTheBook)
{
    // The differential test above only proves something if the generated book
    // holds the cases it is about.
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    BookGenerator generator(book->modeller(), BookShape::small());
    QString error;
    ASSERT_TRUE(generator.generate(&error)) << error.toStdString();
    const auto count = [&](const QString& sql) {
        const Array rows = book->lookup(sql);
        return rows.isEmpty() ? -1 : rows.recordAt(0).objectForKey(QStringLiteral("n")).toInteger();
    };
    EXPECT_EQ(count("SELECT count(*) AS n FROM act_v_details"), 3000);
    EXPECT_EQ(count("SELECT count(*) AS n FROM act_accounts"), 60);
    EXPECT_GT(count("SELECT count(*) AS n FROM act_v_details d JOIN act_accounts a ON a.`acctCode`=d.`vouAcctCode` "
                    "WHERE a.`acctHeaderDetail`='Header'"),
              0);
    EXPECT_GT(count("SELECT count(*) AS n FROM act_v_details d JOIN act_vouchers v ON v.`vouKey`=d.`vouKey` "
                    "WHERE d.`vouCostCentre1`<>v.`vouCostCentre1`"),
              0);
    EXPECT_GT(count("SELECT count(*) AS n FROM act_vouchers WHERE `vouType`='S'"), 0);
    EXPECT_GT(count("SELECT count(DISTINCT `consCostCentre1`) AS n FROM act_consacct"), 1);
    EXPECT_EQ(count("SELECT count(DISTINCT `vouJournalType`) AS n FROM act_vouchers"), 6);
    EXPECT_GT(count("SELECT count(*) AS n FROM act_payments"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM act_log"), 24);
    // Every voucher balances.
    EXPECT_EQ(count("SELECT count(*) AS n FROM (SELECT `vouKey` FROM act_v_details GROUP BY `vouKey` "
                    "HAVING sum(`vouDebit`)-sum(`vouCredit`)>0.001 OR sum(`vouDebit`)-sum(`vouCredit`)<-0.001) x"),
              0);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, BalancesEngineDifferential, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
