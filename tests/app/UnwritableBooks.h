#pragma once

// Books that the user may not write, for tests run as an ordinary user (see
// support/OrdinaryUser.h): a read-only file, a book in a read-only folder
// (where SQLite would keep its side files), and a read-only book of a version
// that would be offered the upgrade; each with the reason Quor gives.

#include "datakit/RVDataModeller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

struct UnwritableBook {
    const char* name;
    QString path;
    bool older;
    QString cause;

    static constexpr QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    static constexpr QFileDevice::Permissions readOnlyFolder =
        readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

    QString folder() const { return QFileInfo(path).absolutePath(); }
    bool inLockedFolder() const { return QFileInfo(path).dir().dirName() == QLatin1String("Locked"); }

    // Once the test has put a book at `path`: an older one loses its version,
    // then the user loses the right to write its file, or its folder.
    void lock() const
    {
        if (older)
            RVDataModeller::dataModellerWithConnectionForDatabaseDriver("SQLite", folder(),
                                                                        QFileInfo(path).fileName(), "", "")
                ->execute("DELETE FROM db_settings");
        if (inLockedFolder())
            QFile::setPermissions(folder(), readOnlyFolder);
        else
            QFile::setPermissions(path, readOnly);
    }

    // Gives the rights back and removes the book, so that the next case (and
    // the temporary folder's removal) finds none.
    void unlockAndRemove() const
    {
        QFile::setPermissions(folder(), readOnlyFolder | QFileDevice::WriteOwner);
        QFile::setPermissions(path, readOnly | QFileDevice::WriteOwner);
        QFile::remove(path);
    }
};

// The three books in `folder`; the folder "Locked" in it is made.
inline QList<UnwritableBook> unwritableBooks(const QString& folder)
{
    const QString locked = folder + QStringLiteral("/Locked");
    QDir().mkpath(locked);
    const QString file = folder + QStringLiteral("/ReadOnly.sqlite");
    const QString fileCause = QStringLiteral("The file cannot be written: permission denied.");
    return {
        {"a read-only file", file, false, fileCause},
        {"a book in a read-only folder", locked + QStringLiteral("/Book.sqlite"), false,
         "Its folder " + locked +
             " cannot be written: permission denied. While a Zirado is in use, Quor keeps files beside "
             "it in its folder."},
        {"a read-only book of an older version", file, true, fileCause},
    };
}
