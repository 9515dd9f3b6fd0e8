#include "platform/ui/FocusedWheel.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

bool takesWheel(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// The part of Qt::WheelFocus beyond Qt::StrongFocus: the wheel gives the keyboard.
constexpr int wheelGivesKeyboard = Qt::WheelFocus & ~Qt::StrongFocus;

} // namespace

void FocusedWheel::install(QWidget* window)
{
    auto* rule = new FocusedWheel(window);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!takesWheel(widget))
            continue;
        widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() & ~wheelGivesKeyboard));
        widget->installEventFilter(rule);
    }
}

// Ignored and kept from the field, the wheel goes on to the field's parents
// until one takes it.
bool FocusedWheel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
        return false;
    event->ignore();
    return true;
}

} // namespace platform
