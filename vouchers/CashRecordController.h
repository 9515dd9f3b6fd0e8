#pragma once

#include "vouchers/VoucherRecordController.h"

class QComboBox;

// The editor of cash vouchers: disbursements ("CP", numbering type "P") paid
// out of a checking account and receipts ("CR", numbering type "R") received
// into one. The user enters the payee or payer, the checking account, the
// cheque number, the amount and amount lines in the voucher's currency; the
// book holds the debit and credit lines of CashPosting. Opening, the lock,
// save and delete, the repeat rule and the print entries are the general
// editor's.
class CashRecordController : public VoucherRecordController {
    Q_OBJECT

public:
    explicit CashRecordController(const QString& windowNibName = QStringLiteral("CashRecord"),
                                  QObject* parent = nullptr);

    // The general voucher's defaults, an empty payee, checking account and
    // cheque number, a zero amount, and the numbering type of the journal.
    static Record createObjectWithDict(const Record& seed);

    void fieldDidChange(QObject* sender) override;
    void enablePrintButton(bool flag) override;
    void redisplayTotals() override;
    void updateRootObjectView() override;
    void unloadViewDataToObject(Record& voucher) override;
    // Codes 3 to 8 of the general editor (8: the amount differs from its
    // lines), then 9: no checking account chosen.
    int validateVoucher() override;
    // The store's hooks: the cash posting.
    std::shared_ptr<VoucherStore::Journal> journal() const override;
    QString validatePrint() override;

    enum { NoCheckingAccount = 9 };

public slots:
    void showReceipt();

protected:
    void awakeFromNib() override;
    VoucherDetailsController* makeVoucherDetailsController() override;
    void initCurrencyFormatters() override;
    bool totalsAreEqual() const override;
    QString totalsMessage() const override;
    void handleAccountSavedNotification(const platform::Notification& notification) override;
    void handleCostCentreSavedNotification(const platform::Notification& notification) override;

public:
    // Fills a checking-account pop-up (the payment editor has two): an empty
    // item, then the checking accounts by title, each item holding its code
    // (a title shared by two accounts shows the code beside it); selects
    // `code`, or the empty item when no account has it.
    static void fillCheckingAccountPopUp(QComboBox* popUp, const QString& code);

private:
    QString journalType() const;
    // The amount typed, zero while it is not a whole amount.
    Decimal typedAmount() const;
    Decimal linesTotal() const;
    // Fills this window's checking-account pop-up and selects `code`.
    void fillCheckingAccounts(const QString& code);
};
