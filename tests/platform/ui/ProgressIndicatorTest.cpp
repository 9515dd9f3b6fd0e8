// A window's progress indicator runs while any computation does, is drawn
// the moment it starts, before the window's next event, and moves nothing
// in the window when it comes and goes.

#include "UserActions.h"

#include "platform/ui/ProgressIndicator.h"
#include "support/PaintCounter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

using platform::ProgressIndicator;
using quor::test::PaintCounter;

namespace {

TEST(ProgressIndicator, RunsUntilEveryStartIsStoppedAndIsDrawnAtOnce)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* indicator = new QProgressBar;
    layout->addWidget(indicator);
    auto* neighbour = new QLabel("Accounts");
    layout->addWidget(neighbour);
    ProgressIndicator::setUp(indicator);
    useractions::show(&window);
    EXPECT_FALSE(indicator->isVisible());
    const QRect place = neighbour->geometry();
    PaintCounter painted;
    indicator->installEventFilter(&painted);

    ProgressIndicator::startAnimation(indicator);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_GT(painted.paints, 0);
    EXPECT_GT(indicator->width(), 0);
    EXPECT_EQ(indicator->maximum(), 0) << "it tells no progress, only that work goes on";
    EXPECT_EQ(neighbour->geometry(), place);
    {
        // Work of its own while the first still runs.
        const ProgressIndicator::Running running(indicator);
        EXPECT_TRUE(indicator->isVisible());
    }
    EXPECT_TRUE(indicator->isVisible());
    ProgressIndicator::stopAnimation(indicator);
    EXPECT_FALSE(indicator->isVisible());
    ProgressIndicator::stopAnimation(indicator);
    ProgressIndicator::startAnimation(indicator);
    EXPECT_TRUE(indicator->isVisible());
    ProgressIndicator::stopAnimation(indicator);
    EXPECT_FALSE(indicator->isVisible());
    useractions::settle();
    EXPECT_EQ(neighbour->geometry(), place);
}

} // namespace
