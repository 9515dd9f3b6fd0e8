#pragma once

#include "datakit/DriverNames.h"
#include "datakit/RVDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct pg_conn;
struct pg_result;

// The driver of a book in a database on a PostgreSQL server, in the schema
// "public".
//
// Every connection fixes, over whatever the server, the database or the role
// set, the session settings the kit relies on: literals read the standard way
// (a backslash is an ordinary character, as the literal quoting of values
// assumes), dates and times come as ISO text, text travels as UTF-8, and a
// statement waits at most lockTimeoutMilliseconds for another connection's
// lock, so a blocked write fails instead of hanging.
//
// Statements are written in MySQL style: backquotes outside single-quoted
// literals become double quotes. One text goes to the server in one call and
// runs as one transaction (unless it holds its own transaction commands): when
// one of its statements fails, none of them stays done, and only the last
// statement's result comes back.
class RVDatabasePostgreSQL : public RVDatabase {
public:
    static constexpr int lockTimeoutMilliseconds = 5000;
    static constexpr int connectTimeoutSeconds = 10;
    // The setting (a bool, off unless stored) under which a new connection of
    // any user but "postgres" runs "SET ROLE postgres", so that its statements
    // run with that role's rights where the login may take it. Off, the
    // connection keeps the rights of the user who logged in.
    static inline const QString setRolePostgresKey = QStringLiteral("postgresqlSetRolePostgres");

    ~RVDatabasePostgreSQL() override;

    // Connects (the connector of the registry). `url` is the server's host, or
    // `socket` (a socket folder) when that is given; an empty `database` opens
    // the maintenance database "postgres"; an empty `port` is libpq's default
    // (5432). Every value reaches libpq quoted, so any text (a password holding
    // quotes and backslashes among them) is taken as it stands. nullptr, after
    // a log line with libpq's reason (also put into *error), when no
    // connection can be made.
    static std::unique_ptr<RVDatabase> connectionWithURL(const QString& url, const QString& database,
                                                         const QString& user, const QString& password,
                                                         const QString& port, const QString& socket,
                                                         QString* error = nullptr);

    QString driverName() const override { return DriverNames::postgresql; }
    // A result set when the text's last statement returns rows, else nullptr.
    // Every failure (a statement the server rejects, an empty text, a text
    // that cannot be sent) gives "PostgreSQL error: <message>\nSQL statement:
    // <text with double-quoted identifiers>\n\n", logged and handed back.
    std::unique_ptr<RVResultSet> executeQuery(const QString& sql, QString* error) override;
    using RVDatabase::executeQuery;
    // The server's version number, such as "15.4".
    QString databaseVersion() override;
    // "userID" and "password" (masked by the server) of every role.
    std::optional<Array> listUsers() override;
    // The databases that are no template, without "postgres".
    std::optional<Array> listDatabases() override;
    // The tables and views of the schema "public" of the named database (as
    // the connection's own catalogue lists it: this is that database alone).
    std::optional<Array> listTablesForDatabase(const QString& database, QString* error = nullptr) override;
    // One record per indexed column of the connection's own database; the
    // name given is not used.
    std::optional<Array> indexArrayForDatabase(const QString& database) override;
    // The columns in MySQL's vocabulary, keys in the order "Field", "Type",
    // "Length", "Null", "Default", "Key":
    // - "Type": character varying and character -> "varchar", numeric ->
    //   "decimal", double precision -> "double", both timestamps ->
    //   "timestamp", bytea -> "blob", any other type as the server names it;
    // - "Length": the maximum length of a character type, "precision,scale"
    //   of a numeric one, else the empty text;
    // - "Default": without its type cast and quotes ('abc'::character varying
    //   is abc); the empty text for a sequence's default or none;
    // - "Key": "PRI" for a column of the primary key, else "UNI" for one in a
    //   unique index, else "MUL" for one in any index, else the empty text.
    // An empty list for a table that does not exist.
    std::optional<Array> fieldStructureArrayForDatabase(const QString& database, const QString& table,
                                                        QString* error = nullptr) override;
    // The connection's status is bad: the server ended the session or the
    // network broke.
    bool connectionLost() const override;
    // Yes, for a connection that is sound, outside any transaction, not in a
    // COPY, that has heard nothing from the server since its last statement,
    // and whose role is still the one the settings ask for: opening one costs
    // a password exchange and a new server process, far more than a save's
    // statements.
    bool isReusable() override;
    // The server's deadlock_detected: the transaction was aborted to break a
    // deadlock.
    bool isDeadlock(const QString& error) const override;
    // Created with the encoding UTF8 and the collation C, from template0.
    bool createDatabase(const QString& name, QString* error) override;
    bool dropDatabase(const QString& name, QString* error) override;
    QString beginTransactionStatement() const override { return QStringLiteral("BEGIN"); }

