/*
 * Runs the window of a payment or receipt voucher. It seeds new records, shows a stored payment in
 * the fields, reads the fields back into the record for saving, and recomputes the totals on each
 * edit. Every change to money, charges or the receipt/payment choice runs through fieldDidChange
 * to redisplayTotals, which stores totals_ and then calls enableSaveButton. So Save, Delete,
 * Print, the note button and the receipt button all follow the last computed unallocated amount,
 * which validation and the over-payment note read as well. resolvePaymentOutlets looks the outlets
 * up once; the opening and showing methods call it before their base-class step.
 */
#include "vouchers/PaymentRecordController.h"

#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/AmountEditor.h"
#include "platform/ui/Beep.h"
#include "platform/ui/DateValueFormatter.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/TableView.h"
#include "printing/PrintViewController.h"
#include "vouchers/CashRecordController.h"
#include "vouchers/PaymentDetailsController.h"
#include "vouchers/PaymentJournal.h"
#include "vouchers/ServiceRecordController.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace VoucherKeys;
using namespace PaymentAllocation;

namespace {

// The "tag" property value that receiptOrPaymentDidChange takes as the receipt choice; any other
// sender counts as the payment choice.
const int receiptTag = 25;

// Looks a widget up by object name. A null window or a missing or differently typed widget gives
// nullptr, so the helpers below skip such fields.
template <typename T = QWidget>
T* child(QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void setText(QWidget* window, const char* name, const QString& value)
{
    if (auto* field = child<QLineEdit>(window, name))
        field->setText(value);
}

// A missing field reads as an empty string.
QString fieldText(QWidget* window, const char* name)
{
    const auto* field = child<QLineEdit>(window, name);
    return field ? field->text() : QString();
}

void showAmount(QWidget* window, const char* name, const Decimal& amount)
{
    if (auto* field = child<platform::AmountEditor>(window, name))
        field->setAmount(amount);
}

} // namespace

PaymentRecordController::PaymentRecordController(const QString& windowNibName, QObject* parent)
    : VoucherRecordController(windowNibName, parent)
{
}

PaymentRecordController::~PaymentRecordController() = default;

// --- Class operations ---------------------------------------------------------------

Record PaymentRecordController::createObjectWithDict(const Record& seed)
{
    // The party's title is looked up by the seed's code, quoted for the modeller's database type.
    // Without a modeller or a matching row it stays empty.
    Record payment = VoucherRecordController::createObjectWithDict(seed);
    const QString code = seed.text(vouArapCode);
    QString title;
    if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller()) {
        const std::optional<Array> rows =
            modeller->lookup(QStringLiteral("SELECT `acctTitle` FROM act_accounts WHERE `acctCode` = %1")
                                 .arg(RVDataModeller::quotedStringForObject(code, modeller->databaseType())));
        if (rows && !rows->isEmpty())
            title = rows->recordAt(0).text(AccountKeys::acctTitle);
    }
    payment.setObject(code, vouArapCode);
    payment.setObject(seed.objectForKey(vouCurrencyCode), vouCurrencyCode);
    payment.setObject(title, vouPayorPayee);
    // The checking account's currency starts as the voucher currency, so a new payment starts as
    // same-currency.
    payment.setObject(seed.objectForKey(vouCurrencyCode), vouCheckAcctCurr);
    payment.setObject(Decimal(), vouBankCharges);
    // Both money sides start empty and the type starts as a receipt.
    for (const QString& key : {vouCheckAcctIn, vouChequeNoIn})
        payment.setObject(QString(), key);
    payment.setObject(Decimal(), vouPaidAmtIn);
    for (const QString& key : {vouCheckAcctOut, vouChequeNoOut})
        payment.setObject(QString(), key);
    payment.setObject(Decimal(), vouPaidAmtOut);
    payment.setObject(receiptNumbering, vouType);
    const Value invoice = seed.objectForKey(invoiceDetails);
    // An invoice in the seed is cloned into the payment. One from the payable journal turns the
    // voucher into a payment.
    if (invoice.isRecord()) {
        payment.setObject(invoice.record().clone(), invoiceDetails);
        if (invoice.record().text(vouJournalType) == VoucherKeys::payableJournal)
            payment.setObject(VoucherKeys::paymentNumbering, vouType);
    }
    return payment;
}

