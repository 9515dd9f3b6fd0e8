#include "app/Start.h"

#include "app/Launcher.h"
#include "app/Preferences.h"
#include "app/ZiradoBook.h"
#include "book/SavedConnections.h"
#include "book/SettingKeys.h"
#include "datakit/DriverNames.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>

namespace {

constexpr int supportedSystemVersion = 1015;

using Status = ZiradoBook::Check::Status;

bool askToUpgrade()
{
    platform::Alert alert;
    alert.setMessageText(
        L("The default Zirado will be upgraded for use with this version of Quor. Proceed to upgrade?"));
    alert.setInformativeText(L("Please backup your Zirado before upgrading."));
    alert.addButtonWithTitle(L("Upgrade"));
    alert.addButtonWithTitle(L("Quit"));
    return alert.runModal() == platform::Alert::FirstButton;
}

QString defaultBookPath()
{
    return QDir(platform::Paths::documentsFolder()).filePath(ZiradoBook::defaultBookName);
}

// How the user knows the book: its file, or the connection's label.
QString bookName(const QVariantMap& connection)
{
    const QString file = Launcher::bookFile(connection);
    return file.isEmpty() ? SavedConnections::makeConnectionLabel(connection) : file;
}

// The alert for a book that is not opened, with what became of it
// (`bookState`): Quit, or (unless it is the default book itself) the default
// book.
bool refusalOpensDefaultBook(const QString& message, const QString& cause, const QString& bookState,
                             bool defaultBookOffered)
{
    platform::Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(platform::format(
        defaultBookOffered ? L("%@\n\n%@ Quit, or open the default Zirado instead.") : L("%@\n\n%@"),
        {cause, bookState}));
    alert.addButtonWithTitle(L("Quit"));
    if (defaultBookOffered)
        alert.addButtonWithTitle(L("Open Default Zirado"));
    platform::log(message + QLatin1Char(' ') + cause);
    return alert.runModal() == platform::Alert::SecondButton;
}

// A book the version test does not open: newer, no book, damaged, unreadable
// or unwritable. Nothing has been written into it.
bool refusalOpensDefaultBook(const ZiradoBook::Check& check, const QString& name, bool defaultBookOffered)
{
    const QString cause =
        check.status == Status::Newer
            ? platform::format(L("Its version is %@; this version of Quor works with version %@ and does not "
                                 "open it."),
                               {check.version, ZiradoBook::expectedVersion()})
            : check.reason;
    return refusalOpensDefaultBook(ZiradoBook::refusalMessage(check, name), cause,
                                   L("Nothing has been written into it."), defaultBookOffered);
}

// Tells the user that the settings were found damaged and start afresh, and
// where the old file is kept (it may be all that names their book).
void reportDamagedSettings()
{
    const std::optional<QString> kept = platform::UserDefaults::standard().takeKeptDamagedFile();
    if (!kept)
        return;
    platform::Alert alert;
    alert.setMessageText(L("The settings of Quor were damaged and have been reset."));
    alert.setInformativeText(platform::format(
        L("Quor starts with its default settings. The damaged settings file is kept as %@."), {*kept}));
    alert.runModal();
}

// Tells the user, on the first window, that the default book is open because
// the settings' connection failed: vouchers must not go into the sample book
// by mistake.
void announceDefaultBook(const Start::FailedConnection& failed)
{
    const QList<platform::WindowController*> windows = platform::WindowRegistry::windows();
    platform::Alert alert;
    alert.setMessageText(platform::format(L("The Zirado %@ cannot be opened."), {failed.name}));
    alert.setInformativeText(platform::format(
        L("%@\n\nThe default Zirado is open instead: what you enter now goes into it, not into "
          "%@. The connection stays in the saved connections."),
        {failed.reason, failed.name}));
    alert.beginSheetModalForWindow(windows.isEmpty() ? nullptr : windows.first()->window(), nullptr);
}

// With no book in use, the one window is the preferences on the connection
// tab, saying why and what to do.
void showNoBook(Launcher& launcher, const std::optional<Start::FailedConnection>& failed,
                const QString& reason)
{
    QStringList reasons;
    if (failed)
        reasons.append(
            platform::format(L("The Zirado %@ cannot be opened. %@"), {failed->name, failed->reason}));
    reasons.append(reason);
    launcher.setBookInUse(false);
    launcher.launchPreferences();
    if (auto* preferences =
            qobject_cast<Preferences*>(platform::WindowRegistry::find(Preferences::windowTitle())))
        preferences->showConnection(platform::format(L("No Zirado is in use.\n%@\nChoose a Zirado, or make a "
                                                       "new one, then click Use This Connection."),
                                                     {reasons.join(QLatin1Char('\n'))}));
}

} // namespace

bool Start::awakeFromNib()
{
    if (systemGateApplies() && !passSystemGate(QStringLiteral("Version %1").arg(QSysInfo::productVersion())))
        return false;
    return runTasksOnSuccessfulLogin();
}

