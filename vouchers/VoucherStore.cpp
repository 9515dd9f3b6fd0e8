#include "vouchers/VoucherStore.h"

#include "book/AccountKeys.h"
#include "book/OpenBook.h"
#include "book/RecordKey.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "datakit/TextColumnLength.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/UserDefaults.h"
#include "vouchers/RepeatRule.h"
#include "vouchers/UtilityJobs.h"
#include "vouchers/VoucherNumbering.h"

#include <QSet>

using namespace VoucherKeys;

namespace {

QString quotedKey(const Record& voucher, const QString& databaseType)
{
    return RVDataModeller::quotedStringForObject(voucher.text(vouKey), databaseType);
}

// The schema of a table, or false with the reason (the driver's own words
// after the store's).
bool readSchema(RVDataModeller& modeller, const QString& table, Array* schema, QString* error)
{
    QString reason;
    const std::optional<Array> columns = modeller.schemaArrayForTable(table, &reason);
    if (!columns || columns->isEmpty()) {
        *error = platform::format(L("The columns of the table %@ could not be read."), {table});
        if (!reason.isEmpty())
            *error += QLatin1Char('\n') + reason;
        return false;
    }
    *schema = *columns;
    return true;
}

QString insertStatement(const QString& table, const Record& row, const Array& schema,
                        const QString& databaseType)
{
    return QStringLiteral("INSERT INTO `%1` %2 ")
        .arg(table, RVDataModeller::deriveInsertClauseFromDictionary(row, schema, databaseType));
}

bool insertRow(RVDataModeller& modeller, const QString& table, const Record& row, const Array& schema,
               QString* error)
{
    return modeller.execute(insertStatement(table, row, schema, modeller.databaseType()), error);
}

// What the user calls a text column of a voucher or a line.
QString fieldNameOfColumn(const QString& table, const QString& column)
{
    static const QHash<QString, const char*> names{
        {vouDescription, "Description"},   {vouPayorPayee, "Payee"},       {vouInvoiceNo, "Invoice Number"},
        {vouYourRefNo, "Your Reference"},  {vouChequeNo, "Cheque Number"}, {vouChequeNoIn, "Cheque Number"},
        {vouChequeNoOut, "Cheque Number"}, {vouRefNo, "Reference"},
    };
    if (table == linesTable && column == vouDescription)
        return L("Line remarks");
    const auto name = names.constFind(column);
    return name == names.cend() ? column : L(*name);
}

// A text longer than its column holds is refused before anything is written.
bool fitsColumn(const QString& table, const Record& row, const Array& schema, QString* error)
{
    const std::optional<TextTooLong> tooLong = firstTextTooLong(row, schema);
    if (!tooLong)
        return true;
    *error = platform::format(L("%@ must not be longer than %ld characters."),
                              {fieldNameOfColumn(table, tooLong->column), tooLong->length});
    return false;
}

// The account codes of the lines, each once, in the order of first appearance.
void appendDistinctCodes(const Array& lines, QSet<QString>& seen, Array& codes)
{
    for (qsizetype index = 0; index < lines.count(); ++index) {
        const QString code = lines.recordAt(index).text(vouAcctCode);
        if (!seen.contains(code)) {
            seen.insert(code);
            codes.append(code);
        }
    }
}

// The payload of "VoucherDetailSaved" and "PeriodSaved".
Record periodObject(const Record& voucher, const Array& codes)
{
    return Record{{VoucherNotifications::yearMonth, voucher.objectForKey(vouYearMonth)},
                  {VoucherNotifications::accountCodes, codes}};
}

void addPeriodNotifications(PendingNotifications& notifications, const Record& period)
{
    notifications.add(VoucherNotifications::voucherDetailSaved, QVariant::fromValue(period));
    notifications.add(VoucherNotifications::periodSaved, QVariant::fromValue(period));
}

// The act_log rows that make the closed-month test true.
QString closedMonthsQuery(const Record& voucher, bool repeating, const QString& databaseType)
{
    const QString condition =
        repeating ? QStringLiteral("((`logYear` = %1 AND `logMonth` >= %2) OR `logYear` > %1)")
                  : QStringLiteral("`logYear` = %1 AND `logMonth` = %2");
    return QStringLiteral("SELECT * FROM act_log WHERE %1 AND `logStatus` = %2")
        .arg(condition.arg(voucher.objectForKey(vouYear).toInteger())
                 .arg(voucher.objectForKey(vouMonth).toInteger()),
             RVDataModeller::quotedStringForObject(UtilityJobs::closedStatus, databaseType));
}

// Takes the month lock and refuses a closed month (a voucher with a repeat
// rule: any month from its own on). The closed-month test runs again inside
// the write, after the month lock: a month closed since the window opened
// refuses the write.
bool lockOpenMonth(const Record& voucher, RVDataModeller& modeller, QString* error)
{
    const bool repeating = !voucher.text(vouRepeatRules).isEmpty();
    const std::optional<Array> closed = VoucherNumbering::lockMonthAndRead(
        modeller, voucher.objectForKey(vouYear).toInteger(), voucher.objectForKey(vouMonth).toInteger(),
        closedMonthsQuery(voucher, repeating, modeller.databaseType()), error);
    if (!closed)
        return false;
    if (!closed->isEmpty()) {
        *error = VoucherStore::closedPeriodMessage();
        return false;
    }
    return true;
}

// A stored voucher is written only over the version it was read as. Every
// save of the voucher holds its month from before this read to its commit,
// so no other save comes between the test and the write. A row that is gone
// is refused where the header is written.
bool isStoredAsRead(const Record& voucher, RVDataModeller& modeller, QString* error)
{
    if (voucher.text(vouStatus) == statusCreated)
        return true;
    const std::optional<Array> stored = modeller.lookup(
        VoucherStore::voucherQueryForKey(voucher.text(vouKey), modeller.databaseType()), error);
    if (!stored)
        return false;
    if (stored->isEmpty() || !VoucherStore::isChangedSince(voucher, stored->recordAt(0)))
        return true;
    *error = VoucherStore::changedMessage(stored->recordAt(0));
    return false;
}

// The second of an update time; none for a voucher never stamped.
std::optional<qint64> updateSecond(const Record& voucher)
{
    const Value time = voucher.objectForKey(vouDateUpdate);
    if (!time.isDate() || !time.date().isValid())
        return std::nullopt;
    return time.date().toSecsSinceEpoch();
}

// The stamp a save leaves is later than the one it replaces, to the second
// the book keeps: a save within the same second, or from a machine whose
// clock is behind, takes the second after the stored one.
void stampAfter(const Record& stored, Record& saving)
{
    const std::optional<qint64> before = updateSecond(stored);
    const std::optional<qint64> now = updateSecond(saving);
    if (before && now && *now <= *before)
        saving.setObject(QDateTime::fromSecsSinceEpoch(*before + 1), vouDateUpdate);
}

// An amount in the base currency below 10^13, as a typed one: the sums of
// the reports are exact only for such amounts.
bool withinLargestAmount(const Record& line, QString* error)
{
    static const Decimal limit = Decimal::fromString(u"10000000000000");
    for (const QString& key : {vouDebit, vouCredit}) {
        const Decimal amount = line.objectForKey(key).toDecimal();
        if (!amount.isNaN() && amount.abs().compare(limit) >= 0) {
            *error = VoucherStore::largestAmountMessage(line.text(vouAcctCode), amount);
            return false;
        }
    }
    return true;
}

// Whatever an editor posts reaches the book only balanced, each line on an
// account and below the largest amount: a posting that does not balance
// would corrupt every report.
bool isBalancedPosting(const Array& savingDetails, QString* error)
{
    Decimal debit;
    Decimal credit;
    for (const Value& item : savingDetails) {
        const Record line = item.record();
        if (line.text(vouAcctCode).isEmpty()) {
            *error = VoucherStore::lineWithoutAccountMessage();
            return false;
        }
        if (!withinLargestAmount(line, error))
            return false;
        debit += line.objectForKey(vouDebit).toDecimal();
        credit += line.objectForKey(vouCredit).toDecimal();
    }
    if (debit.isNaN() || credit.isNaN() || debit.compare(credit) != 0) {
        *error = VoucherStore::unbalancedMessage();
        return false;
    }
    return true;
}

} // namespace

