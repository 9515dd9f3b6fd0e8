#include "accounts/AcctDetailController.h"

#include "accounts/AccountTree.h"
#include "accounts/UserCode.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/OpenBook.h"
#include "book/RecordKey.h"
#include "book/VoucherKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowLoader.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVariantMap>

using namespace AccountKeys;

namespace {

const QString sheetFile = QStringLiteral(":/windows/AcctDetail.ui");

QString text(const Record& record, const QString& key)
{
    return record.objectForKey(key).text();
}

QString localized(const QString& englishText)
{
    return L(englishText.toUtf8().constData());
}

QString quoted(const QString& value, RVDataModeller& modeller)
{
    return RVDataModeller::quotedStringForObject(value, modeller.databaseType());
}

// The first column of the first row of a query as a number; false with
// *error when it failed.
bool readCount(RVDataModeller& modeller, const QString& sql, qint64* count, QString* error)
{
    const std::optional<Array> rows = modeller.lookup(sql, error);
    if (!rows)
        return false;
    *count = rows->isEmpty() || rows->recordAt(0).count() == 0 ? 0 : rows->recordAt(0).valueAtIndex(0).toInteger();
    return true;
}

bool readSchema(RVDataModeller& modeller, Array* schema, QString* error)
{
    const std::optional<Array> columns = modeller.schemaArrayForTable(accountsTable);
    if (!columns || columns->isEmpty()) {
        *error = platform::format(L("The columns of the table %@ could not be read."), {accountsTable});
        return false;
    }
    *schema = *columns;
    return true;
}

bool longerThan(const QString& value, qsizetype width)
{
    return width > 0 && value.toUcs4().size() > width;
}

// The stored row cut down to the columns account maintenance writes, so that
// change detection leaves the other columns (credit period, bank account
// number) out of the UPDATE.
Record maintainedPart(const Record& account)
{
    Record part;
    for (const QString& column : maintainedColumns)
        if (account.contains(column))
            part.setObject(account.objectForKey(column), column);
    return part;
}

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
    const Record before = account.clone();
    account.setObject(value, column);
    if (text(before, column) != value
        && !modeller.execute(QStringLiteral("UPDATE `act_accounts` SET `%1` = %2 WHERE `acctKey` = %3")
                                 .arg(column, quoted(value, modeller), quoted(text(account, acctKey), modeller)),
                             error))
        return false;
    for (const Value& child : chart.childrenOf(text(account, acctCode))) {
        Record sub = child.record();
        if (visited.contains(text(sub, acctKey)))
            continue;
        visited.insert(text(sub, acctKey));
        if (!pushDown(column, value, sub, chart, visited, modeller, notifications, error))
            return false;
    }
    notifications.add(AccountNotifications::accountSaved, savedPayload(before, account.clone()));
    return true;
}

} // namespace

AcctDetailController::AcctDetailController(AcctDetailHost* host, QObject* parent) : QObject(parent), host_(host)
{
}

AcctDetailController::~AcctDetailController()
{
    delete sheet_;
}

qsizetype AcctDetailController::columnWidth(const Array& schema, const QString& column)
{
    const std::optional<Record> field = RVDataModeller::getFieldDictionaryFromSchema(schema, column);
    return field ? field->objectForKey(QStringLiteral("Length")).text().toLongLong() : 0;
}

// --- Seeds ---------------------------------------------------------------------------

Record AcctDetailController::newAccountSeed(const Record& root)
{
    return Record{{acctKey, RecordKey::newKey()},
                  {acctCode, QString()},
                  {acctTitle, QString()},
                  {acctParent, text(root, acctCode)},
                  {acctGroup, text(root, acctGroup)},
                  {acctDebitCredit, text(root, acctDebitCredit)},
                  {acctHeaderDetail, detail},
                  {acctDebtorCreditor, QString()},
                  {acctRole, QString()},
                  {acctCreditPeriod, QString()},
                  {acctBankAcctNo, QString()}};
}

Record AcctDetailController::cloneSeed(const Record& source)
{
    Record copy = maintainedPart(source);
    copy.setObject(RecordKey::newKey(), acctKey);
    copy.setObject(platform::format(L("%@ Copy"), {text(source, acctCode)}), acctCode);
    copy.setObject(text(source, acctRole) == checkingAccountRole ? checkingAccountRole : QString(), acctRole);
    return copy;
}

