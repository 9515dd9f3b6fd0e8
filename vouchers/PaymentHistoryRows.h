#pragma once

#include "datakit/Decimal.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

#include <optional>

// The payments and receipts applied to one invoice, as rows to list, and
// what is still due on it. Plain functions of records; only read() reaches
// the book.
//
// A row is the payment's act_vouchers row with what its link applied to the
// invoice: `vouAppAmt`, `vouAppAmtTax` and their sum `vouAmount`, shown as
// negative numbers in both journals (an "AR" link is stored positive and is
// turned; an "AP" link is stored negative, as its invoice, and stays). Rows
// are ordered by `vouTransDate`, then `vouKey`.
//
// A link of zero amounts applies nothing and is never listed: it is the tie
// between a debit or credit note and the payment whose over-payment made it.
// That payment is not listed in the note's history even when its link
// carries an amount; the payments that later applied the note are.
namespace PaymentHistoryRows {

// One statement: the links of the invoice that apply an amount, each joined
// to its payment (a link whose payment is gone gives no row), ordered by
// the link's date, then the payment's key. Each result row is the payment's
// columns with the link's `vouAppAmt` and `vouAppAmtTax`.
QString queryForInvoice(const Value& invoiceKey, const QString& databaseType);

// The rows of the invoice from the query's result rows.
Array rowsFromLinks(const Record& invoice, const Array& joined);

// The rows of the invoice read on `modeller`; std::nullopt with *error when
// the book could not be read.
std::optional<Array> read(const Record& invoice, RVDataModeller& modeller, QString* error);

// The row of a payment with the amounts its link applies to the invoice.
Record rowForLink(const Record& invoice, const Record& payment, const Record& link);

// Whether the invoice is a debit or credit note made by this payment.
bool isNoteMadeBy(const Record& invoice, const Record& payment);

// By `vouTransDate`, then `vouKey`.
void sort(Array& rows);

// A link written for the invoice: the payment's row takes the link's
// amounts, replacing the payment's earlier row or added, then the rows are
// sorted. False, rows unchanged, for a link of another invoice, a link that
// applies nothing and the link of the payment that made this note.
bool applyLinkSaved(Array& rows, const Record& invoice, const Record& link, const Record& payment);
// A link removed: the payment's row goes. False, rows unchanged, when the
// link is another invoice's or the payment has no row.
bool applyLinkDeleted(Array& rows, const Record& invoice, const Record& link);

// What the rows applied, and what is still due on the invoice as its window
// shows it (positive for an ordinary invoice of either journal): the
// invoice's amounts from its record, plus the applied amounts, which are
// negative.
struct Totals {
    Decimal applied;
    Decimal appliedTax;
    Decimal appliedTotal;
    Decimal due;
    Decimal dueTax;
    Decimal dueTotal;
};
Totals totals(const Record& invoice, const Array& rows);

} // namespace PaymentHistoryRows
