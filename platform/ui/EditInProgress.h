#pragma once

class QWidget;

namespace platform {

// The edit still under way in a window: what is typed into a field or a table
// cell reaches the window's record only once its editing ends, as when Tab
// leaves it. Before a window acts on what it shows (it closes, the
// application quits, a menu command or a shortcut runs) that edit ends here
// as Tab would end it: the field sends its end of editing, the cell's text
// goes into its table. The keyboard stays where it was: in the field with its
// cursor and selection as they were, or on the table at the cell. A cell
// whose text the table refuses (a code no account has) stays open.
class EditInProgress {
public:
    // Ends the edit of the control with the keyboard when that control lies
    // in `window` (a window or a sheet); nothing happens otherwise, nor for a
    // control that takes no typing (a button, a list).
    static void end(QWidget* window);

    // From the first call on, for the life of the application: a key that is
    // a shortcut of the window with the keyboard (of one of its buttons,
    // enabled or not, a button's mnemonic or a menu item) and that the
    // control with the keyboard does not take for itself (Ctrl+C in a field,
    // Escape in a cell) ends the edit before the shortcut is looked for, so
    // that a Save the edit enables is found enabled.
    static void watchShortcuts();
};

} // namespace platform
