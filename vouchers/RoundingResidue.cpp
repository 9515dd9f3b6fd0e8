/*
 * Settles the rounding residue of converted voucher lines: balance sums both posting sides over
 * all lines, takes what the chosen side lacks, and settle adds it to one line when it is within
 * limit, one last-digit unit per line.
 */
#include "vouchers/RoundingResidue.h"

#include "book/VoucherKeys.h"

namespace RoundingResidue {

Decimal limit(int fractionDigits, qsizetype lineCount)
{
    Decimal unit(1);
    for (int digit = 0; digit < fractionDigits; ++digit)
        unit = unit / Decimal(10);
    // E.g. 2 fraction digits and 3 lines: unit 0.01, limit 0.03.
    return unit * Decimal(qint64(lineCount));
}

bool settle(Record line, const QString& key, const Decimal& residue, const Decimal& limit)
{
    if (residue.isNaN() || residue.abs().compare(limit) > 0)
        return false;
    if (!residue.isZero())
        line.setObject(line.objectForKey(key).toDecimal() + residue, key);
    return true;
}

// A line whose amount is not a number makes the residue not a number: such
// lines never balance.
bool balance(const Array& lines, qsizetype target, const QString& side, int fractionDigits)
{
    Decimal onSide;
    Decimal otherSide;
    // Any side other than vouDebit is paired with vouDebit.
    const QString other = side == VoucherKeys::vouDebit ? VoucherKeys::vouCredit : VoucherKeys::vouDebit;
    for (const Value& line : lines) {
        onSide += line.record().objectForKey(side).toDecimal();
        otherSide += line.record().objectForKey(other).toDecimal();
    }
    const Decimal residue = otherSide - onSide;
    // With no target line, only an exact zero residue counts as balanced.
    if (target < 0)
        return residue.isZero();
    return settle(lines.recordAt(target), side, residue, limit(fractionDigits, lines.count()));
}

} // namespace RoundingResidue
