// The drivers built into the data kit, one line each.

#include "datakit/RVDatabaseMySQL.h"

#include "datakit/DriverNames.h"
#include "datakit/RVDatabasePostgreSQL.h"
#include "datakit/RVDatabaseRegistry.h"
#include "datakit/RVDatabaseSQLite.h"

void RVDatabaseRegistry::registerBuiltInDrivers()
{
    registerDriver(DriverNames::sqlite, &RVDatabaseSQLite::connectionWithURL);
    registerDriver(DriverNames::mysql, &RVDatabaseMySQL::connectionWithURL);
    registerDriver(DriverNames::postgresql, &RVDatabasePostgreSQL::connectionWithURL);
}
