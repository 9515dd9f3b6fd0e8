#pragma once

#include <QString>

// The names of the drivers built into the data kit: what a connection, the
// settings and RVDataModeller::databaseType() call each back end.
namespace DriverNames {

inline const QString sqlite = QStringLiteral("SQLite");
inline const QString mysql = QStringLiteral("MySQL");
inline const QString postgresql = QStringLiteral("PostgreSQL");

} // namespace DriverNames