VoucherRecordController::EditorKind PaymentRecordController::editorKind()
{
    // Registers the editor under "PaymentRecord" with a factory for this controller and the
    // seeding function above.
    return EditorKind{QStringLiteral("PaymentRecord"),
                      [](const QString& windowNibName) -> VoucherRecordController* {
                          return new PaymentRecordController(windowNibName);
                      },
                      &PaymentRecordController::createObjectWithDict};
}

// --- Opening ------------------------------------------------------------------------

VoucherDetailsController* PaymentRecordController::makeVoucherDetailsController()
{
    return new PaymentDetailsController(this, this);
}

PaymentDetailsController* PaymentRecordController::paymentDetailsController() const
{
    // The cast holds only while the details controller is the one makeVoucherDetailsController
    // creates.
    return static_cast<PaymentDetailsController*>(voucherDetailsController());
}

void PaymentRecordController::resolvePaymentOutlets()
{
    // vouCostCentre1_ marks the lookup as done. If the window lacks that outlet, the lookup
    // repeats on each call.
    if (vouCostCentre1_)
        return;
    vouCostCentre1_ = outlet<QComboBox>(QStringLiteral("vouCostCentre1"));
    vouAcctTitleIn_ = outlet<QComboBox>(QStringLiteral("vouAcctTitleIn"));
    vouAcctTitleOut_ = outlet<QComboBox>(QStringLiteral("vouAcctTitleOut"));
    vouReceipt_ = outlet<QRadioButton>(QStringLiteral("vouReceipt"));
    vouPayment_ = outlet<QRadioButton>(QStringLiteral("vouPayment"));
    btnCreateDebitCreditNote_ = outlet<QPushButton>(QStringLiteral("btnCreateDebitCreditNote"));
    btnShowReceipt_ = outlet<QPushButton>(QStringLiteral("btnShowReceipt"));
}

// The money fields are in the payment's currency, the bank charges and the
// gain or loss in the base currency.
void PaymentRecordController::initCurrencyFormatters()
{
    resolvePaymentOutlets();
    VoucherRecordController::initCurrencyFormatters();
    // The base-currency format comes from the company's local currency code, which is empty when
    // no book or company record is open.
    baseCurrencyFormatter_ = std::make_shared<RVDecimalNumberFormatter>();
    const OpenBook* book = OpenBook::shared();
    const std::optional<Record> company = book ? book->rootObject() : std::nullopt;
    baseCurrencyFormatter_->setFormatForCurrencyCode(company ? company->text(CompanyKeys::comLocalCurrency)
                                                             : QString());
    invoiceCurrencyFormatter_ = std::make_shared<RVDecimalNumberFormatter>();
    // Invoice amounts are formatted in the checking account's currency.
    invoiceCurrencyFormatter_->setFormatForCurrencyCode(rootObject().text(vouCheckAcctCurr));
    for (const char* name : {"vouPaidAmtIn", "vouPaidAmtOut", "vouTotalAmtDue", "vouOverPaidAmt", "vouUnallocAmt"})
        if (auto* field = child<platform::AmountEditor>(window(), name))
            field->setFormatter(vouCurrencyFormatter());
    for (const char* name : {"vouBankCharges", "vouExchGainLoss"})
        if (auto* field = child<platform::AmountEditor>(window(), name))
            field->setFormatter(baseCurrencyFormatter_);
}

