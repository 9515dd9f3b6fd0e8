#pragma once

#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

class Decimal;
class Value;

// A record: a mutable dictionary from column name to Value whose keys keep the
// order in which they were first set (a query's column order).
//
// Handle semantics: a RVMutableOrderedDictionary is a reference-counted handle
// to a shared container. Copying the handle shares the container (a change
// through one copy is seen through all); clone() makes a new container with
// the same keys and (shared) values, deepCopy() also copies nested records and
// arrays. Take clone() wherever a copy is meant (a backup for change detection,
// a notification payload). A default-constructed record is a new empty
// container, never a null handle; operations that may give "no record" return
// std::optional<Record>.
//
// Invariant: every key stands once, in the order of first setting; a key never
// holds the "no value" Value (setting one is refused and logged).
//
// A record serves one thread at a time; a background job takes a deepCopy().
// Iterating (range-for) visits the keys in order; changing the record while
// iterating over it invalidates the iteration.
class RVMutableOrderedDictionary {
public:
    RVMutableOrderedDictionary();
    // The capacity is a hint for the key and value storage.
    explicit RVMutableOrderedDictionary(qsizetype capacity);
    // Keys set in the order given: Record{{"code", "1000"}, {"level", 1}}.
    RVMutableOrderedDictionary(std::initializer_list<std::pair<QString, Value>> entries);
    static RVMutableOrderedDictionary dictionary() { return RVMutableOrderedDictionary(); }
    static RVMutableOrderedDictionary dictionaryWithCapacity(qsizetype capacity)
    {
        return RVMutableOrderedDictionary(capacity);
    }
    // A record whose keys are `keys` (distinct, as given) holding `values`.
    // The key list is shared with the caller's, so rows of one query cost no
    // key copies.
    static RVMutableOrderedDictionary withDistinctKeys(const QStringList& keys, QList<Value>&& values);

    // A new key goes to the end of the order; an existing key keeps its place.
    void setObject(const Value& value, const QString& key);
    // Removes the key and its place; an absent key is ignored.
    void removeObjectForKey(const QString& key);
    // Puts the key at `index` (0 <= index <= count()) and sets its value; a key
    // already present first loses its old place.
    void insertObject(const Value& value, const QString& key, qsizetype index);
    void removeAllObjects();

    qsizetype count() const;
    bool isEmpty() const { return count() == 0; }
    bool contains(const QString& key) const;
    // The value, or the "no value" Value when the key is absent.
    Value objectForKey(const QString& key) const;
    // The value as text (Value::toString: a text as it is, a number in plain
    // digits); empty when the key is absent or holds the null marker.
    QString text(const QString& key) const;
    // The value as a decimal (Value::toDecimal: a number exactly, a text read
    // as a number); zero when the key is absent or the value is not a number,
    // so that a sum over rows never turns into not-a-number.
    Decimal decimal(const QString& key) const;
    // Requires 0 <= index < count().
    const QString& keyAtIndex(qsizetype index) const;
    const Value& valueAtIndex(qsizetype index) const;

    // Keys in order (a copy), the same last first, and the values in key order.
    QStringList allKeys() const;
    QStringList keyEnumerator() const { return allKeys(); }
    QStringList reverseKeyEnumerator() const;
    QList<Value> allValues() const;
    // The kind name of each value in key order (Value::kindName()).
    QStringList allDataTypes() const;

    RVMutableOrderedDictionary clone() const;
    RVMutableOrderedDictionary deepCopy() const;

    // The text form: "{\n", one "    key = value;\n" per key, "}\n", each line
    // preceded by four blanks per indent level.
    QString descriptionWithLocale(const QLocale& locale, int indent) const;
    QString description() const { return descriptionWithLocale(QLocale(), 0); }

    // Same keys in the same order holding equal values (Value::operator==).
    bool isEqualToDictionary(const RVMutableOrderedDictionary& other) const;
    // Identity: two handles of one container. This is what an outline item
    // compares with.
    friend bool operator==(const RVMutableOrderedDictionary& a, const RVMutableOrderedDictionary& b)
    {
        return a.data_ == b.data_;
    }
    friend bool operator!=(const RVMutableOrderedDictionary& a, const RVMutableOrderedDictionary& b)
    {
        return a.data_ != b.data_;
    }
    const void* identity() const { return data_.get(); }

    // Range-for over the keys in order.
    QStringList::const_iterator begin() const;
    QStringList::const_iterator end() const;

private:
    struct Data;
    qsizetype indexOfKey(const QString& key) const;
    std::shared_ptr<Data> data_;
};

using Record = RVMutableOrderedDictionary;

// A mutable list of Values with the same handle semantics as a record:
// copying shares, clone() copies the list (values shared), deepCopy() also
// copies nested records and arrays. Default-constructed: a new empty list.
class Array {
public:
    using iterator = QList<Value>::iterator;
    using const_iterator = QList<Value>::const_iterator;

    Array();
    Array(std::initializer_list<Value> values);
    explicit Array(QList<Value> values);

    qsizetype count() const;
    qsizetype size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    // Require 0 <= index < count().
    const Value& at(qsizetype index) const;
    Value& operator[](qsizetype index);
    // The record at `index`; a new empty record when that item is no record.
    Record recordAt(qsizetype index) const;
    const Value& first() const { return at(0); }
    const Value& last() const { return at(count() - 1); }

    void append(const Value& value);
    void insert(qsizetype index, const Value& value);
    void replace(qsizetype index, const Value& value);
    void removeAt(qsizetype index);
    void clear();

    // The list itself, for algorithms (sorting, searching).
    QList<Value>& list();
    const QList<Value>& list() const;

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    Array clone() const;
    Array deepCopy() const;

    QString descriptionWithLocale(const QLocale& locale, int indent) const;

    // Identity, as for records.
    friend bool operator==(const Array& a, const Array& b) { return a.data_ == b.data_; }
    friend bool operator!=(const Array& a, const Array& b) { return a.data_ != b.data_; }
    const void* identity() const { return data_.get(); }

private:
    std::shared_ptr<QList<Value>> data_;
};

Q_DECLARE_METATYPE(RVMutableOrderedDictionary)
Q_DECLARE_METATYPE(Array)

#include "datakit/Value.h"
