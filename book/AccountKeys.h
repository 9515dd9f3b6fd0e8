#pragma once

#include <QString>
#include <QStringList>

// The account tables and the keys of their records, which are their columns:
// an account is a row of act_accounts, its address a row of act_address, a
// role a row of act_acctrole. The book stores the English words below; windows
// show them through the localisation table.
namespace AccountKeys {

inline const QString accountsTable = QStringLiteral("act_accounts");
inline const QString addressTable = QStringLiteral("act_address");
inline const QString rolesTable = QStringLiteral("act_acctrole");

// --- Account --------------------------------------------------------------------
inline const QString acctKey = QStringLiteral("acctKey");
inline const QString acctCode = QStringLiteral("acctCode");
inline const QString acctTitle = QStringLiteral("acctTitle");
inline const QString acctParent = QStringLiteral("acctParent");
inline const QString acctGroup = QStringLiteral("acctGroup");
inline const QString acctDebitCredit = QStringLiteral("acctDebitCredit");
inline const QString acctHeaderDetail = QStringLiteral("acctHeaderDetail");
inline const QString acctDebtorCreditor = QStringLiteral("acctDebtorCreditor");
inline const QString acctRole = QStringLiteral("acctRole");
inline const QString acctCreditPeriod = QStringLiteral("acctCreditPeriod");
inline const QString acctBankAcctNo = QStringLiteral("acctBankAcctNo");

// The columns account maintenance writes; every other column of a stored
// account keeps its value through a save.
inline const QStringList maintainedColumns{acctKey,          acctCode,           acctTitle,
                                           acctParent,       acctGroup,          acctDebitCredit,
                                           acctHeaderDetail, acctDebtorCreditor, acctRole};

// The parent code of a top-level account: the root of the chart.
inline const QString chartRoot = QStringLiteral("Chart of Accounts");

// --- Stored words -----------------------------------------------------------------
inline const QString debit = QStringLiteral("Debit");
inline const QString credit = QStringLiteral("Credit");
inline const QString header = QStringLiteral("Header");
inline const QString detail = QStringLiteral("Detail");
inline const QString debtor = QStringLiteral("Debtor");
inline const QString creditor = QStringLiteral("Creditor");
// The groups in the order the group menus list them.
inline const QStringList groups{QStringLiteral("Assets"), QStringLiteral("Liabilities"), QStringLiteral("Equity"),
                                QStringLiteral("Profit and Loss")};
// The role a clone keeps: several accounts may hold it.
inline const QString checkingAccountRole = QStringLiteral("CheckingAcct");
// The role of the account that takes the exchange gains and losses of payments.
inline const QString exchangeGainLossRole = QStringLiteral("ExchangeGainLossAcct");

// --- Role ---------------------------------------------------------------------------
inline const QString roleCode = QStringLiteral("code");
inline const QString roleDescription = QStringLiteral("description");

// --- Address ------------------------------------------------------------------------
inline const QString acctAddressLine1 = QStringLiteral("acctAddressLine1");
inline const QString acctAddressLine2 = QStringLiteral("acctAddressLine2");
inline const QString acctAddressLine3 = QStringLiteral("acctAddressLine3");
inline const QString acctAddressLine4 = QStringLiteral("acctAddressLine4");
inline const QString acctAddressPostal = QStringLiteral("acctAddressPostal");
inline const QString acctAddressCountry = QStringLiteral("acctAddressCountry");

} // namespace AccountKeys
