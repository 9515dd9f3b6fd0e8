#include "platform/ui/KeyboardReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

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

// The gap between two rectangles, 0 where they touch or overlap.
int gap(const QRect& one, const QRect& other)
{
    const int across = std::max({0, one.left() - other.right(), other.left() - one.right()});
    const int down = std::max({0, one.top() - other.bottom(), other.top() - one.bottom()});
    return across + down;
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

// The windows on the screen (not alerts, sheets or panels).
QList<QPointer<QWidget>> shownWindows()
{
    QList<QPointer<QWidget>> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Window)
            shown.append(window);
    return shown;
}

bool aWindowOpenedSince(const QList<QPointer<QWidget>>& before)
{
    for (const QPointer<QWidget>& window : shownWindows())
        if (!before.contains(window))
            return true;
    return false;
}

void handBack(QWidget* window, QWidget* control, const QList<QPointer<QWidget>>& shownBefore)
{
    if (!window || !window->isVisible() || QApplication::activePopupWidget() || aWindowOpenedSince(shownBefore))
        return;
    QWidget* target = innermost(window);
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->windowModality() == Qt::ApplicationModal && modal != target)
        return;
    if (QWidget* focus = controlToFocus(target, control))
        focus->setFocus(Qt::ActiveWindowFocusReason);
    target->activateWindow();
}

// Runs a job once a window has been shown and its showing handled; the job
// goes with its owner when the owner goes first.
class WhenShown : public QObject {
public:
    static void run(QWidget* window, QObject* owner, std::function<void()> job)
    {
        window->installEventFilter(new WhenShown(owner, std::move(job)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), std::move(job_));
            deleteLater();
        }
        return false;
    }

private:
    WhenShown(QObject* owner, std::function<void()> job) : QObject(owner), job_(std::move(job)) {}

    std::function<void()> job_;
};

} // namespace

KeyboardReturn::KeyboardReturn(QWidget* window) : window_(window), shownWindows_(shownWindows())
{
    if (!window)
        return;
    QWidget* focus = QApplication::focusWidget();
    control_ = focus && focus->window() == window ? focus : window->focusWidget();
}

void KeyboardReturn::giveBack() const
{
    QTimer::singleShot(0, qApp, [window = window_, control = control_, shown = shownWindows_] {
        handBack(window, control, shown);
    });
}

// A window that is not shown yet (a list saying from its load that it cannot
// read the book) would come up over a dialog opened now and take the
// keyboard: the dialog opens once the window has been shown, in front of it.
void KeyboardReturn::openDialog(QDialog* dialog, QWidget* window, std::function<void(int)> finished)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    auto open = [dialog, window = QPointer<QWidget>(window), finished = std::move(finished)]() mutable {
        const KeyboardReturn keyboard(window);
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [keyboard, finished = std::move(finished)](int result) {
                             if (finished)
                                 finished(result);
                             keyboard.giveBack();
                         });
        dialog->open();
    };
    if (window && !window->window()->isVisible())
        WhenShown::run(window->window(), dialog, std::move(open));
    else
        open();
}

// The least gap on the window between the control and a field of its
// window's Tab order; the first in that order among equals.
QWidget* KeyboardReturn::nearestField(QWidget* control)
{
    const QWidget* window = control->window();
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    QWidget* nearest = nullptr;
    int nearestGap = 0;
    for (QWidget* field = control->nextInFocusChain(); field != control; field = field->nextInFocusChain()) {
        // A tab widget round the control is no field beside it.
        if (field->window() != window || !isField(field) || field->isAncestorOf(control))
            continue;
        const int fieldGap = gap(place, QRect(field->mapTo(window, QPoint(0, 0)), field->size()));
        if (!nearest || fieldGap < nearestGap) {
            nearest = field;
            nearestGap = fieldGap;
        }
    }
    return nearest;
}

} // namespace platform
