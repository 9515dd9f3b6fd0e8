#include "book/OpenBook.h"

#include "book/CompanyKeys.h"
#include "book/SavedConnections.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "datakit/Decimal.h"
#include "datakit/DriverNames.h"
#include "datakit/RVDatabaseSQLite.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace {

// Decimal results are rounded to cents while the book has no currency.
constexpr int roundingWithoutCurrency = 2;

std::atomic<OpenBook*> sharedBook{nullptr};

OpenBook::Clock& installedClock()
{
    static OpenBook::Clock current;
    return current;
}

OpenBook::DataModellerProvider& installedDataModellerProvider()
{
    static OpenBook::DataModellerProvider current;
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

// The outcome of the last request for a modeller (see OpenBook::isReachable).
struct Reach {
    std::atomic<bool> reachable{true};
    QMutex mutex; // over the text, and over a change of `reachable`
    QString unreachableText;
};

Reach& reach()
{
    static Reach state;
    return state;
}

// "The book on <host> cannot be reached: <reason>"; a book file is named by
// its path.
QString unreachableWords(const QVariantMap& connection, const QString& reason)
{
    const QString url = connection.value(SettingKeys::databaseURL).toString();
    const QString name = connection.value(SettingKeys::databaseName).toString();
    const bool file = connection.value(SettingKeys::databaseDriver).toString() == DriverNames::sqlite;
    QString where = url;
    if (file) {
        where = RVDatabaseSQLite::bookPath(url, name, QString());
        if (where.isEmpty())
            where = url + QLatin1Char('/') + name;
    }
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        return platform::format(
            file ? L("The book %@ cannot be reached.") : L("The book on %@ cannot be reached."), {where});
    return platform::format(file ? L("The book %@ cannot be reached: %@")
                                 : L("The book on %@ cannot be reached: %@"),
                            {where, trimmed});
}

// Records whether a request reached the book; a change is announced on the
// main thread. A request that reaches the book while it did costs one
// atomic read.
void noteReach(bool reached, const QVariantMap& connection, const QString& reason)
{
    Reach& state = reach();
    if (reached && state.reachable.load())
        return;
    {
        const QMutexLocker locker(&state.mutex);
        if (!reached)
            state.unreachableText = unreachableWords(connection, reason);
        if (state.reachable.exchange(reached) == reached)
            return;
    }
    platform::MainThread::post([] {
        platform::NotificationCenter::defaultCenter().post(OpenBook::bookReachabilityChangedNotification);
    });
}

// The password of the settings' connection. CredentialStore remembers every
// answer per label, so the keyring is asked once per connection for the life
// of the process although a modeller is made for every operation.
QString passwordOfConnection(const QVariantMap& connection)
{
    if (connection.value(SettingKeys::databaseDriver).toString() == DriverNames::sqlite)
        return QString();
    if (const std::optional<QString> stored =
            platform::CredentialStore::find(SavedConnections::makeConnectionLabel(connection)))
        return *stored;
    return settings().stringForKey(SettingKeys::databasePassword);
}

// A new modeller on a connection of the settings (or the test's provider).
std::shared_ptr<RVDataModeller> modellerOf(const QVariantMap& connection, QString* error)
{
    if (installedDataModellerProvider())
        return installedDataModellerProvider()();
    return RVDataModeller::dataModellerForDriver(connection.value(SettingKeys::databaseDriver).toString(),
                                                 connection.value(SettingKeys::databaseURL).toString(),
                                                 connection.value(SettingKeys::databaseName).toString(),
                                                 connection.value(SettingKeys::databaseUserName).toString(),
                                                 passwordOfConnection(connection), error);
}

} // namespace

OpenBook::OpenBook()
{
    sharedBook = this;
    RVDecimalNumberFormatter::setDefaultDataModellerProvider(&OpenBook::dataModeller);
}

OpenBook::~OpenBook()
{
    OpenBook* self = this;
    sharedBook.compare_exchange_strong(self, nullptr);
}

OpenBook* OpenBook::shared()
{
    return sharedBook;
}

void OpenBook::setClock(Clock clock)
{
    installedClock() = std::move(clock);
}