// --- Reading --------------------------------------------------------------------------

bool AcctDetailController::readAccount(RVDataModeller& modeller, const QString& column, const QString& value,
                                       std::optional<Record>* account, QString* error)
{
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral("SELECT * FROM `act_accounts` WHERE `%1` = %2").arg(column, quoted(value, modeller)), error);
    if (!rows)
        return false;
    *account = rows->isEmpty() ? std::nullopt : std::optional<Record>(rows->recordAt(0));
    return true;
}

std::optional<bool> AcctDetailController::checkIfHasAcctRoleForAcct(const QString& code, RVDataModeller& modeller,
                                                                    QString* error)
{
    const std::optional<AccountTree> chart = AccountTree::load(modeller, QString(), error);
    if (!chart)
        return std::nullopt;
    return hasRoleBelow(*chart, code);
}

namespace {

bool hasRoleBelow(const AccountTree& chart, const QString& code, QSet<QString>& visited)
{
    for (const Value& child : chart.childrenOf(code)) {
        const Record sub = child.record();
        if (visited.contains(text(sub, acctKey)))
            continue;
        visited.insert(text(sub, acctKey));
        if (!text(sub, acctRole).isEmpty())
            return true;
        if (text(sub, acctHeaderDetail) == header && hasRoleBelow(chart, text(sub, acctCode), visited))
            return true;
    }
    return false;
}

} // namespace

// A sub-account with a role, or a header with one below it. An account met
// twice (a cycle in an older book) is not walked again.
bool AcctDetailController::hasRoleBelow(const AccountTree& chart, const QString& code)
{
    QSet<QString> visited;
    return ::hasRoleBelow(chart, code, visited);
}

QSet<QString> AcctDetailController::codesAtOrBelow(const AccountTree& chart, const QString& code)
{
    QSet<QString> codes{code};
    QList<QString> pending{code};
    while (!pending.isEmpty()) {
        for (const Value& child : chart.childrenOf(pending.takeLast())) {
            const QString childCode = text(child.record(), acctCode);
            if (!codes.contains(childCode)) {
                codes.insert(childCode);
                pending.append(childCode);
            }
        }
    }
    return codes;
}

// --- Validation --------------------------------------------------------------------------

