#include "app/Launcher.h"
#include "platform/ui/ApplicationMenus.h"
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static ApplicationMenus& menus() { return ApplicationMenus::instance(); }

    Launcher launcher_;
};

TEST_F(ApplicationMenusOfTheApplication, HoldEveryLaunchTagOnceAndWireEveryEnabledItem)
{
    ASSERT_TRUE(menus().isLoaded()) << menus().loadError().toStdString();
    std::map<int, QStringList> itemsByTag;
    for (QAction* item : menus().actions())
        if (item->property("tag").isValid())
            itemsByTag[item->property("tag").toInt()].append(item->text());
    const std::map<int, QStringList> expected{
        {63, {"Balance Sheet"}},
        {64, {"Profit and Loss Statement"}},
        {70, {"Voucher List"}},
        {71, {"General Vouchers"}},
        {72, {"Cash Disbursements"}},
        {73, {"Cash Receipts"}},
        {74, {"Payables"}},
        {75, {"Receivables"}},
        {76, {"Payments && Receipts"}},
    };
    EXPECT_EQ(itemsByTag, expected);

    // Besides the window layer's own items, an item is either disabled or
    // sends an action the delegate has.
    EXPECT_EQ(menus().missingActions(), QStringList());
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
    ASSERT_EQ(WindowRegistry::windows().size(), 2);
    auto* menuBar = WindowRegistry::windows().first()->window()->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    QStringList menuTitles;
    for (QAction* menu : menuBar->actions())
        menuTitles.append(menu->text());
    EXPECT_EQ(menuTitles, (QStringList{"Quor", "Accounts", "Journals", "Window"}));
    EXPECT_EQ(WindowRegistry::windows().first()->missingActions(), QStringList());
}

TEST_F(ApplicationMenusOfTheApplication, ClosingAllWindowsAndOpeningAgainKeepsTheApplicationRunning)
{
    constexpr int stillRunning = 7;
    QTimer::singleShot(0, &launcher_, [this] {
        launcher_.launchChartOfAccounts();
        launcher_.launchPreferences();
        launcher_.closeAllWindows();
        launcher_.launchChartOfAccounts();
        // Quitting on the last window closed would end the loop before this.
        QTimer::singleShot(200, &launcher_, [] { QCoreApplication::exit(stillRunning); });
    });
    EXPECT_EQ(QApplication::exec(), stillRunning);
    EXPECT_EQ(WindowRegistry::titles(), QStringList{"Chart of Accounts"});
}

} // namespace
