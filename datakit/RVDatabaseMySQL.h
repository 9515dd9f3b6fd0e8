#pragma once

#include "datakit/DriverNames.h"
#include "datakit/RVDatabase.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <future>
#include <map>
#include <memory>
#include <vector>

struct st_mysql;
struct st_mysql_bind;
struct st_mysql_stmt;

// The driver of a book that is a database on a MySQL or MariaDB server.
//
// A connection always goes over TCP (also to "localhost"), allows several
// statements in one text, and is set up as follows:
// - the connection's character set is utf8mb4, whatever the database's own
//   character set: statements are sent and rows read as UTF-8, and the server
//   converts to and from the database's character set. (Switching the
//   connection to the database's character set would let a literal written
//   for UTF-8 break out of its quotes on gbk, big5, sjis, cp932 or gb18030
//   databases, and double-encode text on latin1 ones.)
// - its sql_mode is the server's without NO_BACKSLASH_ESCAPES, so that a
//   backslash in a literal is an escape, as the literal quoting writes it;
// - its time zone is the local offset from UTC at connection time ("+08:00"),
//   so that DATETIME and TIMESTAMP texts read as local time;
// - a write that waits for a row lock held by another connection fails after
//   lockWaitTimeoutSeconds instead of hanging;
// - connecting waits at most connectTimeoutSeconds for the server, and each
//   read or write of a statement at most readWriteTimeoutSeconds.
//
// Statements are written in MySQL style and reach the server unchanged.
class RVDatabaseMySQL : public RVDatabase {
public:
    static constexpr int lockWaitTimeoutSeconds = 5;
    // How long a connection attempt may wait for the server (the greeting
    // included), as on PostgreSQL.
    static constexpr int connectTimeoutSeconds = 10;
    // How long one read or write of a statement may wait for the server: far
    // beyond the longest report on a large book, yet a server that stops
    // answering ends in an error instead of holding the caller for good.
    static constexpr int readWriteTimeoutSeconds = 600;

    ~RVDatabaseMySQL() override;

    // Connects to the server at the host `url` (the connector of the
    // registry). An empty database name selects no database; an empty port is
    // the library's default (3306), an empty socket none. nullptr (after a log
    // line without the password, which is also put into *error) for an empty
    // host, an unreachable or silent server,
    // wrong credentials, a database that does not exist, or a connection whose
    // character set cannot be made utf8mb4 or whose sql_mode cannot be set.
    static std::unique_ptr<RVDatabase> connectionWithURL(const QString& url, const QString& database,
                                                         const QString& user, const QString& password,
                                                         const QString& port, const QString& socket,
                                                         QString* error = nullptr);

    QString driverName() const override { return DriverNames::mysql; }
    // Sends the whole text in one call. The first statement's rows come back
    // as a result set (kept in client memory); every further statement runs
    // and its rows are dropped. Statements before a failing one stay done,
    // those after it do not run, and *error receives
    // "MySQL error: <message>\nSQL statement: <text>\n\n" whichever statement
    // failed (also when the first statement's rows could not be read).
    std::unique_ptr<RVResultSet> executeQuery(const QString& sql, QString* error) override;
    using RVDatabase::executeQuery;
    // "SELECT VERSION()"; the empty text when it cannot be read.
    QString databaseVersion() override;
    // "userID" and a masked "password" of each user; readable only while the
    // connection's database is the one holding the server's user table.
    std::optional<Array> listUsers() override;
    // Every database but the server's own ("information_schema", "mysql",
    // "performance_schema", "sys").
    std::optional<Array> listDatabases() override;
    // The tables of `database` by name.
    std::optional<Array> listTablesForDatabase(const QString& database, QString* error = nullptr) override;
    // "seq_in_index" counts from 1, as the server does.
    std::optional<Array> indexArrayForDatabase(const QString& database) override;
    // The rows of DESC, keys "Field", "Type", "Null", "Key", "Default",
    // "Extra", "Length": "decimal(38,18) unsigned" gives "Type" "decimal" and
    // "Length" "38,18", and "int(11)" gives "integer" and the empty text.
    // std::nullopt when the table does not exist. `database` qualifies the
    // table when it is not empty.
    std::optional<Array> fieldStructureArrayForDatabase(const QString& database, const QString& table,
                                                        QString* error = nullptr) override;
    // The server has gone away, the connection was lost or killed.
    bool connectionLost() const override;
    // Yes, for a connection that is sound, outside any transaction, busy
    // with no statement, has heard nothing from the server since its last
    // statement, and whose time zone is still the local offset: dates would
    // be read and written at the wrong hour after the offset changed.
    bool isReusable() override;
    // InnoDB's error 1213: the transaction lost a deadlock and was rolled back.
    bool isDeadlock(const QString& error) const override;
    // Creates a database in utf8mb4 (unicode collation).
    bool createDatabase(const QString& name, QString* error) override;
    bool dropDatabase(const QString& name, QString* error) override;
    QString beginTransactionStatement() const override { return QStringLiteral("START TRANSACTION"); }

