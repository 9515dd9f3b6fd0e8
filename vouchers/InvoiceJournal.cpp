#include "vouchers/InvoiceJournal.h"

#include "book/VoucherKeys.h"
#include "platform/core/Localization.h"
#include "vouchers/InvoicePosting.h"
#include "vouchers/VoucherNumbering.h"

using namespace VoucherKeys;

namespace {

std::optional<qint64> countOf(RVDataModeller& modeller, const QString& query, QString* error)
{
    const std::optional<Array> rows = modeller.lookup(query, error);
    if (!rows)
        return std::nullopt;
    return rows->isEmpty() ? 0 : rows->recordAt(0).objectForKey(QStringLiteral("n")).toInteger();
}

} // namespace

InvoiceJournal::InvoiceJournal(int fractionDigits) : fractionDigits_(fractionDigits) {}

// --- Payments guard ---------------------------------------------------------------------

// The members of the series after the voucher's day (never the voucher
// itself), then the links to any of them: two statements.
std::optional<qint64> InvoiceJournal::laterPaymentCount(const QString& repeatKey, const Record& voucher,
                                                        RVDataModeller& modeller, QString* error)
{
    QString readError;
    const Array later = VoucherStore::laterMembers(repeatKey, voucher.objectForKey(vouTransDate).date(),
                                                   modeller, &readError);
    if (!readError.isEmpty()) {
        *error = readError;
        return std::nullopt;
    }
    QStringList keys;
    for (const Value& member : later)
        if (member.record().objectForKey(vouKey) != voucher.objectForKey(vouKey))
            keys.append(modeller.quoted(member.record().objectForKey(vouKey)));
    if (keys.isEmpty())
        return 0;
    return countOf(modeller,
                   QStringLiteral("SELECT COUNT(*) AS n FROM act_payments WHERE `vouInvoiceKey` IN (%1)")
                       .arg(keys.join(QLatin1Char(','))),
                   error);
}

// The voucher's own links are read as last committed: inside a delete, a
// payment that committed while the delete waited for the invoice's lock
// counts.
std::optional<int> InvoiceJournal::paymentGuard(const Record& voucher, RVDataModeller& modeller,
                                                QString* error)
{
    const QString databaseType = modeller.databaseType();
    const std::optional<Array> own =
        modeller.lookup(VoucherNumbering::lockingRead(
                            QStringLiteral("SELECT `vouKey` FROM act_payments WHERE `vouInvoiceKey` = %1")
                                .arg(modeller.quoted(voucher.objectForKey(vouKey))),
                            databaseType),
                        error);
    if (!own)
        return std::nullopt;
    if (!own->isEmpty())
        return HasPayments;
    const QString repeatKey = voucher.objectForKey(vouRepeatKey).text();
    if (repeatKey.isEmpty())
        return 0;
    const std::optional<qint64> later = laterPaymentCount(repeatKey, voucher, modeller, error);
    if (!later)
        return std::nullopt;
    return *later > 0 ? LaterMembersHavePayments : 0;
}

QString InvoiceJournal::deleteRefusalMessage(int code)
{
    return code == HasPayments ? L("This voucher has payments associated with it. Unable to delete.")
                               : L("Payments exist for future occurrences of this voucher.");
}

// --- Hooks ------------------------------------------------------------------------------

// The later members of the old series as they were when the voucher was
// read, after the day it had then.
bool InvoiceJournal::checkSave(const Record& voucher, const Array&, const VoucherStore::Series* series,
                               RVDataModeller& modeller, QString* error)
{
    if (!series || series->oldRepeatKey.isEmpty())
        return true;
    const Record asRead{{vouKey, voucher.objectForKey(vouKey)}, {vouTransDate, series->oldTransDate}};
    const std::optional<qint64> later = laterPaymentCount(series->oldRepeatKey, asRead, modeller, error);
    if (!later)
        return false;
    if (*later > 0) {
        *error = deleteRefusalMessage(LaterMembersHavePayments);
        return false;
    }
    return true;
}

// Lines that miss the total by more than rounding are handed on as they are:
// they do not balance, and the store refuses them.
std::optional<Array> InvoiceJournal::postingLines(const Record& savingVoucher, const Array& details,
                                                  RVDataModeller&, QString*)
{
    if (std::optional<Array> posted = InvoicePosting::postingLines(savingVoucher, details, fractionDigits_))
        return posted;
    return InvoicePosting::postingLines(savingVoucher, details, 34)
        .value_or(Array{Record{{vouAcctCode, QString()}}});
}

// After the month lock: the invoice's row is locked, so that a payment saved
// now waits for this delete and one saved before it is seen by the guard.
bool InvoiceJournal::deleteWithOwnRows(const Record& voucher, RVDataModeller& modeller, PendingNotifications&,
                                       const std::function<bool()>& deleteVoucher, QString* error)
{
    if (!VoucherNumbering::lockVouchers(modeller, {voucher.objectForKey(vouKey).text()}, error))
        return false;
    const std::optional<int> guard = paymentGuard(voucher, modeller, error);
    if (!guard)
        return false;
    if (*guard > 0) {
        *error = deleteRefusalMessage(*guard);
        return false;
    }
    return deleteVoucher();
}
