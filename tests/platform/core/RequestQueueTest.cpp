// A window's request queue: only the newest request's result is shown, the
// queue is busy from the first request until then, and nothing is shown once
// it stopped.

#include "platform/core/MainThread.h"
#include "platform/core/RequestQueue.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <semaphore>
#include <thread>

namespace {

using platform::MainThread;
using platform::RequestQueue;

// A queue whose shown results and busy changes are written down.
class WatchedQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue_.setBusyHandler([this](bool busy) { log_ << (busy ? "busy" : "idle"); });
    }

    // Queues a result computed on the queue; a held one waits for its gate.
    void request(const QString& result, std::binary_semaphore* gate = nullptr)
    {
        queue_.request(
            [result, gate] {
                if (gate)
                    gate->acquire();
                return result;
            },
            [this](const QString& shown) { log_ << "shown " + shown; });
    }

    void waitUntilIdle()
    {
        MainThread::processUntil([this] { return !queue_.isBusy(); });
    }

    RequestQueue queue_;
    QStringList log_;
};

TEST_F(WatchedQueue, OnlyTheNewestResultIsShownAndTheQueueIsBusyUntilThen)
{
    std::binary_semaphore gate(0);
    request("older", &gate);
    request("newest");
    EXPECT_TRUE(queue_.isBusy());
    EXPECT_EQ(queue_.pendingRequests(), 2);
    gate.release();
    waitUntilIdle();
    EXPECT_EQ(log_, QStringList({"busy", "shown newest", "idle"}));
    EXPECT_EQ(queue_.requestCount(), 2u);
    EXPECT_EQ(queue_.pendingRequests(), 0);
}

TEST_F(WatchedQueue, ARequestMadeWhileShowingKeepsTheQueueBusy)
{
    bool askedAgain = false;
    queue_.request([] { return QStringLiteral("first"); },
                   [&](const QString& shown) {
                       log_ << "shown " + shown;
                       if (!askedAgain) {
                           askedAgain = true;
                           request("again");
                       }
                   });
    waitUntilIdle();
    EXPECT_EQ(log_, QStringList({"busy", "shown first", "shown again", "idle"}));
}

TEST_F(WatchedQueue, ARequestMadeAtOnceIsShownAtOnceAndOutdatesTheQueuedOnes)
{
    std::binary_semaphore gate(0);
    request("queued", &gate);
    queue_.requestNow([] { return QStringLiteral("at once"); },
                      [this](const QString& shown) { log_ << "shown " + shown; });
    EXPECT_EQ(log_, QStringList({"busy", "shown at once"}));
    EXPECT_TRUE(queue_.isBusy());
    gate.release();
    waitUntilIdle();
    EXPECT_EQ(log_, QStringList({"busy", "shown at once", "idle"}));
}

TEST_F(WatchedQueue, NothingIsShownOnceTheQueueStopped)
{
    std::binary_semaphore gate(0);
    request("running", &gate);
    request("waiting");
    std::thread releaser([&gate] { gate.release(); });
    queue_.stop();
    releaser.join();
    EXPECT_EQ(log_, QStringList({"busy"}));
    EXPECT_FALSE(queue_.isBusy());
}

} // namespace
