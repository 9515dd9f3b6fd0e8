/*
 * Runs a period job's statements on one modeller connection inside a single transaction. run()
 * wraps the steps. Each helper (lookup, execute, insert, nextRunningNo, postsToDetailAccounts,
 * lockMonth) tests failed() first, so after the first failure it does nothing and returns empty
 * rows or 1. Column lists are cached per table for the job, and queued notifications go out only
 * after a commit.
 */
#include "vouchers/PeriodJob.h"

#include "vouchers/VoucherNumbering.h"
#include "vouchers/VoucherStore.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"

PeriodJob::PeriodJob(RVDataModeller& modeller) : modeller_(modeller), databaseType_(modeller.databaseType())
{
}

QString PeriodJob::quoted(const Value& value) const
{
    return modeller_.quoted(value);
}

bool PeriodJob::run(const std::function<void()>& steps, QString* error)
{
    // The lambda's result decides the commit: it hands failure_ back as the transaction's failure
    // text and returns false once any step failed.
    const bool committed = modeller_.runTransaction(
        [this, &steps](QString* failure) {
            // An attempt that runs again starts afresh.
            failure_.clear();
            notifications_.clear();
            steps();
            *failure = failure_;
            return !failed();
        },
        error);
    if (!committed) {
        // Drops what the failed attempt queued, so a later run() of the same job cannot post it.
        notifications_.clear();
        return false;
    }
    notifications_.post();
    return true;
}

Array PeriodJob::lookup(const QString& sql)
{
    if (failed())
        return Array();
    QString error;
    const std::optional<Array> rows = modeller_.lookup(sql, &error);
    if (!rows) {
        // A failed lookup without a message still fails the job, naming the query rather than
        // taking fail()'s general text.
        fail(error.isEmpty() ? platform::format(L("The query gave no rows: %@"), {sql}) : error);
        return Array();
    }
    return *rows;
}

void PeriodJob::execute(const QString& sql)
{
    if (failed())
        return;
    QString error;
    if (!modeller_.execute(sql, &error))
        fail(error);
}

void PeriodJob::insert(const QString& table, const Record& record)
{
    insert(table, Array{record});
}

void PeriodJob::insert(const QString& table, const Array& records)
{
    // Statements stay well below every back end's limit on their length.
    constexpr qsizetype rowsPerStatement = 500;
    // Read once before the loop; if that fails, execute() skips every chunk.
    const Array schema = schemaForTable(table);
    // For 1,200 records, first is 0, 500 and 1000, giving statements of 500, 500 and 200 rows; no
    // records give no statement.
    for (qsizetype first = 0; first < records.count(); first += rowsPerStatement)
        execute(
            QStringLiteral("INSERT INTO `%1` %2")
                .arg(table, RVDataModeller::deriveInsertClauseFromDictionaries(
                                Array(records.list().mid(first, rowsPerStatement)), schema, databaseType_)));
}

Array PeriodJob::schemaForTable(const QString& table)
{
    // A cached schema is returned even after a failure; only a new read is skipped.
    if (const auto known = schemas_.constFind(table); known != schemas_.constEnd())
        return *known;
    if (failed())
        return Array();
    const std::optional<Array> schema = modeller_.schemaArrayForTable(table);
    // An empty column list is treated as unreadable too.
    if (!schema || schema->isEmpty()) {
        fail(platform::format(L("The columns of the table %@ could not be read."), {table}));
        return Array();
    }
    schemas_.insert(table, *schema);
    return *schema;
}

qint64 PeriodJob::nextRunningNo(const QString& numberingType, qint64 year, qint64 month)
{
    // The 1 is never stored, since a failed job's transaction rolls back.
    if (failed())
        return 1;
    QString error;
    const std::optional<qint64> runningNo =
        VoucherNumbering::nextRunningNo(modeller_, numberingType, year, month, &error);
    if (!runningNo)
        fail(error);
    return runningNo.value_or(1);
}

void PeriodJob::postsToDetailAccounts(const Array& lines)
{
    QString error;
    if (!failed() && !VoucherStore::postsToDetailAccounts(lines, modeller_, &error))
        fail(error);
}

void PeriodJob::lockMonth(qint64 year, qint64 month)
{
    QString error;
    if (!failed() && !VoucherNumbering::lockMonth(modeller_, year, month, &error))
        fail(error);
}

void PeriodJob::fail(const QString& error)
{
    // Later messages are dropped, so run() reports the cause rather than its consequences.
    if (!failed())
        failure_ = error.isEmpty() ? L("The period job failed.") : error;
}

void PeriodJob::post(const QString& name, const QVariant& object)
{
    notifications_.add(name, object);
}
