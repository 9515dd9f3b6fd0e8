#pragma once

#include "datakit/Value.h"
#include "platform/ui/SortDescriptor.h"

#include <QList>
#include <QString>

namespace platform {

class TableView;

// What a table view shows: rows, and the value of each row under a column
// identifier. The view asks again whenever it draws, so the answers are
// always the data source's current ones; the number of rows is asked again
// on reloadData().
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfRowsInTableView(TableView* tableView) = 0;
    virtual Value objectValueForTableColumn(TableView* tableView, const QString& identifier, int row) = 0;
    // The user edited a cell; the value comes through the column's formatter
    // (a decimal from a number formatter, the item title from a pop-up cell).
    virtual void setObjectValue(TableView* tableView, const Value& value, const QString& identifier, int row) {}
    // The user clicked a sortable header (or code set the descriptors): the
    // data source sorts its rows by tableView->sortDescriptors() and reloads.
    virtual void sortDescriptorsDidChange(TableView* tableView, const QList<SortDescriptor>& oldDescriptors) {}
    // Whether the rows follow the table's sort. A table whose rows keep their
    // own order (an editor's lines) sorts nothing on a header click and
    // shows no sort indicator.
    virtual bool sortsRows(TableView* tableView) { return true; }
};

} // namespace platform
