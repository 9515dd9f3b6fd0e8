// A list window controller driven headless, end to end, as a user drives it.

#include "UserActions.h"
#include "SampleListController.h"

#include "support/TempDir.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"

#include <QHeaderView>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

// Amounts are parsed into Decimal so the table's number formatter applies to them; every voucher
// gets the cost centre HQ.
Record voucher(const char* refNo, const char* description, const char* amount)
{
    return Record{{"vouRefNo", refNo},
                  {"vouDescription", description},
                  {"vouAmount", Decimal::fromString(QString::fromLatin1(amount))},
                  {"vouCostCentre1", "HQ"}};
}

class SampleListControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order GE-0003, GE-0001, GE-0002 is sorted neither by reference nor by amount
        // (1234.5, -20, 500), so the sort tests can see rows move.
        controller = new SampleListController(Array{voucher("GE-0003", "Office rent", "1234.5"),
                                                     voucher("GE-0001", "Bank charges", "-20"),
                                                     voucher("GE-0002", "Rent deposit", "500")});
        controller->showWindow();
        settle();
    }

    void TearDown() override
    {
        // controller is a QPointer, so after the close test has destroyed the controller this
        // deletes a null pointer, which does nothing.
        delete controller;
    }

    // Reads one column as the table displays it, through its formatter and in the current row
    // order.
    QStringList column(const QString& identifier) const
    {
        QStringList texts;
        for (int row = 0; row < controller->tableListView->numberOfRows(); ++row)
            texts.append(controller->tableListView->stringValue(identifier, row));
        return texts;
    }

    QPointer<SampleListController> controller;
};

TEST_F(SampleListControllerTest, ShowsEveryOutletAndTheRowsThroughTheirFormatters)
{
    EXPECT_EQ(controller->missingOutlets(), QStringList());
    EXPECT_EQ(controller->missingActions(), QStringList());
    EXPECT_EQ(controller->noOfRowsText->text(), QStringLiteral("3 rows displayed"));
    // The formatter's negative pattern puts -20 in parentheses, and 1234.5 gains grouping and two
    // decimals.
    EXPECT_EQ(column(QStringLiteral("vouAmount")), (QStringList{"1,234.50", "(20.00)", "500.00"}));
    EXPECT_EQ(column(QStringLiteral("vouRefNo")), (QStringList{"GE-0003", "GE-0001", "GE-0002"}));
    // setTitle in awakeFromNib makes the controller findable by its title; the close test checks
    // the title is removed again.
    EXPECT_EQ(WindowRegistry::find(QStringLiteral("Voucher List")), controller.data());
}

TEST_F(SampleListControllerTest, SearchNarrowsTheRowsAndClearingShowsThemAll)
{
    // Case-insensitive matching on descriptions keeps Office rent and Rent deposit and drops Bank
    // charges.
    type(controller->searchField, QStringLiteral("RENT"));
    press(controller->searchField, Qt::Key_Return);
    EXPECT_EQ(column(QStringLiteral("vouRefNo")), (QStringList{"GE-0003", "GE-0002"}));
    EXPECT_EQ(controller->noOfRowsText->text(), QStringLiteral("2 rows displayed"));
    EXPECT_EQ(controller->searchField->recentSearches(), QStringList{"RENT"});

    controller->searchField->selectAll();
    // Emptying the field searches at once, with no Return, so found_ resets and all three rows
    // come back.
    press(controller->searchField, Qt::Key_Backspace);
    EXPECT_EQ(controller->noOfRowsText->text(), QStringLiteral("3 rows displayed"));
}