// A header account only adds up the accounts below it: a line posted to it
// would set its figures apart from the sum of theirs in every report. The
// first line on a header account, in line order, is named.
bool VoucherStore::postsToDetailAccounts(const Array& savingDetails, RVDataModeller& modeller, QString* error)
{
    QStringList codes;
    for (const Value& item : savingDetails)
        codes.append(item.record().text(vouAcctCode));
    if (codes.isEmpty())
        return true;
    const QString databaseType = modeller.databaseType();
    const std::optional<Array> headers = modeller.lookup(
        QStringLiteral("SELECT `acctCode`, `acctTitle` FROM act_accounts WHERE `acctHeaderDetail` = %1 "
                       "AND `acctCode` IN (%2)")
            .arg(RVDataModeller::quotedStringForObject(AccountKeys::header, databaseType),
                 RVDataModeller::quotedListForStrings(codes, databaseType)),
        error);
    if (!headers)
        return false;
    for (const QString& code : codes)
        for (const Value& header : *headers)
            if (header.record().text(AccountKeys::acctCode) == code) {
                *error = VoucherStore::headerAccountMessage(code, header.record().text(AccountKeys::acctTitle));
                return false;
            }
    return true;
}

namespace {

// Inserts a new header, or updates a stored one where it changed and deletes
// its lines; the payload of "VoucherSaved" receives the stored row and the
// header as written. A stored header whose row is gone is a failure.
bool writeHeader(Record& savingVoucher, RVDataModeller& modeller, Record& payload, QString* error)
{
    Array schema;
    if (!readSchema(modeller, vouchersTable, &schema, error))
        return false;
    const QString databaseType = modeller.databaseType();
    if (savingVoucher.text(vouStatus) == statusCreated) {
        payload.setObject(savingVoucher, VoucherNotifications::newObject);
        return insertRow(modeller, vouchersTable, savingVoucher, schema, error);
    }
    const std::optional<Array> stored =
        modeller.lookup(VoucherStore::voucherQueryForKey(savingVoucher.text(vouKey), databaseType), error);
    if (!stored)
        return false;
    if (stored->isEmpty()) {
        *error = platform::format(L("The voucher %@ is no longer in the book. It may have been deleted."),
                                  {savingVoucher.text(vouRefNo)});
        return false;
    }
    const Record storedRow = stored->recordAt(0);
    if (!VoucherStore::updateChangedColumns(storedRow, savingVoucher, modeller, error))
        return false;
    payload.setObject(storedRow, VoucherNotifications::oldObject);
    payload.setObject(savingVoucher, VoucherNotifications::newObject);
    return modeller.execute(QStringLiteral("DELETE FROM `act_v_details` WHERE `vouKey` = %1")
                                .arg(quotedKey(savingVoucher, databaseType)),
                            error);
}

// 1. Read the stored lines, for the codes they touch.
// 2. Delete the header, then its lines.
// 3. Queue "VoucherDeleted" with the voucher as given, then
//    "VoucherDetailSaved" and "PeriodSaved" with the deleted lines' codes.
bool deleteVoucherRows(const Record& voucher, RVDataModeller& modeller, PendingNotifications& notifications,
                       QString* error)
{
    const QString databaseType = modeller.databaseType();
    const std::optional<Array> storedLines =
        modeller.lookup(VoucherStore::linesQueryForKey(voucher.text(vouKey), databaseType), error);
    if (!storedLines)
        return false;
    const QString key = quotedKey(voucher, databaseType);
    if (!modeller.execute(QStringLiteral("DELETE FROM `act_vouchers` WHERE `vouKey` = %1").arg(key), error) ||
        !modeller.execute(QStringLiteral("DELETE FROM `act_v_details` WHERE `vouKey` = %1").arg(key), error))
        return false;
    QSet<QString> seen;
    Array codes;
    appendDistinctCodes(*storedLines, seen, codes);
    notifications.add(VoucherNotifications::voucherDeleted, QVariant::fromValue(voucher.clone()));
    addPeriodNotifications(notifications, periodObject(voucher, codes));
    return true;
}

// A new connection to the book, or none with the reason in *error.
std::shared_ptr<RVDataModeller> connectToBook(QString* error)
{
    std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        *error = OpenBook::unreachableText();
    return modeller;
}

// Whether the book holds the write whose notifications were queued. The
// first notification names the write's own voucher: a voucher saved is in
// the book (a stored one with this save's update stamp, to the second), a
// voucher deleted is not. When the book cannot be read, the write counts as
// not done and *error says that it could not be checked.
bool bookHoldsWrite(const PendingNotifications& written, QString* error)
{
    const std::optional<PendingNotifications::Pending> first = written.first();
    if (!first)
        return false;
    const bool deleted = first->name == VoucherNotifications::voucherDeleted;
    const Record payload = first->object.value<Record>();
    const Record voucher = deleted ? payload : payload.objectForKey(VoucherNotifications::newObject).record();
    QString reason;
    const std::shared_ptr<RVDataModeller> modeller = connectToBook(&reason);
    const std::optional<Array> stored =
        modeller
            ? modeller->lookup(
                  VoucherStore::voucherQueryForKey(voucher.text(vouKey), modeller->databaseType()), &reason)
            : std::nullopt;
    if (!stored) {
        *error += QLatin1Char('\n') + L("Whether the changes reached the book could not be checked.") +
                  QLatin1Char('\n') + reason;
        return false;
    }
    if (deleted)
        return stored->isEmpty();
    if (stored->isEmpty())
        return false;
    if (!payload.contains(VoucherNotifications::oldObject))
        return true;
    return !VoucherStore::isChangedSince(voucher, stored->recordAt(0));
}

} // namespace

