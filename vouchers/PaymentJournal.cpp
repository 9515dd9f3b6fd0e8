#include "vouchers/PaymentJournal.h"

#include "book/AccountKeys.h"
#include "book/RecordKey.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Localization.h"
#include "vouchers/AppliedItems.h"
#include "vouchers/PaymentAllocation.h"
#include "vouchers/PaymentPosting.h"
#include "vouchers/VoucherNumbering.h"

#include <QSet>

#include <algorithm>

using namespace VoucherKeys;
using namespace PaymentAllocation;

namespace {

// The base currency's digits: the rounding a posting may absorb.
int baseFractionDigits()
{
    return Decimal::roundingScale().value_or(2);
}

std::optional<PaymentPosting::RoleAccounts> readRoleAccounts(RVDataModeller& modeller, QString* error)
{
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral(
            "SELECT `acctCode`, `acctTitle`, `acctRole` FROM act_accounts WHERE `acctRole`<>'' AND "
            "`acctRole` IS NOT NULL ORDER BY `acctTitle`"),
        error);
    if (!rows)
        return std::nullopt;
    PaymentPosting::RoleAccounts roles;
    for (const Value& item : *rows) {
        // The first holder of each role in title order.
        const QString role = item.record().text(AccountKeys::acctRole);
        const QString code = item.record().text(AccountKeys::acctCode);
        if (role == PaymentPosting::bankChargesRole && roles.bankCharges.isEmpty())
            roles.bankCharges = code;
        else if (role == AccountKeys::exchangeGainLossRole && roles.gainLoss.isEmpty())
            roles.gainLoss = code;
    }
    return roles;
}

std::optional<Array> linksOfPayment(const Record& payment, RVDataModeller& modeller, QString* error)
{
    return modeller.lookup(QStringLiteral("SELECT * FROM act_payments WHERE `vouKey` = %1")
                               .arg(modeller.quoted(payment.objectForKey(vouKey))),
                           error);
}

// The note the payment made of its over-payment while it is not stored yet.
bool isNewNote(const Record& line)
{
    const QString type = line.text(vouInvoiceType);
    return (type == creditNote || type == debitNote) && line.text(vouRefNo).isEmpty();
}

bool hasNewNote(const Array& details)
{
    return std::any_of(details.begin(), details.end(),
                       [](const Value& line) { return isNewNote(line.record()); });
}

bool deleteLinksOfPayment(const Record& payment, RVDataModeller& modeller, QString* error)
{
    return modeller.execute(QStringLiteral("DELETE FROM act_payments WHERE `vouKey` = %1")
                                .arg(modeller.quoted(payment.objectForKey(vouKey))),
                            error);
}

// The note's saving copy: the first own note line of the lines, numbered in
// the invoice journals when new, named after the payment's reference number;
// none (with an empty *error) when the payment made no note.
std::optional<Record> overPaymentNote(const Record& savingVoucher, const Array& details,
                                      RVDataModeller& modeller, QString* error)
{
    const QString refNo = savingVoucher.text(vouRefNo);
    for (const Value& item : details) {
        if (!isOwnNoteLine(item.record(), refNo))
            continue;
        std::optional<Record> note =
            VoucherStore::createVoucherForSavingFromVoucherObject(item.record(), modeller, error);
        if (note && note->text(vouInvoiceNo).isEmpty())
            note->setObject(refNo, vouInvoiceNo);
        return note;
    }
    *error = QString();
    return std::nullopt;
}

// A new note is inserted (a key the book holds already fails the insert); a
// stored one is updated where it changed, or inserted again when it went. It
// has no lines.
bool writeNote(const Record& note, bool isNew, RVDataModeller& modeller, QString* error)
{
    if (isNew)
        return VoucherStore::insertRecords(modeller, vouchersTable, Array{note}, error);
    const std::optional<Array> stored =
        modeller.lookup(VoucherStore::voucherQueryForKey(note.text(vouKey), modeller.databaseType()), error);
    if (!stored)
        return false;
    if (stored->isEmpty())
        return VoucherStore::insertRecords(modeller, vouchersTable, Array{note}, error);
    Record changedNote = note.clone();
    return VoucherStore::updateChangedColumns(stored->recordAt(0), changedNote, modeller, error);
}

} // namespace

// --- Save -------------------------------------------------------------------------------------

// The items linked are locked, and they must still be as the lines show them
// and due at least what the lines apply.
bool PaymentJournal::checkSave(const Record& voucher, const Array& details, const VoucherStore::Series*,
                               RVDataModeller& modeller, QString* error)
{
    return AppliedItems::lockAndCheck(voucher, details, modeller, error);
}

std::optional<Array> PaymentJournal::postingLines(const Record& savingVoucher, const Array& details,
                                                  RVDataModeller& modeller, QString* error)
{
    const std::optional<PaymentPosting::RoleAccounts> roles = readRoleAccounts(modeller, error);
    if (!roles)
        return std::nullopt;
    return PaymentPosting::postingLines(savingVoucher, details, *roles, baseFractionDigits(), error);
}

