#pragma once

#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>
#include <QStringList>

#include <optional>

// The voucher lines a ledger lists under an account, and the texts that name
// a ledger. Plain computation: no window, one data modeller handed in.
//
// A line row is one detail line with its voucher header, keyed by the
// columns a ledger's transaction table shows:
//   vouTransDate, vouRefNo, vouJournalType, vouDescription (the header's,
//   never the line's own), vouDebit, vouCredit (base currency), vouBalance
//   (always 0), vouKey.
namespace LedgerLines {

// What a read of lines is limited to; months are six-digit year-month texts.
struct Filter {
    QString periodFrom; // empty: no first month
    QString periodTo;   // empty: no last month
    QString costCentre; // level-1 code of the line; empty or "ALL" (localized): every line
    bool showEquityTransfers = false; // list retained-earnings transfers (vouType "S")
};

// The title that finds a ledger window again: "Acct <code> (<from>) <cc>"
// for one month and no cost centre (ending in the blank), "Acct <code>
// (<from>) (<cc>)" with one, and "(<from> to <to>)" for several months.
QString ledgerTitle(const QString& acctCode, const QString& periodFrom, const QString& periodTo,
                    const QString& costCentre);
// The title of printed and exported transactions; ends in a blank.
QString transactionsTitle(const QString& periodFrom, const QString& periodTo, const QString& account);
// The title the export's file name is made of (ExportTableView::exportDefaultFile).
QString exportTitle(const QString& account);

// The statement of the lines of the codes (at least one, at most
// BalancesEngine::codesPerStatement), with every value quoted for the back
// end: a few accounts read through the account index, more from the
// vouchers of the period's months (a scan of all lines without both months).
QString statement(const QStringList& codes, const Filter& filter, const QString& databaseType);
// The lines of the codes, read in chunks of BalancesEngine::codesPerStatement
// (a large sub-tree in a few statements, never one per account), ordered by
// transaction date and, within a date, by voucher and line. None with
// *error when a statement failed.
std::optional<Array> readLines(RVDataModeller& modeller, const QStringList& codes, const Filter& filter,
                               QString* error);

// The account's code followed by the codes of its subAccounts, depth first
// in their order; a code met twice is listed once.
QStringList codesOfAccount(const Record& account, bool recursive);

} // namespace LedgerLines
