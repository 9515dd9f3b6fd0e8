#include "datakit/RVDatabaseSQLite.h"

#include "datakit/RVResultSetSQLite.h"
#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <sqlite3.h>

RVDatabaseSQLite::RVDatabaseSQLite(sqlite3* handle) : handle_(handle) {}

// The checks run in a fixed order: "iCloud" gives no path, then the create and examine users take
// the folder literally, so for them even "localhost" is a directory name. For "localhost" and
// "a.db", an existing a.db beside the application wins; otherwise the Documents path comes back
// whether or not the file exists.
QString RVDatabaseSQLite::bookPath(const QString& folder, const QString& name, const QString& user)
{
    if (folder == QLatin1String("iCloud"))
        return QString();
    if (user == createNewUser || user == examineUser)
        return QDir(folder).filePath(name);
    if (folder.isEmpty() || folder == QLatin1String("localhost")) {
        const QString besideApplication = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (QFileInfo::exists(besideApplication))
            return besideApplication;
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
    }
    return QDir(folder).filePath(name);
}

RVDatabaseSQLite::~RVDatabaseSQLite()
{
    // sqlite3_close_v2 accepts a null handle, and while prepared statements are still unfinalized
    // it defers the real close until they are finalized.
    sqlite3_close_v2(handle_);
}

std::unique_ptr<RVDatabase> RVDatabaseSQLite::connectionWithURL(const QString& url, const QString& database,
                                                                const QString& user, const QString&,
                                                                const QString&, const QString&, QString* error)
{
    // No path is no book, also for a new one: SQLite would open the empty
    // path as a private temporary database that vanishes with the connection.
    const QString path = bookPath(url, database, user);
    // A new book may be absent, but every other user, the examine user included, needs an existing
    // regular file, so a directory at the path fails too.
    if (path.isEmpty() || (user != createNewUser && !QFileInfo(path).isFile())) {
        return connectionFailed(QStringLiteral("SQLite database at path %1 not found.")
                                    .arg(path.isEmpty() ? url + QLatin1Char('/') + database : path),
                                error);
    }
    return openFile(path, error, user == examineUser);
}

sqlite3* RVDatabaseSQLite::openHandle(const QString& path, bool examineOnly, QString* message)
{
    // 1. Open read-write, creating a missing file unless it is only examined.
    //    (A read-only connection would leave the side files of a WAL book
    //    behind: only a writer removes them.)
    sqlite3* handle = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file makes sqlite3_open_v2 fail instead of creating an
    // empty one.
    const int flags = examineOnly ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr) != SQLITE_OK) {
        *message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        sqlite3_close_v2(handle);
        return nullptr;
    }
    // 2. A double-quoted name is always an identifier: statements arrive with
    //    their backquotes turned into double quotes, and a misspelt column
    //    must fail, not turn silently into a text literal.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // 3. Wait for another connection's lock instead of failing at once, and
    //    let readers and the writer work side by side.
    sqlite3_busy_timeout(handle, busyTimeoutMilliseconds);
    //    An examined file keeps the journal mode it has: setting it writes.
    if (examineOnly)
        return handle;
    // A failed switch to WAL is only logged: the handle is still returned and keeps whatever
    // journal mode the file had.
    char* walMessage = nullptr;
    if (sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, &walMessage) != SQLITE_OK) {
        platform::log(QStringLiteral("SQLite journal_mode=WAL for %1: %2").arg(path, QString::fromUtf8(walMessage)));
        sqlite3_free(walMessage);
    }
    return handle;
}

std::unique_ptr<RVDatabaseSQLite> RVDatabaseSQLite::openFile(const QString& path, QString* error, bool examineOnly)
{
    QString message;
    // Logging and *error are handled here rather than in openHandle, so createDatabase can log its
    // own text for the same failure.
    sqlite3* handle = openHandle(path, examineOnly, &message);
    if (!handle) {
        platform::log(QStringLiteral("SQLite Error = %1\n").arg(message));
        if (error)
            *error = message;
        return nullptr;
    }
    return std::unique_ptr<RVDatabaseSQLite>(new RVDatabaseSQLite(handle));
}

