#pragma once

#include <QString>

// The company record: the one row of act_company, keyed "MAIN", and the keys
// of its record, which are the table's columns.
namespace CompanyKeys {

inline const QString companyTable = QStringLiteral("act_company");
// The `comCode` of the company row.
inline const QString companyCode = QStringLiteral("MAIN");

inline const QString comCode = QStringLiteral("comCode");
inline const QString comName = QStringLiteral("comName");
inline const QString comAddressLine1 = QStringLiteral("comAddressLine1");
inline const QString comAddressLine2 = QStringLiteral("comAddressLine2");
inline const QString comAddressLine3 = QStringLiteral("comAddressLine3");
inline const QString comAddressLine4 = QStringLiteral("comAddressLine4");
inline const QString comAddressCountry = QStringLiteral("comAddressCountry");
inline const QString comAddressPostal = QStringLiteral("comAddressPostal");
inline const QString comEmail = QStringLiteral("comEmail");
inline const QString comTaxReg = QStringLiteral("comTaxReg");
// The tax rate in per cent.
inline const QString comTaxPercent = QStringLiteral("comTaxPercent");
// The base currency's code.
inline const QString comLocalCurrency = QStringLiteral("comLocalCurrency");
// The first financial year and its first month; the month that closes a year.
inline const QString comFYStartYear = QStringLiteral("comFYStartYear");
inline const QString comFYStartMonth = QStringLiteral("comFYStartMonth");
inline const QString comFYClosingMonth = QStringLiteral("comFYClosingMonth");
// The logo as PNG bytes.
inline const QString comImage = QStringLiteral("comImage");

} // namespace CompanyKeys
