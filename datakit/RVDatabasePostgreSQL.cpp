/*
 * Drives a PostgreSQL server through libpq behind the kit's database interface, and turns
 * MySQL-style statements and catalogue questions into PostgreSQL ones. connectionWithURL builds a
 * quoted keyword string, connects, and may switch role. executeQuery and the private rows helper
 * send text, and takeResult turns each libpq result into a result set, nullptr or a logged error
 * text. The COPY steps share copyState_, which gates each call, while copySendFailed_,
 * copyRefused_ and copyReported_ carry a failure forward so the verdict comes out false and at
 * most one error text is handed back. isReusable combines that state with libpq's connection and
 * transaction status.
 */
#include "datakit/RVDatabasePostgreSQL.h"

#include "datakit/RVResultSetPostgreSQL.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

#include <QHash>
#include <QScopeGuard>

#include <libpq-fe.h>

#include <utility>

namespace {

// A value of a connection string: between single quotes, with every
// backslash and single quote in it preceded by a backslash.
QByteArray connectionValue(const QString& value)
{
    // Bytes are tested in the UTF-8 encoding; backslash and quote are ASCII, so no multibyte
    // character is split. Example: a'b\c becomes 'a\'b\\c'.
    QByteArray quoted("'");
    for (const char c : value.toUtf8()) {
        if (c == '\\' || c == '\'')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '\'';
}

// Gives a space-separated list of keyword='value' pairs for PQconnectdb; because every value is
// quoted, a space or equals sign in a password cannot start another keyword.
QByteArray connectionString(const QString& host, const QString& database, const QString& user,
                            const QString& password, const QString& port)
{
    // 1. Where and as whom; an empty port leaves libpq's default.
    QList<std::pair<const char*, QString>> values{
        {"host", host}, {"dbname", database}, {"user", user}, {"password", password}};
    if (!port.isEmpty())
        values.append({"port", port});
    // 2. The session settings the kit relies on. A client's start-up options
    //    take precedence over the settings of the server, the database and
    //    the role, so none of those can turn them off.
    values.append({"options",
                   QStringLiteral("-c standard_conforming_strings=on -c DateStyle=ISO,MDY -c lock_timeout=%1")
                       .arg(RVDatabasePostgreSQL::lockTimeoutMilliseconds)});
    // UTF8 matches the toUtf8 and fromUtf8 conversions applied to every statement, parameter and
    // message in this file.
    values.append({"client_encoding", QStringLiteral("UTF8")});
    // Bounds how long PQconnectdb waits for the server: 10 seconds with the current constant.
    values.append({"connect_timeout", QString::number(RVDatabasePostgreSQL::connectTimeoutSeconds)});
    QByteArrayList keywords;
    // Example: host db1 gives host='db1', and the pairs are joined by single spaces.
    for (const auto& [keyword, value] : values)
        keywords.append(keyword + QByteArray("=") + connectionValue(value));
    return keywords.join(' ');
}

// The server's notices (such as "table ... does not exist, skipping") go to
// the log instead of libpq's own printing.
void logNotice(void*, const char* message)
{
    // Trimming drops surrounding whitespace such as the line break libpq's notice text ends with,
    // so each notice is one clean log line.
    platform::log(QString::fromUtf8(message).trimmed());
}

// A catalogue type name in MySQL's vocabulary.
QString mysqlType(const QString& dataType)
{
    // Built once; value() with the name itself as default lets any type not listed (integer, text,
    // date) pass through unchanged.
    static const QHash<QString, QString> renamed{
        {QStringLiteral("character varying"), QStringLiteral("varchar")},
        {QStringLiteral("character"), QStringLiteral("varchar")},
        {QStringLiteral("numeric"), QStringLiteral("decimal")},
        {QStringLiteral("double precision"), QStringLiteral("double")},
        {QStringLiteral("timestamp with time zone"), QStringLiteral("timestamp")},
        {QStringLiteral("timestamp without time zone"), QStringLiteral("timestamp")},
        {QStringLiteral("bytea"), QStringLiteral("blob")},
    };
    return renamed.value(dataType, dataType);
}

// "20" of a varchar(20), "38,18" of a numeric(38,18), else the empty text.
QString columnLength(const Record& column)
{
    // Example: varchar(20) gives "20"; numeric(38,18) has precision 38 and scale 18, giving
    // "38,18"; a numeric whose precision text is empty falls through to the empty text.
    const QString dataType = column.text(QStringLiteral("data_type"));
    if (dataType == QLatin1String("character varying") || dataType == QLatin1String("character"))
        return column.text(QStringLiteral("character_maximum_length"));
    const QString precision = column.text(QStringLiteral("numeric_precision"));
    if (dataType == QLatin1String("numeric") && !precision.isEmpty())
        return precision + QLatin1Char(',') + column.text(QStringLiteral("numeric_scale"));
    return QString();
}

// The default as a bare value: a sequence's default is none, and
// "'abc'::character varying" is abc.
QString columnDefault(const Record& column)
{
    // Example: "'abc'::character varying" has "::" at index 5, is cut to "'abc'", then loses its
    // quotes to give abc; "nextval('t_id_seq'::regclass)" gives the empty text; 42 stays 42. Every
    // single quote is removed, inner ones included.
    QString value = column.text(QStringLiteral("column_default"));
    if (value.contains(QLatin1String("nextval")))
        return QString();
    const qsizetype cast = value.indexOf(QLatin1String("::"));
    if (cast >= 0)
        value.truncate(cast);
    return value.remove(QLatin1Char('\''));
}

} // namespace

// rolePostgres_ keeps the decision made at construction, so isReusable can notice when the setting
// changes later.
RVDatabasePostgreSQL::RVDatabasePostgreSQL(pg_conn* handle, const QString& user)
    : sqlHandler_(handle), user_(user), rolePostgres_(takesRolePostgres(user))
{
}

// The object owns the handle from construction; PQfinish closes the session and frees it.
RVDatabasePostgreSQL::~RVDatabasePostgreSQL()
{
    PQfinish(sqlHandler_);
}

std::unique_ptr<RVDatabase>
RVDatabasePostgreSQL::connectionWithURL(const QString& url, const QString& database, const QString& user,
                                        const QString& password, const QString& port, const QString& socket,
                                        QString* error)
{
    // 1. Connect; the maintenance database stands in for an empty name.
    const QString host = socket.isEmpty() ? url : socket;
    // PQconnectdb returns a handle even when it fails, so the status must be checked and the
    // handle finished on that path as well.
    PGconn* handle =
        PQconnectdb(connectionString(host, database.isEmpty() ? QStringLiteral("postgres") : database, user,
                                     password, port)
                        .constData());
    if (PQstatus(handle) != CONNECTION_OK) {
        // The message is read before PQfinish because it belongs to the handle being freed.
        const QString reason = QStringLiteral("PostgreSQL connection to %1 failed: %2")
                                   .arg(host, QString::fromUtf8(PQerrorMessage(handle)).trimmed());
        PQfinish(handle);
        return connectionFailed(reason, error);
    }
    // From here on, server notices go to the log instead of libpq's default printing.
    PQsetNoticeProcessor(handle, &logNotice, nullptr);
    // The constructor is private, so the object is made with new inside this class rather than
    // with std::make_unique.
    std::unique_ptr<RVDatabasePostgreSQL> connection(new RVDatabasePostgreSQL(handle, user));
    // 2. Take the role "postgres" only when the settings ask for it; a
    //    refusal is logged and the connection goes on as the user.
    if (connection->rolePostgres_)
        connection->executeQuery(QStringLiteral("SET ROLE postgres"));
    return connection;
}

bool RVDatabasePostgreSQL::takesRolePostgres(const QString& user)
{
    // A user already named postgres never switches role, whatever the setting says.
    return user != QLatin1String("postgres") &&
           platform::UserDefaults::standard().boolForKey(setRolePostgresKey);
}

bool RVDatabasePostgreSQL::isReusable()
{
    // The last term refuses reuse once the setting has been toggled since connecting, so a
    // connection never keeps a role the settings no longer ask for.
    return copyState_ == CopyState::None && PQstatus(sqlHandler_) == CONNECTION_OK &&
           PQtransactionStatus(sqlHandler_) == PQTRANS_IDLE && isQuiet(PQsocket(sqlHandler_)) &&
           rolePostgres_ == takesRolePostgres(user_);
}

std::unique_ptr<RVResultSet> RVDatabasePostgreSQL::executeQuery(const QString& sql, QString* error)
{
    // 1. Backquoted identifiers become double-quoted ones; literals stay.
    const QString statement = doubleQuotedIdentifiers(sql);
    // 2. One call sends the whole text; the server runs it as one transaction.
    return takeResult(PQexec(sqlHandler_, statement.toUtf8().constData()), statement, error);
}

bool RVDatabasePostgreSQL::beginCopy(const QString& sql, QString* error)
{
    // Kept in a member so the error texts of later steps (send, end, verdict) can name the
    // statement.
    copyStatement_ = doubleQuotedIdentifiers(sql);
    // Both flags are reset for this COPY; copyRefused_ needs no reset here, as sendCopyEnd sets it
    // before copyOutcome reads it.
    copySendFailed_ = false;
    copyReported_ = false;
    const auto fail = [&](const char* message) {
        const QString failure = errorText(driverName(), QString::fromUtf8(message), copyStatement_);
        platform::log(failure);
        if (error)
            *error = failure;
        return false;
    };
    // Still blocking at this point: the statement and any statements before it run to completion
    // before nonblocking mode is switched on.
    pg_result* started = PQexec(sqlHandler_, copyStatement_.toUtf8().constData());
    if (!started)
        return fail(PQerrorMessage(sqlHandler_));
    // Any status but COPY_IN, whether from a failed statement or a text that does not end in COPY
    // FROM STDIN, leaves copyState_ None, so a later endCopy just returns false.
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        fail(PQresultErrorMessage(started));
        PQclear(started);
        return false;
    }
    PQclear(started);
    copyState_ = CopyState::Sending;
    // Rows are queued rather than sent at once, so the caller can make more
    // while the server reads; flushCopy and the verdict send the queue.
    PQsetnonblocking(sqlHandler_, 1);
    return true;
}

