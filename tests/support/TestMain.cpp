// The main of every test binary. Before the QApplication exists it forces the
// offscreen platform, with a screen of 1600 by 1000 pixels as a desktop has,
// and points the home, configuration, data and runtime folders at a fresh
// temporary folder, so that no test reads or writes the user's own settings
// or documents and every run is a first start.

#include "OffscreenScreen.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void pointEnvironmentAt(const QString& root)
{
    const auto set = [&](const char* name, const QString& folder) {
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    };
    set("HOME", root + "/home");
    set("XDG_CONFIG_HOME", root + "/config");
    set("XDG_DATA_HOME", root + "/data");
    set("XDG_CACHE_HOME", root + "/cache");
    set("XDG_RUNTIME_DIR", root + "/runtime");
    QFile::setPermissions(root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(root + "/home/Documents");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + "/quor-test-XXXXXX");
    if (!root.isValid())
        return 2;
    pointEnvironmentAt(root.path());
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
