#pragma once

#include <QVariant>

namespace platform {

// Whether a property-list value is a number: an integer of any width or
// sign, a real, or a boolean (which reads as 1 or 0).
inline bool isPropertyListNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace platform
