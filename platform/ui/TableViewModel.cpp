/*
 * Serves a table view's rows to Qt as a flat model, with the columns kept by ColumnsModel.
 * reload() asks the data source once for the number of rows and keeps it, while valueAt and
 * setValueAt hand each cell to the data source by its column identifier and row whenever Qt asks.
 */
#include "platform/ui/TableViewModel.h"

#include "platform/ui/TableViewDataSource.h"

namespace platform {

TableViewModel::TableViewModel(TableView* tableView) : tableView_(tableView) {}

void TableViewModel::reload()
{
    // Without a data source there are no rows, and a negative count is taken as 0.
    const int rows = dataSource_ ? qMax(0, dataSource_->numberOfRowsInTableView(tableView_)) : 0;
    if (rows < rows_) {
        // Only the surplus goes: from 5 rows to 3, rows 3 to 4 are removed; from 3 to 5, rows 3 to
        // 4 are inserted. The count changes between the begin and end calls, as Qt requires.
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    } else if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    // Every cell is reported changed, so rows that stayed redraw with the data source's current
    // values; an empty table has no cell to name.
    if (rows_ > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

QModelIndex TableViewModel::index(int row, int column, const QModelIndex& parent) const
{
    // Rows have no children: an index under any parent, or outside the kept counts, is invalid.
    if (parent.isValid() || row < 0 || row >= rows_ || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TableViewModel::parent(const QModelIndex&) const
{
    return {};
}

int TableViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

Value TableViewModel::valueAt(const QModelIndex& index) const
{
    if (!dataSource_)
        return {};
    // The column is looked up by the index's logical column, and the data source answers for its
    // identifier.
    return dataSource_->objectValueForTableColumn(tableView_, columns().at(index.column()).identifier, index.row());
}

void TableViewModel::setValueAt(const QModelIndex& index, const Value& value)
{
    if (dataSource_)
        dataSource_->setObjectValue(tableView_, value, columns().at(index.column()).identifier, index.row());
}

} // namespace platform
