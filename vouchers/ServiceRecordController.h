#pragma once

#include "accounts/AccountPickerHost.h"
#include "vouchers/InvoiceFields.h"
#include "vouchers/VoucherDetailsController.h"
#include "vouchers/VoucherRecordController.h"

#include <QPointer>

#include <memory>
#include <optional>

class DebtorsCreditorsDataSource;
class PaymentHistoryController;
namespace platform {
class Popover;
}

// The lines of an invoice as the user edits them: each carries `vouAmount`,
// its share of the total in the voucher's currency (positive in both
// journals). Stored lines are turned back into that form
// (InvoicePosting::editingLines), the debtor or creditor line left out.
class ServiceDetailsController : public VoucherDetailsController {
    Q_OBJECT

public:
    using VoucherDetailsController::VoucherDetailsController;

    Record createObject() const override;
    std::optional<Array> getVoucherDetailsForTransaction(const Record& voucher, QString* error) override;
};

// The editor of the receivable ("AR") and payable ("AP") journals: invoices,
// the debit and credit notes a payment leaves ("DN", "CN"), and history items
// ("HS": an open amount entered without lines and posted nowhere).
//
// The window shows amounts as the user thinks of them, positive; an "AP"
// header stores `vouAmt` and `vouAmtTax` negated. The amount lines distribute
// the total; Save is offered only while they make it exactly and each names
// its account. The posting (InvoicePosting::postingLines) adds the debtor or
// creditor line and always balances.
//
// An invoice that payments were applied to is never deleted: the test runs
// when Delete is asked for and again inside the delete's transaction, after
// the month lock and the invoice's row lock, so a payment saved meanwhile in
// another window still refuses it.
class ServiceRecordController : public VoucherRecordController, public AccountPickerHost {
    Q_OBJECT

public:
    explicit ServiceRecordController(const QString& windowNibName = QStringLiteral("ServiceRecord"),
                                     QObject* parent = nullptr);
    ~ServiceRecordController() override;

    // A new invoice from a seed holding `vouJournalType`, `vouYear`,
    // `vouMonth` and optionally `vouCostCentre1`, `vouInvoiceType`,
    // `vouArapCode` and `vouPayorPayee`: the new voucher of the base,
    // numbered with type "J", amounts 0.
    static Record createObjectWithDict(const Record& seed);

    // The store's hooks of the journal, at the digits the currency shows.
    std::shared_ptr<VoucherStore::Journal> journal() const override;

    void fieldDidChange(QObject* sender) override;
    void enableSaveButton(bool flag) override;
    void enablePrintButton(bool flag) override;
    void enablePaymentButton(bool flag);
    void redisplayTotals() override;
    void updateRootObjectView() override;
    void unloadViewDataToObject(Record& voucher) override;
    int validateVoucher() override;
    // A line without an account (a history item has no lines), or a series
    // whose later members have payments.
    QString saveObjection() override;
    int validateDelete() override;
    QString validatePrint() override;
    void performDeleteVoucher() override;

    // The picker's double click: the code and the payee of the chosen account.
    void handleDoubleClickDebtorsCreditorsDataSource(platform::OutlineView* outlineView) override;
    DebtorsCreditorsDataSource* debtorsCreditorsDataSource() const { return debtorsCreditorsDataSource_; }
    platform::Popover* customPopover() const { return customPopover_.get(); }

    // Digits the currency shows: the rounding the posting may absorb.
    int fractionDigits() const;

    // Amount-mismatch message of validation and Shift-Print.
    static QString amountMismatchMessage();

    // The seed of a new payment or receipt for the invoice in a month: the
    // payment journal, the month as numbers, the invoice's cost centre,
    // party and currency, and `invoiceDetails` naming the invoice, so that
    // the payment lists this invoice's open amounts only.
    static Record paymentSeedForInvoice(const Record& invoice, qint64 year, qint64 month);
    // The year of the new-payment sheet as a number: four digits, nothing
    // else; std::nullopt for any other text.
    static std::optional<qint64> yearFromText(const QString& text);
    QWidget* paymentPeriodSheet() const { return paymentPeriodSheet_; }
    // The payment history up on this window, or null.
    PaymentHistoryController* paymentHistory() const;

public slots:
    void showInvoice();
    // The new-payment sheet: it asks for the payment's month (this month to
    // start with), refuses a closed one and opens the payment editor on the
    // seed.
    void createPayment();
    void closePaymentSheet();
    void acceptPaymentSheet();
    // The payments applied to this stored invoice, in a sheet on the window.
    void showPaymentHistory();
    void displayDebtorsCreditorsList();
    void closePopover();

protected:
    void awakeFromNib() override;
    void windowWillClose() override;
    VoucherDetailsController* makeVoucherDetailsController() override;
    void initCurrencyFormatters() override;
    // The posting balances by construction: the debit-and-credit test of the
    // general editor does not apply.
    bool totalsAreEqual() const override { return true; }
    void handleAccountSavedNotification(const platform::Notification& notification) override;
    void handleCostCentreSavedNotification(const platform::Notification& notification) override;
    void handleVoucherDeletedNotification(const platform::Notification& notification);

private:
    void resolveInvoiceOutlets();
    bool isHistoryItem() const;
    QString journalType() const;
    // The sum of the lines' shares.
    Decimal linesTotal() const;
    // Whether the lines make the shown amount (a history item has none to).
    bool amountMatchesLines();

    InvoiceFields invoiceFields_;
    QPointer<platform::AmountEditor> ttlAmount_;
    QPointer<QLabel> txtInvoiceSeparator_;
    QPointer<QComboBox> vouCostCentre1_;
    QPointer<QPushButton> btnNewPayment_, txtPaymentHistory_, btnShowInvoice_;
    QPointer<QWidget> paymentPeriodSheet_;
    QPointer<QLineEdit> paymentSheetYear_;
    QPointer<QComboBox> paymentSheetMonth_;
    QPointer<QLabel> paymentSheetMessage_;
    QPointer<QObject> paymentHistory_;
    bool invoiceOutletsResolved_ = false;

    QPointer<QWidget> arapView_;
    DebtorsCreditorsDataSource* debtorsCreditorsDataSource_ = nullptr;
    std::unique_ptr<platform::Popover> customPopover_;
};
