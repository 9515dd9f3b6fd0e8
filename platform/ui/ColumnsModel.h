#pragma once

#include "platform/ui/TableColumn.h"

#include <QAbstractItemModel>
#include <QList>

#include <functional>

namespace platform {

// The Qt model behind a table or outline view: it holds the view's columns
// (in the order they were added; the header keeps the order shown) and turns
// cells into text through each column's formatter. Rows come from the data
// source through the subclass.
class ColumnsModel : public QAbstractItemModel {
    Q_OBJECT

public:
    using QAbstractItemModel::QAbstractItemModel;

    const QList<TableColumn>& columns() const { return columns_; }
    // The column's place in columns(), or -1.
    int columnIndex(const QString& identifier) const;
    void setColumns(const QList<TableColumn>& columns);
    void appendColumn(const TableColumn& column);
    void removeColumnAt(int index);
    // Changes how a column shows its cells (formatter, pop-up items, ...);
    // the view redraws its cells.
    void updateColumn(int index, const std::function<void(TableColumn&)>& change);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Reads the typed text through the column's formatter and hands the value
    // to the data source; a text the formatter cannot read beeps and changes nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The cell's value, from the data source.
    virtual Value valueAt(const QModelIndex& index) const = 0;

    // Redraws the row of the index.
    void rowChanged(const QModelIndex& index);

protected:
    virtual void setValueAt(const QModelIndex& index, const Value& value) = 0;

private:
    QList<TableColumn> columns_;
};

} // namespace platform
