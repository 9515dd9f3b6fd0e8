#include "app/ZiradoBook.h"

#include "book/CompanyKeys.h"
#include "book/VoucherKeys.h"
#include "datakit/BookFiles.h"
#include "datakit/DriverNames.h"
#include "datakit/RVDatabaseSQLite.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "vouchers/UtilityJobs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QVersionNumber>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace {

const QString settingsTable = QStringLiteral("db_settings");
const QString versionColumn = QStringLiteral("dbVersion");
// The permissions of a new book: the template's copy comes out read-only.
constexpr QFileDevice::Permissions bookPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// --- Moving the vouchers into the current month -------------------------------

QString literal(const Value& value)
{
    return RVDataModeller::quotedStringForObject(value, DriverNames::sqlite);
}

// The day at 00:00:00, as the column type stores it.
QString dayLiteral(const QDate& day, const QString& columnType)
{
    return RVDataModeller::quotedStringForDate(QDateTime(day, QTime(0, 0)), columnType, DriverNames::sqlite);
}

// A reference or invoice number "G2010/0005" in March 2024 reads "G2403/0005":
// its type letter, the two-digit year and month, "/" and its running number
// (the seventh to tenth characters).
QString numberInMonth(const QString& number, const QDate& today)
{
    return number.left(1) + today.toString(QStringLiteral("yyMM")) + QLatin1Char('/') + number.mid(6, 4);
}

// The voucher's day of the month (in the local calendar) in the month of
// `today`; a day the month lacks becomes its last day.
QDate dayInMonth(const Value& transactionDate, const QDate& today)
{
    const int day = transactionDate.date().toLocalTime().date().day();
    return QDate(today.year(), today.month(), std::clamp(day, 1, today.daysInMonth()));
}

// Whether the voucher is a debit note of the receivables or a credit note of
// the payables, whose invoice number is a reference number of the book.
bool isNoteNumberedInBook(const Record& voucher)
{
    const QString journal = voucher.text(QStringLiteral("vouJournalType"));
    const QString invoiceType = voucher.text(QStringLiteral("vouInvoiceType"));
    const QString description = voucher.text(QStringLiteral("vouDescription"));
    return (journal == QLatin1String("AR") && invoiceType == QLatin1String("DN") &&
            description == L("DEBIT NOTE")) ||
           (journal == QLatin1String("AP") && invoiceType == QLatin1String("CN") &&
            description == L("CREDIT NOTE"));
}

// The statements that move one voucher, each ending with ";" and a line feed.
QString voucherMoved(const Record& voucher, const QDate& today)
{
    const QString key = literal(voucher.objectForKey(VoucherKeys::vouKey));
    const QString day = dayLiteral(dayInMonth(voucher.objectForKey(VoucherKeys::vouTransDate), today),
                                   QStringLiteral("date"));
    const QString stamp = dayLiteral(today, QStringLiteral("datetime"));
    QString statements = platform::format(
        "UPDATE act_vouchers SET `vouRefNo`=%@, `vouTransDate`=%@, `vouYear`=%@, `vouMonth`=%@, "
        "`vouYearMonth`=%@, `vouDateUpdate`=%@, `vouDateCreate`=%@ WHERE `vouKey`=%@;\n",
        {literal(numberInMonth(voucher.text(QStringLiteral("vouRefNo")), today)), day,
         literal(qint64(today.year())), literal(qint64(today.month())),
         literal(today.toString(QStringLiteral("yyyyMM"))), stamp, stamp, key});
    if (voucher.text(QStringLiteral("vouJournalType")) == QLatin1String("PA"))
        statements +=
            platform::format("UPDATE act_payments SET `vouTransDate`=%@ WHERE `vouKey`=%@;\n", {day, key});
    if (isNoteNumberedInBook(voucher))
        statements += platform::format(
            "UPDATE act_vouchers SET `vouInvoiceNo`=%@ WHERE `vouKey`=%@;\n",
            {literal(numberInMonth(voucher.text(QStringLiteral("vouInvoiceNo")), today)), key});
    return statements;
}

// --- Version and upgrade ------------------------------------------------------

bool containsTable(const Array& tables, const QString& table)
{
    return std::any_of(tables.begin(), tables.end(), [&](const Value& row) {
        return row.record().objectForKey(QStringLiteral("table")).toString() == table;
    });
}

bool hasTable(RVDataModeller& modeller, const QString& table)
{
    return containsTable(modeller.listTables().value_or(Array()), table);
}

