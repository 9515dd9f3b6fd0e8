#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

#include <optional>

// The posting of a payment or receipt and its links to the items it settles.
// Plain functions of records: no window, no book.
//
// The saving copy of a payment carries `vouPaidAmtIn` and `vouPaidAmtOut`
// (payment currency, each zero or above), `vouCheckAcctIn` and
// `vouCheckAcctOut`, `vouBankCharges` C (base currency: above zero a
// charge, below zero a refund), `vouExchangeRate` r, `vouArapCode`,
// `vouType` ("R" or "P"), `vouCostCentre1`, `vouRefNo` and the currencies;
// its lines are payment lines (PaymentAllocation).
namespace PaymentPosting {

// The accounts that hold the roles a posting may need; empty when none does.
struct RoleAccounts {
    QString bankCharges;
    QString gainLoss;
};

inline const QString bankChargesRole = QStringLiteral("BankChargesAcct");

// The posting lines in the base currency, sequence numbers from 1:
//   1. money received: the checking account in, debit In x r;
//   2. a loss: the gain/loss account, debit;
//   3. charges above zero: the bank-charges account, debit C;
//   4. per cost centre of the lines (in code order, the empty code first),
//      the debtor or creditor: with money moving one line for the net of the
//      centre's allocations at the items' rates (the own note counting its
//      whole amount against them), debit when below zero, credit when above;
//      without money (a set-off) a debit for the centre's negative
//      allocations and a credit for its positive ones;
//   5. money paid out: the checking account out, credit Out x r;
//   6. charges below zero: the bank-charges account, credit -C;
//   7. a gain: the gain/loss account, credit.
// The charges come off the money-in line of a receipt and onto the money-out
// line of a payment; when only the other side moves money, that side's line
// takes them. The gain or loss is what the money at the payment's rate
// leaves over the allocations at the items' rates, taken up to rounding
// (one unit of the base currency's last digit per line) so that the lines
// balance to the cent; a larger difference is left and the lines do not
// balance.
// std::nullopt with *error when the charges have no money line to come off
// or onto, or a line is needed for a role that no account holds.
std::optional<Array> postingLines(const Record& payment, const Array& lines, const RoleAccounts& roles,
                                  int fractionDigits, QString* error);

// The links of the payment: one per line that applies something and per own
// note line (zero amounts: it ties the note to the payment that made it),
// in the order of the lines: {vouKey, vouTransDate, vouInvoiceKey,
// vouAppAmt, vouAppAmtTax}.
Array paymentLinks(const Record& payment, const Array& lines);

} // namespace PaymentPosting
