#pragma once

#include "datakit/RVDatabase.h"
#include "datakit/RVDatabaseRegistry.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The one door to the book: a modeller wraps exactly one open connection of
// one driver, chosen by its name ("SQLite", "MySQL", "PostgreSQL"), runs
// statements, reads rows back as records and reads the catalogue and a
// table's schema.
//
// Ownership: the factory returns a std::shared_ptr that the caller holds; the
// modeller owns its driver (std::unique_ptr) while it lives. When the last
// holder lets go, the connection is closed, or kept for the next modeller of
// the same book and login where its driver says reuse is worth it and the
// connection is fit for it (IdleConnections): the caller sees a modeller per
// operation either way. A statement that changes the session (SET, USE, a
// temporary table, ...) keeps its connection from serving another modeller;
// code that runs statements on connection() itself must not change its
// session. A modeller serves one thread at a time; background work makes
// its own.
//
// Failures: execute(sql, error) and lookup(sql, error) put the driver's error
// text into *error whenever the text failed (a rejected statement, and for
// SQLite also a step that failed while reading rows) and leave *error
// untouched on success; a caller sets it to the empty text beforehand and
// tests it afterwards. The forms without error only log. A failure because
// the connection is gone says so first (lostConnectionText), so that no
// caller's own words hide it.
//
// Table columns: a book's schema does not change while the program runs,
// except by the schema statements the program runs itself. So the columns of
// a table are read from the catalogue once per book (driver, location,
// database) and table, and kept for every later connection to that book; a
// text this process runs that begins with a schema statement (CREATE, ALTER,
// DROP, RENAME, TRUNCATE), and the creation or removal of a database, forget
// every table's columns kept so far.
//
// Transactions (a writing action is all or nothing): beginTransaction()
// opens one (the driver's begin statement, "BEGIN IMMEDIATE" on SQLite); a
// nested begin joins the outer transaction (a depth count). Only the outermost
// commitTransaction() commits. A rollback at any depth rolls back the whole:
// the outermost end then rolls back, and its commit fails. A statement that
// fails inside a transaction (through execute or lookup) does the same, on
// every back end alike: PostgreSQL has then already aborted the transaction,
// and a commit that kept the statements around a failed one would write half
// an action. A writing action runs through runTransaction(), which also runs
// it again when the back end broke a deadlock; RVTransactionGuard is the
// scope that rolls back unless committed.
class RVDataModeller {
public:
    ~RVDataModeller();
    RVDataModeller(const RVDataModeller&) = delete;
    RVDataModeller& operator=(const RVDataModeller&) = delete;

    // A connected modeller, or nullptr for an unknown driver name or a failed
    // connection (the driver logs why, and *error, when given, receives the
    // reason). Port and socket are the empty text when unused. The url is the
    // SQLite book's folder or the server's host.
    static std::shared_ptr<RVDataModeller> dataModellerWithConnectionForDatabaseDriver(
        const QString& driver, const QString& url, const QString& databaseName, const QString& user,
        const QString& password, const QString& port = QString(), const QString& socket = QString(),
        QString* error = nullptr);
    // The host and port a server connection's location names: "host:port"
    // and "[address]:port" carry a port, anything else is the host alone
    // (an IPv6 address without brackets included). An SQLite location is a
    // folder and is never split.
    struct Location {
        QString host;
        QString port;
        friend bool operator==(const Location&, const Location&) = default;
    };
    static Location splitLocation(const QString& driver, const QString& url);
    // A new modeller as above, for a location that may carry a server's port
    // (see splitLocation).
    static std::shared_ptr<RVDataModeller> dataModellerForDriver(const QString& driver, const QString& url,
                                                                const QString& databaseName, const QString& user,
                                                                const QString& password, QString* error = nullptr);

