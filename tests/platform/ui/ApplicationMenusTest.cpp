/*
 * Loads a shared menu set from the TestMenus window file into the ApplicationMenus singleton,
 * wired to a MenuTarget, then checks its items, tags, shortcuts, Window menu, Quit and the
 * mnemonics MenuItem picks. The fixture loads the set before each test. Afterwards it closes every
 * registered window, flushes deferred deletions and unloads, so no window or loaded set carries
 * into the next test. The open item reaches MenuTarget::openStandIn, which opens a
 * WindowController window and keeps a QPointer to it, so a closed window shows up as a null entry
 * once its deletion has run.
 */
#include "UserActions.h"

#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// What the menus send their items to: opens a stand-in window per request.
class MenuTarget : public QObject {
    Q_OBJECT

public:
    QList<QObject*> senders;
    // QPointer entries become null once their controller is deleted, which is how tests detect a
    // closed window.
    QList<QPointer<WindowController>> opened;

public slots:
    // The slot the loaded set connects to; when a target lacks it, missingActions names
    // openStandIn.
    void openStandIn(QObject* sender)
    {
        senders.append(sender);
        auto* controller = new WindowController(QStringLiteral("TestWindow"));
        controller->setTitle(QStringLiteral("Stand-In %1").arg(senders.size()));
        controller->showWindow();
        opened.append(controller);
    }
};

// A window that may refuse to close, as one holding unsaved work does.
class Refusing : public WindowController {
public:
    Refusing() : WindowController(QStringLiteral("TestWindow")) {}
    bool mayClose = false;

protected:
    // Returning mayClose lets a test make a close request fail first, as the first Quit does, and
    // succeed later.
    bool windowShouldClose() override { return mayClose; }
};

