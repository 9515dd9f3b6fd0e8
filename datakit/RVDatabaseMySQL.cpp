/*
 * Drives a MySQL or MariaDB server through the C client library. The connector sets TCP and time
 * limits, connects, then configures the session; if any required step fails, no connection is
 * returned. executeQuery runs a whole text synchronously and drains every further result.
 * sendStatement and sendRows start work without waiting, and readStatementResult must follow
 * before anything else uses the connection; these share sending_, sentSql_, executing_ and
 * execution_. BulkRows gathers cells column by column, and bind() exposes them as parameter arrays
 * for a cached prepared INSERT run in one bulk execution.
 */
#include "datakit/RVDatabaseMySQL.h"

#include "datakit/DriverNames.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVResultSetMySQL.h"
#include "platform/core/Log.h"

#include <QDateTime>
#include <QStringList>

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

// The client library sets up its global state on first use; doing that once,
// here, keeps two threads that connect at the same moment from racing.
void initialiseClientLibraryOnce()
{
    // A function-local static is initialised once even under concurrent first calls, and a failed
    // initialisation stays cached, so later calls only log it again.
    static const bool initialised = mysql_library_init(0, nullptr, nullptr) == 0;
    if (!initialised)
        platform::log(QStringLiteral("MySQL client library could not be initialised"));
}

// The databases the server keeps for itself, left out of listDatabases().
const QStringList systemDatabases = {QStringLiteral("information_schema"), QStringLiteral("mysql"),
                                     QStringLiteral("performance_schema"), QStringLiteral("sys")};

// A text as a MySQL literal.
QString quotedText(const QString& text)
{
    return RVDataModeller::quotedStringForObject(text, DriverNames::mysql);
}

// The library reads a null pointer as "none" (no database, no socket).
const char* noneWhenEmpty(const QByteArray& text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

// This deleter frees stored results on every return path, including the temporaries that are
// discarded at once to drop unwanted rows.
struct StoredResultFree {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using StoredResult = std::unique_ptr<MYSQL_RES, StoredResultFree>;

} // namespace

// The object owns the handle from here on, and the destructor closes it.
RVDatabaseMySQL::RVDatabaseMySQL(st_mysql* handle) : handle_(handle) {}

RVDatabaseMySQL::~RVDatabaseMySQL()
{
    // A bulk execution may still be using a prepared statement on its helper thread, so it is
    // awaited before the statements and then the handle are closed.
    if (execution_.valid())
        execution_.wait();
    for (const auto& [text, statement] : prepared_)
        mysql_stmt_close(statement);
    mysql_close(handle_);
}

std::unique_ptr<RVDatabase> RVDatabaseMySQL::connectionWithURL(const QString& url, const QString& database,
                                                               const QString& user, const QString& password,
                                                               const QString& port, const QString& socket,
                                                               QString* error)
{
    // 1. An empty host names no server.
    if (url.isEmpty())
        return connectionFailed(QStringLiteral("MySQL connection needs a host"), error);
    // The library must be initialised before mysql_init creates a handle.
    initialiseClientLibraryOnce();
    MYSQL* handle = mysql_init(nullptr);
    if (!handle)
        return connectionFailed(QStringLiteral("MySQL client library is out of memory"), error);
    // Wrapping the handle right away means every failure return below closes it through the
    // destructor.
    std::unique_ptr<RVDatabaseMySQL> connection(new RVDatabaseMySQL(handle));

    // 2. TCP, also for "localhost" (which the library would otherwise reach
    //    through a socket file). Every wait on the server is bounded: without
    //    a limit, a server that accepts the connection and never answers
    //    holds the caller (at start-up, the main thread) for good.
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    // mysql_options reads its value through a pointer, hence the local unsigned copies.
    mysql_options(handle, MYSQL_OPT_PROTOCOL, &protocol);
    const unsigned int connectTimeout = connectTimeoutSeconds;
    const unsigned int readWriteTimeout = readWriteTimeoutSeconds;
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &readWriteTimeout);
    mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &readWriteTimeout);

    // 3. Connect, several statements per text allowed.
    const QByteArray host = url.toUtf8();
    const QByteArray userName = user.toUtf8();
    const QByteArray secret = password.toUtf8();
    const QByteArray databaseName = database.toUtf8();
    const QByteArray socketPath = socket.toUtf8();
    // port.toUInt() gives 0 for an empty or non-numeric port, which the library takes as its
    // default. The failure message carries only the host and the library's error, never the
    // password.
    if (!mysql_real_connect(handle, host.constData(), userName.constData(), secret.constData(),
                            noneWhenEmpty(databaseName), port.toUInt(), noneWhenEmpty(socketPath),
                            CLIENT_MULTI_STATEMENTS))
        return connectionFailed(
            QStringLiteral("MySQL connection to %1 failed: %2").arg(url, QString::fromUtf8(mysql_error(handle))),
            error);

    // 4. Character set, time zone and lock wait.
    if (!connection->configureConnection(error))
        return nullptr;
    // configureConnection has already logged its failure and filled *error.
    return connection;
}

