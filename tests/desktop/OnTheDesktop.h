#pragma once

// The program started on its default book of a first start, on the test
// process's own desktop with a window manager (VirtualDesktop), driven with
// keys through the X server. What a test checks is what the window manager
// shows: the window it made active, where it put frames, the titles on them.

#include "../acceptance/FirstStart.h"
#include "VirtualDesktop.h"

#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// The alert shown on `on` (a window or a sheet); null while none is.
inline QMessageBox* alertOn(const QWidget* on)
{
    for (QMessageBox* box : on->findChildren<QMessageBox*>(QString(), Qt::FindDirectChildrenOnly))
        if (box->isVisible())
            return box;
    return nullptr;
}

class OnTheDesktop : public FirstStart {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quor::test::VirtualDesktop::current()) << "the desktop tests run on a desktop of their own";
        FirstStart::SetUp();
    }

    static quor::test::VirtualDesktop& desktop() { return *quor::test::VirtualDesktop::current(); }

    static void press(const QString& keys) { desktop().press(keys); }
    static void type(const QString& text) { desktop().type(text); }
    // Clicks (twice: a double click) the middle of a rectangle of a widget.
    static void click(const QWidget* widget, const QRect& rect, int clicks = 1)
    {
        desktop().click(widget->mapToGlobal(rect.center()), clicks);
    }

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
};
