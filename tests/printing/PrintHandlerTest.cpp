/*
 * Tests how PrintHandler lays out and prints a TableView or OutlineView: pages, line counts,
 * column scaling, titles, totals, footers, the logo, fonts, errors and the orientation handed to
 * the print panel. Most tests fill RecordRows, call initTableViewForWindow through printTable or
 * printedBy, and let the panel's responder print to a PDF in a temporary folder. They then read
 * that file back with the ListFixtures readers. The shared PrintInfo starts as the small paper in
 * SetUp and is reset in TearDown, because it outlives each test.
 */
#include "ListFixtures.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

#include "app/Launcher.h"
#include "platform/ui/Alert.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/TestResponder.h"
#include "printing/PrintHandler.h"
#include "printing/PrintTableView.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace platform;
using namespace printingtest;

namespace {

// A small paper: 300 points high gives 18 lines of 15 points, so one title
// line and totals leave 18 - 1 - 8 - 2 = 7 rows per page.
PrintInfo smallPaper()
{
    // Between the side margins of 36 points this paper leaves 400 - 72 = 328 points across.
    return paperOfSize(QSizeF(400, 300));
}

Record line(int number, const char* amount)
{
    // Codes are padded to two digits (7 gives "R07"), so "R0" appears in every row code up to R09.
    return Record{{"code", QStringLiteral("R%1").arg(number, 2, 10, QLatin1Char('0'))},
                  {"title", QStringLiteral("Row %1").arg(number)},
                  {"amount", Decimal::fromString(QString::fromLatin1(amount))}};
}

Array lines(int count)
{
    Array records;
    for (int number = 1; number <= count; ++number)
        records.append(line(number, "12.5"));
    return records;
}

class PrintHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setWindowTitle(QStringLiteral("Trial Balance"));
        PrintInfo::sharedPrintInfo() = smallPaper();
        table.setTableColumns({TableColumn(QStringLiteral("code"), QStringLiteral("Code"), 60),
                               TableColumn(QStringLiteral("title"), QStringLiteral("Title"), 150),
                               TableColumn(QStringLiteral("amount"), QStringLiteral("Amount"), 80)});
        table.setFormatter(QStringLiteral("amount"), moneyFormatter());
        table.setDataSource(&rows);
    }

    void TearDown() override { PrintInfo::sharedPrintInfo() = PrintInfo(); }

    // reloadData is needed so the table knows the new count; RecordRows fails a test when it is
    // asked for a row beyond the count at the last reload.
    void showRows(int count)
    {
        rows.records = lines(count);
        table.reloadData();
    }

    // Prints the table through the handler, the print panel answered by
    // printing to a PDF file, and returns that file once it is written.
    QString printTable(const QStringList& titles, const std::optional<ColumnTexts>& totals,
                       bool labelFlag = false, const ColumnTexts& labels = {}, const ColumnTexts& totalLabel = {})
    {
        // initTableViewForWindow takes the total label before the totals and the label flag before
        // the labels, the reverse of this method's parameters.
        return printedBy([&] {
            handler.initTableViewForWindow(&window, titles, &table, totalLabel, totals, labelFlag, labels,
                                           PrintInfo::Portrait);
        });
    }

    QString printedBy(const std::function<void()>& print)
    {
        // Each print gets its own file (print-1.pdf, print-2.pdf, ...), so a case in a loop never
        // reads a file left by an earlier one.
        return printedToPdf(dir.filePath(QStringLiteral("print-%1.pdf").arg(++prints)), print);
    }

    quor::test::TempDir dir;
    QWidget window;
    RecordRows rows;
    TableView table;
    PrintHandler handler;
    int prints = 0;
};

// A totals row with a value only under "amount"; the text is printed as given.
const ColumnTexts amountTotal{{"amount", "99.00"}};

struct PageCase {
    int rows;
    std::optional<ColumnTexts> totals;
    bool labelFlag;
    int recordsPerPage;
    int pages;
};

