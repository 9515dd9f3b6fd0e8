#pragma once

#include <functional>

namespace platform {

// Hands work to the main thread (the thread of the QCoreApplication), where
// everything that touches a window runs. Work handed over by run() and post()
// runs in the order it was handed over. Without a QCoreApplication there is no
// main thread to hand to, and both run the work at once.
class MainThread {
public:
    // True on the main thread, and everywhere while no QCoreApplication exists.
    static bool isCurrent();

    // Runs `work` on the main thread and returns when it has finished. On the
    // main thread it runs at once, so it never waits on itself.
    static void run(std::function<void()> work);

    // Queues `work` to run on the main thread and returns at once.
    static void post(std::function<void()> work);

    // Main thread only: runs the work handed over by other threads until
    // `done` answers true. Waits on the main thread (for a queue's operations,
    // say) go through here so that a worker waiting in run() can finish.
    static void processUntil(const std::function<bool()>& done);
};

} // namespace platform
