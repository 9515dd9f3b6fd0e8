/*
 * Maps a driver name to the text "1" when it equals the SQLite driver name and to "0" otherwise,
 * declared as QString output.
 */
#include "app/GetPathTransformer.h"

#include "datakit/DriverNames.h"

QMetaType GetPathTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

QVariant GetPathTransformer::transformedValue(const QVariant& driverName) const
{
    return driverName.toString() == DriverNames::sqlite ? QStringLiteral("1") : QStringLiteral("0");
}
