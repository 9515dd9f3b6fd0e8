/*
 * Runs the account sheet of a chart window. The sheet is loaded from its .ui file on first use,
 * filled from an account row, read back into a row, and its saves and deletes go to AccountStore;
 * refusals are shown on the sheet's message line or on the host window's. Opening the sheet for a
 * stored account reads the row again by code. A modify keeps that stored copy in
 * storedWhenOpened_, so the store can answer changedMeanwhile, and the user may then reload the
 * sheet or save over the other change. loadedAccount_ supplies the key, parent and role, which the
 * sheet shows but never edits. recordDidChange_ and shownWhenOpened_ track unsaved input.
 */
#include "accounts/AcctDetailController.h"

#include "book/AccountKeys.h"
#include "book/OpenBook.h"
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

using namespace AccountKeys;

namespace {

const QString sheetFile = QStringLiteral(":/windows/AcctDetail.ui");

QString localized(const QString& englishText)
{
    // Runs the stored English word through the same translation lookup as the literal texts, so
    // group, side and action words are shown translated.
    return L(englishText.toUtf8().constData());
}

} // namespace

AcctDetailController::AcctDetailController(AcctDetailHost* host, QObject* parent) : QObject(parent), host_(host)
{
}

AcctDetailController::~AcctDetailController()
{
    delete sheet_;
}

// --- The account sheet ------------------------------------------------------------------------

QWidget* AcctDetailController::sheet()
{
    // Built only once; every method calls sheet() first, so the outlets exist before they are
    // used.
    if (sheet_)
        return sheet_;
    platform::WindowLoader loader;
    QString loadError;
    sheet_ = loader.loadFile(sheetFile, &loadError);
    // A load failure is logged and leaves an empty widget; its outlets stay null, and the methods
    // that check them return early.
    if (!sheet_) {
        platform::log(loadError);
        sheet_ = new QWidget;
    }
    // Parented into the host window with the Qt::Window flag cleared, so it becomes a child of
    // that window instead of a separate top-level window.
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
    // The two button groups are fetched as plain widgets; they are only enabled and disabled,
    // never read.
    acctDebitCredit_ = outlets_->outlet(QStringLiteral("acctDebitCredit"));
    acctHeaderDetail_ = outlets_->outlet(QStringLiteral("acctHeaderDetail"));
    acctGroup_ = outlets_->outlet<QComboBox>(QStringLiteral("acctGroup"));
    acctRole_ = outlets_->outlet<QComboBox>(QStringLiteral("acctRole"));
    acctDebtorCreditor_ = outlets_->outlet<QComboBox>(QStringLiteral("acctDebtorCreditor"));
    btnAccSheetSave_ = outlets_->outlet<QPushButton>(QStringLiteral("btnAccSheetSave"));
    // Only typing in the code or the title goes through fieldDidChange; button and menu changes
    // show up only when holdsChanges compares the sheet with shownWhenOpened_.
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
    // A clone is kept because unloadSheetDataToObject takes the key, parent and role from it, not
    // from the widgets.
    loadedAccount_ = account.clone();
    sheet_->setWindowTitle(localized(action));
    accSheetMessage_->clear();
    // Any action other than create or modify gets the clone instruction.
    accSheetInstruct_->setText(action == createAction  ? L("ADD ACCOUNT - Please provide the following information:")
                               : action == modifyAction ? L("MODIFY ACCOUNT - You may modify the following information:")
                                                        : L("CLONE ACCOUNT - You may modify the following information:"));
    acctKey_->setText(account.text(acctKey));
    acctCode_->setText(account.text(acctCode));
    acctTitle_->setText(account.text(acctTitle));
    const QString parentCode = account.text(acctParent);
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    // A top-level account shows the translated root name and "Top Level". Otherwise the parent is
    // read by code only for its title; a failed read is logged, and a failed read or a missing
    // parent leaves the title blank.
    if (parentCode == chartRoot) {
        acctParent_->setText(localized(chartRoot));
        acctParentTitle_->setText(L("Top Level"));
    } else {
        std::optional<Record> parent;
        QString error;
        if (modeller && !AccountStore::readAccount(*modeller, acctCode, parentCode, &parent, &error))
            platform::log(error);
        acctParent_->setText(parentCode);
        acctParentTitle_->setText(parent ? parent->text(acctTitle) : QString());
    }
    // With neither word stored (a new top-level account) the buttons keep
    // their state; one of them is always on, so the sheet never reads back a
    // side nobody saw.
    if (account.text(acctDebitCredit) == debit || (!acctDebit_->isChecked() && !acctCredit_->isChecked()))
        acctDebit_->setChecked(true);
    else if (account.text(acctDebitCredit) == credit)
        acctCredit_->setChecked(true);
    if (account.text(acctHeaderDetail) == header)
        acctHeader_->setChecked(true);
    else if (account.text(acctHeaderDetail) == detail)
        acctDetail_->setChecked(true);
    acctGroup_->clear();
    for (const QString& group : groups)
        acctGroup_->addItem(localized(group));
    // indexOf gives -1 for a group not in the list, which is clamped to 0, so the first group is
    // shown.
    acctGroup_->setCurrentIndex(std::max<qsizetype>(0, groups.indexOf(account.text(acctGroup))));
    acctRole_->clear();
    // The empty first entry stands for no role, so the role at row i of the lookup sits at menu
    // index i + 1; a role read at row 2 is shown at index 3.
    acctRole_->addItem(QString());
    const std::optional<Array> roles =
        modeller ? modeller->lookup(QStringLiteral("SELECT * FROM `act_acctrole` ORDER BY `description` ")) : std::nullopt;
    int roleIndex = 0;
    for (qsizetype index = 0; roles && index < roles->count(); ++index) {
        const Record role = roles->recordAt(index);
        acctRole_->addItem(role.text(roleDescription));
        // An empty stored role never matches, so the menu stays on the empty entry.
        if (role.text(roleCode) == account.text(acctRole) && !account.text(acctRole).isEmpty())
            roleIndex = int(index) + 1;
    }
    acctRole_->setCurrentIndex(roleIndex);
    acctDebtorCreditor_->clear();
    acctDebtorCreditor_->addItems({QString(), localized(debtor), localized(creditor)});
    const QString debtorCreditor = account.text(acctDebtorCreditor);
    // Blank, debtor and creditor at indexes 0, 1 and 2, the same order unloadSheetDataToObject
    // maps back from.
    acctDebtorCreditor_->setCurrentIndex(debtorCreditor == debtor ? 1 : debtorCreditor == creditor ? 2 : 0);
}

