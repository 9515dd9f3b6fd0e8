#include "accounts/AcctRoles.h"

#include "accounts/AccountRecordController.h"
#include "accounts/AccountsDataSource.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/OpenBook.h"
#include "book/PendingNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowLoader.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using namespace AccountKeys;

namespace {

// The roles the tab lists, in the order of the menu of roles.
const QStringList& listedRoles()
{
    static const QStringList roles{QStringLiteral("BankChargesAcct"), QStringLiteral("ExchangeGainLossAcct"),
                                   QStringLiteral("PandLAcct"), QStringLiteral("TaxPayableAcct"),
                                   checkingAccountRole};
    return roles;
}

// The columns whose stored words are shown in the user's language.
const QSet<QString>& localizedColumns()
{
    static const QSet<QString> columns{acctGroup, acctDebitCredit, acctHeaderDetail, acctDebtorCreditor, acctParent};
    return columns;
}

QString roleAssignedMessage(const QString& code)
{
    return platform::format(
        L("A Role has already been assigned to selected account: %@. Cannot assign another role to the account."),
        {code});
}

QString headerRefusedMessage(const Record& account)
{
    return platform::format(L("The account %@ %@ is a header account. A role can be performed by a detail "
                              "account only."),
                            {account.text(acctCode), account.text(acctTitle)});
}

bool isHeader(const Record& account)
{
    return account.text(acctHeaderDetail) == header;
}

QString usedInCashVouchersMessage(const QString& code)
{
    return platform::format(
        L("This account is already used in Cash Vouchers: %@. Cannot switch this role to another account."), {code});
}

// The stored account with the code, read on the action's connection; an
// empty optional with *error when the read failed, a null record when there
// is no such account.
std::optional<Record> storedAccount(RVDataModeller& modeller, const QString& code, QString* error)
{
    const std::optional<Array> rows =
        modeller.lookup(QStringLiteral("SELECT * FROM `%1` WHERE `%2` = %3")
                            .arg(accountsTable, acctCode, modeller.quoted(code)),
                        error);
    if (!rows)
        return std::nullopt;
    return rows->isEmpty() ? Record() : rows->recordAt(0);
}

// Sets the role of the stored account and queues its "AccountSaved": the
// stored row before, a copy with the new role after.
bool setRole(RVDataModeller& modeller, const Record& stored, const QString& role,
             PendingNotifications& notifications, QString* error)
{
    if (!modeller.execute(QStringLiteral("UPDATE `%1` SET `%2` = %3 WHERE `%4` = %5")
                              .arg(accountsTable, acctRole, modeller.quoted(role), acctCode,
                                   modeller.quoted(stored.text(acctCode))),
                          error))
        return false;
    Record changed = stored.clone();
    changed.setObject(role, acctRole);
    notifications.add(AccountNotifications::accountSaved,
                      QVariantMap{{AccountNotifications::oldObject, QVariant::fromValue(stored.clone())},
                                  {AccountNotifications::newObject, QVariant::fromValue(changed)}});
    return true;
}

// The number a counting query answers; none with *error when it failed.
std::optional<qint64> count(RVDataModeller& modeller, const QString& sql, QString* error)
{
    const std::optional<Array> rows = modeller.lookup(sql, error);
    if (!rows)
        return std::nullopt;
    return rows->isEmpty() ? 0 : rows->recordAt(0).valueAtIndex(0).toInteger();
}

std::optional<qint64> chequeVoucherCount(RVDataModeller& modeller, const QString& code, QString* error)
{
    const QString literal = modeller.quoted(code);
    return count(modeller,
                 QStringLiteral("SELECT COUNT(*) FROM `act_vouchers` WHERE `vouCheckAcctIn` = %1 OR "
                                "`vouCheckAcctOut` = %1")
                     .arg(literal),
                 error);
}

// Runs `work` on a new connection of the book in one transaction and posts
// what it queued after the commit. `work` answers false with *message (a
// refusal or an error) to roll back.
AcctRoles::Outcome runAction(const std::function<bool(RVDataModeller&, PendingNotifications&, QString*)>& work)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        return {false, OpenBook::unreachableText()};
    PendingNotifications notifications;
    QString message;
    const bool done = modeller->runTransaction(
        [&](QString* error) {
            notifications.clear();
            return work(*modeller, notifications, error);
        },
        &message);
    if (!done)
        return {false, message};
    notifications.post();
    return {true, QString()};
}

} // namespace