// The amount columns show in the payment's currency, the dates in the
// locale's form; a double click opens the item.
void PaymentRecordController::awakeFromNib()
{
    resolvePaymentOutlets();
    VoucherRecordController::awakeFromNib();
    if (platform::TableView* table = voucherDetailsController()->detailsTableView()) {
        const auto numbers = std::make_shared<platform::NumberValueFormatter>(vouCurrencyFormatter());
        // The due and applied columns of the lines table share one formatter in the payment's
        // currency.
        for (const QString& key : {vouAmtDue, vouAmtTaxDue, vouAppAmt, vouAppAmtTax})
            table->setFormatter(key, numbers);
        table->setFormatter(vouTransDate,
                            std::make_shared<platform::DateValueFormatter>(
                                std::make_shared<platform::DateFormatter>(OpenBook::localeDateFormatter())));
        PaymentDetailsController* lines = paymentDetailsController();
        // The action captures the details controller's pointer, so double clicks go to it
        // directly.
        table->setDoubleAction([lines] { lines->handleDoubleClick(); });
    }
}

// --- Showing and reading back ----------------------------------------------------------

// 1. The party, the currencies, the charges and both sides' cheques and money.
// 2. The level-1 cost centres with the payment's.
// 3. Both checking-account pop-ups, each with its account selected.
// 4. The receipt or payment choice.
void PaymentRecordController::updateRootObjectView()
{
    resolvePaymentOutlets();
    VoucherRecordController::updateRootObjectView();
    QWidget* view = window();
    const Record payment = rootObject();
    // The window's field names are the record keys themselves.
    for (const QString& key : {vouPayorPayee, vouArapCode, vouCheckAcctCurr, vouChequeNoIn, vouChequeNoOut})
        setText(view, qPrintable(key), payment.text(key));
    for (const QString& key : {vouBankCharges, vouPaidAmtIn, vouPaidAmtOut})
        showAmount(view, qPrintable(key), payment.decimal(key));
    if (vouCostCentre1_) {
        vouCostCentre1_->clear();
        // The pop-up is refilled from the details controller's centres. The payment's centre is
        // selected only when it is set; otherwise the first item added stays current.
        vouCostCentre1_->addItems(voucherDetailsController() ? voucherDetailsController()->costCentreArray()
                                                             : QStringList());
        if (!payment.text(vouCostCentre1).isEmpty())
            vouCostCentre1_->setCurrentText(payment.text(vouCostCentre1));
    }
    CashRecordController::fillCheckingAccountPopUp(vouAcctTitleIn_, payment.text(vouCheckAcctIn));
    CashRecordController::fillCheckingAccountPopUp(vouAcctTitleOut_, payment.text(vouCheckAcctOut));
    // Any type other than the payment numbering, including an empty one, shows as a receipt.
    const bool isReceipt = payment.text(vouType) != VoucherKeys::paymentNumbering;
    if (vouReceipt_)
        vouReceipt_->setChecked(isReceipt);
    if (vouPayment_)
        vouPayment_->setChecked(!isReceipt);
    showReceiptChoice(isReceipt);
}

void PaymentRecordController::showReceiptChoice(bool isReceipt)
{
    if (auto* label = child<QLabel>(window(), "txtShowReceipt"))
        label->setText(isReceipt ? L("Show Receipt") : QString());
    // The receipt button also needs a stored voucher, one with a reference number.
    if (btnShowReceipt_)
        btnShowReceipt_->setEnabled(isReceipt && !rootObject().text(vouRefNo).isEmpty());
}

Decimal PaymentRecordController::typedAmount(const char* name) const
{
    const auto* field = child<platform::AmountEditor>(const_cast<PaymentRecordController*>(this)->window(), name);
    const std::optional<Decimal> amount = field ? field->amount() : std::nullopt;
    // A missing field, an empty amount or NaN all read as zero.
    return amount && !amount->isNaN() ? *amount : Decimal();
}

