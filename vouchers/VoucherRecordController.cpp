#include "vouchers/VoucherRecordController.h"

#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/RecordKey.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "datakit/TextColumnLength.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "printing/PrintViewController.h"
#include "vouchers/UtilityJobs.h"
#include "vouchers/VoucherDetailsController.h"
#include "vouchers/VoucherNumbering.h"

#include <QSet>

using namespace VoucherKeys;

namespace {

QString text(const Record& record, const QString& key)
{
    return record.objectForKey(key).text();
}

QString quotedKey(const Record& voucher, const QString& databaseType)
{
    return RVDataModeller::quotedStringForObject(text(voucher, vouKey), databaseType);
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
        const QString code = text(lines.recordAt(index), vouAcctCode);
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

} // namespace

VoucherRecordController::VoucherRecordController(const QString& windowNibName, QObject* parent)
    : platform::WindowController(windowNibName, parent)
{
    // Every print entry opens its document in a window of its own.
    connect(this, &VoucherRecordController::printDocumentRequested, this,
            [](const QString& documentName, const Record& voucher, const Array& details) {
                PrintViewController::showDocument(documentName, voucher, details);
            });
}

// The handlers use this class's members: they go before it does. So do the
// connections from the window's controls, which the window, deleted after
// this class is gone, can still fire (a focused field that loses its focus).
// A window still shown is hidden while this class is whole: hiding it ends
// the editing of a line, which the line controller reports to this class.
VoucherRecordController::~VoucherRecordController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (!isWindowLoaded())
        return;
    for (QObject* control : window()->findChildren<QObject*>())
        disconnect(control, nullptr, this, nullptr);
    window()->hide();
}

// --- Class operations ---------------------------------------------------------

// 1. Take now once: every date below that says now is this instant.
// 2. Key, journal, month, cost centre and the fixed defaults.
// 3. The period text, the base currency and the transaction date: now in the
//    current month, else midnight of the month's last day.
Record VoucherRecordController::createObjectWithDict(const Record& seed)
{
    const QDateTime stamp = now();
    const Value year = seed.objectForKey(vouYear);
    const Value month = seed.objectForKey(vouMonth);
    const OpenBook* book = OpenBook::shared();
    const std::optional<Record> company = book ? book->rootObject() : std::nullopt;
    return Record{
        {vouKey, RecordKey::newKey(stamp)},
        {vouJournalType, seed.objectForKey(vouJournalType)},
        {vouType, generalNumbering},
        {vouYear, year},
        {vouMonth, month},
        {vouYearMonth, platform::format(QStringLiteral("%@%02ld"), {year.toString(), month.toInteger()})},
        {vouRefNo, QString()},
        {vouTransDate, transactionDateForMonth(year.toInteger(), month.toInteger(), stamp)},
        {vouStatus, statusCreated},
        {vouDescription, QString()},
        {vouCurrencyCode, company ? text(*company, CompanyKeys::comLocalCurrency) : QString()},
        {vouExchangeRate, Decimal(1)},
        {vouCostCentre1, defaultCostCentreForSeed(seed)},
        {vouIdCreate, QString()},
        {vouDateCreate, stamp},
        {vouIdUpdate, QString()},
        {vouDateUpdate, stamp},
        {vouRepeatKey, QString()},
        {vouRepeatRules, QString()},
    };
}

QString VoucherRecordController::defaultCostCentreForSeed(const Record& seed)
{
    const QString code = seed.contains(vouCostCentre1)
                             ? text(seed, vouCostCentre1)
                             : platform::UserDefaults::standard().stringForKey(SettingKeys::costCentre1);
    const QString all = L("ALL");
    if (code != all)
        return code;
    const OpenBook* book = OpenBook::shared();
    for (const QString& centre : book ? book->costCentreArray() : QStringList()) {
        if (centre != all)
            return centre;
    }
    return QString();
}

QString VoucherRecordController::queryString()
{
    return QStringLiteral("SELECT * FROM act_vouchers WHERE `vouKey` = %@");
}

QString VoucherRecordController::queryStringForKey(const QString& key, const QString& databaseType)
{
    return platform::format(queryString(), {RVDataModeller::quotedStringForObject(key, databaseType)});
}

QDateTime VoucherRecordController::now()
{
    return QDateTime(OpenBook::today(), QTime::currentTime());
}

QDateTime VoucherRecordController::transactionDateForMonth(qint64 year, qint64 month, const QDateTime& now)
{
    const QDate today = now.date();
    return today.year() == year && today.month() == month ? now : lastDayOfMonth(year, month);
}

