/*
 * Implements the launcher's settings and book set-up. A process-wide atomic pointer tracks the
 * live launcher. initialize registers defaults and records the settings' connection among the
 * saved ones. createFreshZirado points the settings at the default SQLite book and builds that
 * book from the template when it is absent. Upgrades run inside a progress window, creation and
 * upgrade failures are logged and shown in a modal alert, and the version queries forward to
 * ZiradoBook.
 */
#include "app/Launcher.h"

#include "app/Transformers.h"
#include "app/ZiradoBook.h"
#include "book/SavedConnections.h"
#include "book/SettingKeys.h"
#include "datakit/DriverNames.h"
#include "datakit/IncompleteBookFile.h"
#include "datakit/RVDatabaseSQLite.h"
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

#include <atomic>

namespace {

// Holds the launcher made last. The destructor clears it only while it still points at that
// instance, so an older launcher dying after a newer one leaves the newer one shared.
std::atomic<Launcher*> sharedLauncher{nullptr};

platform::UserDefaults& settings()
{
    return platform::UserDefaults::standard();
}

QString fourDigitYear(qint64 year)
{
    return platform::format("%04ld", {year});
}

// Zero-padded text: for example, month 7 gives "07".
QString twoDigitMonth(qint64 month)
{
    return platform::format("%02ld", {month});
}

// The report period starts where the stored one ends, else in this month.
QVariantMap registeredDefaults(const platform::UserDefaults& defaults, const QDate& today)
{
    // Only stored values are used. For example, a stored toMonth "11" with no stored toYear gives
    // month "11" of this year at both ends of the period.
    const QVariant storedYear = defaults.storedObjectForKey(SettingKeys::toYear);
    const QVariant storedMonth = defaults.storedObjectForKey(SettingKeys::toMonth);
    const QVariant year = storedYear.isValid() ? storedYear : QVariant(fourDigitYear(today.year()));
    const QVariant month = storedMonth.isValid() ? storedMonth : QVariant(twoDigitMonth(today.month()));
    // Both ends of the default period are the same month. The default connection is an SQLite book
    // in the Documents folder with no user name or password.
    return {{SettingKeys::fromYear, year},
            {SettingKeys::fromMonth, month},
            {SettingKeys::toYear, year},
            {SettingKeys::toMonth, month},
            {SettingKeys::costCentre1, L("ALL")},
            {SettingKeys::savePath, QStringLiteral("~")},
            {SettingKeys::databaseDriver, DriverNames::sqlite},
            {SettingKeys::databaseURL, platform::Paths::documentsFolder()},
            {SettingKeys::databaseName, ZiradoBook::defaultBookName},
            {SettingKeys::databaseUserName, QString()},
            {SettingKeys::databasePassword, QString()},
            {SettingKeys::versionScriptURL, QStringLiteral("https://www.quor.app/version.txt")},
            {SettingKeys::sandboxedDownloadPageURL, QStringLiteral("https://www.quor.app/download/store/")},
            {SettingKeys::downloadPageURL, QStringLiteral("https://www.quor.app/download/")}};
}

// An alert that tells the user what failed and why.
void showFailure(const QString& message, const QString& reason)
{
    // Logged as one line before the modal alert blocks.
    platform::log(message + QLatin1Char(' ') + reason);
    platform::Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(reason);
    alert.runModal();
}

} // namespace

Launcher::Launcher(QObject* parent) : QObject(parent)
{
    // The newest launcher becomes the shared one unconditionally and loads the menus.
    sharedLauncher = this;
    loadApplicationMenus();
}

Launcher::~Launcher()
{
    Launcher* self = this;
    // compare_exchange_strong clears the pointer only if it still holds this launcher. A launcher
    // that has already been replaced does not unload the menus.
    if (sharedLauncher.compare_exchange_strong(self, nullptr))
        unloadApplicationMenus();
}

Launcher* Launcher::shared()
{
    return sharedLauncher;
}

// 1. Register the defaults.
// 2. Store showRetainedEarnings as NO when the user never stored it.
// 3. Add the settings' connection to the saved connections.
void Launcher::initialize()
{
    platform::UserDefaults& defaults = settings();
    defaults.registerDefaults(registeredDefaults(defaults, OpenBook::today()));
    // Only an absent stored value is replaced, so a value the user stored stays. The default is
    // then stored, not just registered.
    if (!defaults.storedObjectForKey(SettingKeys::showRetainedEarnings).isValid())
        defaults.setBool(false, SettingKeys::showRetainedEarnings);
    synchronizeSavedConnections(OpenBook::currentConnection());
    Transformers::setUpValueTransformersForXibObjects();
}