// 1. The party, the checking account's currency, the charges, the centre.
// 2. The money sides start empty; a side holds money only when its amount is
//    above zero, and then its account and cheque.
// 3. The header's amount: received, or paid out negated; the cheque of the
//    side that moved money.
// 4. Receipt or payment as chosen.
void PaymentRecordController::unloadViewDataToObject(Record& voucher)
{
    VoucherRecordController::unloadViewDataToObject(voucher);
    QWidget* view = window();
    voucher.setObject(fieldText(view, "vouPayorPayee"), vouPayorPayee);
    voucher.setObject(fieldText(view, "vouArapCode"), vouArapCode);
    // The party code also becomes the voucher's account code.
    voucher.setObject(fieldText(view, "vouArapCode"), vouAcctCode);
    voucher.setObject(fieldText(view, "vouCheckAcctCurr"), vouCheckAcctCurr);
    voucher.setObject(typedAmount("vouBankCharges"), vouBankCharges);
    if (vouCostCentre1_)
        voucher.setObject(vouCostCentre1_->currentText(), vouCostCentre1);
    // Clearing first means a side that no longer holds money keeps no old amount or cheque. Each
    // checking account is then taken from its pop-up whatever that side's amount.
    for (const QString& key : {vouCheckAcctIn, vouChequeNoIn, vouCheckAcctOut, vouChequeNoOut})
        voucher.setObject(QString(), key);
    voucher.setObject(Decimal(), vouPaidAmtIn);
    voucher.setObject(Decimal(), vouPaidAmtOut);
    if (vouAcctTitleIn_)
        voucher.setObject(vouAcctTitleIn_->currentData().toString(), vouCheckAcctIn);
    if (vouAcctTitleOut_)
        voucher.setObject(vouAcctTitleOut_->currentData().toString(), vouCheckAcctOut);
    const Decimal received = typedAmount("vouPaidAmtIn");
    // Only an amount above zero fills a side. When both sides hold money, the paid-out side is
    // written last and wins vouChequeNo and vouAmt. Example: In 100 and Out 30 give vouAmt -30.
    if (received > Decimal()) {
        voucher.setObject(fieldText(view, "vouChequeNoIn"), vouChequeNo);
        voucher.setObject(fieldText(view, "vouChequeNoIn"), vouChequeNoIn);
        voucher.setObject(received, vouPaidAmtIn);
        voucher.setObject(received, VoucherKeys::vouAmt);
        voucher.setObject(Decimal(), VoucherKeys::vouAmtTax);
    }
    const Decimal paidOut = typedAmount("vouPaidAmtOut");
    if (paidOut > Decimal()) {
        voucher.setObject(fieldText(view, "vouChequeNoOut"), vouChequeNo);
        voucher.setObject(fieldText(view, "vouChequeNoOut"), vouChequeNoOut);
        voucher.setObject(paidOut, vouPaidAmtOut);
        voucher.setObject(-paidOut, VoucherKeys::vouAmt);
        voucher.setObject(Decimal(), VoucherKeys::vouAmtTax);
    }
    // With neither button checked, vouType keeps whatever the record already held.
    if (vouReceipt_ && vouReceipt_->isChecked())
        voucher.setObject(receiptNumbering, vouType);
    else if (vouPayment_ && vouPayment_->isChecked())
        voucher.setObject(VoucherKeys::paymentNumbering, vouType);
}

// --- Totals and enabling -------------------------------------------------------------------

PaymentAllocation::Money PaymentRecordController::money() const
{
    Money entered;
    entered.received = typedAmount("vouPaidAmtIn");
    entered.paidOut = typedAmount("vouPaidAmtOut");
    // A missing rate editor, an empty rate or NaN give a rate of zero.
    const std::optional<Decimal> rate = vouExchangeRate_ ? vouExchangeRate_->amount() : std::nullopt;
    entered.rate = rate && !rate->isNaN() ? *rate : Decimal();
    // The window's reference field is preferred; the record's reference is used only when that
    // field is absent.
    entered.paymentRefNo = vouRefNo_ ? vouRefNo_->text() : rootObject().text(vouRefNo);
    const QString currency =
        vouCurrencyCode_ ? vouCurrencyCode_->currentText() : rootObject().text(vouCurrencyCode);
    // Same currency means the chosen voucher currency equals the checking account currency field.
    entered.sameCurrency =
        currency == fieldText(const_cast<PaymentRecordController*>(this)->window(), "vouCheckAcctCurr");
    return entered;
}

