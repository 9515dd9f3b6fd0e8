/*
 * Drives the window for one account record. It shows a copy of the account, reads its parent title
 * and role description from the database, and adds two sheets: one edits the debtor or creditor
 * address, the other seeds a history-item voucher. awakeFromNib binds the outlets by object name,
 * creates the postings controller on the postings tab and then fills the view. While a tab other
 * than the first is shown, print and export go to the postings controller; otherwise they go to
 * the chart-of-accounts base. Both sheets check their input before ending with OK, and a refused
 * entry keeps the sheet open with a message.
 */
#include "accounts/AccountRecordController.h"

#include "accounts/AccountStore.h"
#include "accounts/AcctPostingsController.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "book/VoucherOpener.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>

#include <limits>

using namespace AccountKeys;

namespace {

// Translates a stored English value for display. An empty value returns an empty string without a
// lookup, so a blank column shows a blank field.
QString localized(const QString& englishText)
{
    return englishText.isEmpty() ? QString() : L(englishText.toUtf8().constData());
}

// The address columns the sheet edits as text, with their fields.
struct AddressText {
    // Refers to the AccountKeys constant itself instead of holding a copy.
    const QString& column;
    // Object name of the line edit in the address sheet that shows this column.
    const char* field;
};
// Loading, unloading and the change check all walk this one table, so a column added here is
// handled by all three.
const AddressText addressTexts[] = {
    {acctAddressLine1, "addrSheetAcctAddr1"},     {acctAddressLine2, "addrSheetAcctAddr2"},
    {acctAddressLine3, "addrSheetAcctAddr3"},     {acctAddressLine4, "addrSheetAcctAddr4"},
    {acctAddressCountry, "addrSheetAcctCountry"}, {acctAddressPostal, "addrSheetAcctPostal"},
};

} // namespace

AccountRecordController::AccountRecordController(const Record& account, QObject* parent)
    : ChartOfAccountsController(QStringLiteral("AccountRecord"), parent)
{
    // The window's root object is account.clone(), not the caller's record.
    setRootObject(account.clone());
}

QString AccountRecordController::windowTitleForAccount(const QString& code, const QString& title)
{
    // Code and title joined by one space, so code 1200 with title Debtors gives "1200 Debtors".
    // showAccountWindow also uses this string to look for a window that is already open.
    return platform::format("%@ %@", {code, title});
}

platform::WindowController* AccountRecordController::showAccountWindow(const QString& code, const QString& title)
{
    // An account whose window is already open is found by its title and brought forward, so no
    // second window opens.
    if (platform::WindowController* open = platform::WindowRegistry::find(windowTitleForAccount(code, title))) {
        open->showWindow();
        return open;
    }
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    std::optional<Record> account;
    QString error;
    // A missing data modeller or a failed read logs the error and opens no window.
    if (!modeller || !AccountStore::readAccount(*modeller, acctCode, code, &account, &error)) {
        platform::log(error);
        return nullptr;
    }
    // A read that succeeds but finds no account with this code also opens nothing.
    if (!account)
        return nullptr;
    auto* window = new AccountRecordController(*account);
    window->showWindow();
    return window;
}

