#include "ListFixtures.h"
#include "support/PrintedPdf.h"
#include "support/TempDir.h"

#include "app/Launcher.h"
#include "book/SettingKeys.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TestResponder.h"
#include "printing/ExportTableView.h"
#include "printing/PrintHandler.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>

#include <gtest/gtest.h>

using namespace platform;
using namespace printingtest;

namespace {

// A list window of a trial balance on a first start: nothing saved yet.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenBook::setClock([] { return QDate(2024, 3, 20); });
        settings().setObject(QStringLiteral("~"), SettingKeys::savePath);
        window.setWindowTitle(QStringLiteral("Trial Balance for the Period 202403"));
        table.setTableColumns({TableColumn(QStringLiteral("code"), QStringLiteral("Code"), 60),
                               TableColumn(QStringLiteral("title"), QStringLiteral("Title"), 150)});
        rows.records = Array{Record{{"code", "1000"}, {"title", "Assets"}}};
        table.setDataSource(&rows);
    }

    void TearDown() override { OpenBook::setClock({}); }

    static UserDefaults& settings() { return UserDefaults::standard(); }

    void print(PrintHandler& handler)
    {
        handler.initTableViewForWindow(&window, {window.windowTitle()}, &table, {}, std::nullopt, false, {},
                                       PrintInfo::Landscape);
    }

    // The file the print panel proposes, printing there (or into `printTo`).
    QString printProposing(const QString& printTo = {})
    {
        PrintHandler handler;
        std::optional<PrintPanel::Shown> shown;
        quor::test::printedToPdfFile(
            printTo.isEmpty() ? scratch.filePath(QStringLiteral("scratch.pdf")) : printTo, [&] { print(handler); },
            &shown);
        return shown ? shown->pdfFile : QString();
    }

    // The folder the export panel proposes.
    static QString exportFolder()
    {
        const std::unique_ptr<SavePanel> panel(ExportTableView::exportPanel(
            nullptr, nullptr, QStringLiteral("Trial Balance"), QStringLiteral("Comma Separated Values")));
        return panel->directory();
    }

    quor::test::TempDir scratch;
    QWidget window;
    RecordRows rows;
    TableView table;
};

QString documents()
{
    return QDir::cleanPath(Paths::documentsFolder());
}

// Nothing saved yet: the Documents folder; a folder saved into: that one; "~"
// is the home folder; a folder gone since: the Documents folder again.
TEST_F(SaveFolderTest, TheExportPanelProposesTheFolderLastUsedElseDocuments)
{
    quor::test::TempDir other;
    QDir(QDir::homePath()).mkpath(QStringLiteral("Exports"));
    const struct {
        QString savePath;
        QString proposed;
    } cases[] = {
        {QStringLiteral("~"), documents()},
        {other.path(), other.path()},
        {QStringLiteral("~/Exports"), QDir::homePath() + QStringLiteral("/Exports")},
        {other.filePath(QStringLiteral("gone")), documents()},
    };
    for (const auto& given : cases) {
        settings().setObject(given.savePath, SettingKeys::savePath);
        EXPECT_EQ(exportFolder(), given.proposed) << given.savePath.toStdString();
    }
}

// The folder of a confirmed export is the next export's and the next print's.
TEST_F(SaveFolderTest, AnExportsFolderIsProposedNextTime)
{
    quor::test::TempDir chosen;
    const QString text = quor::test::exportedText(chosen.path(), QStringLiteral("balance.csv"), [&] {
        SavePanel* panel = ExportTableView::exportPanel(&window, nullptr, window.windowTitle(),
                                                        QStringLiteral("Comma Separated Values"));
        panel->beginSheetModalForWindow(&window, [&, panel](int code) {
            ExportTableView exporter;
            exporter.initWithTitles({window.windowTitle()}, &window, &table, true, {}, std::nullopt, false, {});
            exporter.doExport(*panel, code, QString::fromLatin1(ExportTableView::exportCSV));
        });
    });
    EXPECT_EQ(text, "\"Code\",\"Title\"\n\"1000\",\"Assets\"\n");
    EXPECT_EQ(exportFolder(), chosen.path());
    EXPECT_EQ(printProposing(), chosen.filePath(QStringLiteral("Trial Balance for the Period 202403-20240320.pdf")));
}

// A print to PDF proposes the document's title as its file name, in the
// Documents folder at first and then in the folder printed into last.
TEST_F(SaveFolderTest, APrintProposesAFileNamedAfterTheDocumentInTheFolderLastUsed)
{
    EXPECT_EQ(printProposing(),
              QDir(documents()).filePath(QStringLiteral("Trial Balance for the Period 202403-20240320.pdf")));
    quor::test::TempDir chosen;
    printProposing(chosen.filePath(QStringLiteral("march.pdf")));
    EXPECT_EQ(printProposing(), chosen.filePath(QStringLiteral("Trial Balance for the Period 202403-20240320.pdf")));
    EXPECT_EQ(exportFolder(), chosen.path());
}

// The print panel the user sees holds that file in its file field.
TEST_F(SaveFolderTest, ThePrintPanelShowsTheProposedFile)
{
    window.show();
    PrintHandler handler;
    print(handler);
    QApplication::processEvents();
    auto* panel = window.findChild<QPrintDialog*>();
    ASSERT_TRUE(panel);
    auto* file = panel->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->text(),
              QDir(documents()).filePath(QStringLiteral("Trial Balance for the Period 202403-20240320.pdf")));
    panel->reject();
    QApplication::processEvents();
}

} // namespace
