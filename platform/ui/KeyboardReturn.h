#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QDialog;

namespace platform {

// Where the keyboard goes when a sheet, an alert or a panel on a window
// goes: back to the window, onto the control that had it when it came up.
// A window manager does not know where it belongs: when an alert and the
// sheet under it go at once it may leave the keyboard nowhere, or hand it to
// another window; so the window asks for it again.
//
// Rules:
//   - The window asked for is the innermost still up: an alert or sheet
//     still up on the window (a second one that came up meanwhile) keeps
//     the keyboard; the window itself only when nothing is up on it.
//   - A window that is hidden or closed meanwhile never gets it, and an
//     application-modal window or an open pop-up keeps it. A window that
//     opened meanwhile (an editor the sheet's answer opened) keeps it too:
//     the user goes on there.
//   - The control gets it back when it still can (shown, enabled, a Tab
//     stop). A push button does not: its job is done, it may be one that
//     deletes or closes, or what it started may disable it and pass the
//     keyboard on to the next button. The keyboard goes to the field or list
//     nearest to it on the window instead.
class KeyboardReturn {
public:
    // Takes note of the control with the keyboard in `window` now.
    explicit KeyboardReturn(QWidget* window);

    // Gives the keyboard back once the events of the closing are handled.
    void giveBack() const;

    // Brings `dialog` up modal to `window` (to the application without one),
    // to be deleted once it closes; `finished` gets its result, then the
    // keyboard goes back.
    static void openDialog(QDialog* dialog, QWidget* window, std::function<void(int)> finished);

    // The field or list nearest to `control` on its window (of those in its
    // Tab order) that can take the keyboard; null when there is none.
    static QWidget* nearestField(QWidget* control);

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> control_;
    // The windows shown when the sheet, alert or panel came up.
    QList<QPointer<QWidget>> shownWindows_;
};

} // namespace platform
