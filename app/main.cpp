/*
 * Sets the application's names, initializes Launcher, and runs Qt's event loop only when Start's
 * awakeFromNib succeeds.
 */
#include "app/Launcher.h"
#include "app/Start.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quor"));
    QApplication::setApplicationName(QStringLiteral("Quor"));
    Launcher::initialize();
    Launcher launcher;
    Start start(&launcher);
    // When awakeFromNib fails, the loop is skipped and the exit status is 0, but
    // applicationWillTerminate still runs.
    const int status = start.awakeFromNib() ? QApplication::exec() : 0;
    launcher.applicationWillTerminate();
    return status;
}
