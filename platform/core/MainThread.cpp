#include "platform/core/MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// The work handed to the main thread, in the order it was handed over.
struct Handover {
    std::mutex mutex;
    std::condition_variable changed;   // work arrived, or a run() finished
    std::deque<std::function<void()>> work;
};

Handover& handover()
{
    static Handover shared;
    return shared;
}

// On the main thread: runs the work handed over so far, oldest first. Work
// handed over meanwhile runs too.
void runHandedOver()
{
    Handover& state = handover();
    for (;;) {
        std::function<void()> next;
        {
            const std::lock_guard lock(state.mutex);
            if (state.work.empty())
                return;
            next = std::move(state.work.front());
            state.work.pop_front();
        }
        next();
    }
}

void handOver(std::function<void()> work)
{
    Handover& state = handover();
    {
        const std::lock_guard lock(state.mutex);
        state.work.push_back(std::move(work));
    }
    state.changed.notify_all();
    QMetaObject::invokeMethod(QCoreApplication::instance(), &runHandedOver, Qt::QueuedConnection);
}

} // namespace

bool MainThread::isCurrent()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

void MainThread::run(std::function<void()> work)
{
    if (isCurrent()) {
        work();
        return;
    }
    Handover& state = handover();
    bool done = false;
    handOver([&] {
        work();
        {
            const std::lock_guard lock(state.mutex);
            done = true;
        }
        state.changed.notify_all();
    });
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return done; });
}

void MainThread::post(std::function<void()> work)
{
    if (QCoreApplication::instance() == nullptr) {
        work();
        return;
    }
    handOver(std::move(work));
}

void MainThread::processUntil(const std::function<bool()>& done)
{
    // What `done` waits for signals nothing here, so it is polled between the
    // pieces of work; a handed-over piece wakes the wait at once.
    constexpr auto pollInterval = std::chrono::milliseconds(5);
    Handover& state = handover();
    for (;;) {
        runHandedOver();
        if (done())
            return;
        std::unique_lock lock(state.mutex);
        state.changed.wait_for(lock, pollInterval, [&] { return !state.work.empty(); });
    }
}

} // namespace platform
