#pragma once

#include "datakit/Decimal.h"
#include "datakit/RVDataModeller.h"

#include <QString>

// The items a payment or receipt applies amounts to, as the book holds them
// while the payment is saved.
//
// A payment's lines show its items (invoices, notes, cash vouchers) with the
// party, currency and dues read when its window opened. Meanwhile another
// user may pay an item, change it or delete it. So the save, inside its
// transaction and after its month lock, locks the stored items it links to
// (in key order, VoucherNumbering::lockVouchers) and reads them again with
// what every other payment applied to them; a payment saving at the same
// time waits for those locks and then sees this one's links. The save is
// refused, with nothing written, when an item
//   - is gone: deleted meanwhile;
//   - no longer has the journal, party (debtor, creditor or checking
//     account) or currency its line shows;
//   - is due less than the line applies, amount or tax (PaymentAllocation::
//     exceedsDue), the payment's own earlier links not counted, as a saved
//     payment replaces them.
// The note a payment makes of its over-payment is no item yet and is left
// alone: it carries what the user chose to pay beyond the dues.
class AppliedItems {
public:
    // True when the payment's lines may be saved as they are; false with
    // *error naming the first item that refuses it, or the reason the items
    // could not be read.
    static bool lockAndCheck(const Record& payment, const Array& lines, RVDataModeller& modeller,
                             QString* error);

    static QString deletedMessage(const QString& refNo);
    static QString movedMessage(const QString& refNo);
    // The dues as the payment window shows amounts ("0.00", "(200.00)").
    static QString changedDueMessage(const QString& refNo, const Decimal& due, const Decimal& taxDue);
};
