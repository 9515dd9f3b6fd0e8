// The storing side of PaymentRecordController: the posting, the links, the
// note, the save and the delete of a payment, each write in one transaction.

#include "vouchers/PaymentRecordController.h"

#include "book/AccountKeys.h"
#include "book/OpenBook.h"
#include "book/RecordKey.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Localization.h"
#include "vouchers/AppliedItems.h"
#include "vouchers/InvoicePosting.h"
#include "vouchers/PaymentPosting.h"
#include "vouchers/VoucherNumbering.h"

#include <QSet>

#include <algorithm>

using namespace VoucherKeys;
using namespace PaymentAllocation;

namespace {

QString text(const Record& record, const QString& key)
{
    return record.objectForKey(key).toString();
}

QString quoted(const Value& value, const QString& databaseType)
{
    return RVDataModeller::quotedStringForObject(value, databaseType);
}

// The base currency's digits: the rounding a posting may absorb.
int baseFractionDigits()
{
    return Decimal::roundingScale().value_or(2);
}

std::optional<PaymentPosting::RoleAccounts> readRoleAccounts(RVDataModeller& modeller, QString* error)
{
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral("SELECT `acctCode`, `acctTitle`, `acctRole` FROM act_accounts WHERE `acctRole`<>'' AND "
                       "`acctRole` IS NOT NULL ORDER BY `acctTitle`"),
        error);
    if (!rows)
        return std::nullopt;
    PaymentPosting::RoleAccounts roles;
    for (const Value& item : *rows) {
        // The first holder of each role in title order.
        const QString role = text(item.record(), AccountKeys::acctRole);
        const QString code = text(item.record(), AccountKeys::acctCode);
        if (role == PaymentPosting::bankChargesRole && roles.bankCharges.isEmpty())
            roles.bankCharges = code;
        else if (role == AccountKeys::exchangeGainLossRole && roles.gainLoss.isEmpty())
            roles.gainLoss = code;
    }
    return roles;
}

std::optional<Array> postingOf(const Record& payment, const Array& details, RVDataModeller& modeller,
                               QString* error)
{
    const std::optional<PaymentPosting::RoleAccounts> roles = readRoleAccounts(modeller, error);
    if (!roles)
        return std::nullopt;
    return PaymentPosting::postingLines(payment, details, *roles, baseFractionDigits(), error);
}

std::optional<Array> linksOfPayment(const Record& payment, RVDataModeller& modeller, QString* error)
{
    return modeller.lookup(QStringLiteral("SELECT * FROM act_payments WHERE `vouKey` = %1")
                               .arg(quoted(payment.objectForKey(vouKey), modeller.databaseType())),
                           error);
}

// The note the payment made of its over-payment while it is not stored yet.
bool isNewNote(const Record& line)
{
    const QString type = text(line, VoucherKeys::vouInvoiceType);
    return (type == creditNote || type == debitNote) && text(line, vouRefNo).isEmpty();
}

bool hasNewNote(const Array& details)
{
    return std::any_of(details.begin(), details.end(),
                       [](const Value& line) { return isNewNote(line.record()); });
}

bool deleteLinksOfPayment(const Record& payment, RVDataModeller& modeller, QString* error)
{
    return modeller.execute(QStringLiteral("DELETE FROM act_payments WHERE `vouKey` = %1")
                                .arg(quoted(payment.objectForKey(vouKey), modeller.databaseType())),
                            error);
}

} // namespace

// --- Posting, links and note --------------------------------------------------------------

Array PaymentRecordController::createVoucherDetailsForSavingFromVoucher(const Record& savingVoucher,
                                                                        const Array& details)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    const std::optional<Array> posted = modeller ? postingOf(savingVoucher, details, *modeller, &error)
                                                 : std::nullopt;
    return posted.value_or(Array{Record{{vouAcctCode, QString()}}});
}

std::optional<Record> PaymentRecordController::createOverPaymentVoucherForSavingFromVoucher(
    const Record& savingVoucher, const Array& details, RVDataModeller& modeller, QString* error)
{
    const QString refNo = text(savingVoucher, vouRefNo);
    for (const Value& item : details) {
        if (!isOwnNoteLine(item.record(), refNo))
            continue;
        std::optional<Record> note = createVoucherForSavingFromVoucherObject(item.record(), modeller, error);
        if (note && text(*note, VoucherKeys::vouInvoiceNo).isEmpty())
            note->setObject(refNo, VoucherKeys::vouInvoiceNo);
        return note;
    }
    *error = QString();
    return std::nullopt;
}