// 1. Read the saved connections.
// 2. Stop when an entry carries the connection's label.
// 3. Append the connection, labelled and without a password, and write the list back.
void Launcher::synchronizeSavedConnections(const QVariantMap& connection)
{
    QVariantList entries = SavedConnections::read();
    const QString label = SavedConnections::makeConnectionLabel(connection);
    // The label is the identity: an entry with the same label is left as it is, even if its other
    // keys differ.
    if (SavedConnections::indexOfLabel(entries, label) >= 0)
        return;
    QVariantMap entry = connection;
    // The password is removed from the copy, so it never reaches the saved list.
    entry.remove(SettingKeys::databasePassword);
    entry.insert(SavedConnections::connectionLabelKey, label);
    entries.append(entry);
    SavedConnections::write(entries);
}

QString Launcher::bookFile(const QVariantMap& connection)
{
    // A server has no book file, and any driver other than SQLite gives the empty string.
    if (connection.value(SettingKeys::databaseDriver).toString() != DriverNames::sqlite)
        return QString();
    const QString path =
        RVDatabaseSQLite::bookPath(connection.value(SettingKeys::databaseURL).toString(),
                                   connection.value(SettingKeys::databaseName).toString(), QString());
    // A found path is normalised: for example, "a//b/./c" becomes "a/b/c".
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

// 1. Point the settings at the default book, without a password, with the
//    report period on this month.
// 2. Add that connection to the saved connections.
// 3. A book already there is used unchanged.
// 4. Otherwise the template's copy with its vouchers moved into this month.
bool Launcher::createFreshZirado(QString* failure)
{
    platform::UserDefaults& defaults = settings();
    const QDate date = OpenBook::today();
    const QString folder = platform::Paths::documentsFolder();
    // The settings are written before the file is checked, so they point at the default book even
    // when creation fails.
    defaults.setObject(DriverNames::sqlite, SettingKeys::databaseDriver);
    defaults.setObject(folder, SettingKeys::databaseURL);
    defaults.setObject(ZiradoBook::defaultBookName, SettingKeys::databaseName);
    defaults.setObject(QString(), SettingKeys::databaseUserName);
    // The password key is removed rather than set empty.
    defaults.removeObjectForKey(SettingKeys::databasePassword);
    defaults.setObject(fourDigitYear(date.year()), SettingKeys::fromYear);
    defaults.setObject(fourDigitYear(date.year()), SettingKeys::toYear);
    defaults.setObject(twoDigitMonth(date.month()), SettingKeys::fromMonth);
    defaults.setObject(twoDigitMonth(date.month()), SettingKeys::toMonth);
    defaults.synchronize();
    synchronizeSavedConnections(OpenBook::currentConnection());
    const QString path = QDir(folder).filePath(ZiradoBook::defaultBookName);
    // An existing file is accepted without being opened or checked.
    if (QFileInfo::exists(path))
        return true;
    QString error;
    if (ZiradoBook::createFromTemplate(path, date, IncompleteBookFile::Existing::Refused, &error))
        return true;
    // On failure, the alert and *failure carry the same message; *failure adds the reason after a
    // space.
    const QString message = L("The default Zirado could not be created.");
    showFailure(message, error);
    if (failure)
        *failure = message + QLatin1Char(' ') + error;
    return false;
}

bool Launcher::updateTransactionDatesAtPath(const QString& path)
{
    QString error;
    if (ZiradoBook::updateTransactionDatesAtPath(path, OpenBook::today(), &error))
        return true;
    // Failure is only logged here, with no alert; the caller gets false.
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
    // The progress window runs the upgrade and passes it the progress report. problem is captured
    // by reference and copied to *error only when the upgrade failed and a pointer was given.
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
    // The pointer overload does the work. This one only turns its error into an alert, whose text
    // adds that the book keeps its version.
    if (upgradeZirado(modeller, &error))
        return true;
    showFailure(L("The Zirado could not be upgraded."),
                platform::format(
                    L("%@\nIt keeps its version, and the upgrade will be offered again at the next start."),
                    {error}));
    return false;
}

// Has no body, so calling it before quitting has no effect.
void Launcher::applicationWillTerminate() {}
