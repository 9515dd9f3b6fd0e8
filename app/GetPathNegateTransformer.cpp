/*
 * Inverts GetPathTransformer's answer, so the two always disagree: "SQLite" gives "0" and any
 * other name gives "1".
 */
#include "app/GetPathNegateTransformer.h"

#include "app/GetPathTransformer.h"

QMetaType GetPathNegateTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

QVariant GetPathNegateTransformer::transformedValue(const QVariant& driverName) const
{
    const bool namesFile = GetPathTransformer().transformedValue(driverName).toString() == QLatin1String("1");
    return namesFile ? QStringLiteral("0") : QStringLiteral("1");
}
