/*
 * Reads, checks and writes the accounts of the open book, their moves in the chart and their
 * addresses. Every write runs through runInTransaction: the work returns a Code, and only saved
 * commits. The AccountSaved and other notifications gathered on the way are posted only after that
 * commit. A save may first compare the row with what the sheet opened on (checkUnchanged), then
 * validates it (validateAccount), then inserts it or hands it to writeAccount, which carries a new
 * title, code, group or side into the other tables and down the tree. validateAccount records the
 * column widths that messageForCode later puts into its too-long texts, so a message for those
 * codes must come after a validation.
 */
#include "accounts/AccountStore.h"

#include "accounts/AccountTree.h"
#include "accounts/UserCode.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/OpenBook.h"
#include "book/RecordKey.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"

#include <QSet>
#include <QVariantMap>

using namespace AccountKeys;

namespace {

// The address columns kept as text, with the names a refusal uses.
struct AddressText {
    // Bound to the AccountKeys constant; the name goes through L() only when a too-long refusal is
    // built in saveAddress.
    const QString& column;
    const char* name;
};
// Six text columns. readAddress blanks them for an address the book lacks, and saveAddress checks
// each against its column width in this order, so the first too-long field names the refusal.
const AddressText addressTexts[] = {
    {acctAddressLine1, "Address line 1"}, {acctAddressLine2, "Address line 2"},
    {acctAddressLine3, "Address line 3"}, {acctAddressLine4, "Address line 4"},
    {acctAddressCountry, "Country"},      {acctAddressPostal, "Postal Code"},
};

// The stored address of the account with the code, none when the book holds
// none; false with *error when it could not be read.
bool readStoredAddress(RVDataModeller& modeller, const QString& code, std::optional<Record>* address,
                       QString* error)
{
    // The code is quoted by the modeller before it goes into the statement; the same holds for
    // every value below.
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral("SELECT * FROM `act_address` WHERE `acctCode` = %1").arg(modeller.quoted(code)),
        error);
    // No rows from lookup means the query failed and lookup has set *error; an empty array is a
    // read that found no address.
    if (!rows)
        return false;
    *address = rows->isEmpty() ? std::nullopt : std::optional<Record>(rows->recordAt(0));
    return true;
}

// The first column of the first row of a query as a number; false with
// *error when it failed.
bool readCount(RVDataModeller& modeller, const QString& sql, qint64* count, QString* error)
{
    // For a COUNT(*) query the result is one row with one column. An empty result, or a first row
    // without columns, reads as zero instead of failing.
    const std::optional<Array> rows = modeller.lookup(sql, error);
    if (!rows)
        return false;
    *count =
        rows->isEmpty() || rows->recordAt(0).count() == 0 ? 0 : rows->recordAt(0).valueAtIndex(0).toInteger();
    return true;
}

bool readSchema(RVDataModeller& modeller, const QString& table, Array* schema, QString* error)
{
    // An empty column list is refused like a failed read, because the column widths for every
    // length check come from it.
    const std::optional<Array> columns = modeller.schemaArrayForTable(table);
    if (!columns || columns->isEmpty()) {
        *error = platform::format(L("The columns of the table %@ could not be read."), {table});
        return false;
    }
    *schema = *columns;
    return true;
}

// A width of zero or less means no limit; columnWidth gives 0 when the schema has no Length.
// Length is counted in code points, not UTF-16 units: "ab" followed by one emoji is 3, though the
// QString holds 4 units.
bool longerThan(const QString& value, qsizetype width)
{
    return width > 0 && value.toUcs4().size() > width;
}

// The stored row cut down to the columns account maintenance writes, so that
// change detection leaves the other columns (credit period, bank account
// number) out of the UPDATE.
Record maintainedPart(const Record& account)
{
    // Only the maintained columns present on the record are copied, so a column the record lacks
    // stays absent rather than becoming empty.
    Record part;
    for (const QString& column : maintainedColumns)
        if (account.contains(column))
            part.setObject(account.objectForKey(column), column);
    return part;
}

// A creation carries only the new record and a deletion only the old one, so listeners can tell
// the three cases apart by the keys present.
QVariant savedPayload(const std::optional<Record>& oldObject, const std::optional<Record>& newObject)
{
    QVariantMap payload;
    if (oldObject)
        payload.insert(AccountNotifications::oldObject, QVariant::fromValue(*oldObject));
    if (newObject)
        payload.insert(AccountNotifications::newObject, QVariant::fromValue(*newObject));
    return payload;
}

