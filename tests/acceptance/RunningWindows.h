#pragma once

// Waiting on, and finding, the windows of the running application.

#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/TabularView.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"
#include "support/TextRoom.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QDeadlineTimer>
#include <QThread>

// Lets the windows take what background work (searches, copies) sent them
// for a while, and releases the windows that were closed, with them their
// connections to a book.
inline void settle(int milliseconds = 300)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
}

// The frontmost open window of a kind; null when none is open.
template <typename Controller>
Controller* frontmost()
{
    for (platform::WindowController* window : platform::WindowRegistry::windows())
        if (auto* found = qobject_cast<Controller*>(window))
            return found;
    return nullptr;
}

// The window that opened since `before` was taken, when it is a `Controller`.
template <typename Controller>
Controller* openedSince(const QList<platform::WindowController*>& before)
{
    for (platform::WindowController* window : platform::WindowRegistry::windows())
        if (!before.contains(window))
            if (auto* found = qobject_cast<Controller*>(window))
                return found;
    return nullptr;
}

// A control of a window by its name; null when it has none of that kind.
template <typename Widget = QLineEdit>
Widget* control(platform::WindowController* window, const char* name)
{
    return window->window()->findChild<Widget*>(QString::fromLatin1(name));
}

// The first row whose cell under `identifier` shows `text`; -1 when none does.
inline int rowShowing(const platform::TabularView* view, const QString& identifier, const QString& text)
{
    for (int row = 0; row < view->numberOfRows(); ++row)
        if (view->stringValue(identifier, row) == text)
            return row;
    return -1;
}

// Chooses a menu item as a user does, and returns the window it opened (the
// frontmost one when it opened none, as when it brought one forward); null
// without the item.
inline platform::WindowController* chosen(const char* menuItem)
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

template <typename Controller>
Controller* chosen(const char* menuItem)
{
    return qobject_cast<Controller*>(chosen(menuItem));
}