// Key, parent and role are the loaded row's: the sheet shows them but does
// not edit them (a typed key would update another account, a typed parent
// could orphan one, and the role menu cannot show a role the book lacks).
Record AcctDetailController::unloadSheetDataToObject()
{
    sheet();
    // Same order as the menu items, so the selected index maps back to the stored word; value()
    // gives an empty text for an index out of range.
    const QStringList debtorCreditor{QString(), debtor, creditor};
    return Record{
        {acctKey, loadedAccount_.text(acctKey)},
        {acctCode, acctCode_ ? acctCode_->text() : QString()},
        {acctTitle, acctTitle_ ? acctTitle_->text() : QString()},
        {acctParent, loadedAccount_.text(acctParent)},
        {acctDebitCredit, acctDebit_ && acctDebit_->isChecked() ? debit : credit},
        {acctHeaderDetail, acctHeader_ && acctHeader_->isChecked() ? header : detail},
        {acctGroup, acctGroup_ ? groups.value(acctGroup_->currentIndex()) : QString()},
        {acctRole, loadedAccount_.text(acctRole)},
        {acctDebtorCreditor,
         acctDebtorCreditor_ ? debtorCreditor.value(acctDebtorCreditor_->currentIndex()) : QString()},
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
    // Everything starts disabled, so each load re-derives the state instead of inheriting the
    // previous account's.
    acctHeaderDetail_->setEnabled(false);
    acctDebitCredit_->setEnabled(false);
    acctGroup_->setEnabled(false);
    acctRole_->setEnabled(false);
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    const std::optional<qint64> subAccounts =
        modeller ? AccountStore::subAccountCount(*modeller, account.text(acctCode), &error) : std::nullopt;
    if (!subAccounts)
        platform::log(error);
    // An unreadable count is taken as 1, so header/detail stays locked; an account with an empty
    // code (a new one) may still choose freely.
    if (subAccounts.value_or(1) == 0 || account.text(acctCode).isEmpty())
        acctHeaderDetail_->setEnabled(true);
    if (account.text(acctParent) == chartRoot && account.text(acctRole).isEmpty()) {
        acctDebitCredit_->setEnabled(true);
        acctGroup_->setEnabled(true);
    }
    // Filling the sheet is not an edit: the flag is reset and Save stays off until a code is
    // typed.
    recordDidChange_ = false;
    btnAccSheetSave_->setEnabled(false);
    acctCode_->selectAll();
}

void AcctDetailController::showSheet()
{
    setButtonStatusForAcct(loadedAccount_);
    // The baseline is read back from the widgets, not taken from the row, so holdsChanges compares
    // like with like; a group the list lacks is shown as the first group, and it counts as
    // unchanged until the user picks another one.
    shownWhenOpened_ = unloadSheetDataToObject();
    // The callback lets the sheet machinery ask whether unsaved input exists.
    platform::Sheet::begin(sheet(), host_ ? host_->hostWindow() : nullptr, {},
                           [this] { return holdsChanges(); });
    if (acctCode_) {
        acctCode_->setFocus();
        acctCode_->selectAll();
    }
}

// The flag misses typing while the code is empty (a title typed first).
bool AcctDetailController::holdsChanges()
{
    return recordDidChange_ || !unloadSheetDataToObject().isEqualToDictionary(shownWhenOpened_);
}

void AcctDetailController::createAccount()
{
    if (!host_)
        return;
    // A new account has no stored row to compare with, so the save skips the changed-meanwhile
    // check.
    storedWhenOpened_.reset();
    loadSheetWithData(AccountStore::newAccountSeed(host_->hostRootObject()), createAction);
    showSheet();
}

void AcctDetailController::cloneAccount()
{
    if (host_)
        if (const std::optional<Record> selected = host_->selectedAccount())
            openSheetForStoredAccount(selected->text(acctCode), cloneAction);
}

void AcctDetailController::modifyAccount(QObject* sender)
{
    if (!host_)
        return;
    auto* button = qobject_cast<QAbstractButton*>(sender);
    // The button titled "Modify Account" edits the window's root account; any other sender edits
    // the selected account. The title is compared in its translated form.
    if (button && button->text() == L("Modify Account")) {
        openSheetForStoredAccount(host_->hostRootObject().text(acctCode), modifyAction);
        return;
    }
    if (const std::optional<Record> selected = host_->selectedAccount())
        openSheetForStoredAccount(selected->text(acctCode), modifyAction);
}

// The account is read again: the row shown may be older than the book. An
// account gone meanwhile opens no sheet and the window says so.
void AcctDetailController::openSheetForStoredAccount(const QString& code, const QString& action)
{
    std::optional<Record> stored;
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller || !AccountStore::readAccount(*modeller, acctCode, code, &stored, &error)) {
        platform::beep();
        host_->showMessage(platform::format(L("The account could not be read: %@"), {error}));
        return;
    }
    if (!stored) {
        platform::beep();
        host_->showMessage(store_.messageForCode(AccountStore::accountGone));
        return;
    }
    host_->showMessage(QString());
    // Only a modify keeps the stored row; a clone is saved under a new key, so there is no stored
    // row it could overwrite.
    storedWhenOpened_ = action == modifyAction ? std::optional<Record>(stored->clone()) : std::nullopt;
    loadSheetWithData(action == cloneAction ? AccountStore::cloneSeed(*stored) : *stored, action);
    showSheet();
}

