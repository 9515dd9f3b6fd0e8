#pragma once

#include "vouchers/VoucherStore.h"

// The store's hooks for the receivable ("AR") and payable ("AP") journals:
// invoices, debit and credit notes and history items.
//   - Posting: InvoicePosting::postingLines at the currency's digits; lines
//     that miss the total by more than rounding are handed on as they are,
//     and the store refuses them as unbalanced.
//   - An invoice that payments were applied to is never deleted, nor a
//     member of a series whose later members have payments: inside the
//     delete, after the month lock, the invoice's row is locked (a payment
//     saved now waits for the delete, one saved before it is seen) and the
//     guard read again.
//   - A save that rewrites a series is refused while a later member of the
//     old series has payments.
class InvoiceJournal : public VoucherStore::Journal {
public:
    // `fractionDigits`: those the voucher's currency shows, the rounding the
    // posting may absorb.
    explicit InvoiceJournal(int fractionDigits = 2);

    // Delete refusals.
    enum DeleteCode { HasPayments = 12, LaterMembersHavePayments = 19 };
    // 0, HasPayments or LaterMembersHavePayments for the voucher, read on
    // `modeller`; std::nullopt with *error when the book could not be read.
    static std::optional<int> paymentGuard(const Record& voucher, RVDataModeller& modeller, QString* error);
    static QString deleteRefusalMessage(int code);
    // Payments on members of a series dated after the voucher (never the
    // voucher itself).
    static std::optional<qint64> laterPaymentCount(const QString& repeatKey, const Record& voucher,
                                                   RVDataModeller& modeller, QString* error);

    bool checkSave(const Record& voucher, const Array& details, const VoucherStore::Series* series,
                   RVDataModeller& modeller, QString* error) override;
    std::optional<Array> postingLines(const Record& savingVoucher, const Array& details,
                                      RVDataModeller& modeller, QString* error) override;
    bool deleteWithOwnRows(const Record& voucher, RVDataModeller& modeller,
                           PendingNotifications& notifications, const std::function<bool()>& deleteVoucher,
                           QString* error) override;

private:
    int fractionDigits_;
};
