#pragma once

#include "platform/core/ValueTransformer.h"

// From a driver name, whether a connection names a server: "0" for "SQLite",
// "1" for any other driver. The connection panel enables its server controls
// (user, password) by it.
class GetPathNegateTransformer : public platform::ValueTransformer {
public:
    QMetaType transformedValueClass() const override;
    QVariant transformedValue(const QVariant& driverName) const override;
};