    // --- Execution ---------------------------------------------------------
    // Runs one text of one or more statements; a failure is only logged.
    void execute(const QString& sql);
    // The same; false and *error filled when the text failed.
    bool execute(const QString& sql, QString* error);
    // Runs a query: its rows as records (an empty list for no rows);
    // std::nullopt when any statement of the text failed or the text returns
    // no columns.
    std::optional<Array> lookup(const QString& sql);
    std::optional<Array> lookup(const QString& sql, QString* error);
    // The texts run through execute() and lookup() on this modeller so far:
    // what tests and benchmarks read to bound the statements of a task.
    quint64 textsRun() const { return textsRun_; }

    // --- Transactions ------------------------------------------------------
    bool beginTransaction(QString* error = nullptr);
    bool commitTransaction(QString* error = nullptr);
    bool rollbackTransaction(QString* error = nullptr);
    // Open transactions (0 outside any).
    int transactionDepth() const { return transactionDepth_; }
    // Whether the last outermost commit failed at the COMMIT statement itself
    // (the connection lost while the back end committed, say): the back end
    // may hold the transaction's work or not, and only a look on another
    // connection tells which. False after a commit that succeeded, and after
    // one refused before COMMIT was sent (a transaction marked for rollback).
    bool commitInDoubt() const { return commitInDoubt_; }
    // Runs `work` inside a transaction and commits it; `work` returns false
    // with *error filled to roll everything back (an empty text becomes "The
    // changes were not written."). When the back end broke a deadlock by
    // rolling this transaction back (RVDatabase::isDeadlock), `work` runs
    // again from the start, up to maximumAttempts times in all, so it must
    // read everything it decides on anew each time. Only an outermost
    // transaction runs again: inside an outer one the deadlock goes to the
    // caller, whose transaction it ended. False with *error (when given) when
    // it failed; *inDoubt (when given) then tells whether it failed at the
    // COMMIT statement itself (commitInDoubt()).
    bool runTransaction(const std::function<bool(QString* error)>& work, QString* error, bool* inDoubt = nullptr);
    static constexpr int maximumAttempts = 5;

    // --- Catalogue and schema ----------------------------------------------
    // The driver name the modeller was made with.
    QString databaseType() const;
    QString databaseVersion();
    // A copy of the values the modeller was made from, as texts under
    // "databaseDriver", "databaseURL", "databaseName", "databaseUser",
    // "databaseUserPassword", "databasePort", "databaseSocket".
    Record connectionParameters() const;
    std::optional<Array> listUsers();
    std::optional<Array> listDatabases();
    // The tables of the connection's database, records with the key "table";
    // std::nullopt with the driver's error text in *error (when given) when
    // the catalogue cannot be read.
    std::optional<Array> listTables(QString* error = nullptr);
    std::optional<Array> indexArray();
    // The table's column descriptions ("Field", "Type", "Length", "Key",
    // "Null", "Default") each with "Class", the kind name of its values: a
    // copy of the columns kept for the book, read from the catalogue the
    // first time. std::nullopt when the catalogue could not be read, with the
    // driver's text in *error (when given); an empty list (not kept) for a
    // table that does not exist (std::nullopt on MySQL).
    std::optional<Array> schemaArrayForTable(const QString& table, QString* error = nullptr);
    // The kind name of a column type ("VARCHAR" -> "NSString"); an unknown
    // type logs and gives "NSString".
    static QString mapSQLDataTypeToObjC_Class(const QString& sqlDataType);
    bool createDatabase(const QString& name, QString* error = nullptr);
    bool dropDatabase(const QString& name, QString* error = nullptr);

    // The driver, for the few places that need the back end itself.
    RVDatabase& connection() { return *connection_; }

    // --- Statements from records -------------------------------------------
    // Literals, clause texts, new records and change detection for the write
    // pattern: keep the row as loaded, edit a clone, list the changed keys,
    // then UPDATE just those columns (or INSERT a new row). Defined in
    // RVDataModellerClauses.cpp.
    //
    // The back end is a driver name: "MySQL", "PostgreSQL", and SQLite for any
    // other name (the empty text included). Statements are MySQL style:
    // identifiers stand between backquotes (a backquote inside a name is
    // doubled), which the PostgreSQL and SQLite drivers turn into double
    // quotes. No value reaches a statement except through these literals.
    //
    // Date text: local time; "yyyy-MM-dd" for a column of type "date",
    // otherwise "yyyy-MM-dd HH:mm:ss", followed on PostgreSQL by a blank and
    // the offset ("+0800"). The distant-past date is the bare word NULL and
    // is never formatted.

