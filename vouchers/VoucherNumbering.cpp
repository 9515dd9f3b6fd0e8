#include "vouchers/VoucherNumbering.h"

#include "book/VoucherKeys.h"
#include "datakit/DriverNames.h"
#include "platform/core/Format.h"

namespace {

// PostgreSQL: the statement that holds the advisory lock named by a text
// until the transaction ends. The lock's number is the server's hash of the
// text; a rare clash of two texts only makes two writers wait in turn.
QString advisoryLock(const QString& name)
{
    return QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(%1))")
        .arg(RVDataModeller::quotedStringForObject(name, DriverNames::postgresql));
}

QString monthLockName(qint64 year, qint64 month)
{
    return QStringLiteral("act_log/%1/%2").arg(year).arg(month);
}

// A query run right after an advisory lock, in the same text: the server
// answers with the query's rows.
std::optional<Array> lookupUnderAdvisoryLock(RVDataModeller& modeller, const QString& name,
                                             const QString& query, QString* error)
{
    return modeller.lookup(advisoryLock(name) + QStringLiteral(";\n") + query, error);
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
    const QString query = QStringLiteral("SELECT MAX(`vouRunningNo`) AS `vouRunningNo` FROM act_vouchers "
                                         "WHERE `vouType`=%1 AND `vouYear`=%2 AND `vouMonth`=%3")
                              .arg(RVDataModeller::quotedStringForObject(numberingType, databaseType),
                                   QString::number(year), QString::number(month));
    return databaseType == DriverNames::mysql ? query + QStringLiteral(" FOR UPDATE") : query;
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
    const QString highest = highestRunningNoQuery(databaseType, numberingType, year, month);
    const std::optional<Array> rows =
        databaseType == DriverNames::postgresql
            ? lookupUnderAdvisoryLock(modeller,
                                      QStringLiteral("act_vouchers.vouRunningNo/%1/%2/%3")
                                          .arg(numberingType, QString::number(year), QString::number(month)),
                                      highest, error)
            : modeller.lookup(highest, error);
    if (!rows)
        return std::nullopt;
    // No row, or a null highest number (no voucher yet): the first number.
    if (rows->count() != 1)
        return 1;
    return rows->recordAt(0).objectForKey(VoucherKeys::vouRunningNo).toInteger() + 1;
}

bool VoucherNumbering::lockMonth(RVDataModeller& modeller, qint64 year, qint64 month, QString* error)
{
    if (modeller.transactionDepth() == 0) {
        *error = QStringLiteral("A month is locked only inside the transaction that writes into it.");
        return false;
    }
    const QString databaseType = modeller.databaseType();
    if (databaseType == DriverNames::postgresql)
        return modeller.execute(advisoryLock(monthLockName(year, month)), error);
    if (databaseType == DriverNames::mysql)
        return lockMonthOnMySQL(modeller, year, month, error);
    return true;
}

std::optional<Array> VoucherNumbering::lockMonthAndRead(RVDataModeller& modeller, qint64 year, qint64 month,
                                                        const QString& query, QString* error)
{
    if (modeller.databaseType() == DriverNames::postgresql && modeller.transactionDepth() > 0)
        return lookupUnderAdvisoryLock(modeller, monthLockName(year, month), query, error);
    if (!lockMonth(modeller, year, month, error))
        return std::nullopt;
    return modeller.lookup(query, error);
}

std::optional<Array> VoucherNumbering::lockVouchers(RVDataModeller& modeller, const QStringList& keys,
                                                    QString* error)
{
    if (keys.isEmpty())
        return Array();
    const QString databaseType = modeller.databaseType();
    return modeller.lookup(
        lockingRead(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouKey` IN (%1) ORDER BY `vouKey`")
                        .arg(RVDataModeller::quotedListForStrings(keys, databaseType)),
                    databaseType),
        error);
}

QString VoucherNumbering::lockingRead(const QString& query, const QString& databaseType)
{
    return databaseType == DriverNames::mysql || databaseType == DriverNames::postgresql
               ? query + QStringLiteral(" FOR UPDATE")
               : query;
}

QString VoucherNumbering::referenceNo(const QString& numberingType, qint64 year, qint64 month,
                                      qint64 runningNo)
{
    return platform::format(QStringLiteral("%@%@%@/%@"),
                            {numberingType, QString::number(year).mid(2, 2),
                             QString::number(month).rightJustified(2, QLatin1Char('0')),
                             QString::number(runningNo).rightJustified(4, QLatin1Char('0'))});
}

bool VoucherNumbering::isDuplicateKey(const QString& error)
{
    // MySQL's error 1062, PostgreSQL's unique_violation, SQLite's constraint.
    return error.contains(QStringLiteral("Duplicate entry")) ||
           error.contains(QStringLiteral("duplicate key value violates unique constraint")) ||
           error.contains(QStringLiteral("UNIQUE constraint failed"));
}