bool hasColumn(RVDataModeller& modeller, const QString& table, const QString& column)
{
    const Array columns = modeller.schemaArrayForTable(table).value_or(Array());
    return std::any_of(columns.begin(), columns.end(), [&](const Value& row) {
        return row.record().objectForKey(QStringLiteral("Field")).toString() == column;
    });
}

bool hasIndex(RVDataModeller& modeller, const QString& index)
{
    const Array indexes = modeller.indexArray().value_or(Array());
    return std::any_of(indexes.begin(), indexes.end(), [&](const Value& row) {
        return row.record().objectForKey(QStringLiteral("index_name")).toString() == index;
    });
}

// The first row of db_settings; none without the table or a row.
std::optional<Record> settingsRow(RVDataModeller& modeller)
{
    if (!hasTable(modeller, settingsTable))
        return std::nullopt;
    const Array rows = modeller.lookup(QStringLiteral("SELECT * from db_settings")).value_or(Array());
    return rows.isEmpty() ? std::nullopt : std::optional<Record>(rows.recordAt(0));
}

QString versionOf(const std::optional<Record>& row)
{
    return row ? row->objectForKey(versionColumn).toString() : QStringLiteral("0");
}

// One statement of the upgrade script, and whether it changes the schema:
// MySQL commits such a statement at once, whatever transaction is open.
struct UpgradeStatement {
    QString sql;
    bool changesSchema;
};

// The statements that give a version-0 book what it lacks, in their order. A
// part the book has already is skipped, so an upgrade that MySQL left half
// done can run again.
QList<UpgradeStatement> missingParts(RVDataModeller& modeller)
{
    QList<UpgradeStatement> script;
    if (!hasTable(modeller, settingsTable))
        script.append(
            {QStringLiteral("CREATE TABLE `db_settings` (`dbVersion` varchar(20) DEFAULT 0);\n"), true});
    if (!settingsRow(modeller))
        script.append({QStringLiteral("INSERT INTO `db_settings` (`dbVersion`) VALUES ('1.0');\n"), false});
    if (!hasColumn(modeller, CompanyKeys::companyTable, CompanyKeys::comImage))
        script.append({modeller.databaseType() == DriverNames::postgresql
                           ? QStringLiteral("ALTER TABLE `act_company` ADD COLUMN `comImage` bytea;\n")
                           : QStringLiteral("ALTER TABLE `act_company` ADD COLUMN `comImage` blob;\n"),
                       true});
    if (!hasIndex(modeller, VoucherKeys::vouAcctCode))
        script.append(
            {QStringLiteral("CREATE INDEX `vouAcctCode` on `act_v_details`(`vouAcctCode`);\n"), true});
    return script;
}

// The statements of the script that run inside the upgrade's transaction
// (`inside`), or those that run before it: MySQL commits a schema change at
// once, whatever transaction is open, so there schema changes come first.
QString scriptPart(const QList<UpgradeStatement>& script, const QString& databaseType, bool inside)
{
    QString text;
    for (const UpgradeStatement& statement : script) {
        const bool runsInside = databaseType != DriverNames::mysql || !statement.changesSchema;
        if (runsInside == inside)
            text += statement.sql;
    }
    return text;
}

QString versionRecorded(const QString& version, const QString& databaseType)
{
    return platform::format("UPDATE `db_settings` SET `dbVersion` = %@;\n",
                            {RVDataModeller::quotedStringForObject(version, databaseType)});
}

bool run(RVDataModeller& modeller, const QString& sql, QString* error)
{
    return sql.isEmpty() || modeller.execute(sql, error);
}

// The back end's own words in a driver's error text
// ("SQLite error: file is not a database\nSQL statement: ..." gives
// "file is not a database").
QString backEndMessage(const QString& errorText)
{
    const QString firstLine = errorText.section(QLatin1Char('\n'), 0, 0);
    const qsizetype start = firstLine.indexOf(QLatin1String(" error: "));
    return start < 0 ? errorText.trimmed() : firstLine.mid(start + 8).trimmed();
}

// A read that failed: on a file that is no book or is damaged, SQLite says
// so in these words; any other failure is a book that cannot be read.
ZiradoBook::Check readFailure(const QString& errorText)
{
    static const QStringList damage{QStringLiteral("file is not a database"),
                                    QStringLiteral("database disk image is malformed")};
    const QString message = backEndMessage(errorText);
    return {damage.contains(message) ? ZiradoBook::Check::Status::NotABook : ZiradoBook::Check::Status::Unreadable,
            QString(), message};
}