void PaymentRecordController::redisplayTotals()
{
    // totals_ must be stored before enableSaveButton, which reads it.
    totals_ = PaymentAllocation::totals(voucherDetailsController()->voucherDetails(), money());
    QWidget* view = window();
    showAmount(view, "vouTotalAmtDue", totals_.totalDue);
    showAmount(view, "vouOverPaidAmt", totals_.overPaid);
    showAmount(view, "vouUnallocAmt", totals_.unallocated);
    showAmount(view, "vouExchGainLoss", totals_.gainLoss);
    enableSaveButton(true);
}

// The money is shown again in its format (the currency may have changed
// it); then the totals, which settle Save.
void PaymentRecordController::fieldDidChange(QObject*)
{
    // Each money field is shown again in its current format before the totals are redone.
    for (const char* name : {"vouPaidAmtIn", "vouPaidAmtOut", "vouBankCharges"})
        if (auto* field = child<platform::AmountEditor>(window(), name))
            field->reformat();
    redisplayTotals();
}

void PaymentRecordController::receiptOrPaymentDidChange(QObject* sender)
{
    // A null sender, or one without the receipt tag, counts as the payment choice.
    showReceiptChoice(sender && sender->property("tag").toInt() == receiptTag);
    fieldDidChange(sender);
}

void PaymentRecordController::checkingAccountDidChange()
{
    // No sender is passed, since fieldDidChange does not use it.
    fieldDidChange(nullptr);
}

// Save while the month is open and every unit of money is applied. The
// lock of the month enables or disables every button of the window and is
// always followed by this: the buttons with rules of their own take their
// state here again, the note's and (through the print button's rule) the
// receipt's.
void PaymentRecordController::enableSaveButton(bool flag)
{
    // Delete and Print get the opposite of Save, so they are on only while saving is not possible.
    // The note button is on while the month is open and something is left unallocated.
    // recordDidChange_ is set only when Save is on.
    const bool save = flag && !periodIsClosed() && totals_.unallocated.isZero();
    if (btnSave_)
        btnSave_->setEnabled(save);
    enableDeleteButton(!save);
    enablePrintButton(!save);
    if (btnCreateDebitCreditNote_)
        btnCreateDebitCreditNote_->setEnabled(!periodIsClosed() && !totals_.unallocated.isZero());
    if (save)
        recordDidChange_ = true;
}

// The receipt of a stored receipt follows Print; of a stored payment it
// stays as the Receipt/Payment choice left it (on only while Receipt is
// chosen); of a voucher not stored it is off.
void PaymentRecordController::enablePrintButton(bool flag)
{
    // A voucher counts as stored once it has a reference number.
    const bool stored = !rootObject().text(vouRefNo).isEmpty();
    if (btnPrint_)
        btnPrint_->setEnabled(flag && stored);
    if (!btnShowReceipt_)
        return;
    if (!stored)
        btnShowReceipt_->setEnabled(false);
    else if (rootObject().text(vouType) == receiptNumbering)
        btnShowReceipt_->setEnabled(flag);
    else
        btnShowReceipt_->setEnabled(vouReceipt_ && vouReceipt_->isChecked());
}

// --- Validation ------------------------------------------------------------------------------