bool RVDatabasePostgreSQL::flushCopy()
{
    // Outside a COPY nothing is queued. PQflush returns 0 when everything went out and 1 when some
    // remains, and both count as success; only -1 gives false.
    return copyState_ == CopyState::None || PQflush(sqlHandler_) >= 0;
}

bool RVDatabasePostgreSQL::sendCopyData(QByteArrayView rows, QString* error)
{
    // After one failed send, later sends return false without calling libpq and without reporting
    // the error again.
    if (copyState_ != CopyState::Sending || copySendFailed_)
        return false;
    // An empty view counts as sent without any call; anything but 1 from PQputCopyData counts as
    // failure.
    if (rows.isEmpty() || PQputCopyData(sqlHandler_, rows.data(), int(rows.size())) == 1)
        return true;
    // Both flags at once: sendCopyEnd will then abort, and copyOutcome will not hand back a second
    // error.
    copySendFailed_ = copyReported_ = true;
    const QString failure = errorText(driverName(), QString::fromUtf8(PQerrorMessage(sqlHandler_)), copyStatement_);
    platform::log(failure);
    if (error)
        *error = failure;
    return false;
}

bool RVDatabasePostgreSQL::endCopy(QString* error, const char* abortReason)
{
    if (copyState_ == CopyState::Sending)
        sendCopyEnd(error, abortReason);
    return copyOutcome(error);
}

