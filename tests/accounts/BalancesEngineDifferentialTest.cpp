/*
 * Checks, once per database back end, that the balances engine fills a generated book with the
 * same figures as the Oracle's per-account statements. The first test runs each case three ways:
 * one scan over the whole chart, the account index through setBalances, and a separate scan per
 * sub-tree with its codes padded past the index limit. Each result tree is compared with the
 * Oracle's by expectSameTree. The second test compares one grouped monthly pass with the Oracle
 * run for each month and centre. The third checks that the generated book holds the situations the
 * other two depend on.
 */
#include "BalancesOracle.h"
#include "accounts/BalancesEngine.h"
#include "bench/generator/BookGenerator.h"
#include "support/TestBook.h"

#include <functional>

// The engine against the plain per-account computation on a generated book:
// every computed key of every row must agree.
namespace {

using quor::bench::BookGenerator;
using quor::bench::BookShape;
using quor::test::expectSameTree;
using quor::test::Oracle;
using quor::test::TestBook;

// Appended after "AND" both to the Oracle's account selects and to the fresh top-level query, so
// every level of the chart is cut to profit-and-loss accounts.
const QString profitAndLoss = QStringLiteral("`acctGroup`='Profit and Loss'");
// The complement of profitAndLoss; the two conditions together cover every account with an
// acctGroup.
const QString balanceSheet = QStringLiteral("`acctGroup`<>'Profit and Loss'");

// The parameter is one name from TestBook::databaseTypes(), so each test runs once per back end.
class BalancesEngineDifferential : public ::testing::TestWithParam<const char*> {};

TEST_P(BalancesEngineDifferential, EveryRowEqualsThePerAccountComputation)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    BookGenerator generator(book->modeller(), BookShape::small());
    QString error;
    ASSERT_TRUE(generator.generate(&error)) << error.toStdString();
    // When a period carries this value, the Oracle adds no cost-centre filter to its line or
    // budget statements.
    const QString all = BalancesEngine::allCostCentres();

    // Period fields are periodFrom, periodTo, costCentre and showEquityTransfers. The "reversed"
    // cases have periodFrom after periodTo, which leaves the movement empty and takes the budget
    // of periodTo.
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
        // Computed once per case; all three engine routes below must match this same tree.
        const Array expected = oracle.topLevel();

        // The whole chart in one scan of the lines.
        BalancesEngine engine(book->modeller(), c.period);
        engine.setAccountCondition(c.condition);
        // A second Oracle tree with its sub-accounts removed, so loadSubAccounts has to rebuild
        // the children before figures are applied.
        Array rows = Oracle(book->modeller(), c.period, c.condition).topLevel();
        for (const Value& row : rows)
            row.record().removeObjectForKey(BalancesEngine::subAccountsKey);
        ASSERT_TRUE(engine.loadSubAccounts(rows, &error)) << error.toStdString();
        // An empty code list asks for figures from one scan over the lines. applyFigures then
        // picks each row's entry for the period's cost centre.
        const auto figures = engine.ownFigures(QStringList(), &error);
        ASSERT_TRUE(figures.has_value()) << error.toStdString();
        for (const Value& row : rows)
            BalancesEngine::applyFigures(row.record(), *figures, c.period.costCentre);
        expectSameTree(rows, expected, std::string(c.name) + " (scan)");

        // The same rows through the account index, as a ledger of a few
        // accounts reads them.
        for (const Value& row : rows)
            row.record().removeObjectForKey(BalancesEngine::subAccountsKey);
        // The sub-accounts were removed again just above, so this route reloads the children and
        // reads the figures through the account index.
        ASSERT_TRUE(engine.setBalances(rows, &error)) << error.toStdString();
        expectSameTree(rows, expected, std::string(c.name) + " (by account)");

