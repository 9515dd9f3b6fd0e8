#include "book/PaymentTotals.h"

#include "book/VoucherKeys.h"

using namespace VoucherKeys;

namespace PaymentAllocation {

namespace {

// A record's number; `otherwise` when the key is absent or holds no number.
Decimal numberOr(const Record& record, const QString& key, const Decimal& otherwise)
{
    const Value value = record.objectForKey(key);
    return value.isNumber() ? value.toDecimal() : otherwise;
}

} // namespace

bool isOwnNoteLine(const Record& line, const QString& paymentRefNo)
{
    const QString type = line.objectForKey(vouInvoiceType).toString();
    if (type != creditNote && type != debitNote)
        return false;
    return line.objectForKey(vouInvoiceNo).toString() == paymentRefNo ||
           line.objectForKey(vouRefNo).toString().isEmpty();
}

Money moneyOfPayment(const Record& payment)
{
    Money money;
    money.received = numberOr(payment, vouPaidAmtIn, Decimal());
    money.paidOut = numberOr(payment, vouPaidAmtOut, Decimal());
    money.rate = numberOr(payment, vouExchangeRate, Decimal(1));
    money.paymentRefNo = payment.text(vouRefNo);
    money.sameCurrency = payment.text(vouCurrencyCode) == payment.text(vouCheckAcctCurr);
    return money;
}

// 1. A and L: what the lines apply, in the payment's currency and in base
//    units at each line's own rate.
// 2. O and N: the own note's surplus, likewise.
// 3. T: all dues.
// 4. U = M - A - O; G = the money at the payment's rate less what it
//    settles at the items' rates (U counted only in the same currency).
Totals totals(const Array& lines, const Money& money)
{
    Decimal applied;
    Decimal appliedBase;
    Decimal overPaid;
    Decimal overPaidBase;
    Totals result;
    for (const Value& item : lines) {
        const Record line = item.record();
        const Decimal rate = numberOr(line, vouExchangeRate, Decimal(1));
        const Decimal lineApplied = line.decimal(vouAppAmt) + line.decimal(vouAppAmtTax);
        applied += lineApplied;
        appliedBase += lineApplied * rate;
        if (isOwnNoteLine(line, money.paymentRefNo)) {
            const Decimal surplus = -line.decimal(vouAmtDue);
            overPaid += surplus;
            overPaidBase += surplus * rate;
        }
        result.totalDue += line.decimal(vouAmtDue) + line.decimal(vouAmtTaxDue);
    }
    const Decimal net = money.received - money.paidOut;
    const Decimal unallocated = net - applied - overPaid;
    result.overPaid = overPaid;
    if (money.sameCurrency) {
        result.unallocated = unallocated;
        result.gainLoss = net * money.rate - unallocated * money.rate - (appliedBase + overPaidBase);
    } else {
        result.gainLoss = net * money.rate - (appliedBase + overPaidBase);
    }
    return result;
}

} // namespace PaymentAllocation
