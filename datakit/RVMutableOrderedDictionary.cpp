/*
 * Implements the ordered record and the Array list as handles to one container held in a
 * std::shared_ptr, so every copy of a handle reaches the same keys and values. Lookups go through
 * indexOfKey, a linear scan of the key list that the writers and readers share. The writers keep
 * the two parallel lists the same length by changing both at one index. clone copies the
 * container, deepCopy then rebuilds nested records and arrays through deepCopyOf, and the
 * description methods build an indented text form recursively through Value.
 */
#include "datakit/RVMutableOrderedDictionary.h"

#include "datakit/Value.h"
#include "platform/core/Log.h"

#include <algorithm>

// Keys and values stand in two parallel lists: keys[i] holds values[i]. A
// record has a few dozen keys at most, so a linear search beats a hash, and
// rows of one query share one key list until one of them changes its keys.
struct RVMutableOrderedDictionary::Data {
    // Each change touches keys and values at the same index, so keys.size() is the entry count,
    // and count() reads only this list.
    QStringList keys;
    QList<Value> values;
};

namespace {

// Four blanks per level, with a negative level treated as zero: indent 2 gives eight blanks,
// indent -1 gives none.
QString indentText(int indent)
{
    return QString(4 * qMax(indent, 0), QLatin1Char(' '));
}

// Records and arrays are handles, so copying the Value alone would still share them. Only they are
// rebuilt, through their own deepCopy; any other value is returned as it is.
Value deepCopyOf(const Value& value)
{
    if (value.isRecord())
        return value.record().deepCopy();
    if (value.isArray())
        return value.array().deepCopy();
    return value;
}

} // namespace

// Always allocates a fresh container, so data_ can be dereferenced everywhere without a check.
RVMutableOrderedDictionary::RVMutableOrderedDictionary() : data_(std::make_shared<Data>()) {}

RVMutableOrderedDictionary::RVMutableOrderedDictionary(qsizetype capacity) : RVMutableOrderedDictionary()
{
    data_->keys.reserve(capacity);
    data_->values.reserve(capacity);
}

RVMutableOrderedDictionary::RVMutableOrderedDictionary(std::initializer_list<std::pair<QString, Value>> entries)
    : RVMutableOrderedDictionary(qsizetype(entries.size()))
{
    // Entries go through setObject, so a repeated key keeps its first place and takes the last
    // value, and an entry holding no value is logged and dropped.
    for (const auto& [key, value] : entries)
        setObject(value, key);
}

RVMutableOrderedDictionary RVMutableOrderedDictionary::withDistinctKeys(const QStringList& keys,
                                                                      QList<Value>&& values)
{
    RVMutableOrderedDictionary record;
    // Assigning the QStringList shares the caller's list by Qt's implicit sharing until either
    // side changes it. Nothing checks that the keys are distinct or that values has the same
    // length, so the caller must guarantee both.
    record.data_->keys = keys;
    record.data_->values = std::move(values);
    return record;
}

qsizetype RVMutableOrderedDictionary::indexOfKey(const QString& key) const
{
    const QStringList& keys = data_->keys;
    // Scans in key order and returns the first match, or -1; while keys stay distinct the first
    // match is the only one.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys.at(i) == key)
            return i;
    }
    return -1;
}

void RVMutableOrderedDictionary::setObject(const Value& value, const QString& key)
{
    // A no-value Value is refused so that every key keeps holding a value; the record is left
    // unchanged.
    if (value.isNone()) {
        platform::log(QStringLiteral("RVMutableOrderedDictionary setObject:forKey: no value for key %1").arg(key));
        return;
    }
    const qsizetype index = indexOfKey(key);
    // An existing key is overwritten in place and keeps its position in the order.
    if (index >= 0) {
        data_->values[index] = value;
        return;
    }
    data_->keys.append(key);
    data_->values.append(value);
}

void RVMutableOrderedDictionary::removeObjectForKey(const QString& key)
{
    const qsizetype index = indexOfKey(key);
    if (index < 0)
        return;
    data_->keys.removeAt(index);
    data_->values.removeAt(index);
}

void RVMutableOrderedDictionary::insertObject(const Value& value, const QString& key, qsizetype index)
{
    if (value.isNone()) {
        platform::log(QStringLiteral("RVMutableOrderedDictionary insertObject:forKey:atIndex: no value for key %1").arg(key));
        return;
    }
    // Removing first means the clamp below sees the count without the old entry. With keys a, b,
    // c, inserting b at 3 removes b, so count becomes 2, the index clamps to 2, and the order is
    // a, c, b.
    removeObjectForKey(key);
    // An index out of range is clamped rather than refused: -1 inserts at the front, and anything
    // past the end appends.
    index = qBound(qsizetype(0), index, count());
    data_->keys.insert(index, key);
    data_->values.insert(index, value);
}

void RVMutableOrderedDictionary::removeAllObjects()
{
    data_->keys.clear();
    data_->values.clear();
}

qsizetype RVMutableOrderedDictionary::count() const
{
    return data_->keys.size();
}

bool RVMutableOrderedDictionary::contains(const QString& key) const
{
    return indexOfKey(key) >= 0;
}

Value RVMutableOrderedDictionary::objectForKey(const QString& key) const
{
    const qsizetype index = indexOfKey(key);
    return index >= 0 ? data_->values.at(index) : Value();
}

QString RVMutableOrderedDictionary::text(const QString& key) const
{
    const Value value = objectForKey(key);
    // Only the null marker is mapped to the empty text here; every other value goes through
    // toString.
    return value.isNull() ? QString() : value.toString();
}

