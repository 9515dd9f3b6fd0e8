#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The connections the user has worked with, kept in the setting "cf".
//
// An entry is a dictionary with "databaseDriver", "databaseURL",
// "databaseName", "databaseUserName", "connectionLabel" and, for an SQLite
// book that needs one, "SandboxedDatabasePath" (bookmark bytes). Entries
// written by earlier versions may hold "databasePassword"; this system never
// writes one: passwords live in the credential store, one item per label.
//
// The setting holds the bytes of a keyed archive with the one key
// "savedConnections", whose value is itself the bytes of a keyed archive
// whose root object is the array of entries, in list order.
class SavedConnections {
public:
    static inline const QString connectionLabelKey = QStringLiteral("connectionLabel");
    static inline const QString archiveKey = QStringLiteral("savedConnections");

    // "%@ %@@%@/%@" of the driver, the user, the URL and the database name of
    // a connection record, an entry or the settings' connection: it names the
    // entry and the connection's item in the credential store.
    static QString makeConnectionLabel(const QVariantMap& connection);

    // The entries in the settings: an empty list when the setting is absent,
    // unreadable (logged) or has no "savedConnections".
    static QVariantList read();
    // Replaces the setting with these entries and synchronises the settings.
    static void write(const QVariantList& entries);

    // The index of the entry carrying the label; -1 when none does.
    static qsizetype indexOfLabel(const QVariantList& entries, const QString& label);
};
