#pragma once

#include "datakit/RVDataModeller.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

// Copies the whole book in use into another database: a database on a MySQL
// or PostgreSQL server (created when missing) or an existing SQLite file. The
// book tables already in the target are replaced; its other tables stay.
//
// The copy is all or nothing:
//   - the source is read in one read snapshot (writers are not blocked) in
//     pages of batchRows rows, ordered by each table's primary key, so memory
//     does not grow with the size of the book;
//   - the target is written in one transaction in batches of at most
//     batchRows rows and about batchBytes bytes of text (COPY on PostgreSQL;
//     on MariaDB the rows' cells for one prepared INSERT, which the server
//     runs without parsing each row's literals; a multi-row INSERT
//     elsewhere), each behind a savepoint; a batch the target refuses is
//     rolled back and replayed row by row, so that exactly the refused rows
//     are listed; on PostgreSQL and MySQL the indexes that cannot refuse a
//     row (not primary, not unique) are built once all rows are in, which is
//     faster (on MySQL this commits the rows first, see below);
//   - on SQLite and PostgreSQL the drop and the schema script run inside that
//     transaction. MySQL commits DDL at once: there the rows go into tables
//     of staging names (each book table's name with a fixed suffix), made
//     beside the target's book, and only once every row is in and their
//     indexes are built do they replace the book's tables, in one RENAME
//     TABLE; the replaced tables are dropped after it. A failure before the
//     rename drops the staging tables, and staging tables that a copy which
//     never ended left behind are dropped by the next copy into that
//     database. So a failure leaves the target's book as it was on every back
//     end, and a database the copy created is dropped again;
//   - a connection lost during that RENAME TABLE hides whether the server ran
//     it: a new connection ends the lost session (so the rename cannot still
//     happen later) and reads the tables. A rename in effect finishes the copy
//     as usual; one that never happened fails it as above; and when no new
//     connection can tell, the outcome is Unknown and nothing more is
//     touched: the target holds either book whole, and a database the copy
//     created stays;
//   - any refused row, a failed statement of the copy's own (the drop, the
//     script, a read of the source, a batch whose savepoint cannot be rolled
//     back, as when the connection is lost) and a cancel make the copy fail.
// On MySQL rows are written in strict mode, so a value the target cannot hold
// is refused and listed instead of cut.
//
// run() is meant for a background thread: it uses only the source modeller
// handed over (which no one else may use meanwhile) and connections of its
// own, and reports through the Observer on that same thread.
class BookCopy {
public:
    // The book tables, in the order in which they are dropped and copied.
    static const QStringList bookTables;

    // A target's name the copy accepts, or the reason it does not: a server
    // database name is a plain identifier (letters, digits and underscores,
    // not starting with a digit, at most 64 characters on MySQL and 63 on
    // PostgreSQL); an SQLite name is a file name without a folder.
    static QString nameProblem(const QString& driver, const QString& name);

    // Whether the target (a connection record with databaseDriver,
    // databaseURL, databaseName, databaseUserName, databasePassword) reaches
    // the book of `source`, whatever names reach it: SQLite files are told
    // apart by their identity, a server database by a uniquely named table
    // made through the source and looked for through the target.
    static bool reachesSameBook(RVDataModeller& source, const QVariantMap& target);

    // Why the book in use is refused as a target.
    static QString sameBookMessage();

    struct Observer {
        // The progress line (texts of the user's language).
        std::function<void(const QString&)> progress;
        // Text for the log: the error of a refused row or of the copy.
        std::function<void(const QString&)> log;
        // Asked between batches; true stops the copy.
        std::function<bool()> cancelled;
    };

    // Unknown: the connection to a MySQL target was lost as the copy took
    // the book's place, and no new connection could tell whether it did.
    enum class Outcome { Done, Failed, Cancelled, Unknown };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // Rows the target refused.
        qint64 refusedRows = 0;
        // Rows written (counted before the outcome is known).
        qint64 copiedRows = 0;
    };

    // Errors listed in full in the log; further ones are only counted.
    static constexpr int listedErrors = 100;

    // `target` as above; `source` is the book in use.
    BookCopy(std::shared_ptr<RVDataModeller> source, QVariantMap target);
    ~BookCopy();
    BookCopy(const BookCopy&) = delete;
    BookCopy& operator=(const BookCopy&) = delete;

    void setBatchRows(int rows) { batchRows_ = rows; }
    void setBatchBytes(int bytes) { batchBytes_ = bytes; }

    Result run(const Observer& observer);

private:
    struct Job;

    std::shared_ptr<RVDataModeller> source_;
    QVariantMap target_;
    int batchRows_ = 2000;
    int batchBytes_ = 1 << 20;
};