// The tests run in this order; the first that hits gives its code. Codes 12
// to 15 guard what the columns cannot hold and the shape of the tree.
int AcctDetailController::validateAccount(const Record& account, bool bypassWarning, RVDataModeller& modeller,
                                          QString* error)
{
    const QString code = text(account, acctCode);
    // 1. Code empty, too long; title too long.
    if (code.isEmpty())
        return codeEmpty;
    Array schema;
    if (!readSchema(modeller, &schema, error))
        return failed;
    codeLimit_ = columnWidth(schema, acctCode);
    titleLimit_ = columnWidth(schema, acctTitle);
    if (longerThan(code, codeLimit_))
        return codeTooLong;
    if (longerThan(text(account, acctTitle), titleLimit_))
        return titleTooLong;
    // 2. The code is another account's, or the chart root's, case and
    //    blanks around it aside.
    const std::optional<bool> taken =
        UserCode::isAmong(code, modeller,
                          QStringLiteral("SELECT `acctCode` FROM `act_accounts` WHERE `acctKey` <> %1")
                              .arg(quoted(text(account, acctKey), modeller)),
                          error);
    if (!taken)
        return failed;
    if (*taken || UserCode::same(code, chartRoot))
        return codeExists;
    std::optional<Record> stored;
    if (!readAccount(modeller, acctKey, text(account, acctKey), &stored, error))
        return failed;
    // 3. A new parent must be the chart root or an account in the book, and
    //    not the account itself or one below it.
    const QString parentCode = text(account, acctParent);
    std::optional<Record> parent;
    if (parentCode != chartRoot && !readAccount(modeller, acctCode, parentCode, &parent, error))
        return failed;
    if (!stored || text(*stored, acctParent) != parentCode) {
        if (parentCode != chartRoot && !parent)
            return parentMissing;
        if (stored) {
            const std::optional<AccountTree> chart = AccountTree::load(modeller, QString(), error);
            if (!chart)
                return failed;
            if (parentCode == code || codesAtOrBelow(*chart, text(*stored, acctCode)).contains(parentCode))
                return parentBelowAccount;
        }
    }
    if (!stored)
        return saved;
    const QString storedCode = text(*stored, acctCode);
    const QString quotedStoredCode = quoted(storedCode, modeller);
    // 4. Side or group changed: they must match the parent's, with no role below.
    const bool sideChanged = text(*stored, acctDebitCredit) != text(account, acctDebitCredit);
    const bool groupChanged = text(*stored, acctGroup) != text(account, acctGroup);
    if (sideChanged || groupChanged) {
        if (parent && text(*parent, acctDebitCredit) != text(account, acctDebitCredit))
            return sideDiffersFromParent;
        if (parent && text(*parent, acctGroup) != text(account, acctGroup))
            return groupDiffersFromParent;
        const std::optional<bool> roleFound = checkIfHasAcctRoleForAcct(storedCode, modeller, error);
        if (!roleFound)
            return failed;
        if (*roleFound)
            return roleBelow;
    }
    qint64 subAccounts = 0;
    if (!readCount(modeller, QStringLiteral("SELECT COUNT(*) FROM `act_accounts` WHERE `acctParent` = %1").arg(quotedStoredCode),
                   &subAccounts, error))
        return failed;
    // 5. A header with sub-accounts stays a header.
    if (text(account, acctHeaderDetail) == detail && text(*stored, acctHeaderDetail) != detail && subAccounts > 0)
        return detailWithSubAccounts;
    // 6.-7. Warnings: skipped with bypass, needless when code, side and group stay.
    if (bypassWarning || (code == storedCode && !sideChanged && !groupChanged))
        return saved;
    // 8.-10. What the change reaches: sub-accounts, voucher lines, budgets.
    if (subAccounts > 0)
        return hasSubAccounts;
    qint64 lines = 0;
    if (!readCount(modeller, QStringLiteral("SELECT COUNT(*) FROM `act_v_details` WHERE `vouAcctCode` = %1").arg(quotedStoredCode),
                   &lines, error))
        return failed;
    if (lines > 0)
        return hasVouchers;
    qint64 budgets = 0;
    if (!readCount(modeller,
                   QStringLiteral("SELECT COUNT(*) FROM `act_consacct` WHERE `consAcctCode` = %1 AND `consBudget` <> 0")
                       .arg(quotedStoredCode),
                   &budgets, error))
        return failed;
    return budgets > 0 ? hasBudgets : saved;
}

int AcctDetailController::validateDelete(const Record& account, RVDataModeller& modeller, QString* error)
{
    const QString quotedCode = quoted(text(account, acctCode), modeller);
    qint64 count = 0;
    // 1. The account as selected is still in the book.
    if (!readCount(modeller,
                   QStringLiteral("SELECT COUNT(*) FROM `act_accounts` WHERE `acctKey` = %1 AND `acctCode` = %2")
                       .arg(quoted(text(account, acctKey), modeller), quotedCode),
                   &count, error))
        return failed;
    if (count == 0)
        return accountGone;
    // 2. The last holder of a role stays.
    const QString role = text(account, acctRole);
    if (!role.isEmpty()) {
        if (!readCount(modeller, QStringLiteral("SELECT COUNT(*) FROM `act_accounts` WHERE `acctRole` = %1").arg(quoted(role, modeller)),
                       &count, error))
            return failed;
        if (count == 1)
            return onlyHolderOfRole;
    }
    // 3.-5. Nothing may depend on it: sub-accounts, budgets, vouchers.
    if (!readCount(modeller, QStringLiteral("SELECT COUNT(*) FROM `act_accounts` WHERE `acctParent` = %1").arg(quotedCode),
                   &count, error))
        return failed;
    if (count > 0)
        return hasSubAccounts;
    if (!readCount(modeller,
                   QStringLiteral("SELECT COUNT(*) FROM `act_consacct` WHERE `consAcctCode` = %1 AND `consBudget` <> 0")
                       .arg(quotedCode),
                   &count, error))
        return failed;
    if (count > 0)
        return hasBudgets;
    qint64 lines = 0;
    if (!readCount(modeller, QStringLiteral("SELECT COUNT(*) FROM `act_vouchers` WHERE `vouArapCode` = %1").arg(quotedCode),
                   &count, error)
        || !readCount(modeller, QStringLiteral("SELECT COUNT(*) FROM `act_v_details` WHERE `vouAcctCode` = %1").arg(quotedCode),
                      &lines, error))
        return failed;
    return count + lines > 0 ? hasVouchers : saved;
}

