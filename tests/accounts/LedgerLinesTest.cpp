/*
 * Checks that LedgerLines::readLines returns, on each back end, the voucher lines a ledger lists
 * for a set of account codes and a filter. It covers the period's months, a cost centre and
 * whether transfers are listed, and checks the lines come in date order with a fixed set of keys.
 * It also checks that a read which fails gives an error. Each test builds the small book described
 * below, and the lines helper flattens each line to one string so that whole results compare at
 * once. A last test without a book checks the ledger's titles and the default name of its export
 * file.
 */
#include "accounts/LedgerLines.h"

#include "BalancesOracle.h"
#include "printing/ExportTableView.h"
#include "support/TestBook.h"

#include <QDate>

// The voucher lines a ledger lists, read from a small book. Vouchers (header
// description; lines as account debit/credit, a line's own cost centre in
// brackets):
//   2023-12-31  "Before"     1100 7/0, 1200 0/7
//   2024-01-10  "Rent"       1100 100/0 [CC1] (line text "own text"), 1200 0/100 [CC1]
//   2024-01-31  "Transfer"   type S: 1100 0/30, 1200 30/0
//   2024-02-05  "Odd centre" 1100 50/0 [C%'C], 9%'9 0/50
//   2024-03-01  "After"      1200 9/0, 1100 0/9
namespace {

using quor::test::TestBook;

// Runs once for each back end name that TestBook::databaseTypes gives.
class LedgerLinesBook : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // When the back end's server is absent and test servers are not required, the test is
        // skipped; any other failure to create the book fails it.
        book_ = TestBook::create(QString::fromLatin1(GetParam()), &problem_);
        if (!book_) {
            if (TestBook::serverMissing(QString::fromLatin1(GetParam())) && !quor::test::TestServers::required())
                GTEST_SKIP() << problem_.toStdString();
            FAIL() << problem_.toStdString();
        }
        TestBook& b = *book_;
        b.addAccount("1000", "Assets", "Chart of Accounts", "Assets", "Debit", "Header");
        b.addAccount("1100", "Cash", "1000", "Assets", "Debit");
        b.addAccount("1200", "Bank", "1000", "Assets", "Debit");
        // A code holding a percent sign and a quote, placed straight under the chart root so that
        // it stays outside the 1000 sub-tree.
        b.addAccount("9%'9", "Odd", "Chart of Accounts", "Assets", "Debit");
        const auto voucher = [&](const QDate& date, const char* description, const char* type = "G",
                                 const char* centre = "") {
            return b.addVoucher("GE", date,
                                Record{{"vouDescription", QString::fromLatin1(description)},
                                       {"vouType", QString::fromLatin1(type)},
                                       {"vouCostCentre1", QString::fromLatin1(centre)}});
        };
        // The "Before" and "After" vouchers fall one day outside January to February 2024, so they
        // test both ends of a month range.
        Record v = voucher(QDate(2023, 12, 31), "Before");
        b.addLine(v, "1100", "7", "0");
        b.addLine(v, "1200", "0", "7");
        v = voucher(QDate(2024, 1, 10), "Rent", "G", "CC1");
        // This line has its own description, yet the tests expect "Rent", the header's
        // description, to be listed.
        b.addLine(v, "1100", "100", "0", Record{{"vouDescription", "own text"}});
        b.addLine(v, "1200", "0", "100");
        v = voucher(QDate(2024, 1, 31), "Transfer", "S");
        b.addLine(v, "1100", "0", "30");
        b.addLine(v, "1200", "30", "0");
        v = voucher(QDate(2024, 2, 5), "Odd centre");
        // The cost centre sits on this line, not on the voucher, whose own cost centre is left
        // empty.
        b.addLine(v, "1100", "50", "0", Record{{"vouCostCentre1", "C%'C"}});
        b.addLine(v, "9%'9", "0", "50");
        v = voucher(QDate(2024, 3, 1), "After");
        b.addLine(v, "1200", "9", "0");
        b.addLine(v, "1100", "0", "9");
    }

    // "<date> <description> <debit>/<credit>" of each line, in the order read.
    QStringList lines(const QStringList& codes, const LedgerLines::Filter& filter)
    {
        QString error;
        // An empty optional means the read failed, and error then holds the reason.
        const std::optional<Array> read = LedgerLines::readLines(book_->modeller(), codes, filter, &error);
        EXPECT_TRUE(read) << error.toStdString();
        QStringList shown;
        // A failed read is already recorded by the EXPECT above, so it is treated as an empty list
        // and the comparison still runs.
        for (const Value& value : read.value_or(Array())) {
            const Record line = value.record();
            // The lines carry vouBalance, but it is always zero here; no running balance is built
            // at this stage.
            EXPECT_EQ(line.objectForKey("vouBalance").toDecimal(), Decimal()) << "vouBalance is always 0";
            shown << QStringLiteral("%1 %2 %3/%4")
                         .arg(line.objectForKey("vouTransDate").date().toString("yyyy-MM-dd"),
                              line.objectForKey("vouDescription").toString(),
                              line.objectForKey("vouDebit").toDecimal().toString(),
                              line.objectForKey("vouCredit").toDecimal().toString());
        }
        return shown;
    }

    QString problem_;
    std::unique_ptr<TestBook> book_;
};

