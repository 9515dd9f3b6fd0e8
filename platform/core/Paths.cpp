/*
 * Finds the user's Documents folder, with a home-based fallback, creates and returns the
 * application's data folder, and gives ":" as the Qt resource root.
 */
#include "platform/core/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString Paths::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation returns an empty string when it cannot determine the folder, so
    // "$HOME/Documents" is used instead.
    return documents.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents") : documents;
}

QString Paths::applicationDataFolder()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quor");
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    return folder;
}

QString Paths::resourceFolder()
{
    return QStringLiteral(":");
}

} // namespace platform
