#pragma once

#include "datakit/DriverNames.h"
#include "datakit/RVDatabase.h"

#include <QSet>
#include <QString>

#include <memory>

struct sqlite3;

// The driver of a book that is one SQLite file.
//
// Every connection waits up to busyTimeoutMilliseconds for another
// connection's lock and runs in WAL journal mode, so a reader never blocks the
// writer. Statements are written in MySQL style; backquoted identifiers become
// double-quoted ones, and a double-quoted name is always an identifier (an
// unknown one fails instead of reading as a text literal).
class RVDatabaseSQLite : public RVDatabase {
public:
    static constexpr int busyTimeoutMilliseconds = 5000;
    // The user name that asks for a new book: the file named by the database
    // in the folder given, created when absent.
    static inline const QString createNewUser = QStringLiteral("CreateNewSQLiteDB");
    // The user name that opens an existing file to examine it: nothing is
    // created and the journal mode is left as it is (setting it writes into
    // the file, and turns an empty file into a database), so a file that may
    // not be a book can be read without changing a byte, as long as the
    // caller only reads. Side files of a WAL book are removed on closing, as
    // after any connection.
    static inline const QString examineUser = QStringLiteral("ExamineSQLiteDB");

    ~RVDatabaseSQLite() override;

    // Finds and opens the book (the connector of the registry). The book is
    // the file named `database`:
    // - with the user "CreateNewSQLiteDB": in the folder `url`, created when
    //   absent;
    // - with the user "ExamineSQLiteDB": in the folder `url`, opened as it is
    //   (see examineUser);
    // - with the folder "" or "localhost": beside the application binary, else
    //   in the user's Documents folder;
    // - "iCloud": there is no such container here, so no book;
    // - otherwise in the folder `url`.
    // nullptr (after a log line, and with the reason in *error) when the file
    // is missing or cannot be opened. Password, port and socket are not used.
    static std::unique_ptr<RVDatabase> connectionWithURL(const QString& url, const QString& database,
                                                         const QString& user, const QString& password,
                                                         const QString& port, const QString& socket,
                                                         QString* error = nullptr);
    // The book's path from the connection values (as connectionWithURL finds
    // it), or the empty text when there can be none.
    static QString bookPath(const QString& folder, const QString& name, const QString& user);
    // Opens (creating when absent) the SQLite file at `path`, or with
    // `examineOnly` an existing one as it is (see examineUser); nullptr after
    // a log line, with SQLite's reason in *error, when it cannot be opened.
    static std::unique_ptr<RVDatabaseSQLite> openFile(const QString& path, QString* error = nullptr,
                                                      bool examineOnly = false);

    QString driverName() const override { return DriverNames::sqlite; }
    // Only the first statement runs when it returns columns (its rows come
    // back); otherwise every statement of the text runs in turn, and those
    // before a failing one stay done.
    std::unique_ptr<RVResultSet> executeQuery(const QString& sql, QString* error) override;
    using RVDatabase::executeQuery;
    QString databaseVersion() override;
    std::optional<Array> listUsers() override;
    // One record: "Database" = the book's file name.
    std::optional<Array> listDatabases() override;
    std::optional<Array> listTablesForDatabase(const QString& database, QString* error = nullptr) override;
    std::optional<Array> indexArrayForDatabase(const QString& database) override;
    std::optional<Array> fieldStructureArrayForDatabase(const QString& database, const QString& table,
                                                        QString* error = nullptr) override;
    // Opens (creating when absent) the file at the path `name` and makes it
    // this driver's connection in place of the previous one.
    bool createDatabase(const QString& name, QString* error) override;
    // Nothing to do for a file: true.
    bool dropDatabase(const QString& name, QString* error) override;
    QString beginTransactionStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    // The book file's path.
    QString path() const;
    sqlite3* handle() const { return handle_; }

private:
    explicit RVDatabaseSQLite(sqlite3* handle);
    static sqlite3* openHandle(const QString& path, bool examineOnly, QString* message);
    // One column description from a row of the table's column list, its
    // indexes and the columns that a unique index holds.
    static Record columnDescription(const Record& column, const Array& indexes, const QSet<QString>& uniqueColumns);

    sqlite3* handle_ = nullptr;
};
