/*
 * Keeps one list of open window controllers, frontmost first, and emits windowsChanged whenever
 * its order, membership or a title changes. Controllers join or move forward through add, leave
 * through remove, and are found by title. closeAll either closes each window directly or asks them
 * one at a time through callbacks, then closes them all.
 */
#include "platform/ui/WindowRegistry.h"

#include "platform/ui/WindowController.h"

#include <QPointer>

namespace platform {

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

WindowController* WindowRegistry::find(const QString& title)
{
    // With duplicate titles the frontmost window wins, since the list runs front to back.
    for (WindowController* controller : instance().frontToBack_)
        if (controller->title() == title) {
            controller->showWindow();
            return controller;
        }
    return nullptr;
}

QList<WindowController*> WindowRegistry::windows()
{
    return instance().frontToBack_;
}

QStringList WindowRegistry::titles()
{
    QStringList titles;
    for (WindowController* controller : instance().frontToBack_)
        titles.append(controller->title());
    return titles;
}

bool WindowRegistry::closeAll()
{
    bool allClosed = true;
    // windows() returns a copy, so a close that removes its controller from the registry does not
    // disturb this loop; putting close() before && calls it for every window even after one
    // refuses.
    for (WindowController* controller : windows())
        allClosed = controller->close() && allClosed;
    return allClosed;
}

namespace {

// Asks the frontmost window not asked yet, and the next once it may close; a
// window that opened meanwhile is asked too. Once none is left, all close.
void askInTurn(QList<QPointer<WindowController>> asked, const WindowController* spared,
               const std::function<void(bool)>& closed)
{
    // Each call starts again from the front and skips those already asked, so a window opened
    // while a question was pending is asked too.
    for (WindowController* controller : WindowRegistry::windows()) {
        if (controller == spared || asked.contains(controller))
            continue;
        asked.append(controller);
        // When the answer is no, nothing is called: the chain ends, no window closes and `closed`
        // never runs.
        controller->askToClose([asked, spared, closed](bool mayClose) {
            if (mayClose)
                askInTurn(asked, spared, closed);
        });
        // Only one question is open at a time; the rest wait for its answer.
        return;
    }
    bool allClosed = true;
    for (WindowController* controller : WindowRegistry::windows())
        if (controller != spared)
            allClosed = controller->closeWithoutAsking() && allClosed;
    if (closed)
        closed(allClosed);
}

} // namespace

void WindowRegistry::closeAll(std::function<void(bool allClosed)> closed, const WindowController* spared)
{
    askInTurn({}, spared, closed);
}

void WindowRegistry::add(WindowController* controller)
{
    QList<WindowController*>& windows = instance().frontToBack_;
    // Already in front: no change and no signal.
    if (windows.value(0) == controller)
        return;
    // Removing before prepending keeps each controller once, e.g. [A, B, C] with C added becomes
    // [C, A, B].
    windows.removeOne(controller);
    windows.prepend(controller);
    emit instance().windowsChanged();
}

void WindowRegistry::remove(WindowController* controller)
{
    if (instance().frontToBack_.removeOne(controller))
        emit instance().windowsChanged();
}

void WindowRegistry::bringToFront(WindowController* controller)
{
    // An unregistered window that is activated does not join.
    if (instance().frontToBack_.contains(controller))
        add(controller);
}

void WindowRegistry::titleChanged(WindowController* controller)
{
    // The Window menu lists titles, so it must be rebuilt.
    if (instance().frontToBack_.contains(controller))
        emit instance().windowsChanged();
}

} // namespace platform
