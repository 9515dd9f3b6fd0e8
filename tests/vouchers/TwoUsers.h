#pragma once

#include "support/InterceptedDriver.h"

#include "platform/core/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

// Two users at once, each working on a thread of its own with connections of
// its own: the first user's work stops at its first statement that `stopsAt`
// names, holding whatever it locked until then, and goes on once the second
// user's work has begun (sent its first statement). Whatever the back end
// lets the second one do meanwhile, it does; the main thread delivers the
// notifications of both.
class TwoUsers {
public:
    using Work = std::function<void()>;

    TwoUsers(const QString& databaseType, std::function<bool(const QString& sql)> stopsAt)
        : stopsAt_(std::move(stopsAt)),
          driver_(databaseType, [this](RVDatabase&, const quor::test::InterceptedDriver::Event& event) {
              onStatement(event);
              return std::optional<QString>();
          })
    {
    }

    // Runs both to their end. `whileHeld` runs on the main thread after the
    // second has begun, while the first still stops.
    void run(const Work& first, const Work& second, const Work& whileHeld = {})
    {
        std::atomic<int> finished{0};
        std::thread firstUser([&] {
            first_ = std::this_thread::get_id();
            first();
            ++finished;
        });
        std::future<void> stopped = stopped_.get_future();
        platform::MainThread::processUntil([&] { return isReady(stopped) || finished == 1; });
        EXPECT_TRUE(isReady(stopped)) << "the first user never reached the statement it stops at";
        std::future<void> begun = begun_.get_future();
        std::thread secondUser([&] {
            second_ = std::this_thread::get_id();
            second();
            ++finished;
        });
        platform::MainThread::processUntil([&] { return isReady(begun) || finished == 2; });
        if (whileHeld)
            whileHeld();
        release_.set_value();
        platform::MainThread::processUntil([&] { return finished == 2; });
        firstUser.join();
        secondUser.join();
    }

private:
    static bool isReady(std::future<void>& future)
    {
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    void onStatement(const quor::test::InterceptedDriver::Event& event)
    {
        if (event.kind != quor::test::InterceptedDriver::Event::Statement)
            return;
        const std::thread::id thread = std::this_thread::get_id();
        if (thread == first_ && stopsAt_(event.text) && !hasStopped_.exchange(true)) {
            stopped_.set_value();
            release_.get_future().wait();
        } else if (thread == second_ && !hasBegun_.exchange(true)) {
            begun_.set_value();
        }
    }

    std::function<bool(const QString&)> stopsAt_;
    std::atomic<std::thread::id> first_{};
    std::atomic<std::thread::id> second_{};
    std::atomic<bool> hasStopped_{false};
    std::atomic<bool> hasBegun_{false};
    std::promise<void> stopped_;
    std::promise<void> begun_;
    std::promise<void> release_;
    quor::test::InterceptedDriver driver_;
};
