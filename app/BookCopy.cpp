#include "app/BookCopy.h"

#include "app/BookFiles.h"
#include "app/Launcher.h"
#include "app/SettingKeys.h"
#include "datakit/RVDatabaseMySQL.h"
#include "datakit/RVDatabasePostgreSQL.h"
#include "datakit/RVDatabaseSQLite.h"
#include "datakit/SchemaScript.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <QRandomGenerator>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <QRegularExpression>

const QStringList BookCopy::bookTables{
    QStringLiteral("act_company"),  QStringLiteral("act_accounts"), QStringLiteral("act_vouchers"),
    QStringLiteral("act_v_details"), QStringLiteral("act_consacct"), QStringLiteral("act_payments"),
    QStringLiteral("act_acctrole"), QStringLiteral("act_address"),  QStringLiteral("act_costcentre"),
    QStringLiteral("act_log"),      QStringLiteral("act_currency"), QStringLiteral("db_settings"),
};

namespace {

const QString sqliteDriver = QStringLiteral("SQLite");
const QString mysqlDriver = QStringLiteral("MySQL");
const QString postgresqlDriver = QStringLiteral("PostgreSQL");
const QString savepoint = QStringLiteral("quor_copy_batch");

QString valueOf(const QVariantMap& record, const QString& key)
{
    return record.value(key).toString();
}

QString identifier(const QString& name)
{
    return RVDatabase::quotedIdentifier(name);
}

QStringList namesOf(const std::optional<Array>& rows, const QString& key)
{
    QStringList names;
    for (const Value& row : rows.value_or(Array()))
        names.append(row.record().objectForKey(key).toString());
    return names;
}

std::shared_ptr<RVDataModeller> modellerFor(const QVariantMap& target, const QString& databaseName,
                                            QString* error = nullptr)
{
    QString reason;
    auto modeller = Launcher::dataModellerForDriver(valueOf(target, SettingKeys::databaseDriver),
                                                    valueOf(target, SettingKeys::databaseURL), databaseName,
                                                    valueOf(target, SettingKeys::databaseUserName),
                                                    valueOf(target, SettingKeys::databasePassword));
    if (!modeller && error)
        *error = platform::format(L("No connection to %@ can be made."), {databaseName});
    return modeller;
}

// The statement that opens a read snapshot of the source without blocking
// the user's writes (SQLite's own begin takes the write lock).
QString snapshotStatement(const QString& driver)
{
    if (driver == postgresqlDriver)
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (driver == mysqlDriver)
        return QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY");
    return QStringLiteral("BEGIN");
}

// The rows of one table, read in pages ordered by the primary key: each page
// starts after the key of the previous page's last row. Rows are handed over
// as their values in schema order, straight from the result set: no record
// is built for them.
class PagedReader {
public:
    using Row = QList<Value>;

    PagedReader(RVDataModeller& source, const QString& table, const Array& schema, int pageRows)
        : source_(source), pageRows_(pageRows)
    {
        QStringList columns;
        QStringList keyNames;
        for (const Value& item : schema) {
            const Record column = item.record();
            const QString name = column.objectForKey(QStringLiteral("Field")).text();
            if (column.objectForKey(QStringLiteral("Key")).text() == QLatin1String("PRI")) {
                keys_.append({columns.size(), column});
                keyNames << identifier(name);
            }
            columns << name;
        }
        select_ = QStringLiteral("SELECT `") + columns.join(QStringLiteral("`,`")) + QStringLiteral("` FROM ")
                  + identifier(table);
        keyList_ = keyNames.join(QStringLiteral(", "));
    }

