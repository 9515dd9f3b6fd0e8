/*
 * Shows an OutlineViewModel tree as the rows of a tabular tree view. Flat row numbers and model
 * indexes are translated through a cached list of shown rows, which expansion and row insertions,
 * removals and resets mark stale. Items are Records located with model_->find(). The data source
 * supplies values and drag data, while the delegate hears of selection, expansion and column
 * moves. Reloads run through keepingExpansionAndSelection(), which restores expanded and selected
 * items quietly under restoring_. For drag and drop, a point is mapped to a parent item and child
 * index, which the data source validates and accepts.
 */
#include "platform/ui/OutlineView.h"

#include "platform/ui/OutlineViewDataSource.h"
#include "platform/ui/OutlineViewDelegate.h"
#include "platform/ui/OutlineViewModel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QDynamicPropertyChangeEvent>
#include <QHeaderView>
#include <QMimeData>

namespace platform {

namespace {

// These identity pointers let expandAgain() match records across a change that rebuilt their
// nodes.
QSet<const void*> identitiesOf(const QList<Record>& items)
{
    QSet<const void*> identities;
    for (const Record& item : items)
        identities.insert(item.identity());
    return identities;
}

// A top-level index gives 0 and its child 1. The invalid root index gives -1, which is therefore
// what levelForRow() returns for a row out of range.
int depthOf(QModelIndex index)
{
    int depth = -1;
    for (; index.isValid(); index = index.parent())
        ++depth;
    return depth;
}

} // namespace

OutlineView::OutlineView(QWidget* parent) : TabularItemView(parent), model_(new OutlineViewModel(this))
{
    model_->setParent(this);
    setUpTabularView(this, header(), model_);
    // Double clicks neither expand nor collapse an item.
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { itemExpansionChanged(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { itemExpansionChanged(index, false); });
    // A change in rows only marks the cache stale; shownRows() rebuilds it the next time it is
    // used.
    const auto treeChanged = [this] { shownRowsValid_ = false; };
    connect(model_, &QAbstractItemModel::rowsInserted, this, treeChanged);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, treeChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, treeChanged);
    // Adding or removing columns, or a reset, can move the outline column's logical index, so the
    // tree is placed again.
    const auto columnsChanged = [this] { placeTree(); };
    connect(model_, &QAbstractItemModel::columnsInserted, this, columnsChanged);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, columnsChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, columnsChanged);
}

// The data source and delegate may be half gone when the window goes: the
// view asks them nothing more.
OutlineView::~OutlineView()
{
    tearDownTabularView();
    // Signals from the view to itself and from the model are cut first, so the expansion and row
    // lambdas cannot run while the rest is taken down.
    disconnect(this, nullptr, this, nullptr);
    disconnect(model_, nullptr, this, nullptr);
    model_->setDataSource(nullptr);
    delegate_ = nullptr;
}

OutlineViewDataSource* OutlineView::dataSource() const
{
    return model_->dataSource();
}

void OutlineView::setDataSource(OutlineViewDataSource* dataSource)
{
    model_->setDataSource(dataSource);
    // Every new source reloads, and expansion and selection are kept for the items that the old
    // and new trees share.
    reloadData();
}

void OutlineView::reloadData()
{
    keepingExpansionAndSelection(QModelIndex(), [this] {
        // The header's layout (section order, sizes, sort indicator) is saved around the reset,
        // because a model reset makes the header rebuild its sections.
        const QByteArray columns = header()->saveState();
        model_->reset();
        header()->restoreState(columns);
    });
}

void OutlineView::reloadItem(const Record& item, bool reloadChildren)
{
    // An item that is not in the loaded tree is ignored.
    const QModelIndex index = model_->find(item);
    if (!index.isValid())
        return;
    // Only reloading the children needs expansion and selection kept; the row itself is then just
    // redrawn in place.
    if (reloadChildren)
        keepingExpansionAndSelection(index, [this, index] { model_->reloadChildren(index); });
    model_->rowChanged(index);
}

int OutlineView::numberOfRows() const
{
    // This counts the rows shown: top-level items plus the children of expanded items, not every
    // loaded node.
    return shownRows().size();
}

Value OutlineView::objectValue(const QString& identifier, int row) const
{
    const std::optional<Record> item = itemAtRow(row);
    OutlineViewDataSource* source = model_->dataSource();
    if (!item || !source)
        return {};
    return source->objectValueForTableColumn(const_cast<OutlineView*>(this), identifier, *item);
}

int OutlineView::levelForRow(int row) const
{
    return depthOf(shownRows().value(row));
}