// 1. The links K and the note O, which must fit its columns.
// 2. The payment's header and lines.
// 3. The old links replaced by K, the note written.
// 4. After the payment's notifications: the note's, then the links'.
bool PaymentJournal::saveWithOwnRows(const Record& savingVoucher, const Array& details,
                                     RVDataModeller& modeller, PendingNotifications& notifications,
                                     const std::function<bool()>& writeVoucher, QString* error)
{
    const Array links = PaymentPosting::paymentLinks(savingVoucher, details);
    QString noteError;
    const std::optional<Record> note = overPaymentNote(savingVoucher, details, modeller, &noteError);
    if (!noteError.isEmpty()) {
        *error = noteError;
        return false;
    }
    if ((note && !VoucherStore::fitsColumns(*note, Array(), modeller, error)) || !writeVoucher())
        return false;
    const std::optional<Array> oldLinks = linksOfPayment(savingVoucher, modeller, error);
    if (!oldLinks || (!oldLinks->isEmpty() && !deleteLinksOfPayment(savingVoucher, modeller, error)))
        return false;
    if (!VoucherStore::insertRecords(modeller, paymentsTable, links, error))
        return false;
    if (note && !writeNote(*note, hasNewNote(details), modeller, error))
        return false;
    if (note)
        notifications.add(VoucherNotifications::voucherSaved,
                          QVariant::fromValue(Record{{VoucherNotifications::newObject, *note}}));
    for (const Value& link : *oldLinks)
        notifications.add(VoucherNotifications::paymentLinkDeleted, QVariant::fromValue(link.record()));
    for (const Value& link : links)
        notifications.add(VoucherNotifications::paymentLinkSaved, QVariant::fromValue(link.record()));
    return true;
}

void PaymentJournal::renewKeys(Array& details)
{
    for (const Value& item : details) {
        Record line = item.record();
        if (isNewNote(line))
            line.setObject(RecordKey::newKey(), vouKey);
    }
}

// --- Delete ------------------------------------------------------------------------------------

std::optional<Array> PaymentJournal::notesOfPayment(const Record& payment, RVDataModeller& modeller,
                                                    QString* error)
{
    return modeller.lookup(
        QStringLiteral(
            "SELECT * FROM act_vouchers WHERE `vouKey` IN (SELECT `vouInvoiceKey` FROM act_payments "
            "WHERE `vouKey` = %1) AND `vouInvoiceType` IN ('DN','CN') AND `vouInvoiceNo` = %2")
            .arg(modeller.quoted(payment.objectForKey(vouKey)),
                 modeller.quoted(payment.objectForKey(vouRefNo))),
        error);
}

std::optional<bool> PaymentJournal::notesAppliedElsewhere(const Record& payment, const Array& notes,
                                                          RVDataModeller& modeller, QString* error)
{
    QStringList keys;
    for (const Value& note : notes)
        keys.append(note.record().text(vouKey));
    if (keys.isEmpty())
        return false;
    const QString databaseType = modeller.databaseType();
    // As last committed: inside the delete, a payment that committed while
    // the delete waited for the notes' locks counts.
    const std::optional<Array> others = modeller.lookup(
        VoucherNumbering::lockingRead(
            QStringLiteral(
                "SELECT `vouKey` FROM act_payments WHERE `vouInvoiceKey` IN (%1) AND `vouKey` <> %2")
                .arg(RVDataModeller::quotedListForStrings(keys, databaseType),
                     modeller.quoted(payment.objectForKey(vouKey))),
            databaseType),
        error);
    if (!others)
        return std::nullopt;
    return !others->isEmpty();
}

QString PaymentJournal::noteHasPaymentsMessage()
{
    return L("This voucher created a Debit or Credit Note which already has payments associated with it.");
}

// 1. The payment's items, locked before its notes are read, so that a
//    payment applying a note now waits, and one that did is seen by the
//    guard.
// 2. The notes go, then the links, then the payment with its lines.
// 3. After the payment's notifications: "VoucherDeleted" of each note, then
//    "PaymentLinkDeleted" of each link that did not tie a note.
bool PaymentJournal::deleteWithOwnRows(const Record& voucher, RVDataModeller& modeller,
                                       PendingNotifications& notifications,
                                       const std::function<bool()>& deleteVoucher, QString* error)
{
    const QString databaseType = modeller.databaseType();
    const std::optional<Array> links = linksOfPayment(voucher, modeller, error);
    if (!links)
        return false;
    QStringList itemKeys;
    for (const Value& link : *links)
        itemKeys.append(link.record().text(vouInvoiceKey));
    itemKeys.sort();
    if (!VoucherNumbering::lockVouchers(modeller, itemKeys, error))
        return false;
    const std::optional<Array> notes = notesOfPayment(voucher, modeller, error);
    if (!notes)
        return false;
    const std::optional<bool> appliedElsewhere = notesAppliedElsewhere(voucher, *notes, modeller, error);
    if (!appliedElsewhere)
        return false;
    if (*appliedElsewhere) {
        *error = noteHasPaymentsMessage();
        return false;
    }
    QSet<QString> noteKeys;
    for (const Value& note : *notes) {
        noteKeys.insert(note.record().text(vouKey));
        if (!modeller.execute(QStringLiteral("DELETE FROM act_vouchers WHERE `vouKey` = %1")
                                  .arg(modeller.quoted(note.record().objectForKey(vouKey))),
                              error))
            return false;
    }
    if (!links->isEmpty() && !deleteLinksOfPayment(voucher, modeller, error))
        return false;
    if (!deleteVoucher())
        return false;
    for (const Value& note : *notes)
        notifications.add(VoucherNotifications::voucherDeleted, QVariant::fromValue(note.record()));
    for (const Value& link : *links)
        if (!noteKeys.contains(link.record().text(vouInvoiceKey)))
            notifications.add(VoucherNotifications::paymentLinkDeleted, QVariant::fromValue(link.record()));
    return true;
}
