#pragma once

#include "datakit/Decimal.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

// Converting a voucher at its rate rounds every line on its own, so the
// converted lines can miss the converted total by a little: the residue.
// Rounding leaves at most one unit of the last fraction digit per line; a
// residue within that goes onto the last amount line, so the lines add up
// exactly. A larger residue, or one that is not a number, is no rounding: the
// lines and the total differ, and they are left so for the user or the store
// to see.
namespace RoundingResidue {

// The most rounding leaves over `lineCount` lines: one unit of the last of
// `fractionDigits` fraction digits per line.
Decimal limit(int fractionDigits, qsizetype lineCount);

// Adds `residue` to the amount under `key` of `line` when it is rounding:
// a number no further from zero than `limit` (zero changes nothing). Returns
// whether it was; a larger residue leaves the line as it was.
bool settle(Record line, const QString& key, const Decimal& residue, const Decimal& limit);

// Balances posting lines: what the `side` (vouDebit or vouCredit) of the
// lines lacks of the other side goes onto that side of the line at `target`,
// when it is rounding over all the lines. Without a target (-1) only lines
// that balance already are balanced. Returns whether the lines balance.
bool balance(const Array& lines, qsizetype target, const QString& side, int fractionDigits);

} // namespace RoundingResidue
