#pragma once

#include "platform/ui/ColumnsModel.h"

namespace platform {

class TableView;
class TableViewDataSource;

// A table view's rows, asked from its data source. The number of rows is kept
// from one reload() to the next; the cells are asked for whenever they show.
class TableViewModel : public ColumnsModel {
    Q_OBJECT

public:
    explicit TableViewModel(TableView* tableView);

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    // Asks for the number of rows again and redraws every cell. Rows beyond
    // the new number go (with their selection); the others stay selected.
    void reload();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    Value valueAt(const QModelIndex& index) const override;

protected:
    void setValueAt(const QModelIndex& index, const Value& value) override;

private:
    TableView* tableView_;
    TableViewDataSource* dataSource_ = nullptr;
    int rows_ = 0;
};

} // namespace platform
