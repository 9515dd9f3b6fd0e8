// Copying and moving book files: the copy holds every committed row (those
// still in the source's write-ahead log too), a target is replaced only by a
// complete copy, no other file beside it is touched, and a book is never
// copied or moved onto itself.

#include "datakit/BookFiles.h"
#include "datakit/RVDataModeller.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <optional>

namespace {

using quor::test::TempDir;

// Runs statements on a book file with a connection of its own (made when missing).
void runOn(const QString& path, const char* sql)
{
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &handle), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(handle, sql, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(handle);
}

// The names of the rows of table t in a book, in order; "(none)" when unreadable.
QStringList namesIn(const QString& path)
{
    const QFileInfo file(path);
    const auto book = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        QStringLiteral("SQLite"), file.absolutePath(), file.fileName(), QString(), QString());
    if (!book)
        return {QStringLiteral("(none)")};
    QStringList names;
    for (const Value& row :
         book->lookup(QStringLiteral("SELECT name FROM t ORDER BY name")).value_or(Array()))
        names.append(row.record().objectForKey(QStringLiteral("name")).toString());
    return names;
}

QString journalModeOf(const QString& path)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle, "PRAGMA journal_mode", -1, &statement, nullptr);
    sqlite3_step(statement);
    const QString mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return mode;
}

// While it lives no file of this process grows past `bytes`, as on a full
// disk: a write past it fails (the signal it would raise is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*signal_)(int) = SIG_DFL;
};

// Room for a book's write-ahead index (32 KiB), not for a copy of the book
// that growSource() makes.
constexpr rlim_t fullDisk = 64 * 1024;

class BookFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source_ = folder_.filePath(QStringLiteral("Books/Zirado.sqlite"));
        QDir().mkpath(folder_.filePath(QStringLiteral("Books")));
        makeSource();
    }

    void makeSource() const
    {
        runOn(
            source_,
            "PRAGMA journal_mode=WAL; CREATE TABLE t(name TEXT); INSERT INTO t VALUES ('alpha'), ('beta');");
    }

    // The source outgrows fullDisk, beside its rows of t.
    void growSource() const
    {
        runOn(source_, "CREATE TABLE bulk(b BLOB); INSERT INTO bulk VALUES (zeroblob(200000));");
    }

    // The files of a folder, sorted.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder_.filePath(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A connection to the book that has written the row 'gamma', which stays
    // in the write-ahead log while the connection is open.
    std::shared_ptr<RVDataModeller> writeGamma() const
    {
        const QFileInfo file(source_);
        const auto writer = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            QStringLiteral("SQLite"), file.absolutePath(), file.fileName(), QString(), QString());
        QString problem;
        EXPECT_TRUE(writer && writer->execute(QStringLiteral("INSERT INTO t VALUES ('gamma')"), &problem))
            << problem.toStdString();
        return writer;
    }

    TempDir folder_;
    QString source_;
};