std::unique_ptr<RVResultSet> RVDatabaseSQLite::executeQuery(const QString& sql, QString* error)
{
    // The converted text is what runs and what error messages quote, so a logged statement shows
    // double quotes where the caller wrote backquotes.
    const QString converted = doubleQuotedIdentifiers(sql);
    const QByteArray utf8 = converted.toUtf8();
    const auto fail = [&](const QString& message) {
        const QString text = errorText(driverName(), message, converted);
        platform::log(text);
        if (error)
            *error = text;
    };
    // 1. Compile the first statement: a query hands back its rows.
    sqlite3_stmt* statement = nullptr;
    // Passing no tail pointer compiles only the first statement; anything after it is ignored in
    // this step.
    if (sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK) {
        fail(QString::fromUtf8(sqlite3_errmsg(handle_)));
        return nullptr;
    }
    // An empty or comment-only text compiles to a null statement with SQLITE_OK, so it counts as
    // zero columns.
    const int columns = statement ? sqlite3_column_count(statement) : 0;
    // The statement is handed over unfinalized, together with its column count and text;
    // statements after the first are never run.
    if (columns > 0)
        return RVResultSetSQLite::resultSet(statement, columns, converted);
    sqlite3_finalize(statement);
    // 2. No columns: run every statement of the text in turn.
    char* message = nullptr;
    // sqlite3_exec compiles the text again from the start, so the first statement runs once, here,
    // along with all the others. Success and failure both return nullptr; only *error, set on
    // failure, tells them apart.
    if (sqlite3_exec(handle_, utf8.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        fail(message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(handle_)));
        sqlite3_free(message);
    }
    return nullptr;
}

QString RVDatabaseSQLite::databaseVersion()
{
    // Without an alias, the column is named after the expression, which is why the record is read
    // under "SQLITE_VERSION()".
    const std::optional<Array> version = queryRows(QStringLiteral("SELECT SQLITE_VERSION()"));
    if (!version || version->isEmpty())
        return QString();
    return version->recordAt(0).text(QStringLiteral("SQLITE_VERSION()"));
}

std::optional<Array> RVDatabaseSQLite::listUsers()
{
    return std::nullopt;
}

std::optional<Array> RVDatabaseSQLite::listDatabases()
{
    // The first row is the main database; its file column holds the full path, reduced to the bare
    // file name below. A failure or an empty list is passed through unchanged.
    const std::optional<Array> databases = queryRows(QStringLiteral("PRAGMA database_list "));
    if (!databases || databases->isEmpty())
        return databases;
    const QString file = QFileInfo(databases->recordAt(0).text(QStringLiteral("file"))).fileName();
    return Array{Record{{QStringLiteral("Database"), file}}};
}

std::optional<Array> RVDatabaseSQLite::listTablesForDatabase(const QString&, QString* error)
{
    // Only type 'table' rows are listed, so views and indexes are left out; the backquoted alias
    // becomes a double-quoted identifier when it runs.
    return queryRows(QStringLiteral("SELECT tbl_name AS `table` FROM sqlite_master WHERE type='table' "), error);
}

std::optional<Array> RVDatabaseSQLite::indexArrayForDatabase(const QString&)
{
    const std::optional<Array> tables =
        queryRows(QStringLiteral("SELECT DISTINCT tbl_name AS table_name FROM sqlite_master WHERE type='index'"));
    if (!tables)
        return std::nullopt;
    Array indexRecords;
    for (const Value& tableRow : *tables) {
        const QString table = tableRow.record().text(QStringLiteral("table_name"));
        const std::optional<Array> columns = queryRows(QStringLiteral("PRAGMA TABLE_INFO(%1)").arg(quotedIdentifier(table)));
        const std::optional<Array> indexes = queryRows(QStringLiteral("PRAGMA INDEX_LIST(%1)").arg(quotedIdentifier(table)));
        if (!columns || !indexes)
            return std::nullopt;
        QSet<QString> primaryKeyColumns;
        for (const Value& column : *columns) {
            // pk is the column's position in the primary key, starting at 1; 0 means the column is
            // not part of it.
            if (column.record().objectForKey(QStringLiteral("pk")).toInteger() > 0)
                primaryKeyColumns.insert(column.record().text(QStringLiteral("name")));
        }
        for (const Value& index : *indexes) {
            const QString indexName = index.record().text(QStringLiteral("name"));
            const bool unique = index.record().objectForKey(QStringLiteral("unique")).toInteger() != 0;
            const std::optional<Array> indexColumns =
                queryRows(QStringLiteral("PRAGMA INDEX_INFO(%1)").arg(quotedIdentifier(indexName)));
            if (!indexColumns)
                return std::nullopt;
            for (const Value& indexColumn : *indexColumns) {
                const QString columnName = indexColumn.record().text(QStringLiteral("name"));
                // For a unique index u_ab on (a, b) of a table keyed on a, this appends two rows:
                // a with unique Y, primary Y, seq 0; and b with unique Y, primary N, seq 1.
                indexRecords.append(Record{
                    {QStringLiteral("table_name"), table},
                    {QStringLiteral("column_name"), columnName},
                    {QStringLiteral("unique_key"), unique ? "Y" : "N"},
                    {QStringLiteral("primary_key"), primaryKeyColumns.contains(columnName) ? "Y" : "N"},
                    {QStringLiteral("index_name"), indexName},
                    {QStringLiteral("seq_in_index"), indexColumn.record().objectForKey(QStringLiteral("seqno")).toInteger()},
                });
            }
        }
    }
    return indexRecords;
}

