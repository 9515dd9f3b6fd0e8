#include "platform/ui/TableView.h"

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewModel.h"

#include <QHeaderView>

namespace platform {

TableView::TableView(QWidget* parent) : TabularItemView(parent), model_(new TableViewModel(this))
{
    model_->setParent(this);
    setUpTabularView(this, horizontalHeader(), model_);
    verticalHeader()->hide();
    setCornerButtonEnabled(false);
    setWordWrap(false);
}

// The data source and delegate may be half gone when the window goes: the
// view asks them nothing more.
TableView::~TableView()
{
    tearDownTabularView();
    model_->setDataSource(nullptr);
    delegate_ = nullptr;
}

TableViewDataSource* TableView::dataSource() const
{
    return model_->dataSource();
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    model_->setDataSource(dataSource);
    reloadData();
}

void TableView::reloadData()
{
    model_->reload();
}

int TableView::numberOfRows() const
{
    return model_->rowCount();
}

Value TableView::objectValue(const QString& identifier, int row) const
{
    TableViewDataSource* source = model_->dataSource();
    if (!source || row < 0 || row >= numberOfRows())
        return {};
    return source->objectValueForTableColumn(const_cast<TableView*>(this), identifier, row);
}

QModelIndex TableView::indexForRow(int row, int column) const
{
    return model_->index(row, column);
}

int TableView::rowForIndex(const QModelIndex& index) const
{
    return index.isValid() ? index.row() : -1;
}

void TableView::notifySortDescriptorsChanged(const QList<SortDescriptor>& oldDescriptors)
{
    if (TableViewDataSource* source = model_->dataSource())
        source->sortDescriptorsDidChange(this, oldDescriptors);
}

bool TableView::delegateAllowsEditing(const QString& identifier, const QModelIndex& index)
{
    return !delegate_ || delegate_->shouldEditTableColumn(this, identifier, index.row());
}

bool TableView::delegateAllowsEndEditing(const QString& identifier, const QModelIndex& index, const QString& text)
{
    return !delegate_ || delegate_->textShouldEndEditing(this, identifier, index.row(), text);
}

void TableView::notifySelectionChanged()
{
    if (delegate_)
        delegate_->tableViewSelectionDidChange(this);
}

void TableView::notifyColumnMoved()
{
    if (delegate_)
        delegate_->tableViewColumnDidMove(this);
}

} // namespace platform
