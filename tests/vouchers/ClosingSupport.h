#pragma once

// Steps the period-closing tests share: posting a general voucher with its
// cost centres, and reading the profit and loss that a year-end close must
// bring to zero in every combination of cost centres.

#include "support/TestBook.h"

#include <QDate>

#include <algorithm>
#include <string>
#include <vector>

namespace quor::test {

// A general voucher moving `amount` from the credit account to the debit
// account; `fields` go on the header and both lines (cost centres).
inline Record post(TestBook& book, const QDate& date, const QString& debitAccount,
                   const QString& creditAccount, const QString& amount, const Record& costCentres = Record())
{
    const Record voucher = book.addVoucher(QStringLiteral("GE"), date, costCentres);
    book.addLine(voucher, debitAccount, amount, QStringLiteral("0"), costCentres);
    book.addLine(voucher, creditAccount, QStringLiteral("0"), amount, costCentres);
    return voucher;
}

inline Record costCentres(const QString& level1, const QString& level2 = QString())
{
    return Record{{QStringLiteral("vouCostCentre1"), level1}, {QStringLiteral("vouCostCentre2"), level2}};
}

// The net profit-and-loss movement of the months first to last ("yyyymm"),
// retained-earnings vouchers included, per combination of the cost centres
// the lines carry (a missing one counts as empty): "level1/level2/level3 net",
// sorted. After a year-end close every net is 0.
inline std::vector<std::string> profitAndLossByCombination(TestBook& book, const QString& first,
                                                           const QString& last)
{
    std::vector<std::string> combinations;
    const Array rows = book.lookup(
        QStringLiteral(
            "SELECT COALESCE(d.`vouCostCentre1`, '') AS `c1`, COALESCE(d.`vouCostCentre2`, '') AS `c2`, "
            "COALESCE(d.`vouCostCentre3`, '') AS `c3`, SUM(d.`vouDebit` - d.`vouCredit`) AS `net` "
            "FROM act_v_details d JOIN act_accounts a ON a.`acctCode` = d.`vouAcctCode` "
            "JOIN act_vouchers v ON v.`vouKey` = d.`vouKey` "
            "WHERE a.`acctGroup` = 'Profit and Loss' AND v.`vouYearMonth` >= %1 "
            "AND v.`vouYearMonth` <= %2 "
            "GROUP BY COALESCE(d.`vouCostCentre1`, ''), COALESCE(d.`vouCostCentre2`, ''), "
            "COALESCE(d.`vouCostCentre3`, '')")
            .arg(RVDataModeller::quotedStringForObject(first, book.databaseType()),
                 RVDataModeller::quotedStringForObject(last, book.databaseType())));
    for (const Value& value : rows) {
        const Record row = value.record();
        const Decimal net = row.objectForKey(QStringLiteral("net")).toDecimal().rounded(2);
        combinations.push_back(QStringLiteral("%1/%2/%3 %4")
                                   .arg(row.objectForKey(QStringLiteral("c1")).toString(),
                                        row.objectForKey(QStringLiteral("c2")).toString(),
                                        row.objectForKey(QStringLiteral("c3")).toString(),
                                        net.isZero() ? QStringLiteral("0") : net.toString())
                                   .toStdString());
    }
    std::sort(combinations.begin(), combinations.end());
    return combinations;
}

} // namespace quor::test
