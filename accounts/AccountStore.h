#pragma once

#include "book/PendingNotifications.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AccountTree;

// Account maintenance without a window: validates, saves, moves and deletes
// the rows of act_accounts and saves an account's address. A save carries a
// changed code, title, group or side to everything in the book that holds
// them (sub-accounts, address, budgets, voucher lines and headers).
//
// Every write is all or nothing: it reads what it decides on and writes on
// one connection of the open book inside one transaction
// (RVDataModeller::runTransaction, run again after a deadlock). Its
// notifications are posted after the commit: "AccountSaved" of a save with
// the push-down's deepest first and the account's own last;
// "AccountSaved" then "AccountDeletedCloseAccountWindow" of a delete;
// "AccountAddressSaved" of an address. On a refusal or a failure the book is
// unchanged and nothing is posted.
//
// Main thread only (the notifications are delivered before a write returns).
class AccountStore {
public:
    // Results of validation, save, move and delete. 4, 5 and 6 are warnings
    // a save with bypass skips; for a delete they are refusals.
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
        roleOnHeader = 17,
        changedMeanwhile = 18,
    };

    // --- Seeds -------------------------------------------------------------------
    // A new "Detail" account below `root` (the chart root or an account) with
    // the root's group and side, a new key and everything else empty.
    static Record newAccountSeed(const Record& root);
    // A copy of a stored account under a new key, coded "<code> Copy"; of the
    // roles only CheckingAcct, which several accounts may hold, is kept.
    static Record cloneSeed(const Record& source);

    // --- Writes ------------------------------------------------------------------
    // Validates and saves the account's maintained columns: a refusal code,
    // or `failed` with *error. `opened` is the stored row a sheet that edits
    // the account came up with: a save over a row that no longer holds it in
    // a maintained column (someone else saved the account meanwhile) writes
    // nothing and gives changedMeanwhile, and accountGone when the row is
    // gone. Without it the save takes the book as it finds it (a new account,
    // a move).
    Code saveAccount(const Record& account, bool bypassWarning, QString* error = nullptr,
                     const std::optional<Record>& opened = std::nullopt);
    // Validates and deletes the account, its act_consacct rows and its
    // address. "AccountDeletedCloseAccountWindow" carries `account` as given
    // (the row as the window showed it).
    Code deleteAccount(const Record& account, QString* error = nullptr);
    // Moves the account below the target (none: the top level of the window
    // whose root is `root`) after reading all of them again and checking the
    // drop against the book as it is then. The account takes its new
    // parent's code, group and side; moved to the chart root's top level it
    // keeps its group and side.
    Code moveAccount(const QString& draggedCode, const std::optional<QString>& targetCode, const Record& root,
                     QString* error = nullptr);
    // Writes the address columns that differ from `loaded` (the row as the
    // window showed it, so that a column another window changed meanwhile
    // keeps its new value), or inserts the row when the book holds none; then
    // "AccountAddressSaved", also when nothing changed. False with *message
    // for a text longer than its column or a failure.
    static bool saveAddress(const Record& address, const Record& loaded, QString* message);

    // --- Rules, read inside the caller's transaction ---------------------------------
    // The first refusal of a save, in a fixed order (see the .cpp), or saved.
    Code validateAccount(const Record& account, bool bypassWarning, RVDataModeller& modeller, QString* error);
    // The first refusal of a delete: the account gone or renamed, the last
    // holder of a role, sub-accounts, budgets, vouchers; or saved.
    Code validateDelete(const Record& account, RVDataModeller& modeller, QString* error);
    // Whether an account below `code`, at any depth, holds a role; none when
    // the book could not be read.
    static std::optional<bool> checkIfHasAcctRoleForAcct(const QString& code, RVDataModeller& modeller,
                                                         QString* error);

    // The message of a refusal code; an over-long code or title names the
    // width the last validation read.
    QString messageForCode(int code) const;

    // --- The chart ---------------------------------------------------------------------
    // Whether `dragged` may go below `target` (none: the top level of the
    // window whose root is `root`) in `chart`, and the row it would then go
    // below (none: the chart root).
    struct DropCheck {
        bool allowed = false;
        std::optional<Record> newParent;
    };
    static DropCheck checkDrop(const Record& dragged, const std::optional<Record>& target, const Record& root,
                               const AccountTree& chart);
    // Whether an account below `code`, at any depth, holds a role.
    static bool hasRoleBelow(const AccountTree& chart, const QString& code);
    // The code and the codes of every account below it.
    static QSet<QString> codesAtOrBelow(const AccountTree& chart, const QString& code);

    // --- Reading -----------------------------------------------------------------------
    // The stored account whose `column` holds `value`, none when the book
    // holds none; false with *error when it could not be read.
    static bool readAccount(RVDataModeller& modeller, const QString& column, const QString& value,
                            std::optional<Record>* account, QString* error);
    // The number of accounts whose parent is `code`; none with *error when
    // it could not be read.
    static std::optional<qint64> subAccountCount(RVDataModeller& modeller, const QString& code,
                                                 QString* error);
    // The address of the account with the code on a connection of the open
    // book, or a new one with empty texts and credit period; none with
    // *error when the book cannot be read.
    static std::optional<Record> readAddress(const QString& code, QString* error);
    // The number of characters a text column of a table's schema holds; 0
    // when it states no width.
    static qsizetype columnWidth(const Array& schema, const QString& column);

private:
    using Work = std::function<Code(RVDataModeller&, PendingNotifications&, QString*)>;
    // Runs `work` on a connection of the open book in one transaction and
    // posts its notifications after the commit: `work` returns saved to
    // commit, a refusal code or `failed` (with *error) to roll back.
    static Code runInTransaction(const Work& work, QString* error);
    // Whether the stored row still holds what `opened` holds, read under a
    // lock that keeps every other writer of the row out until the
    // transaction ends: saved, changedMeanwhile or accountGone.
    static Code checkUnchanged(const Record& opened, RVDataModeller& modeller, QString* error);
    Code saveAccount(const Record& account, bool bypassWarning, RVDataModeller& modeller,
                     PendingNotifications& notifications, QString* error);
    Code writeAccount(const Record& account, const Record& stored, RVDataModeller& modeller,
                      PendingNotifications& notifications, QString* error);
    Code moveAccount(const QString& draggedCode, const std::optional<QString>& targetCode,
                     const Record& shownRoot, RVDataModeller& modeller, PendingNotifications& notifications,
                     QString* error);

    // Column widths of act_accounts read by the last validation, for the
    // messages of over-long codes and titles.
    qsizetype codeLimit_ = 0;
    qsizetype titleLimit_ = 0;
};
