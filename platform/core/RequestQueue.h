#pragma once

#include "platform/core/MainThread.h"
#include "platform/core/OperationQueue.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

namespace platform {

// A window's serial queue of requests for a result (a search, a report's
// figures). Each request computes on the queue's background thread, one after
// another in the order asked for, and hands its result to the main thread,
// where only the result of the newest request is shown: a result older than
// the newest request is dropped, and so is every result once the queue has
// stopped. A request made at once computes and shows on the main thread, as
// the newest request.
//
// The queue is busy from the first request until the newest request's result
// has been shown; the window runs its progress indicator meanwhile (the busy
// handler). Showing may ask for a new request, which keeps the queue busy.
//
// Main thread only, but for the computations, which follow OperationQueue's
// rules: they work with copies taken when the request was made.
class RequestQueue {
public:
    RequestQueue();
    // Stops.
    ~RequestQueue();
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // Called with true when the queue becomes busy, with false when it
    // becomes idle again; never by stop().
    void setBusyHandler(std::function<void(bool busy)> handler) { busyHandler_ = std::move(handler); }

    // Queues `compute` (returning the result, on the queue's thread); `show`
    // gets the result on the main thread when it answers the newest request.
    template <typename Compute, typename Show>
    void request(Compute compute, Show show)
    {
        const quint64 number = begin();
        const std::shared_ptr<bool> alive = alive_;
        operations_.addOperation([this, alive, number, compute = std::move(compute), show = std::move(show)] {
            const auto result = compute();
            MainThread::run([&] {
                if (*alive)
                    finish(number, [&] { show(result); });
            });
        });
    }

    // Computes and shows on the main thread before returning; results of
    // earlier requests that arrive later are dropped.
    template <typename Compute, typename Show>
    void requestNow(Compute compute, Show show)
    {
        const quint64 number = begin();
        const auto result = compute();
        if (*alive_)
            finish(number, [&] { show(result); });
    }

    bool isBusy() const { return busy_; }
    // Requests whose result has not been shown or dropped yet.
    int pendingRequests() const { return pending_; }
    // Requests made since the queue was made.
    quint64 requestCount() const { return newest_; }

    // Drops the requests that have not started and waits for those under
    // way; no result is shown from then on.
    void stop();

private:
    quint64 begin();
    void finish(quint64 number, const std::function<void()>& show);
    void setBusy(bool busy);

    OperationQueue operations_;
    std::function<void(bool)> busyHandler_;
    quint64 newest_ = 0;
    int pending_ = 0;
    bool busy_ = false;
    // Shared with the queued requests: false once the queue stopped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform
