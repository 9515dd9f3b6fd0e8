#pragma once

#include "accounts/ChartOfAccountsController.h"

#include <QString>

class AcctPostingsController;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

// The window of one account: its fields, its sub-accounts with every account
// action of the chart window on the first tab (the account is the window's
// root, so New creates a sub-account of it and a drop on the top level goes
// below it), its monthly postings and budgets on the second (computed again
// whenever that tab comes up), the address sheet of a debtor or creditor and
// the sheet that starts a history item of one in the invoice editor. Print
// and export act on the tab shown. Its title is the account's code and
// title; one window exists per account (showAccountWindow()). It follows its
// account when that is saved anywhere and closes when it is deleted.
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
    // The sheet shows the address of the window's account; its save is
    // AccountStore::saveAddress.
    void loadAddressSheetWithData(const Record& address);
    // The sheet's texts into `address`, keyed by the window's account (the
    // code field is shown only). False with *message when the credit period
    // is not a whole number of days the column holds.
    bool unloadAddressSheetDataToObject(Record& address, QString* message);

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
    QAbstractButton* btnNewHistory = nullptr;
    QWidget* historyPeriodSheet = nullptr;
    QLabel* historySheetMessage = nullptr;
    QLineEdit* historySheetYear = nullptr;
    QComboBox* historySheetMonth = nullptr;
    QComboBox* historySheetJournalType = nullptr;
    AcctPostingsController* acctPostingsController() const { return acctPostingsController_; }

    // --- Postings ------------------------------------------------------------
    // The postings tab about to show: its months are computed again, on a
    // private copy of the account.
    void willSelectTabViewItem(int index);

    // --- History item ------------------------------------------------------------
    // The seed of the history item the sheet describes: journal, year, month
    // and the account; none with *message when the year is no four-digit year.
    std::optional<Record> historySeed(QString* message) const;
    // A new invoice window on the item made from the seed.
    static platform::WindowController* openHistoryItem(const Record& seed);

public slots:
    void showParentAccount();
    void showAddressSheet();
    void saveAddressSheetData();
    void closeAddressSheet();
    void createHistoryServiceRecord();
    void acceptHistorySheet();
    void closeHistorySheet();
    void printList() override;
    void exportList() override;
    void selectExportFormat() override;

protected:
    void awakeFromNib() override;
    void windowWillClose() override;

private:
    QLineEdit* addressField(const QString& column) const;
    // Whether the address sheet shows other texts or another credit period
    // than it came up with (a credit period that is no number counts).
    bool addressSheetHoldsChanges();

    bool showsPostings() const;

    // The address as the sheet loaded it.
    Record loadedAddress_;
    AcctPostingsController* acctPostingsController_ = nullptr;
};
