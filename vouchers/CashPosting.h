#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

#include <optional>

// The posting of a cash voucher ("CP" disbursement, "CR" receipt) and its
// reverse. A cash voucher holds the amount paid out of or received into a
// checking account (`vouPaidAmtOut` / `vouPaidAmtIn`, in the voucher's
// currency) and amount lines (`vouAmount`, same currency); the book holds
// debit and credit lines in the base currency, balanced on the checking
// account.
class CashPosting {
public:
    // The keys of the voucher's direction.
    static QString checkingAccountKey(const QString& journalType);
    static QString chequeNoKey(const QString& journalType);
    static QString paidAmountKey(const QString& journalType);
    static bool isCashJournal(const QString& journalType);

    // The lines to store (sequence numbers from 1 in the order made):
    //   1. "CR": the checking line, debit = received amount x rate;
    //   2. each amount line with an account: "CP" debit, "CR" credit =
    //      amount x rate (each product rounded as all decimal arithmetic);
    //   3. "CP": the checking line, credit = paid amount x rate;
    //   4. the checking line takes the voucher's cost centre and no
    //      description; the cost centres 2 and 3 are empty;
    //   5. the rounding residue goes to the last amount line, so the lines
    //      balance exactly.
    // A residue larger than rounding can make (one unit of the last fraction
    // digit per line) means the amount and its lines differ: it is left
    // where it is, the lines do not balance (and the store refuses them),
    // and *withinRounding (when given) is false.
    static Array postingLines(const Record& voucher, const Array& amountLines, bool* withinRounding = nullptr);

    // The amount lines of stored lines: the checking line (the first stored
    // line on the checking account of a receipt, the last of a disbursement)
    // is left out; every other line's amount is its debit ("CP") or credit
    // ("CR") divided by the rate, and the last line takes what the amounts
    // lack of the voucher's amount. A rate not above zero leaves the amounts
    // as stored.
    static Array amountLines(const Record& voucher, const Array& storedLines);
};
