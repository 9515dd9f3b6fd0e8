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
};

} // namespace platform
