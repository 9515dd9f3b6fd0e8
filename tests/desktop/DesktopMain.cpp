// The main of the desktop tests: the program runs on an X server of the test
// process's own with a window manager (see VirtualDesktop), on a screen of
// 1280 by 720 pixels, the smallest a user is expected to have, with fresh
// home, configuration and data folders as every test binary has. Listing the
// tests needs no desktop, and gets none.

#include "VirtualDesktop.h"
#include "support/FreshEnvironment.h"
#include "support/OffscreenScreen.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

bool onlyListing(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index)
        if (std::strcmp(argv[index], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + "/quor-desktop-test-XXXXXX");
    if (!root.isValid())
        return 2;
    quor::test::pointEnvironmentAt(root.path());
    std::unique_ptr<quor::test::VirtualDesktop> desktop;
    if (onlyListing(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", quor::test::offscreenPlatformWithScreen(root.path(), QSize(1280, 720)).toUtf8());
    } else {
        QString problem;
        desktop = quor::test::VirtualDesktop::start(QSize(1280, 720), &problem);
        if (!desktop) {
            std::fprintf(stderr, "No desktop to run the tests on: %s\n", qPrintable(problem));
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", desktop->displayName().toLocal8Bit());
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName("Quor");
    QApplication::setApplicationName("Quor");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (desktop)
        desktop->programEnds();
    return result;
}
