/*
 * Keeps a process-wide table from names to shared, immutable transformers, guarded by one mutex.
 * Registering replaces the previous entry; a lookup of an unknown name returns a null pointer.
 */
#include "platform/core/ValueTransformer.h"

#include <QHash>
#include <QMutex>

namespace platform {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<const ValueTransformer>> byName;
};

Registry& registry()
{
    // A function-local static, created on first use and shared by both methods.
    static Registry instance;
    return instance;
}

} // namespace

void ValueTransformer::setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString& name)
{
    QMutexLocker lock(&registry().mutex);
    registry().byName.insert(name, std::move(transformer));
}

std::shared_ptr<const ValueTransformer> ValueTransformer::valueTransformerForName(const QString& name)
{
    QMutexLocker lock(&registry().mutex);
    return registry().byName.value(name);
}

} // namespace platform
