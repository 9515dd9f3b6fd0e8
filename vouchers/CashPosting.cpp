/*
 * Converts between a cash voucher's amount lines in its own currency and the stored base-currency
 * debit and credit lines, in both directions. postingLines multiplies by the exchange rate, places
 * the checking line first for receipts and last for disbursements, and lets RoundingResidue settle
 * rounding on the last amount line. amountLines undoes this: it drops the checking line, divides
 * by the rate and puts any gap to the paid amount on the last line.
 */
#include "vouchers/CashPosting.h"

#include "book/VoucherKeys.h"
#include "datakit/Decimal.h"
#include "vouchers/RoundingResidue.h"

using namespace VoucherKeys;

// Any journal type other than the payment journal, a non-cash one included, maps to the In key;
// the two helpers below do the same.
QString CashPosting::checkingAccountKey(const QString& journalType)
{
    return journalType == cashPaymentJournal ? vouCheckAcctOut : vouCheckAcctIn;
}

QString CashPosting::chequeNoKey(const QString& journalType)
{
    return journalType == cashPaymentJournal ? vouChequeNoOut : vouChequeNoIn;
}

QString CashPosting::paidAmountKey(const QString& journalType)
{
    return journalType == cashPaymentJournal ? vouPaidAmtOut : vouPaidAmtIn;
}

bool CashPosting::isCashJournal(const QString& journalType)
{
    return journalType == cashPaymentJournal || journalType == cashReceiptJournal;
}

Array CashPosting::postingLines(const Record& voucher, const Array& amountLines, bool* withinRounding)
{
    const QString journal = voucher.text(vouJournalType);
    const bool paidOut = journal == cashPaymentJournal;
    const Decimal rate = voucher.objectForKey(vouExchangeRate).toDecimal();
    Array lines;
    const auto add = [&](const QString& account, const Value& costCentre, const Value& description,
                         const Decimal& debit, const Decimal& credit) {
        lines.append(Record{{vouKey, voucher.objectForKey(vouKey)},
                            {vouSequenceNo, qint64(lines.count() + 1)},
                            {vouAcctCode, account},
                            {vouCostCentre1, costCentre},
                            {vouCostCentre2, QString()},
                            {vouCostCentre3, QString()},
                            {vouDebit, debit},
                            {vouCredit, credit},
                            {vouDescription, description}});
    };
    const QString checking = voucher.text(checkingAccountKey(journal));
    const Decimal paid = voucher.objectForKey(paidAmountKey(journal)).toDecimal() * rate;
    // A receipt's checking debit comes first and so gets sequence number 1; e.g. received 100 at
    // rate 1.5 gives a debit of 150.
    if (!paidOut)
        add(checking, voucher.objectForKey(vouCostCentre1), QString(), paid, Decimal());
    qsizetype lastAmountLine = -1;
    for (const Value& item : amountLines) {
        const Record line = item.record();
        // A line with no account is skipped, so its amount posts nowhere.
        if (line.text(vouAcctCode).isEmpty())
            continue;
        const Decimal amount = line.objectForKey(vouAmount).toDecimal() * rate;
        // The index of the last amount line added, or -1 when none had an account; for a receipt
        // it is at least 1, since the checking line comes first.
        lastAmountLine = lines.count();
        add(line.text(vouAcctCode), line.objectForKey(vouCostCentre1), line.objectForKey(vouDescription),
            paidOut ? amount : Decimal(), paidOut ? Decimal() : amount);
    }
    if (paidOut)
        add(checking, voucher.objectForKey(vouCostCentre1), QString(), Decimal(), paid);
    // The residue of rounding goes to the last amount line.
    const bool balanced = RoundingResidue::balance(lines, lastAmountLine, paidOut ? vouDebit : vouCredit,
                                                   Decimal::roundingScale().value_or(2));
    if (withinRounding)
        *withinRounding = balanced;
    return lines;
}

Array CashPosting::amountLines(const Record& voucher, const Array& storedLines)
{
    const QString journal = voucher.text(vouJournalType);
    const bool paidOut = journal == cashPaymentJournal;
    const QString checking = voucher.text(checkingAccountKey(journal));
    // 1. The checking line sits where the posting put it.
    qsizetype checkingLine = -1;
    for (qsizetype index = 0; index < storedLines.count(); ++index) {
        if (storedLines.recordAt(index).text(vouAcctCode) != checking)
            continue;
        checkingLine = index;
        // A receipt keeps the first match, as its checking line was posted first; a disbursement
        // keeps scanning so the last match wins.
        if (!paidOut)
            break;
    }
    // 2. Every other line in the voucher's currency.
    const Decimal rate = voucher.objectForKey(vouExchangeRate).toDecimal();
    const bool usableRate = !rate.isNaN() && !rate.isZero() && !rate.isNegative();
    Array lines;
    Decimal total;
    for (qsizetype index = 0; index < storedLines.count(); ++index) {
        if (index == checkingLine)
            continue;
        const Record stored = storedLines.recordAt(index);
        const Decimal posted = stored.objectForKey(paidOut ? vouDebit : vouCredit).toDecimal();
        // Example: a disbursement at rate 1.5 with debits 90 and 60 yields amounts 60 and 40.
        const Decimal amount = usableRate ? posted / rate : posted;
        total += amount;
        Record line;
        for (const QString& key : {vouKey, vouCostCentre1, vouCostCentre2, vouCostCentre3, vouAcctCode,
                                   vouDescription, vouSequenceNo, vouAcctTitle})
            line.setObject(stored.objectForKey(key), key);
        line.setObject(amount, vouAmount);
        lines.append(line);
    }
    // 3. The last line takes what the amounts lack of the voucher's amount.
    if (!lines.isEmpty()) {
        // E.g. paid 100 with three amounts of 33.33 totals 99.99, so the last line becomes 33.34;
        // a NaN difference is left alone.
        const Decimal difference = voucher.objectForKey(paidAmountKey(journal)).toDecimal() - total;
        if (!difference.isZero() && !difference.isNaN()) {
            Record last = lines.recordAt(lines.count() - 1);
            last.setObject(last.objectForKey(vouAmount).toDecimal() + difference, vouAmount);
        }
    }
    return lines;
}