QDateTime VoucherRecordController::lastDayOfMonth(qint64 year, qint64 month)
{
    const QDate first(int(year), int(month), 1);
    return QDateTime(first.addDays(first.daysInMonth() - 1), QTime(0, 0));
}

// --- Numbering ------------------------------------------------------------------

std::optional<qint64> VoucherRecordController::getNextRunningNoForVoucher(const Record& voucher,
                                                                          RVDataModeller& modeller,
                                                                          QString* error)
{
    return VoucherNumbering::nextRunningNo(modeller, text(voucher, vouType),
                                           voucher.objectForKey(vouYear).toInteger(),
                                           voucher.objectForKey(vouMonth).toInteger(), error);
}

QString VoucherRecordController::generateRefNo(qint64 runningNo, const Record& voucher) const
{
    return VoucherNumbering::referenceNo(text(voucher, vouType), voucher.objectForKey(vouYear).toInteger(),
                                         voucher.objectForKey(vouMonth).toInteger(), runningNo);
}

// --- Saving ---------------------------------------------------------------------

// 1. Copy every key into a new record.
// 2. Without a reference number the voucher is new: number it.
// 3. Stamp the creating user and time of a new voucher, the updating ones of
//    any other; the status stays as it is.
std::optional<Record>
VoucherRecordController::createVoucherForSavingFromVoucherObject(const Record& voucher,
                                                                 RVDataModeller& modeller, QString* error)
{
    Record saving = voucher.clone();
    const bool isNew = text(voucher, vouRefNo).isEmpty();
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

Array VoucherRecordController::createVoucherDetailsForSavingFromVoucher(const Record& savingVoucher,
                                                                        const Array& details)
{
    Array saving;
    for (qsizetype position = 0; position < details.count(); ++position) {
        const Record line = details.recordAt(position);
        if (text(line, vouAcctCode).isEmpty())
            continue;
        Record copy = line.clone();
        copy.setObject(savingVoucher.objectForKey(vouKey), vouKey);
        copy.setObject(qint64(position), vouSequenceNo);
        saving.append(copy);
    }
    return saving;
}

std::optional<Record> VoucherRecordController::getNotificationObjectForVoucher(const Record& savingVoucher,
                                                                               const Array& savingDetails,
                                                                               RVDataModeller& modeller,
                                                                               QString* error)
{
    // A voucher not stored yet has no lines in the book to read.
    const std::optional<Array> storedLines =
        text(savingVoucher, vouStatus) == statusCreated
            ? Array()
            : modeller.lookup(VoucherDetailsController::queryStringForKey(text(savingVoucher, vouKey),
                                                                          modeller.databaseType()),
                              error);
    if (!storedLines)
        return std::nullopt;
    QSet<QString> seen;
    Array codes;
    appendDistinctCodes(*storedLines, seen, codes);
    appendDistinctCodes(savingDetails, seen, codes);
    return periodObject(savingVoucher, codes);
}

bool VoucherRecordController::saveVoucher(const Record& voucher, const Array& details, QString* error)
{
    return saveWithNewKeysOnce(
        voucher, details,
        [this](const Record& saving, const Array& lines, QString* failure) {
            return runOnNewConnection(
                [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* attemptError) {
                    return saveVoucher(saving, lines, modeller, notifications, attemptError);
                },
                failure);
        },
        error);
}

// Keys are drawn at random in each process, so another process may have
// stored a voucher under the key a new one drew: the book refuses it as a
// duplicate, and the save runs once more under new keys.
bool VoucherRecordController::saveWithNewKeysOnce(const Record& voucher, const Array& details,
                                                  const Save& save, QString* error)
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
    renewKeys(renewed, renewedDetails);
    return save(renewed, renewedDetails, error);
}

void VoucherRecordController::renewKeys(Record& voucher, Array&)
{
    if (text(voucher, vouStatus) == statusCreated)
        voucher.setObject(RecordKey::newKey(), vouKey);
}