// Sets one column on `account` and on every account below it, writing the
// accounts whose value changes; each account's "AccountSaved" comes after
// those of the accounts below it.
bool pushDown(const QString& column, const QString& value, Record& account, const AccountTree& chart,
              QSet<QString>& visited, RVDataModeller& modeller, PendingNotifications& notifications,
              QString* error)
{
    // The clone is taken before setObject, so the notification at the end carries the value the
    // account had before.
    const Record before = account.clone();
    account.setObject(value, column);
    // The row is written only when its value differs. The walk still goes on below an unchanged
    // account, since its sub-accounts may hold another value.
    if (before.text(column) != value &&
        !modeller.execute(QStringLiteral("UPDATE `act_accounts` SET `%1` = %2 WHERE `acctKey` = %3")
                              .arg(column, modeller.quoted(value), modeller.quoted(account.text(acctKey))),
                          error))
        return false;
    // Children are found by the account's code in the loaded chart, which holds the codes as they
    // stand in the book at that moment.
    for (const Value& child : chart.childrenOf(account.text(acctCode))) {
        Record sub = child.record();
        // Keys already met are skipped, so a cycle in the tree cannot recurse forever.
        if (visited.contains(sub.text(acctKey)))
            continue;
        visited.insert(sub.text(acctKey));
        // The first failed write stops the whole walk; the caller's transaction then commits
        // nothing.
        if (!pushDown(column, value, sub, chart, visited, modeller, notifications, error))
            return false;
    }
    notifications.add(AccountNotifications::accountSaved, savedPayload(before, account.clone()));
    return true;
}

} // namespace

// Reads the column's Length from the schema. A missing column, or a Length that is not a number,
// gives 0, which longerThan treats as no limit.
qsizetype AccountStore::columnWidth(const Array& schema, const QString& column)
{
    const std::optional<Record> field = RVDataModeller::getFieldDictionaryFromSchema(schema, column);
    return field ? field->objectForKey(QStringLiteral("Length")).text().toLongLong() : 0;
}

// --- Seeds ---------------------------------------------------------------------------

Record AccountStore::newAccountSeed(const Record& root)
{
    // The new account gets a fresh key and empty code and title. It takes the root's code as
    // parent and the root's group and side, so it starts in line with its parent, and it starts as
    // a detail account. Credit period and bank account number start empty.
    return Record{{acctKey, RecordKey::newKey()},
                  {acctCode, QString()},
                  {acctTitle, QString()},
                  {acctParent, root.text(acctCode)},
                  {acctGroup, root.text(acctGroup)},
                  {acctDebitCredit, root.text(acctDebitCredit)},
                  {acctHeaderDetail, detail},
                  {acctDebtorCreditor, QString()},
                  {acctRole, QString()},
                  {acctCreditPeriod, QString()},
                  {acctBankAcctNo, QString()}};
}

// The copy keeps only the maintained columns, so the source's credit period and bank account
// number are not carried. It gets a new key and the code "<code> Copy"; for "1100" that is "1100
// Copy", which validateAccount still checks for length and clashes. Only the checking-account role
// is kept, and any other role is dropped.
Record AccountStore::cloneSeed(const Record& source)
{
    Record copy = maintainedPart(source);
    copy.setObject(RecordKey::newKey(), acctKey);
    copy.setObject(platform::format(L("%@ Copy"), {source.text(acctCode)}), acctCode);
    copy.setObject(source.text(acctRole) == checkingAccountRole ? checkingAccountRole : QString(), acctRole);
    return copy;
}

// --- Reading --------------------------------------------------------------------------

bool AccountStore::readAccount(RVDataModeller& modeller, const QString& column, const QString& value,
                               std::optional<Record>* account, QString* error)
{
    // The column name goes into the statement unquoted between backquotes; callers pass acctKey or
    // acctCode. Only the first matching row is used.
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral("SELECT * FROM `act_accounts` WHERE `%1` = %2").arg(column, modeller.quoted(value)),
        error);
    if (!rows)
        return false;
    *account = rows->isEmpty() ? std::nullopt : std::optional<Record>(rows->recordAt(0));
    return true;
}

std::optional<bool> AccountStore::checkIfHasAcctRoleForAcct(const QString& code, RVDataModeller& modeller,
                                                            QString* error)
{
    // Loads the whole chart (empty second argument) on each call; none when it could not be
    // loaded.
    const std::optional<AccountTree> chart = AccountTree::load(modeller, QString(), error);
    if (!chart)
        return std::nullopt;
    return hasRoleBelow(*chart, code);
}

namespace {

// Descends only through header sub-accounts: a detail sub-account without a role ends its branch,
// since a detail account has nothing below it to look at.
bool hasRoleBelow(const AccountTree& chart, const QString& code, QSet<QString>& visited)
{
    for (const Value& child : chart.childrenOf(code)) {
        const Record sub = child.record();
        if (visited.contains(sub.text(acctKey)))
            continue;
        visited.insert(sub.text(acctKey));
        if (!sub.text(acctRole).isEmpty())
            return true;
        // A header without a role of its own is searched further down, sharing the same visited
        // set across branches.
        if (sub.text(acctHeaderDetail) == header && hasRoleBelow(chart, sub.text(acctCode), visited))
            return true;
    }
    return false;
}

} // namespace

// A sub-account with a role, or a header with one below it. An account met
// twice (a cycle in an older book) is not walked again.
bool AccountStore::hasRoleBelow(const AccountTree& chart, const QString& code)
{
    // A fresh visited set for each query, so results of earlier calls do not hide accounts.
    QSet<QString> visited;
    return ::hasRoleBelow(chart, code, visited);
}