bool RVDatabaseMySQL::configureConnection(QString* error)
{
    // Without utf8mb4 the connection is refused, so the connector returns nullptr.
    if (mysql_set_character_set(handle_, "utf8mb4") != 0) {
        connectionFailed(QStringLiteral("MySQL connection refused the character set utf8mb4: %1")
                             .arg(QString::fromUtf8(mysql_error(handle_))),
                         error);
        return false;
    }
    // The literal quoting doubles every backslash, which the server reads back
    // as one only while backslashes are escapes: a server or account mode with
    // NO_BACKSLASH_ESCAPES would store them twice. The session drops that one
    // mode and keeps the rest.
    if (!executeStatement(QStringLiteral("SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE("
                                         "CONCAT(',', @@SESSION.sql_mode, ','), ',NO_BACKSLASH_ESCAPES,', ','))"),
                          error))
        return false;
    // The offset is stored so that isReusable can notice a later change, such as a daylight-saving
    // switch.
    timeZoneOffset_ = QDateTime::currentDateTime().offsetFromUtc();
    // The outcomes of these two statements are not checked. A failure is only logged by
    // executeQuery and does not refuse the connection.
    executeQuery(QStringLiteral("SET time_zone = %1").arg(quotedText(timeZoneOffsetText(timeZoneOffset_))));
    executeQuery(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(lockWaitTimeoutSeconds));
    return true;
}

