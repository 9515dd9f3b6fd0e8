#pragma once

// The program started on its default book of a first start, on the test
// process's own desktop with a window manager (VirtualDesktop), driven with
// keys through the X server. What a test checks is what the window manager
// shows: the window it made active, where it put frames, the titles on them.

#include "../acceptance/RunningWindows.h"
#include "../app/FreshProfile.h"
#include "VirtualDesktop.h"

#include "app/Launcher.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class OnTheDesktop : public FreshProfile {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quor::test::VirtualDesktop::current()) << "the desktop tests run on a desktop of their own";
        FreshProfile::SetUp();
        launcher_ = std::make_unique<Launcher>();
        ASSERT_TRUE(startUp(*launcher_));
        settle();
    }

    void TearDown() override
    {
        platform::WindowRegistry::closeAll();
        settle(50);
        if (launcher_)
            launcher_->applicationWillTerminate();
        launcher_.reset();
        FreshProfile::TearDown();
    }

    static quor::test::VirtualDesktop& desktop() { return *quor::test::VirtualDesktop::current(); }

    static void press(const QString& keys) { desktop().press(keys); }
    static void type(const QString& text) { desktop().type(text); }

    // The window that has the keyboard as the window manager and the program
    // both see it, waited for a while: the window manager answers in its own time.
    static bool hasTheKeyboard(const QWidget* window)
    {
        return QTest::qWaitFor(
            [window] {
                return desktop().activeWindow() == window->winId() && QApplication::activeWindow() == window;
            },
            3000);
    }

    // The window manager's name for the window that is active now.
    static std::string activeTitle()
    {
        const WId active = desktop().activeWindow();
        return active ? desktop().title(active).toStdString() : std::string("(none)");
    }

    // Chooses a menu item as a user does, and returns the window it opened
    // (the frontmost one when none opened).
    static platform::WindowController* chosen(const char* menuItem)
    {
        QAction* item = platform::ApplicationMenus::instance().action(QLatin1String(menuItem));
        if (!item)
            return nullptr;
        const QList<platform::WindowController*> before = platform::WindowRegistry::windows();
        item->trigger();
        settle();
        for (platform::WindowController* window : platform::WindowRegistry::windows())
            if (!before.contains(window))
                return window;
        return platform::WindowRegistry::windows().value(0);
    }

    std::unique_ptr<Launcher> launcher_;
};