    // Record keys of the kit that change detection never reports.
    static inline const QString changeMarkKey = QStringLiteral("_changeMark_");
    static inline const QString archiveKey = QStringLiteral("_kelvoArchive_");

    // The SQL literal of one value: text between single quotes with every
    // quote doubled (on MySQL every backslash too); integers and decimals in
    // plain digits, never an exponent; a date as its UTC time
    // "'yyyy-MM-dd HH:mm:ss +0000'"; bytes as quoted upper-case hexadecimal.
    // Any other value (the null marker, a record, a decimal that is not a
    // number) is logged and gives the empty text, so the statement fails.
    static QString quotedStringForObject(const Value& value, const QString& databaseType);
    // The literal of one value for this modeller's back end.
    QString quoted(const Value& value) const;
    // The literals of the texts joined by commas, for an IN (...) list.
    static QString quotedListForStrings(const QStringList& texts, const QString& databaseType);
    // The SQL of the exact sum of an amount expression over a group, whatever
    // its size, read back as an exact decimal (NULL over no rows). The servers
    // add their DECIMAL columns exactly; SQLite, which keeps amounts as
    // binary floating point, adds each amount as a whole number of units of
    // `fractionDigits` decimals (rounded there) and writes the total as
    // decimal text, so that no digit of a large sum is lost.
    static QString exactSum(const QString& expression, int fractionDigits, const QString& databaseType);
    QString exactSum(const QString& expression, int fractionDigits) const;
    // A table and its alias for a FROM clause, the table to be read whole in
    // its own order. SQLite's planner may otherwise walk an index to spare a
    // sort of the groups, and read every row out of place, several times
    // slower on a large table; the servers are left to plan as they like.
    static QString wholeTable(const QString& table, const QString& alias, const QString& databaseType);
    // The literal of a date for a column of the given "Type": its date text
    // between single quotes, or NULL for the distant-past date. The form for
    // dates in hand-written statements.
    static QString quotedStringForDate(const QDateTime& date, const QString& columnType,
                                       const QString& databaseType);
    // The literal of a value standing in a column described by `column` (a
    // schema entry): a date in a date column is its date text (NULL for the
    // distant past), anything else as quotedStringForObject. The literal
    // every builder writes for a column.
    static QString quotedStringForColumn(const Value& value, const Record& column, const QString& databaseType);
    // The default of a kind name: "", zero, 0, the distant past, empty bytes;
    // no value (logged) for any other name.
    static Value defaultObjectForClass(const QString& className);
    // The column description whose "Key" is "PRI", when exactly one has it.
    static std::optional<Record> getPrimaryKeyDictionaryFromSchema(const Array& schema);
    // The column description of a field name, when exactly one has it.
    static std::optional<Record> getFieldDictionaryFromSchema(const Array& schema, const QString& field);
    // A new record: every column in schema order holding its default (from
    // "Class" and "Default"), then changeMarkKey = "N".
    static Record newRecordFromSchema(const Array& schema);
    // The keys of the old record (in its order, without the kit's keys) whose
    // values differ in the new one. Each new value is first brought to the
    // kind of the old one and, when it had to be converted (or was missing),
    // stored back into newRecord, so the SET text is built from stored kinds.
    static QStringList getChangesBetweenOldRecord(const Record& oldRecord, Record& newRecord);
    // "`key`=literal, ..." for the given keys (in that order) that the record
    // holds; a date column gets its date text.
    static QString deriveSetClauseFromDictionary(const Record& record, const Array& schema,
                                                 const QString& databaseType, const QStringList& keys);
    // "(`a`, `b`) VALUES (x, y)" for the schema's columns that the record
    // holds, in schema order. No column at all gives "(``) VALUES ()", which
    // every back end rejects.
    static QString deriveInsertClauseFromDictionary(const Record& record, const Array& schema,
                                                    const QString& databaseType);
    // The same for several rows in one statement, "(`a`, `b`) VALUES (x, y),
    // (z, w)": the schema's columns that the first record holds, and each
    // record's literals for them. A later record lacking one of those columns
    // makes the statement fail; no record gives "(``) VALUES ()".
    static QString deriveInsertClauseFromDictionaries(const Array& records, const Array& schema,
                                                      const QString& databaseType);
    // The condition (without WHERE) that finds the stored row again: its one
    // primary-key column, else every column it holds except byte strings.
    static QString deriveWhereClauseFromDictionary(const Record& record, const Array& schema,
                                                   const QString& databaseType);
    // "`c` LIKE '%text%' OR ..." over the character columns; % and _ typed in
    // the text act as wildcards. No character column gives the empty text.
    static QString deriveWhereClauseFromSearchString(const QString& searchString, const Array& schema,
                                                     const QString& databaseType = QString());
    // "LOWER(`column`) LIKE LOWER('%text%') ESCAPE '!'": the column contains
    // the text with case ignored on every back end. Every character typed
    // matches itself: %, _ and ! are escaped, and a backslash is no escape
    // under an explicit ESCAPE. Case folding beyond ASCII is the back end's
    // own (SQLite folds ASCII letters only); accents always count, on MySQL
    // too ("... COLLATE utf8mb4_bin" after the pattern).
    static QString containsCondition(const QString& column, const QString& text, const QString& databaseType);
    // --- end of statements from records ------------------------------------