TEST_F(PrintHandlerTest, PagesFollowFromTheRowsPerPageWithRoomForTheTotalsOnTheLast)
{
    // Per the small-paper count, totals keep 2 lines, so 7 rows fit with them and 8 without. For
    // example, 15 rows fill two pages of 7, and the third page holds row 15 and the totals. Rows
    // that fill their page exactly push the totals to a page of their own.
    const PageCase cases[] = {
        {0, amountTotal, false, 7, 1},    // no rows: one page
        {6, amountTotal, false, 7, 1},    // one row short of a page
        {7, amountTotal, false, 7, 2},    // a full page: one more for the totals
        {14, amountTotal, false, 7, 3},   // two full pages
        {15, amountTotal, false, 7, 3},   //
        {8, std::nullopt, false, 8, 2},   // without totals one line stays kept
        {7, std::nullopt, false, 8, 1},   //
        {6, amountTotal, true, 6, 2},     // the label line takes one more
        {7, ColumnTexts{}, false, 8, 1},  // empty totals keep no more lines
        {8, std::nullopt, true, 8, 2},    // a label flag without totals changes nothing
    };
    for (const PageCase& each : cases) {
        SCOPED_TRACE(testing::Message() << each.rows << " rows, totals " << each.totals.has_value() << ", labels "
                                        << each.labelFlag);
        // The same handler and table are reused for every case; only the rows and the print
        // arguments change.
        showRows(each.rows);
        const QString pdf = printTable({QStringLiteral("Trial Balance")}, each.totals, each.labelFlag);

        EXPECT_EQ(handler.printView()->recordsPerPage(), each.recordsPerPage);
        EXPECT_EQ(handler.printView()->pages(), each.pages);
        ASSERT_EQ(pdfPageCount(pdf), each.pages);
        // Every page's footer carries its own number and the total, e.g. "Page 2 of 3".
        for (int page = 1; page <= each.pages; ++page)
            EXPECT_TRUE(pdfPageText(pdf, page).contains(QStringLiteral("Page %1 of %2").arg(page).arg(each.pages)))
                << "page " << page;
    }
}

TEST_F(PrintHandlerTest, RowsThatFillTheirPagesLeaveTheTotalsToAPageOfTheirOwn)
{
    // Seven rows with totals exactly fill page 1 of the small paper, which leaves the totals alone
    // on page 2.
    showRows(7);
    const QString pdf = printTable({QStringLiteral("Trial Balance")}, ColumnTexts{{"amount", "87.50"}}, false, {},
                                   ColumnTexts{{"title", "Totals"}});

    const QString first = pdfPageText(pdf, 1);
    const QString last = pdfPageText(pdf, 2);
    for (int number = 1; number <= 7; ++number)
        EXPECT_TRUE(first.contains(QStringLiteral("R%1").arg(number, 2, 10, QLatin1Char('0'))));
    EXPECT_FALSE(first.contains(QStringLiteral("Totals")));
    // "R0" begins every row code here, so its absence shows that no row reached page 2.
    EXPECT_FALSE(last.contains(QStringLiteral("R0")));
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("Totals +87.50"))));
    // The totals page repeats the column titles and the window's title above the totals.
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("Code +Title +Amount"))));
    EXPECT_TRUE(last.contains(QStringLiteral("Trial Balance")));
}

