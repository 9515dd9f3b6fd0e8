#pragma once

#include "datakit/RVMutableOrderedDictionary.h"
#include "datakit/RVResultSet.h"

#include <QString>

#include <memory>
#include <optional>

// The abstract connection that every driver fills in (RVDatabaseSQLite,
// RVDatabaseMySQL, RVDatabasePostgreSQL). Only the data modeller uses drivers;
// the rest of the system reaches the book through RVDataModeller.
//
// A driver object is connected from its creation (by its connector, see
// RVDatabaseRegistry) until it is destroyed, which closes the native
// connection. It serves one thread at a time.
//
// Catalogue lists are std::nullopt when the catalogue could not be read.
class RVDatabase {
public:
    virtual ~RVDatabase();
    RVDatabase(const RVDatabase&) = delete;
    RVDatabase& operator=(const RVDatabase&) = delete;

    // The driver name: "SQLite", "MySQL" or "PostgreSQL".
    virtual QString driverName() const = 0;

    // Runs one text of one or more statements (written in MySQL style; the
    // driver adapts what its back end needs). Gives a result set when the
    // text's result has columns, else nullptr. When the back end rejects the
    // text, *error (when given) receives the driver's error text
    // ("<Driver> error: <message>\nSQL statement: <statement>\n\n") and the
    // failure is logged; on success *error is left untouched. The modeller
    // tells failure from success by that text alone, so a driver fills it on
    // every failure it can detect (never an empty text on failure).
    virtual std::unique_ptr<RVResultSet> executeQuery(const QString& sql, QString* error) = 0;
    std::unique_ptr<RVResultSet> executeQuery(const QString& sql) { return executeQuery(sql, nullptr); }

    virtual QString databaseVersion() = 0;
    // The back end's users; std::nullopt where it has none (SQLite).
    virtual std::optional<Array> listUsers() = 0;
    // Records with the key "Database".
    virtual std::optional<Array> listDatabases() = 0;
    // Records with the key "table"; on failure *error (when given) receives
    // the driver's error text.
    virtual std::optional<Array> listTablesForDatabase(const QString& database, QString* error = nullptr) = 0;
    // One record per indexed column: "table_name", "column_name", "unique_key"
    // ("Y"/"N"), "primary_key" ("Y"/"N"), "index_name", "seq_in_index".
    virtual std::optional<Array> indexArrayForDatabase(const QString& database) = 0;
    // The table's column descriptions in column order, each a record of texts
    // "Field", "Type", "Length", "Key", "Null", "Default" (no "Class"); on
    // failure *error (when given) receives the driver's error text.
    virtual std::optional<Array> fieldStructureArrayForDatabase(const QString& database, const QString& table,
                                                                QString* error = nullptr) = 0;
    // Whether the last failure came from a connection that is gone: the
    // server closed it (a session killed, a server stopped) or the network
    // broke. Every later statement fails the same way. Never for a book file.
    virtual bool connectionLost() const { return false; }
    // Whether the connection may serve another operation once the modeller
    // holding it ends (see IdleConnections): a server driver, whose
    // connections cost a login and a new server session, says yes while this
    // one is sound, outside any transaction, busy with nothing, and set up as
    // a new one would be now. Asked when the connection is handed back and
    // again before it is handed out, so it answers without a round trip to
    // the server. The default is no: the connection closes with its modeller.
    virtual bool isReusable() { return false; }
    // Whether an error text of this driver tells that the back end rolled the
    // transaction back to break a deadlock, so that running it again may
    // succeed. Never on a back end whose writers queue for one lock.
    virtual bool isDeadlock(const QString& error) const { return false; }

    // Create or drop a database of that name; false with *error (when given)
    // on failure.
    virtual bool createDatabase(const QString& name, QString* error) = 0;
    virtual bool dropDatabase(const QString& name, QString* error) = 0;

    // The statements that open, commit and roll back a transaction on this
    // back end (SQLite "BEGIN IMMEDIATE", MySQL "START TRANSACTION",
    // PostgreSQL "BEGIN"). Commit and rollback are the same everywhere.
    virtual QString beginTransactionStatement() const = 0;
    virtual QString commitTransactionStatement() const { return QStringLiteral("COMMIT"); }
    virtual QString rollbackTransactionStatement() const { return QStringLiteral("ROLLBACK"); }

    // The text of a failure that a driver logs and hands back:
    // "<driver> error: <message>\nSQL statement: <statement>\n\n".
    static QString errorText(const QString& driverName, const QString& message, const QString& statement);
    // A name as an identifier of a statement in MySQL style: between
    // backquotes, every backquote in it doubled. Every back end reads it as
    // the name itself (doubleQuotedIdentifiers keeps it so).
    static QString quotedIdentifier(const QString& name);
    // Turns every backquoted identifier outside a single-quoted literal into a
    // double-quoted one naming the same: its closing backquotes become double
    // quotes, a doubled backquote inside it one backquote and a double quote
    // inside it a doubled one. Literal text (where '' stands for one quote)
    // stays unchanged. For the back ends that quote identifiers with double
    // quotes.
    static QString doubleQuotedIdentifiers(const QString& sql);

protected:
    RVDatabase() = default;

    // For a connector that cannot connect: logs the reason, puts it into
    // *error (when given) and gives no connection.
    static std::nullptr_t connectionFailed(const QString& reason, QString* error);
    // Whether nothing waits to be read on the socket of an idle connection.
    // Between statements a server sends nothing until it ends the session
    // (an administrator's kill, a shutdown, an idle timeout): its farewell or
    // the end of the stream is there to read then. False for no socket (-1).
    static bool isQuiet(int socket);

    // Runs a text: true, or false with the error text in *error (when given).
    bool executeStatement(const QString& sql, QString* error);
    // The rows of a catalogue query (an empty list when it returns no
    // columns); std::nullopt when it failed, also while reading its rows,
    // with the driver's error text in *error (when given).
    std::optional<Array> queryRows(const QString& sql, QString* error = nullptr);
};
