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

// Each new window one title bar down and right of the one before, until it
// would leave the screen; then it starts again at the top left.
TEST_F(WindowPlacementTest, WindowsCascadeFromTheOneOpenedBefore)
{
    const QRect area = freeArea();
    QWidget* first = open({720, 560});
    EXPECT_EQ(first->frameGeometry().topLeft(), area.topLeft());
    QWidget* previous = first;
    bool startedAgain = false;
    for (int window = 0; window < 40 && !startedAgain; ++window) {
        QWidget* next = open({720, 560});
        ASSERT_TRUE(area.contains(next->frameGeometry()));
        const QPoint step = next->frameGeometry().topLeft() - previous->frameGeometry().topLeft();
        startedAgain = next->frameGeometry().topLeft() == area.topLeft();
        if (!startedAgain) {
            EXPECT_EQ(step.x(), step.y());
            EXPECT_GE(step.x(), 22);
        }
        previous = next;
    }
    EXPECT_TRUE(startedAgain);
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
