/*
 * Registers fresh instances of the two path transformers in the platform's value-transformer
 * registry, each under the name held in its static string, so that the application's windows can
 * refer to them by that name.
 */
#include "app/Transformers.h"

#include "app/GetPathNegateTransformer.h"
#include "app/GetPathTransformer.h"

#include <memory>

const QString Transformers::getPathTransformerName = QStringLiteral("GetPathTransformer");
const QString Transformers::getPathNegateTransformerName = QStringLiteral("GetPathNegateTransformer");

void Transformers::setUpValueTransformersForXibObjects()
{
    platform::ValueTransformer::setValueTransformer(std::make_shared<GetPathTransformer>(), getPathTransformerName);
    platform::ValueTransformer::setValueTransformer(std::make_shared<GetPathNegateTransformer>(),
                                                    getPathNegateTransformerName);
}
