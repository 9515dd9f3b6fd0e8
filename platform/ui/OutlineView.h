#pragma once

#include "platform/ui/TabularItemView.h"

#include <QSet>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace platform {

class OutlineViewDataSource;
struct DraggingInfo;
class OutlineViewDelegate;
class OutlineViewModel;

// A tree of records in rows and columns driven by a data source (see
// TabularView for the columns, the window-file properties, sorting,
// selection and the double action). Rows are the lines shown: the top-level
// items and the children of expanded items. One column shows the tree (the
// outline column): by default the first declared, or the one named by the
// window-file property "outlineColumn" (string identifier).
//
// Items are identified by their record handle: after reloadData() the items
// the data source gives again keep their expansion and selection.
// The data source and the delegate are not owned; they must outlive the view
// or be unset first.
class OutlineView : public TabularItemView<QTreeView> {
    Q_OBJECT

public:
    static constexpr const char* outlineColumnProperty = "outlineColumn";

    explicit OutlineView(QWidget* parent = nullptr);
    ~OutlineView() override;

    OutlineViewDataSource* dataSource() const;
    // Also reloads.
    void setDataSource(OutlineViewDataSource* dataSource);
    OutlineViewDelegate* delegate() const { return delegate_; }
    void setDelegate(OutlineViewDelegate* delegate) { delegate_ = delegate; }

    void reloadData() override;
    // Redraws the item; with its children, asks for them again (expanded
    // children that come again stay expanded).
    void reloadItem(const Record& item, bool reloadChildren = false);

    int numberOfRows() const override;
    Value objectValue(const QString& identifier, int row) const override;
    int levelForRow(int row) const override;
    QString outlineTableColumn() const override;
    void setOutlineTableColumn(const QString& identifier);

    std::optional<Record> itemAtRow(int row) const;
    // -1 when the item is not shown.
    int rowForItem(const Record& item) const;
    // -1 when the item is not known to the view.
    int levelForItem(const Record& item) const;
    // None for a top-level or unknown item.
    std::optional<Record> parentForItem(const Record& item) const;
    bool isItemExpanded(const Record& item) const;
    // Whether every level is shown: there is an expandable item, and every
    // expandable item is expanded down to the last level. Asks the data
    // source only for children it has given already.
    bool showsEveryLevel() const;
    // Every expandable item below is expanded too when asked; the delegate
    // hears of each item that expands or collapses.
    void expandItem(const Record& item, bool expandChildren = false);
    void collapseItem(const Record& item, bool collapseChildren = false);

    // --- Drag and drop -------------------------------------------------------
    // Lets the user drag rows (the data source decides whether a drag starts)
    // and drop data of these MIME types on the view (the data source decides
    // what a drop does). Inside the application a drag offers every
    // operation; outside it copy and link.
    void registerForDraggedTypes(const QStringList& types);
    QStringList registeredDraggedTypes() const { return draggedTypes_; }
    // The data a drag of the items carries, as the view makes it when the
    // user starts one; none when the data source starts no drag.
    std::unique_ptr<QMimeData> dragDataForItems(const QList<Record>& items);
    // A drop with `item` as the new parent (none: the top level), as the
    // view handles one: refused unless the data carries a registered type
    // and the data source validates it, then handed to the data source.
    // Whether the drop was taken.
    Qt::DropAction validateDrop(const DraggingInfo& info, const std::optional<Record>& item, int childIndex = -1);
    bool drop(const DraggingInfo& info, const std::optional<Record>& item, int childIndex = -1);

protected:
    bool event(QEvent* event) override;

    QModelIndex indexForRow(int row, int column) const override;
    // Every item at every level, expanded or not.
    void forEachCellOfColumn(int logical,
                             const std::function<void(const QModelIndex&, int indent)>& visit) const override;
    int rowForIndex(const QModelIndex& index) const override;
    void notifySortDescriptorsChanged(const QList<SortDescriptor>& oldDescriptors) override;
    bool delegateAllowsEditing(const QString& identifier, const QModelIndex& index) override;
    void notifySelectionChanged() override;
    void notifyColumnMoved() override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const QList<QModelIndex>& shownRows() const;
    QList<Record> selectedItems() const;
    QList<Record> expandedItems(const QModelIndex& below) const;
    void expandAgain(const QModelIndex& below, const QSet<const void*>& identities);
    void keepingExpansionAndSelection(const QModelIndex& below, const std::function<void()>& change);
    void expandIndex(const QModelIndex& index, bool expandChildren);
    void collapseIndex(const QModelIndex& index, bool collapseChildren);
    void itemExpansionChanged(const QModelIndex& index, bool expanded);
    void placeTree();
    // The new parent and the place among its children of a drop at a point.
    std::pair<std::optional<Record>, int> dropTargetAt(const QPoint& position) const;
    bool carriesDraggedType(const QMimeData* data) const;

    OutlineViewModel* model_;
    OutlineViewDelegate* delegate_ = nullptr;
    QString outlineColumn_;
    // The rows shown, worked out again after any change of the tree.
    mutable QList<QModelIndex> shownRows_;
    mutable bool shownRowsValid_ = false;
    // While reloading: expansion and selection come back without telling
    // the delegate.
    bool restoring_ = false;
    QStringList draggedTypes_;
};

} // namespace platform
