#pragma once

#include <functional>

class QWidget;

namespace platform {

// Window-modal dialogs attached to a window. A sheet is a widget of a window
// file (kept hidden there) or any other widget; begin() brings it up on the
// window, blocking input to the window but not to other windows, and returns
// at once. It stays until end() (or the user closes it, which ends it with
// Cancel); then it goes back, hidden, to where it came from and the completion
// gets the return code. A QDialog sheet also ends through accept() or reject()
// with their result codes.
class Sheet {
public:
    enum ReturnCode { Cancel = 0, OK = 1 };

    // A window holds one sheet at a time: beginning a second one, or a sheet
    // that is already up, is refused and logged.
    static void begin(QWidget* sheet, QWidget* window, std::function<void(int)> completion = {});
    // Ends a sheet that is up; anything else is ignored.
    static void end(QWidget* sheet, int returnCode = Cancel);
    // The sheet up on the window, or null.
    static QWidget* attachedSheet(const QWidget* window);
};

} // namespace platform