AcctRoles::AcctRoles(QWidget* host, QObject* parent) : QObject(parent)
{
    QString loadError;
    platform::WindowLoader loader;
    view_ = loader.loadFile(QStringLiteral(":/windows/AcctRoles.ui"), &loadError);
    if (!view_) {
        missingOutlets_ << loadError;
        return;
    }
    if (host) {
        if (!host->layout())
            new QVBoxLayout(host);
        host->layout()->addWidget(view_);
    }
    platform::OutletResolver resolver(this, view_, QStringLiteral("Special Accounts"));
    acctRolesTableView = resolver.outlet<platform::TableView>(QStringLiteral("acctRolesTableView"));
    removeButton = resolver.outlet<QPushButton>(QStringLiteral("removeButton"));
    message = resolver.outlet<QLabel>(QStringLiteral("message"));
    resolver.connectActions();
    missingOutlets_ = resolver.missingOutlets();
    missingActions_ = resolver.missingActions();

    accountsDataSource_ = new AccountsDataSource(this, this);
    accountsView = accountsDataSource_->viewIn(view_);
    if (acctRolesTableView) {
        acctRolesTableView->setDataSource(this);
        acctRolesTableView->setDelegate(this);
        acctRolesTableView->setDoubleAction([this] { handleDoubleClick(); });
    }
    if (removeButton)
        removeButton->setEnabled(false);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, AccountNotifications::accountSaved,
        [this](const platform::Notification& notification) { handleAccountSavedNotification(notification); });
}

AcctRoles::~AcctRoles()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    closePopover();
}

// --- The rows -------------------------------------------------------------------------

std::optional<Array> AcctRoles::getRoleRecords(RVDataModeller& modeller, QString* error)
{
    QStringList roles;
    for (const QString& role : listedRoles())
        roles << modeller.quoted(role);
    return modeller.lookup(
        QStringLiteral(
            "SELECT b.`%1` AS `%1`, a.`%2` AS `%2`, b.`%3` AS `%3`, b.`%4` AS `%4`, b.`%5` AS `%5`, "
            "b.`%6` AS `%6`, b.`%7` AS `%7` FROM `%8` a, `%9` b WHERE a.`%10` = b.`%1` AND b.`%1` IN "
            "(%11)")
            .arg(acctRole, roleDescription, acctCode, acctTitle, acctGroup, acctDebitCredit, acctHeaderDetail,
                 rolesTable, accountsTable)
            .arg(roleCode, roles.join(QLatin1Char(','))),
        error);
}

Record AcctRoles::newBankRow()
{
    return Record{{acctRole, checkingAccountRole},
                  {roleDescription, L("Checking Account")},
                  {acctCode, QString()},
                  {acctTitle, QString()},
                  {acctGroup, groups.first()},
                  {acctDebitCredit, debit}};
}

QString AcctRoles::headerHolderMessage(const Record& row)
{
    if (!isHeader(row))
        return QString();
    return platform::format(L("The header account %@ %@ cannot perform a role. Select its role and "
                              "double-click a detail account."),
                            {row.text(acctCode), row.text(acctTitle)});
}

QString AcctRoles::headerHolderMessage(const Array& rows)
{
    for (const Value& row : rows)
        if (isHeader(row.record()))
            return headerHolderMessage(row.record());
    return QString();
}

int AcctRoles::bankRowsWithAccount(const Array& rows)
{
    int bankRows = 0;
    for (const Value& row : rows)
        if (row.record().text(acctRole) == checkingAccountRole && !row.record().text(acctCode).isEmpty())
            ++bankRows;
    return bankRows;
}

bool AcctRoles::loadRows()
{
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    const std::optional<Array> rows = modeller ? getRoleRecords(*modeller, &error) : std::nullopt;
    if (!rows) {
        if (message)
            message->setText(modeller ? error : OpenBook::unreachableText());
        return false;
    }
    acctRolesArray_ = *rows;
    if (message && !selectedRoleRow())
        message->setText(headerHolderMessage(acctRolesArray_));
    return true;
}

void AcctRoles::showRecords()
{
    const int selected = acctRolesTableView ? acctRolesTableView->selectedRow() : -1;
    loadRows();
    if (!acctRolesTableView)
        return;
    acctRolesTableView->reloadData();
    if (selected >= 0 && selected < acctRolesArray_.count())
        acctRolesTableView->selectRowIndexes({selected}, false);
}