bool RVDatabasePostgreSQL::sendCopyEnd(QString* error, const char* abortReason)
{
    if (copyState_ != CopyState::Sending)
        return false;
    // Ending is set before PQputCopyEnd, so even when the end cannot be sent, copyOutcome still
    // drains the results and restores blocking mode.
    copyState_ = CopyState::Ending;
    const bool sent = !copySendFailed_;
    // A failed send turns a normal end into an abort, so the server discards the rows it already
    // received instead of storing a partial set.
    if (!sent && !abortReason)
        abortReason = "the rows could not be sent";
    copyRefused_ = abortReason != nullptr;
    if (PQputCopyEnd(sqlHandler_, abortReason) == 1)
        return true;
    copyRefused_ = true;
    // When a send had already failed, its error was already handed back, so a failing end is not
    // reported a second time.
    if (sent) {
        copyReported_ = true;
        const QString failure = errorText(driverName(), QString::fromUtf8(PQerrorMessage(sqlHandler_)), copyStatement_);
        platform::log(failure);
        if (error)
            *error = failure;
    }
    return false;
}

// Every result is drained (waiting for the queue to go out first), so the
// connection is free, and waits on each send, again. The server's error is
// handed back unless a failed send or end was already.
bool RVDatabasePostgreSQL::copyOutcome(QString* error)
{
    // Only valid after sendCopyEnd; a second call, or one without a COPY, returns false.
    if (copyState_ != CopyState::Ending)
        return false;
    copyState_ = CopyState::None;
    bool done = !copyRefused_;
    // The guard restores blocking mode on every exit, after the loop below has drained all
    // results.
    const auto blockingAgain = qScopeGuard([this] { PQsetnonblocking(sqlHandler_, 0); });
    while (pg_result* result = PQgetResult(sqlHandler_)) {
        // Each result that is not COMMAND_OK makes the verdict false, whether it comes from the
        // COPY or from a later statement, but only the first one is reported.
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            if (!copyReported_) {
                const QString failure =
                    errorText(driverName(), QString::fromUtf8(PQresultErrorMessage(result)), copyStatement_);
                platform::log(failure);
                if (error)
                    *error = failure;
                copyReported_ = true;
            }
            done = false;
        }
        PQclear(result);
    }
    return done;
}

