#pragma once

#include "vouchers/VoucherStore.h"

// The store's hooks for the payments journal ("PA"): a receipt or payment
// with its posting lines (PaymentPosting), its links to the items it
// settles (act_payments) and the note it made of its over-payment.
//   - Save: after the month lock the items linked are locked and checked
//     (AppliedItems); the posting reads the accounts of the bank-charges and
//     gain/loss roles; the note is numbered in the invoice journals and
//     named after the payment's reference number, and must fit its columns
//     before anything is written. After the payment's header and lines its
//     old links are replaced by the new ones and the note is inserted, or
//     updated where it changed. Queued after the payment's notifications:
//     the note's "VoucherSaved", "PaymentLinkDeleted" for each old link, then
//     "PaymentLinkSaved" for each new one.
//   - Delete: after the month lock the payment's items are locked before its
//     notes are read, so that a payment applying a note now waits and one
//     that did is seen: such a note refuses the delete. Then the notes, the
//     links and the payment with its lines go; queued after the payment's
//     "VoucherDeleted" (and period notifications): "VoucherDeleted" of each
//     note, then "PaymentLinkDeleted" of each link that did not tie a note.
class PaymentJournal : public VoucherStore::Journal {
public:
    // The notes made by the payment: its links' items that are notes named
    // after its stored reference number.
    static std::optional<Array> notesOfPayment(const Record& payment, RVDataModeller& modeller,
                                               QString* error);
    // Whether another payment's link names one of the notes.
    static std::optional<bool> notesAppliedElsewhere(const Record& payment, const Array& notes,
                                                     RVDataModeller& modeller, QString* error);
    static QString noteHasPaymentsMessage();

    bool checkSave(const Record& voucher, const Array& details, const VoucherStore::Series* series,
                   RVDataModeller& modeller, QString* error) override;
    // std::nullopt with *error when the roles' accounts cannot be read or a
    // line needs a role no account holds.
    std::optional<Array> postingLines(const Record& savingVoucher, const Array& details,
                                      RVDataModeller& modeller, QString* error) override;
    bool saveWithOwnRows(const Record& savingVoucher, const Array& details, RVDataModeller& modeller,
                         PendingNotifications& notifications, const std::function<bool()>& writeVoucher,
                         QString* error) override;
    bool deleteWithOwnRows(const Record& voucher, RVDataModeller& modeller,
                           PendingNotifications& notifications, const std::function<bool()>& deleteVoucher,
                           QString* error) override;
    // A note made in the window is not stored yet: it takes a new key too.
    void renewKeys(Array& details) override;
};
