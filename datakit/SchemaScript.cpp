/*
 * Loads the schema script from the compiled resources and fits it to one back end before running
 * it. load() reads the resource as Latin-1 text. adaptedForDatabaseType() rewrites type names by
 * plain text replacement. createTables() takes the back end, version and database name from the
 * modeller, runs the MySQL mode statement first where needed, then runs the adapted script.
 */
#include "datakit/SchemaScript.h"

#include "datakit/DriverNames.h"
#include "datakit/RVDataModeller.h"
#include "platform/core/Log.h"

#include <QFile>

QString SchemaScript::resourcePath()
{
    return QStringLiteral(":/QuorSchema/dbStructure");
}

QString SchemaScript::load()
{
    QFile file(resourcePath());
    if (!file.open(QIODevice::ReadOnly)) {
        platform::log(QStringLiteral("SchemaScript: %1 not found among the resources").arg(resourcePath()));
        return QString();
    }
    return QString::fromLatin1(file.readAll());
}

QString SchemaScript::adaptedForDatabaseType(const QString& script, const QString& databaseType,
                                              const QString& serverVersion, const QString& databaseName)
{
    QString adapted = script;
    if (databaseType == DriverNames::postgresql) {
        adapted.replace(QLatin1String("blob"), QLatin1String("bytea"));
        adapted.replace(QLatin1String("datetime"), QLatin1String("timestamp"));
        // A version text such as "9.6" gets the escape-output statement; "10.4" or the empty text
        // does not.
        if (serverVersion.startsWith(QLatin1Char('9')))
            adapted += QStringLiteral("\n\nALTER DATABASE %1 SET bytea_output = 'escape';\n")
                           .arg(RVDatabase::quotedIdentifier(databaseName));
    } else if (databaseType == DriverNames::sqlite) {
        adapted.replace(QLatin1String("decimal(38,18)"), QLatin1String("double"));
    }
    return adapted;
}

bool SchemaScript::createTables(RVDataModeller& modeller, const QString& script, QString* error)
{
    const QString databaseType = modeller.databaseType();
    if (databaseType == DriverNames::mysql && !modeller.execute(QStringLiteral("SET SQL_MODE=''"), error))
        return false;
    const bool postgreSQL = databaseType == DriverNames::postgresql;
    // Only PostgreSQL's adaptation reads the version, so no other back end is queried for it.
    const QString serverVersion = postgreSQL ? modeller.databaseVersion() : QString();
    const QString databaseName = modeller.connectionParameters().objectForKey(QStringLiteral("databaseName")).text();
    return modeller.execute(adaptedForDatabaseType(script, databaseType, serverVersion, databaseName), error);
}
