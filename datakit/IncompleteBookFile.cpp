/*
 * Reserves a hidden, uniquely named file beside a target book, so a book can be built under that
 * name and then renamed over the target. Once putInPlace succeeds, the file belongs to the target.
 * Otherwise the destructor deletes it together with its side files.
 */
#include "datakit/IncompleteBookFile.h"

#include "datakit/BookFiles.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Names tried before giving up: each of 62^10 names is taken by chance only.
constexpr int attempts = 100;
constexpr int randomLetters = 10;
// As SQLite makes a new book; the umask applies.
constexpr mode_t bookMode = 0644;

QString randomText()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int index = 0; index < randomLetters; ++index)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return text;
}

} // namespace

// ".<book's name>.<random>.incomplete", tried until one is free.
IncompleteBookFile::IncompleteBookFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo book(target_);
    int problem = EEXIST;
    // Only a name collision (EEXIST) leads to another attempt. Any other error stops the loop at
    // once, and that errno goes into error_.
    for (int attempt = 0; attempt < attempts && problem == EEXIST; ++attempt) {
        const QString candidate = book.absolutePath() + QStringLiteral("/.") + book.fileName() +
                                  QLatin1Char('.') + randomText() + QStringLiteral(".incomplete");
        const int file =
            ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, bookMode);
        if (file >= 0) {
            ::close(file);
            path_ = candidate;
            return;
        }
        problem = errno;
    }
    error_ = platform::format(L("No file can be made in the folder %@: %@."),
                              {book.absolutePath(), BookFiles::systemWords(problem)});
}

IncompleteBookFile::~IncompleteBookFile()
{
    if (isMade() && !placed_)
        BookFiles::removeWithSideFiles(path_);
}

bool IncompleteBookFile::putInPlace(Existing existing, QString* error)
{
    // std::rename replaces an existing target. QFile::rename fails when the target exists, so a
    // book is not overwritten unless Replaced is passed.
    const bool renamed =
        existing == Existing::Replaced
            ? std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target_).constData()) == 0
            : QFile::rename(path_, target_);
    if (!renamed) {
        if (error)
            *error = platform::format(L("The book cannot be named %@."), {target_});
        return false;
    }
    placed_ = true;
    // Once the file is in place, side files that BookFiles names for the target are removed.
    // Failures to remove are ignored.
    for (const QString& side : BookFiles::sideFiles(target_))
        QFile::remove(side);
    return true;
}
