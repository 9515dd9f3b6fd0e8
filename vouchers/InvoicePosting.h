#pragma once

#include "datakit/Decimal.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

#include <optional>

// The posting of an invoice, debit or credit note or history item, and the
// editing lines made back from it. Plain functions of records: no window, no
// book.
//
// An invoice header carries `vouJournalType` ("AR" receivable, "AP"
// payable), `vouInvoiceType` (empty, "DN", "CN" or "HS" for a history item),
// `vouArapCode` (the debtor or creditor), `vouAmt` and `vouAmtTax` (in the
// voucher's currency; an "AP" header stores them negated, so a purchase of
// 107 is held as -107) and `vouExchangeRate` (base units per voucher unit).
// An editing line carries its account and `vouAmount`: its share of the
// total in the voucher's currency, positive in both journals.
//
// The stored lines are in the base currency: for "AR" the debtor debit
// first, then one credit per amount line; for "AP" one debit per amount line,
// then the creditor credit last. They always balance: the difference left by
// multiplying each part by the rate goes onto the last amount line.
namespace InvoicePosting {

// The invoice total as the window shows it (amount plus tax, positive for an
// ordinary invoice of either journal); 0 for another journal.
Decimal shownTotal(const Record& header);

// The lines to store for the saving copy `header` and the editing lines:
// none for a history item; lines without an account are skipped and take no
// sequence number. std::nullopt when the lines, converted at the rate, miss
// the total by more than rounding.
std::optional<Array> postingLines(const Record& header, const Array& editingLines, int fractionDigits);

// The editing lines of a stored invoice: every stored line but the one the
// posting made for the debtor or creditor (the first line on `vouArapCode`
// of an "AR" invoice, the last of an "AP" one), with its share in the
// voucher's currency. A rate that is not above zero divides nothing (the
// base amounts are shown). A rounding residue between the total and the
// lines goes onto the last line; a larger one is left for the user to see.
Array editingLines(const Record& header, const Array& storedLines, int fractionDigits);

// The tax of an amount at a percentage (a missing percentage is zero).
Decimal taxForAmount(const Decimal& amount, const Decimal& percent);

} // namespace InvoicePosting
