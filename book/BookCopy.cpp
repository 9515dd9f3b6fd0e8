#include "book/BookCopy.h"

#include "book/AccountKeys.h"
#include "book/CompanyKeys.h"
#include "book/CostCentreKeys.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "datakit/BookFiles.h"
#include "datakit/CellWriter.h"
#include "datakit/DriverNames.h"
#include "datakit/RVDatabaseMySQL.h"
#include "datakit/RVDatabasePostgreSQL.h"
#include "datakit/RVDatabaseSQLite.h"
#include "datakit/RVResultSetSQLite.h"
#include "datakit/SchemaScript.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <QRegularExpression>
#include <cstring>
#include <functional>
#include <string>

const QStringList BookCopy::bookTables{
    CompanyKeys::companyTable, AccountKeys::accountsTable,     VoucherKeys::vouchersTable,
    VoucherKeys::linesTable,   QStringLiteral("act_consacct"), VoucherKeys::paymentsTable,
    AccountKeys::rolesTable,   AccountKeys::addressTable,      CostCentreKeys::costCentresTable,
    QStringLiteral("act_log"), QStringLiteral("act_currency"), QStringLiteral("db_settings"),
};

namespace {

const QString savepoint = QStringLiteral("quor_copy_batch");
// MySQL commits each change of a table at once, so there the copy fills
// tables of staging names beside the target's book, and the book's tables
// give way to them under the replaced names in one statement.
const QString stagingSuffix = QStringLiteral("_quor_copy");
const QString replacedSuffix = QStringLiteral("_quor_replaced");
// How long a session the copy ended may take to go, and how often it is
// looked for (ms).
constexpr qint64 sessionWait = 30000;
constexpr unsigned long sessionPoll = 50;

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

// The schema script making the book tables under their staging names.
QString stagedScript(QString script)
{
    for (const QString& table : BookCopy::bookTables)
        script.replace(QLatin1Char('`') + table + QLatin1Char('`'),
                       QLatin1Char('`') + table + stagingSuffix + QLatin1Char('`'));
    return script;
}

// MySQL's number of the session a connection runs in; none, with *error,
// when it cannot be read.
std::optional<qint64> sessionOf(RVDataModeller& modeller, QString* error)
{
    const std::optional<Array> rows =
        modeller.lookup(QStringLiteral("SELECT CONNECTION_ID() AS `session`"), error);
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first().record().objectForKey(QStringLiteral("session")).toInteger();
}

// Ends a MySQL session from another connection and waits until the server
// has let it go; false when it is still there after sessionWait or the
// server cannot be asked.
bool endSession(RVDataModeller& modeller, qint64 session)
{
    const QString number = QString::number(session);
    const auto isThere = [&]() -> std::optional<bool> {
        const std::optional<Array> rows = modeller.lookup(
            QStringLiteral("SELECT COUNT(*) AS `sessions` FROM information_schema.PROCESSLIST WHERE ID = ") +
            number);
        if (!rows || rows->isEmpty())
            return std::nullopt;
        return rows->first().record().objectForKey(QStringLiteral("sessions")).toInteger() > 0;
    };
    std::optional<bool> there = isThere();
    if (there == true)
        modeller.execute(QStringLiteral("KILL CONNECTION ") + number, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (there == true && clock.elapsed() <= sessionWait) {
        QThread::msleep(sessionPoll);
        there = isThere();
    }
    return there == false;
}

std::shared_ptr<RVDataModeller> modellerFor(const QVariantMap& target, const QString& databaseName,
                                            QString* error = nullptr)
{
    QString reason;
    auto modeller = RVDataModeller::dataModellerForDriver(
        valueOf(target, SettingKeys::databaseDriver), valueOf(target, SettingKeys::databaseURL), databaseName,
        valueOf(target, SettingKeys::databaseUserName), valueOf(target, SettingKeys::databasePassword),
        &reason);
    if (!modeller && error)
        *error = RVDataModeller::connectionFailureText(
            platform::format(L("No connection to %@ can be made."), {databaseName}), reason);
    return modeller;
}

// The statement that opens a read snapshot of the source without blocking
// the user's writes (SQLite's own begin takes the write lock).
QString snapshotStatement(const QString& driver)
{
    if (driver == DriverNames::postgresql)
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (driver == DriverNames::mysql)
        return QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY");
    return QStringLiteral("BEGIN");
}

// One source row handed to the copy: its values, or, from an SQLite source,
// its cells as SQLite hands them over (valid until the reader steps on).
struct SourceRow {
    using Cells = QList<RVResultSetSQLite::Cell>;
    using Conversions = QList<RVResultSetSQLite::Conversion>;

    const QList<Value>* values = nullptr;
    const Cells* cells = nullptr;
    const Conversions* conversions = nullptr;

    qsizetype size() const { return values ? values->size() : cells->size(); }
    void appendCopyField(CellWriter& writer, std::string& out, qsizetype index) const
    {
        if (values)
            writer.appendCopyField(out, index, values->at(index));
        else
            writer.appendCopyField(out, index, cells->at(index), conversions->at(index));
    }
    bool appendBulkCell(CellWriter& writer, CellWriter::BulkRows& rows, qsizetype index) const
    {
        if (values)
            return writer.appendBulkCell(rows, index, values->at(index));
        return writer.appendBulkCell(rows, index, cells->at(index), conversions->at(index));
    }
    void appendLiteral(CellWriter& writer, QString& out, qsizetype index) const
    {
        if (values)
            writer.appendLiteral(out, index, values->at(index));
        else
            writer.appendLiteral(out, index, cells->at(index), conversions->at(index));
    }
};

// The rows of a batch, kept until the target has taken them, so that a
// refused batch can be replayed row by row. SQLite cells are packed into one
// buffer (their numbers and a copy of their bytes); a row becomes values only
// when it is replayed.
class KeptRows {
public:
    qsizetype size() const { return starts_.size() + values_.size(); }
    bool isEmpty() const { return size() == 0; }

    void append(const SourceRow& row)
    {
        if (row.values) {
            values_.append(*row.values);
            return;
        }
        conversions_ = *row.conversions;
        starts_.append(packed_.size());
        for (const RVResultSetSQLite::Cell& cell : *row.cells) {
            const Packed head{cell.storage, cell.length, cell.integer, cell.real};
            packed_.append(reinterpret_cast<const char*>(&head), sizeof head);
            packed_.append(cell.bytes, std::size_t(cell.length));
        }
    }

    // The values of a row, as the source's result set gives them.
    QList<Value> row(qsizetype index, CellWriter& writer) const
    {
        if (!values_.isEmpty())
            return values_.at(index);
        QList<Value> values;
        values.reserve(conversions_.size());
        const char* at = packed_.data() + starts_.at(index);
        for (const RVResultSetSQLite::Conversion conversion : conversions_) {
            Packed head;
            std::memcpy(&head, at, sizeof head);
            at += sizeof head;
            RVResultSetSQLite::Cell cell{head.storage, head.integer, head.real, at, head.length};
            at += head.length;
            values.append(writer.valueOf(cell, conversion));
        }
        return values;
    }

    // Emptied, keeping the room for the next batch.
    void clear()
    {
        values_.resize(0);
        packed_.clear();
        starts_.resize(0);
    }

private:
    struct Packed {
        int storage;
        int length;
        qint64 integer;
        double real;
    };

    QList<QList<Value>> values_;
    std::string packed_;
    QList<qsizetype> starts_;
    SourceRow::Conversions conversions_;
};

// The rows of one table, read in pages ordered by the primary key: each page
// starts after the key of the previous page's last row. Rows are handed over
// straight from the result set, no record is built for them; from SQLite as
// its cells, no value either.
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
        select_ = QStringLiteral("SELECT `") + columns.join(QStringLiteral("`,`")) +
                  QStringLiteral("` FROM ") + identifier(table);
        keyList_ = keyNames.join(QStringLiteral(", "));
    }