void releaseClosedControllers()
{
    // Runs pending deferred deletions now, so controllers closed earlier are gone and their
    // QPointers are null before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The items' texts as the menu shows them.
QStringList titlesOf(const QList<QAction*>& items)
{
    QStringList titles;
    for (QAction* item : items)
        titles.append(item->isSeparator() ? QStringLiteral("-") : MenuItem::shownTitle(item->text()));
    return titles;
}

QStringList menuTitles(QWidget* window)
{
    QStringList titles;
    // Gathers the top-level titles from every menu bar in the window.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        titles += titlesOf(bar->actions());
    return titles;
}

class ApplicationMenusTest : public ::testing::Test {
protected:
    // Each test starts from a set loaded from TestMenus and wired to the fixture's target; the
    // test aborts if loading fails.
    void SetUp() override { ASSERT_TRUE(menus().load(QStringLiteral("TestMenus"), &target)); }

    // Closing the windows, flushing their deletions and unloading leave the singleton empty for
    // the next test.
    void TearDown() override
    {
        WindowRegistry::closeAll();
        releaseClosedControllers();
        menus().unload();
    }

    static ApplicationMenus& menus() { return ApplicationMenus::instance(); }

    MenuTarget target;
};

TEST_F(ApplicationMenusTest, LoadsTheItemsOfTheWindowFileWithTheirTagsAndWiresThemToTheTarget)
{
    // Tags 5 and 6 map to their actions and 7 maps to none. missingActions is empty because the
    // target has the slot.
    EXPECT_EQ(titlesOf(menus().actions()),
              (QStringList{"Open Stand-In", "Not Built Yet", "Quit", "Close Window", "Minimize"}));
    ASSERT_NE(menus().actionForTag(5), nullptr);
    EXPECT_EQ(menus().actionForTag(5)->objectName(), QStringLiteral("actionOpenStandIn"));
    EXPECT_EQ(menus().actionForTag(6)->objectName(), QStringLiteral("actionNotYet"));
    EXPECT_EQ(menus().actionForTag(7), nullptr);
    EXPECT_EQ(menus().missingActions(), QStringList());

    QAction* open = menus().actionForTag(5);
    open->trigger();
    ASSERT_EQ(target.senders, QList<QObject*>{open});
    // The window opened in response carries the shared File and Window menus, and holds the very
    // same QAction that was triggered.
    QWidget* standIn = target.opened.value(0)->window();
    EXPECT_EQ(menuTitles(standIn), (QStringList{"File", "Window"}));
    // The stand-in's menu holds the very items of the set.
    const QList<QMenu*> standInMenus = standIn->findChildren<QMenu*>();
    ASSERT_FALSE(standInMenus.isEmpty());
    EXPECT_TRUE(standInMenus.first()->actions().contains(open));
}

TEST_F(ApplicationMenusTest, ADisabledItemDoesNothing)
{
    QAction* notYet = menus().action(QStringLiteral("actionNotYet"));
    ASSERT_NE(notYet, nullptr);
    // The file's item is disabled, and QAction::trigger does nothing on a disabled action, so no
    // request reaches the target and no window opens.
    EXPECT_FALSE(notYet->isEnabled());
    notYet->trigger();
    EXPECT_TRUE(target.senders.isEmpty());
    EXPECT_TRUE(WindowRegistry::windows().isEmpty());
}

TEST_F(ApplicationMenusTest, NamesTheActionsTheTargetLacksAndTheStandardItemsTheFileLacks)
{
    QObject noSlots;
    // Reloading with an object that has no slots replaces the earlier load and names the unmatched
    // slot.
    ASSERT_TRUE(menus().load(QStringLiteral("TestMenus"), &noSlots));
    EXPECT_EQ(menus().missingActions(), QStringList{"openStandIn"});

    // A window file without a menu bar fails to load, sets loadError and leaves no set loaded.
    EXPECT_FALSE(menus().load(QStringLiteral("TestWindow"), &target));
    EXPECT_EQ(menus().loadError(), QStringLiteral("The window file TestWindow has no menu bar"));
    EXPECT_FALSE(menus().isLoaded());
}

TEST_F(ApplicationMenusTest, ShortcutsOfTheSharedItemsWorkInEveryWindow)
{
    // Ctrl+T in each newly active window opens one more, so the shared shortcut works in whichever
    // window is active; three windows are open after two presses.
    menus().actionForTag(5)->trigger();
    QWidget* first = target.opened.value(0)->window();
    QApplication::setActiveWindow(first);
    useractions::press(first, Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(target.opened.size(), 2);

    QWidget* second = target.opened.value(1)->window();
    QApplication::setActiveWindow(second);
    useractions::press(second, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(target.opened.size(), 3);

    // Close Window closes the window the user is in, and only that one.
    QWidget* third = target.opened.value(2)->window();
    QApplication::setActiveWindow(third);
    useractions::press(third, Qt::Key_W, Qt::ControlModifier);
    releaseClosedControllers();
    EXPECT_TRUE(target.opened.value(2).isNull());
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Stand-In 2", "Stand-In 1"}));
}

TEST_F(ApplicationMenusTest, TheWindowMenuFollowsWindowsOpeningAndClosingAndBringsOneForward)
{
    QAction* open = menus().actionForTag(5);
    open->trigger();
    open->trigger();
    QWidget* first = target.opened.value(0)->window();
    QMenu* windowMenu = ApplicationMenus::windowMenu(first);
    ASSERT_NE(windowMenu, nullptr);
    EXPECT_EQ(titlesOf(windowMenu->actions()),
              (QStringList{"Close Window", "Minimize", "-", "Stand-In 2", "Stand-In 1"}));
    // The window the menu belongs to is ticked.
    EXPECT_FALSE(windowMenu->actions().at(3)->isChecked());
    EXPECT_TRUE(windowMenu->actions().at(4)->isChecked());

    windowMenu->actions().at(4)->trigger();
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Stand-In 1", "Stand-In 2"}));

    target.opened.value(1)->close();
    releaseClosedControllers();
    EXPECT_EQ(titlesOf(windowMenu->actions()), (QStringList{"Close Window", "Minimize", "-", "Stand-In 1"}));

    target.opened.value(0)->setTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(titlesOf(windowMenu->actions()).last(), QStringLiteral("Renamed"));

    // An ampersand typed into a title shows as itself, never as a mnemonic:
    // the item's mnemonic is a letter the menu chose.
    target.opened.value(0)->setTitle(QStringLiteral("1200 O'Brien & Sons <b>&amp;</b>"));
    // Every ampersand typed in the title is doubled, so it shows as itself and the markup stays
    // literal. The single & marks O, the first unused word initial once C and M are taken; 1200 is
    // passed over because letters come before digits.
    QAction* renamed = windowMenu->actions().last();
    EXPECT_EQ(renamed->text(), QStringLiteral("1200 &O'Brien && Sons <b>&&amp;</b>"));
    EXPECT_EQ(QKeySequence::mnemonic(renamed->text()), QKeySequence(Qt::ALT | Qt::Key_O));
}

// Each window's item takes as its mnemonic the first letter of a word of its
// title that the menu does not use yet (Close Window and Minimize have C and
// M), else another letter, else a digit; a title with none left has none.
// The window in front chooses first.
TEST_F(ApplicationMenusTest, EachWindowsItemHasAMnemonicTheWindowMenuDoesNotUseYet)
{
    // Titles are set in opening order, so the last window is in front and chooses first; it has no
    // letter and takes its first digit. Mc finds both its letters taken and gets no mnemonic. The
    // later Chart of Accounts takes O from "of", and the earlier one, with C and O taken, takes A.
    const QStringList titles{"Chart of Accounts", "Chart of Accounts", "Mc", "2024 & 2025"};
    for (const QString& title : titles) {
        menus().actionForTag(5)->trigger();
        target.opened.last()->setTitle(title);
    }
    QMenu* windowMenu = ApplicationMenus::windowMenu(target.opened.first()->window());
    ASSERT_NE(windowMenu, nullptr);
    QStringList texts;
    for (QAction* item : windowMenu->actions())
        texts.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(texts, (QStringList{"&Close Window", "&Minimize", "-", "&2024 && 2025", "Mc", "Chart &of Accounts",
                                  "Chart of &Accounts"}));
}

TEST_F(ApplicationMenusTest, AWindowFileWithMenusOfItsOwnGetsTheSharedSetInstead)
{
    // Built from a file that has menus of its own; the file's items are removed and the shared set
    // is installed in their place.
    QPointer<WindowController> controller = new WindowController(QStringLiteral("TestMenus"));
    controller->showWindow();
    auto* window = qobject_cast<QMainWindow*>(controller->window());
    ASSERT_NE(window, nullptr);
    // The file's own items are gone, so none of them asks the controller for an action.
    EXPECT_EQ(window->findChildren<QAction*>(QStringLiteral("actionOpenStandIn"), Qt::FindDirectChildrenOnly).size(), 0);
    EXPECT_EQ(controller->missingActions(), QStringList());
    EXPECT_EQ(menuTitles(window), (QStringList{"File", "Window"}));
    EXPECT_TRUE(window->menuBar()->actions().value(0)->menu()->actions().contains(menus().actionForTag(5)));
}

TEST_F(ApplicationMenusTest, QuitClosesEveryWindowAndEndsTheEventLoopUnlessAWindowRefuses)
{
    auto* refusing = new Refusing;
    refusing->showWindow();
    menus().actionForTag(5)->trigger();
    QAction* quit = menus().action(QStringLiteral("actionQuit"));

    quit->trigger();
    releaseClosedControllers();
    EXPECT_EQ(WindowRegistry::windows(), QList<WindowController*>{refusing});

    refusing->mayClose = true;
    // Quit is queued to run once exec has started, since it must end a running loop. The guard
    // ends that loop with code 1 after five seconds, so a failed Quit makes exec return 1 instead
    // of hanging.
    QTimer::singleShot(0, quit, &QAction::trigger);
    // Ends the loop with another code should Quit fail to end it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    releaseClosedControllers();
    EXPECT_TRUE(WindowRegistry::windows().isEmpty());
}

// What a menu shows of an item's text is the title as typed, whatever
// mnemonic the item was given.
TEST(MenuItem, ShownTitleIsTheTitleWithoutItsMnemonic)
{
    // mnemonic is the lower-cased letter after a single &, or a null QChar when there is none; &&
    // is a literal ampersand, and a trailing & is dropped without giving a mnemonic.
    const struct {
        const char* text;
        const char* shown;
        QChar mnemonic;
    } cases[] = {
        {"&Journals", "Journals", u'j'},
        {"Pay&ments && Receipts", "Payments & Receipts", u'm'},
        {"O'Brien && Sons", "O'Brien & Sons", QChar()},
        {"&&&Open", "&Open", u'o'},
        {"Ends with &", "Ends with ", QChar()},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(MenuItem::shownTitle(QString::fromUtf8(each.text)), QString::fromUtf8(each.shown)) << each.text;
        EXPECT_EQ(MenuItem::mnemonic(QString::fromUtf8(each.text)), each.mnemonic) << each.text;
    }
    // taken holds the letters already in use, and literalTitleWithMnemonic adds each letter it
    // picks. After b for the markup title and 1 for Cm 1, whose c and m are already taken, it
    // reads cmb1.
    QString taken = QStringLiteral("cm");
    for (const QString& title : {QStringLiteral("<b>&amp;</b> & Co"), QStringLiteral("Cm 1")}) {
        const QString text = MenuItem::literalTitleWithMnemonic(title, taken);
        // Whatever mnemonic is inserted, shownTitle returns the title exactly as passed, markup
        // and ampersands included.
        EXPECT_EQ(MenuItem::shownTitle(text), title);
    }
    EXPECT_EQ(taken, QStringLiteral("cmb1"));
}

TEST(WindowLoader, LabelsShowTextAsTypedUnlessTheWindowFileAsksForRichText)
{
    WindowController controller(QStringLiteral("TestMenus"));
    // A label from the window file defaults to plain text, so markup shows as typed; only the
    // label the file asks to render rich text gets RichText.
    auto* typed = controller.outlet<QLabel>(QStringLiteral("markupLabel"));
    auto* rich = controller.outlet<QLabel>(QStringLiteral("richLabel"));
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->textFormat(), Qt::PlainText);
    EXPECT_EQ(typed->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(rich->textFormat(), Qt::RichText);
}

} // namespace

#include "ApplicationMenusTest.moc"