TEST_F(PrintHandlerTest, APageCarriesTitlesColumnTitlesRowsTotalsLabelsAndTheFooter)
{
    // 1234 and -5 show the money format's positive and bracketed negative forms.
    rows.records = Array{line(1, "1234"), line(2, "-5")};
    table.reloadData();
    // Totals under two columns, the label flag set and a total label under the title column give
    // both a totals line and a labels line.
    const QString pdf = printTable({QStringLiteral("Zirado Trading"), QStringLiteral("For the Period 2024-03")},
                                   ColumnTexts{{"amount", "1,229.00"}, {"code", "2"}}, true,
                                   ColumnTexts{{"amount", "Net"}}, ColumnTexts{{"title", "Totals"}});

    const QStringList text = pdfPageText(pdf, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList printed;
    for (const QString& each : text)
        printed.append(each.simplified());
    // The footer starts with the current date as the application's locale date formatter writes
    // it.
    const QString today = OpenBook::localeDateFormatter().stringFromDate(QDateTime::currentDateTime());
    ASSERT_EQ(printed.size(), 9) << printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(printed.at(0), QStringLiteral("Zirado Trading"));
    EXPECT_EQ(printed.at(1), QStringLiteral("For the Period 2024-03"));
    EXPECT_EQ(printed.at(2), QStringLiteral("Code Title Amount"));
    EXPECT_EQ(printed.at(3), QStringLiteral("R01 Row 1 1,234.00"));
    EXPECT_EQ(printed.at(4), QStringLiteral("R02 Row 2 (5.00)"));
    EXPECT_EQ(printed.at(5), QStringLiteral("2 Totals 1,229.00"));
    // Under each total its label, or the column's title without one.
    EXPECT_EQ(printed.at(6), QStringLiteral("Code Net"));
    EXPECT_TRUE(printed.at(7).startsWith(today)) << printed.at(7).toStdString();
    EXPECT_TRUE(printed.at(7).endsWith(QStringLiteral("Page 1 of 1")));
}

// A cell and a title are one line whatever they hold: line feeds, carriage
// returns, tabs and the Unicode line and paragraph separators print as
// blanks, never as a second line over the row below.
TEST_F(PrintHandlerTest, EveryBreakInACellOrTitlePrintsAsABlankOnItsLine)
{
    // Each letter from a to f is separated by a different break: line feed, carriage return, tab,
    // line separator and paragraph separator.
    const QString breaks = QStringLiteral("a\nb\rc\td\u2028e\u2029f");
    rows.records = Array{Record{{"code", "R01"}, {"title", breaks}, {"amount", Decimal::fromString(QStringLiteral("1"))}},
                         line(2, "2")};
    table.reloadData();
    // The title carries the same breaks, so the title line and the cell are both checked.
    const QString pdf = printTable({QStringLiteral("Title ") + breaks}, std::nullopt);

    const QStringList text = pdfPageText(pdf, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList printed;
    for (const QString& each : text)
        printed.append(each.simplified());
    ASSERT_GE(printed.size(), 4) << printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(printed.at(0), QStringLiteral("Title a b c d e f"));
    EXPECT_EQ(printed.at(1), QStringLiteral("Code Title Amount"));
    // In the narrow cell pdftotext may join letters across a blank.
    EXPECT_EQ(QString(printed.at(2)).remove(QLatin1Char(' ')), QStringLiteral("R01abcdef1.00"));
    EXPECT_EQ(printed.at(3), QStringLiteral("R02 Row 2 2.00"));
}

// A title wider than the paper keeps its start and ends in an ellipsis on
// the paper, instead of beginning left of it; a title that fits is whole.
TEST_F(PrintHandlerTest, ATitleWiderThanThePaperKeepsItsStartAndIsCut)
{
    showRows(1);
    QString wide = QStringLiteral("Transactions for 1000");
    // Sixty more words make the title far wider than the 328 points between the margins.
    for (int word = 0; word < 60; ++word)
        wide += QStringLiteral(" word%1").arg(word);
    const QString pdf = printTable({wide, QStringLiteral("For the Period 2024-03")}, std::nullopt);

    const QStringList text = pdfPageText(pdf, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(text.size(), 2);
    const QString first = text.at(0).simplified();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Transactions for 1000 word0 word1"))) << first.toStdString();
    // U+2026 is the horizontal ellipsis that ends the cut title.
    EXPECT_TRUE(first.endsWith(QChar(0x2026))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("word59"))) << first.toStdString();
    EXPECT_EQ(text.at(1).simplified(), QStringLiteral("For the Period 2024-03"));
}

// The panel is a sheet: the list may reload meanwhile (a voucher saved in
// another window), and the page keeps the rows it was laid out for.
TEST_F(PrintHandlerTest, RowsThatGoWhileThePanelIsUpPrintEmpty)
{
    showRows(3);
    // showRows(1) runs after initTableViewForWindow returns while the panel is still pending, so
    // the layout of three rows meets a table of one.
    const QString pdf = printedBy([&] {
        handler.initTableViewForWindow(&window, {QStringLiteral("Trial Balance")}, &table, {}, std::nullopt, false,
                                       {}, PrintInfo::Portrait);
        showRows(1);
    });

    // Splitting at " Page " separates the footer; "1 of 1" shows that the layout kept one page.
    const QStringList printed = pdfPageText(pdf, 1).simplified().split(QStringLiteral(" Page "));
    EXPECT_TRUE(printed.first().startsWith(QStringLiteral("Trial Balance Code Title Amount R01 Row 1 12.50 ")))
        << printed.first().toStdString();
    EXPECT_EQ(printed.last(), QStringLiteral("1 of 1"));
}

TEST_F(PrintHandlerTest, AFileThatCannotBeWrittenPrintsNothingAndSaysSoOnTheWindow)
{
    showRows(1);
    // The folder "missing folder" is never created, so the PDF cannot be opened for writing.
    const QString pdf = dir.filePath(QStringLiteral("missing folder/print.pdf"));
    TestResponder<PrintPanel> panel([&](PrintPanel& shown) {
        shown.printToPdfFile(pdf);
        return int(PrintPanel::OK);
    });
    // The single alert expected is answered with its first button.
    TestResponder<Alert> alerts(QList<int>{Alert::FirstButton});

    handler.initTableViewForWindow(&window, {QStringLiteral("Trial Balance")}, &table, {}, std::nullopt, false, {},
                                   PrintInfo::Portrait);
    // Lets the pending panel answer and the print run before the checks.
    QCoreApplication::processEvents();

    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first(),
              (Alert::Shown{"The document could not be printed.", "The printer or the file chosen could not be opened.",
                            {"OK"}, "Trial Balance", true}));
}

TEST_F(PrintHandlerTest, EveryPageCarriesTheCompanyLogoTwoLinesHighInItsProportions)
{
    // The Launcher's book holds the logo under "comImage" of its root record, here a PNG of 40 by
    // 20 pixels.
    Launcher launcher;
    launcher.book().setRootObject(Record{{"comImage", quor::test::pngImage(40, 20)}});
    showRows(7);

    // Seven rows with totals print on two pages, so the logo is expected once on each.
    const QString pdf = printTable({QStringLiteral("Trial Balance")}, amountTotal);

    // 20 pixels over 30 points: 48 pixels per inch, the same across.
    EXPECT_EQ(pdfImages(pdf), (QList<PrintedImage>{{1, 40, 20, 48, 48}, {2, 40, 20, 48, 48}}));
}

TEST_F(PrintHandlerTest, TitlesAndColumnsUseTheLiberationFaces)
{
    showRows(1);
    const QString fonts = pdfFonts(printTable({QStringLiteral("Trial Balance")}, std::nullopt));

    for (const char* face : {"LiberationSans", "LiberationSans-Bold"}) {
        // An optional six-character subset tag with '+' may precede the face. The trailing blank
        // keeps the plain face from matching the bold face's line.
        const QRegularExpression listed(QStringLiteral("^(\\w{6}\\+)?%1 ").arg(QLatin1String(face)),
                                        QRegularExpression::MultilineOption);
        EXPECT_TRUE(fonts.contains(listed)) << face << " not in\n" << fonts.toStdString();
    }
}

TEST_F(PrintHandlerTest, ThePageSetupIsAPrivateCopyInTheOrientationAskedFor)
{
    // The default PrintInfo replaces the small paper, so the panel sees the default sheet turned
    // to landscape, 842 by 595.
    PrintInfo::sharedPrintInfo() = PrintInfo();
    showRows(1);
    std::optional<PrintPanel::Shown> shown;
    const QString pdf = dir.filePath(QStringLiteral("landscape.pdf"));
    {
        // The responder is scoped to this block, so it is gone before the checks run.
        TestResponder<PrintPanel> panel([&](PrintPanel& asked) {
            shown = asked.shown();
            asked.printToPdfFile(pdf);
            return int(PrintPanel::OK);
        });
        handler.initTableViewForWindow(&window, {QStringLiteral("Trial Balance")}, &table, {}, std::nullopt, false,
                                       {}, PrintInfo::Landscape);
        QCoreApplication::processEvents();
    }

    ASSERT_TRUE(shown);
    // The PDF file is copied from the shown value itself, so the comparison does not depend on it.
    EXPECT_EQ(*shown, (PrintPanel::Shown{QSizeF(842, 595), PrintInfo::Landscape, 1,
                                         QStringLiteral("Trial Balance"), true, shown->pdfFile}));
    EXPECT_EQ(pdfPageSize(pdf), QSizeF(842, 595));
    // The handler printed landscape on its own copy, and the shared setup keeps its portrait
    // orientation.
    EXPECT_EQ(PrintInfo::sharedPrintInfo().orientation(), PrintInfo::Portrait);
}

TEST_F(PrintHandlerTest, APageWithoutRoomForARowIsRefusedWithAnAlert)
{
    // 200 points high leaves 12 lines, per the count below.
    PrintInfo::sharedPrintInfo() = paperOfSize(QSizeF(400, 200));
    showRows(3);
    // A panel answer is ready, but the check below expects that the panel is never shown.
    TestResponder<PrintPanel> panel(QList<int>{PrintPanel::OK});
    TestResponder<Alert> alerts(QList<int>{Alert::FirstButton});

    // 12 lines: three titles and totals leave 12 - 3 - 8 - 2 = -1 rows.
    handler.initTableViewForWindow(&window, {"Zirado Trading", "Trial Balance", "For the Period 2024-03"}, &table, {},
                                   amountTotal, false, {}, PrintInfo::Portrait);

    EXPECT_TRUE(panel.shown().isEmpty());
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first(),
              (Alert::Shown{"There is no room for a row on the page.",
                            "The titles and totals fill the page. Choose a larger paper or fewer title lines.", {"OK"},
                            "Trial Balance", true}));
}

