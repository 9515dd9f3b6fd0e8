#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

namespace platform {

class OutlineView;

// Hears what the user does with an outline view and decides about editing.
class OutlineViewDelegate {
public:
    virtual ~OutlineViewDelegate() = default;

    virtual void outlineViewSelectionDidChange(OutlineView* outlineView) {}
    virtual bool shouldEditTableColumn(OutlineView* outlineView, const QString& identifier, const Record& item)
    {
        return true;
    }
    // An item was expanded or collapsed, by the user or by code (once per item).
    virtual void outlineViewItemDidExpand(OutlineView* outlineView, const Record& item) {}
    virtual void outlineViewItemDidCollapse(OutlineView* outlineView, const Record& item) {}
    virtual void outlineViewColumnDidMove(OutlineView* outlineView) {}
};

} // namespace platform
