#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

#include <optional>

namespace platform {
class OutlineView;
}

// Small helpers over the rows of the account windows' outlines.
namespace RecordRows {

// The array under a key; an empty one when there is none.
Array arrayOf(const Record& row, const QString& key);
// The rows an outline shows under an item: the top rows for the root (no
// item), else the item's array under the key.
Array childrenOf(const std::optional<Record>& item, const Array& topRows, const QString& key);
// The record at an index of the rows; an empty record outside them.
Record recordAt(const Array& rows, int index);
// The index of the first row whose key holds the text, -1 when none does.
int indexOfRow(const Array& rows, const QString& key, const QString& value);
// Expands every top-level row with all its children (collapsing an expanded
// one first, so that every level opens), or collapses every one with its
// children.
void expandOrCollapseAll(platform::OutlineView* outlineView, const Array& topRows, bool expand);

} // namespace RecordRows