struct ScaleCase {
    QList<int> widths;
    PrintInfo::Orientation orientation;
    qreal factor;
};

// A4 with margins of 72 points: 595 - 72 - 72 = 451 points across in portrait,
// 842 - 52 - 52 = 738 in landscape.
TEST(PrintScaleFactor, ColumnsThatDoNotFitShrinkByTheShareThatFitsRoundedToHundredths)
{
    // Each column counts 3 points more than its width: 200 + 200 + 6 = 406 and 448 + 3 = 451. The
    // factor is 451 divided by that sum when it exceeds 451, rounded to two places.
    const ScaleCase cases[] = {
        {{200, 200}, PrintInfo::Portrait, 1},     // 406 of 451
        {{448}, PrintInfo::Portrait, 1},          // exactly 451
        {{449}, PrintInfo::Portrait, 1},          // 451 / 452 rounds to 1.00
        {{300, 300}, PrintInfo::Portrait, 0.74},  // 451 / 606 = 0.744
        {{561}, PrintInfo::Portrait, 0.8},        // 451 / 564 = 0.7996
        {{300, 300}, PrintInfo::Landscape, 1},    // 606 of 842 - 52 - 52 = 738
        {{500, 500}, PrintInfo::Landscape, 0.73}, // 738 / 1006 = 0.7336
    };
    for (const ScaleCase& each : cases) {
        SCOPED_TRACE(testing::Message() << each.widths.size() << " columns, first " << each.widths.first());
        TableView table;
        QList<TableColumn> columns;
        for (int width : each.widths)
            columns.append(TableColumn(QStringLiteral("c%1").arg(columns.size()), QStringLiteral("C"), width));
        table.setTableColumns(columns);
        // A default PrintInfo is A4 with 72-point margins, as the totals in the comment above use;
        // only the orientation is changed.
        PrintInfo a4;
        a4.setOrientation(each.orientation);

        // An exact comparison holds only because the factor is rounded to hundredths.
        EXPECT_DOUBLE_EQ(PrintHandler::computeScaleFactor(table, a4), each.factor);
    }
}

