/*
 * Builds and edits the lines of a payment window. Reading goes through the book's data modeller
 * and takes one of two paths: a stored payment is rebuilt from its act_payments links, while a new
 * one lists the account's open items with dues computed from summed links. In the table, ticks,
 * check-box values and edits are routed through the PaymentAllocation rules, and each change
 * through the tick or append path ends in linesDidChange. The payment's record controller supplies
 * the unallocated amount that a tick uses.
 */
#include "vouchers/PaymentDetailsController.h"

#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "platform/core/Localization.h"
#include "platform/ui/TableView.h"
#include "vouchers/PaymentRecordController.h"

#include <QHash>

using namespace VoucherKeys;
using namespace PaymentAllocation;

PaymentDetailsController::PaymentDetailsController(PaymentRecordController* editor, QObject* parent)
    : VoucherDetailsController(editor, parent)
{
}

PaymentRecordController* PaymentDetailsController::paymentEditor() const
{
    // The constructor takes only a PaymentRecordController, so the base's editor_ is cast back to
    // that type.
    return static_cast<PaymentRecordController*>(editor_);
}

// --- Reading the lines ---------------------------------------------------------------

std::optional<Array> PaymentDetailsController::getVoucherDetailsForTransaction(const Record& voucher,
                                                                               QString* error)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    // Without a modeller the book is unreachable: the error text is set and no lines are returned.
    if (!modeller) {
        *error = OpenBook::unreachableText();
        return std::nullopt;
    }
    // A reference number marks a stored payment; without one, the voucher is new and its lines are
    // the open items.
    if (!voucher.text(vouRefNo).isEmpty())
        return getStoredPaymentDetails(voucher, *modeller, error);
    const Value invoice = voucher.objectForKey(invoiceDetails);
    // The formatter serves only to give the currency's fraction digits, which set how the dues are
    // rounded.
    RVDecimalNumberFormatter currency;
    currency.setFormatForCurrencyCode(voucher.text(vouCurrencyCode));
    // No date limit is passed here. An invoiceDetails record narrows the list to that one item by
    // its key.
    return getOutstandingVoucherDetailsOfAcct(voucher.text(vouArapCode), voucher.text(vouCurrencyCode),
                                              std::nullopt,
                                              invoice.isRecord() ? invoice.record().text(vouKey) : QString(),
                                              currency.maximumFractionDigits(), *modeller, error);
}

// 1. The items of the account in the currency, in date and key order. A
//    voucher without a checking account holds the empty text there, which
//    MariaDB's comparison (trailing blanks ignored) finds equal to a code of
//    blanks: only a named checking account matches.
// 2. What their links applied, summed per item in one query.
// 3. An item stays while its due or tax due, rounded to the currency's
//    digits, is not zero: sums of floating-point amounts (SQLite) leave
//    residues that are no debt.
std::optional<Array> PaymentDetailsController::getOutstandingVoucherDetailsOfAcct(
    const QString& accountCode, const QString& currencyCode, const std::optional<QDate>& date, const QString& key,
    int fractionDigits, RVDataModeller& modeller, QString* error)
{
    // The quoted account fills all three %1 places of the condition.
    const QString account = modeller.quoted(accountCode);
    QString condition =
        QStringLiteral(
            "((`vouArapCode` = %1 AND `vouJournalType` IN ('AR','AP','KE')) OR "
            "(`vouCheckAcctIn` = %1 AND `vouCheckAcctIn` <> '' AND `vouJournalType` IN ('CP','CR','PA')) OR "
            "(`vouCheckAcctOut` = %1 AND `vouCheckAcctOut` <> '' AND `vouJournalType` IN ('CP','CR','PA'))) "
            "AND `vouCurrencyCode` = %2")
            .arg(account, modeller.quoted(currencyCode));
    if (date)
        condition += QStringLiteral(" AND `vouTransDate` <= %1")
                         .arg(modeller.quoted(date->toString(QStringLiteral("yyyy-MM-dd"))));
    if (!key.isEmpty())
        condition += QStringLiteral(" AND `vouKey` = %1").arg(modeller.quoted(key));
    const std::optional<Array> items = modeller.lookup(
        QStringLiteral("SELECT * FROM act_vouchers WHERE %1 ORDER BY `vouTransDate`, `vouKey`").arg(condition), error);
    if (!items)
        return std::nullopt;
    // The same condition is embedded as a subquery, so only links to the listed items are summed,
    // in one round trip.
    const std::optional<Array> sums = modeller.lookup(
        QStringLiteral("SELECT `vouInvoiceKey`, SUM(`vouAppAmt`) AS `appAmt`, SUM(`vouAppAmtTax`) AS `appAmtTax` "
                       "FROM act_payments WHERE `vouInvoiceKey` IN (SELECT `vouKey` FROM act_vouchers WHERE %1) "
                       "GROUP BY `vouInvoiceKey`")
            .arg(condition),
        error);
    if (!sums)
        return std::nullopt;
    QHash<QString, Applied> applied;
    for (const Value& row : *sums)
        applied.insert(row.record().text(vouInvoiceKey), {row.record().decimal(QStringLiteral("appAmt")),
                                                          row.record().decimal(QStringLiteral("appAmtTax"))});
    Array lines;
    for (const Value& item : *items) {
        Record line = item.record();
        // An item without links gets a default Applied of zeros, so its due is its full amount.
        const Applied sum = applied.value(line.text(vouKey));
        // For example, an amount of 100 less links summing to 99.999, rounded to 2 digits, gives
        // 0.00, and the item is dropped.
        const Decimal due = (line.decimal(vouAmt) - sum.amount).rounded(fractionDigits);
        const Decimal taxDue = (line.decimal(vouAmtTax) - sum.tax).rounded(fractionDigits);
        if (due.isZero() && taxDue.isZero())
            continue;
        line.setObject(due, vouAmtDue);
        line.setObject(taxDue, vouAmtTaxDue);
        // A new payment applies nothing until a line is ticked or typed.
        line.setObject(Decimal(), vouAppAmt);
        line.setObject(Decimal(), vouAppAmtTax);
        lines.append(line);
    }
    return lines;
}

