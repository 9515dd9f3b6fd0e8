#include "platform/ui/InitialFocus.h"

#include <QLineEdit>
#include <QWidget>

namespace platform {

namespace {

// A widget Tab stops on, as the window's Tab chain counts it: one that lends
// its focus to another is passed.
bool isTabStop(const QWidget* widget, const QWidget* window)
{
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isEnabled()
           && widget->isVisibleTo(window);
}

} // namespace

void InitialFocus::give(QWidget* window)
{
    if (window->focusWidget())
        return;
    for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain()) {
        if (!isTabStop(widget, window))
            continue;
        widget->setFocus(Qt::TabFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->selectAll();
        return;
    }
}

} // namespace platform
