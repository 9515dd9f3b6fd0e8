/*
 * Implements the allocation rules for payment lines. A tick fills or clears a line's applied
 * amount and tax from the unallocated amount, and the check-box state is read back from those same
 * four fields. The over-payment is the payment's net money less every line's applied amount and
 * tax, and a note line can be filled from that surplus. Validation checks an entry in a fixed
 * order and maps the first failing code to a localized message. The functions share no state and
 * touch only the records and decimals passed in.
 */
#include "vouchers/PaymentAllocation.h"

#include "book/VoucherKeys.h"
#include "platform/core/Localization.h"

using namespace VoucherKeys;

namespace PaymentAllocation {

bool exceedsDue(const Decimal& applied, const Decimal& due)
{
    // The comparison flips for a negative due. With a due of -50, applying -60 exceeds it and -40
    // does not; with a due of 50, applying 60 exceeds it.
    return due.isNegative() ? applied < due : applied > due;
}

// Applies `due` when `available` exceeds it, else `available`, and returns
// what is left. Money paid out (`outgoing`) is negative and is compared by
// size with the size of the due.
static Decimal applyUpTo(const Decimal& available, const Decimal& due, bool outgoing, Decimal& applied)
{
    // Outgoing example: available -80 against a due of -50 compares 80 with 50, so -50 is applied
    // and -30 is returned. Incoming example: 80 against 50 applies 50 and returns 30.
    const bool moreThanDue = outgoing ? (-available).compare(due.abs()) > 0 : available > due;
    applied = moreThanDue ? due : available;
    return available - applied;
}

void tick(Record& line, const Decimal& unallocated)
{
    // Only the amount decides this, so a line that applies tax alone is refilled rather than
    // cleared.
    if (!line.decimal(vouAppAmt).isZero()) {
        line.setObject(Decimal(), vouAppAmt);
        line.setObject(Decimal(), vouAppAmtTax);
        return;
    }
    const Decimal due = line.decimal(vouAmtDue);
    const Decimal taxDue = line.decimal(vouAmtTaxDue);
    // With nothing unallocated, the full dues are applied whatever their size.
    if (unallocated.isZero()) {
        line.setObject(due, vouAppAmt);
        line.setObject(taxDue, vouAppAmtTax);
        return;
    }
    Decimal amount;
    Decimal tax;
    const bool outgoing = unallocated.isNegative();
    // The amount due is served first, and only its remainder reaches the tax. For example, U of
    // 120 against a due of 100 and a tax due of 30 applies 100 and 20.
    const Decimal rest = applyUpTo(unallocated, due, outgoing, amount);
    applyUpTo(rest, taxDue, outgoing, tax);
    line.setObject(amount, vouAppAmt);
    line.setObject(tax, vouAppAmtTax);
}

int checkBoxState(const Record& line)
{
    const Decimal amount = line.decimal(vouAppAmt);
    const Decimal tax = line.decimal(vouAppAmtTax);
    // Both fields must match their dues exactly, so a full amount with short tax shows -1.
    if (amount == line.decimal(vouAmtDue) && tax == line.decimal(vouAmtTaxDue))
        return 1;
    return amount.isZero() && tax.isZero() ? 0 : -1;
}

Decimal overPaymentAmount(const Record& payment, const Array& lines)
{
    // The currencies are compared as text; when they differ, the surplus is zero.
    if (payment.objectForKey(vouCurrencyCode).toString() != payment.objectForKey(vouCheckAcctCurr).toString())
        return Decimal();
    // For example, 500 received and nothing paid out, with lines applying 300+50 and 100, leaves a
    // surplus of 50.
    Decimal surplus = payment.decimal(vouPaidAmtIn) - payment.decimal(vouPaidAmtOut);
    for (const Value& item : lines)
        surplus -= item.record().decimal(vouAppAmt) + item.record().decimal(vouAppAmtTax);
    return surplus;
}

void fillNoteLine(Record& note, const Record& payment, const Decimal& surplus)
{
    note.setObject(payment.objectForKey(vouRefNo).toString(), vouInvoiceNo);
    for (const QString& key : {vouTransDate, vouCurrencyCode, vouExchangeRate, vouArapCode, vouPayorPayee})
        note.setObject(payment.objectForKey(key), key);
    // The note carries the negated surplus. A surplus of 50 gives -50, a credit note; a shortfall
    // of 20 gives 20, a debit note.
    const Decimal amount = -surplus;
    note.setObject(amount, vouAmt);
    note.setObject(amount, vouAmtDue);
    for (const QString& key : {vouAmtTax, vouAmtTaxDue, vouAppAmt, vouAppAmtTax})
        note.setObject(Decimal(), key);
    // A zero amount sets neither type nor description, so the note keeps whatever it held.
    if (amount.isNegative()) {
        note.setObject(creditNote, vouInvoiceType);
        note.setObject(L("CREDIT NOTE"), vouDescription);
    } else if (!amount.isZero()) {
        note.setObject(debitNote, vouInvoiceType);
        note.setObject(L("DEBIT NOTE"), vouDescription);
    }
}

// The tests return at the first failure, so a missing currency hides every later problem.
int validationCode(const PaymentEntry& entry)
{
    const Decimal zero;
    if (!entry.currencyChosen)
        return 13;
    // A NaN rate fails just as zero or a negative rate does.
    if (entry.rate.isNaN() || entry.rate <= zero)
        return 14;
    if (entry.received.isNegative() || entry.paidOut.isNegative())
        return 20;
    if ((entry.received > zero && !entry.accountIn) || (entry.paidOut > zero && !entry.accountOut))
        return 9;
    if (!entry.bankCharges.isZero() && !entry.accountIn && !entry.accountOut)
        return 15;
    if (!entry.unallocated.isZero())
        return 16;
    if (!entry.overPaid.isZero() && !entry.sameCurrency)
        return 17;
    return 0;
}

QString validationMessage(int code)
{
    switch (code) {
    case 9:
        return L("Please select a Checking Account.");
    case 13:
        return L("Please enter the Currency Code.");
    case 14:
        return L("Please enter the Exchange Rate.");
    case 15:
        return L("Please select a Checking Account for the bank charges.");
    case 16:
        return L("The total invoice paid amount is not equal to the cheque amount.");
    case 17:
        return L("An over-payment record exists. You cannot use a different currency.");
    case 20:
        return L("Money received or paid out cannot be below zero.");
    default:
        // Any code without a message here, including 0, gives the empty string.
        return QString();
    }
}

} // namespace PaymentAllocation
