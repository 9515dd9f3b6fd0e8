#pragma once

#include <QString>

// The value transformers of the application's windows, by name.
class Transformers {
public:
    static const QString getPathTransformerName;
    static const QString getPathNegateTransformerName;

    // Registers a new GetPathTransformer and a new GetPathNegateTransformer
    // under their names.
    static void setUpValueTransformersForXibObjects();
};
