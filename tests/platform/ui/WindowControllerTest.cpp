/*
 * Tests WindowController, which loads a window file by name, hands out its named widgets as
 * outlets, wires the file's controls to its own slots and lives until its window closes.
 * WindowLoader factories and the front-to-back order of WindowRegistry are tested here too.
 * Closing a controller deletes it only through deferred deletion, so tests that close one deliver
 * those deletions before checking QPointers. Windows are driven with real clicks and keys from
 * UserActions, so they must be shown first.
 */
#include "UserActions.h"

#include "platform/ui/OutlineView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowLoader.h"
#include "platform/ui/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

// Counts the actions the test window's buttons send.
class ActionCounter : public WindowController {
    Q_OBJECT

public:
    // The name picks the window file that is loaded.
    ActionCounter() : WindowController(QStringLiteral("TestWindow")) {}

    // Holds the sender that deleteRecord was given for each call, which shows that the slot
    // receives the control that fired it.
    QList<QObject*> deleteSenders;
    int exports = 0;
    // The answer windowShouldClose gives; false makes close() refuse.
    bool mayClose = true;

public slots:
    void deleteRecord(QObject* sender) { deleteSenders.append(sender); }
    void exportList() { ++exports; }

protected:
    bool windowShouldClose() override { return mayClose; }
};

void releaseClosedControllers()
{
    // Delivers pending deleteLater deletions; without this step, a closed controller and its
    // window would still exist and their QPointers would not yet be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WindowController, ResolvesOutletsByNameAndRecordsMissingOnesAndWrongClasses)
{
    WindowController controller(QStringLiteral("TestWindow"));
    // outlet<T> finds a widget by name and casts it; a failed lookup returns null and is recorded.
    EXPECT_NE(controller.outlet<TableView>(QStringLiteral("tableListView")), nullptr);
    EXPECT_NE(controller.outlet<OutlineView>(QStringLiteral("acctOutlineView")), nullptr);
    // The window's own name gives the window itself.
    EXPECT_EQ(controller.outlet<QWidget>(QStringLiteral("testWindow")), controller.window());
    EXPECT_EQ(controller.missingOutlets(), QStringList());

    EXPECT_EQ(controller.outlet<QLabel>(QStringLiteral("tableListView")), nullptr);
    EXPECT_EQ(controller.outlet<QWidget>(QStringLiteral("btnSave")), nullptr);
    // A widget that exists under the wrong class is recorded with the class that was wanted, and
    // one that is absent is recorded by name alone.
    EXPECT_EQ(controller.missingOutlets(), (QStringList{"tableListView (QLabel)", "btnSave"}));
    EXPECT_EQ(controller.loadError(), QString());
}

TEST(WindowController, AWindowFileThatCannotLoadGivesAnEmptyWindowAndSaysWhy)
{
    // A file that cannot be loaded still gives a window, whose title falls back to the name and
    // whose loadError gives the path and the system's reason.
    WindowController controller(QStringLiteral("NoSuchWindow"));
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.title(), QStringLiteral("NoSuchWindow"));
    EXPECT_EQ(controller.loadError(),
              QStringLiteral("Cannot open the window file :/windows/NoSuchWindow.ui: No such file or directory"));
}

TEST(WindowController, NamesTheActionsOfTheWindowFileItsClassLacks)
{
    WindowController controller(QStringLiteral("TestWindow"));
    // The window is asked for before the actions; the list is sorted so the check does not depend
    // on its order.
    controller.window();
    QStringList missing = controller.missingActions();
    missing.sort();
    // A plain WindowController has none of the file's slots, so all eight are reported.
    EXPECT_EQ(missing, (QStringList{"acceptFilterSheet", "closeFilterSheet", "deleteRecord", "exportList",
                                    "fieldDidChange", "search", "selectExportFormat", "showFilterSheet"}));
}

TEST(WindowController, HidesDetachedWidgetsAndWiresControlsToItsSlots)
{
    auto* controller = new ActionCounter;
    controller->showWindow();
    settle();
    // Detached widgets, such as the filter sheet and the export parameters, stay hidden when the
    // window is shown.
    EXPECT_FALSE(controller->outlet<QWidget>(QStringLiteral("filterSheetWindow"))->isVisible());
    EXPECT_FALSE(controller->outlet<QWidget>(QStringLiteral("exportParamView"))->isVisible());
    EXPECT_TRUE(controller->outlet<QWidget>(QStringLiteral("tableListView"))->isVisible());

    auto* btnDelete = controller->outlet<QPushButton>(QStringLiteral("btnDelete"));
    click(btnDelete);
    click(controller->outlet<QPushButton>(QStringLiteral("btnExport")));
    click(controller->outlet<QPushButton>(QStringLiteral("btnExport")));
    // One delete click gives one call carrying the button as sender, while two export clicks count
    // twice.
    EXPECT_EQ(controller->deleteSenders, QList<QObject*>{btnDelete});
    EXPECT_EQ(controller->exports, 2);
    delete controller;
}

