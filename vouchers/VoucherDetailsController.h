#pragma once

#include <QString>

// The detail lines of the voucher shown in a voucher editor.
class VoucherDetailsController {
public:
    // The line query with one "%@" for the quoted `vouKey`: the lines of the
    // voucher (`vouKey`, `vouCostCentre1` to `vouCostCentre3`, `vouAcctCode`,
    // `vouDebit`, `vouCredit`, `vouDescription`, `vouSequenceNo`) each with
    // its account's title as `vouAcctTitle`, in `vouSequenceNo` order. A line
    // whose account code is not in the chart of accounts is not returned.
    static QString queryString();
    // The line query filled in with the voucher key, quoted for the back end.
    static QString queryStringForKey(const QString& vouKey, const QString& databaseType);
};