struct LineCase {
    int width;
    qreal factor;
    qreal rectHeight;
    int linesPerPage;
};

TEST_F(PrintHandlerTest, AtAScalingFactorOfPointEightOrLessLinesShrinkAndMoreFitOnAPage)
{
    // The default A4 setup replaces the small paper, so the line height starts at 15 and 822 / 15
    // gives 54 lines.
    PrintInfo::sharedPrintInfo() = PrintInfo();
    const LineCase cases[] = {
        {448, 1, 15, 54},      // 822 / 15
        {554, 0.81, 15, 54},   // 451 / 557
        {561, 0.8, 14.25, 57}, // 822 / 14.25 = 57.7
    };
    // Every panel is cancelled, so nothing is printed; only the layout the handler computed is
    // checked.
    TestResponder<PrintPanel> panel(QList<int>{PrintPanel::Cancel});
    for (const LineCase& each : cases) {
        SCOPED_TRACE(each.width);
        // A single column of width w counts w + 3 points: 554 + 3 = 557 gives 451 / 557 = 0.8097,
        // which rounds to 0.81.
        table.setTableColumns({TableColumn(QStringLiteral("title"), QStringLiteral("Title"), each.width)});

        handler.initTableViewForWindow(&window, {QStringLiteral("Trial Balance")}, &table, {}, std::nullopt, false,
                                       {}, PrintInfo::Portrait);

        // printInfo() is the handler's own copy, which carries the factor.
        EXPECT_DOUBLE_EQ(handler.printInfo().scalingFactor(), each.factor);
        // At 0.81 lines stay 15 points high; at 0.8 they drop to 14.25, and 822 / 14.25 = 57.7
        // leaves 57 whole lines.
        EXPECT_DOUBLE_EQ(handler.printView()->rectHeight(), each.rectHeight);
        EXPECT_EQ(handler.printView()->linesPerPage(), each.linesPerPage);
    }
}