void AccountRecordController::awakeFromNib()
{
    ChartOfAccountsController::awakeFromNib();
    // The editable fields are looked up under their AccountKeys column names, so the form's object
    // names must match those columns.
    acctKeyField = outlet<QLineEdit>(acctKey);
    acctCodeField = outlet<QLineEdit>(acctCode);
    acctTitleField = outlet<QLineEdit>(acctTitle);
    acctParentField = outlet<QLineEdit>(acctParent);
    acctParentTitleField = outlet<QLineEdit>(QStringLiteral("acctParentTitle"));
    acctDebitCreditField = outlet<QLineEdit>(acctDebitCredit);
    acctHeaderDetailField = outlet<QLineEdit>(acctHeaderDetail);
    acctGroupField = outlet<QLineEdit>(acctGroup);
    acctDebtorCreditorField = outlet<QLineEdit>(acctDebtorCreditor);
    acctRoleField = outlet<QLineEdit>(acctRole);
    btnShowParent = outlet<QAbstractButton>(QStringLiteral("btnShowParent"));
    btnShowAddress = outlet<QAbstractButton>(QStringLiteral("btnShowAddress"));
    tabView = outlet<QTabWidget>(QStringLiteral("tabView"));
    addrSheetWindow = outlet(QStringLiteral("addrSheetWindow"));
    addrSheetMessage = outlet<QLabel>(QStringLiteral("addrSheetMessage"));
    // The results are discarded here; addressField finds these fields again by name each time it
    // is called.
    for (const char* name : {"addrSheetAcctCode", "addrSheetAcctTitle", "addrSheetAcctCreditPeriod"})
        outlet<QLineEdit>(QString::fromLatin1(name));
    for (const AddressText& field : addressTexts)
        outlet<QLineEdit>(QString::fromLatin1(field.field));
    btnNewHistory = outlet<QAbstractButton>(QStringLiteral("btnNewHistory"));
    historyPeriodSheet = outlet(QStringLiteral("historyPeriodSheet"));
    historySheetMessage = outlet<QLabel>(QStringLiteral("historySheetMessage"));
    historySheetYear = outlet<QLineEdit>(QStringLiteral("historySheetYear"));
    historySheetMonth = outlet<QComboBox>(QStringLiteral("historySheetMonth"));
    historySheetJournalType = outlet<QComboBox>(QStringLiteral("historySheetJournalType"));
    // Without a postings tab there is no postings controller. Printing, exporting and selecting an
    // export format then stay with the base class, and tab changes never load postings.
    if (QWidget* postingsTab = outlet(QStringLiteral("postingsTab")))
        acctPostingsController_ = new AcctPostingsController(postingsTab, this);
    // The handler runs after the current tab has changed. It shows or hides the row count and
    // loads postings for the second tab.
    if (tabView)
        connect(tabView, &QTabWidget::currentChanged, this, &AccountRecordController::willSelectTabViewItem);
    // The form is filled only here because updateRootObjectView returns early until acctCodeField
    // is bound.
    updateRootObjectView();
}

void AccountRecordController::windowWillClose()
{
    // The postings controller is stopped before the base class closes the window.
    if (acctPostingsController_)
        acctPostingsController_->stop();
    ChartOfAccountsController::windowWillClose();
}

// --- The account shown -------------------------------------------------------------

void AccountRecordController::updateRootObjectView()
{
    const Record account = rootObject();
    // Before the outlets are bound there is nothing to fill.
    if (!acctCodeField)
        return;
    setTitle(windowTitleForAccount(account.text(acctCode), account.text(acctTitle)));
    // An account whose parent is the chart root has no parent window to open. The show-parent
    // button is hidden, and the parent field shows the root's localized name instead of a code.
    const bool topLevel = account.text(acctParent) == chartRoot;
    if (btnShowParent)
        btnShowParent->setVisible(!topLevel);
    acctParentField->setText(topLevel ? localized(chartRoot) : account.text(acctParent));
    // The address button appears only for accounts with a non-empty acctDebtorCreditor value, that
    // is, debtors and creditors.
    if (btnShowAddress)
        btnShowAddress->setVisible(!account.text(acctDebtorCreditor).isEmpty());
    if (btnExpandAll)
        btnExpandAll->setChecked(false);
    acctKeyField->setText(account.text(acctKey));
    acctCodeField->setText(account.text(acctCode));
    acctTitleField->setText(account.text(acctTitle));
    // The parent title and role are cleared first, so a failed or empty read leaves no value from
    // an earlier account.
    acctParentTitleField->clear();
    // Stored values are shown translated, so these fields hold localized text, not stored keys.
    acctDebitCreditField->setText(localized(account.text(acctDebitCredit)));
    acctHeaderDetailField->setText(localized(account.text(acctHeaderDetail)));
    acctGroupField->setText(localized(account.text(acctGroup)));
    acctDebtorCreditorField->setText(localized(account.text(acctDebtorCreditor)));
    acctRoleField->clear();
    // The parent's title and the role's description, in one read.
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        return;
    const QString databaseType = modeller->databaseType();
    QString error;
    // The key is quoted for the database type in use. The LEFT JOINs keep the account's row even
    // when no parent or role row matches.
    const std::optional<Array> rows = modeller->lookup(
        QStringLiteral("SELECT p.`acctTitle` AS `parentTitle`, r.`description` AS `roleDescription` "
                       "FROM `act_accounts` a LEFT JOIN `act_accounts` p ON p.`acctCode` = a.`acctParent` "
                       "LEFT JOIN `act_acctrole` r ON r.`code` = a.`acctRole` WHERE a.`acctKey` = %1")
            .arg(RVDataModeller::quotedStringForObject(account.text(acctKey), databaseType)),
        &error);
    // A failed query reports through showMessage; the fields filled above keep their values.
    if (!rows) {
        showMessage(platform::format(L("The account could not be read: %@"), {error}));
        return;
    }
    if (!rows->isEmpty()) {
        // A top-level account has no parent row, so its parent title stays empty.
        if (!topLevel)
            acctParentTitleField->setText(rows->recordAt(0).text(QStringLiteral("parentTitle")));
        acctRoleField->setText(rows->recordAt(0).text(QStringLiteral("roleDescription")));
    }
}

// New only below a header; history items only of debtors and creditors.
void AccountRecordController::setButtonStatus()
{
    ChartOfAccountsController::setButtonStatus();
    // The header field holds localized text, so the comparison is with L("Header") rather than the
    // stored key.
    if (btnNew && acctHeaderDetailField)
        btnNew->setEnabled(acctHeaderDetailField->text() == L("Header"));
    if (btnNewHistory && acctDebtorCreditorField)
        btnNewHistory->setEnabled(!acctDebtorCreditorField->text().isEmpty());
}

void AccountRecordController::handleSaveAccountNotification(const platform::Notification& notification)
{
    // The base class handles the notification first, then the buttons are recomputed from the
    // fields.
    ChartOfAccountsController::handleSaveAccountNotification(notification);
    setButtonStatus();
}

void AccountRecordController::showParentAccount()
{
    // The parent's code and the title read into the field form the parent's window title, which
    // also finds its window if it is already open.
    if (acctParentTitleField)
        showAccountWindow(rootObject().text(acctParent), acctParentTitleField->text());
}

// --- Address -------------------------------------------------------------------------

QLineEdit* AccountRecordController::addressField(const QString& name) const
{
    // Fields are found by object name under the sheet window. Without a sheet every lookup returns
    // null, and each caller skips that field.
    return addrSheetWindow ? addrSheetWindow->findChild<QLineEdit*>(name) : nullptr;
}

void AccountRecordController::loadAddressSheetWithData(const Record& address)
{
    // The loaded address is kept as the baseline for the change check and as the old record passed
    // to saveAddress.
    loadedAddress_ = address.clone();
    // The code and title shown come from the account, not from the address record.
    if (QLineEdit* code = addressField(QStringLiteral("addrSheetAcctCode")))
        code->setText(rootObject().text(acctCode));
    if (QLineEdit* title = addressField(QStringLiteral("addrSheetAcctTitle")))
        title->setText(rootObject().text(acctTitle));
    for (const AddressText& field : addressTexts)
        if (QLineEdit* edit = addressField(QString::fromLatin1(field.field)))
            edit->setText(address.text(field.column));
    // The credit period is shown as a whole number of days.
    if (QLineEdit* days = addressField(QStringLiteral("addrSheetAcctCreditPeriod")))
        days->setText(QString::number(address.objectForKey(acctCreditPeriod).toInteger()));
}