// A blank code (empty or only blanks) keeps Save off, with a beep and the
// reason on the message line, which clears once a code is typed.
void AcctDetailController::fieldDidChange()
{
    if (!acctCode_ || !btnAccSheetSave_)
        return;
    // The message line is compared by text, so typing clears only the blank-code message and
    // leaves any other refusal visible.
    const QString blankCode = store_.messageForCode(AccountStore::codeEmpty);
    if (acctCode_->text().trimmed().isEmpty()) {
        platform::beep();
        btnAccSheetSave_->setEnabled(false);
        if (accSheetMessage_)
            accSheetMessage_->setText(blankCode);
        return;
    }
    if (accSheetMessage_ && accSheetMessage_->text() == blankCode)
        accSheetMessage_->clear();
    recordDidChange_ = true;
    btnAccSheetSave_->setEnabled(true);
}

void AcctDetailController::refuseInSheet(int code, const QString& error)
{
    platform::beep();
    if (accSheetMessage_)
        accSheetMessage_->setText(code == AccountStore::failed
                                      ? platform::format(L("The account could not be saved: %@"), {error})
                                      : store_.messageForCode(code));
}

void AcctDetailController::closeSheet()
{
    recordDidChange_ = false;
    platform::Sheet::end(sheet_, platform::Sheet::OK);
}

void AcctDetailController::accSaveSheetData()
{
    saveSheet(false);
}