QString RVDatabasePostgreSQL::copyField(const QString& literal)
{
    // Example: 'it''s\a<tab>b' gives it's\\a\tb. Quote pairs are undone first, and backslashes are
    // doubled before tab, line feed and carriage return are escaped, so the backslashes those
    // escapes add are not doubled again.
    if (literal == QLatin1String("NULL"))
        return QStringLiteral("\\N");
    if (!literal.startsWith(QLatin1Char('\'')))
        return literal;
    QString field = literal.mid(1, literal.size() - 2);
    field.replace(QLatin1String("''"), QLatin1String("'"));
    field.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    field.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    field.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    field.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return field;
}

std::unique_ptr<RVResultSet> RVDatabasePostgreSQL::takeResult(pg_result* result, const QString& statement,
                                                              QString* error)
{
    const auto fail = [&](const char* message) {
        const QString failure = errorText(driverName(), QString::fromUtf8(message), statement);
        platform::log(failure);
        if (error)
            *error = failure;
    };
    // 3. No result at all: the text was not sent (the connection broke).
    if (!result) {
        // With no result there is no result message, so the connection's last error is used
        // instead.
        fail(PQerrorMessage(sqlHandler_));
        return nullptr;
    }
    switch (PQresultStatus(result)) {
    // 4. Rows: the result set owns the result.
    case PGRES_TUPLES_OK:
        // Ownership of result passes to the result set, so it is not cleared here.
        return RVResultSetPostgreSQL::resultSet(result);
    // 5. A command without rows.
    case PGRES_COMMAND_OK:
        PQclear(result);
        return nullptr;
    // 6. Any other status is a failure (an empty text among them, with an
    //    empty message).
    default:
        fail(PQresultErrorMessage(result));
        PQclear(result);
        return nullptr;
    }
}

