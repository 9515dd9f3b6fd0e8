#pragma once

#include "platform/core/ValueTransformer.h"

// From a driver name, whether a connection names a book file: "1" for
// "SQLite", "0" for any other driver. The connection panel enables its file
// controls by it.
class GetPathTransformer : public platform::ValueTransformer {
public:
    QMetaType transformedValueClass() const override;
    QVariant transformedValue(const QVariant& driverName) const override;
};