TEST_F(SampleListControllerTest, HeaderClicksSortBothWaysAndKeepTheSelectedVoucher)
{
    TableView* table = controller->tableListView;
    // Arguments are column then row: this selects row 2, GE-0002.
    clickCell(table, 0, 2);
    ASSERT_EQ(table->selectedRow(), 2);

    // Amounts ascend as -20, 500, 1234.5, which moves GE-0002 to row 1; the controller reselects
    // it there.
    clickHeader(table->horizontalHeader(), 2);
    EXPECT_EQ(table->sortDescriptors(), (QList<SortDescriptor>{{"vouAmount", true}}));
    EXPECT_EQ(column(QStringLiteral("vouRefNo")), (QStringList{"GE-0001", "GE-0002", "GE-0003"}));
    EXPECT_EQ(table->selectedRow(), 1);

    // A second click on the same header reverses it, and GE-0002 stays at row 1 because it is the
    // middle amount.
    clickHeader(table->horizontalHeader(), 2);
    EXPECT_EQ(column(QStringLiteral("vouRefNo")), (QStringList{"GE-0003", "GE-0002", "GE-0001"}));
    EXPECT_EQ(table->selectedRow(), 1);

    // A new header becomes the first key and the amount descriptor, now descending, is kept as the
    // second.
    clickHeader(table->horizontalHeader(), 0);
    EXPECT_EQ(table->sortDescriptors(), (QList<SortDescriptor>{{"vouRefNo", true}, {"vouAmount", false}}));
    EXPECT_EQ(column(QStringLiteral("vouRefNo")), (QStringList{"GE-0001", "GE-0002", "GE-0003"}));
}

TEST_F(SampleListControllerTest, DoubleClickOpensTheVoucherOfTheRow)
{
    // Column 1, row 1 is the Bank charges voucher, GE-0001.
    doubleClickCell(controller->tableListView, 1, 1);
    EXPECT_EQ(controller->opened(), QStringList{"GE-0001"});
}

TEST_F(SampleListControllerTest, DeleteAsksOnASheetAndDeletesOnlyWhenConfirmed)
{
    // Both cases run on the same controller in turn: Cancel keeps all three rows, then Delete
    // removes the row 1 voucher, GE-0001, which is why two rows remain at the end.
    const struct {
        int answer;
        QStringList remaining;
    } cases[] = {
        {Alert::FirstButton, {"GE-0003", "GE-0001", "GE-0002"}},
        {Alert::SecondButton, {"GE-0003", "GE-0002"}},
    };
    for (const auto& given : cases) {
        // A fresh responder each time answers the one alert with this case's button.
        TestResponder<Alert> alerts({given.answer});
        clickCell(controller->tableListView, 0, 1);
        click(controller->btnDelete);
        settle();
        ASSERT_EQ(alerts.shown().size(), 1);
        // The alert is recorded with its texts, both buttons in order and the title of the window
        // it is shown over.
        EXPECT_EQ(alerts.shown().first(),
                  (Alert::Shown{"Delete Voucher", "Are you sure you want to delete the selected record?",
                                {"Cancel", "Delete"}, "Voucher List", true}));
        EXPECT_EQ(column(QStringLiteral("vouRefNo")), given.remaining) << given.answer;
    }
    EXPECT_EQ(controller->noOfRowsText->text(), QStringLiteral("2 rows displayed"));
}

