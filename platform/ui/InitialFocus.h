#pragma once

class QWidget;

namespace platform {

// The keyboard in a window that opens: unless one of its widgets took it
// already, its first Tab stop takes it as Tab gives it, a line edit with its
// text selected so that typing replaces it. Read-only fields are no Tab
// stops (ReadOnlyTabStops), so an editor opens in its first editable field.
class InitialFocus {
public:
    // Before the window shows: the window gives the keyboard to its focus
    // widget when it is activated.
    static void give(QWidget* window);
};

} // namespace platform