Decimal RVMutableOrderedDictionary::decimal(const QString& key) const
{
    const Decimal value = objectForKey(key).toDecimal();
    // A not-a-number result, from unreadable text or a non-number value, is replaced by the
    // default Decimal.
    return value.isNaN() ? Decimal() : value;
}

const QString& RVMutableOrderedDictionary::keyAtIndex(qsizetype index) const
{
    return data_->keys.at(index);
}

const Value& RVMutableOrderedDictionary::valueAtIndex(qsizetype index) const
{
    return data_->values.at(index);
}

QStringList RVMutableOrderedDictionary::allKeys() const
{
    return data_->keys;
}

QStringList RVMutableOrderedDictionary::reverseKeyEnumerator() const
{
    // Copies the key list before reversing, so the record's own order is untouched.
    QStringList keys = data_->keys;
    std::reverse(keys.begin(), keys.end());
    return keys;
}

QList<Value> RVMutableOrderedDictionary::allValues() const
{
    return data_->values;
}

QStringList RVMutableOrderedDictionary::allDataTypes() const
{
    QStringList kinds;
    kinds.reserve(count());
    for (const Value& value : data_->values)
        kinds.append(value.kindName());
    return kinds;
}

RVMutableOrderedDictionary RVMutableOrderedDictionary::clone() const
{
    RVMutableOrderedDictionary copy;
    *copy.data_ = *data_;
    return copy;
}

RVMutableOrderedDictionary RVMutableOrderedDictionary::deepCopy() const
{
    RVMutableOrderedDictionary copy = clone();
    for (Value& value : copy.data_->values)
        value = deepCopyOf(value);
    return copy;
}

QString RVMutableOrderedDictionary::descriptionWithLocale(const QLocale& locale, int indent) const
{
    const QString prefix = indentText(indent);
    QString text = prefix + QStringLiteral("{\n");
    for (qsizetype i = 0; i < count(); ++i) {
        text += prefix + QStringLiteral("    ") + keyAtIndex(i) + QStringLiteral(" = ")
                + valueAtIndex(i).descriptionWithLocale(locale, indent) + QStringLiteral(";\n");
    }
    return text + prefix + QStringLiteral("}\n");
}

bool RVMutableOrderedDictionary::isEqualToDictionary(const RVMutableOrderedDictionary& other) const
{
    // Two handles of one container are equal without comparing. Otherwise the keys must match in
    // order and the values pairwise, so the same pairs in another order are unequal.
    return data_ == other.data_ || (data_->keys == other.data_->keys && data_->values == other.data_->values);
}

QStringList::const_iterator RVMutableOrderedDictionary::begin() const
{
    // These iterate the shared key list; setting, inserting or removing a key on any handle during
    // a loop can invalidate them.
    return data_->keys.cbegin();
}

QStringList::const_iterator RVMutableOrderedDictionary::end() const
{
    return data_->keys.cend();
}

// --- Array -------------------------------------------------------------------

Array::Array() : data_(std::make_shared<QList<Value>>()) {}

Array::Array(std::initializer_list<Value> values) : data_(std::make_shared<QList<Value>>(values)) {}

Array::Array(QList<Value> values) : data_(std::make_shared<QList<Value>>(std::move(values))) {}

qsizetype Array::count() const
{
    return data_->size();
}

const Value& Array::at(qsizetype index) const
{
    return data_->at(index);
}

Value& Array::operator[](qsizetype index)
{
    return (*data_)[index];
}

Record Array::recordAt(qsizetype index) const
{
    return data_->at(index).record();
}

void Array::append(const Value& value)
{
    data_->append(value);
}

void Array::insert(qsizetype index, const Value& value)
{
    data_->insert(index, value);
}

void Array::replace(qsizetype index, const Value& value)
{
    data_->replace(index, value);
}

void Array::removeAt(qsizetype index)
{
    data_->removeAt(index);
}

void Array::clear()
{
    data_->clear();
}

QList<Value>& Array::list()
{
    // Hands out the shared list itself, so sorting it changes the list seen through every handle.
    return *data_;
}

const QList<Value>& Array::list() const
{
    return *data_;
}

Array::iterator Array::begin()
{
    return data_->begin();
}

Array::iterator Array::end()
{
    return data_->end();
}

Array::const_iterator Array::begin() const
{
    return data_->cbegin();
}

Array::const_iterator Array::end() const
{
    return data_->cend();
}

Array Array::clone() const
{
    // Builds a new container from a copy of the list: appending to the clone leaves the original
    // alone, while nested records and arrays stay shared.
    return Array(*data_);
}

Array Array::deepCopy() const
{
    Array copy = clone();
    for (Value& value : copy.list())
        value = deepCopyOf(value);
    return copy;
}

QString Array::descriptionWithLocale(const QLocale& locale, int indent) const
{
    const QString prefix = indentText(indent);
    QString text = prefix + QStringLiteral("(\n");
    for (qsizetype i = 0; i < count(); ++i) {
        // Each item is described one level deeper and followed by a comma except the last. The
        // closing parenthesis has no trailing newline, unlike a record's closing brace.
        text += prefix + QStringLiteral("    ") + at(i).descriptionWithLocale(locale, indent + 1)
                + (i + 1 < count() ? QStringLiteral(",\n") : QStringLiteral("\n"));
    }
    return text + prefix + QStringLiteral(")");
}