// Codes 4 to 6 ask first; "Save" saves with the warnings bypassed, "Don't
// Save" leaves the sheet and its input as they are. An account someone else
// saved since the sheet opened is asked about before anything goes over it.
void AcctDetailController::saveSheet(bool bypassWarning)
{
    QString error;
    // storedWhenOpened_ is empty for a create or a clone, so only a modify can come back with
    // changedMeanwhile.
    const AccountStore::Code code =
        store_.saveAccount(unloadSheetDataToObject(), bypassWarning, &error, storedWhenOpened_);
    switch (code) {
    case AccountStore::saved:
        closeSheet();
        return;
    case AccountStore::changedMeanwhile:
        askAboutChangeMeanwhile();
        return;
    case AccountStore::hasSubAccounts:
    case AccountStore::hasBudgets:
    case AccountStore::hasVouchers:
        // Only warnings 4 to 6 reach the confirmation below; every other refusal is shown on the
        // message line.
        break;
    default:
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
    alert.beginSheetModalForWindow(sheet_, [this](int answer) {
        // The bypassed save goes through the same switch again, so it may still end in
        // changedMeanwhile or in another refusal.
        if (answer == platform::Alert::FirstButton)
            saveSheet(true);
    });
}

// The sheet keeps what was typed until the user chooses: Cancel leaves it
// as it is, Reload shows the account as stored now, Keep Mine saves what the
// sheet shows over the other change once confirmed.
void AcctDetailController::askAboutChangeMeanwhile()
{
    // The reason stays on the message line behind the alert; Cancel, the first button, leaves the
    // sheet exactly as it is.
    refuseInSheet(AccountStore::changedMeanwhile, QString());
    platform::Alert alert;
    alert.setMessageText(L("The account was changed meanwhile."));
    alert.setInformativeText(
        L("Someone else saved this account since this sheet opened. Reload shows the account "
          "as it is stored now, without what you typed; Keep Mine saves what you typed over "
          "their change."));
    alert.addButtonWithTitle(L("Cancel"));
    alert.addButtonWithTitle(L("Reload"));
    alert.addButtonWithTitle(L("Keep Mine"));
    alert.beginSheetModalForWindow(sheet_, [this](int answer) {
        if (answer == platform::Alert::SecondButton)
            reloadSheet();
        else if (answer == platform::Alert::ThirdButton)
            confirmKeepMine();
    });
}

// What the sheet shows goes over the row as stored now; the key, parent and
// role, which the sheet does not edit, are the stored ones. A change saved
// after this one is asked about again.
void AcctDetailController::confirmKeepMine()
{
    platform::Alert alert;
    alert.setMessageText(L("Save your version over the other change?"));
    alert.setInformativeText(L("What was saved meanwhile will be replaced by what this sheet shows."));
    alert.addButtonWithTitle(L("Cancel"));
    alert.addButtonWithTitle(L("Save Anyway"));
    alert.beginSheetModalForWindow(sheet_, [this](int answer) {
        if (answer != platform::Alert::SecondButton)
            return;
        // Read again by key, since the code may be what the other save changed; a failed read or a
        // gone account is shown on the message line and nothing is saved.
        const std::optional<Record> stored = readEditedAccount();
        if (!stored)
            return;
        // The stored key, parent and role become the ones written. The stored row becomes the new
        // baseline, so this save passes the check unless yet another save lands in between, which
        // brings the question back.
        loadedAccount_ = stored->clone();
        storedWhenOpened_ = stored->clone();
        // Without bypass, warnings 4 to 6 are asked about again.
        saveSheet(false);
    });
}

void AcctDetailController::reloadSheet()
{
    const std::optional<Record> stored = readEditedAccount();
    if (!stored)
        return;
    storedWhenOpened_ = stored->clone();
    // Loaded as a modify over what was typed; setButtonStatusForAcct then clears the typing flag
    // and turns Save off, and the baseline is taken from the reloaded sheet.
    loadSheetWithData(*stored, modifyAction);
    setButtonStatusForAcct(*stored);
    shownWhenOpened_ = unloadSheetDataToObject();
}

std::optional<Record> AcctDetailController::readEditedAccount()
{
    std::optional<Record> stored;
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    // A missing modeller has no error text of its own, so the book's unreachable text is shown in
    // its place.
    if (!modeller ||
        !AccountStore::readAccount(*modeller, acctKey, loadedAccount_.text(acctKey), &stored, &error))
        refuseInSheet(AccountStore::failed, modeller ? error : OpenBook::unreachableText());
    else if (!stored)
        refuseInSheet(AccountStore::accountGone, QString());
    return stored;
}

void AcctDetailController::accCloseSheet()
{
    // With no typed change the sheet closes at once; otherwise only the second button, "Don't
    // Save", closes it, and Cancel keeps the input.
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
    // Cloned before the alert, so the row deleted is the one selected when the question was asked,
    // even if the selection changes while the alert is up.
    const Record account = selected->clone();
    alert.beginSheetModalForWindow(host_->hostWindow(), [this, account](int answer) {
        if (answer != platform::Alert::SecondButton)
            return;
        QString error;
        const AccountStore::Code code = store_.deleteAccount(account, &error);
        // On success the host message is only cleared; closing or refreshing windows follows from
        // the notifications AccountStore posts.
        if (code == AccountStore::saved) {
            host_->showMessage(QString());
            return;
        }
        platform::beep();
        // failed shows the error text; any refusal (a role's last holder, sub-accounts, budgets,
        // vouchers, a gone account) shows the store's message.
        host_->showMessage(code == AccountStore::failed
                               ? platform::format(L("The account could not be deleted: %@"), {error})
                               : store_.messageForCode(code));
    });
}
