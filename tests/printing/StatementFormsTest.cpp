/*
 * Tests the statement-of-account export and print forms against one outline of open items: an
 * invoice with its payment expanded under it, then invoices without an amount. The export cases
 * give SOAExportTableView an address, a titles flag, a totals label, totals, a label flag and
 * labels, and compare its exportText with the exact text expected. The print cases run
 * SOAPrintHandler into PDF files on 400-point square paper, then read back word positions, page
 * counts and the rows per page that the handler's page view worked out. StatementPrintTest sets
 * that paper after the base SetUp, and the base TearDown puts a default PrintInfo back.
 */
#include "ListFixtures.h"
#include "support/TempDir.h"

#include "platform/ui/Alert.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/TestResponder.h"
#include "printing/AgeingBuckets.h"
#include "printing/SOAExportTableView.h"
#include "printing/SOAPrintHandler.h"
#include "printing/SOAPrintTableView.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace platform;
using namespace printingtest;

namespace {

// The statement's ageing totals as its fields show them, and their labels.
const ColumnTexts ageing{{"sumDaysCurrent", "1.00"},   {"sumDaysExceed30", "2.00"},  {"sumDaysExceed60", "3.00"},
                         {"sumDaysExceed90", "4.00"},  {"sumDaysExceed120", "5.00"}, {"sumDaysExceed180", "6.00"},
                         {"sumDaysExceed360", "7.00"}, {"sumDue", "28.00"}};

// A null amount leaves vouAmt out of the record rather than setting it, and the export shows that
// cell as "" (INV-2 in dataRows).
Record item(const QString& refNo, const char* amount)
{
    Record record{{"vouRefNo", refNo}};
    if (amount)
        record.setObject(Decimal::fromString(QString::fromLatin1(amount)), QStringLiteral("vouAmt"));
    return record;
}

// An outline of open items: an invoice with its payment shown under it, and
// a second invoice without an amount.
class StatementFormsTest : public ::testing::Test {
protected:
    // The money formatter is what turns 1234 into "1,234.00" and -5 into "(5.00)" in dataRows.
    // showItems(1) leaves three visible rows: INV-1, PAY-1 and INV-2.
    void SetUp() override
    {
        window.setWindowTitle(QStringLiteral("Statement of Account"));
        outline.setTableColumns({TableColumn(QStringLiteral("vouRefNo"), QStringLiteral("Ref"), 80),
                                 TableColumn(QStringLiteral("vouAmt"), QStringLiteral("Amount"), 80)});
        outline.setOutlineTableColumn(QStringLiteral("vouRefNo"));
        outline.setFormatter(QStringLiteral("vouAmt"), moneyFormatter());
        outline.setDataSource(&tree);
        showItems(1);
    }

    // The print tests replace the shared print info with small paper. Resetting it here keeps that
    // paper from reaching later tests.
    void TearDown() override { PrintInfo::sharedPrintInfo() = PrintInfo(); }

    // The first invoice with its payment expanded, then `more` invoices.
    void showItems(int more)
    {
        Record invoice = item(QStringLiteral("INV-1"), "1234");
        // The payment goes under the "children" key, so it appears as the invoice's child in the
        // outline rather than as a root.
        invoice.setObject(Array{item(QStringLiteral("PAY-1"), "-5")}, QStringLiteral("children"));
        tree.roots = Array{invoice};
        // The numbers run from 2 to more + 1. For more = 9 the roots are INV-1 to INV-10, which
        // with PAY-1 makes 11 visible rows.
        for (int number = 2; number <= more + 1; ++number)
            tree.roots.append(item(QStringLiteral("INV-%1").arg(number), nullptr));
        outline.reloadData();
        // The invoice is expanded after the reload so that PAY-1 is counted among the rows that
        // are shown.
        outline.expandItem(invoice);
    }