// A new note is inserted (a key the book holds already fails the insert); a
// stored one is updated where it changed, or inserted again when it went. It
// has no lines.
bool PaymentRecordController::writeNote(const Record& note, bool isNew, RVDataModeller& modeller,
                                        QString* error)
{
    if (isNew)
        return insertRecord(modeller, vouchersTable, note, error);
    const std::optional<Array> stored =
        modeller.lookup(VoucherRecordController::queryStringForKey(text(note, vouKey), modeller.databaseType()), error);
    if (!stored)
        return false;
    if (stored->isEmpty())
        return insertRecord(modeller, vouchersTable, note, error);
    Record changedNote = note.clone();
    return updateChangedColumns(stored->recordAt(0), changedNote, modeller, error);
}

// A note made in this window is not stored yet: it takes a new key too.
void PaymentRecordController::renewKeys(Record& voucher, Array& details)
{
    VoucherRecordController::renewKeys(voucher, details);
    for (const Value& item : details) {
        Record line = item.record();
        if (isNewNote(line))
            line.setObject(RecordKey::newKey(), vouKey);
    }
}

// --- Save -------------------------------------------------------------------------------------

// 1. The month is held against the period jobs and must be open; the items
//    linked are locked, and they must still be as the lines show them and
//    due at least what the lines apply (AppliedItems).
// 2. H, the payment numbered when new; D its posting lines, which must
//    balance on accounts; N the period object; K the links; O the note.
//    A text of H, D or O longer than its column refuses the whole save.
// 3. The header and D, the old links replaced by K, the note written.
// 4. Notifications in order: the payment's, the note's, then the links'.
bool PaymentRecordController::saveVoucher(const Record& voucher, const Array& details, RVDataModeller& modeller,
                                          PendingNotifications& notifications, QString* error)
{
    if (!lockOpenMonth(voucher, modeller, error) ||
        !AppliedItems::lockAndCheck(voucher, details, modeller, error))
        return false;
    std::optional<Record> saving = createVoucherForSavingFromVoucherObject(voucher, modeller, error);
    if (!saving)
        return false;
    const std::optional<Array> posting = postingOf(*saving, details, modeller, error);
    if (!posting || !isBalancedPosting(*posting, error))
        return false;
    const std::optional<Record> period = getNotificationObjectForVoucher(*saving, *posting, modeller, error);
    if (!period)
        return false;
    const Array links = PaymentPosting::paymentLinks(*saving, details);
    QString noteError;
    const std::optional<Record> note =
        createOverPaymentVoucherForSavingFromVoucher(*saving, details, modeller, &noteError);
    if (!noteError.isEmpty()) {
        *error = noteError;
        return false;
    }
    if (!fitsColumns(*saving, *posting, modeller, error) || (note && !fitsColumns(*note, Array(), modeller, error)))
        return false;
    Record payload;
    if (!writeHeader(*saving, modeller, payload, error) || !insertLines(*posting, modeller, error))
        return false;
    const std::optional<Array> oldLinks = linksOfPayment(*saving, modeller, error);
    if (!oldLinks || (!oldLinks->isEmpty() && !deleteLinksOfPayment(*saving, modeller, error)))
        return false;
    if (!insertRecords(modeller, paymentsTable, links, error))
        return false;
    if (note && !writeNote(*note, hasNewNote(details), modeller, error))
        return false;
    notifications.add(VoucherNotifications::voucherSaved, QVariant::fromValue(payload));
    notifications.add(VoucherNotifications::voucherDetailSaved, QVariant::fromValue(*period));
    notifications.add(VoucherNotifications::periodSaved, QVariant::fromValue(*period));
    if (note)
        notifications.add(VoucherNotifications::voucherSaved,
                          QVariant::fromValue(Record{{VoucherNotifications::newObject, *note}}));
    for (const Value& link : *oldLinks)
        notifications.add(VoucherNotifications::paymentLinkDeleted, QVariant::fromValue(link.record()));
    for (const Value& link : links)
        notifications.add(VoucherNotifications::paymentLinkSaved, QVariant::fromValue(link.record()));
    return true;
}

// --- Delete ------------------------------------------------------------------------------------

