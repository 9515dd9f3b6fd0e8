// The launch actions of the application delegate and the menus that send
// them. Kept apart from Launcher.cpp so that the shared services include no
// window.
#include "app/Launcher.h"

#include "app/Preferences.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"

const QString Launcher::applicationMenusWindowNibName = QStringLiteral("MainWindow");

void Launcher::loadApplicationMenus()
{
    platform::ApplicationMenus::instance().load(applicationMenusWindowNibName, this);
}

void Launcher::unloadApplicationMenus()
{
    platform::ApplicationMenus::instance().unload();
}

void Launcher::launchChartOfAccounts(QObject*)
{
    (new platform::WindowController(applicationMenusWindowNibName))->showWindow();
}

void Launcher::launchPreferences(QObject*)
{
    if (!platform::WindowRegistry::find(Preferences::windowTitle()))
        (new Preferences)->showWindow();
}