    // Hands each row of the next page to `take`: the number of rows, 0 at
    // the end, std::nullopt with *error when the read failed. A table
    // without a primary key comes in one page.
    std::optional<qsizetype> next(const std::function<void(const Row&)>& take, QString* error)
    {
        if (done_)
            return 0;
        QString sql = select_;
        if (!keys_.isEmpty()) {
            if (!last_.isEmpty()) {
                QStringList literals;
                for (const auto& [index, column] : keys_)
                    literals << RVDataModeller::quotedStringForColumn(last_.at(index), column, source_.databaseType());
                sql += QStringLiteral(" WHERE (") + keyList_ + QStringLiteral(") > (") + literals.join(QStringLiteral(", "))
                       + QLatin1Char(')');
            }
            sql += QStringLiteral(" ORDER BY ") + keyList_ + QStringLiteral(" LIMIT ") + QString::number(pageRows_);
        }
        QString failure;
        const std::unique_ptr<RVResultSet> result = source_.connection().executeQuery(sql, &failure);
        qsizetype rows = 0;
        while (result && result->next()) {
            Row row;
            row.reserve(result->columnCount());
            for (int index = 0; index < result->columnCount(); ++index)
                row << result->fieldAtIndex(index);
            take(row);
            last_ = row;
            ++rows;
        }
        if (result && failure.isEmpty())
            failure = result->error();
        if (!failure.isEmpty()) {
            *error = failure;
            return std::nullopt;
        }
        if (keys_.isEmpty() || rows < pageRows_)
            done_ = true;
        return rows;
    }

private:
    struct Key {
        qsizetype index;
        Record column;
    };

    RVDataModeller& source_;
    int pageRows_;
    QList<Key> keys_;
    QString select_;
    QString keyList_;
    Row last_;
    bool done_ = false;
};

// Writes source cells straight into the target's text: a literal of an
// INSERT, or a field of COPY's text form (PostgreSQL). The text is exactly
// what RVDataModeller::quotedStringForColumn (and RVDatabasePostgreSQL::
// copyField over it) makes of the value; the common kinds (text, numbers,
// dates in date columns) are written into the caller's buffer without a
// string of their own, the rest go through the builders.
class CellWriter {
public:
    CellWriter(const Array& schema, const QString& driver) : driver_(driver)
    {
        for (const Value& item : schema) {
            const Record column = item.record();
            const bool date = column.objectForKey(QStringLiteral("Class")).text() == Value::dateKind;
            const bool day =
                column.objectForKey(QStringLiteral("Type")).text().compare(QLatin1String("date"), Qt::CaseInsensitive)
                == 0;
            columns_.append({column, date, day});
        }
        mysql_ = driver == mysqlDriver;
        postgresql_ = driver == postgresqlDriver;
    }

    QString literal(qsizetype column, const Value& value) const
    {
        return RVDataModeller::quotedStringForColumn(value, columns_.at(column).description, driver_);
    }

    void appendLiteral(QString& out, qsizetype column, const Value& value)
    {
        char buffer[48];
        switch (value.kind()) {
        case Value::Kind::Text:
            appendQuotedText(out, value.text());
            return;
        case Value::Kind::Integer:
        case Value::Kind::Unsigned:
            out += QLatin1StringView(buffer, numberText(value, buffer));
            return;
        case Value::Kind::Date:
            if (isNoDate(column, value)) {
                out += QLatin1String("NULL");
                return;
            }
            if (const int length = dateText(column, value.date(), buffer)) {
                out += QLatin1Char('\'');
                out += QLatin1StringView(buffer, length);
                out += QLatin1Char('\'');
                return;
            }
            break;
        default:
            break;
        }
        out += literal(column, value);
    }

    void appendCopyField(QByteArray& out, qsizetype column, const Value& value)
    {
        char buffer[48];
        switch (value.kind()) {
        case Value::Kind::Text:
            appendCopyText(out, value.text());
            return;
        case Value::Kind::Integer:
        case Value::Kind::Unsigned:
            out.append(buffer, numberText(value, buffer));
            return;
        case Value::Kind::Date:
            if (isNoDate(column, value)) {
                out.append("\\N", 2);
                return;
            }
            if (const int length = dateText(column, value.date(), buffer)) {
                out.append(buffer, length);
                return;
            }
            break;
        default:
            break;
        }
        out += RVDatabasePostgreSQL::copyField(literal(column, value)).toUtf8();
    }

private:
    struct Column {
        Record description;
        bool date; // a date column: dates are written in local time
        bool day;  // of type date: the day alone
    };

