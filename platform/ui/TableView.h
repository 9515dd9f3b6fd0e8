#pragma once

#include "platform/ui/TabularItemView.h"

#include <QTableView>

namespace platform {

class TableViewDataSource;
class TableViewDelegate;
class TableViewModel;

// A table of rows and columns driven by a data source (see TabularView for
// the columns, the window-file properties, sorting, selection and the double
// action). The data source and the delegate are not owned; they must outlive
// the view or be unset first.
class TableView : public TabularItemView<QTableView> {
    Q_OBJECT

public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    TableViewDataSource* dataSource() const;
    // Also reloads.
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

    void reloadData() override;
    int numberOfRows() const override;
    Value objectValue(const QString& identifier, int row) const override;

protected:
    QModelIndex indexForRow(int row, int column) const override;
    int rowForIndex(const QModelIndex& index) const override;
    void notifySortDescriptorsChanged(const QList<SortDescriptor>& oldDescriptors) override;
    bool delegateAllowsEditing(const QString& identifier, const QModelIndex& index) override;
    bool delegateAllowsEndEditing(const QString& identifier, const QModelIndex& index, const QString& text) override;
    void notifySelectionChanged() override;
    void notifyColumnMoved() override;

private:
    TableViewModel* model_;
    TableViewDelegate* delegate_ = nullptr;
};

} // namespace platform
