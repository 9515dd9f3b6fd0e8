// Where the window manager shows the windows the menus open: each new one a
// title bar's step down and right of the window in front, whichever windows
// were closed before; never on the top left corner of a window shown, where
// it would hide that window whole; always wholly on the screen.

#include "OnTheDesktop.h"

#include "platform/ui/Sheet.h"

#include <QList>
#include <QPointer>
#include <QScreen>

#include <string>

namespace {

using platform::WindowController;

// The frame round the window once the window manager has put one round it.
QRect framed(const QWidget* window)
{
    QRect frame;
    QTest::qWaitFor(
        [&] {
            frame = quor::test::VirtualDesktop::current()->frameGeometry(window->winId());
            return frame.isValid() && frame.size() != window->size();
        },
        3000);
    return frame;
}

std::string text(const QPoint& point)
{
    return std::to_string(point.x()) + "," + std::to_string(point.y());
}

class WindowPlaces : public OnTheDesktop {
protected:
    // The menu items that open a window each, in the order a user might.
    const QList<const char*> menuItems{
        "actionTrialBalance",   "actionBalanceSheet",    "actionProfitAndLoss",  "actionAgingReport",
        "actionVoucherList",    "actionGeneralVouchers", "actionCashReceipts",   "actionCashDisbursements",
        "actionPayables",       "actionReceivables",     "actionPayments",       "actionPreferences",
        "actionStatementOfAcct",
    };

    // The windows shown but `except`, with their frames' corners.
    static QList<std::pair<QString, QPoint>> otherCorners(const WindowController* except)
    {
        QList<std::pair<QString, QPoint>> corners;
        for (WindowController* window : platform::WindowRegistry::windows())
            if (window != except && window->window()->isVisible())
                corners.append({window->title(), framed(window->window()).topLeft()});
        return corners;
    }
};

// Opening windows from the menus, the one opened last closed every other
// time (Ctrl+W, as a user closes it): each new window lands a step from the
// window in front, on a corner of its own, on the screen.
TEST_F(WindowPlaces, ANewWindowCascadesFromTheWindowInFrontAndNeverCoversAnother)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    int opened = 0;
    for (const char* item : menuItems) {
        SCOPED_TRACE(item);
        WindowController* front = platform::WindowRegistry::windows().value(0);
        ASSERT_TRUE(front);
        const QPoint frontCorner = framed(front->window()).topLeft();
        WindowController* window = chosen(item);
        ASSERT_TRUE(window && window != front);
        const QRect frame = framed(window->window());
        EXPECT_TRUE(screen.contains(frame)) << window->title().toStdString();
        for (const auto& [title, corner] : otherCorners(window))
            EXPECT_NE(frame.topLeft(), corner) << window->title().toStdString() << " covers " << title.toStdString();
        const QPoint step = frame.topLeft() - frontCorner;
        if (frame.top() > screen.top()) {
            EXPECT_EQ(step.x(), step.y()) << text(frame.topLeft()) << " from " << text(frontCorner);
            EXPECT_GE(step.x(), 20) << text(frame.topLeft()) << " from " << text(frontCorner);
        }
        // A window that opens with a sheet (the reports' choices) is given
        // its keyboard back with Escape; every other window is closed again.
        if (QTest::qWaitFor([&] { return platform::Sheet::attachedSheet(window->window()) != nullptr; }, 300))
            press(QStringLiteral("Escape"));
        if (++opened % 2 == 0) {
            ASSERT_TRUE(hasTheKeyboard(window->window())) << "active: " << activeTitle();
            const QPointer<WindowController> closing = window;
            press(QStringLiteral("ctrl+w"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !closing || !closing->window()->isVisible(); }, 3000));
            settle(50);
        }
    }
}

} // namespace