std::optional<Array> RVDatabasePostgreSQL::rows(const QString& sql, const QStringList& parameters, QString* error)
{
    // All parameters are converted first and pointers taken only afterwards, so the pointers stay
    // valid until PQexecParams; appending after taking them could move the stored arrays.
    QByteArrayList utf8Parameters;
    QList<const char*> values;
    for (const QString& parameter : parameters)
        utf8Parameters.append(parameter.toUtf8());
    for (const QByteArray& parameter : utf8Parameters)
        values.append(parameter.constData());
    // Null types, lengths and formats send every parameter as NUL-terminated text and let the
    // server infer its type; the final 0 asks for text results. Unlike executeQuery, this text is
    // sent without backquote conversion.
    PGresult* result = PQexecParams(sqlHandler_, sql.toUtf8().constData(), int(values.size()), nullptr,
                                    values.constData(), nullptr, nullptr, 0);
    const std::unique_ptr<RVResultSet> resultSet = takeResult(result, sql, error);
    // A SELECT with no matching rows still gives TUPLES_OK, so it yields an empty array rather
    // than std::nullopt.
    if (!resultSet)
        return std::nullopt;
    return resultSet->resultAsArrayOfDict();
}

QString RVDatabasePostgreSQL::databaseVersion()
{
    // "PostgreSQL 15.4 on x86_64-pc-linux-gnu, ..." gives "15.4".
    const std::optional<Array> version = rows(QStringLiteral("SELECT VERSION() AS version"));
    if (!version || version->isEmpty())
        return QString();
    // section(' ', 1, 1) takes the second space-separated word of the version text.
    return version->recordAt(0).text(QStringLiteral("version")).section(QLatin1Char(' '), 1, 1);
}

std::optional<Array> RVDatabasePostgreSQL::listUsers()
{
    return rows(QStringLiteral(
        R"(SELECT rolname AS "userID", rolpassword AS "password" FROM pg_roles ORDER BY rolname)"));
}

std::optional<Array> RVDatabasePostgreSQL::listDatabases()
{
    return rows(QStringLiteral(R"(SELECT datname AS "Database" FROM pg_database )"
                               R"(WHERE datistemplate = false AND datname != 'postgres' ORDER BY datname)"));
}

std::optional<Array> RVDatabasePostgreSQL::listTablesForDatabase(const QString& database, QString* error)
{
    // information_schema covers only the connected database, so naming any other database yields
    // an empty list.
    return rows(QStringLiteral(R"(SELECT table_name AS "table" FROM information_schema.tables )"
                               R"(WHERE table_catalog = $1 AND table_schema = 'public' ORDER BY table_name)"),
                {database}, error);
}

std::optional<Array> RVDatabasePostgreSQL::indexArrayForDatabase(const QString&)
{
    // An index's column number n selects entry n - 1 of indkey, which is indexed from 0. Example:
    // an index on (b, a), where a is column 1 and b is column 2, has indkey [2, 1], so index
    // column 1 maps to b with seq_in_index 1.
    return rows(QStringLiteral(
        "SELECT bc.relname AS table_name, ta.attname AS column_name, "
        "(CASE WHEN i.indisunique THEN 'Y' ELSE 'N' END) AS unique_key, "
        "(CASE WHEN i.indisprimary THEN 'Y' ELSE 'N' END) AS primary_key, "
        "ui.indexrelname AS index_name, ia.attnum AS seq_in_index "
        "FROM pg_stat_user_tables bc, pg_stat_user_indexes ui, pg_index i, pg_attribute ta, pg_attribute ia "
        "WHERE bc.relid = ui.relid AND i.indexrelid = ui.indexrelid AND ia.attrelid = ui.indexrelid "
        "AND ta.attrelid = bc.relid AND ta.attrelid = ui.relid AND ta.attnum = i.indkey[ia.attnum - 1] "
        "ORDER BY table_name, index_name, seq_in_index"));
}

