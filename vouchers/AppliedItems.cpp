#include "vouchers/AppliedItems.h"

#include "book/VoucherKeys.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "vouchers/PaymentAllocation.h"
#include "vouchers/VoucherNumbering.h"

#include <QHash>

using namespace VoucherKeys;
using namespace PaymentAllocation;

namespace {

bool appliesSomething(const Record& line)
{
    return !line.decimal(vouAppAmt).isZero() || !line.decimal(vouAppAmtTax).isZero();
}

// The lines that link the payment to a stored item, by the item's key: every
// line that applies something, and the payment's note once it is stored.
QHash<QString, Record> linkedItems(const Record& payment, const Array& lines)
{
    const QString refNo = payment.text(vouRefNo);
    QHash<QString, Record> items;
    for (const Value& item : lines) {
        const Record line = item.record();
        const bool stored = !line.text(vouRefNo).isEmpty();
        if (stored && (appliesSomething(line) || isOwnNoteLine(line, refNo)))
            items.insert(line.text(vouKey), line);
    }
    return items;
}

// Whether the item is still one of the party's in the currency the line shows.
bool belongsAsShown(const Record& line, const Record& stored)
{
    for (const QString& key : {vouJournalType, vouArapCode, vouCheckAcctIn, vouCheckAcctOut, vouCurrencyCode})
        if (line.text(key) != stored.text(key))
            return false;
    return true;
}

// What the other payments applied to the items, read as last committed.
std::optional<QHash<QString, Applied>> appliedByOthers(const Record& payment, const QStringList& keys,
                                                       RVDataModeller& modeller, QString* error)
{
    QHash<QString, Applied> applied;
    if (keys.isEmpty())
        return applied;
    const QString databaseType = modeller.databaseType();
    const std::optional<Array> links = modeller.lookup(
        VoucherNumbering::lockingRead(
            QStringLiteral("SELECT `vouInvoiceKey`, `vouAppAmt`, `vouAppAmtTax` FROM act_payments "
                           "WHERE `vouInvoiceKey` IN (%1) AND `vouKey` <> %2")
                .arg(RVDataModeller::quotedListForStrings(keys, databaseType),
                     RVDataModeller::quotedStringForObject(payment.objectForKey(vouKey), databaseType)),
            databaseType),
        error);
    if (!links)
        return std::nullopt;
    for (const Value& item : *links) {
        const Record link = item.record();
        Applied& sum = applied[link.text(vouInvoiceKey)];
        sum.amount += link.decimal(vouAppAmt);
        sum.tax += link.decimal(vouAppAmtTax);
    }
    return applied;
}

} // namespace

// 1. Lock the stored items the lines link to, in key order.
// 2. Each must still be there, as the line shows it.
// 3. Each line that applies something may apply no more than the item's due
//    now: its amount and tax less what the other payments applied.
bool AppliedItems::lockAndCheck(const Record& payment, const Array& lines, RVDataModeller& modeller,
                                QString* error)
{
    const QHash<QString, Record> items = linkedItems(payment, lines);
    QStringList keys = items.keys();
    keys.sort();
    const std::optional<Array> rows = VoucherNumbering::lockVouchers(modeller, keys, error);
    if (!rows)
        return false;
    QHash<QString, Record> stored;
    for (const Value& row : *rows)
        stored.insert(row.record().text(vouKey), row.record());
    QStringList applying;
    for (const QString& key : keys) {
        const Record line = items.value(key);
        const auto found = stored.constFind(key);
        if (found == stored.cend()) {
            *error = deletedMessage(line.text(vouRefNo));
            return false;
        }
        if (!belongsAsShown(line, *found)) {
            *error = movedMessage(line.text(vouRefNo));
            return false;
        }
        if (appliesSomething(line))
            applying.append(key);
    }
    const std::optional<QHash<QString, Applied>> others = appliedByOthers(payment, applying, modeller, error);
    if (!others)
        return false;
    for (const QString& key : applying) {
        const Record line = items.value(key);
        const Applied sum = others->value(key);
        const Decimal due = stored.value(key).decimal(vouAmt) - sum.amount;
        const Decimal taxDue = stored.value(key).decimal(vouAmtTax) - sum.tax;
        if (exceedsDue(line.decimal(vouAppAmt), due) || exceedsDue(line.decimal(vouAppAmtTax), taxDue)) {
            *error = changedDueMessage(line.text(vouRefNo), due, taxDue);
            return false;
        }
    }
    return true;
}

QString AppliedItems::deletedMessage(const QString& refNo)
{
    return platform::format(L("The invoice %@ was deleted meanwhile."), {refNo});
}

QString AppliedItems::movedMessage(const QString& refNo)
{
    return platform::format(
        L("The invoice %@ was changed meanwhile: it is no longer an item of this party in this currency."),
        {refNo});
}

QString AppliedItems::changedDueMessage(const QString& refNo, const Decimal& due, const Decimal& taxDue)
{
    const RVDecimalNumberFormatter amounts;
    return platform::format(L("The invoice %@ was changed meanwhile: %@ and tax %@ are due on it now."),
                            {refNo, amounts.stringFromNumber(due), amounts.stringFromNumber(taxDue)});
}
