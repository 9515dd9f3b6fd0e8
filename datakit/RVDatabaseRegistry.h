#pragma once

#include "datakit/RVDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>

// Finds a driver's connector by the driver name ("SQLite", "MySQL",
// "PostgreSQL"; compared case-sensitively).
//
// A connector opens a connection with the values exactly as the caller of
// RVDataModeller gave them (port and socket are the empty text when unused)
// and gives nullptr when it cannot connect, after logging its reason and
// putting it into *error (when given). The
// back end's own connection steps belong to its connector (for PostgreSQL: the
// maintenance database "postgres" for an empty database name, and its role
// change).
//
// The built-in drivers are registered on first use by registerBuiltInDrivers()
// (datakit/RVBuiltInDrivers.cpp); a static library drops unreferenced static
// initialisers, so registration is an explicit call, never a global object.
class RVDatabaseRegistry {
public:
    using Connector = std::unique_ptr<RVDatabase> (*)(const QString& url, const QString& database,
                                                      const QString& user, const QString& password,
                                                      const QString& port, const QString& socket,
                                                      QString* error);

    // Adds or replaces a driver. Thread-safe.
    static void registerDriver(const QString& name, Connector connector);
    // The connector of a driver name, or nullptr. Thread-safe.
    static Connector connectorForDriver(const QString& name);
    static QStringList driverNames();

private:
    // Defined in RVBuiltInDrivers.cpp: registers each driver built into the kit.
    static void registerBuiltInDrivers();
};