// Walks the tree with an explicit stack of codes. The set of codes found both forms the result and
// keeps a code from being pushed twice, so cycles end. Example: A over B, B over C gives {A, B,
// C}, and a leaf gives just itself.
QSet<QString> AccountStore::codesAtOrBelow(const AccountTree& chart, const QString& code)
{
    QSet<QString> codes{code};
    QList<QString> pending{code};
    while (!pending.isEmpty()) {
        for (const Value& child : chart.childrenOf(pending.takeLast())) {
            const QString childCode = child.record().text(acctCode);
            if (!codes.contains(childCode)) {
                codes.insert(childCode);
                pending.append(childCode);
            }
        }
    }
    return codes;
}

// Counts only the direct children, found by their parent column in the book, not the whole
// subtree.
std::optional<qint64> AccountStore::subAccountCount(RVDataModeller& modeller, const QString& code,
                                                    QString* error)
{
    qint64 count = 0;
    if (!readCount(modeller,
                   QStringLiteral("SELECT COUNT(*) FROM `act_accounts` WHERE `acctParent` = %1")
                       .arg(modeller.quoted(code)),
                   &count, error))
        return std::nullopt;
    return count;
}

// --- Validation --------------------------------------------------------------------------

// The tests run in this order; the first that hits gives its code. Codes 12
// to 15 guard what the columns cannot hold and the shape of the tree.
AccountStore::Code AccountStore::validateAccount(const Record& account, bool bypassWarning,
                                                 RVDataModeller& modeller, QString* error)
{
    const QString code = account.text(acctCode);
    // 1. Code empty or only blanks, too long; title too long.
    if (code.trimmed().isEmpty())
        return codeEmpty;
    Array schema;
    if (!readSchema(modeller, accountsTable, &schema, error))
        return failed;
    // The widths are kept in members so that messageForCode can quote them; they hold the values
    // of the last validation run.
    codeLimit_ = columnWidth(schema, acctCode);
    titleLimit_ = columnWidth(schema, acctTitle);
    if (longerThan(code, codeLimit_))
        return codeTooLong;
    if (longerThan(account.text(acctTitle), titleLimit_))
        return titleTooLong;
    // 2. The code is another account's, or the chart root's, case and
    //    blanks around it aside.
    const std::optional<bool> taken =
        UserCode::isAmong(code, modeller,
                          QStringLiteral("SELECT `acctCode` FROM `act_accounts` WHERE `acctKey` <> %1")
                              .arg(modeller.quoted(account.text(acctKey))),
                          error);
    // The lookup leaves out the account's own key, so saving an account under its unchanged code
    // is no clash.
    if (!taken)
        return failed;
    // The chart root's code is reserved even though no row holds it.
    if (*taken || UserCode::same(code, chartRoot))
        return codeExists;
    std::optional<Record> stored;
    // No stored row means the account is new; steps 4 to 10 then do not apply.
    if (!readAccount(modeller, acctKey, account.text(acctKey), &stored, error))
        return failed;
    // 3. A new parent must be the chart root or an account in the book, and
    //    not the account itself or one below it.
    const QString parentCode = account.text(acctParent);
    std::optional<Record> parent;
    // The parent is read even when it has not changed, because step 4 compares side and group
    // against it. The chart root has no row, so parent stays none for a top-level account.
    if (parentCode != chartRoot && !readAccount(modeller, acctCode, parentCode, &parent, error))
        return failed;
    // Only a new account, or a changed parent, is checked against the book and the tree; an
    // unchanged parent is taken as it stands.
    if (!stored || stored->text(acctParent) != parentCode) {
        if (parentCode != chartRoot && !parent)
            return parentMissing;
        if (stored) {
            const std::optional<AccountTree> chart = AccountTree::load(modeller, QString(), error);
            if (!chart)
                return failed;
            // The subtree is taken from the stored code, since the book still holds the old codes.
            // A new code equal to the new parent is caught separately. Example: moving A below its
            // grandchild C is refused because C is in A's subtree.
            if (parentCode == code || codesAtOrBelow(*chart, stored->text(acctCode)).contains(parentCode))
                return parentBelowAccount;
        }
    }
    // A role goes to a detail account only: a header takes no postings. A
    // header of an older book that holds its role already may be edited.
    if (account.text(acctHeaderDetail) == header && !account.text(acctRole).isEmpty() &&
        (!stored || stored->text(acctHeaderDetail) != header ||
         stored->text(acctRole) != account.text(acctRole)))
        return roleOnHeader;
    // A new account with a free code, a valid parent and no role on a header is saved here without
    // the later checks.
    if (!stored)
        return saved;
    const QString storedCode = stored->text(acctCode);
    const QString quotedStoredCode = modeller.quoted(storedCode);
    // 4. Side or group changed: they must match the parent's, with no role below.
    const bool sideChanged = stored->text(acctDebitCredit) != account.text(acctDebitCredit);
    const bool groupChanged = stored->text(acctGroup) != account.text(acctGroup);
    if (sideChanged || groupChanged) {
        // A top-level account has no parent record, so its side and group may change freely apart
        // from the role check that follows.
        if (parent && parent->text(acctDebitCredit) != account.text(acctDebitCredit))
            return sideDiffersFromParent;
        if (parent && parent->text(acctGroup) != account.text(acctGroup))
            return groupDiffersFromParent;
        // The search for roles starts at the stored code, which is what the sub-accounts still
        // point at.
        const std::optional<bool> roleFound = checkIfHasAcctRoleForAcct(storedCode, modeller, error);
        if (!roleFound)
            return failed;
        if (*roleFound)
            return roleBelow;
    }
    // The count is needed both for the header-to-detail rule and for the warnings.
    const std::optional<qint64> subAccounts = subAccountCount(modeller, storedCode, error);
    if (!subAccounts)
        return failed;
    // 5. A header with sub-accounts stays a header.
    if (account.text(acctHeaderDetail) == detail && stored->text(acctHeaderDetail) != detail &&
        *subAccounts > 0)
        return detailWithSubAccounts;
    // 6.-7. Warnings: skipped with bypass, needless when code, side and group stay.
    if (bypassWarning || (code == storedCode && !sideChanged && !groupChanged))
        return saved;
    // 8.-10. What the change reaches: sub-accounts, voucher lines, budgets.
    if (*subAccounts > 0)
        return hasSubAccounts;
    // A warning comes back only when bypassWarning is false and the code, side or group changed.
    // Example: renaming the code of an account that has voucher lines but no sub-accounts gives
    // hasVouchers.
    qint64 lines = 0;
    if (!readCount(modeller,
                   QStringLiteral("SELECT COUNT(*) FROM `act_v_details` WHERE `vouAcctCode` = %1")
                       .arg(quotedStoredCode),
                   &lines, error))
        return failed;
    if (lines > 0)
        return hasVouchers;
    qint64 budgets = 0;
    if (!readCount(modeller,
                   QStringLiteral(
                       "SELECT COUNT(*) FROM `act_consacct` WHERE `consAcctCode` = %1 AND `consBudget` <> 0")
                       .arg(quotedStoredCode),
                   &budgets, error))
        return failed;
    // Only budget rows with a non-zero amount count, so zero budgets raise no warning.
    return budgets > 0 ? hasBudgets : saved;
}

