#pragma once

#include "book/VoucherKeys.h"

#include <QString>

// The notifications by which the voucher store tells open windows of its
// changes, and the keys of their payloads (all on the default notification
// centre, objects as QVariant::fromValue(record)):
//   voucherSaved        {oldObject: the stored row before the save (absent for
//                        a new voucher), newObject: the header as written}
//   voucherDetailSaved,
//   periodSaved         {vouYearMonth: the voucher's period, vouAcctCodes: the
//                        account codes of the lines before and after the save,
//                        or of the deleted lines}
//   voucherDeleted      the deleted voucher record
//   paymentLinkSaved,
//   paymentLinkDeleted  the act_payments row written or deleted
namespace VoucherNotifications {

inline const QString voucherSaved = QStringLiteral("VoucherSaved");
inline const QString voucherDetailSaved = QStringLiteral("VoucherDetailSaved");
inline const QString periodSaved = QStringLiteral("PeriodSaved");
inline const QString voucherDeleted = QStringLiteral("VoucherDeleted");
inline const QString paymentLinkSaved = QStringLiteral("PaymentLinkSaved");
inline const QString paymentLinkDeleted = QStringLiteral("PaymentLinkDeleted");

inline const QString oldObject = QStringLiteral("oldObject");
inline const QString newObject = QStringLiteral("newObject");
inline const QString& yearMonth = VoucherKeys::vouYearMonth;
inline const QString accountCodes = QStringLiteral("vouAcctCodes");

} // namespace VoucherNotifications