    // Runs "COPY <table> (<columns>) FROM STDIN" (MySQL style, as any text)
    // and sends rows to it: COPY's text form, one line per row, fields
    // separated by tabs (see copyField). The server takes all rows or none:
    // its verdict is false, with the server's error text in *error (also
    // logged), when it refuses any of them or the connection breaks.
    // It goes in steps, so that rows can be made while the server reads the
    // earlier ones. beginCopy's text may put statements before the COPY;
    // they run first, in the same round trip.
    // Steps: beginCopy, sendCopyData any number of times, endCopy
    // (the server's verdict on all rows sent). No other statement may run on
    // the connection in between. After a failed begin there is nothing to
    // end; after a failed send, endCopy still ends the COPY and gives false.
    // endCopy with an abort reason makes the server refuse all rows.
    // endCopy is also two steps: sendCopyEnd ends the data without waiting,
    // so the next rows can be made while the server stores these, and
    // copyOutcome then waits for the verdict.
    // Sent rows are queued in memory and go out as the server takes them:
    // flushCopy (between beginCopy and the verdict) sends what it can without
    // waiting; the verdict first sends the rest.
    bool beginCopy(const QString& sql, QString* error);
    bool sendCopyData(QByteArrayView rows, QString* error);
    bool flushCopy();
    bool endCopy(QString* error, const char* abortReason = nullptr);
    bool sendCopyEnd(QString* error, const char* abortReason = nullptr);
    bool copyOutcome(QString* error);
    // From beginCopy until the verdict is read.
    bool isCopying() const { return copyState_ != CopyState::None; }
    // The field of COPY's text form for the literal that the clause builders
    // write for PostgreSQL: NULL is \N, a quoted text its content with
    // backslash, tab, line feed and carriage return escaped, anything else
    // (a number) as it stands.
    static QString copyField(const QString& literal);

private:
    RVDatabasePostgreSQL(pg_conn* handle, const QString& user);
    // Whether a new connection of the user takes the role "postgres".
    static bool takesRolePostgres(const QString& user);
    // A result set for a result with rows; nullptr otherwise, with the error
    // text of a failure logged and handed back. Clears what it does not keep.
    std::unique_ptr<RVResultSet> takeResult(pg_result* result, const QString& statement, QString* error);
    // The rows of one catalogue query whose values are passed apart from its
    // text ($1, $2, ...); std::nullopt when it failed.
    std::optional<Array> rows(const QString& sql, const QStringList& parameters = {}, QString* error = nullptr);

    pg_conn* sqlHandler_ = nullptr;
    QString user_;
    bool rolePostgres_ = false; // the role "postgres" taken at connection
    enum class CopyState { None, Sending, Ending }; // Ending: the data ended, the verdict not read
    CopyState copyState_ = CopyState::None;
    bool copySendFailed_ = false; // a send of this COPY failed
    bool copyRefused_ = false;    // the data ended with an abort, or its end could not be sent
    bool copyReported_ = false;   // this COPY's error was handed back already
    QString copyStatement_;       // the COPY running, for error texts
};
