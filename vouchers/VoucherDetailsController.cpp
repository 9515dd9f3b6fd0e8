#include "vouchers/VoucherDetailsController.h"

#include "datakit/RVDataModeller.h"
#include "platform/core/Format.h"

QString VoucherDetailsController::queryString()
{
    return QStringLiteral(
        "SELECT d.`vouKey`, d.`vouCostCentre1`, d.`vouCostCentre2`, d.`vouCostCentre3`, d.`vouAcctCode`, "
        "d.`vouDebit`, d.`vouCredit`, d.`vouDescription`, d.`vouSequenceNo`, a.`acctTitle` AS `vouAcctTitle` "
        "FROM act_v_details d INNER JOIN act_accounts a ON d.`vouAcctCode` = a.`acctCode` "
        "WHERE d.`vouKey` = %@ ORDER BY d.`vouSequenceNo`");
}

QString VoucherDetailsController::queryStringForKey(const QString& vouKey, const QString& databaseType)
{
    return platform::format(queryString(), {RVDataModeller::quotedStringForObject(vouKey, databaseType)});
}