// Three statements: the payment's links, their items, and every link of
// those items (for what payments keyed before this one applied).
std::optional<Array> PaymentDetailsController::getStoredPaymentDetails(const Record& payment,
                                                                       RVDataModeller& modeller, QString* error)
{
    const QString paymentKey = payment.text(vouKey);
    const std::optional<Array> links = getInvoicesOfPaymentVoucher(paymentKey, modeller, error);
    if (!links)
        return std::nullopt;
    // With no links there are no lines, and returning here also keeps an empty list out of the IN
    // clauses below.
    if (links->isEmpty())
        return Array();
    QStringList itemKeys;
    for (const Value& link : *links)
        itemKeys.append(link.record().text(vouInvoiceKey));
    const QString databaseType = modeller.databaseType();
    // The same quoted list serves both of the queries below.
    const QString inList = RVDataModeller::quotedListForStrings(itemKeys, databaseType);
    const std::optional<Array> items =
        modeller.lookup(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouKey` IN (%1)").arg(inList), error);
    if (!items)
        return std::nullopt;
    // This reads every link of those items, including this payment's and later ones; the loop
    // below keeps only earlier ones.
    const std::optional<Array> itemLinks = modeller.lookup(
        QStringLiteral("SELECT * FROM act_payments WHERE `vouInvoiceKey` IN (%1)").arg(inList), error);
    if (!itemLinks)
        return std::nullopt;
    QHash<QString, Record> itemByKey;
    for (const Value& item : *items)
        itemByKey.insert(item.record().text(vouKey), item.record());
    // Keys sort by their creation time; the comparison ignores case.
    QHash<QString, Applied> before;
    for (const Value& item : *itemLinks) {
        const Record link = item.record();
        // Links of this payment and of payments with greater keys are skipped, so the dues stand
        // as they were just before this payment.
        if (link.text(vouKey).compare(paymentKey, Qt::CaseInsensitive) >= 0)
            continue;
        // operator[] starts a zero sum at an item's first earlier link.
        Applied& sum = before[link.text(vouInvoiceKey)];
        sum.amount += link.decimal(vouAppAmt);
        sum.tax += link.decimal(vouAppAmtTax);
    }
    Array lines;
    for (const Value& item : *links) {
        const Record link = item.record();
        const auto found = itemByKey.constFind(link.text(vouInvoiceKey));
        // A link whose item no longer exists yields no line.
        if (found == itemByKey.cend())
            continue;
        // Each line is cloned from the item, so dues written into it do not touch the record other
        // links of the same item start from.
        Record line = found->clone();
        const Applied sum = before.value(link.text(vouInvoiceKey));
        // For example, an amount of 300 with earlier links of 100 gives a due of 200. Unlike the
        // open-item list, these dues are neither rounded nor dropped at zero.
        line.setObject(line.decimal(vouAmt) - sum.amount, vouAmtDue);
        line.setObject(line.decimal(vouAmtTax) - sum.tax, vouAmtTaxDue);
        line.setObject(link.decimal(vouAppAmt), vouAppAmt);
        line.setObject(link.decimal(vouAppAmtTax), vouAppAmtTax);
        lines.append(line);
    }
    return lines;
}

std::optional<Array> PaymentDetailsController::getInvoicesOfPaymentVoucher(const QString& paymentKey,
                                                                           RVDataModeller& modeller, QString* error)
{
    // These links are ordered by date, then by invoice key.
    return modeller.lookup(QStringLiteral("SELECT * FROM act_payments WHERE `vouKey` = %1 "
                                          "ORDER BY `vouTransDate`, `vouInvoiceKey`")
                               .arg(modeller.quoted(paymentKey)),
                           error);
}

std::optional<Array> PaymentDetailsController::getPaymentsOfInvoiceVoucher(const QString& invoiceKey,
                                                                           RVDataModeller& modeller, QString* error)
{
    // These links are ordered by date, then by payment key.
    return modeller.lookup(QStringLiteral("SELECT * FROM act_payments WHERE `vouInvoiceKey` = %1 "
                                          "ORDER BY `vouTransDate`, `vouKey`")
                               .arg(modeller.quoted(invoiceKey)),
                           error);
}

// --- Applying ---------------------------------------------------------------------------

void PaymentDetailsController::setAppliedAmountsForRow(int row)
{
    // Rows out of range are ignored.
    if (row < 0 || row >= voucherDetails_.count())
        return;
    Record line = voucherDetails_.recordAt(row);
    // Without a payment editor the unallocated amount is taken as zero, which applies the whole
    // dues.
    tick(line, paymentEditor() ? paymentEditor()->shownUnallocated() : Decimal());
    if (detailsTableView())
        detailsTableView()->reloadData();
    linesDidChange();
}

void PaymentDetailsController::appendDetail(const Record& line)
{
    voucherDetails_.append(line);
    if (platform::TableView* table = detailsTableView()) {
        table->reloadData();
        // The table scrolls to the new last row.
        table->scrollRowToVisible(int(voucherDetails_.count()) - 1);
    }
    linesDidChange();
}

Value PaymentDetailsController::objectValueForTableColumn(platform::TableView* tableView, const QString& identifier,
                                                          int row)
{
    // The check-box column is computed from the row's applied amounts and dues rather than read
    // from a stored field.
    if (identifier == vouClickAppAmt && row >= 0 && row < voucherDetails_.count())
        return qint64(checkBoxState(voucherDetails_.recordAt(row)));
    return VoucherDetailsController::objectValueForTableColumn(tableView, identifier, row);
}

void PaymentDetailsController::setObjectValue(platform::TableView* tableView, const Value& value,
                                              const QString& identifier, int row)
{
    // Any value set in the check-box column just ticks the row; the value itself is not used.
    if (identifier == vouClickAppAmt) {
        setAppliedAmountsForRow(row);
        return;
    }
    VoucherDetailsController::setObjectValue(tableView, value, identifier, row);
}

// What the payment settles is fixed by the items: only the amounts applied and
// the cost centre are edited.
bool PaymentDetailsController::shouldEditTableColumn(platform::TableView*, const QString& identifier, int)
{
    return identifier == vouAppAmt || identifier == vouAppAmtTax || identifier == vouCostCentre1;
}

// An item opens in the editor of its own journal: the open items of a
// checking account include cash and payment vouchers.
void PaymentDetailsController::handleDoubleClick()
{
    platform::TableView* table = detailsTableView();
    // A double click on the check-box column only toggles it and opens nothing.
    if (!table || table->clickedColumn() == vouClickAppAmt)
        return;
    const int row = table->selectedRow();
    if (row < 0 || row >= voucherDetails_.count())
        return;
    const Record line = voucherDetails_.recordAt(row);
    // An item without a reference number is not opened.
    if (line.text(vouRefNo).isEmpty())
        return;
    VoucherRecordController::showVoucherRecordWindow(line);
}
