// The main of every test binary but the desktop's. Before the QApplication
// exists it forces the offscreen platform, with a screen of 1600 by 1000
// pixels as a desktop has, and points the home, configuration, data and
// runtime folders at a fresh temporary folder, so that no test reads or
// writes the user's own settings or documents and every run is a first start.

#include "FreshEnvironment.h"
#include "OffscreenScreen.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + "/quor-test-XXXXXX");
    if (!root.isValid())
        return 2;
    quor::test::pointEnvironmentAt(root.path());
    const QString platform = quor::test::offscreenPlatformWithScreen(root.path(), QSize(1600, 1000));
    if (platform.isEmpty())
        return 2;
    qputenv("QT_QPA_PLATFORM", platform.toUtf8());

    QApplication application(argc, argv);
    QApplication::setOrganizationName("Quor");
    QApplication::setApplicationName("Quor");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
