#include "UserActions.h"

#include "platform/ui/WindowController.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/ui/WindowRegistry.h"

#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
using namespace useractions;

namespace {

QRect freeArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Windows opened by showWindow(), as the menus open them; all closed at the end.
class WindowPlacementTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The test window, made `size` before it opens.
    QWidget* open(const QSize& size)
    {
        auto* controller = new WindowController(QStringLiteral("TestWindow"));
        controller->window()->resize(size);
        controller->showWindow();
        settle();
        return controller->window();
    }
};

// Larger than the screen, a window opens as large as the free area allows
// with its frame (known from the window open before it) inside the area; a
// smaller one keeps its size.
TEST_F(WindowPlacementTest, AWindowOpensInsideTheScreenAtItsSizeOrSmaller)
{
    const QRect area = freeArea();
    const QMargins frame = WindowPlacement::frameMargins(open({400, 300}));
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const struct {
        QSize size;
        QSize shown;
    } cases[] = {
        {{720, 560}, {720, 560}},
        {{area.width() + 400, 560}, {area.width() - frameWidth, 560}},
        {{720, area.height() + 300}, {720, area.height() - frameHeight}},
        {{area.width(), area.height()}, {area.width() - frameWidth, area.height() - frameHeight}},
    };
    for (const auto& given : cases) {
        QWidget* window = open(given.size);
        EXPECT_TRUE(area.contains(window->frameGeometry())) << given.size.width() << "x" << given.size.height();
        EXPECT_EQ(window->size(), given.shown) << given.size.width() << "x" << given.size.height();
        window->close();
        settle();
    }
}

// A window never opens smaller than its contents allow.
TEST_F(WindowPlacementTest, AWindowIsNeverSmallerThanItsContentsAllow)
{
    auto* controller = new WindowController(QStringLiteral("TestWindow"));
    controller->window()->setMinimumSize(freeArea().width() + 100, 300);
    controller->showWindow();
    settle();
    EXPECT_EQ(controller->window()->width(), freeArea().width() + 100);
}

QPoint corner(const QWidget* window)
{
    return window->frameGeometry().topLeft();
}

// Each new window one title bar down and right of the window in front,
// until it would leave the screen; then it starts again at the top: at its
// left, where no window is, or else a step further right, as here, where the
// first window still is.
TEST_F(WindowPlacementTest, WindowsCascadeFromTheWindowInFront)
{
    const QRect area = freeArea();
    QWidget* first = open({720, 560});
    EXPECT_EQ(corner(first), area.topLeft());
    QWidget* previous = open({720, 560});
    const QPoint step = corner(previous) - corner(first);
    EXPECT_EQ(step.x(), step.y());
    EXPECT_GE(step.x(), 22);
    bool startedAgain = false;
    for (int window = 0; window < 40 && !startedAgain; ++window) {
        QWidget* next = open({720, 560});
        ASSERT_TRUE(area.contains(next->frameGeometry()));
        startedAgain = corner(next).y() == area.top();
        EXPECT_EQ(corner(next), startedAgain ? area.topLeft() + QPoint(step.x(), 0) : corner(previous) + step);
        previous = next;
    }
    EXPECT_TRUE(startedAgain);
}

// When the window opened last has closed, the next opens a step from the
// window now in front, never on the corner of a window still shown, where
// it would hide that window whole.
TEST_F(WindowPlacementTest, AfterAWindowClosesTheNextCascadesFromTheWindowInFront)
{
    QWidget* first = open({720, 560});
    QWidget* second = open({720, 560});
    const QPoint step = corner(second) - corner(first);
    QWidget* third = open({720, 560});
    third->close();
    settle();
    QWidget* fourth = open({720, 560});
    EXPECT_EQ(corner(fourth), corner(second) + step);

    first->activateWindow();
    settle();
    ASSERT_EQ(WindowRegistry::windows().value(0)->window(), first);
    // From the first on: the corners of the second and the fourth are taken.
    EXPECT_EQ(corner(open({720, 560})), corner(first) + 3 * step);
}

// A window shown again stays where the user left it.
TEST_F(WindowPlacementTest, AWindowShownAgainKeepsItsPlace)
{
    auto* controller = new WindowController(QStringLiteral("TestWindow"));
    controller->showWindow();
    settle();
    controller->window()->move(300, 200);
    settle();
    const QPoint placed = controller->window()->pos();
    open({720, 560});
    controller->showWindow();
    settle();
    EXPECT_EQ(controller->window()->pos(), placed);
}

} // namespace
