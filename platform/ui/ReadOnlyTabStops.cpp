#include "platform/ui/ReadOnlyTabStops.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>

#include <optional>

namespace platform {

namespace {

// Set on a field whose Tab stop the rule took, so that only the rule gives
// it back (a field that never was a Tab stop stays none).
const char* const tabStopTakenProperty = "readOnlyTabStopTaken";

// Whether the widget is a read-only field; none when it is no field, or
// when another widget takes the keyboard for it (the line edit inside a
// spin box).
std::optional<bool> readOnlyField(const QWidget* widget)
{
    if (widget->focusProxy())
        return std::nullopt;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return qobject_cast<const QTextBrowser*>(widget) ? std::nullopt : std::optional<bool>(text->isReadOnly());
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->isReadOnly();
    return std::nullopt;
}

} // namespace

void ReadOnlyTabStops::install(QWidget* window)
{
    auto* rule = new ReadOnlyTabStops(window);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!readOnlyField(widget))
            continue;
        apply(widget);
        widget->installEventFilter(rule);
    }
}

bool ReadOnlyTabStops::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ReadOnlyChange)
        apply(static_cast<QWidget*>(watched));
    return false;
}

void ReadOnlyTabStops::apply(QWidget* field)
{
    const std::optional<bool> readOnly = readOnlyField(field);
    if (!readOnly)
        return;
    const Qt::FocusPolicy policy = field->focusPolicy();
    if (*readOnly && (policy & Qt::TabFocus)) {
        field->setFocusPolicy(Qt::FocusPolicy(policy & ~Qt::TabFocus));
        field->setProperty(tabStopTakenProperty, true);
    } else if (!*readOnly && field->property(tabStopTakenProperty).toBool()) {
        field->setFocusPolicy(Qt::FocusPolicy(policy | Qt::TabFocus));
        field->setProperty(tabStopTakenProperty, false);
    }
}

} // namespace platform
