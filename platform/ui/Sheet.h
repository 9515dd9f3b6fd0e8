#pragma once

#include <functional>

class QPushButton;
class QWidget;

namespace platform {

// Window-modal dialogs attached to a window. A sheet is a widget of a window
// file (kept hidden there) or any other widget; begin() brings it up on the
// window, blocking input to the window but not to other windows, and returns
// at once. It stays until end() (or the user closes it, which ends it with
// Cancel); then it goes back, hidden, to where it came from and the completion
// gets the return code. A QDialog sheet also ends through accept() or reject()
// with their result codes.
//
// While it is up a sheet belongs to its window: it is a dialog window of the
// window, its title bar shows the window's title (its own windowTitle stays as
// the code set it), it sits centred under the window's title bar and follows
// the window when the window moves or changes size. It is at least as wide as
// its title and the widest row of its lists, within the screen. Return presses
// its default button, drawn as the default; Escape presses its cancel button,
// and does nothing on a sheet without one. It comes up with the keyboard in
// its first field, the field's text selected; when it ends the keyboard goes
// back to its window (see KeyboardReturn).
//
// A sheet that takes typing meant for the book tells begin() how to know it
// holds some: closing its window, Quit and switching books then ask about it
// as about a window's own unsaved changes (WindowController::askToClose)
// instead of letting it go. Quit's shortcut works from a sheet as from its
// window.
class Sheet {
public:
    enum ReturnCode { Cancel = 0, OK = 1 };

    // A window holds one sheet at a time: beginning a second one, or a sheet
    // that is already up, is refused and logged.
    // `holdsChanges` answers whether what the sheet shows differs from what
    // it came up with; none for a sheet that has nothing to lose.
    static void begin(QWidget* sheet, QWidget* window, std::function<void(int)> completion = {},
                      std::function<bool()> holdsChanges = {});
    // Ends a sheet that is up; anything else is ignored.
    static void end(QWidget* sheet, int returnCode = Cancel);
    // The sheet up on the window, or null.
    static QWidget* attachedSheet(const QWidget* window);
    // Whether the sheet up on the window holds typing it would lose.
    static bool holdsChanges(const QWidget* window);
    // The window the sheet is up on, or null.
    static QWidget* windowOf(const QWidget* sheet);

    // The button Return presses: the sheet's button marked default, else the
    // one titled "OK", "Save" or "Done"; null when it has none.
    static QPushButton* defaultButton(const QWidget* sheet);
    // The button Escape presses: the one titled "Cancel", "Close" or "Don't
    // Save"; null when it has none.
    static QPushButton* cancelButton(const QWidget* sheet);
};

} // namespace platform
