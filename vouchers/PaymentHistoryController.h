#pragma once

#include "vouchers/ServiceRecordController.h"

class PaymentHistoryDetails;

// The payment history of an invoice, a sheet on the invoice's window: the
// payments and receipts applied to it (PaymentHistoryDetails), the totals
// applied and what is still due. It shows the invoice's record and saves
// nothing, so it closes without asking. The invoice window owns it; it goes
// when its sheet ends.
//
// Its window file holds only the invoice fields it shows; the editor's other
// outlets are absent there and stay null.
class PaymentHistoryController : public ServiceRecordController {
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
    void showReadFailure(const QString& reason) override;
    // The note-deleted reaction belongs to the invoice window, which ends
    // this sheet first.
    void handleVoucherDeletedNotification(const platform::Notification&) override {}

private:
    QPointer<platform::AmountEditor> vouAppAmt_, vouAppAmtTax_, vouAppAmtTotal_;
    QPointer<platform::AmountEditor> vouAmtDue_, vouAmtTaxDue_, vouAmtTotalDue_;
};
