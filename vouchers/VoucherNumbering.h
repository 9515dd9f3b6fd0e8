#pragma once

#include "datakit/RVDataModeller.h"

#include <QString>

#include <optional>

// Running numbers and reference numbers of vouchers, and the locks every
// writing transaction takes.
//
// Lock order: every writer takes the month lock of the month it writes into
// first and only then the locks of rows (the vouchers it changes, deletes or
// applies a payment to), rows in key order. A writer that waits on a month
// therefore holds no row that a writer of that month waits for. A delete of a
// series takes the months of its members in ascending order before any row.
// A save of a series still locks the months of its occurrences after its own
// row, and on MySQL months without an act_log row share one lock (below), so
// two writers of several months can still meet in a deadlock; the back end
// breaks it and RVDataModeller::runTransaction() runs the loser again.
//
// A running number is one more than the highest `vouRunningNo` of the
// vouchers of the same numbering type (`vouType`), year and month; 1 when
// there is none, or only a null one. Two writers never take the same number:
// the number is read on the connection that writes the voucher, inside its
// transaction, under a lock that a second writer of the same numbering type
// and month waits for until the first transaction ends. The lock differs per
// back end, and this class is the one place that knows how:
//   - SQLite: the transaction itself, opened with "BEGIN IMMEDIATE", holds the
//     book's write lock;
//   - PostgreSQL: a transaction-scoped advisory lock per numbering type and
//     month (FOR UPDATE cannot go with MAX());
//   - MySQL: the highest number is read with SELECT ... FOR UPDATE, which
//     locks the index range of the type and month. Two writers on a range
//     without rows both pass their range locks and then deadlock on their
//     inserts; InnoDB breaks that by rolling one transaction back, and
//     RVDataModeller::runTransaction() runs that one again.
class VoucherNumbering {
public:
    // The next running number of the numbering type in the month, read on
    // `modeller` inside its open transaction (the number stays reserved until
    // that transaction ends). std::nullopt, with *error (required) filled,
    // when the lock or the lookup failed, or no transaction is open.
    static std::optional<qint64> nextRunningNo(RVDataModeller& modeller, const QString& numberingType,
                                               qint64 year, qint64 month, QString* error);

    // Holds the month against the period jobs until the transaction open on
    // `modeller` ends: a save or delete of a voucher of the month and a close
    // or re-open of the month take this lock first, before any numbering
    // lock, so a close never misses a voucher being saved while it runs, and
    // a save that waited sees the month's status as the close left it.
    //   - SQLite: the transaction's own write lock ("BEGIN IMMEDIATE");
    //   - PostgreSQL: a transaction-scoped advisory lock keyed by the month;
    //   - MySQL: a locking read of the month's act_log row and, while the
    //     month has no row yet (two locks on a gap do not exclude each
    //     other), of the company row instead. That is intended: every month
    //     without a row shares the company row's lock, so writers of two such
    //     months wait for each other, which costs some waiting but never
    //     lets a writer past a close. A row appears once a month was closed
    //     or re-opened.
    // False with *error (required) when the lock could not be taken.
    static bool lockMonth(RVDataModeller& modeller, qint64 year, qint64 month, QString* error);
    // The month lock, then the rows of `query` read under it; on PostgreSQL
    // both go to the server in one text, one round trip less while the month
    // is held. std::nullopt with *error (required) when either failed.
    static std::optional<Array> lockMonthAndRead(RVDataModeller& modeller, qint64 year, qint64 month,
                                                 const QString& query, QString* error);

    // The act_vouchers rows (all columns) of the keys, locked against every
    // other writer until the transaction open on `modeller` ends, taken in
    // key order; a key whose row is gone has none. Taken after the month
    // locks (see the lock order above):
    //   - SQLite: the transaction's own write lock;
    //   - MySQL, PostgreSQL: SELECT ... FOR UPDATE, which also reads the
    //     rows as last committed.
    // std::nullopt with *error when they could not be read.
    static std::optional<Array> lockVouchers(RVDataModeller& modeller, const QStringList& keys,
                                             QString* error);

    // A query that reads rows as last committed by any writer, whatever the
    // transaction read before, and keeps them as they are until it ends: on
    // the servers with FOR UPDATE (MySQL's repeatable read would otherwise
    // answer from the snapshot of the transaction's first read), on SQLite as
    // it stands. For a query without grouping.
    static QString lockingRead(const QString& query, const QString& databaseType);

    // The reference number: the numbering type, the year's last two digits,
    // the month in two digits, "/", and the running number in at least four
    // digits ("G2403/0001", "G2403/12345").
    static QString referenceNo(const QString& numberingType, qint64 year, qint64 month, qint64 runningNo);

    // Whether an error text of any back end tells that a row was refused
    // because its key (or another unique index) is taken already.
    static bool isDuplicateKey(const QString& error);
};
