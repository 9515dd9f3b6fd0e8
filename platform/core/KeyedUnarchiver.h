#pragma once

#include "platform/core/KeyedObject.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// Reads keyed archives (see KeyedArchiver), also those written by the system's
// earlier versions on their original platform. The whole archive is read and
// checked at once:
// - damaged input is refused: bytes that are not a binary property list, a
//   list without $top and $objects, a reference (UID) outside $objects, an
//   object that contains itself, key and value lists of unequal length;
// - objects are recognised by their shape, not their class name: NS.keys with
//   NS.objects is a dictionary (QVariantMap), NS.objects alone an array
//   (QVariantList), NS.string a string, NS.bytes data; any other object with a
//   $class is a KeyedObject carrying its class names and keyed values;
// - "$null" reads as absent: a dictionary entry, array element or keyed value
//   that refers to it is left out.
class KeyedUnarchiver {
public:
    explicit KeyedUnarchiver(const QByteArray& data);

    bool isValid() const { return valid_; }
    // Why the archive was refused; empty when it was not.
    QString errorString() const { return error_; }

    // The top level of the archive (empty when refused).
    const KeyedObject& topLevel() const { return top_; }
    bool containsValue(const QString& key) const { return top_.containsValue(key); }
    QVariant decodeObject(const QString& key) const { return top_.decodeObject(key); }
    qint64 decodeInt(const QString& key) const { return top_.decodeInt(key); }
    bool decodeBool(const QString& key) const { return top_.decodeBool(key); }
    double decodeDouble(const QString& key) const { return top_.decodeDouble(key); }

    // The object under "root": a null QVariant when the archive is refused or
    // has none (error, when given, then says why).
    static QVariant unarchiveObjectWithData(const QByteArray& data, QString* error = nullptr);

private:
    KeyedObject top_;
    bool valid_ = false;
    QString error_;
};

} // namespace platform