// Both key and code must still match, so an account renamed since it was shown counts as gone.
AccountStore::Code AccountStore::validateDelete(const Record& account, RVDataModeller& modeller,
                                                QString* error)
{
    const QString quotedCode = modeller.quoted(account.text(acctCode));
    qint64 count = 0;
    // 1. The account as selected is still in the book.
    if (!readCount(
            modeller,
            QStringLiteral("SELECT COUNT(*) FROM `act_accounts` WHERE `acctKey` = %1 AND `acctCode` = %2")
                .arg(modeller.quoted(account.text(acctKey)), quotedCode),
            &count, error))
        return failed;
    if (count == 0)
        return accountGone;
    // 2. The last holder of a role stays.
    const QString role = account.text(acctRole);
    // The count includes this account, so a count of 1 means no other account holds the role.
    if (!role.isEmpty()) {
        if (!readCount(modeller,
                       QStringLiteral("SELECT COUNT(*) FROM `act_accounts` WHERE `acctRole` = %1")
                           .arg(modeller.quoted(role)),
                       &count, error))
            return failed;
        if (count == 1)
            return onlyHolderOfRole;
    }
    // 3.-5. Nothing may depend on it: sub-accounts, budgets, vouchers.
    const std::optional<qint64> subAccounts = subAccountCount(modeller, account.text(acctCode), error);
    if (!subAccounts)
        return failed;
    if (*subAccounts > 0)
        return hasSubAccounts;
    // Budget rows of zero do not block; the delete removes them with the account.
    if (!readCount(modeller,
                   QStringLiteral(
                       "SELECT COUNT(*) FROM `act_consacct` WHERE `consAcctCode` = %1 AND `consBudget` <> 0")
                       .arg(quotedCode),
                   &count, error))
        return failed;
    if (count > 0)
        return hasBudgets;
    qint64 lines = 0;
    // The account counts as used when it stands either as the AR/AP code of a voucher or on a
    // voucher line. The second query runs only when the first succeeded.
    if (!readCount(
            modeller,
            QStringLiteral("SELECT COUNT(*) FROM `act_vouchers` WHERE `vouArapCode` = %1").arg(quotedCode),
            &count, error) ||
        !readCount(
            modeller,
            QStringLiteral("SELECT COUNT(*) FROM `act_v_details` WHERE `vouAcctCode` = %1").arg(quotedCode),
            &lines, error))
        return failed;
    // Saved here means nothing blocks the delete; the caller goes on to write.
    return count + lines > 0 ? hasVouchers : saved;
}

