/*
 * Drives the cash voucher window on top of the general voucher editor, adding payee, cost centre,
 * checking account, cheque number and amount, with the direction's keys chosen through CashPosting
 * by journal type. updateRootObjectView copies the voucher into the widgets and
 * unloadViewDataToObject reads them back. The typed amount is checked against the sum of the
 * detail lines' amounts, and saving posts through a CashJournal. Account and cost-centre
 * notifications rebuild or patch the two pop-ups while the window is open.
 */
#include "vouchers/CashRecordController.h"

#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "platform/core/Localization.h"
#include "platform/ui/AmountEditor.h"
#include "platform/ui/Beep.h"
#include "vouchers/CashDetailsController.h"
#include "vouchers/CashJournal.h"
#include "vouchers/CashPosting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace VoucherKeys;

namespace {

// Finds a widget of the window by object name, null when none matches; the callers below
// dereference the result directly, so the window must hold each named widget.
template <typename T = QWidget>
T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

CashRecordController::CashRecordController(const QString& windowNibName, QObject* parent)
    : VoucherRecordController(windowNibName, parent)
{
}

Record CashRecordController::createObjectWithDict(const Record& seed)
{
    // Both directions' keys are cleared whatever the journal; a "CP" seed then gets type "P", a
    // "CR" seed "R", and any other journal keeps the base's type.
    Record voucher = VoucherRecordController::createObjectWithDict(seed);
    const QString journal = seed.text(vouJournalType);
    voucher.setObject(QString(), vouPayorPayee);
    for (const QString& key : {vouCheckAcctOut, vouCheckAcctIn, vouChequeNoOut, vouChequeNoIn})
        voucher.setObject(QString(), key);
    voucher.setObject(Decimal(), vouPaidAmtOut);
    voucher.setObject(Decimal(), vouPaidAmtIn);
    if (journal == QStringLiteral("CP"))
        voucher.setObject(QStringLiteral("P"), vouType);
    else if (journal == QStringLiteral("CR"))
        voucher.setObject(QStringLiteral("R"), vouType);
    return voucher;
}

VoucherDetailsController* CashRecordController::makeVoucherDetailsController()
{
    return new CashDetailsController(this, this);
}

void CashRecordController::initCurrencyFormatters()
{
    VoucherRecordController::initCurrencyFormatters();
    for (const char* name : {"vouAmount", "ttlAmount"})
        child<platform::AmountEditor>(window(), name)->setFormatter(vouCurrencyFormatter());
}

QString CashRecordController::journalType() const
{
    return rootObject().text(vouJournalType);
}

// A stored voucher whose rate is not above zero opens with its amounts as
// stored, and says why.
void CashRecordController::awakeFromNib()
{
    VoucherRecordController::awakeFromNib();
    const Decimal rate = rootObject().objectForKey(vouExchangeRate).toDecimal();
    if (rate.isNaN() || rate.isZero() || rate.isNegative())
        showMessage(L("Please enter the Exchange Rate."), false);
}

// --- Showing and reading back -----------------------------------------------------

// 1. The payee or payer, and the level-1 cost centres with the voucher's.
// 2. The checking accounts, the voucher's selected by its code.
// 3. By direction: cheque number, amount, the label and the receipt button.
void CashRecordController::updateRootObjectView()
{
    VoucherRecordController::updateRootObjectView();
    QWidget* view = window();
    const Record voucher = rootObject();
    child<QLineEdit>(view, "vouPayorPayee")->setText(voucher.text(vouPayorPayee));
    auto* costCentres = child<QComboBox>(view, "vouCostCentre1");
    // The list is rebuilt on each redisplay; when the voucher has no cost centre, the selection is
    // left as the rebuilt list sets it.
    costCentres->clear();
    costCentres->addItems(voucherDetailsController()->costCentreArray());
    if (!voucher.text(vouCostCentre1).isEmpty())
        costCentres->setCurrentText(voucher.text(vouCostCentre1));
    const QString journal = journalType();
    // A voucher of another journal gets a pop-up with no account selected, and its cheque number,
    // amount and labels stay as they were.
    if (!CashPosting::isCashJournal(journal)) {
        fillCheckingAccounts(QString());
        return;
    }
    fillCheckingAccounts(voucher.text(CashPosting::checkingAccountKey(journal)));
    child<QLineEdit>(view, "vouChequeNo")->setText(voucher.text(CashPosting::chequeNoKey(journal)));
    child<platform::AmountEditor>(view, "vouAmount")->setAmount(voucher.objectForKey(CashPosting::paidAmountKey(journal)).toDecimal());
    const bool paidOut = journal == QStringLiteral("CP");
    child<QLabel>(view, "labelPayorPayee")->setText(paidOut ? L("Paid To") : L("Received From"));
    child<QLabel>(view, "txtShowReceipt")->setText(paidOut ? QString() : L("Show Receipt"));
}

void CashRecordController::fillCheckingAccounts(const QString& code)
{
    fillCheckingAccountPopUp(child<QComboBox>(window(), "vouCheckAcctTitle"), code);
}

// Titles need not be unique: each item holds its account's code, and a title
// shared by two accounts shows the code beside it.
void CashRecordController::fillCheckingAccountPopUp(QComboBox* popUp, const QString& code)
{
    if (!popUp)
        return;
    popUp->clear();
    // The empty first item carries an empty code, so an unchosen account reads back as empty and
    // validateVoucher rejects it.
    popUp->addItem(QString(), QString());
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    // Without an open book's modeller, or when the query fails, only the empty item is listed.
    const std::optional<Array> rows =
        modeller
            ? modeller->lookup(
                  QStringLiteral("SELECT `acctCode`, `acctTitle` FROM act_accounts WHERE `acctRole` = %1 "
                                 "ORDER BY `acctTitle`, `acctCode`")
                      .arg(RVDataModeller::quotedStringForObject(AccountKeys::checkingAccountRole,
                                                                 modeller->databaseType())))
            : std::nullopt;
    // Titles are counted first so the second pass can mark duplicates; e.g. two accounts titled
    // "Main Bank", codes 1010 and 1020, list as "Main Bank (1010)" and "Main Bank (1020)".
    QHash<QString, int> titles;
    for (const Value& row : rows.value_or(Array()))
        ++titles[row.record().text(AccountKeys::acctTitle)];
    for (const Value& row : rows.value_or(Array())) {
        const QString title = row.record().text(AccountKeys::acctTitle);
        const QString accountCode = row.record().text(AccountKeys::acctCode);
        popUp->addItem(titles.value(title) > 1 ? QStringLiteral("%1 (%2)").arg(title, accountCode) : title,
                       accountCode);
    }
    // findData returns -1 for a code no item holds, and qMax turns that into the empty item.
    popUp->setCurrentIndex(qMax(0, popUp->findData(code)));
}

void CashRecordController::unloadViewDataToObject(Record& voucher)
{
    VoucherRecordController::unloadViewDataToObject(voucher);
    QWidget* view = window();
    voucher.setObject(child<QLineEdit>(view, "vouPayorPayee")->text(), vouPayorPayee);
    voucher.setObject(child<QComboBox>(view, "vouCostCentre1")->currentText(), vouCostCentre1);
    const QString journal = voucher.text(vouJournalType);
    if (!CashPosting::isCashJournal(journal))
        return;
    voucher.setObject(child<QComboBox>(view, "vouCheckAcctTitle")->currentData().toString(),
                      CashPosting::checkingAccountKey(journal));
    voucher.setObject(child<QLineEdit>(view, "vouChequeNo")->text(), CashPosting::chequeNoKey(journal));
    const Decimal amount = typedAmount();
    voucher.setObject(amount, CashPosting::paidAmountKey(journal));
    // vouAmt carries the amount signed by direction with zero tax: paying out 500 stores -500 and
    // receiving 500 stores 500, while the paid-amount key keeps the unsigned 500.
    voucher.setObject(journal == QStringLiteral("CP") ? -amount : amount, vouAmt);
    voucher.setObject(Decimal(), vouAmtTax);
}

// --- Totals, enabling, validation ---------------------------------------------------------

Decimal CashRecordController::typedAmount() const
{
    auto* amount =
        const_cast<CashRecordController*>(this)->window()->findChild<platform::AmountEditor*>(vouAmount);
    // value_or turns an amount the editor cannot read into zero, so a half-typed amount compares
    // as zero in totalsAreEqual.
    return amount ? amount->amount().value_or(Decimal()) : Decimal();
}

Decimal CashRecordController::linesTotal() const
{
    Decimal total;
    // Sums each detail line's vouAmount in the voucher's currency, the same value CashPosting
    // multiplies by the rate.
    for (const Value& line : voucherDetailsController()->voucherDetails())
        total += line.record().objectForKey(vouAmount).toDecimal();
    return total;
}

void CashRecordController::redisplayTotals()
{
    child<platform::AmountEditor>(window(), "ttlAmount")->setAmount(linesTotal());
}

// The amount and its lines' total compared as decimals.
bool CashRecordController::totalsAreEqual() const
{
    const Decimal total = linesTotal();
    // A NaN total never counts as equal, so validatePrint returns the totals message.
    return !total.isNaN() && typedAmount().compare(total) == 0;
}

QString CashRecordController::totalsMessage() const
{
    return L("Voucher Amount is not equal to total details amount.");
}

// The chosen currency formats the amounts anew.
void CashRecordController::fieldDidChange(QObject* sender)
{
    // A field tagged 20 reformats the amount before the base handles the change.
    if (sender && sender->property("tag").toInt() == 20)
        child<platform::AmountEditor>(window(), "vouAmount")->reformat();
    VoucherRecordController::fieldDidChange(sender);
}

void CashRecordController::enablePrintButton(bool flag)
{
    // A voucher counts as stored once it has a reference number; printing needs that and the flag,
    // and the receipt button also needs a "CR" journal.
    const bool stored = !rootObject().text(vouRefNo).isEmpty();
    child<QPushButton>(window(), "btnPrint")->setEnabled(stored && flag);
    child<QPushButton>(window(), "btnShowReceipt")
        ->setEnabled(stored && flag && journalType() == QStringLiteral("CR"));
}

int CashRecordController::validateVoucher()
{
    const int code = VoucherRecordController::validateVoucher();
    if (code != Valid)
        return code;
    // Runs only after the general checks pass, and reads the pop-up rather than the voucher, so it
    // checks the current selection before anything is unloaded.
    if (child<QComboBox>(window(), "vouCheckAcctTitle")->currentData().toString().isEmpty()) {
        showMessage(L("Please select a Checking Account."), true);
        return NoCheckingAccount;
    }
    return Valid;
}

QString CashRecordController::validatePrint()
{
    // An empty string lets printing go ahead.
    return totalsAreEqual() ? QString() : totalsMessage();
}

std::shared_ptr<VoucherStore::Journal> CashRecordController::journal() const
{
    // A new CashJournal on each call; it holds no state, so a fresh one per call makes no
    // difference.
    return std::make_shared<CashJournal>();
}

void CashRecordController::showReceipt()
{
    // Sent with the voucher prepared for the document and the current detail lines.
    emit printDocumentRequested(L("Customer Receipt"), voucherForDocument(),
                                voucherDetailsController()->voucherDetails());
}

// --- Changes made elsewhere ---------------------------------------------------------------

// A checking account changed: the pop-up is read again and keeps its choice
// by code (following a changed code).
void CashRecordController::handleAccountSavedNotification(const platform::Notification& notification)
{
    const auto [before, after] = VoucherDetailsController::changeOf(notification);
    const auto isChecking = [](const std::optional<Record>& account) {
        return account && account->text(AccountKeys::acctRole) == AccountKeys::checkingAccountRole;
    };
    // Acts when the account was or is a checking account, so one that gains or loses that role
    // also refreshes the list.
    if (!isChecking(before) && !isChecking(after))
        return;
    auto* accounts = child<QComboBox>(window(), "vouCheckAcctTitle");
    QString selected = accounts->currentData().toString();
    // Only a selection of the changed account follows its new code; after a deletion the old code
    // stays, findData misses it, and the empty item is selected.
    if (before && after && selected == before->text(AccountKeys::acctCode))
        selected = after->text(AccountKeys::acctCode);
    fillCheckingAccounts(selected);
}

// The cost-centre pop-up follows a changed or deleted code in place.
void CashRecordController::handleCostCentreSavedNotification(const platform::Notification& notification)
{
    VoucherRecordController::handleCostCentreSavedNotification(notification);
    const auto [before, after] = VoucherDetailsController::changeOf(notification);
    auto* costCentres = child<QComboBox>(window(), "vouCostCentre1");
    const int selected = costCentres->currentIndex();
    // Trace: with items A, B, C and B selected, renaming B to B2 removes index 1, inserts B2 there
    // and reselects index 1; deleting B leaves A, C with index 1, now C; a new code with no
    // before, or an old code not found, is appended.
    int removed = -1;
    if (before) {
        removed = costCentres->findText(before->text(QStringLiteral("code")));
        if (removed >= 0)
            costCentres->removeItem(removed);
    }
    if (after)
        costCentres->insertItem(removed >= 0 ? removed : costCentres->count(),
                                after->text(QStringLiteral("code")));
    if (removed >= 0 && removed == selected)
        costCentres->setCurrentIndex(qMin(removed, costCentres->count() - 1));
}