QString AcctDetailController::messageForCode(int code) const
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
        return L("Budgets have been set for this account. To delete it, set the budgets for this account to zero first.");
    case hasVouchers:
        return L("Vouchers have been created using this account. To delete it, delete the vouchers first.");
    case sideDiffersFromParent:
        return L("Debit/Credit value is different from the parent's value.");
    case groupDiffersFromParent:
        return L("Account Group is different from the parent's group.");
    case detailWithSubAccounts:
        return L("Account cannot be a Detail account. It has subordinate accounts.");
    case onlyHolderOfRole:
        return L("This is the only account assigned to it's respective account role. You can change its code or "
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
    default:
        return QString();
    }
}

// --- Save and delete --------------------------------------------------------------------------

int AcctDetailController::runInTransaction(
    const std::function<int(RVDataModeller&, PendingNotifications&, QString*)>& work, QString* error)
{
    QString failure;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        if (error)
            *error = L("There is no connection to the book.");
        return failed;
    }
    PendingNotifications notifications;
    int code = failed;
    // A refusal ends the transaction like a failure: nothing was written.
    const bool done = modeller->runTransaction(
        [&](QString* attemptError) {
            notifications.clear();
            code = work(*modeller, notifications, attemptError);
            return code == saved;
        },
        &failure);
    if (done) {
        notifications.post();
        return saved;
    }
    if (code > saved)
        return code;
    if (error)
        *error = failure;
    return failed;
}

int AcctDetailController::saveAccount(const Record& account, bool bypassWarning, QString* error)
{
    return runInTransaction(
        [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* failure) {
            return saveAccount(account, bypassWarning, modeller, notifications, failure);
        },
        error);
}

