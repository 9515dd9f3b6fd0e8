#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace platform {

// An object as a keyed coder writes it: its class names and its keyed values,
// in the order they were written. The top level of a keyed archive is one too
// (without class names).
//
// Values are property-list trees (QVariantMap, QVariantList, QString, qint64,
// bool, double, QByteArray) or nested keyed objects. In the archive integers,
// booleans and reals stand inline in the object, everything else in the
// archive's object table; a null QVariant is written as "$null" and reads back
// as absent.
class KeyedObject {
public:
    KeyedObject() = default;
    // classes: the object's class first, then its bases up to the root class,
    // e.g. {"RVDecimalNumberFormatter", "NSNumberFormatter", "NSFormatter", "NSObject"}.
    explicit KeyedObject(QStringList classes) : classes_(std::move(classes)) {}

    const QStringList& classes() const { return classes_; }
    // The object's own class name; empty when it has none.
    QString className() const { return classes_.value(0); }
    const QList<std::pair<QString, QVariant>>& values() const { return values_; }

    // Writing: a key written again replaces its value in place.
    void encodeObject(const QVariant& object, const QString& key);
    void encodeInt(qint64 value, const QString& key);
    void encodeBool(bool value, const QString& key);
    void encodeDouble(double value, const QString& key);

    // Reading: a missing key, "$null" or a value of another kind reads as a null
    // QVariant, 0, NO or 0.0. Integers, booleans and reals read as one another.
    bool containsValue(const QString& key) const;
    QVariant decodeObject(const QString& key) const;
    qint64 decodeInt(const QString& key, bool* ok = nullptr) const;
    bool decodeBool(const QString& key) const;
    double decodeDouble(const QString& key) const;

    friend bool operator==(const KeyedObject&, const KeyedObject&) = default;

private:
    QStringList classes_;
    QList<std::pair<QString, QVariant>> values_;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::KeyedObject)
