#pragma once

#include "book/PaymentTotals.h"
#include "book/VoucherKeys.h"
#include "datakit/Decimal.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

// How a payment or receipt ("PA") is spread over the open items of a debtor
// or creditor: the amounts applied by a tick, the check-box state of a line
// and its over-payment; the payment's totals are PaymentTotals' (the payment
// journal prints them too). Plain functions of decimals and records: no
// window, no book.
//
// A payment line is the act_vouchers row of an open item (invoice, note,
// history item or cash voucher) with `vouAmtDue` and `vouAmtTaxDue` (still due
// before this payment, signed as the item's `vouAmt`: an "AP" item is
// negative) and `vouAppAmt` and `vouAppAmtTax` (applied by this payment, signed
// as the due). Amounts are in the payment's currency; `vouExchangeRate` is the
// item's own rate (base units per unit of that currency).
namespace PaymentAllocation {

// What an invoice line of a payment still has due, and the check-box column
// of the line table; the window's keys, never stored.
inline const QString vouClickAppAmt = QStringLiteral("vouClickAppAmt");
inline const QString invoiceDetails = QStringLiteral("invoiceDetails");

// An amount and its tax applied to one item, as summed over its links.
struct Applied {
    Decimal amount;
    Decimal tax;
};

// The tick of a line, with the unallocated amount U as last shown:
//   - a line that applies something is cleared;
//   - otherwise U above zero goes to the amount due first, then to the tax
//     due, never beyond them; U below zero the same way against negative dues;
//   - U of zero applies the whole due and tax due (the money comes later).
void tick(Record& line, const Decimal& unallocated);

// 1 when the line applies exactly its dues, -1 when it applies something
// else, 0 when it applies nothing.
int checkBoxState(const Record& line);

// Whether applying `applied` to what is `due` would take the due past zero:
// a due of zero or above takes no more than itself, a due below zero (an
// "AP" item) no less. Applying nothing never does.
bool exceedsDue(const Decimal& applied, const Decimal& due);

// The surplus the payment leaves for a note: money received less paid out,
// less everything applied, in the payment's currency; zero when the
// payment's currency is not the checking account's.
Decimal overPaymentAmount(const Record& payment, const Array& lines);

// Makes `note` (a new note record or the payment's own note line) carry the
// payment's surplus c: dated, in the currency and at the rate of the
// payment, for its party, named after its reference number; amount and due
// -c, nothing applied; a credit note ("CN", "CREDIT NOTE") when the amount
// is below zero, a debit note ("DN", "DEBIT NOTE") when above.
void fillNoteLine(Record& note, const Record& payment, const Decimal& surplus);

// What validation looks at, as the window holds it.
struct PaymentEntry {
    bool currencyChosen = true;
    Decimal rate;
    Decimal received;
    Decimal paidOut;
    bool accountIn = false;  // a checking account chosen for the money received
    bool accountOut = false; // and for the money paid out
    Decimal bankCharges;
    Decimal unallocated;
    Decimal overPaid;
    bool sameCurrency = true;
};

// 0, or the code of the first failing test, in this order: 13 no currency,
// 14 a rate not above zero, 20 money below zero, 9 money received or paid
// out without its checking account, 15 bank charges without any checking
// account, 16 money not all applied, 17 an over-payment in a currency other
// than the checking account's.
int validationCode(const PaymentEntry& entry);
QString validationMessage(int code);

} // namespace PaymentAllocation