// The selection goes first: clearing it empties the message line, where a
// failed read then shows its error.
void AcctRoles::refresh()
{
    if (acctRolesTableView)
        acctRolesTableView->deselectAll();
    loadRows();
    if (acctRolesTableView)
        acctRolesTableView->reloadData();
}

void AcctRoles::handleAccountSavedNotification(const platform::Notification&)
{
    refresh();
}

int AcctRoles::numberOfRowsInTableView(platform::TableView*)
{
    return int(acctRolesArray_.count());
}

Value AcctRoles::objectValueForTableColumn(platform::TableView*, const QString& identifier, int row)
{
    if (row < 0 || row >= acctRolesArray_.count())
        return {};
    const Value value = acctRolesArray_.recordAt(row).objectForKey(identifier);
    if (value.isText() && localizedColumns().contains(identifier))
        return L(value.text().toUtf8().constData());
    return value;
}

std::optional<Record> AcctRoles::selectedRoleRow() const
{
    const int row = acctRolesTableView ? acctRolesTableView->selectedRow() : -1;
    if (row < 0 || row >= acctRolesArray_.count())
        return std::nullopt;
    return acctRolesArray_.recordAt(row);
}

// --- Selection and the picker --------------------------------------------------------------

// 1. Remove off; the message line names a role held by a header, if any.
// 2. No selection: the picker closes.
// 3. A bank account named by cash vouchers is refused: it keeps its role.
// 4. Otherwise the picker lists the accounts fit for the role beside the row.
// 5. A bank row may lose its role while another bank row names an account;
//    a bank row still without an account may always go.
void AcctRoles::tableViewSelectionDidChange(platform::TableView*)
{
    if (removeButton)
        removeButton->setEnabled(false);
    if (message)
        message->setText(headerHolderMessage(acctRolesArray_));
    const std::optional<Record> row = selectedRoleRow();
    if (!row) {
        closePopover();
        return;
    }
    const QString role = row->text(acctRole);
    const QString code = row->text(acctCode);
    if (!code.isEmpty() && role == checkingAccountRole) {
        QString error;
        const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
        const std::optional<qint64> uses = modeller ? chequeVoucherCount(*modeller, code, &error) : std::nullopt;
        if (!uses || *uses > 0) {
            if (message)
                message->setText(!uses ? (modeller ? error : OpenBook::unreachableText())
                                       : usedInCashVouchersMessage(code));
            closePopover();
            return;
        }
    }
    openPicker(*row);
    if (removeButton && role == checkingAccountRole)
        removeButton->setEnabled(code.isEmpty() || bankRowsWithAccount(acctRolesArray_) > 1);
}

// A role held by a header says so instead of the usual hint.
void AcctRoles::openPicker(const Record& roleRow)
{
    if (message)
        message->setText(isHeader(roleRow) ? headerHolderMessage(roleRow)
                                           : L("Double-click on any one of the accounts listed to make that "
                                               "account perform the selected role."));
    accountsDataSource_->doSearch(QString(), roleRow.text(acctRole));
    closePopover();
    if (!accountsView || !acctRolesTableView)
        return;
    customPopover_ = std::make_unique<platform::Popover>(accountsView);
    customPopover_->setFocusView(accountsDataSource_->searchField);
    const QRect cell = acctRolesTableView->frameOfCellAtColumn(0, acctRolesTableView->selectedRow());
    customPopover_->showRelativeToRect(cell, acctRolesTableView->viewport(), platform::Popover::MaxXEdge);
}

void AcctRoles::closePopover()
{
    if (customPopover_)
        customPopover_->close();
    customPopover_.reset();
}

// A header opens or closes in the picker, which stays, and the message line
// says why it is not taken.
void AcctRoles::handleDoubleClickAcctDataSource(platform::OutlineView* outlineView)
{
    const std::optional<Record> picked = chosenAccount(outlineView);
    const std::optional<Record> row = selectedRoleRow();
    if (!picked || !row)
        return;
    if (openOrCloseHeader(outlineView, *picked)) {
        if (message)
            message->setText(headerRefusedMessage(*picked));
        return;
    }
    const Outcome outcome = assignRole(row->clone(), picked->clone());
    if (!outcome.done && message)
        message->setText(outcome.message);
}

// --- Writing --------------------------------------------------------------------------------

