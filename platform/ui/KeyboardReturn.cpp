#include "platform/ui/KeyboardReturn.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace platform {

namespace {

bool takesKeyboard(const QWidget* control)
{
    return control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus);
}

bool isField(const QWidget* control)
{
    return takesKeyboard(control) && !qobject_cast<const QPushButton*>(control);
}

// The newest window-modal window shown on `window`: an alert, a sheet, a panel.
QWidget* modalOn(const QWidget* window)
{
    QWidget* newest = nullptr;
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible() && child->windowModality() != Qt::NonModal)
            newest = child;
    return newest;
}

// The window that is to have the keyboard: the innermost one up on `window`.
QWidget* innermost(QWidget* window)
{
    while (QWidget* up = modalOn(window))
        window = up;
    return window;
}

// The control of `window` to give the keyboard; null leaves the choice to
// the window's own focus.
QWidget* controlToFocus(const QWidget* window, QWidget* control)
{
    if (!control || control->window() != window)
        return nullptr;
    return isField(control) ? control : KeyboardReturn::nearestField(control);
}

void handBack(QWidget* window, QWidget* control)
{
    if (!window || !window->isVisible() || QApplication::activePopupWidget())
        return;
    QWidget* target = innermost(window);
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->windowModality() == Qt::ApplicationModal && modal != target)
        return;
    if (QWidget* focus = controlToFocus(target, control))
        focus->setFocus(Qt::ActiveWindowFocusReason);
    target->activateWindow();
}

} // namespace

KeyboardReturn::KeyboardReturn(QWidget* window) : window_(window)
{
    if (!window)
        return;
    QWidget* focus = QApplication::focusWidget();
    control_ = focus && focus->window() == window ? focus : window->focusWidget();
}

void KeyboardReturn::giveBack() const
{
    QTimer::singleShot(0, qApp, [window = window_, control = control_] { handBack(window, control); });
}

void KeyboardReturn::openDialog(QDialog* dialog, QWidget* window, std::function<void(int)> finished)
{
    const KeyboardReturn keyboard(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [keyboard, finished = std::move(finished)](int result) {
        if (finished)
            finished(result);
        keyboard.giveBack();
    });
    dialog->open();
}

// Outward from the control, one step back and one on at a time.
QWidget* KeyboardReturn::nearestField(QWidget* control)
{
    QWidget* before = control;
    QWidget* after = control;
    for (QWidget* step = control->nextInFocusChain(); step != control; step = step->nextInFocusChain()) {
        before = before->previousInFocusChain();
        after = after->nextInFocusChain();
        for (QWidget* candidate : {before, after})
            if (candidate->window() == control->window() && isField(candidate))
                return candidate;
    }
    return nullptr;
}

QWidget* KeyboardReturn::firstField(const QWidget* window)
{
    for (QWidget* control = window->nextInFocusChain(); control != window; control = control->nextInFocusChain())
        if (control->window() == window && takesKeyboard(control))
            return control;
    return nullptr;
}

} // namespace platform