// 1. The month is held against the period jobs and must be open; then the
//    editor's own refusal.
// 2. The saving copy H (numbered when new), its lines D, which must balance
//    and name their accounts, and the period object N, which names the
//    codes of the stored lines before they go.
// 3. A new voucher is inserted; a stored one is updated where it changed and
//    loses its old lines.
// 4. The lines D are inserted in order.
// 5. "VoucherSaved", "VoucherDetailSaved" and "PeriodSaved" are queued.
bool VoucherRecordController::saveVoucher(const Record& voucher, const Array& details,
                                          RVDataModeller& modeller, PendingNotifications& notifications,
                                          QString* error)
{
    if (!lockOpenMonth(voucher, modeller, error) || !checkWrite(voucher, false, modeller, error))
        return false;
    std::optional<Record> saving = createVoucherForSavingFromVoucherObject(voucher, modeller, error);
    if (!saving)
        return false;
    const Array savingDetails = createVoucherDetailsForSavingFromVoucher(*saving, details);
    if (!isBalancedPosting(savingDetails, error))
        return false;
    if (!fitsColumns(*saving, savingDetails, modeller, error))
        return false;
    const std::optional<Record> period =
        getNotificationObjectForVoucher(*saving, savingDetails, modeller, error);
    if (!period)
        return false;
    Record payload;
    if (!writeHeader(*saving, modeller, payload, error) || !insertLines(savingDetails, modeller, error))
        return false;
    notifications.add(VoucherNotifications::voucherSaved, QVariant::fromValue(payload));
    addPeriodNotifications(notifications, *period);
    return true;
}

