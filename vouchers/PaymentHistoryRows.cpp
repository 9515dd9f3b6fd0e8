/*
 * Turns the links of one invoice, joined to their payment vouchers, into signed rows for display,
 * keeps them in order, and sums them against the invoice's own amounts. read runs the single join
 * query and filters its result through rowsFromLinks. applyLinkSaved and applyLinkDeleted patch an
 * existing list with the same filters and the same order, so a patched list matches a fresh read.
 * totals relies on the rows already carrying the sign that rowForLink gives them.
 */
#include "vouchers/PaymentHistoryRows.h"

#include "book/VoucherKeys.h"

#include <algorithm>

using namespace VoucherKeys;

namespace PaymentHistoryRows {

namespace {

// What turns a stored amount of the invoice's journal into the window's
// sign: receivable amounts are stored as shown, payable ones negated.
Decimal shownSign(const Record& invoice)
{
    const QString journal = invoice.text(vouJournalType);
    if (journal == VoucherKeys::receivableJournal)
        return Decimal(1);
    // A journal that is neither receivable nor payable gets a default-constructed Decimal as its
    // factor in rowForLink and totals.
    return journal == VoucherKeys::payableJournal ? Decimal(-1) : Decimal();
}

bool appliesNothing(const Record& link)
{
    // When both applied amounts are zero, the link is a note's tie to its payment. Such a link is
    // skipped on read and on save.
    return link.decimal(vouAppAmt).isZero() && link.decimal(vouAppAmtTax).isZero();
}

} // namespace

QString queryForInvoice(const Value& invoiceKey, const QString& databaseType)
{
    // Zero links are also left out in SQL, and rowsFromLinks checks again. The invoice key is
    // quoted by the modeller for the database type.
    return QStringLiteral("SELECT p.*, l.`vouAppAmt`, l.`vouAppAmtTax` FROM act_payments l "
                          "INNER JOIN act_vouchers p ON p.`vouKey` = l.`vouKey` "
                          "WHERE l.`vouInvoiceKey` = %1 AND (l.`vouAppAmt` <> 0 OR l.`vouAppAmtTax` <> 0) "
                          "ORDER BY l.`vouTransDate`, l.`vouKey`")
        .arg(RVDataModeller::quotedStringForObject(invoiceKey, databaseType));
}

// The applied amounts show with the sign opposite to the invoice's as its
// window shows it: a receivable link turned, a payable one as stored.
Record rowForLink(const Record& invoice, const Record& payment, const Record& link)
{
    // For a receivable invoice, shownSign is 1 and sign is -1: a link of 100 and 7 tax gives -100,
    // -7 and vouAmount -107. For a payable invoice, a link stored as -100 is multiplied by 1 and
    // stays -100.
    const Decimal sign = -shownSign(invoice);
    const Decimal amount = link.decimal(vouAppAmt) * sign;
    const Decimal tax = link.decimal(vouAppAmtTax) * sign;
    Record row = payment.clone();
    row.setObject(amount, vouAppAmt);
    row.setObject(tax, vouAppAmtTax);
    // The payment's own vouAmount is replaced by the amount applied to this invoice.
    row.setObject(amount + tax, vouAmount);
    return row;
}

bool isNoteMadeBy(const Record& invoice, const Record& payment)
{
    const QString type = invoice.text(VoucherKeys::vouInvoiceType);
    // The note's invoice number is matched against the payment's reference number, the name a note
    // gets from the payment that made it.
    return (type == QStringLiteral("CN") || type == QStringLiteral("DN")) &&
           invoice.text(VoucherKeys::vouInvoiceNo) == payment.text(vouRefNo);
}

Array rowsFromLinks(const Record& invoice, const Array& joined)
{
    Array rows;
    for (const Value& item : joined) {
        const Record paymentWithLink = item.record();
        if (appliesNothing(paymentWithLink) || isNoteMadeBy(invoice, paymentWithLink))
            continue;
        // In the joined rows the payment and its link are one record, so it is passed as both.
        rows.append(rowForLink(invoice, paymentWithLink, paymentWithLink));
    }
    return rows;
}

std::optional<Array> read(const Record& invoice, RVDataModeller& modeller, QString* error)
{
    const std::optional<Array> joined =
        modeller.lookup(queryForInvoice(invoice.objectForKey(vouKey), modeller.databaseType()), error);
    if (!joined)
        return std::nullopt;
    return rowsFromLinks(invoice, *joined);
}

void sort(Array& rows)
{
    // This is the order the query uses. Rows with equal date and key keep their relative order.
    std::stable_sort(rows.list().begin(), rows.list().end(), [](const Value& a, const Value& b) {
        const QDateTime left = a.record().objectForKey(vouTransDate).date();
        const QDateTime right = b.record().objectForKey(vouTransDate).date();
        if (left != right)
            return left < right;
        return a.record().text(vouKey) < b.record().text(vouKey);
    });
}

bool applyLinkSaved(Array& rows, const Record& invoice, const Record& link, const Record& payment)
{
    // These are the same filters read applies, so a save never adds a row that a fresh read would
    // leave out.
    if (link.text(vouInvoiceKey) != invoice.text(vouKey) || appliesNothing(link) ||
        isNoteMadeBy(invoice, payment))
        return false;
    const Record row = rowForLink(invoice, payment, link);
    const QString paymentKey = payment.text(vouKey);
    bool replaced = false;
    // Only the first row with the payment's key is replaced.
    for (qsizetype index = 0; index < rows.count() && !replaced; ++index) {
        if (rows.recordAt(index).text(vouKey) == paymentKey) {
            rows.replace(index, row);
            replaced = true;
        }
    }
    if (!replaced)
        rows.append(row);
    // A replaced or appended row may be out of date order, so the list is sorted again.
    sort(rows);
    return true;
}

bool applyLinkDeleted(Array& rows, const Record& invoice, const Record& link)
{
    if (link.text(vouInvoiceKey) != invoice.text(vouKey))
        return false;
    // Only the first matching row is removed. When none matches, false lets the caller skip the
    // reload.
    for (qsizetype index = 0; index < rows.count(); ++index) {
        if (rows.recordAt(index).text(vouKey) == link.text(vouKey)) {
            rows.removeAt(index);
            return true;
        }
    }
    return false;
}

Totals totals(const Record& invoice, const Array& rows)
{
    Totals sums;
    for (const Value& item : rows) {
        sums.applied += item.record().decimal(vouAppAmt);
        sums.appliedTax += item.record().decimal(vouAppAmtTax);
    }
    sums.appliedTotal = sums.applied + sums.appliedTax;
    const Decimal sign = shownSign(invoice);
    // For a receivable invoice with vouAmt 500 and tax 35, and rows of -100 and -7: due is 400,
    // dueTax is 28 and dueTotal is 428. A payable invoice stored as -500 becomes 500 before the
    // applied amounts are added.
    sums.due = invoice.decimal(VoucherKeys::vouAmt) * sign + sums.applied;
    sums.dueTax = invoice.decimal(VoucherKeys::vouAmtTax) * sign + sums.appliedTax;
    sums.dueTotal = sums.due + sums.dueTax;
    return sums;
}

} // namespace PaymentHistoryRows