TEST_F(BookFilesTest, CopyHoldsTheRowsStillInTheWriteAheadLogOfAnOpenConnection)
{
    const auto writer = writeGamma();
    ASSERT_TRUE(writer);
    ASSERT_GT(QFileInfo(source_ + "-wal").size(), 0); // the row is not in the book file yet
    const QString target = folder_.filePath(QStringLiteral("Copy.sqlite"));

    QString error;
    ASSERT_TRUE(BookFiles::copy(source_, target, &error)) << error.toStdString();

    EXPECT_EQ(journalModeOf(target), QStringLiteral("delete"));
    EXPECT_EQ(filesIn(QString()), QStringList{"Copy.sqlite"}); // no side files, no partial copy
    EXPECT_EQ(namesIn(target), (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_EQ(namesIn(source_), (QStringList{"alpha", "beta", "gamma"}));
}

TEST_F(BookFilesTest, CopyReplacesAnExistingBookAndItsStaleSideFiles)
{
    const QString target = folder_.filePath(QStringLiteral("Old.sqlite"));
    runOn(target, "CREATE TABLE t(name TEXT); INSERT INTO t VALUES ('old');");
    folder_.write(QStringLiteral("Old.sqlite-wal"), "stale log of the replaced book");
    folder_.write(QStringLiteral("Old.sqlite-journal"), "stale journal of the replaced book");

    QString error;
    ASSERT_TRUE(BookFiles::copy(source_, target, &error)) << error.toStdString();

    EXPECT_EQ(filesIn(QString()), QStringList{"Old.sqlite"});
    EXPECT_EQ(namesIn(target), (QStringList{"alpha", "beta"}));
}

TEST_F(BookFilesTest, ABookIsNeverCopiedOrMovedOntoItselfUnderAnotherPath)
{
    QFile::link(folder_.filePath(QStringLiteral("Books")), folder_.filePath(QStringLiteral("Linked")));
    QDir().mkpath(folder_.filePath(QStringLiteral("Other")));
    const QString samePaths[] = {
        folder_.filePath(QStringLiteral("Other/../Books/Zirado.sqlite")),
        folder_.filePath(QStringLiteral("Linked/Zirado.sqlite")),
    };
    for (const QString& same : samePaths) {
        EXPECT_TRUE(BookFiles::isSameFile(source_, same)) << same.toStdString();
        QString error;
        EXPECT_FALSE(BookFiles::copy(source_, same, &error)) << same.toStdString();
        EXPECT_EQ(error, same + " is the book itself.");
        EXPECT_FALSE(BookFiles::move(source_, same, &error)) << same.toStdString();
        EXPECT_EQ(namesIn(source_), (QStringList{"alpha", "beta"})) << same.toStdString();
    }
    EXPECT_FALSE(BookFiles::isSameFile(source_, folder_.filePath(QStringLiteral("Other/Zirado.sqlite"))));
}

TEST_F(BookFilesTest, ACopyThatFailsLeavesSourceAndTargetAsTheyWere)
{
    const QString target = folder_.filePath(QStringLiteral("Old.sqlite"));
    runOn(target, "CREATE TABLE t(name TEXT); INSERT INTO t VALUES ('old');");
    growSource();

    QString copyError;
    QString moveError;
    {
        // The copy cannot be written in full (permissions would not stop a
        // test running as root).
        const FileSizeLimit full(fullDisk);
        EXPECT_FALSE(BookFiles::copy(source_, target, &copyError));
        EXPECT_FALSE(BookFiles::move(source_, target, &moveError));
    }

    EXPECT_FALSE(copyError.isEmpty());
    EXPECT_FALSE(moveError.isEmpty());
    EXPECT_EQ(namesIn(target), QStringList{"old"});
    EXPECT_EQ(namesIn(source_), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(filesIn(QString()), QStringList{"Old.sqlite"});
}

// A copy is made in a file of a name no file had: files of the user's
// beside the target, whatever their names, keep every byte whether the copy
// or move works or fails, and nothing of the copy is left but the target.
TEST_F(BookFilesTest, TheUsersFilesBesideTheTargetSurviveACopyOrAMoveThatWorksOrFails)
{
    const QStringList ownFiles{"Copy.sqlite.new", "Copy.sqlite.partial", "Copy.sqlite.partial-journal",
                               "Copy.sqlite.partial-wal"};
    const struct {
        const char* what;
        bool move;
        bool works;
    } cases[] = {
        {"a copy", false, true},
        {"a move", true, true},
        {"a copy that fails", false, false},
        {"a move that fails", true, false},
    };
    const QString target = folder_.filePath(QStringLiteral("Copy.sqlite"));
    for (const auto& each : cases) {
        if (!QFileInfo::exists(source_))
            makeSource();
        for (const QString& name : ownFiles)
            folder_.write(name, "the user's own " + name.toUtf8());
        if (!each.works)
            growSource();

        QString error;
        bool done = false;
        {
            std::optional<FileSizeLimit> full;
            if (!each.works)
                full.emplace(fullDisk);
            done = each.move ? BookFiles::move(source_, target, &error)
                             : BookFiles::copy(source_, target, &error);
        }

        EXPECT_EQ(done, each.works) << each.what << ": " << error.toStdString();
        for (const QString& name : ownFiles)
            EXPECT_EQ(TempDir::read(folder_.filePath(name)).toStdString(),
                      "the user's own " + name.toStdString())
                << each.what << ", " << name.toStdString();
        QStringList left = ownFiles;
        if (each.works)
            left.prepend(QStringLiteral("Copy.sqlite"));
        EXPECT_EQ(filesIn(QString()).join(" ").toStdString(), left.join(" ").toStdString()) << each.what;
        if (each.works)
            EXPECT_EQ(namesIn(target), (QStringList{"alpha", "beta"})) << each.what;
        QFile::remove(target);
        QFile::remove(source_);
    }
}

TEST_F(BookFilesTest, MoveTakesTheBookWithItsLogAndRemovesTheSourceWithItsSideFiles)
{
    ASSERT_TRUE(writeGamma());
    const QString target = folder_.filePath(QStringLiteral("Moved.sqlite"));

    QString error;
    ASSERT_TRUE(BookFiles::move(source_, target, &error)) << error.toStdString();

    EXPECT_EQ(filesIn(QStringLiteral("Books")), QStringList());
    EXPECT_EQ(filesIn(QString()), QStringList{"Moved.sqlite"});
    EXPECT_EQ(namesIn(target), (QStringList{"alpha", "beta", "gamma"}));

    EXPECT_FALSE(BookFiles::copy(source_, target, &error));
    EXPECT_EQ(error, "There is no book at " + source_ + ".");
}

} // namespace
