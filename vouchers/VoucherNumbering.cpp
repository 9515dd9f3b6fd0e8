#include "vouchers/VoucherNumbering.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

namespace {

const QString mysql = QStringLiteral("MySQL");
const QString postgresql = QStringLiteral("PostgreSQL");

QString quoted(const QString& text, const QString& databaseType)
{
    return RVDataModeller::quotedStringForObject(text, databaseType);
}

// PostgreSQL: holds the advisory lock named by a text until the transaction
// ends. The lock's number is the server's hash of the text; a rare clash of
// two texts only makes two writers wait in turn.
bool holdAdvisoryLock(RVDataModeller& modeller, const QString& name, QString* error)
{
    return modeller.execute(
        QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(%1))").arg(quoted(name, postgresql)), error);
}

bool lockMonthOnMySQL(RVDataModeller& modeller, qint64 year, qint64 month, QString* error)
{
    const std::optional<Array> logRows = modeller.lookup(
        QStringLiteral("SELECT `logStatus` FROM act_log WHERE `logYear`=%1 AND `logMonth`=%2 FOR UPDATE")
            .arg(year)
            .arg(month),
        error);
    if (!logRows)
        return false;
    if (!logRows->isEmpty())
        return true;
    return modeller
        .lookup(QStringLiteral("SELECT `comCode` FROM act_company WHERE `comCode`='MAIN' FOR UPDATE"), error)
        .has_value();
}

// The highest running number, as a statement; on MySQL it locks what it reads.
// Every value is filled in at one pass, so that a "%2" inside the quoted
// numbering type is never taken for a place of the next value.
QString highestRunningNoQuery(const QString& databaseType, const QString& numberingType, qint64 year,
                              qint64 month)
{
    const QString query =
        QStringLiteral("SELECT MAX(`vouRunningNo`) AS `vouRunningNo` FROM act_vouchers "
                       "WHERE `vouType`=%1 AND `vouYear`=%2 AND `vouMonth`=%3")
            .arg(quoted(numberingType, databaseType), QString::number(year), QString::number(month));
    return databaseType == mysql ? query + QStringLiteral(" FOR UPDATE") : query;
}

// One attempt: begin, work, commit; the guard rolls back on every other way out.
bool attemptTransaction(RVDataModeller& modeller, const std::function<bool(QString*)>& work, QString* error)
{
    RVTransactionGuard transaction(modeller);
    if (!transaction.isOpen()) {
        *error = transaction.error();
        return false;
    }
    if (!work(error)) {
        if (error->isEmpty())
            *error = L("The changes were not written.");
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.error();
        return false;
    }
    return true;
}

} // namespace

std::optional<qint64> VoucherNumbering::nextRunningNo(RVDataModeller& modeller, const QString& numberingType,
                                                      qint64 year, qint64 month, QString* error)
{
    // Outside a transaction nothing would hold the number until the voucher
    // is written, and a second writer could take it too.
    if (modeller.transactionDepth() == 0) {
        *error =
            QStringLiteral("A running number is read only inside the transaction that writes its voucher.");
        return std::nullopt;
    }
    const QString databaseType = modeller.databaseType();
    if (databaseType == postgresql &&
        !holdAdvisoryLock(modeller,
                          QStringLiteral("act_vouchers.vouRunningNo/%1/%2/%3")
                              .arg(numberingType, QString::number(year), QString::number(month)),
                          error))
        return std::nullopt;
    const std::optional<Array> rows =
        modeller.lookup(highestRunningNoQuery(databaseType, numberingType, year, month), error);
    if (!rows)
        return std::nullopt;
    // No row, or a null highest number (no voucher yet): the first number.
    if (rows->count() != 1)
        return 1;
    return rows->recordAt(0).objectForKey(QStringLiteral("vouRunningNo")).toInteger() + 1;
}

bool VoucherNumbering::lockMonth(RVDataModeller& modeller, qint64 year, qint64 month, QString* error)
{
    if (modeller.transactionDepth() == 0) {
        *error = QStringLiteral("A month is locked only inside the transaction that writes into it.");
        return false;
    }
    const QString databaseType = modeller.databaseType();
    if (databaseType == postgresql)
        return holdAdvisoryLock(modeller, QStringLiteral("act_log/%1/%2").arg(year).arg(month), error);
    if (databaseType == mysql)
        return lockMonthOnMySQL(modeller, year, month, error);
    return true;
}

QString VoucherNumbering::referenceNo(const QString& numberingType, qint64 year, qint64 month,
                                      qint64 runningNo)
{
    return platform::format(QStringLiteral("%@%@%@/%@"),
                            {numberingType, QString::number(year).mid(2, 2),
                             QString::number(month).rightJustified(2, QLatin1Char('0')),
                             QString::number(runningNo).rightJustified(4, QLatin1Char('0'))});
}

bool VoucherNumbering::runTransaction(RVDataModeller& modeller, const std::function<bool(QString*)>& work,
                                      QString* error)
{
    const bool outermost = modeller.transactionDepth() == 0;
    QString failure;
    for (int attempt = 1;; ++attempt) {
        failure.clear();
        if (attemptTransaction(modeller, work, &failure))
            return true;
        if (!outermost || attempt == maximumAttempts || !isDeadlock(modeller.databaseType(), failure))
            break;
        platform::log(
            QStringLiteral("Deadlock broken by the back end; running the transaction again (attempt %1)")
                .arg(attempt + 1));
    }
    if (error)
        *error = failure;
    return false;
}

bool VoucherNumbering::isDeadlock(const QString& databaseType, const QString& error)
{
    if (databaseType == mysql)
        return error.contains(QStringLiteral("Deadlock found when trying to get lock"));
    if (databaseType == postgresql)
        return error.contains(QStringLiteral("deadlock detected"));
    return false;
}