        // Fresh rows, each sub-tree read alone among more accounts than the
        // account index serves, as a large header's ledger reads it: one scan
        // of the lines keeping those of its accounts.
        QString topLevel =
            QStringLiteral("SELECT * FROM act_accounts WHERE `acctParent`='Chart of Accounts' ");
        // The condition is added the same way the Oracle adds it, so both trees hold the same
        // accounts.
        if (!c.condition.isEmpty())
            topLevel += QStringLiteral("AND ") + c.condition;
        // Ordered by acctCode like the Oracle's children(), because expectSameTree pairs rows by
        // position.
        const Array fresh = book->lookup(topLevel + QStringLiteral(" ORDER BY `acctCode`"));
        ASSERT_TRUE(engine.loadSubAccounts(fresh, &error)) << error.toStdString();
        for (const Value& row : fresh) {
            const auto own = engine.ownFigures(
                quor::test::amongManyAccounts(BalancesEngine::codesOfTrees(Array{row})), &error);
            ASSERT_TRUE(own.has_value()) << error.toStdString();
            BalancesEngine::applyFigures(row.record(), *own, c.period.costCentre);
        }
        expectSameTree(fresh, expected, std::string(c.name) + " (each sub-tree by scan)");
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
    // Six months that cross a year boundary.
    const QStringList months{"202009", "202010", "202011", "202012", "202101", "202102"};
    QStringList breakdown = generator.costCentres();
    // An empty centre is put ahead of the generated ones, so every case in the breakdown also
    // covers it.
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
        // Re-reads the account, so each Oracle expectation starts from a record the engine has not
        // written.
        const auto fresh = [&] {
            return book->lookup(QStringLiteral("SELECT * FROM act_accounts WHERE `acctCode`='%1'").arg(c.account)).recordAt(0);
        };
        Record row = fresh();
        // The period carries only the transfers flag; months and centres are passed to
        // monthlyFigures directly.
        BalancesEngine engine(book->modeller(), {QString(), QString(), QString(), c.transfers});
        ASSERT_TRUE(engine.loadSubAccounts(Array{row}, &error)) << error.toStdString();
        const auto figures = engine.monthlyFigures(months, c.centres, BalancesEngine::codesOfTrees(Array{row}), &error);
        ASSERT_TRUE(figures.has_value()) << error.toStdString();
        for (const QString& centre : c.centres)
            for (const QString& month : months) {
                // The same row is overwritten on each iteration. Figures are looked up first by
                // centre and then by month.
                BalancesEngine::applyFigures(row, figures->value(centre).value(month), centre);
                const Record expected = fresh();
                // No account condition here, so the Oracle reads every child of the account.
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
    // Returns -1 when the query yields no row, so an empty result fails both EXPECT_EQ and
    // EXPECT_GT instead of reading as zero.
    const auto count = [&](const QString& sql) {
        const Array rows = book->lookup(sql);
        return rows.isEmpty() ? -1 : rows.recordAt(0).objectForKey(QStringLiteral("n")).toInteger();
    };
    EXPECT_EQ(count("SELECT count(*) AS n FROM act_v_details"), 3000);
    EXPECT_EQ(count("SELECT count(*) AS n FROM act_accounts"), 60);
    // Header accounts that carry lines of their own.
    EXPECT_GT(count("SELECT count(*) AS n FROM act_v_details d JOIN act_accounts a ON a.`acctCode`=d.`vouAcctCode` "
                    "WHERE a.`acctHeaderDetail`='Header'"),
              0);
    // Lines whose cost centre differs from their voucher's; the engine must count the line's
    // centre.
    EXPECT_GT(count("SELECT count(*) AS n FROM act_v_details d JOIN act_vouchers v ON v.`vouKey`=d.`vouKey` "
                    "WHERE d.`vouCostCentre1`<>v.`vouCostCentre1`"),
              0);
    // Equity-transfer vouchers, needed by the cases that show or leave out transfers.
    EXPECT_GT(count("SELECT count(*) AS n FROM act_vouchers WHERE `vouType`='S'"), 0);
    // Budgets in more than one cost centre.
    EXPECT_GT(count("SELECT count(DISTINCT `consCostCentre1`) AS n FROM act_consacct"), 1);
    EXPECT_EQ(count("SELECT count(DISTINCT `vouJournalType`) AS n FROM act_vouchers"), 6);
    EXPECT_GT(count("SELECT count(*) AS n FROM act_payments"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM act_log"), 24);
    // Every voucher balances.
    EXPECT_EQ(count("SELECT count(*) AS n FROM (SELECT `vouKey` FROM act_v_details GROUP BY `vouKey` "
                    "HAVING sum(`vouDebit`)-sum(`vouCredit`)>0.001 OR sum(`vouDebit`)-sum(`vouCredit`)<-0.001) x"),
              0);
}

// One instantiation per database type, each named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, BalancesEngineDifferential, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
