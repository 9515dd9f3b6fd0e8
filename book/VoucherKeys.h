#pragma once

#include <QString>

// The tables of the voucher store and the keys of its records, which are the
// columns of those tables: a voucher header is a row of act_vouchers, a
// detail line a row of act_v_details, a payment's link to an invoice a row of
// act_payments. With them the words the store keeps in its type columns.
namespace VoucherKeys {

inline const QString vouchersTable = QStringLiteral("act_vouchers");
inline const QString linesTable = QStringLiteral("act_v_details");
inline const QString paymentsTable = QStringLiteral("act_payments");

// --- Header --------------------------------------------------------------------
inline const QString vouKey = QStringLiteral("vouKey");
inline const QString vouJournalType = QStringLiteral("vouJournalType");
inline const QString vouType = QStringLiteral("vouType");
inline const QString vouYear = QStringLiteral("vouYear");
inline const QString vouMonth = QStringLiteral("vouMonth");
inline const QString vouYearMonth = QStringLiteral("vouYearMonth");
inline const QString vouRunningNo = QStringLiteral("vouRunningNo");
inline const QString vouRefNo = QStringLiteral("vouRefNo");
inline const QString vouTransDate = QStringLiteral("vouTransDate");
inline const QString vouStatus = QStringLiteral("vouStatus");
inline const QString vouDescription = QStringLiteral("vouDescription");
inline const QString vouCurrencyCode = QStringLiteral("vouCurrencyCode");
inline const QString vouExchangeRate = QStringLiteral("vouExchangeRate");
inline const QString vouCostCentre1 = QStringLiteral("vouCostCentre1");
inline const QString vouCostCentre2 = QStringLiteral("vouCostCentre2");
inline const QString vouCostCentre3 = QStringLiteral("vouCostCentre3");
inline const QString vouIdCreate = QStringLiteral("vouIdCreate");
inline const QString vouDateCreate = QStringLiteral("vouDateCreate");
inline const QString vouIdUpdate = QStringLiteral("vouIdUpdate");
inline const QString vouDateUpdate = QStringLiteral("vouDateUpdate");
inline const QString vouRepeatKey = QStringLiteral("vouRepeatKey");
inline const QString vouRepeatRules = QStringLiteral("vouRepeatRules");
// Invoices and payments: the debtor or creditor, the invoice's numbers and
// amounts (an "AP" invoice stores them negated), the cheque accounts,
// cheque numbers and amounts paid in and out, the cheque account's currency
// and the bank charges of a payment.
inline const QString vouPayorPayee = QStringLiteral("vouPayorPayee");
inline const QString vouArapCode = QStringLiteral("vouArapCode");
inline const QString vouInvoiceType = QStringLiteral("vouInvoiceType");
inline const QString vouInvoiceNo = QStringLiteral("vouInvoiceNo");
inline const QString vouYourRefNo = QStringLiteral("vouYourRefNo");
inline const QString vouAmt = QStringLiteral("vouAmt");
inline const QString vouAmtTax = QStringLiteral("vouAmtTax");
inline const QString vouCheckAcctIn = QStringLiteral("vouCheckAcctIn");
inline const QString vouChequeNoIn = QStringLiteral("vouChequeNoIn");
inline const QString vouPaidAmtIn = QStringLiteral("vouPaidAmtIn");
inline const QString vouCheckAcctOut = QStringLiteral("vouCheckAcctOut");
inline const QString vouChequeNoOut = QStringLiteral("vouChequeNoOut");
inline const QString vouPaidAmtOut = QStringLiteral("vouPaidAmtOut");
inline const QString vouChequeNo = QStringLiteral("vouChequeNo");
inline const QString vouCheckAcctCurr = QStringLiteral("vouCheckAcctCurr");
inline const QString vouBankCharges = QStringLiteral("vouBankCharges");

// --- Detail line (with vouKey, the cost centres and vouDescription) -------------
inline const QString vouSequenceNo = QStringLiteral("vouSequenceNo");
inline const QString vouAcctCode = QStringLiteral("vouAcctCode");
inline const QString vouDebit = QStringLiteral("vouDebit");
inline const QString vouCredit = QStringLiteral("vouCredit");
// An editing line (never stored) carries its amount in the voucher's currency
// and its account's title.
inline const QString vouAmount = QStringLiteral("vouAmount");
inline const QString vouAcctTitle = QStringLiteral("vouAcctTitle");
// An invoice line of a payment (never stored) carries what the invoice still
// has due, before tax and of tax.
inline const QString vouAmtDue = QStringLiteral("vouAmtDue");
inline const QString vouAmtTaxDue = QStringLiteral("vouAmtTaxDue");

// --- Payment link (with vouKey, the payment's, and vouTransDate) ----------------
inline const QString vouInvoiceKey = QStringLiteral("vouInvoiceKey");
inline const QString vouAppAmt = QStringLiteral("vouAppAmt");
inline const QString vouAppAmtTax = QStringLiteral("vouAppAmtTax");

// --- Journals (vouJournalType) -------------------------------------------------
inline const QString generalJournal = QStringLiteral("GE");
inline const QString cashPaymentJournal = QStringLiteral("CP");
inline const QString cashReceiptJournal = QStringLiteral("CR");
inline const QString payableJournal = QStringLiteral("AP");
inline const QString receivableJournal = QStringLiteral("AR");
inline const QString paymentJournal = QStringLiteral("PA");

// --- Invoice types (vouInvoiceType; empty for an invoice) ----------------------
inline const QString debitNote = QStringLiteral("DN");
inline const QString creditNote = QStringLiteral("CN");
inline const QString historyItem = QStringLiteral("HS");

// --- Numbering types (vouType) and status ---------------------------------------
// Vouchers of the general numbering (and the system vouchers of period
// closing); a payment received and a payment made.
inline const QString generalNumbering = QStringLiteral("G");
inline const QString receiptNumbering = QStringLiteral("R");
inline const QString paymentNumbering = QStringLiteral("P");
// The status of a voucher a user saves: "Created" until it is stored once,
// then "Modified".
inline const QString statusCreated = QStringLiteral("Created");
inline const QString statusModified = QStringLiteral("Modified");

// --- Repeat rules (the record archived in vouRepeatRules) ----------------------
inline const QString ruleFreq = QStringLiteral("Freq");
inline const QString ruleInterval = QStringLiteral("Interval");
inline const QString ruleCount = QStringLiteral("Count");
inline const QString rulePosition = QStringLiteral("Position");
// While a series is edited: the series key and the date the voucher had
// when it was read, never stored.
inline const QString oldVouRepeatKey = QStringLiteral("oldVouRepeatKey");
inline const QString oldVouTransDate = QStringLiteral("oldVouTransDate");

} // namespace VoucherKeys
