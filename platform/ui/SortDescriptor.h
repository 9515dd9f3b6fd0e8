#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <QList>
#include <QString>

namespace platform {

// One key of a sort: a record key and its direction. A list of them sorts by
// the first, then by the next among equals, and so on.
struct SortDescriptor {
    QString key;
    bool ascending = true;
    friend bool operator==(const SortDescriptor&, const SortDescriptor&) = default;

    // -1, 0 or 1 for two values, in ascending order: no value and the null
    // marker first, then numbers by value (integers and decimals alike),
    // texts in the user's language without regard to case (Collation),
    // dates by the instant, bytes;
    // values of different kinds in that order of kinds. Records and arrays
    // are all equal.
    static int compareValues(const Value& a, const Value& b);
    // -1, 0 or 1 for two records under the descriptors.
    static int compareRecords(const Record& a, const Record& b, const QList<SortDescriptor>& descriptors);
    // Sorts the records of the array in place, keeping the order of equals;
    // an item that is no record counts as an empty record.
    static void sortArray(Array& array, const QList<SortDescriptor>& descriptors);
    // Sorts a tree at every level, as sortArray sorts the rows: the rows
    // and, below each row, the array of its children under `childrenKey`
    // (a row without one has no children). A row met again below itself is
    // not walked twice.
    static void sortTree(Array& rows, const QString& childrenKey, const QList<SortDescriptor>& descriptors);
};

} // namespace platform
