#pragma once

#include <QString>
#include <QStringList>

// Copies, moves and replaces SQLite book files without ever losing a book:
//   - whether two paths name the same file is decided by the file's identity
//     (device and inode), never by the text of the paths;
//   - a copy is taken with SQLite's backup API through a connection on the
//     source, so committed data still in its "-wal" file comes along; it is
//     written into an IncompleteBookFile beside the target (a name no file
//     had), checked, left in journal mode DELETE, and only then renamed over
//     the target;
//   - a failure leaves the source and any existing target as they were.
// Main thread or any other: each call works on its own connections.
class BookFiles {
public:
    // The side files SQLite keeps beside a book: "-wal", "-shm", "-journal".
    static QStringList sideFiles(const QString& path);
    // Removes the book at `path` with its side files.
    static void removeWithSideFiles(const QString& path);

    // Whether both paths exist and name the same file.
    static bool isSameFile(const QString& a, const QString& b);

    // Copies the book at `source` to `target`, replacing a book there (its
    // stale side files go too). False with *error saying why.
    static bool copy(const QString& source, const QString& target, QString* error = nullptr);
    // A copy, then the removal of the source with its side files once the
    // copy is checked. No write reaches the source from the moment it is
    // copied until it is gone.
    static bool move(const QString& source, const QString& target, QString* error = nullptr);

    // The system's words for an error number, as part of a sentence
    // ("permission denied").
    static QString systemWords(int error);
};
