#include "ListFixtures.h"
#include "support/TempDir.h"

#include "app/Launcher.h"
#include "book/SettingKeys.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TestResponder.h"
#include "printing/ExportOutlineView.h"
#include "printing/ExportTableView.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform;
using namespace printingtest;
using quor::test::TempDir;

namespace {

const QString comma = QStringLiteral(",");
const QString quote = QStringLiteral("\"");
const QString backslash = QStringLiteral("\\");
const QString lineFeed = QStringLiteral("\n");

class ExportTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setWindowTitle(QStringLiteral("Trial Balance"));
        table.setTableColumns({TableColumn(QStringLiteral("code"), QStringLiteral("Code"), 60),
                               TableColumn(QStringLiteral("title"), QStringLiteral("Title"), 150),
                               TableColumn(QStringLiteral("amount"), QStringLiteral("Amount"), 80)});
        table.setFormatter(QStringLiteral("amount"), moneyFormatter());
        rows.records = Array{Record{{"code", "A\\1"}, {"title", "Say \"hi\""}, {"amount", Decimal::fromString(u"1234")}},
                             Record{{"code", "B"}, {"title", "two\nlines"}, {"amount", Decimal::fromString(u"-5")}},
                             Record{{"code", "C,D"}, {"title", "tab\there"}}};
        table.setDataSource(&rows);
    }

    QString exported(bool withHeaders, const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totals,
                     bool labelFlag, const ColumnTexts& labels)
    {
        ExportTableView exporter;
        exporter.initWithTitles({QStringLiteral("Trial Balance")}, &window, &table, withHeaders, totalLabel, totals,
                                labelFlag, labels);
        return exporter.exportText(comma, quote, backslash, lineFeed);
    }

    // A panel confirmed on a file of the folder, as the window hands it over.
    void exportTo(SavePanel& panel, const QString& name, const QString& context, int returnCode = SavePanel::OK)
    {
        panel.setDirectory(dir.path());
        panel.setNameFieldStringValue(name);
        ExportTableView exporter;
        exporter.initWithTitles({QStringLiteral("Trial Balance")}, &window, &table, true, {},
                                ColumnTexts{{"amount", "1,229.00"}}, false, {});
        exporter.doExport(panel, returnCode, context);
    }

    TempDir dir;
    QWidget window;
    RecordRows rows;
    TableView table;
};

// Each field enclosed in double quotes; inside, a backslash doubled, a double
// quote and a line feed escaped with a backslash, a comma and a tab as they are.
const char* const dataRows = R"csv("A\\1","Say \"hi\"","1,234.00"
"B","two\
lines","(5.00)"
"C,D","tab	here",""
)csv";

TEST_F(ExportTableViewTest, DataFieldsEscapeBackslashQuoteAndLineFeedAndAreEnclosed)
{
    EXPECT_EQ(exported(false, {}, std::nullopt, false, {}), QString::fromUtf8(dataRows));
}

struct TotalsCase {
    const char* name;
    ColumnTexts totalLabel;
    std::optional<ColumnTexts> totals;
    bool labelFlag;
    ColumnTexts labels;
    const char* end; // what follows the data rows
};

TEST_F(ExportTableViewTest, TotalsAndLabelLinesAreEnclosedAsTheyAre)
{
    const TotalsCase cases[] = {
        {"no totals", {}, std::nullopt, true, {{"amount", "Net"}}, ""},
        {"totals without the label line", {{"title", "Totals"}}, ColumnTexts{{"amount", "1,229.00"}}, false, {},
         "\"\",\"Totals\",\"1,229.00\"\n\n"},
        {"labels under the totals", {{"title", "Totals"}}, ColumnTexts{{"amount", "1,229.00"}}, true,
         {{"amount", "Net"}}, "\"\",\"Totals\",\"1,229.00\"\n\"\",\"\",\"Net\"\n"},
        {"column titles for totals without a label", {}, ColumnTexts{{"amount", "1,229.00"}, {"code", "3"}}, true,
         {}, "\"3\",\"\",\"1,229.00\"\n\"Code\",\"\",\"Amount\"\n"},
        {"quotes and backslashes unescaped, the label before the total", {{"amount", "Sum \"all\" \\"}},
         ColumnTexts{{"amount", "1,229.00"}, {"title", "\"Dr\""}}, false, {}, "\"\",\"\"Dr\"\",\"Sum \"all\" \\\"\n\n"},
        {"empty totals", {}, ColumnTexts{}, true, {}, "\"\",\"\",\"\"\n\"\",\"\",\"\"\n"},
    };
    for (const TotalsCase& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(exported(false, each.totalLabel, each.totals, each.labelFlag, each.labels),
                  QString::fromUtf8(dataRows) + QString::fromUtf8(each.end));
    }
}

