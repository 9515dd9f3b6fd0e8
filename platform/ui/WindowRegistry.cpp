#include "platform/ui/WindowRegistry.h"

#include "platform/ui/WindowController.h"

namespace platform {

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

WindowController* WindowRegistry::find(const QString& title)
{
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
    for (WindowController* controller : windows())
        allClosed = controller->close() && allClosed;
    return allClosed;
}

void WindowRegistry::add(WindowController* controller)
{
    QList<WindowController*>& windows = instance().frontToBack_;
    if (windows.value(0) == controller)
        return;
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
    if (instance().frontToBack_.contains(controller))
        add(controller);
}

void WindowRegistry::titleChanged(WindowController* controller)
{
    if (instance().frontToBack_.contains(controller))
        emit instance().windowsChanged();
}

} // namespace platform