int AcctDetailController::saveAccount(const Record& account, bool bypassWarning, RVDataModeller& modeller,
                                      PendingNotifications& notifications, QString* error)
{
    const int code = validateAccount(account, bypassWarning, modeller, error);
    if (code != saved)
        return code;
    std::optional<Record> stored;
    if (!readAccount(modeller, acctKey, text(account, acctKey), &stored, error))
        return failed;
    // A new account gets the table's defaults for the columns not maintained here.
    if (!stored) {
        Array schema;
        if (!readSchema(modeller, &schema, error)
            || !modeller.execute(QStringLiteral("INSERT INTO `act_accounts` %1 ")
                                     .arg(RVDataModeller::deriveInsertClauseFromDictionary(maintainedPart(account), schema,
                                                                                           modeller.databaseType())),
                                 error))
            return failed;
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
int AcctDetailController::writeAccount(const Record& account, const Record& stored, RVDataModeller& modeller,
                                       PendingNotifications& notifications, QString* error)
{
    const QString storedCode = text(stored, acctCode);
    const QString code = text(account, acctCode);
    const QString quotedStoredCode = quoted(storedCode, modeller);
    const QString quotedCode = quoted(code, modeller);
    if (text(stored, acctTitle) != text(account, acctTitle)
        && !modeller.execute(QStringLiteral("UPDATE `act_vouchers` SET `vouPayorPayee` = %1 WHERE `vouArapCode` = %2 "
                                            "AND `vouJournalType` IN ('AR', 'AP', 'PA')")
                                 .arg(quoted(text(account, acctTitle), modeller), quotedStoredCode),
                             error))
        return failed;
    if (storedCode != code) {
        const QList<std::pair<QString, QString>> places{
            {accountsTable, acctParent},
            {addressTable, acctCode},
            {QStringLiteral("act_consacct"), QStringLiteral("consAcctCode")},
            {VoucherKeys::linesTable, VoucherKeys::vouAcctCode},
            {VoucherKeys::vouchersTable, VoucherKeys::vouArapCode},
            {VoucherKeys::vouchersTable, VoucherKeys::vouCheckAcctIn},
            {VoucherKeys::vouchersTable, VoucherKeys::vouCheckAcctOut}};
        for (const auto& [table, column] : places)
            if (!modeller.execute(QStringLiteral("UPDATE `%1` SET `%2` = %3 WHERE `%2` = %4")
                                      .arg(table, column, quotedCode, quotedStoredCode),
                                  error))
                return failed;
    }
    for (const QString& column : {acctGroup, acctDebitCredit}) {
        if (text(stored, column) == text(account, column))
            continue;
        const std::optional<AccountTree> chart = AccountTree::load(modeller, QString(), error);
        if (!chart)
            return failed;
        QSet<QString> visited{text(stored, acctKey)};
        for (const Value& child : chart->childrenOf(code)) {
            Record sub = child.record();
            if (visited.contains(text(sub, acctKey)))
                continue;
            visited.insert(text(sub, acctKey));
            if (!pushDown(column, text(account, column), sub, *chart, visited, modeller, notifications, error))
                return failed;
        }
    }
    Record saving = account.clone();
    const QStringList changes = RVDataModeller::getChangesBetweenOldRecord(maintainedPart(stored), saving);
    if (changes.isEmpty())
        return saved;
    Array schema;
    if (!readSchema(modeller, &schema, error)
        || !modeller.execute(QStringLiteral("UPDATE `act_accounts` SET %1 WHERE `acctKey` = %2")
                                 .arg(RVDataModeller::deriveSetClauseFromDictionary(saving, schema,
                                                                                    modeller.databaseType(), changes),
                                      quoted(text(stored, acctKey), modeller)),
                             error))
        return failed;
    notifications.add(AccountNotifications::accountSaved, savedPayload(stored.clone(), saving));
    return saved;
}

int AcctDetailController::saveDeleteAccount(const Record& account, QString* error)
{
    const Record shown = account.clone();
    return runInTransaction(
        [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* failure) {
            const int code = validateDelete(shown, modeller, failure);
            if (code != saved)
                return code;
            std::optional<Record> stored;
            if (!readAccount(modeller, acctKey, text(shown, acctKey), &stored, failure))
                return int(failed);
            const QString quotedCode = quoted(text(shown, acctCode), modeller);
            if (!stored
                || !modeller.execute(QStringLiteral("DELETE FROM `act_accounts` WHERE `acctKey` = %1")
                                         .arg(quoted(text(shown, acctKey), modeller)),
                                     failure)
                || !modeller.execute(
                    QStringLiteral("DELETE FROM `act_consacct` WHERE `consAcctCode` = %1").arg(quotedCode), failure)
                || !modeller.execute(QStringLiteral("DELETE FROM `act_address` WHERE `acctCode` = %1").arg(quotedCode),
                                     failure))
                return int(failed);
            notifications.add(AccountNotifications::accountSaved, savedPayload(*stored, std::nullopt));
            notifications.add(AccountNotifications::accountDeletedCloseAccountWindow, QVariant::fromValue(shown));
            return int(saved);
        },
        error);
}

// --- The account sheet ------------------------------------------------------------------------

QWidget* AcctDetailController::sheet()
{
    if (sheet_)
        return sheet_;
    platform::WindowLoader loader;
    QString loadError;
    sheet_ = loader.loadFile(sheetFile, &loadError);
    if (!sheet_) {
        platform::log(loadError);
        sheet_ = new QWidget;
    }
    if (QWidget* window = host_ ? host_->hostWindow() : nullptr)
        sheet_->setParent(window, sheet_->windowFlags() & ~Qt::Window);
    sheet_->hide();
    outlets_ = std::make_unique<platform::OutletResolver>(this, sheet_, QStringLiteral("Account sheet"));
    outlets_->connectActions();
    accSheetInstruct_ = outlets_->outlet<QLabel>(QStringLiteral("accSheetInstruct"));
    accSheetMessage_ = outlets_->outlet<QLabel>(QStringLiteral("accSheetMessage"));
    acctKey_ = outlets_->outlet<QLineEdit>(QStringLiteral("acctKey"));
    acctCode_ = outlets_->outlet<QLineEdit>(QStringLiteral("acctCode"));
    acctTitle_ = outlets_->outlet<QLineEdit>(QStringLiteral("acctTitle"));
    acctParent_ = outlets_->outlet<QLineEdit>(QStringLiteral("acctParent"));
    acctParentTitle_ = outlets_->outlet<QLineEdit>(QStringLiteral("acctParentTitle"));
    acctDebit_ = outlets_->outlet<QRadioButton>(QStringLiteral("acctDebit"));
    acctCredit_ = outlets_->outlet<QRadioButton>(QStringLiteral("acctCredit"));
    acctHeader_ = outlets_->outlet<QRadioButton>(QStringLiteral("acctHeader"));
    acctDetail_ = outlets_->outlet<QRadioButton>(QStringLiteral("acctDetail"));
    acctDebitCredit_ = outlets_->outlet(QStringLiteral("acctDebitCredit"));
    acctHeaderDetail_ = outlets_->outlet(QStringLiteral("acctHeaderDetail"));
    acctGroup_ = outlets_->outlet<QComboBox>(QStringLiteral("acctGroup"));
    acctRole_ = outlets_->outlet<QComboBox>(QStringLiteral("acctRole"));
    acctDebtorCreditor_ = outlets_->outlet<QComboBox>(QStringLiteral("acctDebtorCreditor"));
    btnAccSheetSave_ = outlets_->outlet<QPushButton>(QStringLiteral("btnAccSheetSave"));
    for (QLineEdit* field : {acctCode_, acctTitle_})
        if (field)
            connect(field, &QLineEdit::textEdited, this, &AcctDetailController::fieldDidChange);
    return sheet_;
}

QStringList AcctDetailController::missingOutlets() const
{
    return outlets_ ? outlets_->missingOutlets() : QStringList();
}

QStringList AcctDetailController::missingActions() const
{
    return outlets_ ? outlets_->missingActions() : QStringList();
}

void AcctDetailController::loadSheetWithData(const Record& account, const QString& action)
{
    sheet();
    if (!acctCode_ || !acctGroup_ || !acctRole_ || !acctDebtorCreditor_)
        return;
    loadedAccount_ = account.clone();
    sheet_->setWindowTitle(localized(action));
    accSheetMessage_->clear();
    accSheetInstruct_->setText(action == createAction  ? L("ADD ACCOUNT - Please provide the following information:")
                               : action == modifyAction ? L("MODIFY ACCOUNT - You may modify the following information:")
                                                        : L("CLONE ACCOUNT - You may modify the following information:"));
    acctKey_->setText(text(account, acctKey));
    acctCode_->setText(text(account, acctCode));
    acctTitle_->setText(text(account, acctTitle));
    const QString parentCode = text(account, acctParent);
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (parentCode == chartRoot) {
        acctParent_->setText(localized(chartRoot));
        acctParentTitle_->setText(L("Top Level"));
    } else {
        std::optional<Record> parent;
        QString error;
        if (modeller && !readAccount(*modeller, acctCode, parentCode, &parent, &error))
            platform::log(error);
        acctParent_->setText(parentCode);
        acctParentTitle_->setText(parent ? text(*parent, acctTitle) : QString());
    }
    // With neither word stored (a new top-level account) the buttons keep
    // their state; one of them is always on, so the sheet never reads back a
    // side nobody saw.
    if (text(account, acctDebitCredit) == debit || (!acctDebit_->isChecked() && !acctCredit_->isChecked()))
        acctDebit_->setChecked(true);
    else if (text(account, acctDebitCredit) == credit)
        acctCredit_->setChecked(true);
    if (text(account, acctHeaderDetail) == header)
        acctHeader_->setChecked(true);
    else if (text(account, acctHeaderDetail) == detail)
        acctDetail_->setChecked(true);
    acctGroup_->clear();
    for (const QString& group : groups)
        acctGroup_->addItem(localized(group));
    acctGroup_->setCurrentIndex(std::max<qsizetype>(0, groups.indexOf(text(account, acctGroup))));
    acctRole_->clear();
    acctRole_->addItem(QString());
    const std::optional<Array> roles =
        modeller ? modeller->lookup(QStringLiteral("SELECT * FROM `act_acctrole` ORDER BY `description` ")) : std::nullopt;
    int roleIndex = 0;
    for (qsizetype index = 0; roles && index < roles->count(); ++index) {
        const Record role = roles->recordAt(index);
        acctRole_->addItem(text(role, roleDescription));
        if (text(role, roleCode) == text(account, acctRole) && !text(account, acctRole).isEmpty())
            roleIndex = int(index) + 1;
    }
    acctRole_->setCurrentIndex(roleIndex);
    acctDebtorCreditor_->clear();
    acctDebtorCreditor_->addItems({QString(), localized(debtor), localized(creditor)});
    const QString debtorCreditor = text(account, acctDebtorCreditor);
    acctDebtorCreditor_->setCurrentIndex(debtorCreditor == debtor ? 1 : debtorCreditor == creditor ? 2 : 0);
}

// Key, parent and role are the loaded row's: the sheet shows them but does
// not edit them (a typed key would update another account, a typed parent
// could orphan one, and the role menu cannot show a role the book lacks).
Record AcctDetailController::unloadSheetDataToObject()
{
    sheet();
    const QStringList debtorCreditor{QString(), debtor, creditor};
    return Record{
        {acctKey, text(loadedAccount_, acctKey)},
        {acctCode, acctCode_ ? acctCode_->text() : QString()},
        {acctTitle, acctTitle_ ? acctTitle_->text() : QString()},
        {acctParent, text(loadedAccount_, acctParent)},
        {acctDebitCredit, acctDebit_ && acctDebit_->isChecked() ? debit : credit},
        {acctHeaderDetail, acctHeader_ && acctHeader_->isChecked() ? header : detail},
        {acctGroup, acctGroup_ ? groups.value(acctGroup_->currentIndex()) : QString()},
        {acctRole, text(loadedAccount_, acctRole)},
        {acctDebtorCreditor, acctDebtorCreditor_ ? debtorCreditor.value(acctDebtorCreditor_->currentIndex()) : QString()},
    };
}

// Header/detail is free while the account has no sub-accounts; group and
// side only for a top-level account without a role (below the top level they
// follow the parent). The role is never edited here.
void AcctDetailController::setButtonStatusForAcct(const Record& account)
{
    sheet();
    if (!acctCode_ || !acctDebitCredit_ || !acctHeaderDetail_ || !acctGroup_ || !acctRole_ || !btnAccSheetSave_)
        return;
    acctHeaderDetail_->setEnabled(false);
    acctDebitCredit_->setEnabled(false);
    acctGroup_->setEnabled(false);
    acctRole_->setEnabled(false);
    qint64 subAccounts = 0;
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller
        || !readCount(*modeller,
                      QStringLiteral("SELECT COUNT(*) FROM `act_accounts` WHERE `acctParent` = %1")
                          .arg(quoted(text(account, acctCode), *modeller)),
                      &subAccounts, &error)) {
        platform::log(error);
        subAccounts = 1;
    }
    if (subAccounts == 0 || text(account, acctCode).isEmpty())
        acctHeaderDetail_->setEnabled(true);
    if (text(account, acctParent) == chartRoot && text(account, acctRole).isEmpty()) {
        acctDebitCredit_->setEnabled(true);
        acctGroup_->setEnabled(true);
    }
    recordDidChange_ = false;
    btnAccSheetSave_->setEnabled(false);
    acctCode_->selectAll();
}

void AcctDetailController::showSheet()
{
    setButtonStatusForAcct(loadedAccount_);
    platform::Sheet::begin(sheet(), host_ ? host_->hostWindow() : nullptr);
    if (acctCode_) {
        acctCode_->setFocus();
        acctCode_->selectAll();
    }
}

void AcctDetailController::createAccount()
{
    if (!host_)
        return;
    loadSheetWithData(newAccountSeed(host_->hostRootObject()), createAction);
    showSheet();
}

void AcctDetailController::cloneAccount()
{
    if (host_)
        if (const std::optional<Record> selected = host_->selectedAccount())
            openSheetForStoredAccount(text(*selected, acctCode), cloneAction);
}

void AcctDetailController::modifyAccount(QObject* sender)
{
    if (!host_)
        return;
    auto* button = qobject_cast<QAbstractButton*>(sender);
    if (button && button->text() == L("Modify Account")) {
        openSheetForStoredAccount(text(host_->hostRootObject(), acctCode), modifyAction);
        return;
    }
    if (const std::optional<Record> selected = host_->selectedAccount())
        openSheetForStoredAccount(text(*selected, acctCode), modifyAction);
}

// The account is read again: the row shown may be older than the book. An
// account gone meanwhile opens no sheet and the window says so.
void AcctDetailController::openSheetForStoredAccount(const QString& code, const QString& action)
{
    std::optional<Record> stored;
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller || !readAccount(*modeller, acctCode, code, &stored, &error)) {
        platform::beep();
        host_->showMessage(platform::format(L("The account could not be read: %@"), {error}));
        return;
    }
    if (!stored) {
        platform::beep();
        host_->showMessage(messageForCode(accountGone));
        return;
    }
    host_->showMessage(QString());
    loadSheetWithData(action == cloneAction ? cloneSeed(*stored) : *stored, action);
    showSheet();
}