TEST_F(ExportTableViewTest, ColumnTitlesComeFirstEnclosedAsTheyAre)
{
    table.setTableColumns({TableColumn(QStringLiteral("code"), QStringLiteral("Code \\ \"No\""), 60)});
    rows.records = Array{Record{{"code", "7"}}};
    table.reloadData();

    EXPECT_EQ(exported(true, {}, std::nullopt, false, {}), QStringLiteral("\"Code \\ \"No\"\"\n\"7\"\n"));
}

struct FormatCase {
    QString formatTitle;
    QString fileType;
    QString context;
    const char* text;
};

TEST_F(ExportTableViewTest, TheFormatChoosesCommasAndCsvOrTabsAndXls)
{
    const FormatCase cases[] = {
        {"Comma Separated Values", "csv", "exportCSV",
         "\"Code\",\"Title\",\"Amount\"\n\"A\\\\1\",\"Say \\\"hi\\\"\",\"1,234.00\"\n\"B\",\"two\\\nlines\","
         "\"(5.00)\"\n\"C,D\",\"tab\there\",\"\"\n\"\",\"\",\"1,229.00\"\n\n"},
        {"Tab Separated Values", "xls", "exportTab",
         "\"Code\"\t\"Title\"\t\"Amount\"\n\"A\\\\1\"\t\"Say \\\"hi\\\"\"\t\"1,234.00\"\n\"B\"\t\"two\\\nlines\"\t"
         "\"(5.00)\"\n\"C,D\"\t\"tab\there\"\t\"\"\n\"\"\t\"\"\t\"1,229.00\"\n\n"},
    };
    for (const FormatCase& each : cases) {
        SCOPED_TRACE(each.formatTitle.toStdString());
        EXPECT_EQ(ExportTableView::allowedFileTypesForFormat(each.formatTitle), QStringList{each.fileType});
        EXPECT_EQ(ExportTableView::contextInfoForFormat(each.formatTitle), each.context);
        SavePanel panel;
        panel.setAllowedFileTypes(ExportTableView::allowedFileTypesForFormat(each.formatTitle));

        exportTo(panel, QStringLiteral("Trial Balance-20240305"), ExportTableView::contextInfoForFormat(each.formatTitle));

        EXPECT_EQ(TempDir::read(dir.filePath("Trial Balance-20240305." + each.fileType)), QByteArray(each.text));
    }
    EXPECT_EQ(UserDefaults::standard().stringForKey(SettingKeys::savePath), dir.path());
}

TEST_F(ExportTableViewTest, AnExistingFileIsReplacedWhole)
{
    const QString path = dir.write(QStringLiteral("list.csv"), QByteArray(4096, 'x'));
    SavePanel panel;

    exportTo(panel, QStringLiteral("list.csv"), ExportTableView::exportCSV);

    EXPECT_TRUE(TempDir::read(path).startsWith("\"Code\",\"Title\",\"Amount\"\n"));
    EXPECT_TRUE(TempDir::read(path).endsWith("\"\",\"\",\"1,229.00\"\n\n"));
}

TEST_F(ExportTableViewTest, AFileThatCannotBeWrittenShowsTheAlertAndLeavesWhatWasThere)
{
    // Where a folder stands in the file's place, and where the folder is missing.
    QDir(dir.path()).mkdir(QStringLiteral("taken.csv"));
    const QString inside = dir.write(QStringLiteral("taken.csv/kept.txt"), "kept");
    const QString names[] = {QStringLiteral("taken.csv"), QStringLiteral("missing/list.csv")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        TestResponder<Alert> alerts(QList<int>{Alert::FirstButton});
        SavePanel panel;

        exportTo(panel, name, ExportTableView::exportCSV);

        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(alerts.shown().first(),
                  (Alert::Shown{"Error", "Couldn't replace the file. Be sure that you have the necessary privileges.",
                                {"OK"}, "Trial Balance", true}));
    }
    EXPECT_EQ(TempDir::read(inside), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("taken.csv"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"kept.txt"});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(UserDefaults::standard().stringForKey(SettingKeys::savePath), dir.path());
}