// The filter's fields are, in order: first month, last month, cost centre, and whether transfer
// (type S) vouchers are listed.
TEST_P(LedgerLinesBook, ListTheLinesOfThePeriodCostCentreAndTransfers)
{
    const QString all = QStringLiteral("ALL");
    const struct {
        const char* name;
        QStringList codes;
        LedgerLines::Filter filter;
        QStringList expected;
    } cases[] = {
        {"the period's lines, transfers left out", {"1100"}, {"202401", "202402", all, false},
         {"2024-01-10 Rent 100/0", "2024-02-05 Odd centre 50/0"}},
        {"transfers listed when asked for", {"1100"}, {"202401", "202402", all, true},
         {"2024-01-10 Rent 100/0", "2024-01-31 Transfer 0/30", "2024-02-05 Odd centre 50/0"}},
        {"one month", {"1100"}, {"202402", "202402", all, false}, {"2024-02-05 Odd centre 50/0"}},
        {"the line's own cost centre", {"1100"}, {"202401", "202402", "CC1", false}, {"2024-01-10 Rent 100/0"}},
        {"a cost centre holding % and a quote", {"1100"}, {"202401", "202402", "C%'C", false},
         {"2024-02-05 Odd centre 50/0"}},
        {"no cost centre means every line", {"1100"}, {"202401", "202402", QString(), false},
         {"2024-01-10 Rent 100/0", "2024-02-05 Odd centre 50/0"}},
        {"no months means every month", {"1100"}, {QString(), QString(), all, false},
         {"2023-12-31 Before 7/0", "2024-01-10 Rent 100/0", "2024-02-05 Odd centre 50/0", "2024-03-01 After 0/9"}},
        {"a sub-tree's lines by date across accounts", {"1000", "1200", "1100"}, {"202401", "202403", all, false},
         {"2024-01-10 Rent 100/0", "2024-01-10 Rent 0/100", "2024-02-05 Odd centre 50/0", "2024-03-01 After 9/0",
          "2024-03-01 After 0/9"}},
        {"a code holding % and a quote", {"9%'9"}, {"202401", "202402", all, false}, {"2024-02-05 Odd centre 0/50"}},
        {"a header without lines of its own", {"1000"}, {"202401", "202402", all, false}, {}},
    };
    // In the sub-tree case the header 1000 adds no lines, and within a date each voucher's lines
    // keep their order: Rent gives 100/0 for 1100, then 0/100 for 1200.
    for (const auto& each : cases) {
        EXPECT_EQ(lines(each.codes, each.filter), each.expected) << each.name;
        // The same among more accounts than the account index serves: read
        // from the vouchers of the period's months, or by a scan of all lines
        // where a month is missing.
        EXPECT_EQ(lines(quor::test::amongManyAccounts(each.codes), each.filter), each.expected)
            << each.name << " (among many accounts)";
    }
}