std::optional<Array> PaymentRecordController::notesOfPayment(const Record& payment, RVDataModeller& modeller,
                                                             QString* error)
{
    const QString databaseType = modeller.databaseType();
    return modeller.lookup(
        QStringLiteral("SELECT * FROM act_vouchers WHERE `vouKey` IN (SELECT `vouInvoiceKey` FROM act_payments "
                       "WHERE `vouKey` = %1) AND `vouInvoiceType` IN ('DN','CN') AND `vouInvoiceNo` = %2")
            .arg(quoted(payment.objectForKey(vouKey), databaseType), quoted(payment.objectForKey(vouRefNo), databaseType)),
        error);
}

std::optional<int> PaymentRecordController::noteGuard(const Record& payment, const Array& notes,
                                                      RVDataModeller& modeller, QString* error)
{
    QStringList keys;
    for (const Value& note : notes)
        keys.append(text(note.record(), vouKey));
    if (keys.isEmpty())
        return 0;
    const QString databaseType = modeller.databaseType();
    // As last committed: inside the delete, a payment that committed while
    // the delete waited for the notes' locks counts.
    const std::optional<Array> others = modeller.lookup(
        VoucherNumbering::lockingRead(
            QStringLiteral(
                "SELECT `vouKey` FROM act_payments WHERE `vouInvoiceKey` IN (%1) AND `vouKey` <> %2")
                .arg(RVDataModeller::quotedListForStrings(keys, databaseType),
                     quoted(payment.objectForKey(vouKey), databaseType)),
            databaseType),
        error);
    if (!others)
        return std::nullopt;
    return others->isEmpty() ? 0 : int(NoteHasPayments);
}

QString PaymentRecordController::noteHasPaymentsMessage()
{
    return L("This voucher created a Debit or Credit Note which already has payments associated with it.");
}

int PaymentRecordController::validateDelete()
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        return 0;
    QString error;
    const std::optional<Array> notes = notesOfPayment(rootObject(), *modeller, &error);
    return notes ? noteGuard(rootObject(), *notes, *modeller, &error).value_or(0) : 0;
}

void PaymentRecordController::performDeleteVoucher()
{
    if (validateDelete() == NoteHasPayments) {
        showMessage(noteHasPaymentsMessage(), true);
        return;
    }
    VoucherRecordController::performDeleteVoucher();
}

// 1. The month lock; then the payment's items, locked before its notes are
//    read, so that a payment applying a note now waits, and one that did is
//    seen by the guard.
// 2. The notes go, then the links, then the payment with its lines.
// 3. "VoucherDeleted" of the payment (with the period objects), of each
//    note, then "PaymentLinkDeleted" of each link that did not tie a note.
bool PaymentRecordController::saveDeleteVoucher(const Record& voucher, RVDataModeller& modeller,
                                                PendingNotifications& notifications, QString* error)
{
    if (!lockOpenMonth(voucher, modeller, error))
        return false;
    const QString databaseType = modeller.databaseType();
    const std::optional<Array> links = linksOfPayment(voucher, modeller, error);
    if (!links)
        return false;
    QStringList itemKeys;
    for (const Value& link : *links)
        itemKeys.append(text(link.record(), vouInvoiceKey));
    itemKeys.sort();
    if (!VoucherNumbering::lockVouchers(modeller, itemKeys, error))
        return false;
    const std::optional<Array> notes = notesOfPayment(voucher, modeller, error);
    if (!notes)
        return false;
    const std::optional<int> guard = noteGuard(voucher, *notes, modeller, error);
    if (!guard)
        return false;
    if (*guard == NoteHasPayments) {
        *error = noteHasPaymentsMessage();
        return false;
    }
    QSet<QString> noteKeys;
    for (const Value& note : *notes) {
        noteKeys.insert(text(note.record(), vouKey));
        if (!modeller.execute(QStringLiteral("DELETE FROM act_vouchers WHERE `vouKey` = %1")
                                  .arg(quoted(note.record().objectForKey(vouKey), databaseType)),
                              error))
            return false;
    }
    if (!links->isEmpty() && !deleteLinksOfPayment(voucher, modeller, error))
        return false;
    if (!deleteVoucherRows(voucher, modeller, notifications, error))
        return false;
    for (const Value& note : *notes)
        notifications.add(VoucherNotifications::voucherDeleted, QVariant::fromValue(note.record()));
    for (const Value& link : *links)
        if (!noteKeys.contains(text(link.record(), vouInvoiceKey)))
            notifications.add(VoucherNotifications::paymentLinkDeleted, QVariant::fromValue(link.record()));
    return true;
}
