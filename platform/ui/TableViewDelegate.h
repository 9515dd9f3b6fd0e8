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
    // the cell is not changed. Escape always cancels.
    virtual bool textShouldEndEditing(TableView* tableView, const QString& identifier, int row, const QString& text)
    {
        return true;
    }
};

} // namespace platform
