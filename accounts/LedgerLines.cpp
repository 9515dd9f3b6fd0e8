/*
 * Builds the titles that name a ledger and reads a ledger's voucher lines. statement writes one
 * SQL query for a slice of account codes, over the tables and account column that BalancesEngine's
 * plan chooses. readLines runs that query slice by slice through the modeller and merges the rows.
 * codesOfAccount gathers the codes to read from an account row and its sub-accounts. No state is
 * kept between calls.
 */
#include "accounts/LedgerLines.h"

#include "accounts/AccountTree.h"
#include "accounts/BalancesEngine.h"
#include "book/AccountKeys.h"
#include "book/VoucherKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/SortDescriptor.h"

#include <QSet>

#include <functional>

namespace LedgerLines {

QString ledgerTitle(const QString& acctCode, const QString& periodFrom, const QString& periodTo,
                    const QString& costCentre)
{
    // Without a cost centre the last field stays empty, and the title ends
    // in its blank: openers compare titles exactly.
    const bool oneMonth = periodFrom == periodTo;
    if (costCentre.isEmpty())
        return oneMonth ? platform::format(L("Acct %@ (%@) %@"), {acctCode, periodFrom, costCentre})
                        : platform::format(L("Acct %@ (%@ to %@) %@"), {acctCode, periodFrom, periodTo, costCentre});
    // With the unlocalized formats, code 1100, period P and cost centre A1 give "Acct 1100 (P)
    // (A1)". Over P to Q they give "Acct 1100 (P to Q) (A1)".
    return oneMonth ? platform::format(L("Acct %@ (%@) (%@)"), {acctCode, periodFrom, costCentre})
                    : platform::format(L("Acct %@ (%@ to %@) (%@)"), {acctCode, periodFrom, periodTo, costCentre});
}

QString transactionsTitle(const QString& periodFrom, const QString& periodTo, const QString& account)
{
    // Equal first and last months give the single-period wording.
    if (periodFrom == periodTo)
        return platform::format(L("Transactions for the Period %@ Under Account: %@ "), {periodFrom, account});
    return platform::format(L("Transactions for the Period %@ to %@ Under Account: %@ "),
                            {periodFrom, periodTo, account});
}

QString exportTitle(const QString& account)
{
    return platform::format(L("Transactions under Account %@"), {account});
}

QString statement(const QStringList& codes, const Filter& filter, const QString& databaseType)
{
    // Every literal goes through the modeller's quoting for the back end in use.
    const auto quoted = [&databaseType](const QString& text) {
        return RVDataModeller::quotedStringForObject(text, databaseType);
    };
    // Columns are qualified: vouKey, vouCostCentre1 and vouDescription are in
    // both tables, and the description shown is the header's. Many accounts
    // of one period are read from the vouchers of its months.
    const bool inPeriod = !filter.periodFrom.isEmpty() && !filter.periodTo.isEmpty();
    const BalancesEngine::LineSource lines =
        BalancesEngine::lineSource(BalancesEngine::planFor(codes, inPeriod), databaseType);
    // The plan supplies the table list and the account column, so the same select serves both read
    // paths. The balance comes out as a constant 0.
    QString sql =
        QStringLiteral("SELECT v.`vouTransDate`, v.`vouRefNo`, v.`vouJournalType`, v.`vouDescription`, "
                       "d.`vouDebit`, d.`vouCredit`, 0 AS `vouBalance`, d.`vouKey` "
                       "FROM %1 WHERE %2 IN (%3)")
            .arg(lines.tables, lines.accountColumn,
                 RVDataModeller::quotedListForStrings(codes, databaseType));
    if (!filter.periodFrom.isEmpty())
        sql += QStringLiteral(" AND v.`vouYearMonth`>=") + quoted(filter.periodFrom);
    if (!filter.periodTo.isEmpty())
        sql += QStringLiteral(" AND v.`vouYearMonth`<=") + quoted(filter.periodTo);
    // The all-cost-centres value adds no condition, just as an empty cost centre does.
    if (!filter.costCentre.isEmpty() && filter.costCentre != BalancesEngine::allCostCentres())
        sql += QStringLiteral(" AND d.`vouCostCentre1`=") + quoted(filter.costCentre);
    if (!filter.showEquityTransfers)
        sql += QStringLiteral(" AND v.`vouType`<>'S'");
    // Ordering by date, then voucher key, then line sequence keeps each voucher's lines together
    // and in order within one statement.
    return sql + QStringLiteral(" ORDER BY v.`vouTransDate`, d.`vouKey`, d.`vouSequenceNo`");
}

std::optional<Array> readLines(RVDataModeller& modeller, const QStringList& codes, const Filter& filter,
                               QString* error)
{
    // The first chunk's list is the result; later chunks' rows join it.
    Array lines;
    const qsizetype chunkSize = BalancesEngine::codesPerStatement;
    // Codes are read in slices of codesPerStatement. With a slice size of 50, for example, 120
    // codes take three statements of 50, 50 and 20 codes.
    for (qsizetype first = 0; first < codes.size(); first += chunkSize) {
        QString failure;
        const std::optional<Array> chunk = modeller.lookup(
            statement(codes.mid(first, chunkSize), filter, modeller.databaseType()), &failure);
        // The first failing slice ends the read. Rows from earlier slices are dropped, and the
        // failure text is passed on only when error is non-null.
        if (!chunk) {
            if (error)
                *error = failure;
            return std::nullopt;
        }
        if (first == 0)
            lines = *chunk;
        else
            for (const Value& line : *chunk)
                lines.append(line);
    }
    // Chunks come in date order each; one stable sort merges them and keeps
    // a voucher's lines together within a date.
    if (codes.size() > chunkSize)
        platform::SortDescriptor::sortArray(lines, {{VoucherKeys::vouTransDate, true}, {VoucherKeys::vouKey, true}});
    return lines;
}

QStringList codesOfAccount(const Record& account, bool recursive)
{
    QStringList codes;
    // seen stops a code that is reached twice from being listed or descended into again, which
    // also ends a cycle in the tree.
    QSet<QString> seen;
    // The lambda is held in a std::function so that it can call itself.
    std::function<void(const Record&)> collect = [&](const Record& row) {
        const QString code = row.objectForKey(AccountKeys::acctCode).toString();
        if (seen.contains(code))
            return;
        seen.insert(code);
        codes << code;
        // Without recursion, only the account's own code is returned.
        if (!recursive)
            return;
        // Entries in subAccounts that are not records are skipped.
        for (const Value& child : row.objectForKey(AccountTree::subAccountsKey).array())
            if (child.isRecord())
                collect(child.record());
    };
    collect(account);
    return codes;
}

} // namespace LedgerLines
