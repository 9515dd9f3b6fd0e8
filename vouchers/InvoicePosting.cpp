/*
 * Turns an invoice header and its editing lines into balanced base-currency posting lines, and
 * turns stored lines back into editing lines in the voucher's currency. Both directions pass the
 * conversion residue to RoundingResidue. postingLines asks it to balance the last amount line and
 * returns std::nullopt when that fails. editingLines settles the gap to shownTotal within a limit
 * set by the fraction digits and the stored line count. Every stored line is built by postingLine,
 * so each one carries the header's key and a sequence number.
 */
#include "vouchers/InvoicePosting.h"

#include "book/VoucherKeys.h"
#include "vouchers/RoundingResidue.h"

using namespace VoucherKeys;

namespace InvoicePosting {

namespace {

// The callers pass lines.count() + 1 as the sequence, so sequences start at 1 and follow append
// order. Only the first cost centre is filled; the second and third are stored as empty texts.
Record postingLine(const Record& header, qsizetype sequence, const QString& account, const Value& costCentre,
                   const QString& description, const Decimal& debit, const Decimal& credit)
{
    return Record{
        {vouKey, header.objectForKey(vouKey)},   {vouSequenceNo, qint64(sequence)},
        {vouAcctCode, account},                  {vouCostCentre1, costCentre.text()},
        {vouCostCentre2, QString()},             {vouCostCentre3, QString()},
        {vouDescription, description},           {vouDebit, debit},
        {vouCredit, credit},
    };
}

} // namespace

Decimal shownTotal(const Record& header)
{
    // Only "AP" and "AR" give a total; any other journal type falls through to a default Decimal.
    const QString journal = header.text(vouJournalType);
    const Decimal sum = header.decimal(vouAmt) + header.decimal(vouAmtTax);
    // An "AP" header stores amount and tax negated, so negating the sum shows a positive figure:
    // vouAmt -100 and vouAmtTax -7 give 107.
    if (journal == payableJournal)
        return -sum;
    return journal == receivableJournal ? sum : Decimal();
}

// 1. A history item posts nothing.
// 2. "AR": the debtor debit of the total first.
// 3. Each amount line with an account, in order: a debit ("AP") or a credit.
// 4. "AP": the creditor credit of the total last.
// 5. The residue of the conversion goes onto the last amount line, when it is
//    rounding; a larger one means the lines do not make the total.
std::optional<Array> postingLines(const Record& header, const Array& editingLines, int fractionDigits)
{
    Array lines;
    // A history item returns an empty array rather than std::nullopt, so the caller stores no
    // lines and refuses nothing.
    if (header.text(vouInvoiceType) == historyItem)
        return lines;
    const QString journal = header.text(vouJournalType);
    const bool isPayable = journal == payableJournal;
    const Decimal rate = header.objectForKey(vouExchangeRate).toDecimal();
    const Value centre = header.objectForKey(vouCostCentre1);
    const QString arap = header.text(vouArapCode);
    // The header total is converted to base units: 100 plus tax 7 at rate 1.5 gives 160.5. For
    // "AP" both parts are negative, so this total is negative and the creditor credit below
    // negates it.
    const Decimal total = (header.decimal(vouAmt) + header.decimal(vouAmtTax)) * rate;
    if (!isPayable)
        lines.append(postingLine(header, lines.count() + 1, arap, centre, QString(), total, Decimal()));
    qsizetype lastAmountLine = -1;
    for (const Value& item : editingLines) {
        const Record line = item.record();
        const QString account = line.text(vouAcctCode);
        if (account.isEmpty())
            continue;
        const Decimal amount = line.decimal(vouAmount) * rate;
        // Records the array index, not the 1-based sequence, of the amount line about to be
        // appended; the residue is balanced onto this line.
        lastAmountLine = lines.count();
        lines.append(postingLine(header, lines.count() + 1, account, line.objectForKey(vouCostCentre1),
                                 line.text(vouDescription), isPayable ? amount : Decimal(),
                                 isPayable ? Decimal() : amount));
    }
    if (isPayable)
        lines.append(postingLine(header, lines.count() + 1, arap, centre, QString(), Decimal(), -total));
    // With no amount line nothing can take the residue, so the lines go back without a balance
    // check.
    if (lastAmountLine < 0)
        return lines;
    // The residue goes onto the amount column of the last amount line: debit for "AP", credit for
    // "AR". When balance refuses (a gap larger than rounding at fractionDigits), the caller gets
    // std::nullopt.
    if (!RoundingResidue::balance(lines, lastAmountLine, isPayable ? vouDebit : vouCredit, fractionDigits))
        return std::nullopt;
    return lines;
}

// 1. Leave out the debtor or creditor line where the posting put it.
// 2. Each other line: its share in the voucher's currency.
// 3. A rounding residue onto the last line.
Array editingLines(const Record& header, const Array& storedLines, int fractionDigits)
{
    const QString journal = header.text(vouJournalType);
    const QString arap = header.text(vouArapCode);
    qsizetype arapLine = -1;
    for (qsizetype index = 0; index < storedLines.count(); ++index) {
        if (storedLines.recordAt(index).text(vouAcctCode) != arap)
            continue;
        // On "AR" the first line on the debtor code is kept; on "AP" every match overwrites the
        // index, so the last line on the creditor code is the one skipped.
        if (arapLine < 0 || journal == payableJournal)
            arapLine = index;
    }
    const Decimal rate = header.objectForKey(vouExchangeRate).toDecimal();
    // A NaN, zero or negative rate leaves every amount in base units instead of dividing by it.
    const bool divides = !rate.isNaN() && !rate.isNegative() && !rate.isZero();
    Array lines;
    Decimal sum;
    for (qsizetype index = 0; index < storedLines.count(); ++index) {
        // The skip applies only to "AP" and "AR". For any other journal every line is kept, and
        // its amount below is zero.
        if (index == arapLine && (journal == payableJournal || journal == receivableJournal))
            continue;
        const Record stored = storedLines.recordAt(index);
        // An "AP" amount line was posted as a debit and an "AR" line as a credit, so each journal
        // reads back the column it wrote.
        Decimal amount = journal == payableJournal      ? stored.decimal(vouDebit)
                         : journal == receivableJournal ? stored.decimal(vouCredit)
                                                        : Decimal();
        if (divides)
            amount = amount / rate;
        Record line;
        for (const QString& key : {vouKey, vouCostCentre1, vouCostCentre2, vouCostCentre3, vouAcctCode,
                                   vouDescription, vouSequenceNo, vouAcctTitle})
            if (stored.contains(key))
                line.setObject(stored.objectForKey(key), key);
        line.setObject(amount, vouAmount);
        sum += amount;
        lines.append(line);
    }
    if (lines.isEmpty())
        return lines;
    // Only the last line absorbs the gap between shownTotal and the converted sum. For example, a
    // total of 107 over lines summing 106.99 moves 0.01 onto it when the limit allows.
    RoundingResidue::settle(lines.recordAt(lines.count() - 1), vouAmount, shownTotal(header) - sum,
                            RoundingResidue::limit(fractionDigits, storedLines.count()));
    return lines;
}

Decimal taxForAmount(const Decimal& amount, const Decimal& percent)
{
    // A NaN on either side yields a default Decimal rather than carrying NaN into the tax figure.
    if (percent.isNaN() || amount.isNaN())
        return Decimal();
    return amount * percent / Decimal(100);
}

} // namespace InvoicePosting