bool AccountRecordController::unloadAddressSheetDataToObject(Record& address, QString* message)
{
    // The code always comes from the account, so the address is written under this account
    // whatever code it held before.
    address.setObject(rootObject().text(acctCode), acctCode);
    for (const AddressText& field : addressTexts) {
        const QLineEdit* edit = addressField(QString::fromLatin1(field.field));
        // A field that is not found writes an empty string; the old value is not kept.
        address.setObject(edit ? edit->text() : QString(), field.column);
    }
    const QLineEdit* days = addressField(QStringLiteral("addrSheetAcctCreditPeriod"));
    const QString daysText = days ? days->text().trimmed() : QString();
    bool whole = true;
    // A blank period counts as 0 days. Text such as "30.5" or "abc" fails toLongLong and sets
    // whole to false.
    const qint64 period = daysText.isEmpty() ? 0 : daysText.toLongLong(&whole);
    // The column is an int.
    if (!whole || period < 0 || period > std::numeric_limits<qint32>::max()) {
        *message = platform::format(L("The credit period must be a whole number of days from 0 to %ld."),
                                    {std::numeric_limits<qint32>::max()});
        // Values from 0 to 2147483647 pass; 2147483648 or -1 is refused. The message pointer is
        // written only on refusal and must not be null.
        return false;
    }
    address.setObject(period, acctCreditPeriod);
    return true;
}

bool AccountRecordController::addressSheetHoldsChanges()
{
    // The fields are unloaded into a copy, so the loaded baseline stays unchanged.
    Record shown = loadedAddress_.clone();
    QString message;
    // Input that fails validation counts as a change.
    if (!unloadAddressSheetDataToObject(shown, &message))
        return true;
    // Only the address columns and the credit period are compared. The code always comes from the
    // account, so it is never compared.
    for (const AddressText& field : addressTexts)
        if (shown.text(field.column) != loadedAddress_.text(field.column))
            return true;
    return shown.objectForKey(acctCreditPeriod).toInteger() !=
           loadedAddress_.objectForKey(acctCreditPeriod).toInteger();
}

void AccountRecordController::showAddressSheet()
{
    if (!addrSheetWindow)
        return;
    QString error;
    // The address is read from the store each time the sheet opens.
    const std::optional<Record> address = AccountStore::readAddress(rootObject().text(acctCode), &error);
    if (!address) {
        // On a failed read the sheet does not open, and the error appears in the window's message.
        platform::beep();
        showMessage(platform::format(L("The address could not be read: %@"), {error}));
        return;
    }
    loadAddressSheetWithData(*address);
    // Clears a message left by an earlier refusal.
    if (addrSheetMessage)
        addrSheetMessage->clear();
    // The predicate tells the sheet whether the fields differ from what was loaded.
    platform::Sheet::begin(addrSheetWindow, window(), {}, [this] { return addressSheetHoldsChanges(); });
}

// A refusal or a failure leaves the sheet open with its input.
void AccountRecordController::saveAddressSheetData()
{
    // Starting from the loaded address keeps any columns the sheet does not edit.
    Record address = loadedAddress_.clone();
    QString message;
    // Validation runs before the save, and saveAddress receives the loaded record as the old
    // values.
    if (!unloadAddressSheetDataToObject(address, &message) ||
        !AccountStore::saveAddress(address, loadedAddress_, &message)) {
        platform::beep();
        if (addrSheetMessage)
            addrSheetMessage->setText(message);
        return;
    }
    platform::Sheet::end(addrSheetWindow, platform::Sheet::OK);
}

void AccountRecordController::closeAddressSheet()
{
    platform::Sheet::end(addrSheetWindow, platform::Sheet::Cancel);
}

// --- Postings ----------------------------------------------------------------------------

void AccountRecordController::willSelectTabViewItem(int index)
{
    // The row count tells of the sub-accounts.
    if (noOfRowsText)
        noOfRowsText->setVisible(index == 0);
    // The postings load each time the second tab is chosen. They receive a deep copy of the
    // account rather than the root object, along with the user's retained-earnings setting.
    if (index == 1 && acctPostingsController_)
        acctPostingsController_->showPostings(
            rootObject().deepCopy(), false,
            platform::UserDefaults::standard().boolForKey(SettingKeys::showRetainedEarnings));
}

bool AccountRecordController::showsPostings() const
{
    // Any tab except the first counts as postings, provided a postings controller exists.
    return tabView && tabView->currentIndex() != 0 && acctPostingsController_;
}

void AccountRecordController::printList()
{
    // On the postings tab the postings list is printed; otherwise the base class prints its own
    // list.
    if (showsPostings())
        acctPostingsController_->printList();
    else
        ChartOfAccountsController::printList();
}

void AccountRecordController::exportList()
{
    if (showsPostings())
        acctPostingsController_->exportList();
    else
        ChartOfAccountsController::exportList();
}