QString OutlineView::outlineTableColumn() const
{
    // treePosition() is the logical column that holds the tree; the result is empty when that
    // column is outside the model's column list.
    const int logical = treePosition();
    return logical >= 0 && logical < model_->columns().size() ? model_->columns().at(logical).identifier : QString();
}

void OutlineView::setOutlineTableColumn(const QString& identifier)
{
    outlineColumn_ = identifier;
    placeTree();
}

std::optional<Record> OutlineView::itemAtRow(int row) const
{
    if (row < 0 || row >= shownRows().size())
        return std::nullopt;
    return model_->peekNode(shownRows().at(row)).item;
}

int OutlineView::rowForItem(const Record& item) const
{
    const QModelIndex index = model_->find(item);
    // An item that is loaded but sits under a collapsed parent has a valid index but no row,
    // giving -1.
    return index.isValid() ? shownRows().indexOf(index) : -1;
}

int OutlineView::levelForItem(const Record& item) const
{
    return depthOf(model_->find(item));
}

std::optional<Record> OutlineView::parentForItem(const Record& item) const
{
    const QModelIndex parent = model_->find(item).parent();
    // A top-level item's parent index is invalid, so it has no parent; the same holds for an item
    // that is not found.
    return parent.isValid() ? model_->peekNode(parent).item : std::nullopt;
}

bool OutlineView::isItemExpanded(const Record& item) const
{
    const QModelIndex index = model_->find(item);
    return index.isValid() && isExpanded(index);
}

bool OutlineView::showsEveryLevel() const
{
    bool expandable = false;
    // Children of expanded items only: they are loaded already.
    const std::function<bool(const QModelIndex&)> everyOneExpanded = [&](const QModelIndex& parent) {
        const int count = model_->rowCount(parent);
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = model_->index(row, 0, parent);
            if (!model_->hasChildren(index))
                continue;
            expandable = true;
            if (!isExpanded(index) || !everyOneExpanded(index))
                return false;
        }
        return true;
    };
    // The result is true only when at least one loaded item has children and each such item at
    // every depth reached is expanded; a flat tree gives false.
    return everyOneExpanded(QModelIndex()) && expandable;
}

void OutlineView::expandItem(const Record& item, bool expandChildren)
{
    const QModelIndex index = model_->find(item);
    if (index.isValid())
        expandIndex(index, expandChildren);
}

void OutlineView::collapseItem(const Record& item, bool collapseChildren)
{
    const QModelIndex index = model_->find(item);
    if (index.isValid())
        collapseIndex(index, collapseChildren);
}

bool OutlineView::event(QEvent* event)
{
    // Setting the outline-column dynamic property with setProperty moves the tree column, just as
    // a call to setOutlineTableColumn does.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == outlineColumnProperty)
        setOutlineTableColumn(property(outlineColumnProperty).toString());
    return TabularItemView::event(event);
}

QModelIndex OutlineView::indexForRow(int row, int column) const
{
    // A row out of range gives an invalid index, because value() returns a default QModelIndex.
    return shownRows().value(row).siblingAtColumn(column);
}

// The tree column's cells are indented as drawn: one step per level, and
// one more when the top level shows its expansion marks.
void OutlineView::forEachCellOfColumn(int logical,
                                      const std::function<void(const QModelIndex&, int indent)>& visit) const
{
    // With no tree position set, the column shown first holds the tree.
    const int treeColumn = treePosition() >= 0 ? treePosition() : header()->logicalIndex(0);
    const int firstLevel = rootIsDecorated() ? 1 : 0;
    const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int level) {
        const int count = model_->rowCount(parent);
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = model_->index(row, 0, parent);
            // With the root decorated and an indentation of 20, a second-level item's tree cell
            // gets (1+1)*20 = 40 and other columns get 0. Children of collapsed items are visited
            // too, unlike in shownRows().
            visit(index.siblingAtColumn(logical), logical == treeColumn ? (firstLevel + level) * indentation() : 0);
            if (model_->hasChildren(index))
                walk(index, level + 1);
        }
    };
    walk(QModelIndex(), 0);
}

int OutlineView::rowForIndex(const QModelIndex& index) const
{
    // An index in any column maps to its row through its column-0 sibling, the form that
    // shownRows() holds.
    return index.isValid() ? shownRows().indexOf(index.siblingAtColumn(0)) : -1;
}

void OutlineView::notifySortDescriptorsChanged(const QList<SortDescriptor>& oldDescriptors)
{
    if (OutlineViewDataSource* source = model_->dataSource())
        source->sortDescriptorsDidChange(this, oldDescriptors);
}