// Saved, failed and any unknown code give an empty text. The too-long texts quote the widths from
// the last validateAccount.
QString AccountStore::messageForCode(int code) const
{
    switch (code) {
    case codeEmpty:
        return L("Account Code must not be left as blank.");
    case codeExists:
        return L("Account Code already exists in the database.");
    case accountGone:
        return L("Account Code does not exist. It may have been deleted or changed.");
    case hasSubAccounts:
        return L("This account has sub-accounts. To delete it, delete the sub-accounts first.");
    case hasBudgets:
        return L("Budgets have been set for this account. To delete it, set the budgets for this account to "
                 "zero first.");
    case hasVouchers:
        return L("Vouchers have been created using this account. To delete it, delete the vouchers first.");
    case sideDiffersFromParent:
        return L("Debit/Credit value is different from the parent's value.");
    case groupDiffersFromParent:
        return L("Account Group is different from the parent's group.");
    case detailWithSubAccounts:
        return L("Account cannot be a Detail account. It has subordinate accounts.");
    case onlyHolderOfRole:
        return L(
            "This is the only account assigned to it's respective account role. You can change its code or "
            "title but you cannot delete it.");
    case roleBelow:
        return L("Subordinate accounts contain a special account. Cannot change Group or Debit/Credit.");
    case codeTooLong:
        return platform::format(L("Account Code must not be longer than %ld characters."), {codeLimit_});
    case titleTooLong:
        return platform::format(L("Account Title must not be longer than %ld characters."), {titleLimit_});
    case parentMissing:
        return L("The parent account does not exist. It may have been deleted or changed.");
    case parentBelowAccount:
        return L("An account cannot be placed below itself or one of its sub-accounts.");
    case moveRefused:
        return L("The account cannot be moved there.");
    case roleOnHeader:
        return L("An account that performs a special role must be a Detail account.");
    case changedMeanwhile:
        return L("The account was changed by someone else since this sheet opened: nothing was saved.");
    default:
        return QString();
    }
}

// --- Save and delete --------------------------------------------------------------------------

AccountStore::Code AccountStore::runInTransaction(const Work& work, QString* error)
{
    QString failure;
    // Without an open book nothing is attempted, and the unreachable text is reported.
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        if (error)
            *error = OpenBook::unreachableText();
        return failed;
    }
    // The notifications and the code live outside the lambda so that they survive the transaction;
    // code starts as failed in case the work never runs.
    PendingNotifications notifications;
    Code code = failed;
    // A refusal ends the transaction like a failure: nothing was written.
    const bool done = modeller->runTransaction(
        [&](QString* attemptError) {
            // Cleared at the start of each call of the work, so if runTransaction calls it again,
            // notifications from an earlier attempt are not posted twice.
            notifications.clear();
            code = work(*modeller, notifications, attemptError);
            // Any code but saved, refusals included, makes runTransaction end without committing.
            return code == saved;
        },
        &failure);
    if (done) {
        // Posted only after the commit, so listeners never hear of a save that was rolled back.
        notifications.post();
        return saved;
    }
    // Codes ordered above saved are refusals and come back as they are, without error text;
    // anything else is reported as failed with the transaction's failure text.
    if (code > saved)
        return code;
    if (error)
        *error = failure;
    return failed;
}

// The blanks typed around a code are no part of it: the code is saved,
// compared and carried to the book's other tables without them.
AccountStore::Code AccountStore::saveAccount(const Record& account, bool bypassWarning, QString* error,
                                             const std::optional<Record>& opened)
{
    // Only the code is trimmed; the title is saved as typed.
    Record trimmed = account.clone();
    trimmed.setObject(account.text(acctCode).trimmed(), acctCode);
    return runInTransaction(
        [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* failure) {
            // The check runs only when the opened record is given, and it runs first inside the
            // transaction, as its own comment requires.
            const Code check = opened ? checkUnchanged(*opened, modeller, failure) : saved;
            if (check != saved)
                return check;
            // The inner overload validates and writes inside the same transaction.
            return saveAccount(trimmed, bypassWarning, modeller, notifications, failure);
        },
        error);
}

// 1. An UPDATE that changes nothing locks the row on every back end (SQLite:
//    the transaction holds the book's write lock already), so no other save
//    of the account comes between this check and the write. It goes first in
//    the transaction: a read after it sees the row as last committed.
// 2. Every column a save writes must hold what the sheet came up with.
AccountStore::Code AccountStore::checkUnchanged(const Record& opened, RVDataModeller& modeller,
                                                QString* error)
{
    // Locks the row by its key, not its code, so a code changed meanwhile is still found.
    const QString key = opened.text(acctKey);
    if (!modeller.execute(
            QStringLiteral("UPDATE `act_accounts` SET `acctKey` = `acctKey` WHERE `acctKey` = %1")
                .arg(modeller.quoted(key)),
            error))
        return failed;
    std::optional<Record> stored;
    if (!readAccount(modeller, acctKey, key, &stored, error))
        return failed;
    if (!stored)
        return accountGone;
    // Only the maintained columns are compared, so a change elsewhere to the credit period or bank
    // account number does not block the save.
    for (const QString& column : maintainedColumns)
        if (stored->text(column) != opened.text(column))
            return changedMeanwhile;
    return saved;
}

