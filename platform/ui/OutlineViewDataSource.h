#pragma once

#include "datakit/Value.h"
#include "platform/ui/SortDescriptor.h"

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

class QMimeData;

namespace platform {

class OutlineView;

// A drag as a drop target sees it: the dragged data, and whether the drag
// started in this application (a drag from another program has no source here).
struct DraggingInfo {
    const QMimeData* pasteboard = nullptr;
    bool fromThisApplication = false;
};

// What an outline view shows: a tree of records. The root has no item
// (std::nullopt); every other item is a record, and the record handle is its
// identity: the view keeps the handles it was given and finds them again by
// identity (expansion and selection survive a reload when the data source
// gives the same records again). An item's children are asked for once, when
// the view first needs them, and again on reloadData() or reloadItem().
class OutlineViewDataSource {
public:
    virtual ~OutlineViewDataSource() = default;

    virtual int numberOfChildrenOfItem(OutlineView* outlineView, const std::optional<Record>& item) = 0;
    virtual Record child(OutlineView* outlineView, int index, const std::optional<Record>& item) = 0;
    virtual bool isItemExpandable(OutlineView* outlineView, const Record& item) = 0;
    virtual Value objectValueForTableColumn(OutlineView* outlineView, const QString& identifier, const Record& item) = 0;
    // The user edited a cell (see TableViewDataSource::setObjectValue).
    virtual void setObjectValue(OutlineView* outlineView, const Value& value, const QString& identifier,
                                const Record& item)
    {
    }
    // See TableViewDataSource::sortDescriptorsDidChange.
    virtual void sortDescriptorsDidChange(OutlineView* outlineView, const QList<SortDescriptor>& oldDescriptors) {}

    // --- Drag and drop (only for a view registered for dragged types) ------
    // The user starts dragging the items: put them on the pasteboard and
    // return true, or return false and no drag starts.
    virtual bool writeItems(OutlineView* outlineView, const QList<Record>& items, QMimeData* pasteboard)
    {
        return false;
    }
    // The operation a drop would have with `item` as the new parent (none:
    // the top level); childIndex is the place among its children, -1 for
    // "on the item". Qt::IgnoreAction refuses the drop.
    virtual Qt::DropAction validateDrop(OutlineView* outlineView, const DraggingInfo& info,
                                        const std::optional<Record>& item, int childIndex)
    {
        return Qt::IgnoreAction;
    }
    // Takes a drop that validateDrop() allowed; whether it was taken.
    virtual bool acceptDrop(OutlineView* outlineView, const DraggingInfo& info, const std::optional<Record>& item,
                            int childIndex)
    {
        return false;
    }
};

} // namespace platform