TEST_F(SampleListControllerTest, DeleteWithoutASelectionBeepsAndAsksNothing)
{
    BeepRecorder beeps;
    TestResponder<Alert> alerts({Alert::SecondButton});
    // The button is disabled without a selection, so the action is called directly.
    controller->tableListView->deselectAll();
    controller->deleteRecord();
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST_F(SampleListControllerTest, ExportFollowsTheFormatChosenWhileThePanelIsUp)
{
    quor::test::TempDir folder;
    QStringList namesSeen;
    // The responder runs while the panel is up. Choosing index 1 and emitting activated reaches
    // selectExportFormat, which switches the types to xls and renames the proposed file; ticking
    // the checkbox adds the title line; the temp folder becomes the target.
    TestResponder<SavePanel> panels([&](SavePanel& panel) {
        namesSeen.append(panel.nameFieldStringValue());
        controller->exportFormat->setCurrentIndex(1);
        emit controller->exportFormat->activated(1);
        namesSeen.append(panel.nameFieldStringValue());
        controller->exportFieldNames->setChecked(true);
        panel.setDirectory(folder.path());
        return int(SavePanel::OK);
    });
    click(controller->btnExport);
    settle();

    ASSERT_EQ(panels.shown().size(), 1);
    // The panel first shows the Export prompt in the home folder, proposing the window title with
    // the csv extension of the default format.
    EXPECT_EQ(panels.shown().first(),
              (SavePanel::Shown{QString(), "Export", QDir::homePath(), "Voucher List.csv", {"csv"},
                                "exportParamView", "Voucher List", true}));
    EXPECT_EQ(namesSeen, (QStringList{"Voucher List.csv", "Voucher List.xls"}));
    // Tab-separated because xls was chosen, with column titles first and amounts as formatted.
    EXPECT_EQ(QString::fromUtf8(quor::test::TempDir::read(folder.filePath(QStringLiteral("Voucher List.xls")))),
              QStringLiteral("\"Reference\"\t\"Description\"\t\"Amount\"\t\"Cost Centre\"\n"
                             "\"GE-0003\"\t\"Office rent\"\t\"1,234.50\"\t\"HQ\"\n"
                             "\"GE-0001\"\t\"Bank charges\"\t\"(20.00)\"\t\"HQ\"\n"
                             "\"GE-0002\"\t\"Rent deposit\"\t\"500.00\"\t\"HQ\"\n"));
    // Once the panel ends, the accessory is hidden again and back in the controller's window.
    EXPECT_FALSE(controller->exportParamView->isVisible());
    EXPECT_EQ(controller->exportParamView->parentWidget(), controller->window());
}

TEST_F(SampleListControllerTest, PeriodSheetStaysUntilAYearIsGiven)
{
    BeepRecorder beeps;
    click(controller->btnFilter);
    EXPECT_EQ(Sheet::attachedSheet(controller->window()), controller->filterSheetWindow);
    EXPECT_TRUE(controller->filterSheetWindow->isVisible());

    // OK with an empty year beeps and leaves the sheet attached.
    click(controller->btnFilterOK);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(Sheet::attachedSheet(controller->window()), controller->filterSheetWindow);

    type(controller->filterSheetFrYear, QStringLiteral("2024"));
    click(controller->btnFilterOK);
    // With a year typed, OK detaches and hides the sheet and stores the period.
    EXPECT_EQ(Sheet::attachedSheet(controller->window()), nullptr);
    EXPECT_FALSE(controller->filterSheetWindow->isVisible());
    EXPECT_EQ(controller->periodFrom(), QStringLiteral("2024"));
}

TEST_F(SampleListControllerTest, EditingAnAmountReadsItThroughTheFormatter)
{
    TableView* table = controller->tableListView;
    // Selects the amount cell of row 0, GE-0003, and F2 opens an editor, which must take focus
    // away from the table.
    clickCell(table, 2, 0);
    press(table, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, table);
    // The parenthesised text is read back as -1000.25, shown in parentheses again, and counted as
    // one change.
    editor->setProperty("text", QStringLiteral("(1,000.25)"));
    press(editor, Qt::Key_Return);
    EXPECT_EQ(table->objectValue(QStringLiteral("vouAmount"), 0), Value(Decimal::fromString(u"-1000.25")));
    EXPECT_EQ(table->stringValue(QStringLiteral("vouAmount"), 0), QStringLiteral("(1,000.25)"));
    EXPECT_EQ(controller->changes(), 1);
}

TEST_F(SampleListControllerTest, ClosingTheWindowReleasesTheController)
{
    QSignalSpy willClose(controller.data(), &WindowController::willClose);
    EXPECT_TRUE(controller->close());
    // Closing schedules deletion; posting the deferred delete destroys the controller, so the
    // QPointer turns null and the registry drops the title.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(willClose.count(), 1);
    EXPECT_TRUE(controller.isNull());
    EXPECT_FALSE(WindowRegistry::titles().contains(QStringLiteral("Voucher List")));
}

} // namespace