TEST(WindowController, LivesUntilItsWindowClosesUnlessItRefuses)
{
    QPointer<ActionCounter> controller = new ActionCounter;
    controller->showWindow();
    QSignalSpy willClose(controller.data(), &WindowController::willClose);

    controller->mayClose = false;
    // A refused close emits no willClose, keeps the window visible and survives deferred deletion.
    EXPECT_FALSE(controller->close());
    releaseClosedControllers();
    ASSERT_FALSE(controller.isNull());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(willClose.count(), 0);

    controller->mayClose = true;
    // Kept so the test can also see that the window is deleted along with its controller.
    QPointer<QWidget> window = controller->window();
    EXPECT_TRUE(controller->close());
    releaseClosedControllers();
    EXPECT_EQ(willClose.count(), 1);
    EXPECT_TRUE(controller.isNull());
    EXPECT_TRUE(window.isNull());
}

TEST(WindowController, MakesWidgetClassesOtherPartsRegisterAndClosesADialogWindowWhenItEnds)
{
    // The factory is used whenever a window file names this class, and it makes the widget named
    // documentView in TestDialog.
    WindowLoader::registerWidgetClass(QStringLiteral("DocumentProbe"), [](QWidget* parent) {
        auto* probe = new QLabel(parent);
        probe->setText(QStringLiteral("made by its factory"));
        return probe;
    });
    QPointer<WindowController> controller = new WindowController(QStringLiteral("TestDialog"));
    controller->showWindow();
    EXPECT_EQ(controller->outlet<QLabel>(QStringLiteral("documentView"))->text(), QStringLiteral("made by its factory"));

    // Ending the dialog also ends its controller.
    qobject_cast<QDialog*>(controller->window())->reject();
    releaseClosedControllers();
    EXPECT_TRUE(controller.isNull());
}

// The window file gives the export button the standard key "Print": the
// desktop's sequence for it presses the button while its window has the
// keyboard and the button is enabled, and in no other window.
TEST(WindowController, TheDesktopsKeyForAButtonsJobPressesItInTheWindowWithTheKeyboard)
{
    ActionCounter front;
    ActionCounter behind;
    auto* exportButton = front.outlet<QPushButton>(QStringLiteral("btnExport"));
    EXPECT_EQ(exportButton->shortcut(), QKeySequence(QKeySequence::Print));
    behind.showWindow();
    front.showWindow();
    settle();
    // The window shown last must hold the keyboard, or the checks below would press the wrong
    // window.
    ASSERT_EQ(QApplication::activeWindow(), front.window());
    const auto pressPrint = [](ActionCounter& window) {
        window.window()->activateWindow();
        settle();
        // Ctrl+P goes to the window handle, as the window system would deliver it.
        QTest::keyClick(window.window()->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        // The button shows itself pressed for a moment before it acts.
        QTest::qWait(300);
    };
    pressPrint(front);
    EXPECT_EQ(front.exports, 1);
    EXPECT_EQ(behind.exports, 0);
    pressPrint(behind);
    EXPECT_EQ(front.exports, 1);
    EXPECT_EQ(behind.exports, 1);
    // A disabled button ignores its key, so the count stays at one.
    exportButton->setEnabled(false);
    pressPrint(front);
    EXPECT_EQ(front.exports, 1);
}

TEST(WindowRegistry, FindsWindowsByTitleFrontToBackAndClosesThemAllInThatOrder)
{
    QStringList closedTitles;
    for (const char* title : {"Ledger 1000", "Ledger 2000", "Trial Balance"}) {
        auto* controller = new WindowController(QStringLiteral("TestWindow"));
        controller->setTitle(QString::fromLatin1(title));
        // Connected before showing, so each willClose records the title in the order the windows
        // close.
        QObject::connect(controller, &WindowController::willClose,
                         [&closedTitles, controller] { closedTitles.append(controller->title()); });
        controller->showWindow();
    }
    // Windows are listed front to back, so the one shown last comes first.
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Trial Balance", "Ledger 2000", "Ledger 1000"}));

    WindowController* found = WindowRegistry::find(QStringLiteral("Ledger 1000"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->title(), QStringLiteral("Ledger 1000"));
    // Finding a window brings it to the front, which moves it to the head of the list.
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Ledger 1000", "Trial Balance", "Ledger 2000"}));
    EXPECT_EQ(WindowRegistry::find(QStringLiteral("Ledger 3000")), nullptr);

    // closeAll closes the windows front to back and returns true once all are closed; afterwards
    // the registry is empty.
    EXPECT_TRUE(WindowRegistry::closeAll());
    releaseClosedControllers();
    EXPECT_EQ(closedTitles, (QStringList{"Ledger 1000", "Trial Balance", "Ledger 2000"}));
    EXPECT_EQ(WindowRegistry::windows(), QList<WindowController*>());
}

} // namespace

#include "WindowControllerTest.moc"
