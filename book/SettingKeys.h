#pragma once

#include <QString>

// The keys of the user's settings (platform::UserDefaults::standard()).
namespace SettingKeys {

// The report period: four-digit years and two-digit months, as text.
inline const QString fromYear = QStringLiteral("fromYear");
inline const QString fromMonth = QStringLiteral("fromMonth");
inline const QString toYear = QStringLiteral("toYear");
inline const QString toMonth = QStringLiteral("toMonth");
// The level-1 cost-centre filter of the reports; the localized "ALL" filters nothing.
inline const QString costCentre1 = QStringLiteral("costCentre1");
// The folder the export save panels start in.
inline const QString savePath = QStringLiteral("savePath");

// The connection to the book. The URL is the SQLite book's folder or the
// server's host; the name is the book's file name or the database's name.
inline const QString databaseDriver = QStringLiteral("databaseDriver");
inline const QString databaseURL = QStringLiteral("databaseURL");
inline const QString databaseName = QStringLiteral("databaseName");
inline const QString databaseUserName = QStringLiteral("databaseUserName");
// A server password left by earlier versions: read when the credential store
// has none for the connection, never written.
inline const QString databasePassword = QStringLiteral("databasePassword");
// The security-scoped bookmark of the SQLite book (bytes).
inline const QString sandboxedDatabasePath = QStringLiteral("SandboxedDatabasePath");
// The saved connections (see SavedConnections).
inline const QString savedConnections = QStringLiteral("cf");

// Whether reports include the system vouchers of period closing.
inline const QString showRetainedEarnings = QStringLiteral("showRetainedEarnings");
// The column titles of the journal list's search menu; read only.
inline const QString recordFormatTitles = QStringLiteral("recordFormatTitles");

// The addresses of the update check: the script that answers the newest
// version, and the download pages for sandboxed copies and for all others.
inline const QString versionScriptURL = QStringLiteral("versionScriptURL");
inline const QString sandboxedDownloadPageURL = QStringLiteral("sandboxedDownloadPageURL");
inline const QString downloadPageURL = QStringLiteral("downloadPageURL");

} // namespace SettingKeys
