/*
 * Builds the outline's tree from the data source, one Node per record under a root that holds no
 * item, and loads each node's children only when first needed. Qt's calls for rows and indexes go
 * through nodeAt(), which loads on demand, while hasChildren() uses peekNode() so drawing an
 * expand arrow never fetches anything. Each index carries a raw pointer to its Node, so nodes are
 * replaced only inside the matching begin/end reset, remove and insert calls. find() searches only
 * nodes already loaded.
 */
#include "platform/ui/OutlineViewModel.h"

#include "platform/ui/OutlineViewDataSource.h"

namespace platform {

OutlineViewModel::OutlineViewModel(OutlineView* outlineView)
    : outlineView_(outlineView), root_(std::make_unique<Node>())
{
}

void OutlineViewModel::reset()
{
    // Old indexes point into the old root's nodes, so the new tree is swapped in only between
    // beginResetModel() and endResetModel().
    beginResetModel();
    root_ = std::make_unique<Node>();
    endResetModel();
}

void OutlineViewModel::reloadChildren(const QModelIndex& index)
{
    Node& node = nodeAt(index);
    if (!node.children.empty()) {
        beginRemoveRows(index, 0, int(node.children.size()) - 1);
        node.children.clear();
        endRemoveRows();
    }
    // Loaded (and empty) while the new children are fetched, so that a view
    // asking in between does not load them a second time.
    node.childrenLoaded = true;
    std::vector<std::unique_ptr<Node>> children = fetchChildren(node);
    if (children.empty())
        return;
    beginInsertRows(index, 0, int(children.size()) - 1);
    node.children = std::move(children);
    endInsertRows();
}

OutlineViewModel::Node& OutlineViewModel::nodeAt(const QModelIndex& index) const
{
    Node& node = peekNode(index);
    loadChildren(node);
    return node;
}

OutlineViewModel::Node& OutlineViewModel::peekNode(const QModelIndex& index) const
{
    // An invalid index stands for the root; a valid one carries its Node pointer, set by index()
    // or indexOf().
    return index.isValid() ? *static_cast<Node*>(index.internalPointer()) : *root_;
}

QModelIndex OutlineViewModel::indexOf(const Node& node) const
{
    // The root maps to an invalid index; any other node maps to column 0 at its stored row.
    return node.parent ? createIndex(node.row, 0, const_cast<Node*>(&node)) : QModelIndex();
}

QModelIndex OutlineViewModel::find(const Record& item) const
{
    const Node* found = find(*root_, item);
    return found ? indexOf(*found) : QModelIndex();
}

bool OutlineViewModel::isExpandable(const Node& node) const
{
    // The root is always expandable, so the top level is always asked of the data source.
    if (!node.item)
        return true;
    return dataSource_ && dataSource_->isItemExpandable(outlineView_, *node.item);
}

QModelIndex OutlineViewModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column-0 indexes have children; the other cells of a row are leaves.
    if (column < 0 || column >= columnCount() || (parent.isValid() && parent.column() != 0))
        return {};
    Node& node = nodeAt(parent);
    if (row < 0 || row >= int(node.children.size()))
        return {};
    return createIndex(row, column, node.children[row].get());
}

QModelIndex OutlineViewModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    return indexOf(*static_cast<Node*>(index.internalPointer())->parent);
}

int OutlineViewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeAt(parent).children.size());
}

bool OutlineViewModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    // peekNode() rather than nodeAt(): an expandable item shows its arrow without its children
    // being fetched, even if it turns out to have none.
    return isExpandable(peekNode(parent));
}

Value OutlineViewModel::valueAt(const QModelIndex& index) const
{
    const Node* node = static_cast<Node*>(index.internalPointer());
    if (!dataSource_ || !node->item)
        return {};
    // The column's identifier picks which value the data source gives for this item.
    return dataSource_->objectValueForTableColumn(outlineView_, columns().at(index.column()).identifier, *node->item);
}

void OutlineViewModel::setValueAt(const QModelIndex& index, const Value& value)
{
    const Node* node = static_cast<Node*>(index.internalPointer());
    if (dataSource_ && node->item)
        dataSource_->setObjectValue(outlineView_, value, columns().at(index.column()).identifier, *node->item);
}

std::vector<std::unique_ptr<OutlineViewModel::Node>> OutlineViewModel::fetchChildren(Node& node) const
{
    std::vector<std::unique_ptr<Node>> children;
    if (!dataSource_ || !isExpandable(node))
        return children;
    // With a count of 3, nodes for rows 0, 1 and 2 are made, each pointing back to `node` as its
    // parent.
    const int count = dataSource_->numberOfChildrenOfItem(outlineView_, node.item);
    for (int row = 0; row < count; ++row) {
        auto child = std::make_unique<Node>();
        child->item = dataSource_->child(outlineView_, row, node.item);
        child->parent = &node;
        child->row = row;
        children.push_back(std::move(child));
    }
    return children;
}

void OutlineViewModel::loadChildren(Node& node) const
{
    if (node.childrenLoaded)
        return;
    // The flag is set before fetching, so a call back into the model during the fetch does not
    // load the same children again.
    node.childrenLoaded = true;
    node.children = fetchChildren(node);
}

const OutlineViewModel::Node* OutlineViewModel::find(const Node& node, const Record& item) const
{
    for (const std::unique_ptr<Node>& child : node.children) {
        // The search is depth-first and compares records by equality, returning the first match;
        // unloaded subtrees are not searched.
        if (*child->item == item)
            return child.get();
        if (const Node* found = find(*child, item))
            return found;
    }
    return nullptr;
}

Qt::ItemFlags OutlineViewModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = ColumnsModel::flags(index);
    // An invalid index, the area outside any row, gets no drag or drop flags here.
    return dragAndDrop_ && index.isValid() ? flags | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled : flags;
}

} // namespace platform
