#include "app/GetPathTransformer.h"

QMetaType GetPathTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

QVariant GetPathTransformer::transformedValue(const QVariant& driverName) const
{
    return driverName.toString() == QLatin1String("SQLite") ? QStringLiteral("1") : QStringLiteral("0");
}