AccountStore::Code AccountStore::saveAccount(const Record& account, bool bypassWarning,
                                             RVDataModeller& modeller, PendingNotifications& notifications,
                                             QString* error)
{
    // Validation reads the stored row itself; the row is read again here to choose between insert
    // and update.
    const Code code = validateAccount(account, bypassWarning, modeller, error);
    if (code != saved)
        return code;
    std::optional<Record> stored;
    if (!readAccount(modeller, acctKey, account.text(acctKey), &stored, error))
        return failed;
    // A new account gets the table's defaults for the columns not maintained here.
    if (!stored) {
        Array schema;
        if (!readSchema(modeller, accountsTable, &schema, error) ||
            !modeller.execute(QStringLiteral("INSERT INTO `act_accounts` %1 ")
                                  .arg(RVDataModeller::deriveInsertClauseFromDictionary(
                                      maintainedPart(account), schema, modeller.databaseType())),
                              error))
            return failed;
        // Only a new record in the payload marks a creation for listeners.
        notifications.add(AccountNotifications::accountSaved, savedPayload(std::nullopt, account.clone()));
        return saved;
    }
    return writeAccount(account, *stored, modeller, notifications, error);
}

// 1. A new title goes to the payee of the account's receivable, payable and
//    payment vouchers.
// 2. A new code replaces the old one wherever it stands.
// 3.-4. A new group or side goes down to every account below.
// 5. The maintained columns that changed are written.
AccountStore::Code AccountStore::writeAccount(const Record& account, const Record& stored,
                                              RVDataModeller& modeller, PendingNotifications& notifications,
                                              QString* error)
{
    const QString storedCode = stored.text(acctCode);
    const QString code = account.text(acctCode);
    const QString quotedStoredCode = modeller.quoted(storedCode);
    const QString quotedCode = modeller.quoted(code);
    // Runs before the code is renamed, because it selects vouchers by the stored code; after the
    // rename that code would no longer match.
    if (stored.text(acctTitle) != account.text(acctTitle) &&
        !modeller.execute(
            QStringLiteral("UPDATE `act_vouchers` SET `vouPayorPayee` = %1 WHERE `vouArapCode` = %2 "
                           "AND `vouJournalType` IN ('AR', 'AP', 'PA')")
                .arg(modeller.quoted(account.text(acctTitle)), quotedStoredCode),
            error))
        return failed;
    if (storedCode != code) {
        // The tables and columns that hold an account code: sub-accounts' parent, address,
        // budgets, voucher lines, and the vouchers' AR/AP and check accounts. The account's own
        // code column is written later through the change list.
        const QList<std::pair<QString, QString>> places{
            {QStringLiteral("act_accounts"), acctParent},
            {addressTable, acctCode},
            {QStringLiteral("act_consacct"), QStringLiteral("consAcctCode")},
            {QStringLiteral("act_v_details"), QStringLiteral("vouAcctCode")},
            {QStringLiteral("act_vouchers"), QStringLiteral("vouArapCode")},
            {QStringLiteral("act_vouchers"), QStringLiteral("vouCheckAcctIn")},
            {QStringLiteral("act_vouchers"), QStringLiteral("vouCheckAcctOut")}};
        // Example: a code changed from 1100 to 1110 sets every one of these columns that holds
        // 1100 to 1110.
        for (const auto& [table, column] : places)
            if (!modeller.execute(QStringLiteral("UPDATE `%1` SET `%2` = %3 WHERE `%2` = %4")
                                      .arg(table, column, quotedCode, quotedStoredCode),
                                  error))
                return failed;
    }
    // Group first, then side; each one that changed is pushed down separately.
    for (const QString& column : {acctGroup, acctDebitCredit}) {
        if (stored.text(column) == account.text(column))
            continue;
        // Loaded after the renames, so children are found under the new code, which their parent
        // column now holds.
        const std::optional<AccountTree> chart = AccountTree::load(modeller, QString(), error);
        if (!chart)
            return failed;
        // The account's own key is seeded, so a cycle leading back to it stops there.
        QSet<QString> visited{stored.text(acctKey)};
        for (const Value& child : chart->childrenOf(code)) {
            Record sub = child.record();
            if (visited.contains(sub.text(acctKey)))
                continue;
            visited.insert(sub.text(acctKey));
            // pushDown writes each sub-account whose value differs and queues its notification.
            if (!pushDown(column, account.text(column), sub, *chart, visited, modeller, notifications,
                          error))
                return failed;
        }
    }
    Record saving = account.clone();
    // The maintained part of the stored row is compared with the full record, so only maintained
    // columns that changed go into the SET clause.
    const QStringList changes = RVDataModeller::getChangesBetweenOldRecord(maintainedPart(stored), saving);
    // With no changed column, no row is written and no notification is queued for this account,
    // though pushDown may have queued some for accounts below.
    if (changes.isEmpty())
        return saved;
    Array schema;
    if (!readSchema(modeller, accountsTable, &schema, error) ||
        !modeller.execute(QStringLiteral("UPDATE `act_accounts` SET %1 WHERE `acctKey` = %2")
                              .arg(RVDataModeller::deriveSetClauseFromDictionary(
                                       saving, schema, modeller.databaseType(), changes),
                                   modeller.quoted(stored.text(acctKey))),
                          error))
        return failed;
    // Carries the stored row as old and the saved record as new.
    notifications.add(AccountNotifications::accountSaved, savedPayload(stored.clone(), saving));
    return saved;
}