// Why the book at `path` cannot be written: the file itself, or the folder
// where SQLite makes the side files of an open book; none when both can be.
std::optional<QString> unwritableReason(const QString& path)
{
    const QFileInfo file(path);
    if (access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0)
        return platform::format(L("The file cannot be written: %@."), {BookFiles::systemWords(errno)});
    if (access(QFile::encodeName(file.absolutePath()).constData(), W_OK) != 0)
        return platform::format(L("Its folder %@ cannot be written: %@. While a Zirado is in use, Quor keeps "
                                  "files beside it in its folder."),
                                {file.absolutePath(), BookFiles::systemWords(errno)});
    return std::nullopt;
}

// A version later than the expected one, compared part by part as numbers
// ("99.0" after "1", "1.10" after "1.9"); a text that reads as no number is
// never later.
bool isNewer(const QString& version, const QString& expected)
{
    const QVersionNumber number = QVersionNumber::fromString(version).normalized();
    return !number.isNull() && QVersionNumber::compare(number, QVersionNumber::fromString(expected).normalized()) > 0;
}

// The template's bytes into the empty file at `copy`, with the permissions
// of a writable book (the template itself is read-only).
bool copyTemplate(const QString& copy, const QString& path, QString* error)
{
    QFile source(ZiradoBook::templateResource);
    QFile target(copy);
    const bool copied = source.open(QIODevice::ReadOnly) &&
                        target.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) &&
                        target.write(source.readAll()) == source.size() && target.flush();
    if (!copied || !QFile::setPermissions(copy, bookPermissions))
        return fail(error,
                    platform::format(L("The template book cannot be copied to %@: %@."),
                                     {path, source.error() != QFileDevice::NoError ? source.errorString()
                                                                                   : target.errorString()}));
    return true;
}

} // namespace

QString ZiradoBook::expectedVersion()
{
    return QStringLiteral(QUOR_BOOK_VERSION);
}

// 1. The folder, created when missing.
// 2. A writable copy of the template in an IncompleteBookFile beside the
//    book, a file of its own, so no file of the user's is touched.
// 3. Its vouchers moved into the month of today.
// 4. The complete book takes its name, over a file there only when asked;
//    a failure leaves no file behind.
bool ZiradoBook::createFromTemplate(const QString& path, const QDate& today,
                                    IncompleteBookFile::Existing existing, QString* error)
{
    const QFileInfo book(path);
    std::error_code folderProblem;
    std::filesystem::create_directories(QFile::encodeName(book.absolutePath()).toStdString(), folderProblem);
    if (folderProblem)
        return fail(error, platform::format(L("The folder %@ cannot be created: %@."),
                                            {book.absolutePath(), QString::fromStdString(folderProblem.message())}));
    IncompleteBookFile incomplete(book.absoluteFilePath());
    if (!incomplete.isMade())
        return fail(error, incomplete.error());
    if (!copyTemplate(incomplete.path(), path, error))
        return false;
    platform::log(platform::format("%@ copied to %@", {QFileInfo(templateResource).fileName(), path}));
    return updateTransactionDatesAtPath(incomplete.path(), today, error) &&
           incomplete.putInPlace(existing, error);
}

// 1. A modeller on the book; nothing happens without one.
// 2. Every voucher, read in the transaction that moves it.
// 3. Each voucher's statements, then the company's financial-year start.
// 4. The whole text at once; all of it stays or none.
bool ZiradoBook::updateTransactionDatesAtPath(const QString& path, const QDate& today, QString* error)
{
    const QFileInfo file(path);
    const std::shared_ptr<RVDataModeller> modeller =
        RVDataModeller::dataModellerWithConnectionForDatabaseDriver(DriverNames::sqlite, file.absolutePath(),
                                                                    file.fileName(), QString(), QString());
    if (!modeller)
        return fail(error, platform::format(L("There is no book at %@."), {path}));
    RVTransactionGuard transaction(*modeller);
    if (!transaction.isOpen())
        return fail(error, transaction.error());
    QString problem;
    const std::optional<Array> vouchers =
        modeller->lookup(QStringLiteral("SELECT * FROM act_vouchers"), &problem);
    if (!vouchers)
        return fail(error, problem);
    QString script;
    for (const Value& voucher : *vouchers)
        script += voucherMoved(voucher.record(), today);
    script += platform::format("UPDATE act_company SET `comFYStartYear`=%@, `comFYStartMonth`=%@;\n",
                               {literal(qint64(today.year())), literal(qint64(today.month()))});
    if (!modeller->execute(script, &problem))
        return fail(error, problem);
    return transaction.commit() || fail(error, transaction.error());
}

