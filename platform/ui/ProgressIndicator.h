#pragma once

#include <QPointer>

class QProgressBar;

namespace platform {

// A window's progress indicator: an indeterminate progress bar that runs
// while the window computes and is hidden otherwise. Starts and stops are
// counted per indicator, so that a computation ending does not stop the
// indicator while another one (a search on the window's queue, an
// expand-all) still runs. A missing indicator (null) is left alone.
class ProgressIndicator {
public:
    // Hides the indicator until it starts. Its place in the window stays
    // while it is hidden, so that nothing moves when it starts and stops.
    static void setUp(QProgressBar* indicator);
    // Shows the indicator running and draws it at once: it shows also while
    // the main thread goes on computing before the next event.
    static void startAnimation(QProgressBar* indicator);
    // Hides it once every start has been stopped.
    static void stopAnimation(QProgressBar* indicator);
    // Starts it when work begins, stops it when it ends.
    static void setAnimating(QProgressBar* indicator, bool animating);

    // Runs the indicator for as long as it lives.
    class Running {
    public:
        explicit Running(QProgressBar* indicator);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        QPointer<QProgressBar> indicator_;
    };
};

} // namespace platform