// The account is copied, so the transaction works on it as selected whatever later happens to the
// caller's record.
AccountStore::Code AccountStore::deleteAccount(const Record& account, QString* error)
{
    const Record shown = account.clone();
    return runInTransaction(
        [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* failure) {
            // Any refusal, or a failure, ends the transaction before anything is deleted.
            const Code code = validateDelete(shown, modeller, failure);
            if (code != saved)
                return code;
            std::optional<Record> stored;
            if (!readAccount(modeller, acctKey, shown.text(acctKey), &stored, failure))
                return failed;
            const QString quotedCode = modeller.quoted(shown.text(acctCode));
            // The account row goes by key; budgets and address go by code. Only zero budgets can
            // remain, since validateDelete refused non-zero ones.
            if (!stored ||
                !modeller.execute(QStringLiteral("DELETE FROM `act_accounts` WHERE `acctKey` = %1")
                                      .arg(modeller.quoted(shown.text(acctKey))),
                                  failure) ||
                !modeller.execute(
                    QStringLiteral("DELETE FROM `act_consacct` WHERE `consAcctCode` = %1").arg(quotedCode),
                    failure) ||
                !modeller.execute(
                    QStringLiteral("DELETE FROM `act_address` WHERE `acctCode` = %1").arg(quotedCode),
                    failure))
                return failed;
            // Two notifications: an AccountSaved with only the old row, marking a deletion, and
            // one that closes the account's window.
            notifications.add(AccountNotifications::accountSaved, savedPayload(*stored, std::nullopt));
            notifications.add(AccountNotifications::accountDeletedCloseAccountWindow,
                              QVariant::fromValue(shown));
            return saved;
        },
        error);
}

// --- Moves ----------------------------------------------------------------------------------

// 1. The dragged account itself and every account below it in the book
//    (not only those shown) cannot take it; in an account window that holds
//    for the window's account too.
// 2. A top-level account stays where it is on the top level.
// 3. Only a header takes sub-accounts; the current parent already has it.
// 4. The top level of the chart takes any account; elsewhere an account
//    holding a role, or with one below it, goes only below an account of its
//    own group and side.
AccountStore::DropCheck AccountStore::checkDrop(const Record& dragged, const std::optional<Record>& target,
                                                const Record& root, const AccountTree& chart)
{
    // The chart window's root carries the chart-root code; an account window's root is its
    // account.
    const bool chartIsRoot = root.text(acctCode) == chartRoot;
    // A drop on an account makes that account the parent. A drop on the top level means the chart
    // root in the chart window, shown as none, and the window's account in an account window.
    const std::optional<Record> newParent = target        ? target
                                            : chartIsRoot ? std::nullopt
                                                          : std::optional<Record>(root);
    // The moved set includes the dragged account itself, so a drop on itself is refused too.
    const QSet<QString> moved = codesAtOrBelow(chart, dragged.text(acctCode));
    if (newParent && moved.contains(newParent->text(acctCode)))
        return {};
    // Dropping on the top level an account that already sits directly below the root changes
    // nothing and is refused.
    if (!target && dragged.text(acctParent) == root.text(acctCode))
        return {};
    if (newParent && (newParent->text(acctHeaderDetail) != header ||
                      newParent->text(acctCode) == dragged.text(acctParent)))
        return {};
    // A drop on the chart's top level needs no group or side check.
    if (!newParent)
        return {true, std::nullopt};
    // A role on the dragged account or anywhere below it limits where it may go.
    const bool roleInvolved =
        !dragged.text(acctRole).isEmpty() || hasRoleBelow(chart, dragged.text(acctCode));
    if (roleInvolved && (newParent->text(acctGroup) != dragged.text(acctGroup) ||
                         newParent->text(acctDebitCredit) != dragged.text(acctDebitCredit)))
        return {};
    return {true, newParent};
}

AccountStore::Code AccountStore::moveAccount(const QString& draggedCode,
                                             const std::optional<QString>& targetCode, const Record& root,
                                             QString* error)
{
    // The root is copied so that the transaction works on it as shown when the drop began.
    const Record shownRoot = root.clone();
    return runInTransaction(
        [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* failure) {
            return moveAccount(draggedCode, targetCode, shownRoot, modeller, notifications, failure);
        },
        error);
}

