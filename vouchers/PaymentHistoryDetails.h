#pragma once

#include "vouchers/VoucherDetailsController.h"

// The table of the payment history sheet: the payments and receipts applied
// to the invoice shown (PaymentHistoryRows), kept current while the sheet is
// up by the payment links written and removed in any window. A double click
// opens the payment in its editor. Nothing here is edited.
class PaymentHistoryDetails : public VoucherDetailsController {
    Q_OBJECT

public:
    using VoucherDetailsController::VoucherDetailsController;

    // The base's, the applied amounts and dates formatted; then the link
    // notifications are observed.
    void awakeFromNib(platform::TableView* table, QLabel* noOfRowsText,
                      std::shared_ptr<const platform::NumberFormatter> amountFormatter) override;

    // The rows of the invoice, read with one statement.
    std::optional<Array> getVoucherDetailsForTransaction(const Record& invoice, QString* error) override;
    bool shouldEditTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;

    // Opens the selected row's payment in the payment editor.
    void handleDoubleClick();

    void handlePaymentLinkSavedNotification(const platform::Notification& notification);
    void handlePaymentLinkDeletedNotification(const platform::Notification& notification);

signals:
    // The rows could not be brought up to date: the reason to show.
    void readFailed(const QString& reason);

protected:
    // The rows are payments: no account of theirs is followed here.
    void handleAccountSavedNotification(const platform::Notification&) override {}

private:
    void rowsDidChange();
};
