#pragma once

#include "accounts/AccountPickerHost.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AccountsDataSource;
class QLabel;
class QPushButton;
class RVDataModeller;

namespace platform {
class Popover;
class TableView;
struct Notification;
} // namespace platform

// The special-accounts tab of the preferences window: which account holds
// each of the five account roles. The user hands a role to another account
// through the role picker shown in a popover beside the selected row, adds a
// further bank account (CheckingAcct, the one role several accounts hold) and
// takes the bank role off an account.
//
// Its controls come from a window file of their own ("AcctRoles") placed in
// the host widget given at construction; the picker's pane is the picker's
// own window file. A hand-over and a removal each read what they decide on
// and write on one connection inside one transaction; "AccountSaved" follows
// the commit for every account touched (a previous holder first), and the tab
// reloads its rows on every "AccountSaved".
class AcctRoles : public QObject,
                  public AccountPickerHost,
                  public platform::TableViewDataSource,
                  public platform::TableViewDelegate {
    Q_OBJECT

public:
    // How a hand-over or removal ended: done, or not with the message to
    // show (a refusal or the back end's error).
    struct Outcome {
        bool done = false;
        QString message;
    };

    // Loads the tab's pane into `host` (a layout is made when it has none).
    explicit AcctRoles(QWidget* host, QObject* parent = nullptr);
    ~AcctRoles() override;

    QWidget* view() const { return view_; }
    QStringList missingOutlets() const { return missingOutlets_; }
    QStringList missingActions() const { return missingActions_; }
    Array acctRolesArray() const { return acctRolesArray_; }
    AccountsDataSource* accountsDataSource() const { return accountsDataSource_; }
    platform::Popover* customPopover() const { return customPopover_.get(); }

    // The roles with their holders: acctRole, description, acctCode,
    // acctTitle, acctGroup, acctDebitCredit and acctHeaderDetail, in the
    // back end's order. A role that no account holds has no row. None, with
    // *error, when the book cannot be read.
    static std::optional<Array> getRoleRecords(RVDataModeller& modeller, QString* error);
    // A bank row waiting for its account.
    static Record newBankRow();
    // What the tab says of a role row whose account is a header (a book
    // written before roles were kept to detail accounts); empty for any other.
    static QString headerHolderMessage(const Record& row);
    // The same for the first such row.
    static QString headerHolderMessage(const Array& rows);
    // The number of rows of the bank role that name an account.
    static int bankRowsWithAccount(const Array& rows);
    // Gives the role of `roleRow` to the account `picked`, taking it from the
    // row's account when there is one. A header account is refused: it only
    // adds up the accounts below it and takes no postings.
    static Outcome assignRole(const Record& roleRow, const Record& picked);
    // Takes the bank role off the account of `roleRow`.
    static Outcome removeBankRole(const Record& roleRow);

    // Reads the rows and shows them, keeping the table's selection.
    void showRecords();

    int numberOfRowsInTableView(platform::TableView* tableView) override;
    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    // The roles keep their own order.
    bool sortsRows(platform::TableView*) override { return false; }
    void tableViewSelectionDidChange(platform::TableView* tableView) override;
    void handleDoubleClickAcctDataSource(platform::OutlineView* outlineView) override;

public slots:
    // Reads the rows, shows them and clears the selection.
    void refresh();
    void add();
    void remove();
    // Opens the window of the selected row's account, or brings it forward.
    void handleDoubleClick();
    void closePopover();

private:
    bool loadRows();
    void handleAccountSavedNotification(const platform::Notification& notification);
    std::optional<Record> selectedRoleRow() const;
    void openPicker(const Record& roleRow);

    QPointer<QWidget> view_;
    platform::TableView* acctRolesTableView = nullptr;
    QPushButton* removeButton = nullptr;
    QLabel* message = nullptr;
    AccountsDataSource* accountsDataSource_ = nullptr;
    QPointer<QWidget> accountsView;
    std::unique_ptr<platform::Popover> customPopover_;
    Array acctRolesArray_;
    QStringList missingOutlets_;
    QStringList missingActions_;
};
