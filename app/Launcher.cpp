#include "app/Launcher.h"

#include "app/SavedConnections.h"
#include "app/Transformers.h"
#include "app/ZiradoBook.h"
#include "book/SettingKeys.h"
#include "datakit/Decimal.h"
#include "datakit/RVDatabaseSQLite.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace {

const QString sqliteDriver = QStringLiteral("SQLite");
const QString companyCode = QStringLiteral("MAIN");
// Decimal results are rounded to cents while the book has no currency.
constexpr int roundingWithoutCurrency = 2;

std::atomic<Launcher*> sharedLauncher{nullptr};

Launcher::Clock& installedClock()
{
    static Launcher::Clock current;
    return current;
}

Launcher::DataModellerProvider& installedDataModellerProvider()
{
    static Launcher::DataModellerProvider current;
    return current;
}

platform::UserDefaults& settings()
{
    return platform::UserDefaults::standard();
}

QString fourDigitYear(qint64 year)
{
    return platform::format("%04ld", {year});
}

QString twoDigitMonth(qint64 month)
{
    return platform::format("%02ld", {month});
}

QString literal(const QString& text, const RVDataModeller& modeller)
{
    return RVDataModeller::quotedStringForObject(text, modeller.databaseType());
}

// The rows of a query; an empty list when it failed (the driver has logged why).
Array rowsOf(RVDataModeller& modeller, const QString& sql)
{
    return modeller.lookup(sql).value_or(Array());
}

QStringList textColumn(RVDataModeller& modeller, const QString& sql, const QString& key)
{
    QStringList texts;
    for (const Value& row : rowsOf(modeller, sql))
        texts.append(row.record().objectForKey(key).toString());
    return texts;
}

std::optional<Record> firstRow(RVDataModeller& modeller, const QString& sql)
{
    const Array rows = rowsOf(modeller, sql);
    return rows.isEmpty() ? std::nullopt : std::optional<Record>(rows.recordAt(0));
}

// The greatest year of a column; 0 for a table without rows.
qint64 greatestYear(RVDataModeller& modeller, const QString& table, const QString& column)
{
    const std::optional<Record> row =
        firstRow(modeller, platform::format("SELECT max(`%@`) AS `year` FROM %@", {column, table}));
    return row ? row->objectForKey(QStringLiteral("year")).toInteger() : 0;
}

// The report period starts where the stored one ends, else in this month.
QVariantMap registeredDefaults(const platform::UserDefaults& defaults, const QDate& today)
{
    const QVariant storedYear = defaults.storedObjectForKey(SettingKeys::toYear);
    const QVariant storedMonth = defaults.storedObjectForKey(SettingKeys::toMonth);
    const QVariant year = storedYear.isValid() ? storedYear : QVariant(fourDigitYear(today.year()));
    const QVariant month = storedMonth.isValid() ? storedMonth : QVariant(twoDigitMonth(today.month()));
    return {{SettingKeys::fromYear, year},
            {SettingKeys::fromMonth, month},
            {SettingKeys::toYear, year},
            {SettingKeys::toMonth, month},
            {SettingKeys::costCentre1, L("ALL")},
            {SettingKeys::savePath, QStringLiteral("~")},
            {SettingKeys::databaseDriver, sqliteDriver},
            {SettingKeys::databaseURL, platform::Paths::documentsFolder()},
            {SettingKeys::databaseName, ZiradoBook::defaultBookName},
            {SettingKeys::databaseUserName, QString()},
            {SettingKeys::databasePassword, QString()},
            {SettingKeys::versionScriptURL, QStringLiteral("https://www.quor.app/version.txt")},
            {SettingKeys::sandboxedDownloadPageURL, QStringLiteral("https://www.quor.app/download/store/")},
            {SettingKeys::downloadPageURL, QStringLiteral("https://www.quor.app/download/")}};
}

// The password of the settings' connection. CredentialStore remembers every
// answer per label, so the keyring is asked once per connection for the life
// of the process although a modeller is made for every operation.
QString passwordOfConnection(const QVariantMap& connection)
{
    if (connection.value(SettingKeys::databaseDriver).toString() == sqliteDriver)
        return QString();
    if (const std::optional<QString> stored =
            platform::CredentialStore::find(SavedConnections::makeConnectionLabel(connection)))
        return *stored;
    return settings().stringForKey(SettingKeys::databasePassword);
}

// An alert that tells the user what failed and why.
void showFailure(const QString& message, const QString& reason)
{
    platform::log(message + QLatin1Char(' ') + reason);
    platform::Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(reason);
    alert.runModal();
}

} // namespace

Launcher::Launcher(QObject* parent) : QObject(parent)
{
    sharedLauncher = this;
    RVDecimalNumberFormatter::setDefaultDataModellerProvider(&Launcher::dataModeller);
    loadApplicationMenus();
}

Launcher::~Launcher()
{
    Launcher* self = this;
    if (sharedLauncher.compare_exchange_strong(self, nullptr))
        unloadApplicationMenus();
}

Launcher* Launcher::shared()
{
    return sharedLauncher;
}

