// The drivers built into the data kit, one line each.

#include "datakit/RVDatabaseMySQL.h"
#include "datakit/RVDatabasePostgreSQL.h"
#include "datakit/RVDatabaseRegistry.h"
#include "datakit/RVDatabaseSQLite.h"

void RVDatabaseRegistry::registerBuiltInDrivers()
{
    registerDriver(QStringLiteral("SQLite"), &RVDatabaseSQLite::connectionWithURL);
    registerDriver(QStringLiteral("MySQL"), &RVDatabaseMySQL::connectionWithURL);
    registerDriver(QStringLiteral("PostgreSQL"), &RVDatabasePostgreSQL::connectionWithURL);
}
