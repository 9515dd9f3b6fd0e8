/*
 * Exercises the main-thread helpers and the operation queue together. A worker hands a
 * notification to the main thread and waits for it to be delivered. A direct run happens at once,
 * while posts wait for the event loop and keep their order. The queue limits how many operations
 * run at once, counts both running and waiting ones, and on cancel drops only those not yet
 * started.
 */
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

using platform::MainThread;
using platform::Notification;
using platform::NotificationCenter;
using platform::OperationQueue;

TEST(MainThread, WorkerPostReachesMainThreadObserverBeforeTheWorkerGoesOn)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Only the address of this local is used, as the key under which the observer is added and
    // later removed.
    const int owner = 0;
    QThread* heardOn = nullptr;
    QVariant heardObject;
    center.addObserver(&owner, "LogStatusChanged", [&](const Notification& notification) {
        heardOn = QThread::currentThread();
        heardObject = notification.object;
    });

    const QVariantMap logRow{{"logYear", 2024}, {"logMonth", 3}, {"logStatus", "Closed"}};
    // Set on the worker right after the run call returns, so it is true only if the observer had
    // already fired; this shows that run waits for the main thread.
    std::atomic<bool> heardBeforeGoingOn = false;
    OperationQueue queue;
    queue.addOperation([&] {
        MainThread::run([&] { center.post("LogStatusChanged", logRow); });
        heardBeforeGoingOn = heardObject.isValid();
    });
    queue.waitUntilAllOperationsAreFinished();
    // The default center outlives this test, so the observer, which captures locals, must be
    // removed before they go out of scope.
    center.removeObserver(&owner);

    EXPECT_EQ(heardOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(heardObject, QVariant(logRow));
    EXPECT_TRUE(heardBeforeGoingOn);
}

TEST(MainThread, RunOnTheMainThreadRunsAtOncePostRunsLaterInOrder)
{
    QStringList ran;
    MainThread::post([&] { ran << "posted 1"; });
    MainThread::run([&] { ran << "run"; });
    MainThread::post([&] { ran << "posted 2"; });
    // Only the direct run has happened so far; both posts wait for the event loop.
    EXPECT_EQ(ran, QStringList({"run"}));

    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList({"run", "posted 1", "posted 2"}));
}

TEST(OperationQueue, SerialQueueRunsOneOperationAtATimeInOrder)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::vector<int> order;
    std::atomic<int> active = 0;
    std::atomic<int> peak = 0;
    for (int index = 0; index < 20; ++index) {
        queue.addOperation([&, index] {
            peak = std::max(peak.load(), ++active);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The vector has no lock, which holds only because one operation runs at a time.
            order.push_back(index);
            --active;
        });
    }
    queue.waitUntilAllOperationsAreFinished();

    std::vector<int> expected(20);
    for (int index = 0; index < 20; ++index)
        expected[index] = index;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(peak, 1);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, RunsAtMostTheMaximumAtOnce)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(3);
    std::latch threeStarted(3);
    std::counting_semaphore<12> gate(0);
    std::atomic<int> started = 0;
    for (int index = 0; index < 6; ++index) {
        queue.addOperation([&] {
            if (++started <= 3)
                threeStarted.count_down();
            gate.acquire();
        });
    }
    threeStarted.wait();
    // Gives a fourth operation time to start if the limit were not kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(started, 3);
    // The count covers the three blocked running operations and the three still waiting.
    EXPECT_EQ(queue.operationCount(), 6);

    gate.release(6);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(started, 6);
}

TEST(OperationQueue, CancelDropsOnlyOperationsNotYetStarted)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::binary_semaphore firstStarted(0), releaseFirst(0);
    std::mutex ranMutex;
    QStringList ran;
    queue.addOperation([&] {
        firstStarted.release();
        releaseFirst.acquire();
        const std::lock_guard lock(ranMutex);
        ran << "first";
    });
    for (int index = 0; index < 5; ++index)
        queue.addOperation([&] {
            const std::lock_guard lock(ranMutex);
            ran << "later";
        });
    firstStarted.acquire();

    queue.cancelAllOperations();
    // Only the running first operation is left; cancel does not stop it.
    EXPECT_EQ(queue.operationCount(), 1);
    releaseFirst.release();
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(ran, QStringList({"first"}));
    // The queue still accepts and runs work after a cancel.
    queue.addOperation([&] {
        const std::lock_guard lock(ranMutex);
        ran << "after cancel";
    });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, QStringList({"first", "after cancel"}));
}

} // namespace
