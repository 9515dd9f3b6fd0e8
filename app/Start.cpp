#include "app/Start.h"

#include "app/Launcher.h"
#include "app/SavedConnections.h"
#include "app/SettingKeys.h"
#include "app/ZiradoBook.h"
#include "datakit/RVDatabaseSQLite.h"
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

// The file of an SQLite connection; the empty text for a server.
QString bookFile(const QVariantMap& connection)
{
    if (connection.value(SettingKeys::databaseDriver).toString() != QLatin1String("SQLite"))
        return QString();
    return QDir::cleanPath(RVDatabaseSQLite::bookPath(connection.value(SettingKeys::databaseURL).toString(),
                                                      connection.value(SettingKeys::databaseName).toString(),
                                                      QString()));
}

// How the user knows the book: its file, or the connection's label.
QString bookName(const QVariantMap& connection)
{
    const QString file = bookFile(connection);
    return file.isEmpty() ? SavedConnections::makeConnectionLabel(connection) : file;
}

// The alert for a book that is not opened: newer, no book, damaged or
// unreadable. Quit, or (unless it is the default book itself) the default
// book; nothing has been written into it.
bool refusalOpensDefaultBook(const ZiradoBook::Check& check, const QString& name, bool defaultBookOffered)
{
    platform::Alert alert;
    QString cause = check.reason;
    if (check.status == Status::Newer) {
        alert.setMessageText(platform::format(L("%@ needs a newer version of Quor."), {name}));
        cause = platform::format(L("Its version is %@; this version of Quor works with version %@ and does not "
                                   "open it."),
                                 {check.version, ZiradoBook::expectedVersion()});
    } else if (check.status == Status::NotABook) {
        alert.setMessageText(platform::format(L("%@ is not a Zirado, or it is damaged."), {name}));
    } else {
        alert.setMessageText(platform::format(L("%@ cannot be read."), {name}));
    }
    alert.setInformativeText(platform::format(
        defaultBookOffered ? L("%@\n\nNothing has been written into it. Quit, or open the default Zirado instead.")
                           : L("%@\n\nNothing has been written into it."),
        {cause}));
    alert.addButtonWithTitle(L("Quit"));
    if (defaultBookOffered)
        alert.addButtonWithTitle(L("Open Default Zirado"));
    platform::log(alert.messageText() + QLatin1Char(' ') + cause);
    return alert.runModal() == platform::Alert::SecondButton;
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
void announceDefaultBook(const QString& notice)
{
    const QList<platform::WindowController*> windows = platform::WindowRegistry::windows();
    platform::Alert alert;
    alert.setMessageText(notice.section(QLatin1Char('\n'), 0, 0));
    alert.setInformativeText(notice.section(QLatin1Char('\n'), 1));
    alert.beginSheetModalForWindow(windows.isEmpty() ? nullptr : windows.first()->window(), nullptr);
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
// 6. The first window, with the announcement of a failed connection.
bool Start::runTasksOnSuccessfulLogin()
{
    reportDamagedSettings();
    QString notice;
    Outcome outcome = examineBookOfSettings(&notice);
    if (outcome == Outcome::OpenDefaultBook)
        outcome = openDefaultBook();
    if (outcome == Outcome::Quit)
        return false;
    launcher_->setDatabaseTypeArray(
        {QStringLiteral("SQLite"), QStringLiteral("MySQL"), QStringLiteral("PostgreSQL")});
    launcher_->setUpQuorCoreData();
    launcher_->launchChartOfAccounts();
    if (!notice.isEmpty())
        announceDefaultBook(notice);
    return true;
}

// 1. An SQLite file is examined on a connection that only reads.
// 2. A modeller on the connection; none falls back to the default book,
//    announced unless the connection was the default book's.
// 3. The version test: the current book opens, an older one is offered the
//    upgrade, anything else is refused.
Start::Outcome Start::examineBookOfSettings(QString* notice)
{
    const QVariantMap connection = Launcher::currentConnection();
    const QString file = bookFile(connection);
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
    const std::shared_ptr<RVDataModeller> modeller = Launcher::dataModellerReportingFailure(&reason);
    if (!modeller) {
        if (!isDefaultBook)
            *notice = platform::format(
                L("The Zirado %@ cannot be opened.\n%@\n\nThe default Zirado is open instead: what you enter now "
                  "goes into it, not into %@. The connection stays in the saved connections."),
                {name, reason.isEmpty() ? L("No connection can be made.") : reason, name});
        return Outcome::OpenDefaultBook;
    }
    const ZiradoBook::Check check = ZiradoBook::check(*modeller);
    switch (check.status) {
    case Status::Current:
        return Outcome::Open;
    case Status::Older:
        if (!askToUpgrade())
            return Outcome::Quit;
        launcher_->upgradeZirado(*modeller);
        return Outcome::Open;
    default:
        return refuse(check);
    }
}

Start::Outcome Start::openDefaultBook()
{
    const bool wasThere = QFileInfo::exists(defaultBookPath());
    launcher_->createFreshZirado();
    if (!wasThere)
        return Outcome::Open;
    QString noticeOfDefaultBook;
    const Outcome outcome = examineBookOfSettings(&noticeOfDefaultBook);
    return outcome == Outcome::Quit ? Outcome::Quit : Outcome::Open;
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
