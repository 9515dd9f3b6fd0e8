#include "platform/ui/ProgressIndicator.h"

#include <QLayout>
#include <QProgressBar>

namespace platform {

namespace {

// The number of starts not yet stopped, kept on the indicator itself.
constexpr const char* startsProperty = "quorProgressStarts";

int startsOf(const QProgressBar* indicator)
{
    return indicator->property(startsProperty).toInt();
}

} // namespace

void ProgressIndicator::setUp(QProgressBar* indicator)
{
    if (!indicator)
        return;
    QSizePolicy policy = indicator->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    indicator->setSizePolicy(policy);
    indicator->hide();
}

void ProgressIndicator::startAnimation(QProgressBar* indicator)
{
    if (!indicator)
        return;
    const int starts = startsOf(indicator);
    indicator->setProperty(startsProperty, starts + 1);
    if (starts > 0)
        return;
    // No minimum and maximum: the bar runs without telling how far it got.
    indicator->setRange(0, 0);
    indicator->show();
    // The layout places a bar that was hidden only on its next event; place
    // and draw it now, before the computation keeps the main thread.
    if (!indicator->window()->isVisible())
        return;
    if (QWidget* parent = indicator->parentWidget(); parent && parent->layout())
        parent->layout()->activate();
    indicator->repaint();
}

void ProgressIndicator::stopAnimation(QProgressBar* indicator)
{
    if (!indicator)
        return;
    const int starts = startsOf(indicator);
    if (starts > 1) {
        indicator->setProperty(startsProperty, starts - 1);
        return;
    }
    indicator->setProperty(startsProperty, 0);
    indicator->hide();
}

void ProgressIndicator::setAnimating(QProgressBar* indicator, bool animating)
{
    if (animating)
        startAnimation(indicator);
    else
        stopAnimation(indicator);
}

ProgressIndicator::Running::Running(QProgressBar* indicator) : indicator_(indicator)
{
    startAnimation(indicator);
}

ProgressIndicator::Running::~Running()
{
    stopAnimation(indicator_);
}

} // namespace platform
