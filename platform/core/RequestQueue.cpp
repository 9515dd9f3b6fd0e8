#include "platform/core/RequestQueue.h"

namespace platform {

RequestQueue::RequestQueue()
{
    operations_.setMaxConcurrentOperationCount(1);
}

RequestQueue::~RequestQueue()
{
    stop();
}

quint64 RequestQueue::begin()
{
    ++pending_;
    setBusy(true);
    return ++newest_;
}

// The queue goes idle only after the newest result was shown, so a request
// made while showing keeps it busy without a gap.
void RequestQueue::finish(quint64 number, const std::function<void()>& show)
{
    --pending_;
    if (number == newest_)
        show();
    if (pending_ == 0)
        setBusy(false);
}

void RequestQueue::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busyHandler_)
        busyHandler_(busy);
}

void RequestQueue::stop()
{
    *alive_ = false;
    operations_.cancelAllOperations();
    operations_.waitUntilAllOperationsAreFinished();
    pending_ = 0;
    busy_ = false;
}

} // namespace platform