std::optional<Array> RVDatabaseSQLite::fieldStructureArrayForDatabase(const QString&, const QString& table,
                                                                      QString* error)
{
    const std::optional<Array> columns =
        queryRows(QStringLiteral("PRAGMA TABLE_INFO(%1)").arg(quotedIdentifier(table)), error);
    // The index list is read only when the column list succeeded, so *error keeps the first
    // failure.
    const std::optional<Array> indexes =
        columns ? queryRows(QStringLiteral("PRAGMA INDEX_LIST(%1)").arg(quotedIdentifier(table)), error)
                : std::nullopt;
    if (!columns || !indexes)
        return std::nullopt;
    // The columns that some unique index holds.
    QSet<QString> uniqueColumns;
    for (const Value& index : *indexes) {
        if (index.record().objectForKey(QStringLiteral("unique")).toInteger() == 0)
            continue;
        const std::optional<Array> indexColumns =
            queryRows(QStringLiteral("PRAGMA INDEX_INFO(%1)")
                          .arg(quotedIdentifier(index.record().text(QStringLiteral("name")))),
                      error);
        if (!indexColumns)
            return std::nullopt;
        for (const Value& indexColumn : *indexColumns)
            uniqueColumns.insert(indexColumn.record().text(QStringLiteral("name")));
    }
    Array schema;
    for (const Value& column : *columns)
        schema.append(columnDescription(column.record(), *indexes, uniqueColumns));
    return schema;
}

Record RVDatabaseSQLite::columnDescription(const Record& column, const Array& indexes,
                                           const QSet<QString>& uniqueColumns)
{
    const QString name = column.text(QStringLiteral("name"));
    // 1. "decimal(38,18)" splits into the type "decimal" and the length "38,18".
    const QString declaredType = column.text(QStringLiteral("type"));
    // With no parenthesis, indexOf gives -1 and left(-1) keeps the whole text, so "INTEGER"
    // becomes "integer" with an empty length; "VARCHAR(255)" gives "varchar" and "255".
    const qsizetype open = declaredType.indexOf(QLatin1Char('('));
    const QString type = declaredType.left(open).trimmed().toLower();
    QString length;
    if (open >= 0) {
        const qsizetype close = declaredType.indexOf(QLatin1Char(')'), open);
        length = declaredType.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    // 2. Every column of the primary key is "PRI", so that a condition built
    //    from the key columns of one row finds that row alone.
    QString key;
    QString null = column.objectForKey(QStringLiteral("notnull")).toInteger() != 0 ? QStringLiteral("NO")
                                                                                    : QStringLiteral("YES");
    if (column.objectForKey(QStringLiteral("pk")).toInteger() > 0) {
        key = QStringLiteral("PRI");
        // A primary-key column is reported as not nullable, whatever its notnull flag says.
        null = QStringLiteral("NO");
    } else {
        // 3. An index named after the column decides; else any unique index
        //    holding the column makes it "UNI".
        for (const Value& index : indexes) {
            // The first index whose name begins with the column name decides, case-sensitively:
            // for column "code", an index "code_idx" with unique 1 gives "UNI", and with unique 0
            // gives "MUL".
            if (index.record().text(QStringLiteral("name")).startsWith(name)) {
                key = index.record().objectForKey(QStringLiteral("unique")).toInteger() != 0 ? QStringLiteral("UNI")
                                                                                               : QStringLiteral("MUL");
                break;
            }
        }
        // Only when no index name matched does membership in a unique index give "UNI"; otherwise
        // the key stays empty.
        if (key.isEmpty() && uniqueColumns.contains(name))
            key = QStringLiteral("UNI");
    }
    // All six keys are always present; Default is dflt_value read as text.
    return Record{
        {QStringLiteral("Field"), name},
        {QStringLiteral("Type"), type},
        {QStringLiteral("Length"), length},
        {QStringLiteral("Key"), key},
        {QStringLiteral("Null"), null},
        {QStringLiteral("Default"), column.text(QStringLiteral("dflt_value"))},
    };
}

bool RVDatabaseSQLite::createDatabase(const QString& name, QString* error)
{
    QString message;
    // The name is a file path, opened with creation allowed and switched to WAL like any new book.
    sqlite3* handle = openHandle(name, false, &message);
    if (!handle) {
        platform::log(QStringLiteral("SQLite3 Error = %1\n").arg(message));
        if (error)
            *error = message;
        return false;
    }
    // The old connection is closed only after the new one has opened, so a failure above leaves
    // this object on its previous file.
    sqlite3_close_v2(handle_);
    handle_ = handle;
    return true;
}

bool RVDatabaseSQLite::dropDatabase(const QString&, QString*)
{
    return true;
}

QString RVDatabaseSQLite::path() const
{
    // For a temporary or in-memory database SQLite returns an empty text; a null result also
    // becomes the empty text.
    const char* file = sqlite3_db_filename(handle_, "main");
    return file ? QString::fromUtf8(file) : QString();
}
