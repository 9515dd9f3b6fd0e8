#pragma once

#include "datakit/RVDataModeller.h"
#include "vouchers/VoucherDetailsController.h"

#include <QDate>

#include <optional>

class PaymentRecordController;

// The lines of a payment or receipt: the open items of its debtor or
// creditor in its currency, each with what is still due and what this
// payment applies (PaymentAllocation). The user ticks a line or types the
// amounts applied and may change its cost centre; nothing else of an item is
// edited here, and no line is added or removed by hand.
//
// A new payment lists the open items; a stored one exactly the items it
// settled, with the dues as they stood before it (later payments do not
// change them).
class PaymentDetailsController : public VoucherDetailsController {
    Q_OBJECT

public:
    PaymentDetailsController(PaymentRecordController* editor, QObject* parent = nullptr);

    // The lines of the payment: for a new one the open items of its
    // `vouArapCode` and `vouCurrencyCode` (only the invoice of its
    // `invoiceDetails` when it has that key); for a stored one the items of
    // its links.
    std::optional<Array> getVoucherDetailsForTransaction(const Record& voucher, QString* error) override;

    // The open items of an account in a currency: its invoices, notes and
    // history items ("AR", "AP", "KE" by `vouArapCode`) and the cash and
    // payment vouchers of a checking account (by `vouCheckAcctIn` or
    // `vouCheckAcctOut`), dated not after `date` when given, only the voucher
    // `key` when given; ordered by date, then key. An item is open while its
    // amount or tax less what its links applied, rounded to
    // `fractionDigits`, is not zero; the dues of all items are read with one
    // grouped query.
    static std::optional<Array> getOutstandingVoucherDetailsOfAcct(const QString& accountCode,
                                                                   const QString& currencyCode,
                                                                   const std::optional<QDate>& date,
                                                                   const QString& key, int fractionDigits,
                                                                   RVDataModeller& modeller, QString* error);
    // The lines of a stored payment: the item of each of its links (an item
    // gone gives none) applying the link's amounts, due what the item's
    // links from payments keyed before this one left.
    static std::optional<Array> getStoredPaymentDetails(const Record& payment, RVDataModeller& modeller,
                                                        QString* error);

    // The act_payments rows of a payment, by date, then invoice key; and
    // those naming an invoice, by date, then payment key.
    static std::optional<Array> getInvoicesOfPaymentVoucher(const QString& paymentKey, RVDataModeller& modeller,
                                                            QString* error);
    static std::optional<Array> getPaymentsOfInvoiceVoucher(const QString& invoiceKey, RVDataModeller& modeller,
                                                            QString* error);

    // The tick of a row with the unallocated amount last shown.
    void setAppliedAmountsForRow(int row);
    // Appends a line (the over-payment note) and shows it.
    void appendDetail(const Record& line);

    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    void setObjectValue(platform::TableView* tableView, const Value& value, const QString& identifier,
                        int row) override;
    bool shouldEditTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    // The lines are the open items: Tab into an empty table starts none.
    bool tableViewAddFirstRow(platform::TableView*) override { return false; }

public slots:
    // Opens the item of the selected row in the editor of its journal; a
    // click on the check box opens nothing.
    void handleDoubleClick();

protected:
    // Payment lines are items of other vouchers: they do not follow account
    // changes.
    void handleAccountSavedNotification(const platform::Notification&) override {}

private:
    PaymentRecordController* paymentEditor() const;
};
