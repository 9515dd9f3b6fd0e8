#pragma once

#include "datakit/Value.h"
#include "platform/ui/SortDescriptor.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform {

class OutlineView;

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
};

} // namespace platform
