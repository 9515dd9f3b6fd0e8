/*
 * Moves invoice header fields between a voucher record and the invoice window's widgets, any of
 * which may be absent. show and unloadTo flip the sign of amount and tax for "AP", so the widgets
 * always hold positive numbers, and the amount helpers read a missing or NaN field as zero.
 * redrawAmounts and setTaxForAmount work on the widgets alone, and followAccountSaved keeps the
 * debtor or creditor code and name in step when that account changes.
 */
#include "vouchers/InvoiceFields.h"

#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/VoucherKeys.h"
#include "platform/core/Localization.h"
#include "platform/ui/AmountEditor.h"
#include "vouchers/InvoicePosting.h"

using namespace VoucherKeys;
using namespace InvoicePosting;

namespace {

// A null field, an unreadable amount or NaN all give zero, so sums and tax never turn NaN because
// of the widgets.
Decimal amountOf(const platform::AmountEditor* field)
{
    const std::optional<Decimal> amount = field ? field->amount() : std::nullopt;
    return amount && !amount->isNaN() ? *amount : Decimal();
}

void showAmount(platform::AmountEditor* field, const Decimal& amount)
{
    if (field)
        field->setAmount(amount);
}

bool isInvoiceJournal(const QString& journal)
{
    return journal == payableJournal || journal == receivableJournal;
}

} // namespace

void InvoiceFields::setFormatter(const std::shared_ptr<RVDecimalNumberFormatter>& formatter)
{
    // Fields the window lacks stay null after resolve and are skipped here and below.
    for (platform::AmountEditor* field : {vouAmt.data(), vouAmtTax.data(), vouAmount.data()})
        if (field)
            field->setFormatter(formatter);
}

void InvoiceFields::show(const Record& voucher)
{
    // vouInvoiceType is shown but is not in unloadTo's list, so it is never read back.
    const QList<std::pair<QLineEdit*, QString>> plain{{vouArapCode, VoucherKeys::vouArapCode},
                                                      {vouPayorPayee, VoucherKeys::vouPayorPayee},
                                                      {vouInvoiceNo, VoucherKeys::vouInvoiceNo},
                                                      {vouYourRefNo, VoucherKeys::vouYourRefNo},
                                                      {vouInvoiceType, VoucherKeys::vouInvoiceType}};
    for (const auto& [field, key] : plain)
        if (field)
            field->setText(voucher.text(key));
    const QString journal = voucher.text(vouJournalType);
    if (!isInvoiceJournal(journal))
        return;
    // E.g. an "AP" header storing vouAmt -200 shows 200; unloadTo multiplies by the same sign, so
    // a readable amount is stored back as -200.
    const Decimal sign = journal == payableJournal ? Decimal(-1) : Decimal(1);
    const Decimal amount = voucher.objectForKey(VoucherKeys::vouAmt).toDecimal();
    const Decimal tax = voucher.objectForKey(VoucherKeys::vouAmtTax).toDecimal();
    showAmount(vouAmt, amount.isNaN() ? Decimal() : amount * sign);
    showAmount(vouAmtTax, tax.isNaN() ? Decimal() : tax * sign);
    showAmount(vouAmount, shownTotal(voucher));
    if (labelPayorPayee)
        labelPayorPayee->setText(journal == payableJournal ? L("Payable To") : L("Receivable From"));
}

void InvoiceFields::unloadTo(Record& voucher) const
{
    const QList<std::pair<QLineEdit*, QString>> plain{{vouPayorPayee, VoucherKeys::vouPayorPayee},
                                                      {vouArapCode, VoucherKeys::vouArapCode},
                                                      {vouInvoiceNo, VoucherKeys::vouInvoiceNo},
                                                      {vouYourRefNo, VoucherKeys::vouYourRefNo}};
    for (const auto& [field, key] : plain)
        if (field)
            voucher.setObject(field->text(), key);
    const QString journal = voucher.text(vouJournalType);
    if (!isInvoiceJournal(journal))
        return;
    const Decimal sign = journal == payableJournal ? Decimal(-1) : Decimal(1);
    voucher.setObject(amountOf(vouAmt) * sign, VoucherKeys::vouAmt);
    voucher.setObject(amountOf(vouAmtTax) * sign, VoucherKeys::vouAmtTax);
}

Decimal InvoiceFields::shownAmount() const
{
    return amountOf(vouAmt) + amountOf(vouAmtTax);
}

void InvoiceFields::setTaxForAmount(const Decimal& percent)
{
    // Overwrites whatever tax is shown with the tax computed from the amount shown.
    showAmount(vouAmtTax, taxForAmount(amountOf(vouAmt), percent));
}

void InvoiceFields::redrawAmounts()
{
    for (platform::AmountEditor* field : {vouAmt.data(), vouAmtTax.data()})
        if (field)
            field->reformat();
    // The total is redrawn from the widgets' amount plus tax, not from the voucher.
    showAmount(vouAmount, shownAmount());
}

void InvoiceFields::followAccountSaved(const platform::Notification& notification, Record voucher)
{
    const Record change = notification.object.value<Record>();
    const Value before = change.objectForKey(AccountNotifications::oldObject);
    const Value after = change.objectForKey(AccountNotifications::newObject);
    // Without both records nothing changes, so only an edit of an existing account is followed.
    if (!before.isRecord() || !after.isRecord())
        return;
    const QString oldCode = before.record().text(AccountKeys::acctCode);
    // The voucher follows only when it names the old code; the account's title replaces the payee
    // name along with the code.
    if (voucher.text(VoucherKeys::vouArapCode) == oldCode) {
        voucher.setObject(after.record().objectForKey(AccountKeys::acctCode), VoucherKeys::vouArapCode);
        voucher.setObject(after.record().objectForKey(AccountKeys::acctTitle), VoucherKeys::vouPayorPayee);
    }
    // The field is checked on its own, so a code typed into it but not yet unloaded also follows.
    if (vouArapCode && vouArapCode->text() == oldCode) {
        vouArapCode->setText(after.record().text(AccountKeys::acctCode));
        if (vouPayorPayee)
            vouPayorPayee->setText(after.record().text(AccountKeys::acctTitle));
    }
}
