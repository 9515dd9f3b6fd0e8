// The menus answer the keyboard as on every Linux desktop: Alt and a menu
// title's letter open that menu, and an item's letter chooses the item. The
// keys go through the X server to the window the window manager gave the
// keyboard.

#include "OnTheDesktop.h"

#include "accounts/ChartOfAccountsController.h"
#include "app/Preferences.h"
#include "platform/ui/MenuItem.h"
#include "vouchers/JournalListController.h"

#include <QMenu>

#include <functional>

namespace {

using platform::WindowController;
using platform::WindowRegistry;

class MenuLetters : public OnTheDesktop {
protected:
    // The menu open now; null when none is.
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    static int openCharts()
    {
        int charts = 0;
        for (WindowController* window : WindowRegistry::windows())
            charts += qobject_cast<ChartOfAccountsController*>(window) ? 1 : 0;
        return charts;
    }
};

// Each menu opened with Alt and its title's letter from the window that has
// the keyboard, and an item chosen with its letter: the item does its work
// and the menu goes.
TEST_F(MenuLetters, AltAndATitlesLetterOpenItsMenuAndAnItemsLetterChoosesIt)
{
    ASSERT_TRUE(frontmost<ChartOfAccountsController>());
    WindowController* listed = nullptr;
    const struct {
        const char* keys;
        const char* menu;
        const char* letter;
        std::function<bool()> done;
    } cases[] = {
        {"alt+q", "quorMenu", "p",
         [] {
             auto* preferences = frontmost<Preferences>();
             return preferences && hasTheKeyboard(preferences->window());
         }},
        {"alt+a", "accountsMenu", "c", [] { return openCharts() == 2; }},
        {"alt+j", "journalsMenu", "g",
         [&listed] {
             listed = frontmost<JournalListController>();
             return listed && listed->title().startsWith(QLatin1String("General Vouchers for the Period")) &&
                    hasTheKeyboard(listed->window());
         }},
        {"alt+w", "windowMenu", "m", [&listed] { return listed && listed->window()->isMinimized(); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.keys);
        press(QLatin1String(each.keys));
        QMenu* menu = openMenu();
        ASSERT_TRUE(menu) << "no menu opened; active: " << activeTitle();
        EXPECT_EQ(menu->objectName().toStdString(), each.menu);
        type(QLatin1String(each.letter));
        EXPECT_TRUE(QTest::qWaitFor(each.done, 3000)) << "active: " << activeTitle();
        EXPECT_FALSE(openMenu());
    }

    // The minimised list is chosen in the Window menu by its item's letter.
    press(QStringLiteral("alt+w"));
    QMenu* windows = openMenu();
    ASSERT_TRUE(windows);
    QAction* item = nullptr;
    for (QAction* each : windows->actions())
        if (platform::MenuItem::shownTitle(each->text()) == listed->title())
            item = each;
    ASSERT_TRUE(item);
    const QChar letter = platform::MenuItem::mnemonic(item->text());
    ASSERT_FALSE(letter.isNull()) << item->text().toStdString();
    type(QString(letter));
    EXPECT_TRUE(hasTheKeyboard(listed->window())) << "active: " << activeTitle();
    EXPECT_FALSE(listed->window()->isMinimized());
}

} // namespace