// --- The general journal's hooks -------------------------------------------------------

bool VoucherStore::Journal::checkSave(const Record&, const Array&, const Series*, RVDataModeller&, QString*)
{
    return true;
}

std::optional<Array> VoucherStore::Journal::postingLines(const Record& savingVoucher, const Array& details,
                                                         RVDataModeller&, QString*)
{
    Array saving;
    for (qsizetype position = 0; position < details.count(); ++position) {
        const Record line = details.recordAt(position);
        if (line.text(vouAcctCode).isEmpty())
            continue;
        Record copy = line.clone();
        copy.setObject(savingVoucher.objectForKey(vouKey), vouKey);
        copy.setObject(qint64(position), vouSequenceNo);
        saving.append(copy);
    }
    return saving;
}

bool VoucherStore::Journal::saveWithOwnRows(const Record&, const Array&, RVDataModeller&,
                                            PendingNotifications&, const std::function<bool()>& writeVoucher,
                                            QString*)
{
    return writeVoucher();
}

bool VoucherStore::Journal::deleteWithOwnRows(const Record&, RVDataModeller&, PendingNotifications&,
                                              const std::function<bool()>& deleteVoucher, QString*)
{
    return deleteVoucher();
}

void VoucherStore::Journal::renewKeys(Array&) {}

