/*
 * Runs queued std::function operations on a QThreadPool in the order they were added, with at most
 * maxCount_ running at once. addOperation and setMaxConcurrentOperationCount change state under
 * mutex_ and then call startWorkers, which starts pool tasks up to the limit. Each task runs
 * work(), taking operations until the deque is empty or the limit is reached. mutex_ guards
 * waiting_, executing_, workers_ and maxCount_, and operations run with it released. finished_ is
 * signalled once nothing waits and nothing runs, which is the condition
 * waitUntilAllOperationsAreFinished waits for.
 */
#include "platform/core/OperationQueue.h"

#include "platform/core/MainThread.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace platform {

OperationQueue::OperationQueue() : maxCount_(std::max(1, QThread::idealThreadCount()))
{
    pool_.setMaxThreadCount(maxCount_);
}

OperationQueue::~OperationQueue()
{
    cancelAllOperations();
    waitUntilAllOperationsAreFinished();
    // The pool, destroyed first, waits for its workers to leave work().
}

int OperationQueue::maxConcurrentOperationCount() const
{
    const QMutexLocker locker(&mutex_);
    return maxCount_;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        const QMutexLocker locker(&mutex_);
        maxCount_ = std::max(1, count);
        // The pool's thread limit is only ever raised, never lowered. For example, with a pool of
        // 8 threads and a new count of 2 it stays 8, and work() enforces the lower count instead.
        pool_.setMaxThreadCount(std::max(maxCount_, pool_.maxThreadCount()));
    }
    startWorkers();
}

void OperationQueue::addOperation(std::function<void()> operation)
{
    {
        const QMutexLocker locker(&mutex_);
        waiting_.push_back(std::move(operation));
    }
    startWorkers();
}

int OperationQueue::operationCount() const
{
    const QMutexLocker locker(&mutex_);
    return static_cast<int>(waiting_.size()) + executing_;
}

// One worker per operation that may run now, up to the maximum; each worker
// takes operations in order until none is waiting.
void OperationQueue::startWorkers()
{
    const QMutexLocker locker(&mutex_);
    // For example, with a maximum of 4, two operations waiting and none executing, this starts two
    // workers.
    while (workers_ < maxCount_ && workers_ < static_cast<int>(waiting_.size()) + executing_) {
        ++workers_;
        pool_.start([this] { work(); });
    }
}

void OperationQueue::work()
{
    QMutexLocker locker(&mutex_);
    // A lowered limit takes effect here: a worker stops taking operations once executing_ reaches
    // maxCount_.
    while (!waiting_.empty() && executing_ < maxCount_) {
        std::function<void()> operation = std::move(waiting_.front());
        waiting_.pop_front();
        ++executing_;
        // The lock is released while the operation runs, so other workers and addOperation can
        // proceed meanwhile.
        locker.unlock();
        operation();
        locker.relock();
        --executing_;
        if (waiting_.empty() && executing_ == 0)
            finished_.wakeAll();
    }
    --workers_;
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    const auto allFinished = [this] { return waiting_.empty() && executing_ == 0; };
    // On the main thread, this polls through MainThread::processUntil instead of blocking on
    // finished_, so work handed to the main thread keeps running.
    if (MainThread::isCurrent()) {
        MainThread::processUntil([&] {
            const QMutexLocker locker(&mutex_);
            return allFinished();
        });
        return;
    }
    QMutexLocker locker(&mutex_);
    while (!allFinished())
        finished_.wait(&mutex_);
}

void OperationQueue::cancelAllOperations()
{
    const QMutexLocker locker(&mutex_);
    waiting_.clear();
    // If operations are still running, the last one to finish wakes the waiters.
    if (executing_ == 0)
        finished_.wakeAll();
}

} // namespace platform
