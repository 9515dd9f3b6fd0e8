#pragma once

#include "vouchers/InvoiceFields.h"
#include "vouchers/VoucherRecordController.h"

class PaymentHistoryDetails;

// The payment history of an invoice, a sheet on the invoice's window: the
// payments and receipts applied to it (PaymentHistoryDetails), the totals
// applied and what is still due. It shows the invoice's record and saves
// nothing, so it closes without asking. The invoice window owns it; it goes
// when its sheet ends.
//
// It opens as the voucher editor opens (title, fields, rows, totals, the
// lock of a closed month, observers) and shows the invoice's header fields
// as the invoice window does (InvoiceFields). Its window file holds no
// editing control: the editor's outlets it lacks stay null.
class PaymentHistoryController : public VoucherRecordController {
    Q_OBJECT

public:
    explicit PaymentHistoryController(QObject* parent = nullptr);

    // The totals: the applied amounts of the rows, and the
    // invoice's own amounts (from its record) less them.
    void redisplayTotals() override;
    // The sheet saves nothing: no Save to enable, and nothing to ask about
    // when it closes.
    void enableSaveButton(bool) override {}

    PaymentHistoryDetails* paymentHistoryDetails() const;

public slots:
    // Ends the sheet; the controller goes with it.
    void closeWindow();

protected:
    bool showsWholeVoucher() const override { return false; }
    VoucherDetailsController* makeVoucherDetailsController() override;
    void awakeFromNib() override;
    void initCurrencyFormatters() override;
    void updateRootObjectView() override;
    void showReadFailure(const QString& reason) override;
    void handleAccountSavedNotification(const platform::Notification& notification) override;

private:
    InvoiceFields invoiceFields_;
    QPointer<platform::AmountEditor> vouAppAmt_, vouAppAmtTax_, vouAppAmtTotal_;
    QPointer<platform::AmountEditor> vouAmtDue_, vouAmtTaxDue_, vouAmtTotalDue_;
};
