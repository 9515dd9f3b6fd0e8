/*
 * Runs a payment-history window. It creates the details controller that lists the rows, then binds
 * the amount fields once the interface loads. It formats those fields in the voucher's currency
 * and fills them from PaymentHistoryRows totals. Read failures reported by the details controller
 * go to the message line. Closing ends the window's sheet when it is attached to its parent and
 * otherwise deletes the controller later.
 */
#include "vouchers/PaymentHistoryController.h"

#include "platform/ui/AmountEditor.h"
#include "platform/ui/Sheet.h"
#include "vouchers/PaymentHistoryDetails.h"
#include "vouchers/PaymentHistoryRows.h"

#include <QLabel>

PaymentHistoryController::PaymentHistoryController(QObject* parent)
    : VoucherRecordController(QStringLiteral("PaymentHistory"), parent)
{
}

PaymentHistoryDetails* PaymentHistoryController::paymentHistoryDetails() const
{
    // makeVoucherDetailsController always creates a PaymentHistoryDetails, which this cast depends
    // on.
    return static_cast<PaymentHistoryDetails*>(voucherDetailsController());
}

VoucherDetailsController* PaymentHistoryController::makeVoucherDetailsController()
{
    auto* details = new PaymentHistoryDetails(this, this);
    // The details controller's readFailed signal is forwarded to the message line.
    connect(details, &PaymentHistoryDetails::readFailed, this,
            [this](const QString& reason) { showReadFailure(reason); });
    return details;
}

void PaymentHistoryController::awakeFromNib()
{
    const auto amount = [this](const char* name) {
        return outlet<platform::AmountEditor>(QString::fromLatin1(name));
    };
    vouAppAmt_ = amount("vouAppAmt");
    vouAppAmtTax_ = amount("vouAppAmtTax");
    vouAppAmtTotal_ = amount("vouAppAmtTotal");
    vouAmtDue_ = amount("vouAmtDue");
    vouAmtTaxDue_ = amount("vouAmtTaxDue");
    vouAmtTotalDue_ = amount("vouAmtTotalDue");
    // The invoice fields look up their own outlets through the editor, passed in as a templated
    // lambda.
    invoiceFields_.resolve([this]<typename T>(const QString& name) { return editorOutlet<T>(name); });
    VoucherRecordController::awakeFromNib();
}

void PaymentHistoryController::initCurrencyFormatters()
{
    VoucherRecordController::initCurrencyFormatters();
    invoiceFields_.setFormatter(vouCurrencyFormatter());
    // Each amount field gets the voucher's currency formatter; outlets absent from the interface
    // are null and are skipped.
    for (platform::AmountEditor* field : {vouAppAmt_.data(), vouAppAmtTax_.data(), vouAppAmtTotal_.data(),
                                          vouAmtDue_.data(), vouAmtTaxDue_.data(), vouAmtTotalDue_.data()})
        if (field)
            field->setFormatter(vouCurrencyFormatter());
}

void PaymentHistoryController::updateRootObjectView()
{
    VoucherRecordController::updateRootObjectView();
    invoiceFields_.show(rootObject());
}

// The invoice window shares the invoice's record: both follow a renamed
// debtor or creditor.
void PaymentHistoryController::handleAccountSavedNotification(const platform::Notification& notification)
{
    invoiceFields_.followAccountSaved(notification, rootObject());
}

// A list that could not be read would say that nothing was paid: the
// message line says what went wrong instead.
void PaymentHistoryController::showReadFailure(const QString& reason)
{
    showMessage(reason, true);
}

void PaymentHistoryController::redisplayTotals()
{
    // The totals are recomputed from the root record and all current rows on every call.
    const PaymentHistoryRows::Totals sums =
        PaymentHistoryRows::totals(rootObject(), voucherDetailsController()->voucherDetails());
    const QList<std::pair<platform::AmountEditor*, Decimal>> shown{
        {vouAppAmt_, sums.applied},   {vouAppAmtTax_, sums.appliedTax}, {vouAppAmtTotal_, sums.appliedTotal},
        {vouAmtDue_, sums.due},       {vouAmtTaxDue_, sums.dueTax},     {vouAmtTotalDue_, sums.dueTotal},
    };
    for (const auto& [field, value] : shown)
        if (field)
            field->setAmount(value);
}

void PaymentHistoryController::closeWindow()
{
    QWidget* parent = window()->parentWidget();
    // A window shown as a sheet on its parent is ended as a sheet. Otherwise the controller is
    // deleted once control returns to the event loop.
    if (parent && platform::Sheet::attachedSheet(parent) == window())
        platform::Sheet::end(window());
    else
        deleteLater();
}