void AccountRecordController::selectExportFormat()
{
    if (showsPostings())
        acctPostingsController_->selectExportFormat();
    else
        ChartOfAccountsController::selectExportFormat();
}

// --- History item ------------------------------------------------------------------------

// 1. The financial year's first month (January for a month the menu lacks).
// 2. Without a role the journal follows the account: payable for a
//    creditor, receivable otherwise; with one the menu keeps its choice.
void AccountRecordController::createHistoryServiceRecord()
{
    if (!historyPeriodSheet)
        return;
    if (historySheetMessage)
        historySheetMessage->clear();
    // Without an open book the year is left empty and the month is 0. The month lookup then misses
    // and falls to the first menu entry.
    const std::optional<Record> company = OpenBook::shared() ? OpenBook::shared()->rootObject() : std::nullopt;
    if (historySheetYear)
        historySheetYear->setText(company ? company->objectForKey(CompanyKeys::comFYStartYear).toString()
                                          : QString());
    if (historySheetMonth) {
        const qint64 month = company ? company->objectForKey(CompanyKeys::comFYStartMonth).toInteger() : 0;
        // The month is formatted as two digits to match the menu text, so 4 becomes "04". findText
        // returns -1 on a miss, and max turns that into index 0.
        historySheetMonth->setCurrentIndex(
            std::max(0, historySheetMonth->findText(platform::format("%02ld", {month}))));
    }
    const Record account = rootObject();
    // With a role set, the journal menu keeps whatever it showed before.
    if (historySheetJournalType && account.text(acctRole).isEmpty())
        historySheetJournalType->setCurrentIndex(historySheetJournalType->findText(
            account.text(acctDebtorCreditor) == creditor ? L("Payable") : L("Receivable")));
    platform::Sheet::begin(historyPeriodSheet, window());
}

std::optional<Record> AccountRecordController::historySeed(QString* message) const
{
    // After trimming, only 1000 through 9999 pass. Two-digit years, a leading zero and extra text
    // all fail.
    static const QRegularExpression fourDigits(QStringLiteral("^[1-9][0-9]{3}$"));
    const QString year = historySheetYear ? historySheetYear->text().trimmed() : QString();
    if (!fourDigits.match(year).hasMatch()) {
        *message = L("The year must be a four-digit year.");
        return std::nullopt;
    }
    const Record account = rootObject();
    // Only the localized "Payable" selects the payable journal. Any other choice, or a missing
    // menu, gives receivable.
    const bool payable = historySheetJournalType && historySheetJournalType->currentText() == L("Payable");
    // The month is parsed from the menu text, and a missing menu gives 1. The account's code and
    // title become the voucher's code and payor or payee.
    return Record{
        {VoucherKeys::vouJournalType, payable ? VoucherKeys::payableJournal : VoucherKeys::receivableJournal},
        {VoucherKeys::vouYear, year.toLongLong()},
        {VoucherKeys::vouMonth, historySheetMonth ? historySheetMonth->currentText().toLongLong() : 1},
        {VoucherKeys::vouArapCode, account.objectForKey(acctCode)},
        {VoucherKeys::vouPayorPayee, account.objectForKey(acctTitle)},
        {VoucherKeys::vouInvoiceType, VoucherKeys::historyItem}};
}

platform::WindowController* AccountRecordController::openHistoryItem(const Record& seed)
{
    // Returns the window VoucherOpener gives for the seed; acceptHistorySheet does not use it.
    return VoucherOpener::openNewVoucher(seed);
}

// A year that is no four-digit year keeps the sheet open with its input.
void AccountRecordController::acceptHistorySheet()
{
    QString message;
    const std::optional<Record> seed = historySeed(&message);
    if (!seed) {
        platform::beep();
        if (historySheetMessage)
            historySheetMessage->setText(message);
        return;
    }
    // The sheet ends before the voucher window opens.
    platform::Sheet::end(historyPeriodSheet, platform::Sheet::OK);
    openHistoryItem(*seed);
}

void AccountRecordController::closeHistorySheet()
{
    platform::Sheet::end(historyPeriodSheet, platform::Sheet::Cancel);
}