AccountStore::Code AccountStore::moveAccount(const QString& draggedCode,
                                             const std::optional<QString>& targetCode,
                                             const Record& shownRoot, RVDataModeller& modeller,
                                             PendingNotifications& notifications, QString* error)
{
    // An account window's own account is read again too: it may be the new
    // parent.
    std::optional<Record> root = shownRoot;
    // The chart root has no row, so it is used as given; an account window's root is read again by
    // key.
    if (shownRoot.text(acctCode) != chartRoot &&
        !readAccount(modeller, acctKey, shownRoot.text(acctKey), &root, error))
        return failed;
    if (!root)
        return accountGone;
    std::optional<Record> dragged;
    std::optional<Record> target;
    // Dragged account and target are read by code inside the transaction, so they reflect any
    // change made since the drag began.
    if (!readAccount(modeller, acctCode, draggedCode, &dragged, error) ||
        (targetCode && !readAccount(modeller, acctCode, *targetCode, &target, error)))
        return failed;
    if (!dragged)
        return accountGone;
    // A target named but no longer in the book is reported as a missing parent.
    if (targetCode && !target)
        return parentMissing;
    const std::optional<AccountTree> chart = AccountTree::load(modeller, QString(), error);
    if (!chart)
        return failed;
    // Checked against the freshly read rows and chart, not the ones shown when the drag began.
    const DropCheck check = checkDrop(*dragged, target, *root, *chart);
    if (!check.allowed)
        return moveRefused;
    // Below a new parent, the parent's group and side are taken, so the save passes step 4 and
    // writeAccount pushes them down to the moved subtree.
    Record moved = dragged->clone();
    if (check.newParent) {
        moved.setObject(check.newParent->text(acctCode), acctParent);
        moved.setObject(check.newParent->text(acctGroup), acctGroup);
        moved.setObject(check.newParent->text(acctDebitCredit), acctDebitCredit);
    } else {
        // On the chart's top level the account keeps its own group and side.
        moved.setObject(chartRoot, acctParent);
    }
    // Warnings are bypassed for a move, but the hard refusals of validateAccount still apply.
    return saveAccount(moved, true, modeller, notifications, error);
}

// --- Address ---------------------------------------------------------------------------------

std::optional<Record> AccountStore::readAddress(const QString& code, QString* error)
{
    // Reads outside any transaction, through the open book's modeller.
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        *error = OpenBook::unreachableText();
        return std::nullopt;
    }
    std::optional<Record> address;
    if (!readStoredAddress(*modeller, code, &address, error))
        return std::nullopt;
    if (address)
        return address;
    // Without a stored address, a record with the code and every text and the credit period blank
    // is returned, so the sheet shows empty fields and saveAddress inserts a row.
    Record empty{{acctCode, code}};
    for (const AddressText& field : addressTexts)
        empty.setObject(QString(), field.column);
    empty.setObject(QString(), acctCreditPeriod);
    return empty;
}

// 1. Every text fits its column.
// 2. A new row is inserted whole; a stored one gets only what the user
//    changed.
bool AccountStore::saveAddress(const Record& address, const Record& loaded, QString* message)
{
    // A too-long field is reported as failed with its text as the error, so it reaches *message
    // like any other failure.
    QString failure;
    const Code code = runInTransaction(
        [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* error) {
            Array schema;
            if (!readSchema(modeller, addressTable, &schema, error))
                return failed;
            // Each field is measured against its own column width, in the order of addressTexts.
            for (const AddressText& field : addressTexts) {
                const qsizetype width = columnWidth(schema, field.column);
                if (longerThan(address.text(field.column), width)) {
                    *error = platform::format(L("%@ must not be longer than %ld characters."),
                                              {L(field.name), width});
                    return failed;
                }
            }
            std::optional<Record> stored;
            // Read again inside the transaction to choose between insert and update.
            if (!readStoredAddress(modeller, address.text(acctCode), &stored, error))
                return failed;
            Record saving = address.clone();
            const QString databaseType = modeller.databaseType();
            if (!stored) {
                // A new row is written with every column of the record.
                if (!modeller.execute(QStringLiteral("INSERT INTO `act_address` %1 ")
                                          .arg(RVDataModeller::deriveInsertClauseFromDictionary(
                                              saving, schema, databaseType)),
                                      error))
                    return failed;
            } else {
                // Changes are taken against the address as the sheet loaded it, not the stored
                // row, so only what the user edited is written.
                const QStringList changes = RVDataModeller::getChangesBetweenOldRecord(loaded, saving);
                if (!changes.isEmpty() &&
                    !modeller.execute(QStringLiteral("UPDATE `act_address` SET %1 WHERE `acctCode` = %2")
                                          .arg(RVDataModeller::deriveSetClauseFromDictionary(
                                                   saving, schema, databaseType, changes),
                                               modeller.quoted(address.text(acctCode))),
                                      error))
                    return failed;
            }
            // Queued even when nothing changed, so listeners hear of every completed save of the
            // sheet.
            notifications.add(AccountNotifications::accountAddressSaved, QVariant::fromValue(saving));
            return saved;
        },
        &failure);
    if (code == saved)
        return true;
    *message = failure;
    return false;
}
