#pragma once

#include "platform/core/KeyedObject.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// Writes keyed archives: binary property lists of the shape
//   { $version = 100000, $archiver = "NSKeyedArchiver",
//     $top = { key = UID, ... }, $objects = [ "$null", ... ] }
// where every object but the inline numbers sits in $objects and is referred
// to by its index (a UID); dictionaries are { NS.keys, NS.objects, $class },
// arrays { NS.objects, $class }, keyed objects their keyed values and $class,
// and each $class refers to a class dictionary { $classname, $classes }.
//
// The values written are those of KeyedObject. A value of any other type is a
// programming error: it is logged and written as "$null".
class KeyedArchiver {
public:
    // The top level, as written between creating an archiver and finishEncoding.
    void encodeObject(const QVariant& object, const QString& key) { top_.encodeObject(object, key); }
    void encodeInt(qint64 value, const QString& key) { top_.encodeInt(value, key); }
    void encodeBool(bool value, const QString& key) { top_.encodeBool(value, key); }
    void encodeDouble(double value, const QString& key) { top_.encodeDouble(value, key); }

    // The archive's bytes.
    QByteArray finishEncoding() const;

    // An archive whose top level holds the object under the key "root".
    static QByteArray archivedDataWithRootObject(const QVariant& rootObject);

private:
    KeyedObject top_;
};

} // namespace platform
