/*
 * Keeps a keyed object as a list of key/value pairs in write order, searched linearly by key. The
 * typed encode methods wrap their value in a QVariant and all go through encodeObject. The typed
 * decode methods all read through decodeObject and accept any value that isPropertyListNumber
 * admits, returning zero values otherwise.
 */
#include "platform/core/KeyedObject.h"

#include "platform/core/PropertyListNumber.h"

namespace platform {

void KeyedObject::encodeObject(const QVariant& object, const QString& key)
{
    // Replacing in place keeps a key's first position: writing a, b, then a again leaves the order
    // a, b.
    for (auto& [name, value] : values_) {
        if (name == key) {
            value = object;
            return;
        }
    }
    values_.append({key, object});
}

void KeyedObject::encodeInt(qint64 value, const QString& key)
{
    encodeObject(QVariant(value), key);
}

void KeyedObject::encodeBool(bool value, const QString& key)
{
    encodeObject(QVariant(value), key);
}

void KeyedObject::encodeDouble(double value, const QString& key)
{
    encodeObject(QVariant(value), key);
}

bool KeyedObject::containsValue(const QString& key) const
{
    // A key holding a null QVariant counts as absent, just like a key never written.
    return decodeObject(key).isValid();
}

QVariant KeyedObject::decodeObject(const QString& key) const
{
    for (const auto& [name, value] : values_) {
        if (name == key)
            return value;
    }
    return {};
}

qint64 KeyedObject::decodeInt(const QString& key, bool* ok) const
{
    const QVariant value = decodeObject(key);
    // ok lets a caller tell a stored 0 from a missing or non-numeric value, since both return 0.
    if (ok != nullptr)
        *ok = isPropertyListNumber(value);
    return isPropertyListNumber(value) ? value.toLongLong() : 0;
}

bool KeyedObject::decodeBool(const QString& key) const
{
    const QVariant value = decodeObject(key);
    // Any non-zero number reads as true: 2 or 0.5 reads as YES, and 0 or 0.0 reads as NO.
    return isPropertyListNumber(value) && value.toDouble() != 0;
}

double KeyedObject::decodeDouble(const QString& key) const
{
    const QVariant value = decodeObject(key);
    return isPropertyListNumber(value) ? value.toDouble() : 0.0;
}

} // namespace platform
