#include "vouchers/CashPosting.h"

#include "book/VoucherKeys.h"
#include "datakit/Decimal.h"
#include "vouchers/RoundingResidue.h"

using namespace VoucherKeys;

namespace {

QString text(const Record& record, const QString& key)
{
    return record.objectForKey(key).toString();
}

Decimal decimal(const Record& record, const QString& key)
{
    return record.objectForKey(key).toDecimal();
}

} // namespace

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
    const QString journal = text(voucher, vouJournalType);
    const bool paidOut = journal == cashPaymentJournal;
    const Decimal rate = decimal(voucher, vouExchangeRate);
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
    const QString checking = text(voucher, checkingAccountKey(journal));
    const Decimal paid = decimal(voucher, paidAmountKey(journal)) * rate;
    if (!paidOut)
        add(checking, voucher.objectForKey(vouCostCentre1), QString(), paid, Decimal());
    qsizetype lastAmountLine = -1;
    for (const Value& item : amountLines) {
        const Record line = item.record();
        if (text(line, vouAcctCode).isEmpty())
            continue;
        const Decimal amount = decimal(line, vouAmount) * rate;
        lastAmountLine = lines.count();
        add(text(line, vouAcctCode), line.objectForKey(vouCostCentre1), line.objectForKey(vouDescription),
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
    const QString journal = text(voucher, vouJournalType);
    const bool paidOut = journal == cashPaymentJournal;
    const QString checking = text(voucher, checkingAccountKey(journal));
    // 1. The checking line sits where the posting put it.
    qsizetype checkingLine = -1;
    for (qsizetype index = 0; index < storedLines.count(); ++index) {
        if (text(storedLines.recordAt(index), vouAcctCode) != checking)
            continue;
        checkingLine = index;
        if (!paidOut)
            break;
    }
    // 2. Every other line in the voucher's currency.
    const Decimal rate = decimal(voucher, vouExchangeRate);
    const bool usableRate = !rate.isNaN() && !rate.isZero() && !rate.isNegative();
    Array lines;
    Decimal total;
    for (qsizetype index = 0; index < storedLines.count(); ++index) {
        if (index == checkingLine)
            continue;
        const Record stored = storedLines.recordAt(index);
        const Decimal posted = decimal(stored, paidOut ? vouDebit : vouCredit);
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
        const Decimal difference = decimal(voucher, paidAmountKey(journal)) - total;
        if (!difference.isZero() && !difference.isNaN()) {
            Record last = lines.recordAt(lines.count() - 1);
            last.setObject(decimal(last, vouAmount) + difference, vouAmount);
        }
    }
    return lines;
}
