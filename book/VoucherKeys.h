#pragma once

#include <QString>

// The tables of the voucher store and the keys of its records, which are the
// columns of those tables: a voucher header is a row of act_vouchers, a
// detail line a row of act_v_details.
namespace VoucherKeys {

inline const QString vouchersTable = QStringLiteral("act_vouchers");
inline const QString linesTable = QStringLiteral("act_v_details");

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

// --- Detail line (with vouKey, the cost centres and vouDescription) -------------
inline const QString vouSequenceNo = QStringLiteral("vouSequenceNo");
inline const QString vouAcctCode = QStringLiteral("vouAcctCode");
inline const QString vouDebit = QStringLiteral("vouDebit");
inline const QString vouCredit = QStringLiteral("vouCredit");

} // namespace VoucherKeys