int PaymentRecordController::validateVoucher()
{
    // The base's date and period tests; its rate test comes after the currency.
    const int dateCode = validateDateAndPeriod();
    if (dateCode != Valid)
        return dateCode;
    // A missing rate editor, an empty rate or NaN give a rate of zero, as in money().
    const std::optional<Decimal> rate = vouExchangeRate_ ? vouExchangeRate_->amount() : std::nullopt;
    const QString currency = vouCurrencyCode_ ? vouCurrencyCode_->currentText() : QString();
    PaymentEntry entry;
    // No currency chosen is passed on as its own fact rather than as a currency.
    entry.currencyChosen = !currency.isEmpty();
    entry.rate = rate && !rate->isNaN() ? *rate : Decimal();
    entry.received = typedAmount("vouPaidAmtIn");
    entry.paidOut = typedAmount("vouPaidAmtOut");
    // An account side counts as chosen only when its pop-up's current item carries a non-empty
    // code.
    entry.accountIn = vouAcctTitleIn_ && !vouAcctTitleIn_->currentData().toString().isEmpty();
    entry.accountOut = vouAcctTitleOut_ && !vouAcctTitleOut_->currentData().toString().isEmpty();
    entry.bankCharges = typedAmount("vouBankCharges");
    entry.unallocated = totals_.unallocated;
    entry.overPaid = totals_.overPaid;
    entry.sameCurrency = currency == fieldText(window(), "vouCheckAcctCurr");
    // The rules live in PaymentAllocation::validationCode. Here a non-Valid code only shows its
    // message, and the code is returned either way.
    const int code = validationCode(entry);
    if (code != Valid)
        showMessage(validationMessage(code), true);
    return code;
}

// --- The over-payment note ---------------------------------------------------------------------

// 1. Only a surplus in the direction the money went makes a note.
// 2. The payment as the window shows it, and its surplus c.
// 3. The payment's own note is reused, else a new one is made in the payable
//    journal for a receipt's surplus (c above zero), the receivable one for a
//    payment's.
// 4. The note carries the surplus negated as its amount and its due.
void PaymentRecordController::createDebitCreditNotesForOverPayment()
{
    const Decimal unallocated = totals_.unallocated;
    // A side counts as moving money when its amount is above zero or its radio button is checked.
    // A voucher can count as both, and then any non-zero remainder is refused.
    const bool moneyIn = typedAmount("vouPaidAmtIn") > Decimal() || (vouReceipt_ && vouReceipt_->isChecked());
    const bool moneyOut = typedAmount("vouPaidAmtOut") > Decimal() || (vouPayment_ && vouPayment_->isChecked());
    if (unallocated.isZero() || (moneyIn && unallocated.isNegative()) ||
        (moneyOut && unallocated > Decimal())) {
        showMessage(L("There is no over-payment."), true);
        return;
    }
    // The note is worked out from the payment as the window shows it, unsaved edits included.
    const Record payment = voucherFromWindow();
    const Array lines = voucherDetailsController()->voucherDetails();
    const Decimal surplus = overPaymentAmount(payment, lines);
    // A zero surplus returns without a message.
    if (surplus.isZero())
        return;
    std::optional<Record> note;
    const QString refNo = payment.text(vouRefNo);
    // The first line that isOwnNoteLine matches is reused, so a payment keeps at most one note of
    // its own made here.
    for (const Value& line : lines)
        if (isOwnNoteLine(line.record(), refNo)) {
            note = line.record();
            break;
        }
    const bool isNew = !note;
    if (isNew)
        note = ServiceRecordController::createObjectWithDict(
            Record{{vouYear, payment.objectForKey(vouYear)},
                   {vouMonth, payment.objectForKey(vouMonth)},
                   {vouCostCentre1, payment.objectForKey(vouCostCentre1)},
                   {vouJournalType,
                    surplus > Decimal() ? VoucherKeys::payableJournal : VoucherKeys::receivableJournal}});
    Record noteLine = *note;
    fillNoteLine(noteLine, payment, surplus);
    // A new note is appended through the details controller. For a reused one, the table is
    // reloaded and fieldDidChange recomputes the totals.
    if (isNew) {
        paymentDetailsController()->appendDetail(noteLine);
    } else {
        if (platform::TableView* table = voucherDetailsController()->detailsTableView())
            table->reloadData();
        fieldDidChange(nullptr);
    }
}

void PaymentRecordController::showReceipt()
{
    // Asks for the customer receipt document with the voucher as printed and its current lines.
    emit printDocumentRequested(L(PrintViewController::customerReceipt), voucherForDocument(),
                                voucherDetailsController()->voucherDetails());
}

// --- Changes made elsewhere ---------------------------------------------------------------------