// 1. Settings found damaged (and reset) are reported.
// 2. The book of the settings, examined before anything writes into it.
// 3. No connection, or the user's choice: the default book instead.
// 4. The drivers offered for a connection.
// 5. The shared data.
// 6. The first window, with the announcement of a failed connection; with no
//    book at all, the preferences on the connection tab.
bool Start::runTasksOnSuccessfulLogin()
{
    reportDamagedSettings();
    std::optional<FailedConnection> failed;
    Outcome outcome = examineBookOfSettings(&failed);
    QString noBookReason;
    if (outcome == Outcome::OpenDefaultBook)
        outcome = openDefaultBook(&noBookReason);
    if (outcome == Outcome::Quit)
        return false;
    launcher_->setDatabaseTypeArray({DriverNames::sqlite, DriverNames::mysql, DriverNames::postgresql});
    launcher_->book().setUpQuorCoreData();
    if (outcome == Outcome::NoBook) {
        showNoBook(*launcher_, failed, noBookReason);
        return true;
    }
    launcher_->launchChartOfAccounts();
    if (failed)
        announceDefaultBook(*failed);
    return true;
}

// 1. An SQLite file is examined on a connection that only reads; one that
//    cannot be written is refused unopened.
// 2. A modeller on the connection; none falls back to the default book,
//    announced unless the connection was the default book's.
// 3. The version test: the current book opens, an older one is offered the
//    upgrade (a failed upgrade is refused like any other book), anything
//    else is refused.
Start::Outcome Start::examineBookOfSettings(std::optional<FailedConnection>* failed)
{
    const QVariantMap connection = OpenBook::currentConnection();
    const QString file = Launcher::bookFile(connection);
    const bool isDefaultBook = !file.isEmpty() && file == QDir::cleanPath(defaultBookPath());
    const QString name = bookName(connection);
    const auto refuse = [&](const ZiradoBook::Check& check) {
        return refusalOpensDefaultBook(check, name, !isDefaultBook) ? Outcome::OpenDefaultBook : Outcome::Quit;
    };
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        const ZiradoBook::Check check = ZiradoBook::checkFile(file);
        if (check.status != Status::Current && check.status != Status::Older)
            return refuse(check);
    }
    QString reason;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerForNewConnection(&reason);
    if (!modeller) {
        if (!isDefaultBook)
            *failed = FailedConnection{name, reason.isEmpty() ? L("No connection can be made.") : reason};
        return Outcome::OpenDefaultBook;
    }
    const ZiradoBook::Check check = ZiradoBook::check(*modeller);
    switch (check.status) {
    case Status::Current:
        return Outcome::Open;
    case Status::Older:
        return askToUpgrade() ? upgrade(*modeller, name, !isDefaultBook) : Outcome::Quit;
    default:
        return refuse(check);
    }
}

// An upgrade that fails leaves the book unused: Quit, or the default book.
Start::Outcome Start::upgrade(RVDataModeller& modeller, const QString& name, bool defaultBookOffered)
{
    QString error;
    if (launcher_->upgradeZirado(modeller, &error))
        return Outcome::Open;
    return refusalOpensDefaultBook(
               platform::format(L("%@ could not be upgraded."), {name}), error,
               L("It keeps its version, and the upgrade will be offered again at the next start."),
               defaultBookOffered)
               ? Outcome::OpenDefaultBook
               : Outcome::Quit;
}

Start::Outcome Start::openDefaultBook(QString* noBookReason)
{
    const bool wasThere = QFileInfo::exists(defaultBookPath());
    if (!launcher_->createFreshZirado(noBookReason))
        return Outcome::NoBook;
    if (!wasThere)
        return Outcome::Open;
    std::optional<FailedConnection> unannounced; // the default book's own failure is never announced
    switch (examineBookOfSettings(&unannounced)) {
    case Outcome::Quit:
        return Outcome::Quit;
    case Outcome::OpenDefaultBook:
        *noBookReason = L("The default Zirado cannot be opened.");
        return Outcome::NoBook;
    default:
        return Outcome::Open;
    }
}

bool Start::systemGateApplies()
{
#if defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

int Start::systemVersionNumber(const QString& versionText)
{
    const QString number = versionText.split(QLatin1Char(' ')).value(1);
    return number.split(QLatin1Char('.')).mid(0, 2).join(QString()).toInt();
}

bool Start::passSystemGate(const QString& versionText)
{
    if (systemVersionNumber(versionText) == supportedSystemVersion)
        return true;
    platform::Alert alert;
    alert.setMessageText(L("This version of Quor will only run on MacOS Catalina"));
    alert.setInformativeText(L("Sorry. The application will quit now."));
    alert.addButtonWithTitle(L("Quit"));
    alert.runModal();
    return false;
}
