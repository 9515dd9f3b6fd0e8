/*
 * Checks the monthly postings computation against the fixture's book. It covers which months the
 * rows run over, the per-month figures of a whole sub-tree or a single account, the optional
 * one-row-per-cost-centre breakdown, and the latest month holding data. It also covers writing a
 * single budget or a range of budgets, including all-or-nothing failure and the announcements made
 * afterwards, and the proposed rest of a financial year. Each parameterised test runs once per
 * database back end.
 */
#include "PostingsBook.h"

#include <gtest/gtest.h>

namespace {

class MonthlyPostingsTest : public PostingsBook {
protected:
    // An absent rows value fails the test with the error and returns an empty array, so callers go
    // on comparing.
    Array rowsOf(const MonthlyPostings::Request& request)
    {
        const MonthlyPostings::Result result = MonthlyPostings::compute(request, book_->modeller());
        EXPECT_TRUE(result.rows.has_value()) << result.error.toStdString();
        return result.rows.value_or(Array());
    }
};

TEST_P(MonthlyPostingsTest, TheMonthsRunFromTheLatestDataOrTodayDownToTheFinancialYearsFirstMonth)
{
    const struct {
        Value startYear;
        Value startMonth;
        const char* newest;
        const char* oldest;
        int count;
    } cases[] = {
        // A voucher in March 2025 extends the range beyond today.
        {2024, 7, "202503", "202407", 9},
        // No start month: January.
        {2024, 0, "202503", "202401", 15},
        {2024, 13, "202503", "202401", 15},
        // No start year (0, empty or none): this year.
        {0, 1, "202503", "202501", 3},
        {QString(), 2, "202503", "202502", 2},
        {Value::null(), 3, "202503", "202503", 1},
    };
    for (const auto& given : cases) {
        // The fixture's request for 1000 is reused, and only the financial year start is
        // overridden.
        MonthlyPostings::Request asked = request("1000");
        asked.financialYearStartYear = given.startYear;
        asked.financialYearStartMonth = given.startMonth;
        const QStringList months = monthsOf(rowsOf(asked));
        ASSERT_EQ(months.size(), given.count) << given.startYear.toString().toStdString();
        EXPECT_EQ(months.first(), given.newest);
        EXPECT_EQ(months.last(), given.oldest);
    }
}

TEST_P(MonthlyPostingsTest, EveryMonthHoldsTheWholeSubTreeWithTheOpeningCarriedForward)
{
    // A header of debit accounts and a header of credit accounts (sign turned).
    EXPECT_EQ(postingTexts(rowsOf(request("1000"))),
              QStringList({"202503 ALL 150.00 30.00 30.00 150.00 0.00 -150.00",
                           "202502 ALL 150.00 0.00 0.00 150.00 0.00 -150.00",
                           "202501 ALL 150.00 0.00 0.00 150.00 0.00 -150.00",
                           "202412 ALL 150.00 0.00 0.00 150.00 0.00 -150.00",
                           "202411 ALL 150.00 0.00 0.00 150.00 0.00 -150.00",
                           "202410 ALL 150.00 0.00 0.00 150.00 0.00 -150.00",
                           "202409 ALL 150.00 0.00 0.00 150.00 0.00 -150.00",
                           "202408 ALL 100.00 50.00 0.00 150.00 80.00 -70.00",
                           "202407 ALL 100.00 0.00 0.00 100.00 0.00 -100.00"}));
    const QStringList liabilities = postingTexts(rowsOf(request("2000")));
    // Index 7 is 202408. For the credit header the 50 credit raises the closing from 100 to 150.
    EXPECT_EQ(liabilities.value(7), "202408 ALL 100.00 0.00 50.00 150.00 0.00 -150.00");
    // A detail account alone.
    EXPECT_EQ(postingTexts(rowsOf(request("1110"))).first(), "202503 ALL 100.00 0.00 30.00 70.00 0.00 -70.00");
}

TEST_P(MonthlyPostingsTest, TheBreakdownGivesEachMonthOneRowPerCostCentreInCodeOrder)
{
    // The centres are added in the order C, A, B, but rows must come out in code order.
    for (const char* code : {"C", "A", "B"})
        book_->addCostCentre(code, QStringLiteral("Centre %1").arg(code), QString::fromLatin1(code) == "B" ? 2 : 1);
    voucher(QDate(2025, 2, 3), "5110", "1120", "12", "A");
    voucher(QDate(2025, 2, 4), "5120", "1120", "5", "B");
    budget("202502", "5110", "C", "40");
    const QStringList rows = postingTexts(rowsOf(request("5000", true)));
    // 9 months times 3 centres gives 27 rows.
    ASSERT_EQ(rows.size(), 27);
    // Rows 3 to 5 are the second month, 202502. C has only a budget of 40, so its last figure is
    // 40 - 0 = 40.
    EXPECT_EQ(rows.mid(3, 3), QStringList({"202502 A 0.00 12.00 0.00 12.00 0.00 -12.00",
                                           "202502 B 0.00 5.00 0.00 5.00 0.00 -5.00",
                                           "202502 C 0.00 0.00 0.00 0.00 40.00 40.00"}));
    // In 202503 centre A carries February's closing of 12 forward as its opening.
    EXPECT_EQ(rows.first(), "202503 A 12.00 0.00 0.00 12.00 0.00 -12.00");
}

TEST_P(MonthlyPostingsTest, TheBreakdownOfABookWithoutCostCentresIsOneRowOfTheEmptyCode)
{
    const QStringList rows = postingTexts(rowsOf(request("1120", true)));
    ASSERT_EQ(rows.size(), 9);
    // The empty centre code leaves two spaces between the month and the first figure.
    EXPECT_EQ(rows.last(), "202407  0.00 0.00 0.00 0.00 0.00 0.00");
    EXPECT_EQ(rows.value(7), "202408  0.00 50.00 0.00 50.00 0.00 -50.00");
}

TEST_P(MonthlyPostingsTest, TheLatestMonthCountsEveryVoucherAndBudgetRowOfTheBook)
{
    // With every voucher, detail and budget row removed, the latest month is 0.
    book_->execute("DELETE FROM act_v_details");
    book_->execute("DELETE FROM act_vouchers");
    book_->execute("DELETE FROM act_consacct");
    QString error;
    EXPECT_EQ(MonthlyPostings::latestMonthWithData(book_->modeller(), &error), 0) << error.toStdString();
    // Without data the rows end this month.
    EXPECT_EQ(monthsOf(rowsOf(request("5000"))).first(), "202501");
    budget("202402", "5110", "", "10");
    EXPECT_EQ(MonthlyPostings::latestMonthWithData(book_->modeller(), &error), 202402);
    voucher(QDate(2023, 12, 1), "5110", "1110", "1");
    // An older voucher leaves the latest month at 202402; a newer one moves it to 202505.
    EXPECT_EQ(MonthlyPostings::latestMonthWithData(book_->modeller(), &error), 202402);
    voucher(QDate(2025, 5, 1), "5120", "1110", "1");
    EXPECT_EQ(MonthlyPostings::latestMonthWithData(book_->modeller(), &error), 202505);
}

TEST_P(MonthlyPostingsTest, ABudgetIsInsertedUpdatedDeletedOrLeftAsItIs)
{
    budget("202401", "5110", "X", "100");
    budget("202402", "5110", "X", "100");
    budget("202403", "5110", "X", "100");
    const struct {
        const char* month;
        const char* amount;
        bool writes;
        QStringList after; // the month's rows: "<centre> <budget> <debit>"
    } cases[] = {
        {"202401", "0", true, {}},                       // a zero amount deletes the row
        {"202402", "250", true, {"X 250.00 7.00"}},      // another amount updates the budget alone
        {"202404", "500.5", true, {"X 500.50 0.00"}},    // a new row with zero figures
        {"202403", "100", false, {"X 100.00 7.00"}},     // the same amount writes nothing
        {"202405", "0", false, {}},                      // no row and zero: nothing
    };
    // The cases that write are listed first. Once the first case that should not write is reached,
    // every write to the budget table is refused, so a stray write fails the save.
    bool refusing = false;
    for (const auto& given : cases) {
        // Writes fail from here on: the cases that write nothing must succeed.
        if (!given.writes && !refusing) {
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                book_->refuseStatements(event, "act_consacct", "no write expected");
            refusing = true;
        }
        const int month = QString::fromLatin1(given.month).toInt();
        QString error;
        EXPECT_TRUE(MonthlyPostings::saveBudget(Decimal::fromString(QString::fromLatin1(given.amount)), month, "5110", "X", "", "",
                                                book_->modeller(), &error))
            << given.month << " " << error.toStdString();
        QStringList after;
        for (const Value& row : book_->lookup(QStringLiteral("SELECT * FROM act_consacct WHERE `consYearMonth` = "
                                                             "'%1' AND `consAcctCode` = '5110'")
                                                  .arg(given.month)))
            after.append(QStringLiteral("%1 %2 %3")
                             .arg(row.record().objectForKey("consCostCentre1").toString(),
                                  amountText(row.record().objectForKey("consBudget")),
                                  amountText(row.record().objectForKey("consDebit"))));
        EXPECT_EQ(after, given.after) << given.month;
    }
    // The inserted row gets its year and month split from 202404 and an empty second cost centre.
    const Record inserted = book_->lookup("SELECT * FROM act_consacct WHERE `consYearMonth` = '202404'").recordAt(0);
    EXPECT_EQ(inserted.objectForKey("consYear").toInteger(), 2024);
    EXPECT_EQ(inserted.objectForKey("consMonth").toInteger(), 4);
    EXPECT_EQ(inserted.objectForKey("consCostCentre2").toString(), "");
}

TEST_P(MonthlyPostingsTest, ABudgetRangeAcrossTheYearEndIsWrittenInOneTransactionThenAnnouncedMonthByMonth)
{
    QString error;
    EXPECT_TRUE(MonthlyPostings::saveBudgets(Decimal(500), 202411, 202502, "5120", "", book_->modeller(), &error))
        << error.toStdString();
    // The range 202411 to 202502 crosses the year end and writes four months.
    EXPECT_EQ(budgets("5120"),
              QStringList({"202411  500.00", "202412  500.00", "202501  500.00", "202502  500.00"}));
    EXPECT_EQ(budgetsHeard_, QStringList({"202411 5120", "202412 5120", "202501 5120", "202502 5120"}));

    // The last month refused: nothing stays written, nothing is announced.
    budgetsHeard_.clear();
    // The refusal applies only to the insert for 202503, the last month of the range 202501 to
    // 202503.
    book_->refuseStatements("INSERT", "act_consacct", "budget refused", "NEW.`consYearMonth` = '202503'");
    EXPECT_FALSE(MonthlyPostings::saveBudgets(Decimal(20), 202501, 202503, "5110", "", book_->modeller(), &error));
    EXPECT_TRUE(error.contains("budget refused")) << error.toStdString();
    // Nothing of the refused range stays written, and the earlier 5120 budgets are untouched.
    EXPECT_EQ(budgets("5110"), QStringList());
    EXPECT_EQ(budgets("5120").size(), 4);
    EXPECT_EQ(budgetsHeard_, QStringList());

    // A last month before the first writes nothing.
    EXPECT_TRUE(MonthlyPostings::saveBudgets(Decimal(20), 202502, 202501, "5110", "", book_->modeller(), &error));
    EXPECT_EQ(budgets("5110"), QStringList());
    EXPECT_EQ(budgetsHeard_, QStringList());
}

TEST(MonthlyPostingsProposal, TheSheetProposesTheRestOfTheFinancialYear)
{
    const struct {
        int start;
        Value closingMonth;
        int endYear;
        int lastMonth;
    } cases[] = {
        {202409, 7, 2025, 6},   // a year from July to June
        {202403, 1, 2024, 12},  // the calendar year
        {202403, 0, 2024, 12},  // never set: the calendar year
        {202403, 13, 2024, 12}, // out of range: the calendar year
        {202406, 7, 2024, 6},   // the year's last month itself
        {202402, 3, 2024, 2},
        {202403, 3, 2025, 2},
    };
    // Worked example 202403 with 3: month 3 is not before 3, so the year ends in February of the
    // next year, 2025. With 202402, month 2 is before 3, so it ends in February 2024.
    for (const auto& given : cases) {
        const MonthlyPostings::Proposal proposal = MonthlyPostings::proposal(given.start, given.closingMonth);
        EXPECT_EQ(proposal.startYear, given.start / 100);
        EXPECT_EQ(proposal.startMonth, given.start % 100);
        EXPECT_EQ(proposal.endYear, given.endYear) << given.start << " " << given.closingMonth.toInteger();
        EXPECT_EQ(proposal.lastMonth, given.lastMonth) << given.start << " " << given.closingMonth.toInteger();
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, MonthlyPostingsTest, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