void AcctDetailController::fieldDidChange()
{
    if (!acctCode_ || !btnAccSheetSave_)
        return;
    if (acctCode_->text().isEmpty()) {
        platform::beep();
        btnAccSheetSave_->setEnabled(false);
        return;
    }
    recordDidChange_ = true;
    btnAccSheetSave_->setEnabled(true);
}

void AcctDetailController::refuseInSheet(int code, const QString& error)
{
    platform::beep();
    if (accSheetMessage_)
        accSheetMessage_->setText(code == failed ? platform::format(L("The account could not be saved: %@"), {error})
                                                 : messageForCode(code));
}

void AcctDetailController::closeSheet()
{
    recordDidChange_ = false;
    platform::Sheet::end(sheet_, platform::Sheet::OK);
}

// Codes 4 to 6 ask first; "Save" saves with the warnings bypassed, "Don't
// Save" leaves the sheet and its input as they are.
void AcctDetailController::accSaveSheetData()
{
    const Record account = unloadSheetDataToObject();
    QString error;
    const int code = saveAccount(account, false, &error);
    if (code == saved) {
        closeSheet();
        return;
    }
    if (code != hasSubAccounts && code != hasBudgets && code != hasVouchers) {
        refuseInSheet(code, error);
        return;
    }
    platform::Alert alert;
    alert.setMessageText(L("Confirm Save?"));
    alert.setInformativeText(platform::format(L("Your changes to account code, debit-credit or account group values "
                                                "will be updated to existing subordinate accounts and transactions."
                                                "\n\n%@"),
                                              {L("Continue to Save?")}));
    alert.addButtonWithTitle(L("Save"));
    alert.addButtonWithTitle(L("Don't Save"));
    alert.beginSheetModalForWindow(sheet_, [this, account](int answer) {
        if (answer != platform::Alert::FirstButton)
            return;
        QString failure;
        const int confirmed = saveAccount(account, true, &failure);
        if (confirmed == saved)
            closeSheet();
        else
            refuseInSheet(confirmed, failure);
    });
}