QString RVDatabaseMySQL::timeZoneOffsetText(int offsetSeconds)
{
    // The sign is taken apart and the absolute value is split, so seconds beyond whole minutes are
    // dropped. For example, -34200 gives 570 minutes, which is "-09:30", and 19800 gives "+05:30".
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(offsetSeconds < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::unique_ptr<RVResultSet> RVDatabaseMySQL::executeQuery(const QString& sql, QString* error)
{
    // 1. The whole text in one call; when its first statement is rejected,
    //    nothing of it ran.
    const QByteArray text = sql.toUtf8();
    // The byte length is passed explicitly, so the whole UTF-8 text is sent as it is.
    if (mysql_real_query(handle_, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        reportFailure(sql, error);
        return nullptr;
    }

    // 2. The first statement's rows, all in client memory.
    StoredResult first(mysql_store_result(handle_));
    // mysql_store_result also gives null for a statement without columns. The field count tells
    // that case (0) apart from rows that failed to arrive.
    const unsigned int columnCount = mysql_field_count(handle_);
    if (!first && columnCount > 0) {
        platform::log(QStringLiteral("mysql_store_result() should have returned data; error = %1")
                          .arg(QString::fromUtf8(mysql_error(handle_))));
        platform::log(QStringLiteral("sqlStmt = %1\n").arg(sql));
        // The error is recorded, but the call goes on to drain the remaining results and then
        // returns nullptr.
        if (error)
            *error = failureText(sql);
    }

    // 3. The rest of the text, which also keeps the connection in step for
    //    the next call.
    skipFurtherResults(sql, error);

    if (!first)
        return nullptr;
    // release() hands ownership of the stored rows to the result set.
    return RVResultSetMySQL::resultSet(first.release(), static_cast<int>(columnCount));
}

bool RVDatabaseMySQL::sendStatement(const QString& sql, QString* error)
{
    const QByteArray text = sql.toUtf8();
    // mysql_send_query only sends. The reply stays unread until readStatementResult calls
    // mysql_read_query_result.
    if (mysql_send_query(handle_, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        reportFailure(sql, error);
        return false;
    }
    sending_ = true;
    sentSql_ = sql;
    return true;
}

bool RVDatabaseMySQL::readStatementResult(QString* error)
{
    // With nothing outstanding it gives false and leaves *error untouched.
    if (!sending_)
        return false;
    // Both flags are cleared before the outcome is read, so the connection counts as free whatever
    // that outcome is.
    sending_ = false;
    const QString sql = std::exchange(sentSql_, QString());
    QString failure;
    // A bulk send is recognised by executing_. future::get blocks until the helper thread ends and
    // yields mysql_stmt_execute's code, where nonzero is a failure described by the statement's
    // error.
    if (MYSQL_STMT* const statement = std::exchange(executing_, nullptr)) {
        if (execution_.get() != 0) {
            failure = errorText(driverName(), QString::fromUtf8(mysql_stmt_error(statement)), sql);
            platform::log(failure);
        }
    } else if (mysql_read_query_result(handle_) != 0) {
        reportFailure(sql, &failure);
    } else {
        // The temporary frees any rows of the first statement at once; further results are then
        // drained.
        StoredResult(mysql_store_result(handle_));
        skipFurtherResults(sql, &failure);
    }
    if (failure.isEmpty())
        return true;
    if (error)
        *error = failure;
    return false;
}

// The bulk execution sends every row's parameters in one packet and the
// server runs the statement for each row without parsing it again: the
// parsing of a multi-row INSERT's literals is most of the server's work.
// The library's call blocks until the server answers, so it runs on a
// helper thread, while the caller makes the next rows; nothing else uses the
// connection until readStatementResult has waited for it.
bool RVDatabaseMySQL::sendRows(const QString& insert, BulkRows& rows, QString* error)
{
    // Each refusal builds the driver's error text with the INSERT, logs it, fills *error and gives
    // false.
    const auto refuse = [&](const QString& reason) {
        const QString text = errorText(driverName(), reason, insert);
        platform::log(text);
        if (error)
            *error = text;
        return false;
    };
    if (sending_)
        return refuse(QStringLiteral("a statement is still running on the connection"));
    if (!hasBulkExecution())
        return refuse(QStringLiteral("the server has no bulk execution of prepared statements"));
    // A nonzero next_ means the last row has only some of its cells.
    if (rows.rowCount() == 0 || rows.next_ != 0)
        return refuse(QStringLiteral("no complete rows to send"));
    MYSQL_STMT* const statement = preparedInsert(insert, error);
    if (!statement)
        return false;
    // Every column must feed exactly one placeholder, or the bound arrays would not match the
    // statement.
    if (mysql_stmt_param_count(statement) != static_cast<unsigned long>(rows.columnCount()))
        return refuse(QStringLiteral("the statement has %1 parameters for %2 columns")
                          .arg(mysql_stmt_param_count(statement))
                          .arg(rows.columnCount()));
    // The array size tells the library that each bound buffer holds one entry per row. With 3
    // rows, every column's arrays are read three entries deep.
    unsigned int count = static_cast<unsigned int>(rows.rowCount());
    if (mysql_stmt_attr_set(statement, STMT_ATTR_ARRAY_SIZE, &count) != 0
        || mysql_stmt_bind_param(statement, rows.bind()) != 0)
        return refuse(QString::fromUtf8(mysql_stmt_error(statement)));
    try {
        // std::async with launch::async starts a thread, which can throw std::system_error when
        // none can be created.
        execution_ = std::async(std::launch::async, [statement] { return mysql_stmt_execute(statement); });
    } catch (const std::system_error& failure) {
        return refuse(QStringLiteral("no thread to send the rows: %1").arg(QString::fromLocal8Bit(failure.what())));
    }
    // The state is set only after the thread started, so any refusal above leaves the connection
    // free.
    executing_ = statement;
    sending_ = true;
    sentSql_ = insert;
    return true;
}

bool RVDatabaseMySQL::hasBulkExecution() const
{
    unsigned long capabilities = 0;
    unsigned long extended = 0;
    mariadb_get_infov(handle_, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities);
    mariadb_get_infov(handle_, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended);
    // The bulk flag lies above bit 32 of the full capability set, so it is shifted down to test
    // the extended word. A server reporting CLIENT_MYSQL is taken as MySQL and refused.
    return !(capabilities & CLIENT_MYSQL) && (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32));
}

MYSQL_STMT* RVDatabaseMySQL::preparedInsert(const QString& insert, QString* error)
{
    // Statements are cached by their exact text. One that fails to prepare is not cached and is
    // prepared again on the next call.
    if (const auto found = prepared_.find(insert); found != prepared_.end())
        return found->second;
    MYSQL_STMT* const statement = mysql_stmt_init(handle_);
    if (!statement) {
        reportFailure(insert, error);
        return nullptr;
    }
    const QByteArray text = insert.toUtf8();
    if (mysql_stmt_prepare(statement, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        const QString failure = errorText(driverName(), QString::fromUtf8(mysql_stmt_error(statement)), insert);
        // The failed statement is closed before being dropped so its handle does not leak.
        mysql_stmt_close(statement);
        platform::log(failure);
        if (error)
            *error = failure;
        return nullptr;
    }
    prepared_.emplace(insert, statement);
    return statement;
}

RVDatabaseMySQL::BulkRows::BulkRows(QList<Kind> columns)
{
    for (const Kind kind : columns)
        columns_.append(Column{kind, {}, {}, {}, {}, {}, {}});
}

RVDatabaseMySQL::BulkRows::~BulkRows() = default;
RVDatabaseMySQL::BulkRows::BulkRows(BulkRows&&) noexcept = default;
RVDatabaseMySQL::BulkRows& RVDatabaseMySQL::BulkRows::operator=(BulkRows&&) noexcept = default;

qsizetype RVDatabaseMySQL::BulkRows::rowCount() const
{
    // Rows are counted from the last column, so a row counts only once its last cell is appended.
    // With 3 columns and 7 cells, the last column holds 2 entries and gives 2 rows.
    return columns_.isEmpty() ? 0 : qsizetype(columns_.last().indicators.size());
}

void RVDatabaseMySQL::BulkRows::appendText(QByteArrayView utf8)
{
    Column& column = columns_[next_];
    // Offsets are stored rather than pointers because texts can move while it grows; bind() turns
    // them into pointers later.
    column.starts.push_back(column.texts.size());
    column.lengths.push_back(static_cast<unsigned long>(utf8.size()));
    column.texts.append(utf8);
    column.indicators.push_back(STMT_INDICATOR_NONE);
    bytes_ += utf8.size();
    // After the last column the index wraps to 0, ready for the next row's first cell.
    next_ = (next_ + 1) % columns_.size();
}

void RVDatabaseMySQL::BulkRows::appendInteger(qint64 number)
{
    Column& column = columns_[next_];
    column.numbers.push_back(number);
    column.indicators.push_back(STMT_INDICATOR_NONE);
    // Each integer is counted as its 8 bytes in the size estimate.
    bytes_ += 8;
    next_ = (next_ + 1) % columns_.size();
}

void RVDatabaseMySQL::BulkRows::appendNull()
{
    Column& column = columns_[next_];
    // A placeholder keeps each column's arrays one entry per row.
    if (column.kind == Kind::Integer) {
        column.numbers.push_back(0);
    } else {
        column.starts.push_back(column.texts.size());
        column.lengths.push_back(0);
    }
    column.indicators.push_back(STMT_INDICATOR_NULL);
    // A NULL counts one byte in the estimate.
    bytes_ += 1;
    next_ = (next_ + 1) % columns_.size();
}

void RVDatabaseMySQL::BulkRows::clear()
{
    for (Column& column : columns_) {
        // The vectors' clear() keeps their capacity, so refilling for the next batch avoids
        // reallocating.
        column.texts.resize(0);
        column.starts.clear();
        column.lengths.clear();
        column.numbers.clear();
        column.indicators.clear();
        column.pointers.clear();
    }
    next_ = 0;
    bytes_ = 0;
}

// Column-wise arrays: a text column's buffer is an array of pointers to each
// row's text, a number column's an array of the numbers.
MYSQL_BIND* RVDatabaseMySQL::BulkRows::bind()
{
    // Each call makes a fresh array of binds, replacing the previous one, which the library then
    // reads.
    binds_ = std::make_unique<MYSQL_BIND[]>(columns_.size());
    for (qsizetype index = 0; index < columns_.size(); ++index) {
        Column& column = columns_[index];
        MYSQL_BIND& bound = binds_[index];
        // Zeroing leaves every field that is not set below at its neutral value.
        std::memset(&bound, 0, sizeof bound);
        // The per-row indicators mark which cells are NULL, whatever the buffer holds for them.
        bound.u.indicator = column.indicators.data();
        if (column.kind == Kind::Integer) {
            bound.buffer_type = MYSQL_TYPE_LONGLONG;
            bound.buffer = column.numbers.data();
            continue;
        }
        // Pointers are made only here, after every append, since the text buffer is final only
        // now.
        column.pointers.resize(column.starts.size());
        char* const base = column.texts.data();
        for (std::size_t row = 0; row < column.starts.size(); ++row)
            column.pointers[row] = base + column.starts[row];
        // A Decimal cell is sent as NEWDECIMAL text so that the server reads it as a number, not
        // as a quoted text.
        bound.buffer_type = column.kind == Kind::Decimal ? MYSQL_TYPE_NEWDECIMAL : MYSQL_TYPE_STRING;
        bound.buffer = column.pointers.data();
        bound.length = column.lengths.data();
    }
    return binds_.get();
}

void RVDatabaseMySQL::skipFurtherResults(const QString& sql, QString* error)
{
    int status = 0;
    // mysql_next_result gives 0 while another result follows, -1 when none is left, and above 0 on
    // failure. Each further result is stored and freed at once.
    while ((status = mysql_next_result(handle_)) == 0)
        StoredResult(mysql_store_result(handle_));
    // Above 0: a further statement failed, and none after it ran.
    if (status > 0)
        reportFailure(sql, error);
}

QString RVDatabaseMySQL::failureText(const QString& sql) const
{
    return errorText(driverName(), QString::fromUtf8(mysql_error(handle_)), sql);
}

void RVDatabaseMySQL::reportFailure(const QString& sql, QString* error) const
{
    const QString text = failureText(sql);
    platform::log(text);
    if (error)
        *error = text;
}

QString RVDatabaseMySQL::databaseVersion()
{
    // The server names the column after the expression, hence the key "VERSION()".
    const std::optional<Array> version = queryRows(QStringLiteral("SELECT VERSION()"));
    if (!version || version->isEmpty())
        return QString();
    return version->recordAt(0).objectForKey(QStringLiteral("VERSION()")).text();
}

std::optional<Array> RVDatabaseMySQL::listUsers()
{
    return queryRows(QStringLiteral("SELECT DISTINCT User AS `userID`, '**********' as `password` FROM user "
                               "WHERE User NOT LIKE 'mysql.%'"));
}

std::optional<Array> RVDatabaseMySQL::listDatabases()
{
    std::optional<Array> databases = queryRows(QStringLiteral("SHOW DATABASES"));
    if (!databases)
        return std::nullopt;
    Array visible;
    for (const Value& database : *databases) {
        // Only rows whose "Database" is one of the four system databases are left out.
        if (!systemDatabases.contains(database.record().objectForKey(QStringLiteral("Database")).text()))
            visible.append(database);
    }
    return visible;
}

std::optional<Array> RVDatabaseMySQL::listTablesForDatabase(const QString& database, QString* error)
{
    // The database name is compared with a column value, so it goes in as a quoted literal, not as
    // an identifier.
    return queryRows(QStringLiteral("SELECT TABLE_NAME AS `table` FROM INFORMATION_SCHEMA.TABLES "
                               "WHERE TABLE_SCHEMA = %1 ORDER BY TABLE_NAME")
                    .arg(quotedText(database)),
                     error);
}

std::optional<Array> RVDatabaseMySQL::indexArrayForDatabase(const QString& database)
{
    return queryRows(QStringLiteral("SELECT table_name AS `table_name`, column_name AS `column_name`, "
                               "CASE WHEN non_unique = 0 THEN 'Y' ELSE 'N' END AS `unique_key`, "
                               "CASE WHEN index_name = 'PRIMARY' THEN 'Y' ELSE 'N' END AS `primary_key`, "
                               "index_name AS `index_name`, seq_in_index AS `seq_in_index` "
                               "FROM information_schema.statistics WHERE table_schema = %1 "
                               "ORDER BY table_name, index_name, seq_in_index")
                    .arg(quotedText(database)));
}

std::optional<Array> RVDatabaseMySQL::fieldStructureArrayForDatabase(const QString& database,
                                                                     const QString& table, QString* error)
{
    // Without a database, the table is looked up in the connection's current database.
    const QString qualifiedTable =
        database.isEmpty() ? quotedIdentifier(table) : quotedIdentifier(database) + u'.' + quotedIdentifier(table);
    std::optional<Array> columns = queryRows(QStringLiteral("DESC ") + qualifiedTable, error);
    if (!columns)
        return std::nullopt;
    const QString typeKey = QStringLiteral("Type");
    for (const Value& column : *columns) {
        Record description = column.record();
        // "decimal(38,18) unsigned" becomes "decimal" with the length "38,18".
        const auto [type, length] = splitColumnType(description.objectForKey(typeKey).text());
        description.setObject(type, typeKey);
        description.setObject(length, QStringLiteral("Length"));
    }
    return columns;
}

bool RVDatabaseMySQL::isDeadlock(const QString& error) const
{
    // The deadlock is recognised by the server's message text within the error text.
    return error.contains(QStringLiteral("Deadlock found when trying to get lock"));
}

bool RVDatabaseMySQL::connectionLost() const
{
    // mysql_errno reports the handle's last failure, so the answer concerns only the most recent
    // call.
    switch (mysql_errno(handle_)) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
        return true;
    default:
        return false;
    }
}

bool RVDatabaseMySQL::isReusable()
{
    // The status starts as in-transaction, so if the call leaves it unset the connection is not
    // reused.
    unsigned int status = SERVER_STATUS_IN_TRANS;
    mariadb_get_infov(handle_, MARIADB_CONNECTION_SERVER_STATUS, &status);
    // isQuiet polls the socket without a round trip to the server, and the offset check refuses a
    // session whose time zone no longer matches local time.
    return !sending_ && !connectionLost() && (status & SERVER_STATUS_IN_TRANS) == 0
           && isQuiet(static_cast<int>(mysql_get_socket(handle_)))
           && timeZoneOffset_ == QDateTime::currentDateTime().offsetFromUtc();
}

std::pair<QString, QString> RVDatabaseMySQL::splitColumnType(const QString& columnType)
{
    // The name ends at the length's parenthesis or at the first attribute
    // ("int unsigned"); the length stands between the parentheses.
    const qsizetype open = columnType.indexOf(u'(');
    // left(-1) keeps the whole text. "int(11) unsigned" has its open parenthesis at 3, so the name
    // is "int", which becomes "integer" with no length.
    QString name = columnType.left(open).section(u' ', 0, 0).toLower();
    if (name == QLatin1String("int"))
        return {QStringLiteral("integer"), QString()};
    if (open < 0)
        return {name, QString()};
    const qsizetype close = columnType.lastIndexOf(u')');
    // "varchar(255)" has open 7 and close 11, so it gives "255". Without a closing parenthesis
    // after the open one, the length runs to the end of the text.
    const qsizetype end = close > open ? close : columnType.size();
    return {name, columnType.mid(open + 1, end - open - 1)};
}

bool RVDatabaseMySQL::createDatabase(const QString& name, QString* error)
{
    // The name is quoted as an identifier, and any backquote in it is doubled.
    return executeStatement(QStringLiteral("CREATE DATABASE %1 DEFAULT CHARACTER SET utf8mb4 DEFAULT COLLATE utf8mb4_unicode_ci")
                   .arg(quotedIdentifier(name)),
               error);
}

bool RVDatabaseMySQL::dropDatabase(const QString& name, QString* error)
{
    return executeStatement(QStringLiteral("DROP DATABASE %1").arg(quotedIdentifier(name)), error);
}