// 1. The party follows a changed code and title.
// 2. A checking account added, changed or removed: both pop-ups are read
//    again and keep their choice by code (following a changed code).
void PaymentRecordController::handleAccountSavedNotification(const platform::Notification& notification)
{
    // Both before and after present means an existing account was edited. The saved record and the
    // window's fields are each updated when they hold the old code.
    const auto [before, after] = VoucherDetailsController::changeOf(notification);
    if (before && after) {
        const QString oldCode = before->text(AccountKeys::acctCode);
        Record payment = rootObject();
        if (payment.text(vouArapCode) == oldCode) {
            payment.setObject(after->objectForKey(AccountKeys::acctCode), vouArapCode);
            payment.setObject(after->objectForKey(AccountKeys::acctTitle), vouPayorPayee);
        }
        if (fieldText(window(), "vouArapCode") == oldCode) {
            setText(window(), "vouArapCode", after->text(AccountKeys::acctCode));
            setText(window(), "vouPayorPayee", after->text(AccountKeys::acctTitle));
        }
    }
    // A change touching a checking account on either side, whether added, edited or removed,
    // refills both pop-ups.
    const auto isChecking = [](const std::optional<Record>& account) {
        return account && account->text(AccountKeys::acctRole) == AccountKeys::checkingAccountRole;
    };
    if (!isChecking(before) && !isChecking(after))
        return;
    for (QComboBox* popUp : {vouAcctTitleIn_.data(), vouAcctTitleOut_.data()}) {
        if (!popUp)
            continue;
        QString selected = popUp->currentData().toString();
        // A selection of the renamed account follows it to its new code.
        if (before && after && selected == before->text(AccountKeys::acctCode))
            selected = after->text(AccountKeys::acctCode);
        CashRecordController::fillCheckingAccountPopUp(popUp, selected);
    }
}

// The cost-centre pop-up follows a changed or deleted code in place.
void PaymentRecordController::handleCostCentreSavedNotification(const platform::Notification& notification)
{
    VoucherRecordController::handleCostCentreSavedNotification(notification);
    if (!vouCostCentre1_)
        return;
    const auto [before, after] = VoucherDetailsController::changeOf(notification);
    // The current index is taken before removal, because removing the current item moves the
    // selection.
    const int selected = vouCostCentre1_->currentIndex();
    int removed = -1;
    if (before) {
        removed = vouCostCentre1_->findText(before->text(QStringLiteral("code")));
        if (removed >= 0)
            vouCostCentre1_->removeItem(removed);
    }
    if (after)
        vouCostCentre1_->insertItem(removed >= 0 ? removed : vouCostCentre1_->count(),
                                    after->text(QStringLiteral("code")));
    // When the selected item was replaced or removed, the same position is selected again, clamped
    // to the last item. Example: with three items and the third deleted, the selection moves to
    // index 1.
    if (removed >= 0 && removed == selected)
        vouCostCentre1_->setCurrentIndex(qMin(removed, vouCostCentre1_->count() - 1));
}

// --- Delete ------------------------------------------------------------------------------------

std::shared_ptr<VoucherStore::Journal> PaymentRecordController::journal() const
{
    // Each call makes a new PaymentJournal.
    return std::make_shared<PaymentJournal>();
}

int PaymentRecordController::validateDelete()
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    // Without a data modeller there is nothing to check, so deletion is allowed.
    if (!modeller)
        return 0;
    QString error;
    const std::optional<Array> notes = PaymentJournal::notesOfPayment(rootObject(), *modeller, &error);
    const std::optional<bool> appliedElsewhere =
        notes ? PaymentJournal::notesAppliedElsewhere(rootObject(), *notes, *modeller, &error) : std::nullopt;
    return appliedElsewhere.value_or(false) ? NoteHasPayments : 0;
}

void PaymentRecordController::performDeleteVoucher()
{
    // Deletion stops with a message while a note of this payment has payments applied elsewhere;
    // otherwise the base class deletes.
    if (validateDelete() == NoteHasPayments) {
        showMessage(PaymentJournal::noteHasPaymentsMessage(), true);
        return;
    }
    VoucherRecordController::performDeleteVoucher();
}