bool VoucherRecordController::fitsColumns(const Record& savingVoucher, const Array& savingDetails,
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

bool VoucherRecordController::writeHeader(Record& savingVoucher, RVDataModeller& modeller, Record& payload,
                                          QString* error)
{
    Array schema;
    if (!readSchema(modeller, vouchersTable, &schema, error))
        return false;
    const QString databaseType = modeller.databaseType();
    if (text(savingVoucher, vouStatus) == statusCreated) {
        payload.setObject(savingVoucher, VoucherNotifications::newObject);
        return insertRow(modeller, vouchersTable, savingVoucher, schema, error);
    }
    const std::optional<Array> stored =
        modeller.lookup(queryStringForKey(text(savingVoucher, vouKey), databaseType), error);
    if (!stored)
        return false;
    if (stored->isEmpty()) {
        *error = platform::format(L("The voucher %@ is no longer in the book. It may have been deleted."),
                                  {text(savingVoucher, vouRefNo)});
        return false;
    }
    const Record storedRow = stored->recordAt(0);
    if (!updateChangedColumns(storedRow, savingVoucher, modeller, error))
        return false;
    payload.setObject(storedRow, VoucherNotifications::oldObject);
    payload.setObject(savingVoucher, VoucherNotifications::newObject);
    return modeller.execute(QStringLiteral("DELETE FROM `act_v_details` WHERE `vouKey` = %1")
                                .arg(quotedKey(savingVoucher, databaseType)),
                            error);
}

bool VoucherRecordController::updateChangedColumns(const Record& stored, Record& saving,
                                                   RVDataModeller& modeller, QString* error)
{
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

bool VoucherRecordController::insertLines(const Array& savingDetails, RVDataModeller& modeller,
                                          QString* error)
{
    return insertRecords(modeller, linesTable, savingDetails, error);
}

bool VoucherRecordController::insertRecords(RVDataModeller& modeller, const QString& table, const Array& rows,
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

bool VoucherRecordController::insertRecord(RVDataModeller& modeller, const QString& table, const Record& row,
                                           QString* error)
{
    Array schema;
    return readSchema(modeller, table, &schema, error) && insertRow(modeller, table, row, schema, error);
}

// --- Deleting -------------------------------------------------------------------

bool VoucherRecordController::saveDeleteVoucher(const Record& voucher, QString* error)
{
    return runOnNewConnection(
        [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* failure) {
            return saveDeleteVoucher(voucher, modeller, notifications, failure);
        },
        error);
}

// The month is held against the period jobs and must be open; then the
// editor's own refusal, and the rows go.
bool VoucherRecordController::saveDeleteVoucher(const Record& voucher, RVDataModeller& modeller,
                                                PendingNotifications& notifications, QString* error)
{
    return lockOpenMonth(voucher, modeller, error) && checkWrite(voucher, true, modeller, error) &&
           deleteVoucherRows(voucher, modeller, notifications, error);
}

// 1. Read the stored lines, for the codes they touch.
// 2. Delete the header, then its lines.
// 3. Queue "VoucherDeleted" with the voucher as given, then
//    "VoucherDetailSaved" and "PeriodSaved" with the deleted lines' codes.
bool VoucherRecordController::deleteVoucherRows(const Record& voucher, RVDataModeller& modeller,
                                                PendingNotifications& notifications, QString* error)
{
    const QString databaseType = modeller.databaseType();
    const std::optional<Array> storedLines = modeller.lookup(
        VoucherDetailsController::queryStringForKey(text(voucher, vouKey), databaseType), error);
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

// 1. A new connection, or the reason why there is none.
// 2. The columns of the tables a write fills, before the transaction: the
//    book keeps them after the first read, and no catalogue is read while
//    the month is locked.
// 3. The work in one transaction.
// 4. A COMMIT that failed may have committed all the same (the connection
//    lost while the back end committed): a new connection looks whether the
//    book holds what the work wrote, and if it does, the write is done.
// 5. The notifications, once the book holds the write.
bool VoucherRecordController::runOnNewConnection(const Work& work, QString* error)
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

std::shared_ptr<RVDataModeller> VoucherRecordController::connectToBook(QString* error)
{
    QString reason;
    std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerReportingFailure(&reason);
    if (!modeller)
        *error = L("There is no connection to the book.") + (reason.isEmpty() ? QString() : '\n' + reason);
    return modeller;
}

// The first notification names the write's own voucher: a voucher saved is
// in the book (a stored one with this save's update stamp, to the second),
// a voucher deleted is not. When the book cannot be read, the write counts
// as not done and *error says that it could not be checked.
bool VoucherRecordController::bookHoldsWrite(const PendingNotifications& written, QString* error)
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
            ? modeller->lookup(queryStringForKey(text(voucher, vouKey), modeller->databaseType()), &reason)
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
    const Record row = stored->recordAt(0);
    return text(row, vouIdUpdate) == text(voucher, vouIdUpdate) &&
           row.objectForKey(vouDateUpdate).date().toSecsSinceEpoch() ==
               voucher.objectForKey(vouDateUpdate).date().toSecsSinceEpoch();
}

// --- Closed months ----------------------------------------------------------------

bool VoucherRecordController::isPeriodClosed(const QString& repeatFrequency)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        return true;
    // A month whose status cannot be read is treated as closed: nothing is
    // written into a month that may be closed.
    QString error;
    return isPeriodClosed(rootObject_, repeatFrequency != noRepeat, *modeller, &error).value_or(true);
}

std::optional<bool> VoucherRecordController::isPeriodClosed(const Record& voucher, bool repeating,
                                                            RVDataModeller& modeller, QString* error)
{
    const std::optional<Array> closed =
        modeller.lookup(closedMonthsQuery(voucher, repeating, modeller.databaseType()), error);
    if (!closed)
        return std::nullopt;
    return !closed->isEmpty();
}

QString VoucherRecordController::closedMonthsQuery(const Record& voucher, bool repeating,
                                                   const QString& databaseType)
{
    const QString condition =
        repeating ? QStringLiteral("((`logYear` = %1 AND `logMonth` >= %2) OR `logYear` > %1)")
                  : QStringLiteral("`logYear` = %1 AND `logMonth` = %2");
    return QStringLiteral("SELECT * FROM act_log WHERE %1 AND `logStatus` = %2")
        .arg(condition.arg(voucher.objectForKey(vouYear).toInteger())
                 .arg(voucher.objectForKey(vouMonth).toInteger()),
             RVDataModeller::quotedStringForObject(UtilityJobs::closedStatus, databaseType));
}

// The closed-month test runs again inside the write, after the month lock: a
// month closed since the window opened refuses the write.
bool VoucherRecordController::lockOpenMonth(const Record& voucher, RVDataModeller& modeller, QString* error)
{
    const bool repeating = !text(voucher, vouRepeatRules).isEmpty();
    const std::optional<Array> closed = VoucherNumbering::lockMonthAndRead(
        modeller, voucher.objectForKey(vouYear).toInteger(), voucher.objectForKey(vouMonth).toInteger(),
        closedMonthsQuery(voucher, repeating, modeller.databaseType()), error);
    if (!closed)
        return false;
    if (!closed->isEmpty()) {
        *error = closedPeriodMessage();
        return false;
    }
    return true;
}

QString VoucherRecordController::closedPeriodMessage()
{
    return L("The accounts are closed for this period.");
}

// Whatever an editor posts reaches the book only balanced, each line on an
// account: a posting that does not balance would corrupt every report.
bool VoucherRecordController::isBalancedPosting(const Array& savingDetails, QString* error)
{
    Decimal debit;
    Decimal credit;
    for (const Value& item : savingDetails) {
        const Record line = item.record();
        if (text(line, vouAcctCode).isEmpty()) {
            *error = L("Every line of the voucher needs an account.");
            return false;
        }
        debit += line.objectForKey(vouDebit).toDecimal();
        credit += line.objectForKey(vouCredit).toDecimal();
    }
    if (debit.isNaN() || credit.isNaN() || debit.compare(credit) != 0) {
        *error = unbalancedMessage();
        return false;
    }
    return true;
}

QString VoucherRecordController::unbalancedMessage()
{
    return L("Total Debit amount is not equal to Total Credit amount.");
}