// 1. The picked account is read again: a header, or one that holds a role by
//    now, is refused.
// 2. The previous holder, read again, gives the role up when it still holds it.
// 3. The picked account takes the role. Its "AccountSaved" follows the
//    previous holder's.
AcctRoles::Outcome AcctRoles::assignRole(const Record& roleRow, const Record& picked)
{
    const QString role = roleRow.text(acctRole);
    const QString pickedCode = picked.text(acctCode);
    if (isHeader(picked))
        return {false, headerRefusedMessage(picked)};
    if (!picked.text(acctRole).isEmpty())
        return {false, roleAssignedMessage(pickedCode)};
    return runAction([&](RVDataModeller& modeller, PendingNotifications& notifications, QString* error) {
        const std::optional<Record> stored = storedAccount(modeller, pickedCode, error);
        if (!stored)
            return false;
        if (stored->isEmpty()) {
            *error = platform::format(L("The account %@ is no longer in the book."), {pickedCode});
            return false;
        }
        if (isHeader(*stored)) {
            *error = headerRefusedMessage(*stored);
            return false;
        }
        if (!stored->text(acctRole).isEmpty()) {
            *error = roleAssignedMessage(pickedCode);
            return false;
        }
        const QString previousCode = roleRow.text(acctCode);
        if (!previousCode.isEmpty()) {
            const std::optional<Record> previous = storedAccount(modeller, previousCode, error);
            if (!previous)
                return false;
            if (!previous->isEmpty() && previous->text(acctRole) == role &&
                !setRole(modeller, *previous, QString(), notifications, error))
                return false;
        }
        return setRole(modeller, *stored, role, notifications, error);
    });
}

// The role is checked against the book as it is now: an account named by
// cash vouchers keeps it, and so does the last account holding it.
AcctRoles::Outcome AcctRoles::removeBankRole(const Record& roleRow)
{
    const QString code = roleRow.text(acctCode);
    if (code.isEmpty())
        return {true, QString()};
    return runAction([&](RVDataModeller& modeller, PendingNotifications& notifications, QString* error) {
        const std::optional<qint64> uses = chequeVoucherCount(modeller, code, error);
        if (!uses)
            return false;
        if (*uses > 0) {
            *error = usedInCashVouchersMessage(code);
            return false;
        }
        const std::optional<qint64> others =
            count(modeller,
                  QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `%2` = %3 AND `%4` <> %5")
                      .arg(accountsTable, acctRole, modeller.quoted(checkingAccountRole), acctCode,
                           modeller.quoted(code)),
                  error);
        if (!others)
            return false;
        if (*others == 0) {
            *error = platform::format(L("%@ is the only bank account: it keeps its role until another account "
                                        "takes it."),
                                      {code});
            return false;
        }
        const std::optional<Record> stored = storedAccount(modeller, code, error);
        if (!stored)
            return false;
        if (stored->isEmpty() || stored->text(acctRole) != checkingAccountRole)
            return true;
        return setRole(modeller, *stored, QString(), notifications, error);
    });
}

// --- Actions ----------------------------------------------------------------------------------

void AcctRoles::add()
{
    acctRolesArray_.append(newBankRow());
    if (!acctRolesTableView)
        return;
    acctRolesTableView->reloadData();
    const int last = int(acctRolesArray_.count()) - 1;
    acctRolesTableView->selectRowIndexes({last}, false);
    acctRolesTableView->scrollRowToVisible(last);
}

// A bank row that never got an account only leaves the table; for any other
// the book is written, and the "AccountSaved" that follows reloads the rows.
void AcctRoles::remove()
{
    const int row = acctRolesTableView ? acctRolesTableView->selectedRow() : -1;
    if (row < 0 || row >= acctRolesArray_.count())
        return;
    const Record roleRow = acctRolesArray_.recordAt(row);
    if (roleRow.text(acctCode).isEmpty()) {
        acctRolesArray_.removeAt(row);
        acctRolesTableView->reloadData();
        acctRolesTableView->deselectAll();
        if (row < acctRolesArray_.count())
            acctRolesTableView->selectRowIndexes({row}, false);
        return;
    }
    const Outcome outcome = removeBankRole(roleRow);
    if (!outcome.done && message)
        message->setText(outcome.message);
}

void AcctRoles::handleDoubleClick()
{
    const std::optional<Record> row = selectedRoleRow();
    if (row && !row->text(acctCode).isEmpty())
        AccountRecordController::showAccountWindow(row->text(acctCode), row->text(acctTitle));
}