    // Hands each row of the next page to `take`: the number of rows, 0 at
    // the end, std::nullopt with *error when the read failed. A table
    // without a primary key comes in one page.
    std::optional<qsizetype> next(const std::function<void(const SourceRow&)>& take, QString* error)
    {
        if (done_)
            return 0;
        QString sql = select_;
        if (!keys_.isEmpty()) {
            if (!last_.isEmpty()) {
                QStringList literals;
                for (const auto& [index, column] : keys_)
                    literals << RVDataModeller::quotedStringForColumn(last_.at(index), column,
                                                                      source_.databaseType());
                sql += QStringLiteral(" WHERE (") + keyList_ + QStringLiteral(") > (") +
                       literals.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            sql += QStringLiteral(" ORDER BY ") + keyList_ + QStringLiteral(" LIMIT ") +
                   QString::number(pageRows_);
        }
        QString failure;
        const std::unique_ptr<RVResultSet> result = source_.connection().executeQuery(sql, &failure);
        auto* const sqlite = dynamic_cast<RVResultSetSQLite*>(result.get());
        if (sqlite && conversions_.isEmpty())
            for (int index = 0; index < sqlite->columnCount(); ++index)
                conversions_.append(sqlite->conversionAtIndex(index));
        qsizetype rows = 0;
        while (result && result->next()) {
            ++rows;
            if (sqlite) {
                sqlite->rowCells(cells_);
                take(SourceRow{nullptr, &cells_, &conversions_});
                // Only the last row of a full page starts another page.
                if (rows == pageRows_ && !keys_.isEmpty()) {
                    last_ = Row(cells_.size());
                    for (const auto& key : keys_)
                        last_[key.index] = RVResultSetSQLite::valueOfCell(
                            cells_.at(key.index), conversions_.at(key.index), localTime_);
                }
                continue;
            }
            Row row;
            row.reserve(result->columnCount());
            for (int index = 0; index < result->columnCount(); ++index)
                row << result->fieldAtIndex(index);
            take(SourceRow{&row});
            last_ = row;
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
    SourceRow::Cells cells_;
    SourceRow::Conversions conversions_;
    LocalTimeConverter localTime_;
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
    if (driver == DriverNames::sqlite) {
        if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
            return L("The name of an SQLite book is a file name without a folder.");
        return QString();
    }
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    const int longest = driver == DriverNames::postgresql ? 63 : 64;
    if (!plain.match(name).hasMatch() || name.size() > longest)
        return platform::format(
            L("A database name is made of letters, digits and underscores, does not start with a "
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
    if (driver == DriverNames::sqlite) {
        auto* file = dynamic_cast<RVDatabaseSQLite*>(&source.connection());
        const QString path = RVDatabaseSQLite::bookPath(
            valueOf(target, SettingKeys::databaseURL), valueOf(target, SettingKeys::databaseName), QString());
        return file && BookFiles::isSameFile(file->path(), path);
    }
    const auto server = modellerFor(target, QString());
    const QString name = valueOf(target, SettingKeys::databaseName);
    if (!server || !namesOf(server->listDatabases(), QStringLiteral("Database")).contains(name))
        return false;
    const QString marker = QStringLiteral("quor_probe_%1")
                               .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    QString error;
    if (!source.execute(QStringLiteral("CREATE TABLE ") + identifier(marker) +
                            QStringLiteral(" (`probe` int)"),
                        &error)) {
        // A source that cannot take the marker is told by its names.
        platform::log(QStringLiteral("BookCopy: no probe table in the source: ") + error);
        const Record parameters = source.connectionParameters();
        return parameters.objectForKey(QStringLiteral("databaseName")).text() == name &&
               RVDataModeller::splitLocation(driver, valueOf(target, SettingKeys::databaseURL)).host ==
                   parameters.objectForKey(QStringLiteral("databaseURL")).text();
    }
    bool same = false;
    if (const auto database = modellerFor(target, name))
        same = namesOf(database->listTables(), QStringLiteral("table")).contains(marker);
    source.execute(QStringLiteral("DROP TABLE ") + identifier(marker));
    return same;
}

// The state of one run.
struct BookCopy::Job {
    Job(const Observer& observer, RVDataModeller& source, const QVariantMap& target, int batchRows,
        int batchBytes)
        : observer(observer), source(source), target(target),
          driver(valueOf(target, SettingKeys::databaseDriver)),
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
    bool bulk = false;                      // MySQL: rows go as bulk rows of a prepared INSERT
    bool createdDatabase = false;
    bool madeTables = false;
    bool heldSavepoint = false; // PostgreSQL: the last batch's savepoint, not released yet
    bool cancelled = false;
    bool outcomeUnknown = false; // MySQL: the rename's connection lost, and no new one could tell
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

    // On MySQL the rows go into tables of staging names.
    bool staged() const { return driver == DriverNames::mysql; }
    QString tableInTarget(const QString& table) const { return staged() ? table + stagingSuffix : table; }
    std::optional<QStringList> targetTables();

    bool openTarget();
    bool makeTables();
    bool putInPlace();
    // Each table's name before and after the RENAME TABLE.
    using Renames = QList<std::pair<QString, QString>>;
    enum class Placement { InPlace, NotInPlace, Unknown };
    Placement placementAfterLostRename(qint64 session, const Renames& renames,
                                       std::shared_ptr<RVDataModeller>& fresh);
    bool setIndexesAside();
    bool setKeysAsideOnMySQL();
    bool restoreIndexes();
    // The statements that make the indexes set aside once the rows are in:
    // PostgreSQL's CREATE INDEX, MySQL's ALTER TABLE ... ADD KEY.
    QStringList asideIndexes;
    // The two ways rows of a table go in.
    struct Statements {
        QString insert; // "INSERT INTO t (columns) VALUES "
        QString copy;   // "COPY t (columns) FROM STDIN"
        QString bulk;   // "INSERT INTO t (columns) VALUES (?, ...)"
    };
    // One batch: its rows, and their text in the form it is sent in (COPY
    // lines on PostgreSQL, bulk cells on MariaDB, the multi-row INSERT
    // elsewhere), grown row by row.
    struct Batch {
        KeptRows rows;
        std::string lines;          // PostgreSQL
        CellWriter::BulkRows cells; // MariaDB
        bool textOnly = false;      // MariaDB: a row without bulk cells, the batch goes as insert
        QString insert;             // elsewhere
        QString copyFailure;        // why its COPY failed before its end
        qsizetype bytes() const { return qsizetype(lines.size()) + insert.size() + cells.bytes(); } // about
    };
    static constexpr qsizetype flushRows = 32; // rows made between sends of the batch before
    bool copyTable(const QString& table);
    void add(Batch& batch, CellWriter& writer, const Statements& statements, const SourceRow& row);
    static void addTuple(Batch& batch, const Statements& statements,
                         const std::function<void(QString&, qsizetype)>& literal, qsizetype columns);
    bool writeAll(const Statements& statements, const Batch& batch, QString* error);
    bool beginBatch(const Statements& statements, Batch& batch);
    bool endBatch(const Statements& statements, CellWriter& writer, const Batch& batch);
    void cleanUp();
};

// 1. The server (without a database) and the database, created when missing.
// 2. The connection to the target database.
bool BookCopy::Job::openTarget()
{
    QString error;
    if (driver != DriverNames::sqlite) {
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
    bulk = sender && sender->hasBulkExecution();
    return true;
}

// 1. MySQL: its DDL commits at once, so it runs before the transaction, in
//    the lenient mode the script needs; rows then go in strict mode. The book
//    in the target stays as it is: the tables are made under their staging
//    names, after those that a copy which never ended left are dropped.
// 2. Elsewhere the drop of the book tables and the script open the
//    transaction.
// 3. On PostgreSQL and MySQL the tables are made without the indexes that
//    the rows can be added before.
bool BookCopy::Job::makeTables()
{
    const bool mysql = driver == DriverNames::mysql;
    QString mode;
    if (mysql) {
        const std::optional<Array> rows = book->lookup(QStringLiteral("SELECT @@SESSION.sql_mode AS `mode`"));
        if (!rows || rows->isEmpty())
            return log(L("The mode of the MySQL session cannot be read.")), false;
        mode = rows->first().record().objectForKey(QStringLiteral("mode")).toString();
    } else if (!run(*book, book->connection().beginTransactionStatement())) {
        return false;
    }
    const std::optional<QStringList> present = targetTables();
    if (!present)
        return false;
    QString drop;
    for (const QString& table : bookTables)
        for (const QString& name :
             mysql ? QStringList{table + stagingSuffix, table + replacedSuffix} : QStringList{table})
            if (present->contains(name))
                drop += QStringLiteral("DROP TABLE ") + identifier(name) + QStringLiteral(";\n");
    madeTables = true;
    if (!drop.isEmpty() && !run(*book, drop))
        return false;
    QString error;
    const QString script = SchemaScript::load();
    if (!SchemaScript::createTables(*book, staged() ? stagedScript(script) : script, &error))
        return log(error), false;
    if (copier)
        return setIndexesAside();
    if (!mysql)
        return true;
    if (!setKeysAsideOnMySQL())
        return false;
    const QString strict =
        mode.isEmpty() ? QStringLiteral("STRICT_ALL_TABLES") : mode + QStringLiteral(",STRICT_ALL_TABLES");
    return run(*book, QStringLiteral("SET SESSION sql_mode = ") +
                          RVDataModeller::quotedStringForObject(strict, driver)) &&
           run(*book, book->connection().beginTransactionStatement());
}

std::optional<QStringList> BookCopy::Job::targetTables()
{
    QString error;
    const std::optional<Array> tables = book->listTables(&error);
    if (!tables)
        return log(error), std::nullopt;
    return namesOf(tables, QStringLiteral("table"));
}

// MySQL: once every row is in, the copied tables take the place of the
// book's in one RENAME TABLE, which the server runs whole or not at all; the
// book's tables, renamed away in the same statement, are dropped after it.
// From the rename on the copy is in place: a drop that fails is listed and
// leaves the replaced tables for the next copy to drop. A connection lost
// during the rename leaves it to a new connection to find out whether it
// took effect.
bool BookCopy::Job::putInPlace()
{
    if (!staged())
        return true;
    const std::optional<QStringList> present = targetTables();
    if (!present)
        return false;
    Renames renames;
    QString drop;
    for (const QString& table : bookTables) {
        if (present->contains(table)) {
            renames.append({table, table + replacedSuffix});
            drop +=
                QStringLiteral("DROP TABLE ") + identifier(table + replacedSuffix) + QStringLiteral(";\n");
        }
        renames.append({tableInTarget(table), table});
    }
    QStringList clauses;
    for (const auto& [from, to] : renames)
        clauses << identifier(from) + QStringLiteral(" TO ") + identifier(to);
    QString error;
    const std::optional<qint64> session = sessionOf(*book, &error);
    if (!session)
        return log(error), false;
    std::shared_ptr<RVDataModeller> placed = book;
    if (!book->execute(QStringLiteral("RENAME TABLE ") + clauses.join(QStringLiteral(", ")), &error)) {
        const Placement placement = book->connection().connectionLost()
                                        ? placementAfterLostRename(*session, renames, placed)
                                        : Placement::NotInPlace;
        if (placement != Placement::InPlace) {
            log(error);
            outcomeUnknown = placement == Placement::Unknown;
            if (outcomeUnknown)
                log(L("No new connection to the target could tell whether the copy took the place of its "
                      "book: the target holds either its book as it was or the whole copy. Look at it "
                      "before you use it, or copy again.\n"));
            return false;
        }
    }
    if (!drop.isEmpty())
        run(*placed, drop);
    return true;
}

// The connection of the rename is lost, but the server may not know it yet:
// it may still run the rename, or have it waiting for a lock. So from a new
// connection (`fresh`) its session is ended and waited for; from then on the
// rename has taken effect or never will, and the tables tell which: every
// name it gives a table is there, and every name it takes away and gives no
// table is gone. Unknown when the server cannot be asked.
BookCopy::Job::Placement BookCopy::Job::placementAfterLostRename(qint64 session, const Renames& renames,
                                                                 std::shared_ptr<RVDataModeller>& fresh)
{
    fresh = modellerFor(target, name);
    if (!fresh || !endSession(*fresh, session))
        return Placement::Unknown;
    QString error;
    const std::optional<Array> tables = fresh->listTables(&error);
    if (!tables)
        return Placement::Unknown;
    const QStringList present = namesOf(tables, QStringLiteral("table"));
    QStringList given;
    for (const auto& rename : renames)
        given << rename.second;
    for (const auto& [from, to] : renames)
        if (!present.contains(to) || (present.contains(from) && !given.contains(from)))
            return Placement::NotInPlace;
    return Placement::InPlace;
}

// PostgreSQL builds an index over all rows at once much faster than it adds
// the rows to it one by one, so the book tables' indexes that cannot refuse
// a row (neither primary nor unique) are dropped after the script and made
// again once every row is in, all inside the transaction.
bool BookCopy::Job::setIndexesAside()
{
    QString error;
    const std::optional<Array> indexes = book->lookup(
        QStringLiteral(
            "SELECT `i`.`relname` AS `name`, pg_get_indexdef(`i`.`oid`) AS `definition` "
            "FROM pg_index `x` JOIN pg_class `i` ON `i`.`oid` = `x`.`indexrelid` "
            "JOIN pg_class `t` ON `t`.`oid` = `x`.`indrelid` "
            "JOIN pg_namespace `n` ON `n`.`oid` = `t`.`relnamespace` "
            "WHERE `n`.`nspname` = current_schema() AND NOT `x`.`indisunique` AND `t`.`relname` IN (") +
            RVDataModeller::quotedListForStrings(bookTables, driver) +
            QStringLiteral(") ORDER BY `i`.`relname`"),
        &error);
    if (!indexes)
        return log(error), false;
    QString drop;
    for (const Value& index : *indexes) {
        const Record described = index.record();
        drop += QStringLiteral("DROP INDEX ") +
                identifier(described.objectForKey(QStringLiteral("name")).text()) + QStringLiteral(";\n");
        asideIndexes << described.objectForKey(QStringLiteral("definition")).text();
    }
    return drop.isEmpty() || run(*book, drop);
}

// MySQL, likewise: the staging tables' plain keys (neither primary nor
// unique), as the server's own SHOW CREATE TABLE writes them, are dropped
// before the rows' transaction and added again after its last row. The
// server commits before any change of a table, so the rows are committed
// first; a failure from then on is handled as one of the script's: the
// staging tables are dropped.
bool BookCopy::Job::setKeysAsideOnMySQL()
{
    for (const QString& table : bookTables) {
        QString error;
        const std::optional<Array> shown =
            book->lookup(QStringLiteral("SHOW CREATE TABLE ") + identifier(tableInTarget(table)), &error);
        if (!shown || shown->isEmpty())
            return log(error), false;
        const QString create = shown->first().record().objectForKey(QStringLiteral("Create Table")).text();
        QStringList drops;
        QStringList adds;
        for (QStringView line : QStringView(create).split(u'\n')) {
            line = line.trimmed();
            if (!line.startsWith(u"KEY `"))
                continue;
            if (line.endsWith(u','))
                line.chop(1);
            // The key's name ends at the first backquote that is not doubled.
            qsizetype end = 5;
            while (end < line.size() &&
                   !(line[end] == u'`' && (end + 1 == line.size() || line[end + 1] != u'`')))
                end += line[end] == u'`' ? 2 : 1;
            if (end >= line.size())
                return log(platform::format(L("The keys of %@ cannot be read."), {table})), false;
            drops << QStringLiteral("DROP KEY ") + line.sliced(4, end - 3).toString();
            adds << QStringLiteral("ADD ") + line.toString();
        }
        if (drops.isEmpty())
            continue;
        const QString alter =
            QStringLiteral("ALTER TABLE ") + identifier(tableInTarget(table)) + QLatin1Char(' ');
        if (!run(*book, alter + drops.join(QStringLiteral(", "))))
            return false;
        asideIndexes << alter + adds.join(QStringLiteral(", "));
    }
    return true;
}

bool BookCopy::Job::restoreIndexes()
{
    if (driver == DriverNames::mysql && !asideIndexes.isEmpty() &&
        !run(*book, book->connection().commitTransactionStatement()))
        return false;
    for (const QString& definition : std::as_const(asideIndexes))
        if (!run(*book, definition))
            return false;
    asideIndexes.clear();
    return true;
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
    const QStringList parameters(columns.size(), QStringLiteral("?"));
    const QString into = identifier(tableInTarget(table));
    const Statements statements{
        QStringLiteral("INSERT INTO ") + into + columnList + QStringLiteral(" VALUES "),
        QStringLiteral("COPY ") + into + columnList + QStringLiteral(" FROM STDIN"),
        QStringLiteral("INSERT INTO ") + into + columnList + QStringLiteral(" VALUES (") +
            parameters.join(QStringLiteral(", ")) + QLatin1Char(')')};
    PagedReader reader(source, table, *schema, batchRows);
    CellWriter writer(*schema, driver);
    Batch batch;
    // On the servers, the batch sent, whose outcome is read once the next
    // one is made, so the server stores rows while the next ones are made.
    Batch sent;
    if (bulk) {
        batch.cells = CellWriter::BulkRows(writer.bulkKinds());
        sent.cells = CellWriter::BulkRows(writer.bulkKinds());
    }
    qint64 done = 0;
    const auto finishSent = [&] {
        if (sent.rows.isEmpty())
            return true;
        if (!endBatch(statements, writer, sent))
            return false;
        done += sent.rows.size();
        sent.rows.clear();
        // Bulk cells are read by the library until the outcome is in.
        sent.cells.clear();
        progress(platform::format(L("Exporting %@, record %li of %lu"), {table, done, total}));
        return true;
    };
    // Emptied, keeping the buffers' room for the next batch.
    const auto empty = [](Batch& emptied) {
        emptied.rows.clear();
        emptied.lines.clear();
        emptied.insert.resize(0);
        emptied.cells.clear();
        emptied.textOnly = false;
        emptied.copyFailure.clear();
    };
    const auto flush = [&] {
        if (batch.rows.isEmpty())
            return true;
        if (stopRequested())
            return false;
        if (sender || copier) {
            if (!finishSent() || !beginBatch(statements, batch))
                return false;
            std::swap(sent, batch);
            empty(batch);
            // The text has gone; only the rows are kept for a replay (and
            // the bulk cells, which the library reads until the outcome).
            sent.lines.clear();
            sent.insert.resize(0);
            sent.textOnly = false;
            return true;
        }
        if (!beginBatch(statements, batch) || !endBatch(statements, writer, batch))
            return false;
        done += batch.rows.size();
        empty(batch);
        progress(platform::format(L("Exporting %@, record %li of %lu"), {table, done, total}));
        return true;
    };
    bool written = true;
    const auto take = [&](const SourceRow& row) {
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
void BookCopy::Job::add(Batch& batch, CellWriter& writer, const Statements& statements, const SourceRow& row)
{
    batch.rows.append(row);
    if (copier) {
        for (qsizetype index = 0; index < row.size(); ++index) {
            if (index > 0)
                batch.lines += '\t';
            row.appendCopyField(writer, batch.lines, index);
        }
        batch.lines += '\n';
        // The batch sent before goes out as the server takes it, while this
        // one is made.
        if (batch.rows.size() % flushRows == 0)
            copier->flushCopy();
        return;
    }
    if (bulk && !batch.textOnly) {
        bool cells = true;
        for (qsizetype index = 0; index < row.size() && cells; ++index)
            cells = row.appendBulkCell(writer, batch.cells, index);
        if (cells)
            return;
        // The whole batch goes as an INSERT's literals.
        batch.textOnly = true;
        batch.cells.clear();
        for (qsizetype kept = 0; kept < batch.rows.size(); ++kept) {
            const QList<Value> values = batch.rows.row(kept, writer);
            addTuple(
                batch, statements,
                [&](QString& out, qsizetype index) { writer.appendLiteral(out, index, values.at(index)); },
                values.size());
        }
        return;
    }
    addTuple(
        batch, statements, [&](QString& out, qsizetype index) { row.appendLiteral(writer, out, index); },
        row.size());
}

void BookCopy::Job::addTuple(Batch& batch, const Statements& statements,
                             const std::function<void(QString&, qsizetype)>& literal, qsizetype columns)
{
    batch.insert += batch.insert.isEmpty() ? statements.insert : QStringLiteral(",\n");
    batch.insert += QLatin1Char('(');
    for (qsizetype index = 0; index < columns; ++index) {
        if (index > 0)
            batch.insert += QLatin1String(", ");
        literal(batch.insert, index);
    }
    batch.insert += QLatin1Char(')');
}

// Rows in one statement: COPY on PostgreSQL (the server parses a multi-row
// INSERT several times slower), one bulk execution of a prepared INSERT on
// MariaDB (parsing the literals was most of the server's work), a multi-row
// INSERT elsewhere.
bool BookCopy::Job::writeAll(const Statements& statements, const Batch& batch, QString* error)
{
    if (sender)
        return sender->readStatementResult(error);
    if (copier) {
        if (!copier->isCopying()) {
            *error = batch.copyFailure;
            return false;
        }
        const bool done = copier->copyOutcome(error);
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
//    On the servers the batch is sent by beginBatch (on PostgreSQL its COPY
//    begun, its lines sent and ended) and its outcome read by endBatch,
//    which may run after the next batch is made.
bool BookCopy::Job::beginBatch(const Statements& statements, Batch& batch)
{
    const QString set = QStringLiteral("SAVEPOINT ") + savepoint;
    if (copier) {
        // One round trip: the savepoint of the batch before released, this
        // batch's set, its COPY begun. A failure is the batch's: endBatch
        // replays its rows, or fails the copy when there is no savepoint to
        // go back to.
        const QString begin =
            (heldSavepoint ? QStringLiteral("RELEASE SAVEPOINT ") + savepoint + QStringLiteral("; ")
                           : QString()) +
            set + QStringLiteral("; ") + statements.copy;
        heldSavepoint = false;
        if (copier->beginCopy(begin, &batch.copyFailure)) {
            copier->sendCopyData(batch.lines, &batch.copyFailure);
            copier->sendCopyEnd(&batch.copyFailure);
        }
        return true;
    }
    if (!run(*book, set))
        return false;
    if (!sender)
        return true;
    // A statement that cannot even be sent means a lost connection.
    QString error;
    const bool sent = bulk && !batch.textOnly ? sender->sendRows(statements.bulk, batch.cells, &error)
                                              : sender->sendStatement(batch.insert, &error);
    if (!sent)
        return log(error), false;
    return true;
}

bool BookCopy::Job::endBatch(const Statements& statements, CellWriter& writer, const Batch& batch)
{
    const KeptRows& rows = batch.rows;
    const QString set = QStringLiteral("SAVEPOINT ") + savepoint;
    const QString back = QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint;
    const QString release = QStringLiteral("RELEASE SAVEPOINT ") + savepoint;
    QString error;
    if (writeAll(statements, batch, &error)) {
        copied += rows.size();
        // PostgreSQL: released with the next batch's start (or by the commit).
        if (copier)
            return heldSavepoint = true;
        return run(*book, release);
    }
    if (!book->execute(back, nullptr)) {
        log(error);
        return false;
    }
    if (!run(*book, release))
        return false;
    for (qsizetype kept = 0; kept < rows.size(); ++kept) {
        const QList<Value> row = rows.row(kept, writer);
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

// The target as it was: the transaction rolled back; on MySQL the staging
// tables dropped, through a new connection when the copy's own is lost; a
// database the copy made dropped.
void BookCopy::Job::cleanUp()
{
    if (copier && copier->isCopying())
        copier->endCopy(nullptr, "the copy ended");
    if (sender && sender->isSending())
        sender->readStatementResult(nullptr);
    if (book) {
        book->execute(QStringLiteral("ROLLBACK"), nullptr);
        if (staged() && madeTables) {
            std::shared_ptr<RVDataModeller> again = book;
            if (!again->lookup(QStringLiteral("SELECT 1 AS `alive`")))
                again = modellerFor(target, name);
            if (again && !createdDatabase) {
                QString drop;
                for (const QString& table : bookTables)
                    drop += QStringLiteral("DROP TABLE IF EXISTS ") + identifier(tableInTarget(table)) +
                            QStringLiteral(";\n");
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
// 3. The book tables of the target replaced inside the transaction, or on
//    MySQL the staging tables made.
// 4. Every table copied in batches; a refused row fails the copy at the end,
//    once all refused rows are listed.
// 5. The indexes set aside made, commit, and on MySQL the staging tables put
//    in place of the book's; or clean up.
BookCopy::Result BookCopy::run(const Observer& observer)
{
    Job job(observer, *source_, target_, batchRows_, batchBytes_);
    if (reachesSameBook(*source_, target_)) {
        job.log(sameBookMessage() + QLatin1Char('\n'));
        return Result();
    }
    bool complete =
        job.openTarget() && job.run(*source_, snapshotStatement(source_->databaseType())) && job.makeTables();
    for (const QString& table : bookTables) {
        if (!complete)
            break;
        complete = job.copyTable(table);
    }
    complete = complete && job.refused == 0 && !job.stopRequested() && job.restoreIndexes() &&
               job.run(*job.book, job.book->connection().commitTransactionStatement()) && job.putInPlace();
    source_->execute(QStringLiteral("ROLLBACK"), nullptr);
    if (job.errors > listedErrors && observer.log)
        observer.log(
            platform::format(L("%ld further errors are not listed.\n"), {job.errors - listedErrors}));
    // An unknown outcome leaves the target alone: it may hold the copy.
    if (!complete && !job.outcomeUnknown)
        job.cleanUp();
    Result result;
    result.refusedRows = job.refused;
    result.copiedRows = job.copied;
    result.outcome = complete             ? Outcome::Done
                     : job.outcomeUnknown ? Outcome::Unknown
                     : job.cancelled      ? Outcome::Cancelled
                                          : Outcome::Failed;
    return result;
}