void Launcher::setClock(Clock clock)
{
    installedClock() = std::move(clock);
}

QDate Launcher::today()
{
    return installedClock() ? installedClock()() : QDate::currentDate();
}

// 1. Register the defaults.
// 2. Store showRetainedEarnings as NO when the user never stored it.
// 3. Add the settings' connection to the saved connections.
void Launcher::initialize()
{
    platform::UserDefaults& defaults = settings();
    defaults.registerDefaults(registeredDefaults(defaults, today()));
    if (!defaults.storedObjectForKey(SettingKeys::showRetainedEarnings).isValid())
        defaults.setBool(false, SettingKeys::showRetainedEarnings);
    synchronizeSavedConnections(currentConnection());
    Transformers::setUpValueTransformersForXibObjects();
}

// 1. Read the saved connections.
// 2. Stop when an entry carries the connection's label.
// 3. Append the connection, labelled and without a password, and write the list back.
void Launcher::synchronizeSavedConnections(const QVariantMap& connection)
{
    QVariantList entries = SavedConnections::read();
    const QString label = SavedConnections::makeConnectionLabel(connection);
    if (SavedConnections::indexOfLabel(entries, label) >= 0)
        return;
    QVariantMap entry = connection;
    entry.remove(SettingKeys::databasePassword);
    entry.insert(SavedConnections::connectionLabelKey, label);
    entries.append(entry);
    SavedConnections::write(entries);
}

QVariantMap Launcher::currentConnection()
{
    const platform::UserDefaults& defaults = settings();
    QVariantMap connection;
    for (const QString& key : {SettingKeys::databaseDriver, SettingKeys::databaseURL, SettingKeys::databaseName,
                               SettingKeys::databaseUserName})
        connection.insert(key, defaults.stringForKey(key));
    return connection;
}