// 1. The tables; a catalogue that cannot be read is a book that cannot be read.
// 2. Without the company and voucher tables it is no book.
// 3. The version, where a failed read is again a failure, never version 0.
// 4. The version against the expected one.
ZiradoBook::Check ZiradoBook::check(RVDataModeller& modeller)
{
    QString problem;
    const std::optional<Array> tables = modeller.listTables(&problem);
    if (!tables)
        return readFailure(problem);
    if (!containsTable(*tables, CompanyKeys::companyTable) ||
        !containsTable(*tables, VoucherKeys::vouchersTable))
        return {Check::Status::NotABook, QString(), L("It holds no book: the tables of a book are missing.")};
    QString version = QStringLiteral("0");
    if (containsTable(*tables, settingsTable)) {
        const std::optional<Array> rows = modeller.lookup(QStringLiteral("SELECT * from db_settings"), &problem);
        if (!rows)
            return readFailure(problem);
        if (!rows->isEmpty())
            version = rows->recordAt(0).objectForKey(versionColumn).toString();
    }
    if (version == expectedVersion())
        return {Check::Status::Current, version, QString()};
    return {isNewer(version, expectedVersion()) ? Check::Status::Newer : Check::Status::Older, version, QString()};
}

QString ZiradoBook::refusalMessage(const Check& check, const QString& name)
{
    switch (check.status) {
    case Check::Status::Newer:
        return platform::format(L("%@ needs a newer version of Quor."), {name});
    case Check::Status::NotABook:
        return platform::format(L("%@ is not a Zirado, or it is damaged."), {name});
    case Check::Status::Unreadable:
        return platform::format(L("%@ cannot be read."), {name});
    case Check::Status::Unwritable:
        return platform::format(L("%@ cannot be written."), {name});
    case Check::Status::Current:
    case Check::Status::Older:
        break;
    }
    return QString();
}

// 1. A file or folder that may not be written is refused unopened.
// 2. The version test on a connection that only reads.
ZiradoBook::Check ZiradoBook::checkFile(const QString& path)
{
    if (const std::optional<QString> reason = unwritableReason(path))
        return {Check::Status::Unwritable, QString(), *reason};
    const QFileInfo file(path);
    QString problem;
    const std::shared_ptr<RVDataModeller> modeller =
        RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            DriverNames::sqlite, file.absolutePath(), file.fileName(), RVDatabaseSQLite::examineUser,
            QString(), QString(), QString(), &problem);
    return modeller ? check(*modeller) : readFailure(problem);
}

QString ZiradoBook::versionString(RVDataModeller& modeller)
{
    return versionOf(settingsRow(modeller));
}

bool ZiradoBook::isLatest(RVDataModeller& modeller)
{
    return versionString(modeller) == expectedVersion();
}

// 1. Only a version that reads as the integer 0 has an upgrade.
// 2. The parts of the schema the book lacks, inside the transaction where the
//    back end can undo schema changes, else before it.
// 3. The historical opening balances become closing-balance vouchers and the
//    retained earnings are made again, both joining the transaction.
// 4. The expected version last: only a complete upgrade records it.
bool ZiradoBook::upgrade(RVDataModeller& modeller, QString* error, const platform::ProgressReport& progress)
{
    const auto step = [&](const QString& text, int done) {
        if (progress)
            progress(text, done, upgradeSteps);
        return true;
    };
    const QString version = versionString(modeller);
    if (Value(version).toInteger() != 0)
        return fail(error, platform::format(L("No upgrade leads from version %@ to version %@."),
                                            {version, expectedVersion()}));
    const QList<UpgradeStatement> script = missingParts(modeller);
    const QString databaseType = modeller.databaseType();
    QString problem;
    step(L("Adding the settings table, the company image column and the index of the lines' accounts"), 0);
    if (!run(modeller, scriptPart(script, databaseType, false), &problem))
        return fail(error, problem);
    RVTransactionGuard transaction(modeller);
    if (!transaction.isOpen())
        return fail(error, transaction.error());
    const bool done =
        run(modeller, scriptPart(script, databaseType, true), &problem) &&
        step(L("Moving the opening balances into closing-balance vouchers"), 1) &&
        UtilityJobs::transferHistoricalOpeningBalances(modeller, &problem) &&
        step(L("Making the retained-earnings vouchers of the closed years again"), 2) &&
        UtilityJobs::batchGenerateRetainedEarningsVoucher(modeller, &problem) &&
        step(platform::format(L("Recording version %@"), {expectedVersion()}), 3) &&
        run(modeller, versionRecorded(expectedVersion(), databaseType), &problem);
    if (!done)
        return fail(error, problem);
    return transaction.commit() || fail(error, transaction.error());
}