TEST_F(ExportTableViewTest, ACancelledPanelWritesNothingAndKeepsTheFolder)
{
    UserDefaults::standard().setObject(QStringLiteral("/elsewhere"), SettingKeys::savePath);
    SavePanel panel;

    exportTo(panel, QStringLiteral("list.csv"), ExportTableView::exportCSV, SavePanel::Cancel);

    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("list.csv"))));
    EXPECT_EQ(UserDefaults::standard().stringForKey(SettingKeys::savePath), QStringLiteral("/elsewhere"));
}

TEST(ExportDefaultFile, IsTheTitleAHyphenAndTheDate)
{
    EXPECT_EQ(ExportTableView::exportDefaultFile(QStringLiteral("Trial Balance"), QDate(2024, 3, 5)),
              QStringLiteral("Trial Balance-20240305"));
    // Without a date, the application's clock gives it.
    OpenBook::setClock([] { return QDate(2031, 12, 24); });
    EXPECT_EQ(ExportTableView::exportDefaultFile(QStringLiteral("Ledger")), QStringLiteral("Ledger-20311224"));
    OpenBook::setClock(nullptr);
    EXPECT_EQ(ExportTableView::exportButtonTitle(), QStringLiteral("Export"));
}

// Whatever a title holds, the proposed name is one file name: no folder
// separator, no character another system reserves, no control character, no
// leading dot, and within 255 bytes with ".csv" after it.
TEST(ExportDefaultFile, IsOneSafeFileNameWhateverTheTitleHolds)
{
    const QDate day(2024, 3, 5);
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"1000 Cash/Bank", "1000 Cash-Bank-20240305"},
        {"C:\\new\\table", "C--new-table-20240305"},
        {"<a|b> *?\"x\"", "-a-b- ---x--20240305"},
        {"two\nlines\rand\ttab\u2028end", "two lines and tab end-20240305"},
        {"bell\u0007 esc\u001b del\u007f", "bell- esc- del--20240305"},
        {"../up", "-.-up-20240305"},
        {"O'Brien & Sons; {DETAILS} %@ =SUM(A1) é 漢字 😀 שלום", "O'Brien & Sons; {DETAILS} %@ =SUM(A1) é 漢字 😀 שלום-20240305"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(ExportTableView::exportDefaultFile(QString::fromUtf8(each.title), day), QString::fromUtf8(each.name))
            << each.title;

    // A long title is cut after a whole character: 242 bytes of it are
    // left for the date and the extension, so two-byte letters stop at 121
    // and a four-byte emoji after a letter leaves the one that would pass.
    const QString accents(200, QChar(0xe9));
    EXPECT_EQ(ExportTableView::exportDefaultFile(accents, day), QString(121, QChar(0xe9)) + QStringLiteral("-20240305"));
    QString emoji = QStringLiteral("a");
    for (int each = 0; each < 100; ++each)
        emoji += QStringLiteral("😀");
    const QString cut = ExportTableView::exportDefaultFile(emoji, day);
    EXPECT_EQ(cut, QStringLiteral("a") + emoji.mid(1, 2 * 60) + QStringLiteral("-20240305"));
    EXPECT_EQ((cut + QStringLiteral(".csv")).toUtf8().size(), 254);
}

TEST(ExportOutlineView, WritesTheShownRowsTrimmedAndNeverIndented)
{
    RecordTree tree;
    const Record cash{{"code", "1110"}, {"title", "\t Cash "}};
    const Record hidden{{"code", "1210"}, {"title", "Hidden"}};
    const Record current{{"code", " 1100"}, {"title", "   Current\n"}, {"children", Array{cash}}};
    const Record fixed{{"code", "1200"}, {"title", "Fixed"}, {"children", Array{hidden}}};
    tree.roots = Array{Record{{"code", "1000"}, {"title", "  Assets"}, {"children", Array{current, fixed}}}};
    OutlineView outline;
    outline.setTableColumns({TableColumn(QStringLiteral("title"), QStringLiteral("Title"), 150),
                             TableColumn(QStringLiteral("code"), QStringLiteral("Code"), 60)});
    outline.setDataSource(&tree);
    outline.expandItem(tree.roots.recordAt(0));
    outline.expandItem(current);
    ExportOutlineView exporter;
    exporter.initWithTitles({QStringLiteral("Chart of Accounts")}, nullptr, &outline, true, {}, std::nullopt, false,
                            {});

    EXPECT_EQ(exporter.exportText(comma, quote, backslash, lineFeed),
              QStringLiteral("\"Title\",\"Code\"\n\"Assets\",\"1000\"\n\"Current\\\n\",\"1100\"\n\"Cash\",\"1110\"\n"
                             "\"Fixed\",\"1200\"\n"));
}

} // namespace