// Scaled once: the columns shrink by the factor and stand where it puts them,
// while the page keeps the full width between the margins.
TEST_F(PrintHandlerTest, ColumnsShrinkByTheScalingFactorOnceOnAFullWidthPage)
{
    // The default A4 setup puts the left margin at 72 points and the right margin at 595 - 72 =
    // 523.
    PrintInfo::sharedPrintInfo() = PrintInfo();
    table.setTableColumns({TableColumn(QStringLiteral("code"), QStringLiteral("Code"), 300),
                           TableColumn(QStringLiteral("title"), QStringLiteral("Title"), 300)});
    showRows(1);
    const QString pdf = printTable({QStringLiteral("Trial Balance")}, std::nullopt);

    // Two columns of 300 count 606 points: 451 / 606 = 0.744, which rounds to 0.74.
    ASSERT_DOUBLE_EQ(handler.printInfo().scalingFactor(), 0.74);
    EXPECT_EQ(pdfPageSize(pdf), QSizeF(595, 842));
    const QList<PrintedWord> words = pdfWords(pdf);
    const auto word = [&](const QString& text) {
        const auto found = std::find_if(words.begin(), words.end(), [&](const PrintedWord& each) {
            return each.text == text;
        });
        return found == words.end() ? PrintedWord{} : *found;
    };
    EXPECT_NEAR(word(QStringLiteral("R01")).xMin, 72, 0.5);
    // The title column begins after the code column's 300 + 3 points, scaled: 72 + 0.74 * 303 =
    // 296.2.
    EXPECT_NEAR(word(QStringLiteral("Row")).xMin, 72 + 0.74 * 303, 0.5);
    // The title ends at the right margin: 595 - 72.
    EXPECT_NEAR(word(QStringLiteral("Balance")).xMax, 523, 0.5);
}

TEST_F(PrintHandlerTest, TheOutlineColumnIndentsThreeBlanksPerLevelAndOtherColumnsNever)
{
    RecordTree tree;
    const Record cash{{"code", "1110"}, {"title", "Cash"}};
    const Record current{{"code", "1100"}, {"title", "Current"}, {"children", Array{cash}}};
    const Record assets{{"code", "1000"}, {"title", "Assets"}, {"children", Array{current}}};
    tree.roots = Array{assets};
    OutlineView outline;
    outline.setTableColumns({TableColumn(QStringLiteral("code"), QStringLiteral("Code"), 60),
                             TableColumn(QStringLiteral("title"), QStringLiteral("Title"), 150)});
    outline.setOutlineTableColumn(QStringLiteral("title"));
    outline.setDataSource(&tree);
    // Expanding with true also opens Current, as the three-row check shows: Assets, Current and
    // Cash.
    outline.expandItem(assets, true);
    ASSERT_EQ(outline.numberOfRows(), 3);

    const QString pdf = printedBy([&] {
        // initOutlineViewForWindow takes its arguments in the same order as
        // initTableViewForWindow.
        handler.initOutlineViewForWindow(&window, {QStringLiteral("Chart of Accounts")}, &outline, {}, std::nullopt,
                                         false, {}, PrintInfo::Portrait);
    });

    // Every word here is unique, so each text maps to exactly one position.
    QHash<QString, double> x;
    for (const PrintedWord& word : pdfWords(pdf))
        x.insert(word.text, word.xMin);
    // Three blanks of Liberation Sans at 8 points: 3 * 0.2778 * 8.
    const double level = 6.667;
    EXPECT_NEAR(x.value("Current") - x.value("Assets"), level, 0.1);
    EXPECT_NEAR(x.value("Cash") - x.value("Assets"), 2 * level, 0.1);
    // The code column is not the outline column, so each level's code starts at the same x.
    EXPECT_NEAR(x.value("1100"), x.value("1000"), 0.01);
    EXPECT_NEAR(x.value("1110"), x.value("1000"), 0.01);
}

} // namespace