bool OutlineView::delegateAllowsEditing(const QString& identifier, const QModelIndex& index)
{
    const std::optional<Record>& item = model_->peekNode(index.siblingAtColumn(0)).item;
    // Editing is allowed unless a delegate exists and refuses; a node with no item is editable as
    // well.
    return !delegate_ || !item || delegate_->shouldEditTableColumn(this, identifier, *item);
}

void OutlineView::notifySelectionChanged()
{
    // Selection changes made while restoring are not reported one by one;
    // keepingExpansionAndSelection() reports them at most once.
    if (delegate_ && !restoring_)
        delegate_->outlineViewSelectionDidChange(this);
}

void OutlineView::notifyColumnMoved()
{
    if (delegate_)
        delegate_->outlineViewColumnDidMove(this);
}

// The top-level items, and below each expanded item its children, depth-first.
const QList<QModelIndex>& OutlineView::shownRows() const
{
    if (shownRowsValid_)
        return shownRows_;
    shownRows_.clear();
    const std::function<void(const QModelIndex&)> addChildren = [&](const QModelIndex& parent) {
        const int count = model_->rowCount(parent);
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = model_->index(row, 0, parent);
            shownRows_.append(index);
            // Only expanded items add their children. With A expanded over B and C, and D
            // collapsed after it, the rows are A, B, C, D.
            if (isExpanded(index))
                addChildren(index);
        }
    };
    addChildren(QModelIndex());
    shownRowsValid_ = true;
    return shownRows_;
}

QList<Record> OutlineView::selectedItems() const
{
    QList<Record> items;
    for (int row : selectedRowIndexes())
        items.append(*itemAtRow(row));
    return items;
}

// The expanded items below an index, each with the expanded items below it.
QList<Record> OutlineView::expandedItems(const QModelIndex& below) const
{
    QList<Record> items;
    // This walks loaded child nodes rather than asking the model, so nothing new is loaded; a
    // collapsed child ends its branch.
    for (const auto& child : model_->peekNode(below).children) {
        const QModelIndex index = model_->indexOf(*child);
        if (!isExpanded(index))
            continue;
        items.append(*child->item);
        items.append(expandedItems(index));
    }
    return items;
}

void OutlineView::expandAgain(const QModelIndex& below, const QSet<const void*>& identities)
{
    const int count = model_->rowCount(below);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = model_->index(row, 0, below);
        // Only children whose identity was expanded before are expanded again, and only their
        // children are searched deeper.
        if (!identities.contains(model_->peekNode(index).item->identity()))
            continue;
        expand(index);
        expandAgain(index, identities);
    }
}

// 1. Remember the expanded items below `below` and the selected items,
//    holding their handles so that no identity can be taken by a new record.
// 2. Change the tree.
// 3. Expand and select the remembered items that are there again, quietly.
// 4. Tell the delegate once when the selection came out different.
void OutlineView::keepingExpansionAndSelection(const QModelIndex& below, const std::function<void()>& change)
{
    const QList<Record> expanded = expandedItems(below);
    const QList<Record> selected = selectedItems();
    // While restoring_ is set, the delegate's expansion and selection calls stay silent until the
    // selection is set back.
    restoring_ = true;
    change();
    expandAgain(below, identitiesOf(expanded));
    QList<int> rows;
    for (const Record& item : selected) {
        // Rows are looked up only after expandAgain(), because a selected item inside a
        // re-expanded parent has a row only then. Items that are gone drop out.
        const int row = rowForItem(item);
        if (row >= 0)
            rows.append(row);
    }
    selectRowIndexes(rows, false);
    restoring_ = false;
    // The delegate hears once, after restoring_ is cleared, and only when the selected items
    // differ from those before the change.
    if (selectedItems() != selected)
        notifySelectionChanged();
}

void OutlineView::expandIndex(const QModelIndex& index, bool expandChildren)
{
    // A leaf is left alone, so the recursion with expandChildren stops at leaves.
    if (!model_->hasChildren(index))
        return;
    expand(index);
    // The children are asked for now rather than when the view next lays
    // itself out, so that code can find (and expand) them at once.
    const int count = model_->rowCount(index);
    if (!expandChildren)
        return;
    // Each child is expanded in turn, together with all the children below it.
    for (int row = 0; row < count; ++row)
        expandIndex(model_->index(row, 0, index), true);
}

// Children deepest first, then the item; children never loaded have no
// expanded items below them.
void OutlineView::collapseIndex(const QModelIndex& index, bool collapseChildren)
{
    if (collapseChildren)
        for (const auto& child : model_->peekNode(index).children)
            collapseIndex(model_->indexOf(*child), true);
    collapse(index);
}

