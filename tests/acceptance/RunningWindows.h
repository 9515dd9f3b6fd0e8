#pragma once

// Waiting on, and finding, the windows of the running application.

#include "platform/ui/WindowRegistry.h"

#include <QCoreApplication>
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