void AcctDetailController::accCloseSheet()
{
    if (!recordDidChange_) {
        closeSheet();
        return;
    }
    platform::Alert alert;
    alert.setMessageText(L("Do you want to save the changes made?"));
    alert.setInformativeText(L("Click Cancel to go back and Save your changes"));
    alert.addButtonWithTitle(L("Cancel"));
    alert.addButtonWithTitle(L("Don't Save"));
    alert.beginSheetModalForWindow(sheet_, [this](int answer) {
        if (answer == platform::Alert::SecondButton)
            closeSheet();
    });
}

void AcctDetailController::deleteAccount()
{
    if (!host_)
        return;
    const std::optional<Record> selected = host_->selectedAccount();
    if (!selected)
        return;
    platform::Alert alert;
    alert.setMessageText(L("Delete Account"));
    alert.setInformativeText(L("Are you sure you want to delete the selected record?"));
    alert.addButtonWithTitle(L("Cancel"));
    alert.addButtonWithTitle(L("Delete"));
    const Record account = selected->clone();
    alert.beginSheetModalForWindow(host_->hostWindow(), [this, account](int answer) {
        if (answer != platform::Alert::SecondButton)
            return;
        QString error;
        const int code = saveDeleteAccount(account, &error);
        if (code == saved) {
            host_->showMessage(QString());
            return;
        }
        platform::beep();
        host_->showMessage(code == failed ? platform::format(L("The account could not be deleted: %@"), {error})
                                          : messageForCode(code));
    });
}
