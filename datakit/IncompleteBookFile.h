#pragma once

#include <QString>

// The file a book is written under until it is complete, then renamed into
// the book's place:
//   - it lies in the folder of the book's place, so the rename stays on one
//     file system and puts the book there in one step;
//   - its name is one no file had: a hidden name of the book's name and
//     random letters, created exclusively (O_EXCL), so no file of the user
//     is ever opened, replaced or removed on the way, whatever its name;
//   - it starts empty, with the permissions SQLite gives a new book (0644
//     less the umask);
//   - unless it was put in place, it goes with its side files when this
//     object goes, on every path.
// A folder that cannot be written is found at once: no file is made there.
class IncompleteBookFile {
public:
    // What becomes of a file already in the book's place.
    enum class Existing { Refused, Replaced };

    // Makes the file beside `target`, the path of the book's place.
    explicit IncompleteBookFile(const QString& target);
    ~IncompleteBookFile();
    IncompleteBookFile(const IncompleteBookFile&) = delete;
    IncompleteBookFile& operator=(const IncompleteBookFile&) = delete;

    // Whether the file was made; when not, error() says why.
    bool isMade() const { return !path_.isEmpty(); }
    const QString& path() const { return path_; }
    const QString& error() const { return error_; }

    // Gives the complete book the target's name: over a file there when
    // `existing` is Replaced, else only while no file has the name. Side
    // files left at the target's name go: they belong to no book now and
    // would corrupt this one. False with *error when the rename failed.
    bool putInPlace(Existing existing, QString* error);

private:
    QString target_;
    QString path_;
    QString error_;
    bool placed_ = false;
};
