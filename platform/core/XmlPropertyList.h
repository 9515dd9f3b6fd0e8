#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace platform {

// The XML property-list form of a QVariant tree, in which the settings file is
// kept: dictionaries (QVariantMap), arrays (QVariantList, QStringList), texts,
// integers (up to 64 bits, signed or unsigned), reals, booleans, data and
// dates (UTC, whole seconds) keep their types through a write and a read.
// Values of any other type are written as their QString conversion. Characters
// XML cannot hold (most control characters, an unpaired surrogate) are
// written as U+FFFD.
class XmlPropertyList {
public:
    static QByteArray write(const QVariant& root);
    // The tree, or nothing when the text is not a well-formed property list.
    static std::optional<QVariant> read(const QByteArray& xml);
};

} // namespace platform
