#pragma once

#include "book/VoucherNotifications.h"

#include <QString>

// The notifications by which account maintenance, the address sheet, the
// budget sheet and the cost-centre list tell open windows of their changes,
// and the keys of their payloads (default notification centre, objects as
// QVariant::fromValue(record) or a QVariantMap of records):
//   accountSaved                      {oldObject: the stored row (absent for an
//                                      insert), newObject: the saved record
//                                      (absent for a deletion)}
//   accountDeleted                    the deleted row (made and handled inside
//                                      one window only)
//   accountDeletedCloseAccountWindow  the deleted account's row as the hosting
//                                      window showed it
//   accountAddressSaved               the address record
//   budgetSaved                       {vouYearMonth: the month as "yyyymm",
//                                      vouAcctCodes: [the account code]}
//   costCentreSaved                   {oldObject, newObject} as far as present;
//                                      the code under "code" in each
namespace AccountNotifications {

inline const QString accountSaved = QStringLiteral("AccountSaved");
inline const QString accountDeleted = QStringLiteral("AccountDeleted");
inline const QString accountDeletedCloseAccountWindow = QStringLiteral("AccountDeletedCloseAccountWindow");
inline const QString accountAddressSaved = QStringLiteral("AccountAddressSaved");
inline const QString budgetSaved = QStringLiteral("BudgetSaved");
inline const QString costCentreSaved = QStringLiteral("CostCentreSaved");

// The payload keys of a change are those of the voucher notifications.
inline const QString& oldObject = VoucherNotifications::oldObject;
inline const QString& newObject = VoucherNotifications::newObject;

} // namespace AccountNotifications