    RecordTree tree;
    OutlineView outline;
    QWidget window;
};

// ---- Export ----------------------------------------------------------------

struct ExportCase {
    const char* name;
    QString address;
    bool withHeaders;
    ColumnTexts totalLabel;
    std::optional<ColumnTexts> totals;
    bool labelFlag;
    ColumnTexts labels;
    QString separator;
    QString expected;
};

const QString titleRow = QStringLiteral("\"Ref\",\"Amount\"\n");
const QString dataRows = QStringLiteral("\"INV-1\",\"1,234.00\"\n\"PAY-1\",\"(5.00)\"\n\"INV-2\",\"\"\n");
const QString ageingLine =
    QStringLiteral("\"1.00\",\"2.00\",\"3.00\",\"4.00\",\"5.00\",\"6.00\",\"7.00\",\"28.00\"\n");
const QString labelLine = QStringLiteral(
    "\"Current\",\"> 30 Days\",\"> 60 Days\",\"> 90 Days\",\"> 120 Days\",\"> 180 Days\",\"> 360 Days\",\"Total Due\"");
// Address lines are separated by carriage returns. A trailing one gives a last, empty line, which
// is why addressLines ends with "\"\"\n".
const QString address = QStringLiteral("Acme Trading\r12 Harbour Road\r");
const QString addressLines = QStringLiteral("\"Acme Trading\"\n\"12 Harbour Road\"\n\"\"\n");

TEST_F(StatementFormsTest, ExportWritesAddressTitlesRowsAgeingTotalsAndEndsWithTheLabelLine)
{
    const QString tab = QStringLiteral("\t");
    // In every case the last line written has no line end. With the label flag set that line is
    // the label line; with the flag off it is the ageing line; with no totals it is the last row.
    const ExportCase cases[] = {
        {"address, titles and totals", address, true, {}, ageing, true, ageingLabels(), ",",
         addressLines + titleRow + dataRows + ageingLine + labelLine},
        {"without address", {}, true, {}, ageing, true, ageingLabels(), ",",
         titleRow + dataRows + ageingLine + labelLine},
        {"without titles", address, false, {}, ageing, true, ageingLabels(), ",",
         addressLines + dataRows + ageingLine + labelLine},
        {"totals off: the last row's line end ends the file", address, true, {}, std::nullopt, true, ageingLabels(),
         ",", addressLines + titleRow + dataRows},
        {"label flag off: the totals line and nothing after it", address, false, {}, ageing, false, ageingLabels(),
         ",", addressLines + dataRows + ageingLine},
        {"a totals label in place of its total, missing entries empty", {}, false, {{"sumDue", "Due"}},
         ColumnTexts{{"sumDaysExceed60", "3.00"}, {"sumDue", "28.00"}}, true, {{"sumDue", "Total Due"}}, ",",
         dataRows + QStringLiteral("\"\",\"\",\"3.00\",\"\",\"\",\"\",\"\",\"Due\"\n"
                                   "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Total Due\"")},
        {"an address without its own lines: the title and an empty line", QStringLiteral("Acme Trading\r"), false,
         {}, std::nullopt, false, {}, ",", QStringLiteral("\"Acme Trading\"\n\"\"\n") + dataRows},
        {"a title holding a double quote, a backslash and a line feed is escaped as data",
         QStringLiteral("O'Brien \"Big\" \\ Co, Ltd\rUnit 4\nBlock B"), false, {}, std::nullopt, false, {}, ",",
         QStringLiteral("\"O'Brien \\\"Big\\\" \\\\ Co, Ltd\"\n\"Unit 4\\\nBlock B\"\n") + dataRows},
        {"tab-separated", address, true, {}, ageing, true, ageingLabels(), tab,
         addressLines + QStringLiteral("\"Ref\"\t\"Amount\"\n\"INV-1\"\t\"1,234.00\"\n\"PAY-1\"\t\"(5.00)\"\n"
                                       "\"INV-2\"\t\"\"\n\"1.00\"\t\"2.00\"\t\"3.00\"\t\"4.00\"\t\"5.00\"\t\"6.00\"\t"
                                       "\"7.00\"\t\"28.00\"\n\"Current\"\t\"> 30 Days\"\t\"> 60 Days\"\t\"> 90 Days\"\t"
                                       "\"> 120 Days\"\t\"> 180 Days\"\t\"> 360 Days\"\t\"Total Due\"")},
    };
    // SCOPED_TRACE labels any failure with the case's name, since all cases share one test.
    for (const ExportCase& each : cases) {
        SCOPED_TRACE(each.name);
        SOAExportTableView exporter;
        exporter.initWithTitles({QStringLiteral("Statement of Account")}, &window, &outline, each.withHeaders,
                                each.address, each.totalLabel, each.totals, each.labelFlag, each.labels);

        // The arguments are the field separator, the quote, the escape character and the line end.
        // The escape case shows a quote, a backslash and a line feed inside a field each written
        // with a backslash in front.
        EXPECT_EQ(exporter.exportText(each.separator, QStringLiteral("\""), QStringLiteral("\\"),
                                      QStringLiteral("\n")),
                  each.expected);
    }
}

// ---- Print -----------------------------------------------------------------

class StatementPrintTest : public StatementFormsTest {
protected:
    void SetUp() override
    {
        // The base SetUp fills and expands the outline first. The small paper then replaces the
        // shared print info, and the base TearDown restores it.
        StatementFormsTest::SetUp();
        // 400 points high: 25 lines of 15 points. One title line and the
        // ageing totals with their labels (3 lines) leave 25 - 1 - 8 - 3 =
        // 13 rows, less one per address line.
        PrintInfo::sharedPrintInfo() = paperOfSize(QSizeF(400, 400));
    }

