/*
 * Gives values, records and trees of records one ascending order. compareValues first ranks the
 * two kinds and compares within a kind only when the ranks match. compareRecords applies the
 * descriptors in turn and stops at the first that tells the records apart. sortArray stable-sorts
 * an array's list in place with it, and sortTree runs sortArray on every level it reaches through
 * the children key.
 */
#include "platform/ui/SortDescriptor.h"

#include "platform/core/Collation.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace platform {

namespace {

// The kinds in the order they sort among each other.
int kindRank(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::None:
    case Value::Kind::Null:
        return 0;
    case Value::Kind::Integer:
    case Value::Kind::Unsigned:
    case Value::Kind::Decimal:
        return 1;
    case Value::Kind::Text:
        return 2;
    case Value::Kind::Date:
        return 3;
    case Value::Kind::Data:
        return 4;
    case Value::Kind::Record:
    case Value::Kind::Array:
        return 5;
    }
    // A kind outside the listed ones ranks with records and arrays, last of all.
    return 5;
}

template <typename T>
int threeWay(const T& a, const T& b)
{
    // Needs only operator< on T: threeWay(1, 3) is -1, threeWay(3, 3) is 0 and threeWay(5, 3) is
    // 1.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int SortDescriptor::compareValues(const Value& a, const Value& b)
{
    const int rankA = kindRank(a);
    const int rankB = kindRank(b);
    if (rankA != rankB)
        return threeWay(rankA, rankB);
    switch (rankA) {
    case 1:
        // Both sides are converted to decimals, so an integer, an unsigned and a decimal of the
        // same value compare by value alone.
        return a.toDecimal().compare(b.toDecimal());
    case 2:
        return Collation::compare(a.text(), b.text());
    case 3:
        return threeWay(a.date(), b.date());
    case 4:
        return threeWay(a.data(), b.data());
    default:
        // Rank 0 (no value, null) and rank 5 (records, arrays) leave two values of one rank equal.
        return 0;
    }
}

int SortDescriptor::compareRecords(const Record& a, const Record& b, const QList<SortDescriptor>& descriptors)
{
    for (const SortDescriptor& descriptor : descriptors) {
        const int order = compareValues(a.objectForKey(descriptor.key), b.objectForKey(descriptor.key));
        if (order != 0)
            return descriptor.ascending ? order : -order;
    }
    return 0;
}

void SortDescriptor::sortArray(Array& array, const QList<SortDescriptor>& descriptors)
{
    // With no descriptors the array keeps its order as it is.
    if (descriptors.isEmpty())
        return;
    QList<Value>& items = array.list();
    // Stable, so records equal under every descriptor keep their former order; the comparator is
    // strict because only a negative result counts as less.
    std::stable_sort(items.begin(), items.end(), [&](const Value& a, const Value& b) {
        return compareRecords(a.record(), b.record(), descriptors) < 0;
    });
}

void SortDescriptor::sortTree(Array& rows, const QString& childrenKey,
                              const QList<SortDescriptor>& descriptors)
{
    if (descriptors.isEmpty())
        return;
    QSet<const void*> walked;
    // Held in a std::function so that the lambda can call itself for the level below.
    const std::function<void(Array&)> sortLevel = [&](Array& level) {
        sortArray(level, descriptors);
        for (const Value& row : level) {
            // Records are remembered by identity, so a record reached twice, even below itself, is
            // walked once and the recursion ends.
            if (!row.isRecord() || walked.contains(row.record().identity()))
                continue;
            walked.insert(row.record().identity());
            const Value children = row.record().objectForKey(childrenKey);
            if (children.isArray()) {
                Array below = children.array();
                sortLevel(below);
            }
        }
    };
    sortLevel(rows);
}

} // namespace platform
