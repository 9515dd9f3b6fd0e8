/*
 * Keeps one process-wide table from driver name to connector, guarded by a mutex. Registering only
 * inserts or replaces an entry. Both lookups first run registerBuiltInDrivers through a shared
 * once-flag, so the built-in entries exist before any name is read.
 */
#include "datakit/RVDatabaseRegistry.h"

#include <QHash>
#include <QMutex>

#include <mutex>

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, RVDatabaseRegistry::Connector> connectors;
};

Registry& registry()
{
    // A function-local static is built on the first call, and C++ makes that construction
    // thread-safe, so the mutex exists before any caller locks it.
    static Registry instance;
    return instance;
}

std::once_flag builtInDriversRegistered;

} // namespace

void RVDatabaseRegistry::registerDriver(const QString& name, Connector connector)
{
    QMutexLocker lock(&registry().mutex);
    registry().connectors.insert(name, connector);
}

RVDatabaseRegistry::Connector RVDatabaseRegistry::connectorForDriver(const QString& name)
{
    std::call_once(builtInDriversRegistered, &RVDatabaseRegistry::registerBuiltInDrivers);
    QMutexLocker lock(&registry().mutex);
    return registry().connectors.value(name, nullptr);
}

QStringList RVDatabaseRegistry::driverNames()
{
    std::call_once(builtInDriversRegistered, &RVDatabaseRegistry::registerBuiltInDrivers);
    QMutexLocker lock(&registry().mutex);
    QStringList names = registry().connectors.keys();
    names.sort();
    return names;
}
