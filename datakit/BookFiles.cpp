#include "datakit/BookFiles.h"

#include "datakit/IncompleteBookFile.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <optional>

namespace {

// How long a copy waits for a book another connection is writing (ms).
constexpr int busyTimeout = 5000;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// One connection to a book file, closed when it goes.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close_v2(handle_); }

    // Opens an existing file: a book, or an empty file that becomes one.
    bool open(const QString& path, QString* error)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            return fail(error, platform::format(L("The book %@ cannot be opened: %@."), {path, message()}));
        sqlite3_busy_timeout(handle_, busyTimeout);
        return true;
    }

    bool execute(const char* sql, QString* error)
    {
        return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail(error, message());
    }

    // The first column of the first row of a statement; none when it failed.
    std::optional<QString> firstValue(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        std::optional<QString> value;
        if (sqlite3_prepare_v2(handle_, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }

    QString message() const { return QString::fromUtf8(sqlite3_errmsg(handle_)); }
    sqlite3* handle() const { return handle_; }

private:
    sqlite3* handle_ = nullptr;
};

// 1. Every page of the source, through its connection, in one read snapshot,
//    into the empty file at `copyPath` (whose owner removes it on failure).
// 2. The copy keeps no write-ahead log and passes SQLite's quick check.
bool backUp(Connection& source, const QString& copyPath, QString* error)
{
    Connection copy;
    if (!copy.open(copyPath, error))
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
    if (!backup)
        return fail(error, copy.message());
    const int stepped = sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || stepped != SQLITE_DONE)
        return fail(error, copy.message());
    if (copy.firstValue("PRAGMA journal_mode=DELETE") != QLatin1String("delete"))
        return fail(error, platform::format(L("The copy %@ cannot leave its write-ahead log."), {copyPath}));
    if (const std::optional<QString> check = copy.firstValue("PRAGMA quick_check");
        check != QLatin1String("ok"))
        return fail(error, platform::format(L("The copy %@ is damaged: %@."),
                                            {copyPath, check.value_or(copy.message())}));
    return true;
}

// Copies the source into a checked file beside the target and puts it in
// the target's place; `whileSourceHeld` runs with the source still open (and,
// for a move, still locked against writes) once the copy is in place.
bool copyBook(const QString& source, const QString& target, bool lockSource, QString* error,
              const std::function<bool()>& whileSourceHeld = nullptr)
{
    if (!QFileInfo(source).isFile())
        return fail(error, platform::format(L("There is no book at %@."), {source}));
    if (BookFiles::isSameFile(source, target))
        return fail(error, platform::format(L("%@ is the book itself."), {target}));
    // A write lock, held on a connection of its own (a connection cannot be
    // backed up while it writes), keeps every other connection's writes out
    // until the source is gone; a copy needs only the backup's read snapshot.
    Connection lock;
    if (lockSource && (!lock.open(source, error) || !lock.execute("BEGIN IMMEDIATE", error)))
        return false;
    Connection connection;
    if (!connection.open(source, error))
        return false;
    IncompleteBookFile incomplete(target);
    if (!incomplete.isMade())
        return fail(error, incomplete.error());
    if (!backUp(connection, incomplete.path(), error) ||
        !incomplete.putInPlace(IncompleteBookFile::Existing::Replaced, error))
        return false;
    return !whileSourceHeld || whileSourceHeld();
}

} // namespace

QStringList BookFiles::sideFiles(const QString& path)
{
    return {path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")};
}

void BookFiles::removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const QString& side : sideFiles(path))
        QFile::remove(side);
}

bool BookFiles::isSameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return stat(QFile::encodeName(a).constData(), &first) == 0 &&
           stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool BookFiles::copy(const QString& source, const QString& target, QString* error)
{
    return copyBook(source, target, false, error);
}

bool BookFiles::move(const QString& source, const QString& target, QString* error)
{
    return copyBook(source, target, true, error, [&source, error] {
        if (QFile::remove(source)) {
            for (const QString& side : sideFiles(source))
                QFile::remove(side);
            return true;
        }
        return fail(error, platform::format(L("The book was copied, but %@ cannot be removed."), {source}));
    });
}

QString BookFiles::systemWords(int error)
{
    QString words = QString::fromLocal8Bit(std::strerror(error));
    if (!words.isEmpty())
        words[0] = words.at(0).toLower();
    return words;
}