    // The literal of a UTC offset in seconds for the server's time_zone:
    // sign, hours and minutes ("+00:00", "-05:00", "-09:30").
    static QString timeZoneOffsetText(int offsetSeconds);
    // The type name and length of a column type as DESC shows it (above).
    static std::pair<QString, QString> splitColumnType(const QString& columnType);

    // A statement sent without waiting for its outcome, so that the next one
    // can be made meanwhile; readStatementResult waits for it (rows it
    // returns are dropped) and gives false, with the error text in *error
    // (also logged), when it failed. Nothing else may run on the connection
    // in between.
    bool sendStatement(const QString& sql, QString* error);
    bool readStatementResult(QString* error);
    bool isSending() const { return sending_; }

    // The cells of many rows for one prepared INSERT, kept column by column:
    // every cell of a column is of the column's one kind, or NULL. The server
    // converts them to the column's type as it does an INSERT's literals: a
    // Text cell (UTF-8) as a quoted text, a Decimal cell (a decimal number's
    // text, "-12.50") and an Integer cell as unquoted numbers.
    class BulkRows {
    public:
        enum class Kind { Text, Decimal, Integer };
        explicit BulkRows(QList<Kind> columns = {});
        ~BulkRows();
        BulkRows(BulkRows&&) noexcept;
        BulkRows& operator=(BulkRows&&) noexcept;

        // Cells are appended row by row, left to right; appendText serves
        // Text and Decimal columns.
        void appendText(QByteArrayView utf8);
        void appendInteger(qint64 number);
        void appendNull();
        qsizetype columnCount() const { return columns_.size(); }
        qsizetype rowCount() const;
        qsizetype bytes() const { return bytes_; } // about, of the cells
        // Empty again, keeping the room for the next rows.
        void clear();

    private:
        friend class RVDatabaseMySQL;
        struct Column {
            Kind kind;
            QByteArray texts;                   // Text, Decimal: the cells one after another
            std::vector<qsizetype> starts;      // where each row's text starts in texts
            std::vector<unsigned long> lengths; // its length in bytes
            std::vector<long long> numbers;     // Integer
            std::vector<char> indicators;       // NULL or not, per row
            std::vector<char*> pointers;        // made by bind()
        };
        // The arrays the library reads, valid until the rows change.
        st_mysql_bind* bind();

        QList<Column> columns_;
        qsizetype next_ = 0; // the column of the next cell
        qsizetype bytes_ = 0;
        std::unique_ptr<st_mysql_bind[]> binds_;
    };

    // Whether the server takes the rows of a prepared statement all in one
    // execution (MariaDB does; MySQL does not).
    bool hasBulkExecution() const;
    // Sends `rows` for `insert`, a single-row "INSERT ... VALUES (?, ...)"
    // with one parameter per column, and returns without waiting;
    // readStatementResult waits for the outcome. The statement is prepared
    // on its first use and kept while the connection lasts. `rows` must stay
    // alive and unchanged until the outcome is read. False, with the error
    // text in *error (also logged), when nothing could be sent: no bulk
    // execution, a statement the server does not prepare, columns that do
    // not match its parameters, no rows.
    bool sendRows(const QString& insert, BulkRows& rows, QString* error);

private:
    explicit RVDatabaseMySQL(st_mysql* handle);
    bool configureConnection(QString* error);
    void skipFurtherResults(const QString& sql, QString* error);
    // The error text of the library's last failure.
    QString failureText(const QString& sql) const;
    void reportFailure(const QString& sql, QString* error) const;

    st_mysql_stmt* preparedInsert(const QString& insert, QString* error);

    st_mysql* handle_;
    int timeZoneOffset_ = 0; // the session's time zone, seconds east of UTC
    bool sending_ = false; // a statement sent, its result not read yet
    QString sentSql_;      // that statement, for error texts
    // sendRows: the statement executing on a helper thread, and its outcome
    // (the library's result code).
    st_mysql_stmt* executing_ = nullptr;
    std::future<int> execution_;
    std::map<QString, st_mysql_stmt*> prepared_; // by text, closed with the connection
};
