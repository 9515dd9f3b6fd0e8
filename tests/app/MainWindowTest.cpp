/*
 * Shows the main window under the offscreen platform, runs pending events, and expects it visible
 * and titled Quor.
 */
#include "app/MainWindow.h"

#include <QApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

TEST(MainWindow, ShowsOffscreenTitledQuor)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    MainWindow window;
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quor"));
}
