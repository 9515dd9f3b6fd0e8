#pragma once

#include "accounts/AcctDetailHost.h"
#include "book/PendingNotifications.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/ui/OutletResolver.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccountTree;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Account maintenance: creates, clones, modifies and deletes the rows of
// act_accounts. It validates an account before it is written, and a save
// carries a changed code, title, group or side to everything in the book that
// holds them (sub-accounts, address, budgets, voucher lines and headers).
//
// The controller is not a window: a hosting window (AcctDetailHost) hands it
// its root, its selected row and its message line, and the account sheet
// (window file "AcctDetail") comes up on the host's window. Validation, save
// and delete need no window.
//
// Writes are all or nothing: a save or a delete reads what it decides on and
// writes on one connection inside one transaction; "AccountSaved" (and
// "AccountDeletedCloseAccountWindow") are posted after the commit, for a
// save the push-down's deepest first and the account's own last. On a
// failure the book is unchanged, nothing is posted and `failed` comes back
// with the reason.
class AcctDetailController : public QObject {
    Q_OBJECT

public:
    // Results of validation, save and delete. 4, 5 and 6 are warnings a
    // save with bypass skips; for a delete they are refusals.
    enum Code {
        failed = -1,
        saved = 0,
        codeEmpty = 1,
        codeExists = 2,
        accountGone = 3,
        hasSubAccounts = 4,
        hasBudgets = 5,
        hasVouchers = 6,
        sideDiffersFromParent = 7,
        groupDiffersFromParent = 8,
        detailWithSubAccounts = 9,
        onlyHolderOfRole = 10,
        roleBelow = 11,
        codeTooLong = 12,
        titleTooLong = 13,
        parentMissing = 14,
        parentBelowAccount = 15,
        moveRefused = 16,
    };

    // The words of the sheet's actions, also its titles.
    static inline const QString createAction = QStringLiteral("Create");
    static inline const QString modifyAction = QStringLiteral("Modify");
    static inline const QString cloneAction = QStringLiteral("Clone");

    explicit AcctDetailController(AcctDetailHost* host = nullptr, QObject* parent = nullptr);
    ~AcctDetailController() override;

    // --- Seeds -------------------------------------------------------------------
    // A new "Detail" account below `root` (the chart root or an account) with
    // the root's group and side, a new key and everything else empty.
    static Record newAccountSeed(const Record& root);
    // A copy of a stored account under a new key, coded "<code> Copy"; of the
    // roles only CheckingAcct, which several accounts may hold, is kept.
    static Record cloneSeed(const Record& source);

    // --- Without a window ----------------------------------------------------------
    // Validates and saves on a new connection in one transaction; a refusal
    // code, or `failed` with *error.
    int saveAccount(const Record& account, bool bypassWarning, QString* error = nullptr);
    // The same inside the transaction open on `modeller`, adding the
    // notifications for the caller to post after its commit.
    int saveAccount(const Record& account, bool bypassWarning, RVDataModeller& modeller,
                    PendingNotifications& notifications, QString* error);
    int validateAccount(const Record& account, bool bypassWarning, RVDataModeller& modeller, QString* error);
    int validateDelete(const Record& account, RVDataModeller& modeller, QString* error);
    // Validates and deletes the account, its act_consacct rows and its
    // address on a new connection in one transaction.
    int saveDeleteAccount(const Record& account, QString* error = nullptr);
    // Whether an account below `code`, at any depth, holds a role; none when
    // the book could not be read.
    std::optional<bool> checkIfHasAcctRoleForAcct(const QString& code, RVDataModeller& modeller, QString* error);
    // Runs `work` on a new connection in one transaction and posts its
    // notifications after the commit: `work` returns saved to commit, a
    // refusal code or `failed` (with *error) to roll back.
    int runInTransaction(const std::function<int(RVDataModeller&, PendingNotifications&, QString*)>& work,
                         QString* error);
    // Whether an account below `code`, at any depth, holds a role.
    static bool hasRoleBelow(const AccountTree& chart, const QString& code);
    // The code and the codes of every account below it.
    static QSet<QString> codesAtOrBelow(const AccountTree& chart, const QString& code);
    // The number of characters a text column of a table's schema holds; 0
    // when it states no width.
    static qsizetype columnWidth(const Array& schema, const QString& column);
    // The message of a refusal code.
    QString messageForCode(int code) const;

    // The stored account with the code, none when the book holds none; false
    // with *error when it could not be read.
    static bool readAccount(RVDataModeller& modeller, const QString& column, const QString& value,
                            std::optional<Record>* account, QString* error);

    // --- The account sheet -----------------------------------------------------------
    // The sheet, loaded on first use into the host's window (hidden).
    QWidget* sheet();
    void loadSheetWithData(const Record& account, const QString& action);
    // A new record of the nine maintained columns from the sheet.
    Record unloadSheetDataToObject();
    void setButtonStatusForAcct(const Record& account);
    bool recordDidChange() const { return recordDidChange_; }
    QStringList missingOutlets() const;
    QStringList missingActions() const;

public slots:
    void createAccount();
    void cloneAccount();
    // Edits the host's root when the sender's text is "Modify Account",
    // otherwise the selected account.
    void modifyAccount(QObject* sender = nullptr);
    void deleteAccount();
    void accSaveSheetData();
    void accCloseSheet();
    void fieldDidChange();

private:
    int writeAccount(const Record& account, const Record& stored, RVDataModeller& modeller,
                     PendingNotifications& notifications, QString* error);
    void openSheetForStoredAccount(const QString& code, const QString& action);
    void showSheet();
    void refuseInSheet(int code, const QString& error);
    void closeSheet();

    AcctDetailHost* host_;
    // Column widths of act_accounts read by the last validation, for the
    // messages of over-long codes and titles.
    qsizetype codeLimit_ = 0;
    qsizetype titleLimit_ = 0;

    QPointer<QWidget> sheet_;
    std::unique_ptr<platform::OutletResolver> outlets_;
    Record loadedAccount_;
    bool recordDidChange_ = false;
    QLabel* accSheetInstruct_ = nullptr;
    QLabel* accSheetMessage_ = nullptr;
    QLineEdit* acctKey_ = nullptr;
    QLineEdit* acctCode_ = nullptr;
    QLineEdit* acctTitle_ = nullptr;
    QLineEdit* acctParent_ = nullptr;
    QLineEdit* acctParentTitle_ = nullptr;
    QRadioButton* acctDebit_ = nullptr;
    QRadioButton* acctCredit_ = nullptr;
    QRadioButton* acctHeader_ = nullptr;
    QRadioButton* acctDetail_ = nullptr;
    QWidget* acctDebitCredit_ = nullptr;
    QWidget* acctHeaderDetail_ = nullptr;
    QComboBox* acctGroup_ = nullptr;
    QComboBox* acctRole_ = nullptr;
    QComboBox* acctDebtorCreditor_ = nullptr;
    QPushButton* btnAccSheetSave_ = nullptr;
};
