#pragma once

#include "datakit/Decimal.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

// The totals of a payment or receipt ("PA") over its lines: what they still
// have due, the payment's own over-payment note, the money not yet applied
// and the exchange gain or loss. The payment window shows them and the
// payment journal prints the same gain or loss, so both take them from here.
// Plain functions of decimals and records: no window, no book.
//
// A line is the act_vouchers row of an open item with `vouAmtDue` and
// `vouAmtTaxDue` (still due before this payment, signed as the item's
// `vouAmt`) and `vouAppAmt` and `vouAppAmtTax` (applied by this payment,
// signed as the due), in the payment's currency. Its `vouExchangeRate` is
// the item's own rate (base units per unit of that currency); a rate that is
// absent or no number counts one, as the column's default.
namespace PaymentAllocation {

// Whether the line is the note this payment made of its over-payment: a
// "CN" or "DN" whose `vouInvoiceNo` is the payment's reference number, or one
// not stored yet (empty `vouRefNo`).
bool isOwnNoteLine(const Record& line, const QString& paymentRefNo);

struct Totals {
    Decimal totalDue;    // T: the dues and tax dues of all lines
    Decimal overPaid;    // O: the payment's own note, as a positive surplus
    Decimal unallocated; // U: money not yet applied (payment currency)
    Decimal gainLoss;    // G: base currency, above zero a gain
};

struct Money {
    Decimal received;
    Decimal paidOut;
    Decimal rate; // the payment's exchange rate
    QString paymentRefNo;
    // Whether the payment's currency is that of the checking account: when
    // not, nothing is unallocated and the whole difference is gain or loss.
    bool sameCurrency = true;
};

// The money of a payment record as stored or read back from its window:
// `vouPaidAmtIn`, `vouPaidAmtOut` (zero when absent), `vouExchangeRate` (one
// when absent), `vouRefNo`, and whether `vouCurrencyCode` is
// `vouCheckAcctCurr`.
Money moneyOfPayment(const Record& payment);

// The totals of the lines for the money entered:
//   A, L = what the lines apply, in the payment's currency and in base units
//          at each line's own rate;
//   O, N = the own note's surplus (its due turned), likewise;
//   T = all dues; M = received - paid out; R = the payment's rate;
//   U = M - A - O;
//   G = M x R - U x R - (L + N) in the same currency, else G = M x R - (L + N)
//       with U shown as zero.
// So the note of an over-payment, booked at its own rate, takes its surplus
// out of the gain or loss.
Totals totals(const Array& lines, const Money& money);

} // namespace PaymentAllocation