// --- Rows ----------------------------------------------------------------------------------

bool VoucherStore::insertRecords(RVDataModeller& modeller, const QString& table, const Array& rows,
                                 QString* error)
{
    if (rows.isEmpty())
        return true;
    Array schema;
    if (!readSchema(modeller, table, &schema, error))
        return false;
    // One text of all the inserts: one round trip while the month is held.
    QStringList statements;
    for (const Value& row : rows)
        statements.append(insertStatement(table, row.record(), schema, modeller.databaseType()));
    return modeller.execute(statements.join(QStringLiteral(";\n")), error);
}

bool VoucherStore::updateChangedColumns(const Record& stored, Record& saving, RVDataModeller& modeller,
                                        QString* error)
{
    stampAfter(stored, saving);
    const QStringList changed = RVDataModeller::getChangesBetweenOldRecord(stored, saving);
    if (changed.isEmpty())
        return true;
    Array schema;
    if (!readSchema(modeller, vouchersTable, &schema, error))
        return false;
    const QString databaseType = modeller.databaseType();
    return modeller.execute(
        QStringLiteral("UPDATE `act_vouchers` SET %1 WHERE `vouKey` = %2")
            .arg(RVDataModeller::deriveSetClauseFromDictionary(saving, schema, databaseType, changed),
                 quotedKey(saving, databaseType)),
        error);
}

bool VoucherStore::fitsColumns(const Record& savingVoucher, const Array& savingDetails,
                               RVDataModeller& modeller, QString* error)
{
    Array headerSchema;
    Array lineSchema;
    if (!readSchema(modeller, vouchersTable, &headerSchema, error) ||
        !fitsColumn(vouchersTable, savingVoucher, headerSchema, error))
        return false;
    if (savingDetails.isEmpty())
        return true;
    if (!readSchema(modeller, linesTable, &lineSchema, error))
        return false;
    for (qsizetype index = 0; index < savingDetails.count(); ++index)
        if (!fitsColumn(linesTable, savingDetails.recordAt(index), lineSchema, error))
            return false;
    return true;
}