TEST_P(LedgerLinesBook, CarryTheRowKeysInOrderWithTheHeadersDescription)
{
    QString error;
    const std::optional<Array> read =
        LedgerLines::readLines(book_->modeller(), {"1100"}, {"202401", "202401", "CC1", false}, &error);
    ASSERT_TRUE(read) << error.toStdString();
    // Only the January Rent line of 1100 carries cost centre CC1.
    ASSERT_EQ(read->count(), 1);
    const Record line = read->recordAt(0);
    // Both the names and the order of the keys are checked, since the record's keys are compared
    // as one list.
    EXPECT_EQ(line.allKeys(), (QStringList{"vouTransDate", "vouRefNo", "vouJournalType", "vouDescription", "vouDebit",
                                           "vouCredit", "vouBalance", "vouKey"}));
    EXPECT_EQ(line.objectForKey("vouDescription").toString(), "Rent");
    EXPECT_EQ(line.objectForKey("vouJournalType").toString(), "GE");
    // The reference number must match the one the book stored for the Rent voucher.
    EXPECT_EQ(line.objectForKey("vouRefNo").toString(),
              book_->lookup("SELECT `vouRefNo` FROM act_vouchers WHERE `vouDescription` = 'Rent'")
                  .recordAt(0).objectForKey("vouRefNo").toString());
}

// More codes than one statement takes: read in several, merged by date; a
// voucher's lines stay together, those of the earlier statement first.
TEST_P(LedgerLinesBook, ReadALargeSubTreeInChunksMergedByDate)
{
    // 1200 comes first and 1100 last, with codesPerStatement + 10 unknown codes between them, so
    // the two land in different statements. That is why Rent lists 1200's 0/100 before 1100's
    // 100/0, the opposite of the order seen when both are read together.
    QStringList codes{"1200"};
    for (int i = 0; i < BalancesEngine::codesPerStatement + 10; ++i)
        codes << QStringLiteral("X%1").arg(i);
    codes << "1100";
    EXPECT_EQ(lines(codes, {"202401", "202403", "ALL", false}),
              (QStringList{"2024-01-10 Rent 0/100", "2024-01-10 Rent 100/0", "2024-02-05 Odd centre 50/0",
                           "2024-03-01 After 9/0", "2024-03-01 After 0/9"}));
}

TEST_P(LedgerLinesBook, ReportAFailedRead)
{
    // Without the details table the read cannot run; an empty filter is enough to reach it.
    book_->execute("DROP TABLE act_v_details");
    QString error;
    EXPECT_FALSE(LedgerLines::readLines(book_->modeller(), {"1100"}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LedgerLinesBook, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

// A single month shows once, while a range shows as "first to last". An empty cost centre leaves a
// trailing space and no brackets. Percent signs pass through as text. The export name turns "/"
// into "-" and ends with the date as yyyyMMdd, so 5 March 2024 gives 20240305.
TEST(LedgerTitles, NameTheLedgerItsTransactionsAndTheirExportFile)
{
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {LedgerLines::ledgerTitle("1000", "202401", "202401", ""), "Acct 1000 (202401) "},
        {LedgerLines::ledgerTitle("1000", "202401", "202401", "ALL"), "Acct 1000 (202401) (ALL)"},
        {LedgerLines::ledgerTitle("1000", "202401", "202412", ""), "Acct 1000 (202401 to 202412) "},
        {LedgerLines::ledgerTitle("1000", "202401", "202412", "CC1"), "Acct 1000 (202401 to 202412) (CC1)"},
        {LedgerLines::ledgerTitle("9%d", "202401", "202401", "5%s"), "Acct 9%d (202401) (5%s)"},
        {LedgerLines::transactionsTitle("202401", "202401", "1000 Assets"),
         "Transactions for the Period 202401 Under Account: 1000 Assets "},
        {LedgerLines::transactionsTitle("202401", "202403", "1000 Assets"),
         "Transactions for the Period 202401 to 202403 Under Account: 1000 Assets "},
        {ExportTableView::exportDefaultFile(LedgerLines::exportTitle("1000 Cash/Bank"), QDate(2024, 3, 5)),
         "Transactions under Account 1000 Cash-Bank-20240305"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.actual, QString::fromUtf8(each.expected));
}

} // namespace
