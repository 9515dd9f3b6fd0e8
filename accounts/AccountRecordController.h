#pragma once

#include "accounts/ChartOfAccountsController.h"

#include <QString>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTabWidget;

// The window of one account: its fields, its sub-accounts with every account
// action of the chart window (the account is the window's root, so New
// creates a sub-account of it and a drop on the top level goes below it), and
// the address sheet of a debtor or creditor. Its title is the account's code
// and title; one window exists per account (showAccountWindow()). It follows
// its account when that is saved anywhere and closes when it is deleted.
class AccountRecordController : public ChartOfAccountsController {
    Q_OBJECT

public:
    explicit AccountRecordController(const Record& account, QObject* parent = nullptr);

    // "<code> <title>": the title of an account's window.
    static QString windowTitleForAccount(const QString& code, const QString& title);
    // Brings forward the window of the account with that code and title;
    // without one, reads the account again by its code and opens a new window
    // on it. Null when the book no longer holds the account (or cannot be read).
    static platform::WindowController* showAccountWindow(const QString& code, const QString& title);

    void updateRootObjectView() override;
    void setButtonStatus() override;
    void handleSaveAccountNotification(const platform::Notification& notification) override;

    // --- Address -----------------------------------------------------------------
    // The address row of the window's account, or a new one with empty texts
    // and credit period; none when the book cannot be read.
    std::optional<Record> readAddress(QString* error);
    void loadAddressSheetWithData(const Record& address);
    // The sheet's texts into `address`, keyed by the window's account (the
    // code field is shown only). False with *message when the credit period
    // is not a whole number of days the column holds.
    bool unloadAddressSheetDataToObject(Record& address, QString* message);
    // Writes the columns that differ from `loaded` (the row as the sheet
    // showed it), or inserts the row when the book holds none, in one
    // transaction; then posts "AccountAddressSaved", also when nothing
    // changed. False with *message (nothing written, nothing posted) for a
    // text longer than its column or a failure.
    bool saveAddress(const Record& address, const Record& loaded, QString* message);

    QLineEdit* acctKeyField = nullptr;
    QLineEdit* acctCodeField = nullptr;
    QLineEdit* acctTitleField = nullptr;
    QLineEdit* acctParentField = nullptr;
    QLineEdit* acctParentTitleField = nullptr;
    QLineEdit* acctDebitCreditField = nullptr;
    QLineEdit* acctHeaderDetailField = nullptr;
    QLineEdit* acctGroupField = nullptr;
    QLineEdit* acctDebtorCreditorField = nullptr;
    QLineEdit* acctRoleField = nullptr;
    QAbstractButton* btnShowParent = nullptr;
    QAbstractButton* btnShowAddress = nullptr;
    QTabWidget* tabView = nullptr;
    QWidget* addrSheetWindow = nullptr;
    QLabel* addrSheetMessage = nullptr;

public slots:
    void showParentAccount();
    void showAddressSheet();
    void saveAddressSheetData();
    void closeAddressSheet();

protected:
    void awakeFromNib() override;

private:
    QLineEdit* addressField(const QString& column) const;

    // The address as the sheet loaded it.
    Record loadedAddress_;
};
