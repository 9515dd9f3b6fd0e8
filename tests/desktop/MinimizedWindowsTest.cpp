// A window the user minimised (Ctrl+M) comes back whole, with the keyboard,
// whenever the program brings it forward: chosen in the Window menu, or
// opened again from where it was opened (the preferences, an account of the
// chart, a voucher of a list). Checked as the window manager sees it.

#include "OnTheDesktop.h"

#include "accounts/ChartOfAccountsController.h"
#include "platform/ui/MenuItem.h"

#include <QMenu>

#include <functional>

namespace {

using platform::WindowController;
using platform::WindowRegistry;

class MinimizedWindows : public OnTheDesktop {
protected:
    ChartOfAccountsController* chart()
    {
        auto* found = frontmost<ChartOfAccountsController>();
        EXPECT_TRUE(found && hasTheKeyboard(found->window())) << "active: " << activeTitle();
        return found;
    }

    // Ctrl+M on the window that has the keyboard: it becomes an icon, and
    // the window manager gives the keyboard to `next`.
    static void minimize(WindowController* window, WindowController* next)
    {
        ASSERT_TRUE(hasTheKeyboard(window->window())) << "active: " << activeTitle();
        press(QStringLiteral("ctrl+m"));
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->window()->isMinimized(); }, 3000));
        ASSERT_TRUE(hasTheKeyboard(next->window())) << "active: " << activeTitle();
    }

    // Brought back, the window is whole on the screen, in front, with the keyboard.
    static void expectBack(WindowController* window)
    {
        EXPECT_TRUE(hasTheKeyboard(window->window())) << "active: " << activeTitle();
        EXPECT_FALSE(window->window()->isMinimized());
        EXPECT_TRUE(window->window()->isVisible());
        EXPECT_EQ(WindowRegistry::windows().value(0), window);
    }
};

// The Window menu reached as a keyboard user reaches any menu: Alt, Left
// onto the last menu, Down into it, Down onto the window's item, Return.
TEST_F(MinimizedWindows, TheWindowMenuBringsAMinimizedListBackWithTheKeyboard)
{
    ChartOfAccountsController* accounts = chart();
    ASSERT_TRUE(accounts);
    WindowController* list = chosen("actionGeneralVouchers");
    ASSERT_TRUE(list && list != accounts);
    minimize(list, accounts);

    press(QStringLiteral("Alt_L"));
    press(QStringLiteral("Left"));
    press(QStringLiteral("Down"));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu && menu->objectName() == QLatin1String("windowMenu"));
    for (int presses = 0; presses < 10; ++presses) {
        if (menu->activeAction() && platform::MenuItem::shownTitle(menu->activeAction()->text()) == list->title())
            break;
        press(QStringLiteral("Down"));
    }
    ASSERT_TRUE(menu->activeAction());
    ASSERT_EQ(platform::MenuItem::shownTitle(menu->activeAction()->text()), list->title());
    press(QStringLiteral("Return"));

    expectBack(list);
}

// Opening again what is open brings the one window forward; minimised, it
// comes back. Each is opened from its window with the keys a user presses
// there, minimised, and opened the same way again.
TEST_F(MinimizedWindows, OpeningAgainWhatIsOpenBringsTheMinimizedWindowBack)
{
    ChartOfAccountsController* accounts = chart();
    ASSERT_TRUE(accounts);
    const struct {
        const char* name;
        // The window it is opened from, with the keyboard, ready for `keys`.
        std::function<WindowController*()> from;
        const char* keys;
    } cases[] = {
        {"the preferences", [&] { return accounts; }, "ctrl+comma"},
        {"an account of the chart",
         [&] {
             type(QStringLiteral("5")); // Expenses
             return accounts;
         },
         "Return"},
        {"a voucher of the general vouchers",
         [&] {
             WindowController* list = chosen("actionGeneralVouchers");
             if (list && hasTheKeyboard(list->window()))
                 press(QStringLiteral("Down"));
             return list;
         },
         "Return"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        WindowController* from = each.from();
        ASSERT_TRUE(from && hasTheKeyboard(from->window())) << "active: " << activeTitle();
        press(QLatin1String(each.keys));
        WindowController* opened = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (opened = WindowRegistry::windows().value(0)) != from && hasTheKeyboard(opened->window()); },
            3000))
            << "active: " << activeTitle();
        const qsizetype open = WindowRegistry::windows().size();
        minimize(opened, from);

        press(QLatin1String(each.keys));

        expectBack(opened);
        EXPECT_EQ(WindowRegistry::windows().size(), open) << "a second window opened";
        // What this case opened goes; the chart comes forward for the next.
        for (WindowController* window : WindowRegistry::windows())
            if (window != accounts)
                window->close();
        settle(100);
        accounts->showWindow();
        ASSERT_TRUE(hasTheKeyboard(accounts->window())) << "active: " << activeTitle();
    }
}

} // namespace