QDate OpenBook::today()
{
    return installedClock() ? installedClock()() : QDate::currentDate();
}

QVariantMap OpenBook::currentConnection()
{
    const platform::UserDefaults& defaults = settings();
    QVariantMap connection;
    for (const QString& key : {SettingKeys::databaseDriver, SettingKeys::databaseURL, SettingKeys::databaseName,
                               SettingKeys::databaseUserName})
        connection.insert(key, defaults.stringForKey(key));
    return connection;
}

void OpenBook::setDataModellerProvider(DataModellerProvider provider)
{
    installedDataModellerProvider() = std::move(provider);
}

std::shared_ptr<RVDataModeller> OpenBook::dataModeller()
{
    return dataModellerReportingFailure(nullptr);
}

std::shared_ptr<RVDataModeller> OpenBook::dataModellerReportingFailure(QString* error)
{
    const QVariantMap connection = currentConnection();
    QString reason;
    std::shared_ptr<RVDataModeller> modeller = modellerOf(connection, &reason);
    noteReach(modeller != nullptr, connection, reason);
    if (!modeller && error)
        *error = reason;
    return modeller;
}

std::shared_ptr<RVDataModeller> OpenBook::dataModellerForNewConnection(QString* error)
{
    return modellerOf(currentConnection(), error);
}

const QString OpenBook::bookReachabilityChangedNotification = QStringLiteral("BookReachabilityChanged");

bool OpenBook::isReachable()
{
    return reach().reachable.load();
}

QString OpenBook::unreachableText()
{
    Reach& state = reach();
    const QMutexLocker locker(&state.mutex);
    return state.unreachableText;
}

void OpenBook::setRootObject(const std::optional<Record>& record)
{
    rootObject_ = record;
    rootObjectBackup_ = record ? std::optional<Record>(record->clone()) : std::nullopt;
}

// 1. The company record.
// 2. The currency codes.
// 3. No currency: round to cents.
// 4. The base currency's stored format; none readable leaves formatter and rounding.
// 5. Take the format and round to its fraction digits.
void OpenBook::setUpQuorCoreData()
{
    const std::shared_ptr<RVDataModeller> modeller = dataModeller();
    setRootObject(modeller
                      ? firstRow(*modeller, QStringLiteral("SELECT * FROM act_company WHERE `comCode` = %1")
                                                .arg(modeller->quoted(CompanyKeys::companyCode)))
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
        rootObject_ ? rootObject_->objectForKey(CompanyKeys::comLocalCurrency).toString() : QString();
    const std::optional<Record> currency =
        firstRow(*modeller, QStringLiteral("SELECT * FROM act_currency WHERE `currencyCode` = %1")
                                .arg(modeller->quoted(baseCurrency)));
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
QStringList OpenBook::yearArray() const
{
    const qint64 currentYear = today().year();
    const qint64 companyStart =
        rootObject_ ? rootObject_->objectForKey(CompanyKeys::comFYStartYear).toInteger() : 0;
    const qint64 start = companyStart > 0 ? companyStart : currentYear;
    qint64 end = currentYear;
    if (const std::shared_ptr<RVDataModeller> modeller = dataModeller()) {
        end = std::max({end,
                        greatestYear(*modeller, QStringLiteral("act_consacct"), QStringLiteral("consYear")),
                        greatestYear(*modeller, VoucherKeys::vouchersTable, VoucherKeys::vouYear)});
    }
    if (start > end)
        return {fourDigitYear(start)};
    QStringList years;
    for (qint64 year = start; year <= end; ++year)
        years.append(fourDigitYear(year));
    return years;
}

QStringList OpenBook::costCentreArray() const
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

platform::DateFormatter OpenBook::localeDateFormatter()
{
    platform::DateFormatter formatter;
    formatter.setDateStyle(platform::DateFormatter::Style::Medium);
    formatter.setTimeStyle(platform::DateFormatter::Style::None);
    return formatter;
}

platform::DateFormatter OpenBook::localeTimeFormatter()
{
    platform::DateFormatter formatter;
    formatter.setDateStyle(platform::DateFormatter::Style::Medium);
    formatter.setTimeStyle(platform::DateFormatter::Style::Medium);
    return formatter;
}