    static constexpr int noSingleOffset = INT_MIN;
    static constexpr qint64 secondsPerDay = 86400;
    static constexpr qint64 unixEpochJulianDay = 2440588;

    static int numberText(const Value& value, char* buffer)
    {
        const auto result = value.isInteger() ? std::to_chars(buffer, buffer + 24, value.integer())
                                              : std::to_chars(buffer, buffer + 24, value.unsignedInteger());
        return int(result.ptr - buffer);
    }

    // A text between single quotes, each quote doubled; on MySQL, which reads
    // a backslash as an escape, each backslash doubled too.
    void appendQuotedText(QString& out, const QString& text) const
    {
        out += QLatin1Char('\'');
        qsizetype start = 0;
        for (qsizetype index = 0; index < text.size(); ++index) {
            const QChar c = text.at(index);
            if (c == QLatin1Char('\'') || (mysql_ && c == QLatin1Char('\\'))) {
                out += QStringView(text).sliced(start, index + 1 - start);
                out += c;
                start = index + 1;
            }
        }
        out += QStringView(text).sliced(start);
        out += QLatin1Char('\'');
    }

    // A text as a field of COPY's text form: UTF-8 with backslash, tab, line
    // feed and carriage return escaped. These bytes never occur inside a
    // multi-byte UTF-8 sequence, so the escaping can run over the bytes.
    static void appendCopyText(QByteArray& out, const QString& text)
    {
        const auto escaped = [&out](char c) {
            switch (c) {
            case '\\':
                out.append("\\\\", 2);
                return;
            case '\t':
                out.append("\\t", 2);
                return;
            case '\n':
                out.append("\\n", 2);
                return;
            case '\r':
                out.append("\\r", 2);
                return;
            default:
                out.append(c);
            }
        };
        const char16_t* const units = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype size = text.size();
        qsizetype index = 0;
        while (index < size && units[index] < 0x80)
            ++index;
        if (index == size) {
            for (qsizetype at = 0; at < size; ++at)
                escaped(char(units[at]));
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        for (const char c : utf8)
            escaped(c);
    }

    // No date in a date column: written as NULL.
    bool isNoDate(qsizetype column, const Value& value) const
    {
        return columns_.at(column).date && isDistantPast(value.date());
    }

    // The date text of a date column without its quotes, as the builders
    // write it: local time, "yyyy-MM-dd" for a day, else "yyyy-MM-dd
    // HH:mm:ss" with " +hhmm" (the offset) on PostgreSQL. Its length, or 0
    // when the builders must write it (not a date column, a day on which the
    // local offset changes, a year without four digits).
    int dateText(qsizetype column, const QDateTime& date, char* buffer)
    {
        const Column& described = columns_.at(column);
        if (!described.date)
            return 0;
        const qint64 seconds = date.toMSecsSinceEpoch() / 1000 - (date.toMSecsSinceEpoch() % 1000 < 0 ? 1 : 0);
        const qint64 utcDay = seconds / secondsPerDay - (seconds % secondsPerDay < 0 ? 1 : 0);
        const int offset = offsetOfUtcDay(utcDay);
        if (offset == noSingleOffset)
            return 0;
        const qint64 local = seconds + offset;
        const qint64 localDay = local / secondsPerDay - (local % secondsPerDay < 0 ? 1 : 0);
        const qint64 time = local - localDay * secondsPerDay;
        int year = 0;
        int month = 0;
        int dayOfMonth = 0;
        QDate::fromJulianDay(localDay + unixEpochJulianDay).getDate(&year, &month, &dayOfMonth);
        if (year < 1 || year > 9999)
            return 0;
        if (described.day)
            return std::snprintf(buffer, 48, "%04d-%02d-%02d", year, month, dayOfMonth);
        int length = std::snprintf(buffer, 48, "%04d-%02d-%02d %02d:%02d:%02d", year, month, dayOfMonth,
                                   int(time / 3600), int(time / 60 % 60), int(time % 60));
        if (postgresql_) {
            const int minutes = std::abs(offset) / 60;
            length += std::snprintf(buffer + length, 48 - length, " %c%02d%02d", offset < 0 ? '-' : '+', minutes / 60,
                                    minutes % 60);
        }
        return length;
    }

    // The local zone's offset from UTC (seconds) throughout a UTC day, or
    // noSingleOffset when it changes that day. Looked up once per day.
    int offsetOfUtcDay(qint64 utcDay)
    {
        auto found = offsets_.constFind(utcDay);
        if (found == offsets_.constEnd()) {
            const qint64 start = utcDay * secondsPerDay * 1000;
            const int first = QDateTime::fromMSecsSinceEpoch(start, Qt::UTC).toLocalTime().offsetFromUtc();
            const int last =
                QDateTime::fromMSecsSinceEpoch(start + secondsPerDay * 1000 - 1, Qt::UTC).toLocalTime().offsetFromUtc();
            found = offsets_.insert(utcDay, first == last ? first : noSingleOffset);
        }
        return *found;
    }

    QList<Column> columns_;
    QString driver_;
    bool mysql_ = false;
    bool postgresql_ = false;
    QHash<qint64, int> offsets_;
};

} // namespace

QString BookCopy::sameBookMessage()
{
    return L("This is the book in use: a book cannot be copied into itself.");
}

QString BookCopy::nameProblem(const QString& driver, const QString& name)
{
    if (name.isEmpty())
        return L("The database needs a name.");
    if (driver == sqliteDriver) {
        if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
            return L("The name of an SQLite book is a file name without a folder.");
        return QString();
    }
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    const int longest = driver == postgresqlDriver ? 63 : 64;
    if (!plain.match(name).hasMatch() || name.size() > longest)
        return platform::format(L("A database name is made of letters, digits and underscores, does not start with a "
                                  "digit and has at most %ld characters."),
                                {qint64(longest)});
    return QString();
}

// 1. SQLite: the same file, by identity, is the same book.
// 2. A server of another kind, or a database that does not exist, cannot be it.
// 3. Otherwise a uniquely named table made through the source is looked for
//    through the target, and dropped again.
bool BookCopy::reachesSameBook(RVDataModeller& source, const QVariantMap& target)
{
    const QString driver = valueOf(target, SettingKeys::databaseDriver);
    if (driver != source.databaseType())
        return false;
    if (driver == sqliteDriver) {
        auto* file = dynamic_cast<RVDatabaseSQLite*>(&source.connection());
        const QString path = RVDatabaseSQLite::bookPath(valueOf(target, SettingKeys::databaseURL),
                                                        valueOf(target, SettingKeys::databaseName), QString());
        return file && BookFiles::isSameFile(file->path(), path);
    }
    const auto server = modellerFor(target, QString());
    const QString name = valueOf(target, SettingKeys::databaseName);
    if (!server || !namesOf(server->listDatabases(), QStringLiteral("Database")).contains(name))
        return false;
    const QString marker = QStringLiteral("quor_probe_%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                               QLatin1Char('0'));
    QString error;
    if (!source.execute(QStringLiteral("CREATE TABLE ") + identifier(marker) + QStringLiteral(" (`probe` int)"),
                        &error)) {
        // A source that cannot take the marker is told by its names.
        platform::log(QStringLiteral("BookCopy: no probe table in the source: ") + error);
        const Record parameters = source.connectionParameters();
        return parameters.objectForKey(QStringLiteral("databaseName")).text() == name
               && Launcher::splitLocation(driver, valueOf(target, SettingKeys::databaseURL)).host
                      == parameters.objectForKey(QStringLiteral("databaseURL")).text();
    }
    bool same = false;
    if (const auto database = modellerFor(target, name))
        same = namesOf(database->listTables(), QStringLiteral("table")).contains(marker);
    source.execute(QStringLiteral("DROP TABLE ") + identifier(marker));
    return same;
}

// The state of one run.
struct BookCopy::Job {
    Job(const Observer& observer, RVDataModeller& source, const QVariantMap& target, int batchRows, int batchBytes)
        : observer(observer), source(source), target(target), driver(valueOf(target, SettingKeys::databaseDriver)),
          name(valueOf(target, SettingKeys::databaseName)), batchRows(qMax(1, batchRows)),
          batchBytes(qMax(1, batchBytes))
    {
    }

    const Observer& observer;
    RVDataModeller& source;
    QVariantMap target;
    QString driver;
    QString name;
    int batchRows;
    int batchBytes;
    std::shared_ptr<RVDataModeller> server; // the server, without a database
    std::shared_ptr<RVDataModeller> book;   // the target database
    RVDatabasePostgreSQL* copier = nullptr; // its driver, on PostgreSQL
    RVDatabaseMySQL* sender = nullptr;      // its driver, on MySQL
    bool createdDatabase = false;
    bool madeTables = false;
    bool cancelled = false;
    qint64 refused = 0;
    qint64 copied = 0;
    qint64 errors = 0;

    void log(const QString& text)
    {
        if (++errors <= listedErrors && observer.log)
            observer.log(text);
    }
    void progress(const QString& text)
    {
        if (observer.progress)
            observer.progress(text);
    }
    bool stopRequested()
    {
        cancelled = cancelled || (observer.cancelled && observer.cancelled());
        return cancelled;
    }
    // Runs a statement of the copy's own: its failure fails the copy.
    bool run(RVDataModeller& modeller, const QString& sql)
    {
        QString error;
        if (modeller.execute(sql, &error))
            return true;
        log(error);
        return false;
    }

    bool openTarget();
    bool replaceTables();
    // The two ways rows of a table go in.
    struct Statements {
        QString insert; // "INSERT INTO t (columns) VALUES "
        QString copy;   // "COPY t (columns) FROM STDIN"
    };
    // One batch: its rows, and their text in the form it is sent in (COPY
    // lines on PostgreSQL, the multi-row INSERT elsewhere), grown row by row.
    // On PostgreSQL the batch's savepoint is set and its COPY begun with its
    // first row, and its lines are sent in pieces as they are made, so the
    // server reads them while the next ones are made.
    struct Batch {
        QList<QList<Value>> rows;
        QByteArray lines;  // made, not sent yet
        qsizetype sent = 0; // bytes of lines sent
        QString insert;
        bool begun = false;          // PostgreSQL: savepoint set, COPY begun
        bool noSavepoint = false;    // the savepoint could not be set
        QString copyFailure;         // why the COPY failed before its end
        qsizetype bytes() const { return sent + lines.size() + insert.size(); } // about, in characters
    };
    static constexpr qsizetype copyPiece = 64 * 1024; // bytes of COPY lines sent at once
    bool copyTable(const QString& table);
    void add(Batch& batch, CellWriter& writer, const Statements& statements, const QList<Value>& row);
    bool writeAll(const Statements& statements, const Batch& batch, QString* error);
    bool beginBatch(const Batch& batch);
    bool endBatch(const Statements& statements, CellWriter& writer, const Batch& batch);
    void cleanUp();
};

// 1. The server (without a database) and the database, created when missing.
// 2. The connection to the target database.
bool BookCopy::Job::openTarget()
{
    QString error;
    if (driver != sqliteDriver) {
        server = modellerFor(target, QString(), &error);
        if (!server)
            return log(error), false;
        const std::optional<Array> databases = server->listDatabases();
        if (!databases)
            return log(L("The databases of the server cannot be listed.")), false;
        if (!namesOf(databases, QStringLiteral("Database")).contains(name)) {
            if (!server->createDatabase(name, &error))
                return log(error), false;
            createdDatabase = true;
        }
    }
    book = modellerFor(target, name, &error);
    if (!book)
        return log(error), false;
    copier = dynamic_cast<RVDatabasePostgreSQL*>(&book->connection());
    sender = dynamic_cast<RVDatabaseMySQL*>(&book->connection());
    return true;
}

// 1. MySQL: its DDL commits at once, so it runs before the transaction, in
//    the lenient mode the script needs; rows then go in strict mode.
// 2. Elsewhere the drop and the script open the transaction.
// 3. The book tables the target has are dropped, and made from the script.
bool BookCopy::Job::replaceTables()
{
    const bool mysql = driver == mysqlDriver;
    QString mode;
    if (mysql) {
        const std::optional<Array> rows = book->lookup(QStringLiteral("SELECT @@SESSION.sql_mode AS `mode`"));
        if (!rows || rows->isEmpty())
            return log(L("The mode of the MySQL session cannot be read.")), false;
        mode = rows->first().record().objectForKey(QStringLiteral("mode")).toString();
    } else if (!run(*book, book->connection().beginTransactionStatement())) {
        return false;
    }
    QString error;
    const std::optional<Array> tables = book->listTables(&error);
    if (!tables)
        return log(error), false;
    const QStringList present = namesOf(tables, QStringLiteral("table"));
    QString drop;
    for (const QString& table : bookTables)
        if (present.contains(table))
            drop += QStringLiteral("DROP TABLE ") + identifier(table) + QStringLiteral(";\n");
    madeTables = true;
    if (!drop.isEmpty() && !run(*book, drop))
        return false;
    if (!SchemaScript::createTables(*book, SchemaScript::load(), &error))
        return log(error), false;
    if (!mysql)
        return true;
    const QString strict = mode.isEmpty() ? QStringLiteral("STRICT_ALL_TABLES") : mode + QStringLiteral(",STRICT_ALL_TABLES");
    return run(*book, QStringLiteral("SET SESSION sql_mode = ") + RVDataModeller::quotedStringForObject(strict, driver))
           && run(*book, book->connection().beginTransactionStatement());
}

// 1. The source's columns, its number of rows, then its rows in pages.
// 2. Each row's literals in the target's dialect, gathered into batches.
bool BookCopy::Job::copyTable(const QString& table)
{
    const std::optional<Array> schema = source.schemaArrayForTable(table);
    if (!schema)
        return log(platform::format(L("The columns of %@ cannot be read from the book."), {table})), false;
    if (schema->isEmpty())
        return true;
    progress(platform::format(L("Exporting %@..."), {table}));
    QString error;
    const std::optional<Array> count =
        source.lookup(QStringLiteral("SELECT COUNT(*) AS `rows` FROM ") + identifier(table), &error);
    if (!count || count->isEmpty())
        return log(error), false;
    const qint64 total = count->first().record().objectForKey(QStringLiteral("rows")).toInteger();

    QStringList columns;
    for (const Value& item : *schema)
        columns << identifier(item.record().objectForKey(QStringLiteral("Field")).text());
    const QString columnList = QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    const Statements statements{QStringLiteral("INSERT INTO ") + identifier(table) + columnList
                                    + QStringLiteral(" VALUES "),
                                QStringLiteral("COPY ") + identifier(table) + columnList + QStringLiteral(" FROM STDIN")};
    PagedReader reader(source, table, *schema, batchRows);
    CellWriter writer(*schema, driver);
    Batch batch;
    // MySQL: the batch sent, whose outcome is read once the next one is
    // made, so the server stores rows while the next ones are made.
    Batch sent;
    qint64 done = 0;
    const auto finishSent = [&] {
        if (sent.rows.isEmpty())
            return true;
        if (!endBatch(statements, writer, sent))
            return false;
        done += sent.rows.size();
        sent.rows.resize(0);
        sent.insert.resize(0);
        progress(platform::format(L("Exporting %@, record %li of %lu"), {table, done, total}));
        return true;
    };
    const auto flush = [&] {
        if (batch.rows.isEmpty())
            return true;
        if (stopRequested())
            return false;
        if (sender) {
            if (!finishSent() || !beginBatch(batch))
                return false;
            std::swap(sent, batch);
            batch.rows.resize(0);
            batch.insert.resize(0);
            return true;
        }
        if (!beginBatch(batch) || !endBatch(statements, writer, batch))
            return false;
        done += batch.rows.size();
        // Emptied, keeping the buffers' room for the next batch.
        batch.rows.resize(0);
        batch.lines.resize(0);
        batch.insert.resize(0);
        batch.sent = 0;
        batch.begun = false;
        batch.copyFailure.clear();
        progress(platform::format(L("Exporting %@, record %li of %lu"), {table, done, total}));
        return true;
    };
    bool written = true;
    const auto take = [&](const PagedReader::Row& row) {
        if (!written)
            return;
        add(batch, writer, statements, row);
        if (batch.rows.size() >= batchRows || batch.bytes() >= batchBytes)
            written = flush();
    };
    for (;;) {
        const std::optional<qsizetype> rows = reader.next(take, &error);
        if (!rows)
            return log(error), false;
        if (!written)
            return false;
        if (*rows == 0)
            break;
    }
    return flush() && finishSent();
}

// The row's text appended to the batch: a line of COPY fields separated by
// tabs, or a tuple of literals after the INSERT's head.
void BookCopy::Job::add(Batch& batch, CellWriter& writer, const Statements& statements, const QList<Value>& row)
{
    batch.rows.append(row);
    if (copier) {
        if (!batch.begun) {
            batch.begun = true;
            batch.noSavepoint = !run(*book, QStringLiteral("SAVEPOINT ") + savepoint);
            if (!batch.noSavepoint)
                copier->beginCopy(statements.copy, &batch.copyFailure);
        }
        for (qsizetype index = 0; index < row.size(); ++index) {
            if (index > 0)
                batch.lines += '\t';
            writer.appendCopyField(batch.lines, index, row.at(index));
        }
        batch.lines += '\n';
        if (batch.lines.size() >= copyPiece && copier->isCopying()) {
            copier->sendCopyData(batch.lines, &batch.copyFailure);
            batch.sent += batch.lines.size();
            batch.lines.resize(0);
        }
        return;
    }
    batch.insert += batch.insert.isEmpty() ? statements.insert : QStringLiteral(",\n");
    batch.insert += QLatin1Char('(');
    for (qsizetype index = 0; index < row.size(); ++index) {
        if (index > 0)
            batch.insert += QLatin1String(", ");
        writer.appendLiteral(batch.insert, index, row.at(index));
    }
    batch.insert += QLatin1Char(')');
}

// Rows in one statement: COPY on PostgreSQL (the server parses a multi-row
// INSERT several times slower), a multi-row INSERT elsewhere.
bool BookCopy::Job::writeAll(const Statements& statements, const Batch& batch, QString* error)
{
    if (sender)
        return sender->readStatementResult(error);
    if (copier) {
        if (!copier->isCopying()) {
            *error = batch.copyFailure;
            return false;
        }
        copier->sendCopyData(batch.lines, error);
        const bool done = copier->endCopy(error);
        if (!done && !batch.copyFailure.isEmpty())
            *error = batch.copyFailure;
        return done;
    }
    return book->execute(batch.insert, error);
}

// 1. The batch in one statement behind a savepoint.
// 2. Refused: back to the savepoint, and each row alone in an INSERT, so that
//    exactly the refused rows are listed with their statements. A savepoint
//    that cannot be rolled back (a lost connection) fails the copy.
//    On MySQL the INSERT is sent by beginBatch and its outcome read by
//    endBatch, which may run after the next batch is made.
bool BookCopy::Job::beginBatch(const Batch& batch)
{
    if (copier)
        return !batch.noSavepoint; // set with the batch's first row
    if (!run(*book, QStringLiteral("SAVEPOINT ") + savepoint))
        return false;
    // A statement that cannot even be sent means a lost connection.
    QString error;
    if (sender && !sender->sendStatement(batch.insert, &error))
        return log(error), false;
    return true;
}

bool BookCopy::Job::endBatch(const Statements& statements, CellWriter& writer, const Batch& batch)
{
    const QList<QList<Value>>& rows = batch.rows;
    const QString set = QStringLiteral("SAVEPOINT ") + savepoint;
    const QString back = QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint;
    const QString release = QStringLiteral("RELEASE SAVEPOINT ") + savepoint;
    QString error;
    if (writeAll(statements, batch, &error)) {
        copied += rows.size();
        return run(*book, release);
    }
    if (!book->execute(back, nullptr)) {
        log(error);
        return false;
    }
    if (!run(*book, release))
        return false;
    for (const QList<Value>& row : rows) {
        if (!run(*book, set))
            return false;
        error.clear();
        QStringList literals;
        for (qsizetype index = 0; index < row.size(); ++index)
            literals << writer.literal(index, row.at(index));
        const QString tuple = QLatin1Char('(') + literals.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (book->execute(statements.insert + tuple, &error)) {
            ++copied;
            if (!run(*book, release))
                return false;
            continue;
        }
        log(error);
        ++refused;
        if (!run(*book, back) || !run(*book, release))
            return false;
    }
    return true;
}

// The target as it was: the transaction rolled back; on MySQL the book
// tables the copy made dropped; a database the copy made dropped.
void BookCopy::Job::cleanUp()
{
    if (copier && copier->isCopying())
        copier->endCopy(nullptr, "the copy ended");
    if (sender && sender->isSending())
        sender->readStatementResult(nullptr);
    if (book) {
        book->execute(QStringLiteral("ROLLBACK"), nullptr);
        if (driver == mysqlDriver && madeTables) {
            std::shared_ptr<RVDataModeller> again = book;
            if (!again->lookup(QStringLiteral("SELECT 1 AS `alive`")))
                again = modellerFor(target, name);
            if (again && !createdDatabase) {
                QString drop;
                for (const QString& table : bookTables)
                    drop += QStringLiteral("DROP TABLE IF EXISTS ") + identifier(table) + QStringLiteral(";\n");
                again->execute(drop, nullptr);
            }
        }
        copier = nullptr;
        sender = nullptr;
        book.reset();
    }
    if (createdDatabase) {
        if (!server || !server->lookup(QStringLiteral("SELECT 1 AS `alive`")))
            server = modellerFor(target, QString());
        if (server)
            server->dropDatabase(name, nullptr);
    }
}

BookCopy::BookCopy(std::shared_ptr<RVDataModeller> source, QVariantMap target)
    : source_(std::move(source)), target_(std::move(target))
{
}

BookCopy::~BookCopy() = default;

// 1. Never into the book itself; the target database, made when missing.
// 2. The source's read snapshot.
// 3. The book tables of the target replaced, inside the transaction where the
//    back end allows it.
// 4. Every table copied in batches; a refused row fails the copy at the end,
//    once all refused rows are listed.
// 5. Commit, or clean up.
BookCopy::Result BookCopy::run(const Observer& observer)
{
    Job job(observer, *source_, target_, batchRows_, batchBytes_);
    if (reachesSameBook(*source_, target_)) {
        job.log(sameBookMessage() + QLatin1Char('\n'));
        return Result();
    }
    bool complete = job.openTarget() && job.run(*source_, snapshotStatement(source_->databaseType()))
                    && job.replaceTables();
    for (const QString& table : bookTables) {
        if (!complete)
            break;
        complete = job.copyTable(table);
    }
    complete = complete && job.refused == 0 && !job.stopRequested()
               && job.run(*job.book, job.book->connection().commitTransactionStatement());
    source_->execute(QStringLiteral("ROLLBACK"), nullptr);
    if (job.errors > listedErrors && observer.log)
        observer.log(platform::format(L("%ld further errors are not listed.\n"), {job.errors - listedErrors}));
    if (!complete)
        job.cleanUp();
    Result result;
    result.refusedRows = job.refused;
    result.copiedRows = job.copied;
    result.outcome = complete ? Outcome::Done : job.cancelled ? Outcome::Cancelled : Outcome::Failed;
    return result;
}
