/*
 * Implements the column side of the table model. columns_ holds the column descriptions, and each
 * change to it is wrapped in the matching begin/end or headerDataChanged notification, so attached
 * views and the header stay in step. Cell reads and writes go to the subclass's valueAt and
 * setValueAt: data() turns values into text through the column, and setData() parses typed text
 * back. Check-box columns answer only the check-state role and store 1 or 0. After a write, the
 * whole row is reported changed, but only if the row survived the write.
 */
#include "platform/ui/ColumnsModel.h"

#include "platform/ui/Beep.h"

namespace platform {

// This is a linear search in the order the columns were added; when identifiers repeat, the first
// match wins.
int ColumnsModel::columnIndex(const QString& identifier) const
{
    for (int index = 0; index < columns_.size(); ++index)
        if (columns_.at(index).identifier == identifier)
            return index;
    return -1;
}

void ColumnsModel::setColumns(const QList<TableColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

void ColumnsModel::appendColumn(const TableColumn& column)
{
    // The new column goes at the end, so first and last are both the current size: with 3 columns
    // it is inserted at 3.
    beginInsertColumns(QModelIndex(), columns_.size(), columns_.size());
    columns_.append(column);
    endInsertColumns();
}

void ColumnsModel::removeColumnAt(int index)
{
    beginRemoveColumns(QModelIndex(), index, index);
    columns_.removeAt(index);
    endRemoveColumns();
}

void ColumnsModel::updateColumn(int index, const std::function<void(TableColumn&)>& change)
{
    // No cells move or change count, so only the header section of that one column is announced.
    change(columns_[index]);
    emit headerDataChanged(Qt::Horizontal, index, index);
}

int ColumnsModel::columnCount(const QModelIndex&) const
{
    return columns_.size();
}

QVariant ColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    if (role == Qt::DisplayRole)
        return columns_.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return int(columns_.at(section).alignment);
    return {};
}

Qt::ItemFlags ColumnsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A check-box column returns early: it is checkable but never editable, whatever its editable
    // flag says.
    if (columns_.at(index.column()).checkBox)
        return flags | Qt::ItemIsUserCheckable;
    if (columns_.at(index.column()).editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ColumnsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TableColumn& column = columns_.at(index.column());
    if (column.checkBox) {
        if (role != Qt::CheckStateRole)
            return {};
        const qint64 state = valueAt(index).toInteger();
        // Any positive value shows checked, any negative value shows partly checked, and zero
        // shows unchecked; a stored 2, for example, shows checked.
        return state > 0 ? Qt::Checked : state < 0 ? Qt::PartiallyChecked : Qt::Unchecked;
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return column.textFor(valueAt(index));
    case Qt::TextAlignmentRole:
        return int(column.alignment);
    default:
        return {};
    }
}

bool ColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const TableColumn& column = columns_.at(index.column());
    if (column.checkBox) {
        if (role != Qt::CheckStateRole)
            return false;
        const QPersistentModelIndex clicked(index);
        // Anything but Qt::Checked stores 0, so clicking a partly checked cell can only set 1 or
        // 0.
        setValueAt(index, Value(qint64(value.toInt() == Qt::Checked ? 1 : 0)));
        if (clicked.isValid())
            rowChanged(clicked);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // Pop-up columns and columns without a formatter store the text as typed; only other formatted
    // columns parse it, and an unreadable text leaves typed empty.
    std::optional<Value> typed = Value(text);
    if (column.formatter && column.popUpItems.isEmpty())
        typed = column.formatter->objectValueForString(text);
    if (!typed) {
        beep();
        return false;
    }
    // The data source may reload in answer and take the edited row away.
    const QPersistentModelIndex edited(index);
    setValueAt(index, *typed);
    if (edited.isValid())
        rowChanged(edited);
    return true;
}

void ColumnsModel::rowChanged(const QModelIndex& index)
{
    // The range spans column 0 to the last column, so the whole row redraws even though only one
    // cell was written.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columns_.size() - 1));
}

} // namespace platform
