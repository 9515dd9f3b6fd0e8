#include "app/Start.h"

#include "app/Launcher.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"

#include <QStringList>
#include <QSysInfo>

namespace {

constexpr int supportedSystemVersion = 1015;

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

} // namespace

bool Start::awakeFromNib()
{
    if (systemGateApplies() && !passSystemGate(QStringLiteral("Version %1").arg(QSysInfo::productVersion())))
        return false;
    return runTasksOnSuccessfulLogin();
}

// 1. A modeller on the connection in the settings.
// 2. None: the default book, without a version check.
// 3. A book of another version: upgrade it, or quit.
// 4. The drivers offered for a connection.
// 5. The shared data.
// 6. The first window.
bool Start::runTasksOnSuccessfulLogin()
{
    if (const std::shared_ptr<RVDataModeller> modeller = Launcher::dataModeller()) {
        if (!Launcher::isLatestZirado(*modeller)) {
            if (!askToUpgrade())
                return false;
            launcher_->upgradeZirado(*modeller);
        }
    } else {
        launcher_->createFreshZirado();
    }
    launcher_->setDatabaseTypeArray(
        {QStringLiteral("SQLite"), QStringLiteral("MySQL"), QStringLiteral("PostgreSQL")});
    launcher_->setUpQuorCoreData();
    launcher_->launchChartOfAccounts();
    return true;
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
