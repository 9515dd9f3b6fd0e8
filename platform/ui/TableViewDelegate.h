#pragma once

#include <QString>

namespace platform {

class TableView;

// Hears what the user does with a table view and decides about editing.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    virtual void tableViewSelectionDidChange(TableView* tableView) {}
    // Asked before a cell of an editable column is edited.
    virtual bool shouldEditTableColumn(TableView* tableView, const QString& identifier, int row) { return true; }
    // The user moved a column.
    virtual void tableViewColumnDidMove(TableView* tableView) {}
    // Asked when the user ends editing a text cell (Return, Tab or leaving
    // it) with `text` typed; false keeps the editor open with the text, and
    // the cell is not changed; in a picker cell Return or Tab then shows the
    // picker instead. Escape always cancels.
    virtual bool textShouldEndEditing(TableView* tableView, const QString& identifier, int row, const QString& text)
    {
        return true;
    }
    // A cell editor refused what was typed or pasted into it, and beeped:
    // `reason` says why. An empty reason: the refused text was mended.
    virtual void textWasRefused(TableView* tableView, const QString& identifier, int row,
                                const QString& reason)
    {
    }
    // The user asked for the picker of a picker cell (TabularView): its row
    // is selected, the table has the keyboard and no editor is open on the
    // cell. `text` is what its editor held, or the cell's own text without
    // one. The delegate shows the picker; what is chosen there reaches the
    // cell through the data source.
    virtual void showPickerForTableColumn(TableView* tableView, const QString& identifier, int row,
                                          const QString& text)
    {
    }
    // Tab brought the keyboard into the table while it has no rows: the
    // delegate may add a first row, which the table then edits from its
    // first editable cell. Returns whether it added one.
    virtual bool tableViewAddFirstRow(TableView* tableView) { return false; }
    // The keyboard left the table and its cell editors for another control
    // of the table's window (a popup or another window taking it is no
    // leaving).
    virtual void tableViewKeyboardDidLeave(TableView* tableView) {}
};

} // namespace platform