QString Launcher::bookFile(const QVariantMap& connection)
{
    if (connection.value(SettingKeys::databaseDriver).toString() != sqliteDriver)
        return QString();
    const QString path =
        RVDatabaseSQLite::bookPath(connection.value(SettingKeys::databaseURL).toString(),
                                   connection.value(SettingKeys::databaseName).toString(), QString());
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

void Launcher::setDataModellerProvider(DataModellerProvider provider)
{
    installedDataModellerProvider() = std::move(provider);
}

std::shared_ptr<RVDataModeller> Launcher::dataModeller()
{
    return dataModellerReportingFailure(nullptr);
}

std::shared_ptr<RVDataModeller> Launcher::dataModellerReportingFailure(QString* error)
{
    if (installedDataModellerProvider())
        return installedDataModellerProvider()();
    const QVariantMap connection = currentConnection();
    return RVDataModeller::dataModellerForDriver(connection.value(SettingKeys::databaseDriver).toString(),
                                                 connection.value(SettingKeys::databaseURL).toString(),
                                                 connection.value(SettingKeys::databaseName).toString(),
                                                 connection.value(SettingKeys::databaseUserName).toString(),
                                                 passwordOfConnection(connection), error);
}

void Launcher::setRootObject(const std::optional<Record>& record)
{
    rootObject_ = record;
    rootObjectBackup_ = record ? std::optional<Record>(record->clone()) : std::nullopt;
}

// 1. The company record.
// 2. The currency codes.
// 3. No currency: round to cents.
// 4. The base currency's stored format; none readable leaves formatter and rounding.
// 5. Take the format and round to its fraction digits.
void Launcher::setUpQuorCoreData()
{
    const std::shared_ptr<RVDataModeller> modeller = dataModeller();
    setRootObject(modeller ? firstRow(*modeller, QStringLiteral("SELECT * FROM act_company WHERE `comCode` = %1")
                                                     .arg(literal(companyCode, *modeller)))
                           : std::nullopt);
    setCurrencyArray(modeller ? textColumn(*modeller,
                                           QStringLiteral("SELECT `currencyCode` FROM act_currency "
                                                          "ORDER BY `currencyCode` "),
                                           QStringLiteral("currencyCode"))
                              : QStringList());
    if (currencyArray_.isEmpty()) {
        Decimal::setRoundingScale(roundingWithoutCurrency);
        return;
    }
    const QString baseCurrency =
        rootObject_ ? rootObject_->objectForKey(QStringLiteral("comLocalCurrency")).toString() : QString();
    const std::optional<Record> currency =
        firstRow(*modeller, QStringLiteral("SELECT * FROM act_currency WHERE `currencyCode` = %1")
                                .arg(literal(baseCurrency, *modeller)));
    const Value archive = currency ? currency->objectForKey(QStringLiteral("currencyFormatter")) : Value();
    if (!archive.isData() || archive.data().isEmpty())
        return;
    const std::optional<RVDecimalNumberFormatter> formatter =
        RVDecimalNumberFormatter::formatterWithArchivedData(archive.data());
    if (!formatter) {
        platform::log(platform::format("The format of the base currency %@ cannot be read", {baseCurrency}));
        return;
    }
    setBaseCurrencyFormatter(formatter);
    Decimal::setRoundingScale(formatter->maximumFractionDigits());
}

// 1. From the company's first financial year (this year when it has none:
//    a missing row, an empty text, or 0 from an integer column holding nothing)
//    to this year.
// 2. Later years that hold vouchers or balances extend the end.
// 3. Every year in between; the first year alone when it lies beyond the end.
QStringList Launcher::yearArray() const
{
    const qint64 currentYear = today().year();
    const qint64 companyStart =
        rootObject_ ? rootObject_->objectForKey(QStringLiteral("comFYStartYear")).toInteger() : 0;
    const qint64 start = companyStart > 0 ? companyStart : currentYear;
    qint64 end = currentYear;
    if (const std::shared_ptr<RVDataModeller> modeller = dataModeller()) {
        end = std::max({end, greatestYear(*modeller, QStringLiteral("act_consacct"), QStringLiteral("consYear")),
                        greatestYear(*modeller, QStringLiteral("act_vouchers"), QStringLiteral("vouYear"))});
    }
    if (start > end)
        return {fourDigitYear(start)};
    QStringList years;
    for (qint64 year = start; year <= end; ++year)
        years.append(fourDigitYear(year));
    return years;
}

QStringList Launcher::costCentreArray() const
{
    QStringList centres{L("ALL")};
    if (const std::shared_ptr<RVDataModeller> modeller = dataModeller()) {
        centres += textColumn(*modeller,
                              QStringLiteral("SELECT `code` FROM act_costcentre WHERE `centrelevel` = 1 "
                                             "ORDER BY `code`"),
                              QStringLiteral("code"));
    }
    return centres;
}

platform::DateFormatter Launcher::localeDateFormatter()
{
    platform::DateFormatter formatter;
    formatter.setDateStyle(platform::DateFormatter::Style::Medium);
    formatter.setTimeStyle(platform::DateFormatter::Style::None);
    return formatter;
}

platform::DateFormatter Launcher::localeTimeFormatter()
{
    platform::DateFormatter formatter;
    formatter.setDateStyle(platform::DateFormatter::Style::Medium);
    formatter.setTimeStyle(platform::DateFormatter::Style::Medium);
    return formatter;
}

// 1. Point the settings at the default book, without a password, with the
//    report period on this month.
// 2. Add that connection to the saved connections.
// 3. A book already there is used unchanged.
// 4. Otherwise the template's copy with its vouchers moved into this month.
bool Launcher::createFreshZirado(QString* failure)
{
    platform::UserDefaults& defaults = settings();
    const QDate date = today();
    const QString folder = platform::Paths::documentsFolder();
    defaults.setObject(sqliteDriver, SettingKeys::databaseDriver);
    defaults.setObject(folder, SettingKeys::databaseURL);
    defaults.setObject(ZiradoBook::defaultBookName, SettingKeys::databaseName);
    defaults.setObject(QString(), SettingKeys::databaseUserName);
    defaults.removeObjectForKey(SettingKeys::databasePassword);
    defaults.setObject(fourDigitYear(date.year()), SettingKeys::fromYear);
    defaults.setObject(fourDigitYear(date.year()), SettingKeys::toYear);
    defaults.setObject(twoDigitMonth(date.month()), SettingKeys::fromMonth);
    defaults.setObject(twoDigitMonth(date.month()), SettingKeys::toMonth);
    defaults.synchronize();
    synchronizeSavedConnections(currentConnection());
    const QString path = QDir(folder).filePath(ZiradoBook::defaultBookName);
    if (QFileInfo::exists(path))
        return true;
    QString error;
    if (ZiradoBook::createFromTemplate(path, date, &error))
        return true;
    const QString message = L("The default Zirado could not be created.");
    showFailure(message, error);
    if (failure)
        *failure = message + QLatin1Char(' ') + error;
    return false;
}

bool Launcher::updateTransactionDatesAtPath(const QString& path)
{
    QString error;
    if (ZiradoBook::updateTransactionDatesAtPath(path, today(), &error))
        return true;
    platform::log(error);
    return false;
}

QString Launcher::versionStringForZirado(RVDataModeller& modeller)
{
    return ZiradoBook::versionString(modeller);
}

QString Launcher::expectedZiradoVersion()
{
    return ZiradoBook::expectedVersion();
}

bool Launcher::isLatestZirado(RVDataModeller& modeller)
{
    return ZiradoBook::isLatest(modeller);
}

bool Launcher::upgradeZirado(RVDataModeller& modeller, QString* error)
{
    QString problem;
    const bool done = platform::ProgressWindow(L("Upgrading the Zirado"))
                          .run([&](const platform::ProgressReport& progress) {
                              return ZiradoBook::upgrade(modeller, &problem, progress);
                          });
    if (!done && error)
        *error = problem;
    return done;
}

bool Launcher::upgradeZirado(RVDataModeller& modeller)
{
    QString error;
    if (upgradeZirado(modeller, &error))
        return true;
    showFailure(L("The Zirado could not be upgraded."),
                platform::format(
                    L("%@\nIt keeps its version, and the upgrade will be offered again at the next start."),
                    {error}));
    return false;
}

void Launcher::applicationWillTerminate() {}