    // Each call writes a new numbered file (statement-1.pdf, statement-2.pdf, and so on), so one
    // case's PDF never overwrites another's within a loop.
    QString print(const QString& addressText)
    {
        return printedToPdf(dir.filePath(QStringLiteral("statement-%1.pdf").arg(++prints)), [&] {
            // The handler is a fixture member so that pageView can inspect its print view after
            // the print has run.
            handler.initOutlineViewForWindow(&window, {QStringLiteral("Statement of Account")}, &outline,
                                             addressText, {}, ageing, true, ageingLabels(), PrintInfo::Portrait);
        });
    }

    std::shared_ptr<SOAPrintTableView> pageView() const
    {
        // dynamic_pointer_cast gives null when the print view is not an SOAPrintTableView; the
        // tests assert on that before using it.
        return std::dynamic_pointer_cast<SOAPrintTableView>(handler.printView());
    }

    quor::test::TempDir dir;
    SOAPrintHandler handler;
    int prints = 0;
};

// The first word printed with this text, on a page.
PrintedWord wordOn(const QList<PrintedWord>& words, int page, const QString& text)
{
    // On a miss, ADD_FAILURE records the failure and a default word is returned, so the test goes
    // on and reports further mismatches.
    for (const PrintedWord& word : words)
        if (word.page == page && word.text == text)
            return word;
    ADD_FAILURE() << text.toStdString() << " not printed on page " << page;
    return {};
}

struct AddressCase {
    QString address;
    QStringList firstWords; // of each address line that shows
    // The number of address lines the page view should count. A trailing carriage return adds an
    // empty line: three texts with a trailing return make 4 lines.
    int lines;
};

TEST_F(StatementPrintTest, TheAddressStandsLineByLineBetweenTheTitleAndTheColumnTitles)
{
    const AddressCase cases[] = {
        {QStringLiteral("Acme\r12 Harbour Road\rSingapore 018956\r"), {"Acme", "12", "Singapore"}, 4},
        {QStringLiteral("Acme\r12 Harbour Road"), {"Acme", "12"}, 2},
        {QString(), {}, 0},
    };
    for (const AddressCase& each : cases) {
        SCOPED_TRACE(each.address.toStdString());
        // print writes a fresh PDF for each case, and pdfWords reads back each word's page and
        // box.
        const QList<PrintedWord> words = pdfWords(print(each.address));

        ASSERT_TRUE(pageView());
        EXPECT_EQ(pageView()->countAddressLines(), each.lines);
        // Line 3 the title, line 4 blank, then the address lines, then the
        // column titles: all in 8-point faces but the 10-point title.
        const double title = wordOn(words, 1, QStringLiteral("Statement")).yMin;
        const double columnTitles = wordOn(words, 1, QStringLiteral("Ref")).yMin;
        // The gap covers the title's line, the blank line and the address lines: 90 points for 4
        // lines, 30 for none. The 2-point tolerance allows for the title's 10-point face against
        // the 8-point faces below it.
        EXPECT_NEAR(columnTitles - title, (2 + each.lines) * 15, 2);
        // Address line `index` stands (lines - index) lines above the column titles. With 4 lines,
        // "Acme" is 60 points above "Ref".
        for (qsizetype index = 0; index < each.firstWords.size(); ++index)
            EXPECT_NEAR(wordOn(words, 1, each.firstWords.at(index)).yMin, columnTitles - (each.lines - index) * 15,
                        0.01);
    }
}

struct PagesCase {
    QString address;
    int items;
    int recordsPerPage;
    int pages;
};

TEST_F(StatementPrintTest, AddressLinesTakeRowsFromEveryPageAndTheAgeingFollowsTheLastRowOnly)
{
    // The expected rows per page are 13 less the number of address lines: 3 lines give 10, and 5
    // lines give 8.
    const PagesCase cases[] = {
        {QString(), 10, 13, 1},                            // 11 rows shown
        {QStringLiteral("Acme\r12 Harbour Road\r"), 10, 10, 2}, // 3 address lines
        {QStringLiteral("Acme\r1\r2\r3\r"), 10, 8, 2},          // 5 address lines
        {QStringLiteral("Acme\r1\r2\r3\r"), 15, 8, 3},          // 16 rows: two full pages
    };
    for (const PagesCase& each : cases) {
        SCOPED_TRACE(testing::Message() << each.address.toStdString() << ", " << each.items << " items");
        // showItems adds its count on top of INV-1, so one is taken off to get the number of
        // invoices the case wants.
        showItems(each.items - 1);
        const QString pdf = print(each.address);

        ASSERT_TRUE(pageView());
        EXPECT_EQ(pageView()->recordsPerPage(), each.recordsPerPage);
        // The page count is asserted before the loop, so the per-page checks never run over pages
        // that do not exist.
        ASSERT_EQ(pdfPageCount(pdf), each.pages);
        for (int page = 1; page <= each.pages; ++page) {
            const QString text = pdfPageText(pdf, page);
            // The ageing labels appear on the last page only, while the address repeats on every
            // page.
            EXPECT_EQ(text.contains(QStringLiteral("Total Due")), page == each.pages) << "page " << page;
            EXPECT_EQ(text.contains(QStringLiteral("Acme")), !each.address.isEmpty()) << "page " << page;
        }
    }
}

TEST_F(StatementPrintTest, AgeingTotalsStandFromTheRightEdgeLeftwardsWithTheirLabelsUnderThem)
{
    const QString pdf = print(address);

    // simplified collapses line breaks and runs of blanks, so the totals and their labels can be
    // matched as one sequence of words.
    const QString text = pdfPageText(pdf, 1).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("1.00 2.00 3.00 4.00 5.00 6.00 7.00 28.00 Current > 30 Days > 60 Days "
                                             "> 90 Days > 120 Days > 180 Days > 360 Days Total Due")))
        << text.toStdString();
    // 328 points between the margins give cells of 41 points with 3 between,
    // right-aligned; the last ends 3 points inside the right margin, the
    // first 24 points before the left margin plus its width.
    const QList<PrintedWord> words = pdfWords(pdf);
    const PrintedWord due = wordOn(words, 1, QStringLiteral("28.00"));
    // "Due" is the last word of the "Total Due" label, so its right edge is the label's right
    // edge.
    const PrintedWord dueLabel = wordOn(words, 1, QStringLiteral("Due"));
    // 36 + 328 - 3 = 361: the right margin less the 3-point inset.
    EXPECT_NEAR(due.xMax, 36 + 328 - 3, 0.5);
    EXPECT_NEAR(dueLabel.xMax, due.xMax, 0.5);
    EXPECT_NEAR(dueLabel.yMin - due.yMin, 15, 0.01);
    const PrintedWord current = wordOn(words, 1, QStringLiteral("1.00"));
    // 36 - 24 + 41 = 53 is where the first cell, "1.00", ends on the right.
    EXPECT_NEAR(current.xMax, 36 - 24 + 41, 0.5);
    EXPECT_NEAR(wordOn(words, 1, QStringLiteral("Current")).xMax, current.xMax, 0.5);
}

TEST_F(StatementPrintTest, AnAddressThatLeavesNoRowOnThePageIsRefused)
{
    // The responders answer the print panel with OK and an alert with its first button, in case
    // either is shown.
    TestResponder<PrintPanel> panel(QList<int>{PrintPanel::OK});
    TestResponder<Alert> alerts(QList<int>{Alert::FirstButton});

    // 13 address lines take the 13 rows a page has.
    handler.initOutlineViewForWindow(&window, {QStringLiteral("Statement of Account")}, &outline,
                                     QStringLiteral("Acme").append(QStringLiteral("\rline").repeated(12)), {}, ageing,
                                     true, ageingLabels(), PrintInfo::Portrait);

    // The refusal comes before the print panel, so the panel never appears and only the alert
    // does.
    EXPECT_TRUE(panel.shown().isEmpty());
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().messageText, QStringLiteral("There is no room for a row on the page."));
}

} // namespace