bool RVDatabasePostgreSQL::isDeadlock(const QString& error) const
{
    // Matches the server's message wording inside the error text.
    return error.contains(QStringLiteral("deadlock detected"));
}

bool RVDatabasePostgreSQL::connectionLost() const
{
    // Only CONNECTION_BAD counts as lost; libpq's other statuses do not.
    return PQstatus(sqlHandler_) == CONNECTION_BAD;
}

std::optional<Array> RVDatabasePostgreSQL::fieldStructureArrayForDatabase(const QString& database,
                                                                          const QString& table,
                                                                          QString* error)
{
    // 1. The columns in their order.
    const std::optional<Array> columns =
        rows(QStringLiteral(
                 "SELECT column_name, data_type, character_maximum_length, numeric_precision, numeric_scale, "
                 "is_nullable, column_default FROM information_schema.columns "
                 "WHERE table_catalog = $1 AND table_schema = 'public' AND table_name = $2 "
                 "ORDER BY ordinal_position"),
             {database, table}, error);
    if (!columns)
        return std::nullopt;
    // 2. Per indexed column, whether an index holding it is the primary key,
    //    and whether one is unique.
    const std::optional<Array> indexedColumns =
        rows(QStringLiteral("SELECT a.attname AS column_name, bool_or(i.indisprimary) AS is_primary, "
                            "bool_or(i.indisunique) AS is_unique "
                            "FROM pg_class t JOIN pg_namespace n ON n.oid = t.relnamespace "
                            "JOIN pg_index i ON i.indrelid = t.oid "
                            "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY (i.indkey) "
                            "WHERE n.nspname = 'public' AND t.relname = $1 GROUP BY a.attname"),
             {table}, error);
    // The second query names no database, since pg_class covers only the connected one; its
    // failure drops the column list too.
    if (!indexedColumns)
        return std::nullopt;
    QHash<QString, QString> keys;
    for (const Value& indexed : *indexedColumns) {
        const Record row = indexed.record();
        // bool_or's text form is "t" or "f". Example: a column in both the primary key and a
        // unique index gets PRI; a column only in a plain index gets MUL; a column in no index
        // gets nothing and later reads as empty through keys.value.
        keys.insert(row.text(QStringLiteral("column_name")),
                    row.text(QStringLiteral("is_primary")) == QLatin1String("t")  ? QStringLiteral("PRI")
                    : row.text(QStringLiteral("is_unique")) == QLatin1String("t") ? QStringLiteral("UNI")
                                                                                  : QStringLiteral("MUL"));
    }
    // 3. One description per column.
    Array schema;
    for (const Value& each : *columns) {
        const Record column = each.record();
        const QString name = column.text(QStringLiteral("column_name"));
        schema.append(Record{
            {QStringLiteral("Field"), name},
            {QStringLiteral("Type"), mysqlType(column.text(QStringLiteral("data_type")))},
            {QStringLiteral("Length"), columnLength(column)},
            {QStringLiteral("Null"), column.text(QStringLiteral("is_nullable"))},
            {QStringLiteral("Default"), columnDefault(column)},
            {QStringLiteral("Key"), keys.value(name)},
        });
    }
    // For a table that does not exist, both queries return no rows, so schema stays empty.
    return schema;
}

bool RVDatabasePostgreSQL::createDatabase(const QString& name, QString* error)
{
    // template0 is the template PostgreSQL accepts for a new database whose collation differs from
    // the template's own.
    return executeStatement(
        QStringLiteral("CREATE DATABASE %1 WITH ENCODING 'UTF8' LC_COLLATE='C' TEMPLATE=template0")
            .arg(quotedIdentifier(name)),
        error);
}

bool RVDatabasePostgreSQL::dropDatabase(const QString& name, QString* error)
{
    return executeStatement(QStringLiteral("DROP DATABASE %1").arg(quotedIdentifier(name)), error);
}