// --- Saving ---------------------------------------------------------------------------------

VoucherStore::VoucherStore(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

bool VoucherStore::saveVoucher(const Record& voucher, const Array& details, QString* error)
{
    return saveWithNewKeysOnce(
        voucher, details,
        [this](const Record& saving, const Array& lines, QString* failure) {
            return runOnNewConnection(
                [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* attemptError) {
                    return saveVoucher(saving, lines, nullptr, modeller, notifications, attemptError);
                },
                failure);
        },
        error);
}

bool VoucherStore::saveVoucher(const Record& voucher, const Array& details, const Series& series,
                               QString* error)
{
    return saveWithNewKeysOnce(
        voucher, details,
        [&](const Record& saving, const Array& lines, QString* failure) {
            return runOnNewConnection(
                [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* attemptError) {
                    return saveVoucher(saving, lines, &series, modeller, notifications, attemptError) &&
                           saveRepeatVouchers(saving, lines, series, modeller, notifications, attemptError);
                },
                failure);
        },
        error);
}

bool VoucherStore::saveVoucher(const Record& voucher, const Array& details, RVDataModeller& modeller,
                               PendingNotifications& notifications, QString* error)
{
    return saveVoucher(voucher, details, nullptr, modeller, notifications, error);
}

// 1. A voucher without its journal is refused before anything is read. The
//    month is held against the period jobs and must be open; then the
//    journal's own refusal.
// 2. The saving copy H (numbered when new), its posting lines D, which must
//    balance, name their accounts, each a detail account, and fit their
//    columns, and the period object N, which names the codes of the stored
//    lines before they go.
// 3. Around the journal's own rows: a new voucher is inserted, a stored one
//    updated where it changed and its old lines deleted; D is inserted in
//    order; "VoucherSaved", "VoucherDetailSaved" and "PeriodSaved" are
//    queued.
bool VoucherStore::saveVoucher(const Record& voucher, const Array& details, const Series* series,
                               RVDataModeller& modeller, PendingNotifications& notifications, QString* error)
{
    if (voucher.text(vouJournalType).isEmpty()) {
        *error = noJournalMessage();
        return false;
    }
    if (!lockOpenMonth(voucher, modeller, error) || !isStoredAsRead(voucher, modeller, error) ||
        !journal_->checkSave(voucher, details, series, modeller, error))
        return false;
    std::optional<Record> saving = createVoucherForSavingFromVoucherObject(voucher, modeller, error);
    if (!saving)
        return false;
    const std::optional<Array> posting = journal_->postingLines(*saving, details, modeller, error);
    if (!posting || !isBalancedPosting(*posting, error) || !postsToDetailAccounts(*posting, modeller, error) ||
        !fitsColumns(*saving, *posting, modeller, error))
        return false;
    const std::optional<Record> period = getNotificationObjectForVoucher(*saving, *posting, modeller, error);
    if (!period)
        return false;
    return journal_->saveWithOwnRows(
        *saving, details, modeller, notifications,
        [&] {
            Record payload;
            if (!writeHeader(*saving, modeller, payload, error) ||
                !insertRecords(modeller, linesTable, *posting, error))
                return false;
            notifications.add(VoucherNotifications::voucherSaved, QVariant::fromValue(payload));
            addPeriodNotifications(notifications, *period);
            return true;
        },
        error);
}

// Keys are drawn at random in each process, so another process may have
// stored a voucher under the key a new one drew: the book refuses it as a
// duplicate, and the save runs once more under new keys (the voucher's when
// it is not stored yet, and the journal's new records').
bool VoucherStore::saveWithNewKeysOnce(const Record& voucher, const Array& details, const Save& save,
                                       QString* error)
{
    QString failure;
    if (save(voucher, details, &failure))
        return true;
    if (!VoucherNumbering::isDuplicateKey(failure)) {
        if (error)
            *error = failure;
        return false;
    }
    Record renewed = voucher.clone();
    Array renewedDetails = details.deepCopy();
    if (renewed.text(vouStatus) == statusCreated)
        renewed.setObject(RecordKey::newKey(), vouKey);
    journal_->renewKeys(renewedDetails);
    return save(renewed, renewedDetails, error);
}

// 1. The later members of the old series go (none for a voucher that had no rule).
// 2. As many occurrences follow: Count - 1 when the rule was set anew, else
//    as many as went.
// 3. Each is a copy of the voucher, new and unnumbered, on the next date of
//    the rule in local calendar days, saved (and numbered) in its own month
//    with the same lines. A series that would run past the last year a book
//    can hold writes none of them.
bool VoucherStore::saveRepeatVouchers(const Record& voucher, const Array& details, const Series& series,
                                      RVDataModeller& modeller, PendingNotifications& notifications,
                                      QString* error)
{
    int deleted = 0;
    if (!series.oldRepeatKey.isEmpty() && !deleteLaterMembers(series.oldRepeatKey, series.oldTransDate,
                                                              modeller, notifications, error, &deleted))
        return false;
    const qint64 occurrences = series.count ? *series.count - 1 : deleted;
    if (occurrences < 1 || series.frequency == RepeatRule::none)
        return true;
    const std::optional<QList<QDate>> days =
        RepeatRule::datesAfter(voucher.objectForKey(vouTransDate).date().toLocalTime().date(),
                               series.frequency, series.interval, series.position, occurrences, error);
    if (!days)
        return false;
    for (const QDate& day : *days) {
        Record occurrence = voucher.clone();
        occurrence.setObject(QString(), vouRefNo);
        occurrence.removeObjectForKey(vouRunningNo);
        occurrence.setObject(statusCreated, vouStatus);
        occurrence.setObject(RecordKey::newKey(), vouKey);
        occurrence.setObject(QDateTime(day, QTime(0, 0)), vouTransDate);
        occurrence.setObject(day.year(), vouYear);
        occurrence.setObject(day.month(), vouMonth);
        occurrence.setObject(day.toString(QStringLiteral("yyyyMM")), vouYearMonth);
        if (!saveVoucher(occurrence, details, nullptr, modeller, notifications, error))
            return false;
    }
    return true;
}

// --- Deleting -------------------------------------------------------------------------------

// 1. A member of a series first holds the months of its later members,
//    oldest first, so that it locks no voucher before a month it writes
//    into.
// 2. The voucher goes.
// 3. A member of a series takes its later members with it, oldest first.
bool VoucherStore::deleteVoucher(const Record& voucher, QString* error)
{
    return runOnNewConnection(
        [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* failure) {
            const QString key = voucher.text(vouRepeatKey);
            const QDateTime after = voucher.objectForKey(vouTransDate).date();
            int deleted = 0;
            return (key.isEmpty() || lockMonthsOfSeries(voucher, key, after, modeller, failure)) &&
                   deleteVoucher(voucher, modeller, notifications, failure) &&
                   (key.isEmpty() ||
                    deleteLaterMembers(key, after, modeller, notifications, failure, &deleted));
        },
        error);
}

// The month is held against the period jobs and must be open; then the
// journal's own rows and refusal around the voucher's rows.
bool VoucherStore::deleteVoucher(const Record& voucher, RVDataModeller& modeller,
                                 PendingNotifications& notifications, QString* error)
{
    return lockOpenMonth(voucher, modeller, error) &&
           journal_->deleteWithOwnRows(
               voucher, modeller, notifications,
               [&] { return deleteVoucherRows(voucher, modeller, notifications, error); }, error);
}

// The voucher's month, then those of the later members in date order (a
// month the transaction holds already is taken again, which changes nothing).
bool VoucherStore::lockMonthsOfSeries(const Record& voucher, const QString& repeatKey, const QDateTime& after,
                                      RVDataModeller& modeller, QString* error)
{
    if (!lockOpenMonth(voucher, modeller, error))
        return false;
    QString readError;
    const Array later = laterMembers(repeatKey, after, modeller, &readError);
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    for (const Value& member : later)
        if (!lockOpenMonth(member.record(), modeller, error))
            return false;
    return true;
}

bool VoucherStore::deleteLaterMembers(const QString& repeatKey, const QDateTime& after,
                                      RVDataModeller& modeller, PendingNotifications& notifications,
                                      QString* error, int* deleted)
{
    QString readError;
    const Array later = laterMembers(repeatKey, after, modeller, &readError);
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    for (const Value& member : later) {
        if (!deleteVoucher(member.record(), modeller, notifications, error))
            return false;
        ++*deleted;
    }
    return true;
}

// --- One transaction on a new connection ------------------------------------------------

// 1. A new connection, or the reason why there is none.
// 2. The columns of the tables a write fills, before the transaction: the
//    book keeps them after the first read, and no catalogue is read while
//    the month is locked.
// 3. The work in one transaction.
// 4. A COMMIT that failed may have committed all the same (the connection
//    lost while the back end committed): a new connection looks whether the
//    book holds what the work wrote, and if it does, the write is done.
// 5. The notifications, once the book holds the write.
bool VoucherStore::runOnNewConnection(const Work& work, QString* error)
{
    QString failure;
    const std::shared_ptr<RVDataModeller> modeller = connectToBook(&failure);
    Array columns;
    bool done = modeller && readSchema(*modeller, vouchersTable, &columns, &failure) &&
                readSchema(*modeller, linesTable, &columns, &failure) &&
                readSchema(*modeller, paymentsTable, &columns, &failure);
    PendingNotifications notifications;
    bool inDoubt = false;
    if (done)
        done = modeller->runTransaction(
            [&](QString* attemptError) {
                notifications.clear();
                return work(*modeller, notifications, attemptError);
            },
            &failure, &inDoubt);
    if (!done && inDoubt)
        done = bookHoldsWrite(notifications, &failure);
    if (!done) {
        if (error)
            *error = failure;
        return false;
    }
    notifications.post();
    return true;
}

// --- Numbering ------------------------------------------------------------------------------

std::optional<qint64> VoucherStore::getNextRunningNoForVoucher(const Record& voucher,
                                                               RVDataModeller& modeller, QString* error)
{
    return VoucherNumbering::nextRunningNo(modeller, voucher.text(vouType),
                                           voucher.objectForKey(vouYear).toInteger(),
                                           voucher.objectForKey(vouMonth).toInteger(), error);
}

QString VoucherStore::generateRefNo(qint64 runningNo, const Record& voucher)
{
    return VoucherNumbering::referenceNo(voucher.text(vouType), voucher.objectForKey(vouYear).toInteger(),
                                         voucher.objectForKey(vouMonth).toInteger(), runningNo);
}

// 1. Copy every key into a new record.
// 2. Without a reference number the voucher is new: number it.
// 3. Stamp the creating user and time of a new voucher, the updating ones of
//    any other; the status stays as it is.
std::optional<Record> VoucherStore::createVoucherForSavingFromVoucherObject(const Record& voucher,
                                                                            RVDataModeller& modeller,
                                                                            QString* error)
{
    Record saving = voucher.clone();
    const bool isNew = voucher.text(vouRefNo).isEmpty();
    if (isNew) {
        const std::optional<qint64> runningNo = getNextRunningNoForVoucher(saving, modeller, error);
        if (!runningNo)
            return std::nullopt;
        saving.setObject(*runningNo, vouRunningNo);
        saving.setObject(generateRefNo(*runningNo, saving), vouRefNo);
    }
    const QString user = platform::UserDefaults::standard().stringForKey(SettingKeys::databaseUserName);
    saving.setObject(user, isNew ? vouIdCreate : vouIdUpdate);
    saving.setObject(now(), isNew ? vouDateCreate : vouDateUpdate);
    return saving;
}

std::optional<Record> VoucherStore::getNotificationObjectForVoucher(const Record& savingVoucher,
                                                                    const Array& savingDetails,
                                                                    RVDataModeller& modeller, QString* error)
{
    // A voucher not stored yet has no lines in the book to read.
    const std::optional<Array> storedLines =
        savingVoucher.text(vouStatus) == statusCreated
            ? Array()
            : modeller.lookup(linesQueryForKey(savingVoucher.text(vouKey), modeller.databaseType()), error);
    if (!storedLines)
        return std::nullopt;
    QSet<QString> seen;
    Array codes;
    appendDistinctCodes(*storedLines, seen, codes);
    appendDistinctCodes(savingDetails, seen, codes);
    return periodObject(savingVoucher, codes);
}

// --- Reading --------------------------------------------------------------------------------

QDateTime VoucherStore::now()
{
    return QDateTime(OpenBook::today(), QTime::currentTime());
}

QString VoucherStore::voucherQueryForKey(const QString& key, const QString& databaseType)
{
    return platform::format(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouKey` = %@"),
                            {RVDataModeller::quotedStringForObject(key, databaseType)});
}

QString VoucherStore::linesQueryForKey(const QString& key, const QString& databaseType)
{
    return platform::format(
        QStringLiteral(
            "SELECT d.`vouKey`, d.`vouCostCentre1`, d.`vouCostCentre2`, d.`vouCostCentre3`, d.`vouAcctCode`, "
            "d.`vouDebit`, d.`vouCredit`, d.`vouDescription`, d.`vouSequenceNo`, a.`acctTitle` AS "
            "`vouAcctTitle` "
            "FROM act_v_details d INNER JOIN act_accounts a ON d.`vouAcctCode` = a.`acctCode` "
            "WHERE d.`vouKey` = %@ ORDER BY d.`vouSequenceNo`"),
        {RVDataModeller::quotedStringForObject(key, databaseType)});
}

bool VoucherStore::isChangedSince(const Record& voucher, const Record& stored)
{
    return stored.text(vouIdUpdate) != voucher.text(vouIdUpdate) ||
           updateSecond(stored) != updateSecond(voucher);
}

std::optional<bool> VoucherStore::isPeriodClosed(const Record& voucher, bool repeating,
                                                 RVDataModeller& modeller, QString* error)
{
    const std::optional<Array> closed =
        modeller.lookup(closedMonthsQuery(voucher, repeating, modeller.databaseType()), error);
    if (!closed)
        return std::nullopt;
    return !closed->isEmpty();
}

// The members of a series after a day, the head never among them. The day is
// the local calendar day of `after`, written as a day literal: its UTC form
// would name the day before east of UTC, and the member itself would count as
// later.
Array VoucherStore::laterMembers(const QString& repeatKey, const QDateTime& after, RVDataModeller& modeller,
                                 QString* error)
{
    const QString databaseType = modeller.databaseType();
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral("SELECT * FROM act_vouchers WHERE `vouRepeatKey` = %1 AND `vouKey` <> `vouRepeatKey` "
                       "AND `vouTransDate` > %2 ORDER BY `vouTransDate`")
            .arg(RVDataModeller::quotedStringForObject(repeatKey, databaseType),
                 RVDataModeller::quotedStringForDate(QDateTime(after.toLocalTime().date(), QTime(0, 0)),
                                                     QStringLiteral("date"), databaseType)),
        error);
    return rows.value_or(Array());
}

QString VoucherStore::closedPeriodMessage()
{
    return L("The accounts are closed for this period.");
}

QString VoucherStore::changedMessage(const Record& stored)
{
    const QString refNo = stored.text(vouRefNo);
    const QString user = stored.text(vouIdUpdate);
    const Value time = stored.objectForKey(vouDateUpdate);
    const QString when =
        time.isDate()
            ? platform::DateFormatter(QStringLiteral("yyyy MMM dd HH:mm:ss")).stringFromDate(time.date())
            : QString();
    if (user.isEmpty())
        return platform::format(L("The voucher %@ was changed on %@, after it was opened here."),
                                {refNo, when});
    return platform::format(L("The voucher %@ was changed by %@ on %@, after it was opened here."),
                            {refNo, user, when});
}

QString VoucherStore::noJournalMessage()
{
    return L("A voucher cannot be saved without its journal type.");
}

QString VoucherStore::headerAccountMessage(const QString& acctCode, const QString& acctTitle)
{
    return platform::format(
        L("The account %@ %@ is a header account. A line can be posted to a detail account only."),
        {acctCode, acctTitle});
}

QString VoucherStore::largestAmountMessage(const QString& acctCode, const Decimal& amount)
{
    return platform::format(
        L("The line on account %@ comes to %@ in the base currency: a line's amount must be "
          "less than 10,000,000,000,000. Lower the amount or the exchange rate."),
        {acctCode, amount.abs().toString()});
}

QString VoucherStore::unbalancedMessage()
{
    return L("Total Debit amount is not equal to Total Credit amount.");
}

QString VoucherStore::lineWithoutAccountMessage()
{
    return L("Every line of the voucher needs an account.");
}
