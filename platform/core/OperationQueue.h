#pragma once

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <deque>
#include <functional>

namespace platform {

// Runs operations on background threads, at most maxConcurrentOperationCount
// at a time, starting them in the order they were added; a count of 1 makes a
// serial queue. Operations take what they need by value: they must not read
// widgets or rows that the main thread changes.
class OperationQueue {
public:
    // A queue that runs as many operations at once as the machine has cores.
    OperationQueue();
    // Cancels what has not started and waits for what has.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    void addOperation(std::function<void()> operation);
    // Operations added and not yet finished.
    int operationCount() const;
    // Returns when every operation added so far has finished or been cancelled.
    // On the main thread, work that the operations hand to it runs meanwhile.
    void waitUntilAllOperationsAreFinished();
    // Drops the operations that have not started; running ones run to the end.
    void cancelAllOperations();

private:
    void startWorkers();
    void work();

    mutable QMutex mutex_;
    QWaitCondition finished_;
    std::deque<std::function<void()>> waiting_;   // added, not yet started
    int executing_ = 0;                            // operations running now
    int workers_ = 0;                              // pool tasks taking operations
    int maxCount_;
    QThreadPool pool_;
};

} // namespace platform