void OutlineView::itemExpansionChanged(const QModelIndex& index, bool expanded)
{
    // The shown rows change with every expansion, quiet or not, so the cache is dropped before the
    // delegate check.
    shownRowsValid_ = false;
    if (!delegate_ || restoring_)
        return;
    const Record item = *model_->peekNode(index).item;
    if (expanded)
        delegate_->outlineViewItemDidExpand(this, item);
    else
        delegate_->outlineViewItemDidCollapse(this, item);
}

void OutlineView::placeTree()
{
    // An empty identifier puts the tree in column 0, and a negative index from columnIndex() is
    // clamped to 0.
    const int logical = outlineColumn_.isEmpty() ? 0 : model_->columnIndex(outlineColumn_);
    setTreePosition(qMax(0, logical));
}

// --- Drag and drop -------------------------------------------------------------

void OutlineView::registerForDraggedTypes(const QStringList& types)
{
    // Only data that carries one of these types is taken in a drag or drop; the model, the view
    // and its viewport are all switched on for dragging and dropping.
    draggedTypes_ = types;
    model_->setDragAndDrop(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

std::unique_ptr<QMimeData> OutlineView::dragDataForItems(const QList<Record>& items)
{
    OutlineViewDataSource* source = dataSource();
    auto data = std::make_unique<QMimeData>();
    // No drag data is made without items, a data source, or a source that writes them; the unused
    // data is freed with the pointer.
    if (items.isEmpty() || !source || !source->writeItems(this, items, data.get()))
        return nullptr;
    return data;
}

bool OutlineView::carriesDraggedType(const QMimeData* data) const
{
    if (!data)
        return false;
    for (const QString& type : draggedTypes_)
        if (data->hasFormat(type))
            return true;
    return false;
}

Qt::DropAction OutlineView::validateDrop(const DraggingInfo& info, const std::optional<Record>& item, int childIndex)
{
    OutlineViewDataSource* source = dataSource();
    // Data without a registered type is refused before the data source is asked.
    if (!source || !carriesDraggedType(info.pasteboard))
        return Qt::IgnoreAction;
    return source->validateDrop(this, info, item, childIndex);
}

bool OutlineView::drop(const DraggingInfo& info, const std::optional<Record>& item, int childIndex)
{
    // acceptDrop runs only after the same validation that the drag move used, which also means
    // dataSource() is not null there.
    return validateDrop(info, item, childIndex) != Qt::IgnoreAction
           && dataSource()->acceptDrop(this, info, item, childIndex);
}

// Inside the application every operation, outside it copy and link: Qt has
// no generic or private operation to offer other programs.
void OutlineView::startDrag(Qt::DropActions)
{
    std::unique_ptr<QMimeData> data = dragDataForItems(selectedItems());
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // setMimeData takes ownership of the data, hence release(); the drag itself is parented to the
    // view.
    drag->setMimeData(data.release());
    // Move is the default action when the user holds no modifier.
    drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
}

// On a row: that row is the new parent. Between rows: their parent, at that
// place. Below the rows: the top level.
std::pair<std::optional<Record>, int> OutlineView::dropTargetAt(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return {std::nullopt, -1};
    const std::optional<Record> item = model_->peekNode(index).item;
    const QRect rect = visualRect(index);
    // The edge band is a quarter of the row's height, at least 2 pixels. For a 20-pixel row, a
    // point less than 5 pixels from the top goes before the row, and one less than 5 from the
    // bottom goes after it.
    const int margin = std::max(2, rect.height() / 4);
    if (position.y() - rect.top() < margin || rect.bottom() - position.y() < margin) {
        // The top band gives the row's own place and the bottom band the next one; for row 3 under
        // its parent, that is 3 or 4.
        const int place = index.row() + (position.y() - rect.top() < margin ? 0 : 1);
        // A top-level row has no parent, so a drop between top-level rows places the item in the
        // top level.
        return {item ? parentForItem(*item) : std::nullopt, place};
    }
    return {item, -1};
}

void OutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    if (carriesDraggedType(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    const auto [item, childIndex] = dropTargetAt(event->position().toPoint());
    // source() is non-null only for a drag that started in this application, which gives
    // DraggingInfo its second field.
    const Qt::DropAction action =
        validateDrop(DraggingInfo{event->mimeData(), event->source() != nullptr}, item, childIndex);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void OutlineView::dropEvent(QDropEvent* event)
{
    const auto [item, childIndex] = dropTargetAt(event->position().toPoint());
    // Both the drop target and the validation are worked out again at the drop point, rather than
    // carried over from the last move.
    if (drop(DraggingInfo{event->mimeData(), event->source() != nullptr}, item, childIndex))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace platform
