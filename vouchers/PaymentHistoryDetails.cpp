/*
 * Keeps the payment history table of the invoice its editor shows. The rows come once from
 * getVoucherDetailsForTransaction and are then patched in place as payment links are saved or
 * deleted anywhere. awakeFromNib sets up the applied-amount and date formatters, the double-click
 * action and the two link observers. Every change to voucherDetails_ reloads the table and asks
 * the editor to recompute its totals, so the sheet's totals follow the rows. A failed re-read is
 * passed on through readFailed and leaves the rows as they were.
 */
#include "vouchers/PaymentHistoryDetails.h"

#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/DateValueFormatter.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/TableView.h"
#include "vouchers/PaymentHistoryRows.h"
#include "vouchers/VoucherRecordController.h"
#include "vouchers/VoucherStore.h"

using namespace VoucherKeys;

namespace {

platform::NotificationCenter& center()
{
    return platform::NotificationCenter::defaultCenter();
}

} // namespace

void PaymentHistoryDetails::awakeFromNib(platform::TableView* table, QLabel* noOfRowsText,
                                         std::shared_ptr<const platform::NumberFormatter> amountFormatter)
{
    // The value formatter is built before amountFormatter is moved into the base call, which
    // leaves that pointer empty.
    const auto numbers = std::make_shared<platform::NumberValueFormatter>(amountFormatter);
    VoucherDetailsController::awakeFromNib(table, noOfRowsText, std::move(amountFormatter));
    if (table) {
        for (const QString& amount : {VoucherKeys::vouAppAmt, VoucherKeys::vouAppAmtTax})
            table->setFormatter(amount, numbers);
        table->setFormatter(vouTransDate, std::make_shared<platform::DateValueFormatter>(
                                              std::make_shared<platform::DateFormatter>(
                                                  OpenBook::localeDateFormatter())));
        table->setDoubleAction([this] { handleDoubleClick(); });
    }
    // Both handlers match each link against the invoice from editor_->rootObject(), so links of
    // other invoices change nothing.
    center().addObserver(this, VoucherNotifications::paymentLinkSaved,
                         [this](const platform::Notification& n) { handlePaymentLinkSavedNotification(n); });
    center().addObserver(this, VoucherNotifications::paymentLinkDeleted,
                         [this](const platform::Notification& n) { handlePaymentLinkDeletedNotification(n); });
}

std::optional<Array> PaymentHistoryDetails::getVoucherDetailsForTransaction(const Record& invoice, QString* error)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerReportingFailure(error);
    // With no modeller there are no rows, and std::nullopt tells the caller the read failed.
    if (!modeller)
        return std::nullopt;
    return PaymentHistoryRows::read(invoice, *modeller, error);
}

bool PaymentHistoryDetails::shouldEditTableColumn(platform::TableView*, const QString&, int)
{
    // Every column is read-only, since the table only shows the history.
    return false;
}

void PaymentHistoryDetails::handleDoubleClick()
{
    platform::TableView* table = detailsTableView();
    // -1 stands for no table or no selection. The bound check also covers a selection past the
    // last row, for example after a deleted link removed a row.
    const int row = table ? table->selectedRow() : -1;
    if (row < 0 || row >= voucherDetails_.count())
        return;
    // The row is the payment's act_vouchers record with its amounts overwritten, so it opens in
    // the payment journal's editor.
    VoucherRecordController::showVoucherRecordWindow(voucherDetails_.recordAt(row),
                                                     VoucherRecordController::editorForJournalType(paymentJournal));
}

// The payment is read again: the link carries only its key and amounts,
// and the row shows the payment as it now is.
void PaymentHistoryDetails::handlePaymentLinkSavedNotification(const platform::Notification& notification)
{
    const Record link = notification.object.value<Record>();
    const Record invoice = editor_->rootObject();
    // This key check runs before any read, so a link of another invoice costs no query.
    if (link.objectForKey(VoucherKeys::vouInvoiceKey).text() != invoice.objectForKey(vouKey).text())
        return;
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerReportingFailure(&error);
    // The link's vouKey is the payment's key, so the payment is read as stored now.
    const std::optional<Array> payments =
        modeller ? modeller->lookup(VoucherStore::voucherQueryForKey(link.objectForKey(vouKey).text(),
                                                                     modeller->databaseType()),
                                    &error)
                 : std::nullopt;
    if (!payments) {
        emit readFailed(error);
        return;
    }
    // No payment is stored under the key, so there is nothing to show and the rows stay.
    if (payments->isEmpty())
        return;
    // applyLinkSaved can still refuse, for a zero link or the link of the payment that made this
    // note. In that case nothing is reloaded.
    if (PaymentHistoryRows::applyLinkSaved(voucherDetails_, invoice, link, payments->recordAt(0)))
        rowsDidChange();
}

void PaymentHistoryDetails::handlePaymentLinkDeletedNotification(const platform::Notification& notification)
{
    // No read is needed here, because the row is found by the link's payment key alone.
    if (PaymentHistoryRows::applyLinkDeleted(voucherDetails_, editor_->rootObject(),
                                             notification.object.value<Record>()))
        rowsDidChange();
}

void PaymentHistoryDetails::rowsDidChange()
{
    // The table and the totals are both refreshed from the same voucherDetails_.
    if (platform::TableView* table = detailsTableView())
        table->reloadData();
    editor_->redisplayTotals();
}
