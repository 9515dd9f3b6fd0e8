/*
 * Turns a saved payment record and its lines into base-currency voucher lines, and into link
 * records that tie the payment to each item it settles. postingLines asks
 * PaymentAllocation::totals for the gain or loss G, has build lay the lines out in a fixed order,
 * and sums them with imbalanceOf. If that sum is within the rounding limit, it folds the
 * difference into G and builds again. The charges and role checks run only after building, so an
 * error return discards the lines. Posting numbers each line in the order add is called.
 */
#include "vouchers/PaymentPosting.h"

#include "book/AccountKeys.h"
#include "book/VoucherKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "vouchers/InvoicePosting.h"
#include "vouchers/PaymentAllocation.h"
#include "vouchers/RoundingResidue.h"

#include <QStringList>

#include <algorithm>

using namespace VoucherKeys;
using namespace PaymentAllocation;

namespace PaymentPosting {

namespace {

// Holds the payment by reference, so it must not outlive the record given to build. Each line
// copies the payment's key and gets the count of lines already added plus one as its sequence
// number, giving 1, 2, 3 in call order.
struct Posting {
    const Record& payment;
    Array lines;

    void add(const QString& account, const QString& centre, const Decimal& debit, const Decimal& credit)
    {
        lines.append(Record{{vouKey, payment.objectForKey(vouKey)},
                            {vouSequenceNo, qint64(lines.count() + 1)},
                            {vouAcctCode, account},
                            {vouCostCentre1, centre},
                            {vouCostCentre2, QString()},
                            {vouCostCentre3, QString()},
                            {vouDebit, debit},
                            {vouCredit, credit},
                            {vouDescription, QString()}});
    }
};

// A line's allocation in base units at the item's own rate.
Decimal appliedBase(const Record& line)
{
    // Example: vouAppAmt 100 plus vouAppAmtTax 10 at the line's rate 1.5 gives 165 in base units.
    return (line.decimal(vouAppAmt) + line.decimal(vouAppAmtTax)) * line.decimal(vouExchangeRate);
}

// The same sum in the item's own currency. Only its sign is used, to choose the side of a set-off
// line.
Decimal appliedAmount(const Record& line)
{
    return line.decimal(vouAppAmt) + line.decimal(vouAppAmtTax);
}

// The lines made for a gain or loss G (base currency).
Array build(const Record& payment, const Array& details, const RoleAccounts& roles, const Decimal& gainLoss)
{
    const Decimal zero;
    const Decimal in = payment.decimal(vouPaidAmtIn);
    const Decimal out = payment.decimal(vouPaidAmtOut);
    const Decimal charges = payment.decimal(vouBankCharges);
    const Decimal rate = payment.decimal(vouExchangeRate);
    const bool noMoney = in.isZero() && out.isZero();
    // Charges go on the money-in line of a receipt, and of any voucher with nothing paid out.
    // Example: a payment with In 100 and Out 0 takes them on In; a payment with both takes them on
    // Out through chargesOnOut.
    const bool chargesOnIn =
        !charges.isZero() && in > zero && (payment.text(vouType) == receiptNumbering || !(out > zero));
    const bool chargesOnOut = !charges.isZero() && out > zero && !chargesOnIn;
    const QString centre = payment.text(vouCostCentre1);
    const QString arap = payment.text(vouArapCode);
    const QString refNo = payment.text(vouRefNo);
    Posting posting{payment, {}};

    if (in > zero)
        posting.add(payment.text(vouCheckAcctIn), centre, in * rate - (chargesOnIn ? charges : zero), zero);
    // A loss is a negative G, posted as a debit of its size.
    if (gainLoss.isNegative())
        posting.add(roles.gainLoss, centre, -gainLoss, zero);
    if (charges > zero)
        posting.add(roles.bankCharges, centre, charges, zero);

    // Each distinct level-1 centre of the lines appears once, sorted, so the empty code comes
    // first.
    QStringList centres;
    for (const Value& item : details)
        if (!centres.contains(item.record().text(vouCostCentre1)))
            centres.append(item.record().text(vouCostCentre1));
    std::sort(centres.begin(), centres.end());
    // A line's share of its centre's debit or credit side; none when it does
    // not count there (without money each side takes its own sign only).
    const auto share = [&](const Record& line, bool debitSide) -> std::optional<Decimal> {
        // A set-off with no money uses only the line's sign. A negative applied amount counts on
        // the debit side, a positive one on the credit side, and a zero one on neither.
        if (noMoney) {
            const Decimal applied = appliedAmount(line);
            if (debitSide ? applied.isNegative() : applied > zero)
                return appliedBase(line);
            return std::nullopt;
        }
        // A line that isOwnNoteLine matches against the payment's reference counts its whole
        // amount negated, at its own rate, instead of its allocation.
        if (isOwnNoteLine(line, refNo))
            return -(line.decimal(VoucherKeys::vouAmt) * line.decimal(vouExchangeRate));
        return appliedBase(line);
    };
    // With money moving, share ignores the side, so both loops below get the same net per centre
    // and only one of them posts it. Example: centre A with lines of 80 and -30 at rate 1 sums to
    // 50, giving one credit of 50 and no debit.
    const auto centreSum = [&](const QString& costCentre, bool debitSide) {
        Decimal sum;
        for (const Value& item : details)
            if (item.record().text(vouCostCentre1) == costCentre)
                if (const std::optional<Decimal> part = share(item.record(), debitSide))
                    sum += *part;
        return sum;
    };
    // All debtor or creditor debits are added before any credits, keeping the fixed line order.
    for (const QString& costCentre : centres) {
        const Decimal sum = centreSum(costCentre, true);
        if (sum.isNegative())
            posting.add(arap, costCentre, -sum, zero);
    }
    for (const QString& costCentre : centres) {
        const Decimal sum = centreSum(costCentre, false);
        if (sum > zero)
            posting.add(arap, costCentre, zero, sum);
    }

    // Charges on the money-out line raise the credit. Example: Out 200 at rate 1.1 with charges 4
    // credits 224, and the charges debit above supplies the other 4.
    if (out > zero)
        posting.add(payment.text(vouCheckAcctOut), centre, zero,
                    out * rate + (chargesOnOut ? charges : zero));
    if (charges.isNegative())
        posting.add(roles.bankCharges, centre, zero, -charges);
    if (gainLoss > zero)
        posting.add(roles.gainLoss, centre, zero, gainLoss);
    return posting.lines;
}

// Debits minus credits: above zero means debits exceed credits.
Decimal imbalanceOf(const Array& lines)
{
    Decimal difference;
    for (const Value& item : lines)
        difference += item.record().decimal(vouDebit) - item.record().decimal(vouCredit);
    return difference;
}

QString missingRoleMessage(const QString& role)
{
    return platform::format(L("No account holds the role %@. Assign it under Special Accounts and save again."),
                            {role});
}

} // namespace

// 1. G from the model: the money at the payment's rate less the allocations
//    and the own note at the items' rates.
// 2. The lines for G; a rounding difference between the money and the
//    allocations moves into G, so the lines balance.
// 3. Refuse charges without money, and a needed role without its account.
std::optional<Array> postingLines(const Record& payment, const Array& lines, const RoleAccounts& roles,
                                  int fractionDigits, QString* error)
{
    // Fills the Money from the saved record, the same way the window builds it from its fields.
    Money money;
    money.received = payment.decimal(vouPaidAmtIn);
    money.paidOut = payment.decimal(vouPaidAmtOut);
    money.rate = payment.decimal(vouExchangeRate);
    money.paymentRefNo = payment.text(vouRefNo);
    money.sameCurrency = payment.text(vouCurrencyCode) == payment.text(vouCheckAcctCurr);
    Decimal gainLoss = totals(lines, money).gainLoss;
    Array posted = build(payment, lines, roles, gainLoss);
    const Decimal imbalance = imbalanceOf(posted);
    // The limit counts one line more than posted, leaving room for a gain or loss line that the
    // rebuild may add. A difference larger than the limit is left as it is.
    if (!imbalance.isZero() &&
        imbalance.abs() <= RoundingResidue::limit(fractionDigits, posted.count() + 1)) {
        // Adding the debit excess to G balances both ways. Example: debits ahead by 0.01 turn a
        // gain of 3.00 into a 3.01 credit, or a loss of -2.00 into a 1.99 debit.
        gainLoss += imbalance;
        posted = build(payment, lines, roles, gainLoss);
    }
    const Decimal charges = payment.decimal(vouBankCharges);
    // Charges need money on at least one side, whatever the lines hold.
    if (!charges.isZero() && !(money.received > Decimal()) && !(money.paidOut > Decimal())) {
        *error = L("Bank charges need money received or paid out.");
        return std::nullopt;
    }
    if (!charges.isZero() && roles.bankCharges.isEmpty()) {
        *error = missingRoleMessage(bankChargesRole);
        return std::nullopt;
    }
    // Checks G after the rounding step, so a G that comes only from rounding still needs a
    // gain/loss account.
    if (!gainLoss.isZero() && roles.gainLoss.isEmpty()) {
        *error = missingRoleMessage(AccountKeys::exchangeGainLossRole);
        return std::nullopt;
    }
    return posted;
}

Array paymentLinks(const Record& payment, const Array& lines)
{
    const QString refNo = payment.text(vouRefNo);
    Array links;
    for (const Value& item : lines) {
        const Record line = item.record();
        // Lines that apply nothing are skipped, except the payment's own note line, which is
        // always linked.
        if (!isOwnNoteLine(line, refNo) && line.decimal(vouAppAmt).isZero() &&
            line.decimal(vouAppAmtTax).isZero())
            continue;
        links.append(Record{{vouKey, payment.objectForKey(vouKey)},
                            {vouTransDate, payment.objectForKey(vouTransDate)},
                            {vouInvoiceKey, line.objectForKey(vouKey)},
                            {vouAppAmt, line.decimal(vouAppAmt)},
                            {vouAppAmtTax, line.decimal(vouAppAmtTax)}});
    }
    return links;
}

} // namespace PaymentPosting