    // The text of a failure whose connection is gone: "The connection to the
    // book was lost." and, on the next line, the driver's own text.
    static QString lostConnectionText(const QString& driverText);
    // A connection that could not be made, as a window shows it: its words,
    // then on a line of its own the reason the factory gave (the server's or
    // the file's own words, naming the host, port, database and user but
    // never the password), so that one failure is told from another.
    static QString connectionFailureText(const QString& words, const QString& reason);

private:
    RVDataModeller(std::unique_ptr<RVDatabase> connection, Record parameters,
                   RVDatabaseRegistry::Connector connector);
    // One attempt of runTransaction(): begin, work, commit.
    bool attemptTransaction(const std::function<bool(QString*)>& work, QString* error, bool* inDoubt);
    // Hands a failure's text to the caller and dooms an open transaction.
    void noteFailure(const QString& failure, QString* error);

    std::unique_ptr<RVDatabase> connection_;
    Record connectionParameters_;
    RVDatabaseRegistry::Connector connector_; // the one that made the connection
    bool sessionChanged_ = false;
    int transactionDepth_ = 0;
    bool rollbackOnly_ = false;
    bool commitInDoubt_ = false;
    quint64 textsRun_ = 0;
};

// Opens a transaction on a modeller for the life of the guard and rolls it
// back unless commit() succeeded:
//
//     RVTransactionGuard transaction(*modeller);
//     if (!transaction.isOpen()) return fail(transaction.error());
//     ... statements ...
//     if (!transaction.commit()) return fail(transaction.error());
class RVTransactionGuard {
public:
    explicit RVTransactionGuard(RVDataModeller& modeller);
    ~RVTransactionGuard();
    RVTransactionGuard(const RVTransactionGuard&) = delete;
    RVTransactionGuard& operator=(const RVTransactionGuard&) = delete;

    // Whether the begin succeeded and the transaction has not ended yet.
    bool isOpen() const { return open_; }
    bool commit();
    bool rollback();
    // The error text of the last failed begin, commit or rollback.
    const QString& error() const { return error_; }

private:
    RVDataModeller& modeller_;
    bool open_ = false;
    QString error_;
};
