/*
 * Reads nested arrays of outline rows with checks on types and bounds, and expands or collapses an
 * outline's top rows.
 */
#include "accounts/RecordRows.h"

#include "platform/ui/OutlineView.h"

namespace RecordRows {

Array arrayOf(const Record& row, const QString& key)
{
    const Value value = row.objectForKey(key);
    return value.isArray() ? value.array() : Array();
}

Array childrenOf(const std::optional<Record>& item, const Array& topRows, const QString& key)
{
    return item ? arrayOf(*item, key) : topRows;
}

Record recordAt(const Array& rows, int index)
{
    // A negative or too-large index, or an entry that is no record, gives an empty Record instead
    // of failing.
    return index >= 0 && index < rows.count() && rows.at(index).isRecord() ? rows.recordAt(index) : Record();
}

int indexOfRow(const Array& rows, const QString& key, const QString& value)
{
    for (int index = 0; index < rows.count(); ++index)
        if (rows.at(index).isRecord() && rows.recordAt(index).text(key) == value)
            return index;
    return -1;
}

void expandOrCollapseAll(platform::OutlineView* outlineView, const Array& topRows, bool expand)
{
    for (const Value& row : topRows) {
        const Record item = row.record();
        if (!expand) {
            // Collapsing passes true so that the children fold as well.
            outlineView->collapseItem(item, true);
            continue;
        }
        if (outlineView->isItemExpanded(item))
            outlineView->collapseItem(item);
        outlineView->expandItem(item, true);
    }
}

} // namespace RecordRows
