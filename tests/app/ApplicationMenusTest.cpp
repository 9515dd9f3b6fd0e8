/*
 * Tests check the application menus held by the ApplicationMenus singleton, and the menu bars of
 * windows that a Launcher opens. Each test closes every window in WindowRegistry when it ends, so
 * window counts and titles start fresh. The tests cover the launch tags, which items are enabled
 * and wired, the shortcuts, a new window for each Chart of Accounts trigger, one mnemonic per item
 * within each menu, and that the application keeps running once every window is closed.
 */
#include "app/Launcher.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

using platform::ApplicationMenus;
using platform::WindowRegistry;

class ApplicationMenusOfTheApplication : public ::testing::Test {
protected:
    void TearDown() override
    {
        WindowRegistry::closeAll();
        // Closing windows can leave deleteLater calls pending, and these run the queued deletions
        // now, before the next test counts windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static ApplicationMenus& menus() { return ApplicationMenus::instance(); }

    // Each test gets its own Launcher. The timers at 155 and 161 use it as their context object,
    // so they cannot fire once the fixture is gone.
    Launcher launcher_;
};

TEST_F(ApplicationMenusOfTheApplication, HoldEveryLaunchTagOnceAndWireEveryEnabledItem)
{
    ASSERT_TRUE(menus().isLoaded()) << menus().loadError().toStdString();
    // Shown titles are grouped by their tag property, and untagged items are skipped. If a tag
    // were used twice, its list would hold two titles and fail the comparison at 56.
    std::map<int, QStringList> itemsByTag;
    for (QAction* item : menus().actions())
        if (item->property("tag").isValid())
            itemsByTag[item->property("tag").toInt()].append(platform::MenuItem::shownTitle(item->text()));
    const std::map<int, QStringList> expected{
        {63, {"Balance Sheet"}},
        {64, {"Profit and Loss Statement"}},
        {70, {"Voucher List"}},
        {71, {"General Vouchers"}},
        {72, {"Cash Disbursements"}},
        {73, {"Cash Receipts"}},
        {74, {"Payables"}},
        {75, {"Receivables"}},
        {76, {"Payments & Receipts"}},
    };
    EXPECT_EQ(itemsByTag, expected);

    // Besides the window layer's own items, an item is either disabled or
    // sends an action the delegate has.
    EXPECT_EQ(menus().missingActions(), QStringList());
    // These window-layer items are exempt from the rule below. Every other item must be enabled
    // exactly when it carries an "action" property.
    const QStringList standardItems{"actionQuit", "actionCloseWindow", "actionMinimize"};
    for (QAction* item : menus().actions()) {
        if (!standardItems.contains(item->objectName())) {
            EXPECT_EQ(item->isEnabled(), item->property("action").isValid()) << item->text().toStdString();
        }
    }
}

TEST_F(ApplicationMenusOfTheApplication, CarryTheUsualShortcuts)
{
    const struct {
        const char* item;
        QKeySequence shortcut;
    } cases[] = {
        {"actionQuit", QKeySequence(QStringLiteral("Ctrl+Q"))},
        {"actionCloseWindow", QKeySequence(QStringLiteral("Ctrl+W"))},
        {"actionPreferences", QKeySequence(QStringLiteral("Ctrl+,"))},
    };
    for (const auto& each : cases) {
        QAction* item = menus().action(QLatin1String(each.item));
        ASSERT_NE(item, nullptr) << each.item;
        EXPECT_EQ(item->shortcut(), each.shortcut) << each.item;
    }
}

TEST_F(ApplicationMenusOfTheApplication, ChartOfAccountsOpensANewWindowWithTheMenusEachTime)
{
    QAction* chart = menus().action(QStringLiteral("actionChartOfAccounts"));
    ASSERT_NE(chart, nullptr);
    chart->trigger();
    chart->trigger();
    // Two triggers must leave two windows, so each trigger opens a new window rather than reusing
    // the first.
    ASSERT_EQ(WindowRegistry::windows().size(), 2);
    auto* menuBar = WindowRegistry::windows().first()->window()->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    QStringList menuTitles;
    for (QAction* menu : menuBar->actions())
        menuTitles.append(platform::MenuItem::shownTitle(menu->text()));
    EXPECT_EQ(menuTitles, (QStringList{"Quor", "Accounts", "Journals", "Window"}));
    EXPECT_EQ(WindowRegistry::windows().first()->missingActions(), QStringList());
}

// Every menu title on a window's menu bar and every item of every menu, the
// Window menu's list of windows included, has a mnemonic, none used twice
// within its menu (the titles within the bar); the texts the user sees are
// the menus' titles and items as they are.
TEST_F(ApplicationMenusOfTheApplication, EveryTitleAndItemHasAMnemonicOfItsOwnWithinItsMenu)
{
    launcher_.launchChartOfAccounts();
    launcher_.launchChartOfAccounts();
    launcher_.launchPreferences();
    auto* bar = WindowRegistry::windows().first()->window()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    const struct {
        const char* menu;
        QStringList items;
    } expected[] = {
        {"Quor", {"Preferences…", "Check for Updates…", "Quor Download Page", "Quit Quor"}},
        {"Accounts",
         {"Chart of Accounts", "Trial Balance", "Balance Sheet", "Profit and Loss Statement", "Statement of Account",
          "Aging Report"}},
        {"Journals",
         {"Voucher List", "General Vouchers", "Cash Disbursements", "Cash Receipts", "Payables", "Receivables",
          "Payments & Receipts"}},
        {"Window", {"Close Window", "Minimize", "Quor Preferences", "Chart of Accounts", "Chart of Accounts"}},
    };
    // Appends what each of `items` shows to `shown`, and checks that each has
    // a mnemonic no item before it has.
    const auto check = [](const QList<QAction*>& items, QStringList* shown) {
        QString taken;
        for (QAction* item : items) {
            if (item->isSeparator())
                continue;
            // If a text has no &-marked character, mnemonic() gives an empty sequence. Its first
            // key is then 0, which makes a null QChar and fails the check at 135.
            const QChar mnemonic(char16_t(QKeySequence::mnemonic(item->text())[0].key()));
            shown->append(platform::MenuItem::shownTitle(item->text()));
            EXPECT_FALSE(mnemonic.isNull()) << item->text().toStdString() << " has no mnemonic";
            // Case is ignored, so "&Accounts" and "&about" would count as a repeat.
            EXPECT_FALSE(taken.contains(mnemonic.toLower())) << item->text().toStdString() << " repeats a mnemonic";
            taken.append(mnemonic.toLower());
        }
    };
    QStringList titles;
    check(bar->actions(), &titles);
    ASSERT_EQ(titles, (QStringList{"Quor", "Accounts", "Journals", "Window"}));
    for (const auto& each : expected) {
        SCOPED_TRACE(each.menu);
        // The menu is found by where its title stands among the bar's titles, so the order of
        // expected does not have to match the bar.
        QAction* title = bar->actions().at(titles.indexOf(QLatin1String(each.menu)));
        QStringList items;
        check(title->menu()->actions(), &items);
        EXPECT_EQ(items, each.items);
    }
}

TEST_F(ApplicationMenusOfTheApplication, ClosingAllWindowsAndOpeningAgainKeepsTheApplicationRunning)
{
    // The event loop returns this code only through the timer at 161. If the loop ended some other
    // way, exec() would return something else.
    constexpr int stillRunning = 7;
    QTimer::singleShot(0, &launcher_, [this] {
        launcher_.launchChartOfAccounts();
        launcher_.launchPreferences();
        launcher_.closeAllWindows();
        launcher_.launchChartOfAccounts();
        // Quitting on the last window closed would end the loop before this.
        QTimer::singleShot(200, &launcher_, [] { QCoreApplication::exit(stillRunning); });
    });
    // The loop runs the single-shot at 155: open two windows, close all, open one more. It must
    // still be running when the 200 ms timer calls exit.
    EXPECT_EQ(QApplication::exec(), stillRunning);
    // Only the window opened after closeAllWindows is left.
    EXPECT_EQ(WindowRegistry::titles(), QStringList{"Chart of Accounts"});
}

} // namespace
