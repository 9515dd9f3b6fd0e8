#pragma once

#include "vouchers/PaymentAllocation.h"
#include "vouchers/VoucherRecordController.h"

#include <QPointer>

class PaymentDetailsController;
class QComboBox;
class QRadioButton;

// The editor of the payments journal ("PA"): a receipt from a debtor or a
// payment to a creditor, applied to that party's open items in the payment's
// currency. The user enters the money received and paid out with their
// checking accounts and cheques, the bank charges (base currency), and ticks
// the items or types the amounts applied; the window keeps the totals
// (PaymentAllocation::totals) and makes the over-payment into a debit or
// credit note.
//
// Every figure the window decides on (the tick, Save, validation, the note,
// the posting) is computed from decimals: the amounts typed as read once
// through their editors and the lines. The total fields only show them.
//
// Save writes the payment with its posting lines, its links to the items
// and its note through the store (PaymentJournal); Delete removes the
// payment with its links and notes, unless another payment applied one of
// its notes. Payments do not repeat.
class PaymentRecordController : public VoucherRecordController {
    Q_OBJECT

public:
    explicit PaymentRecordController(const QString& windowNibName = QStringLiteral("PaymentRecord"),
                                     QObject* parent = nullptr);
    ~PaymentRecordController() override;

    // A new payment from a seed holding `vouJournalType` "PA", `vouYear`,
    // `vouMonth`, `vouArapCode`, `vouCurrencyCode` and optionally
    // `vouCostCentre1` and `invoiceDetails` ({vouKey, vouJournalType} of the
    // invoice it was started from): a receipt ("R"), or a payment ("P") when
    // started from a payable invoice; the party's title looked up; no money.
    static Record createObjectWithDict(const Record& seed);
    // This editor in the voucher opener's terms: a stored payment opens in it
    // with showVoucherRecordWindow(row, PaymentRecordController::editorKind()).
    static EditorKind editorKind();

    // Validation codes besides the base's date and period codes.
    enum PaymentCode {
        NoCheckingAccount = 9,
        NoCurrency = 13,
        NoChargesAccount = 15,
        NotAllocated = 16,
        OverPaidInOtherCurrency = 17,
        NoteHasPayments = 18,
        NegativeMoney = 20,
    };

    // The store's hooks: the posting, the links and the note (PaymentJournal).
    std::shared_ptr<VoucherStore::Journal> journal() const override;
    // 0, or 18 when another payment applied a note this payment made (read
    // on a new connection; a book that cannot be read answers 0, and the
    // delete reads it again).
    int validateDelete() override;
    void performDeleteVoucher() override;

    void fieldDidChange(QObject* sender) override;
    void enableSaveButton(bool flag) override;
    void enablePrintButton(bool flag) override;
    void redisplayTotals() override;
    void updateRootObjectView() override;
    void unloadViewDataToObject(Record& voucher) override;
    int validateVoucher() override;

    // The totals as last computed; the fields show them.
    PaymentAllocation::Totals totals() const { return totals_; }
    // The unallocated amount as shown (zero while the currencies differ): what
    // a tick spends.
    Decimal shownUnallocated() const { return totals_.unallocated; }
    PaymentDetailsController* paymentDetailsController() const;

public slots:
    // Turns the unallocated amount into a note line: a credit note of a
    // receipt's surplus, a debit note of a payment's.
    void createDebitCreditNotesForOverPayment();
    void showReceipt();
    void receiptOrPaymentDidChange(QObject* sender);
    void checkingAccountDidChange();

protected:
    void awakeFromNib() override;
    VoucherDetailsController* makeVoucherDetailsController() override;
    void initCurrencyFormatters() override;
    // Save follows the unallocated amount, not debit and credit totals.
    bool totalsAreEqual() const override { return true; }
    // Its lines are open items, each an invoice or note of the party: none
    // lacks an account, and validation names every other rule.
    QString saveObjection() override { return QString(); }
    // Its lines are the debtor's or creditor's open items, and a payment
    // does not repeat.
    QStringList outletsLeftOut() const override
    {
        return {QStringLiteral("btnAddDetail"), QStringLiteral("vouRepeatFreqMenu")};
    }
    void handleAccountSavedNotification(const platform::Notification& notification) override;
    void handleCostCentreSavedNotification(const platform::Notification& notification) override;

private:
    void resolvePaymentOutlets();
    // The money as typed; zero for a field that holds no number.
    Decimal typedAmount(const char* field) const;
    PaymentAllocation::Money money() const;
    // Fills a checking-account pop-up: an empty item, then the checking
    // accounts by title, each item holding its code; selects `code`.
    void showReceiptChoice(bool receipt);

    QPointer<QComboBox> vouCostCentre1_, vouAcctTitleIn_, vouAcctTitleOut_;
    QPointer<QRadioButton> vouReceipt_, vouPayment_;
    QPointer<QPushButton> btnCreateDebitCreditNote_, btnShowReceipt_;
    PaymentAllocation::Totals totals_;
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter_, invoiceCurrencyFormatter_;
};
