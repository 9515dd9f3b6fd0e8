#pragma once

#include "book/PendingNotifications.h"
#include "datakit/RVDataModeller.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

// One period job's hold on the book: the connection all its statements run
// on, the table schemas it has read (each once per job), its first failure and
// the notifications it will post.
//
// A job is all or nothing. run() runs its steps in one transaction on the
// connection; the steps reach the book only through lookup(), execute() and
// insert(). The first failure is kept, and from then on every statement is
// skipped (a lookup gives no rows), so a step need not test each result: the
// transaction rolls back at the end and run() reports that first failure.
// Notifications are queued meanwhile and posted, in the order queued, on the
// main thread after the commit; nothing is posted when the job fails.
class PeriodJob {
public:
    explicit PeriodJob(RVDataModeller& modeller);
    PeriodJob(const PeriodJob&) = delete;
    PeriodJob& operator=(const PeriodJob&) = delete;

    const QString& databaseType() const { return databaseType_; }
    // The SQL literal of a value on this back end.
    QString quoted(const Value& value) const;

    // Runs `steps` in one transaction and commits it, then posts the queued
    // notifications and returns true once they have been delivered. On a
    // failure the transaction is rolled back, nothing is posted, and false
    // is returned with *error (when given) saying why. When the back end
    // broke a deadlock by rolling the transaction back, the steps run again
    // from the start (they read everything anew). A transaction the caller
    // already holds on the modeller is joined: its own commit decides, a
    // failure here rolls it back as a whole, and a job that posts (close,
    // re-open) therefore runs on a connection of its own.
    bool run(const std::function<void()>& steps, QString* error);

    // The rows of a query; no rows once the job has failed.
    Array lookup(const QString& sql);
    void execute(const QString& sql);
    // An INSERT of the record's columns that the table has.
    void insert(const QString& table, const Record& record);
    // The same for records of the same columns, many rows to a statement.
    void insert(const QString& table, const Array& records);
    // The table's column descriptions, read on the first request.
    Array schemaForTable(const QString& table);
    // The next running number of a numbering type in a month, reserved for
    // this job's transaction; 1 once the job has failed.
    qint64 nextRunningNo(const QString& numberingType, qint64 year, qint64 month);

    // Fails the job unless every line (records with `vouAcctCode`) is on a
    // detail account: a header only adds up the accounts below it.
    void postsToDetailAccounts(const Array& lines);

    // Ends the job with a refusal or an error; the first one is kept.
    void fail(const QString& error);

    // Holds the month against voucher saves until the job ends
    // (VoucherNumbering::lockMonth); taken before anything else of the month.
    void lockMonth(qint64 year, qint64 month);

    // Queues a notification for delivery after the commit.
    void post(const QString& name, const QVariant& object);

private:
    bool failed() const { return !failure_.isEmpty(); }

    RVDataModeller& modeller_;
    const QString databaseType_;
    QHash<QString, Array> schemas_;
    QString failure_;
    PendingNotifications notifications_;
};
