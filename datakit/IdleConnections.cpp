#include "datakit/IdleConnections.h"

#include "platform/core/Log.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

namespace {

using Clock = std::chrono::steady_clock;
using Connection = std::unique_ptr<RVDatabase>;

struct Kept {
    IdleConnections::Connector connector;
    QString identity;
    Connection connection;
    Clock::time_point since;
};

// The set of one process. Kept connections are only ever closed outside the
// lock (a close may wait for the network), and every list is in the order
// the connections were kept, the longest idle first.
class Set {
public:
    static Set& instance()
    {
        // Never destroyed: a process ends with the reaper still waiting on
        // it. Its connections are closed at exit instead.
        static Set* const set = [] {
            auto* made = new Set;
            std::atexit([] { instance().closeForGood(); });
            pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                           [] { instance().forgetInherited(); });
            return made;
        }();
        return *set;
    }

    Connection takeNewest(IdleConnections::Connector connector, const QString& identity)
    {
        const std::lock_guard lock(mutex_);
        for (auto kept = kept_.rbegin(); kept != kept_.rend(); ++kept) {
            if (kept->connector != connector || kept->identity != identity)
                continue;
            Connection connection = std::move(kept->connection);
            kept_.erase(std::next(kept).base());
            return connection;
        }
        return nullptr;
    }

    // The connection back when there is room for it; else nullptr.
    Connection keep(IdleConnections::Connector connector, const QString& identity, Connection connection)
    {
        const std::lock_guard lock(mutex_);
        qsizetype kept = 0;
        for (const Kept& each : kept_)
            kept += each.connector == connector && each.identity == identity ? 1 : 0;
        if (closed_ || kept >= IdleConnections::maximumPerIdentity)
            return connection;
        kept_.push_back({connector, identity, std::move(connection), Clock::now()});
        startReaper();
        changed_.notify_all();
        return nullptr;
    }

    std::vector<Connection> takeAll()
    {
        const std::lock_guard lock(mutex_);
        return takeWhere([](const Kept&) { return true; });
    }

private:
    Set() = default;

    template <typename Condition> std::vector<Connection> takeWhere(const Condition& condition)
    {
        std::vector<Connection> taken;
        std::erase_if(kept_, [&](Kept& kept) {
            if (!condition(kept))
                return false;
            taken.push_back(std::move(kept.connection));
            return true;
        });
        return taken;
    }

    void startReaper()
    {
        if (reaperRunning_)
            return;
        try {
            std::thread([this] { reap(); }).detach();
            reaperRunning_ = true;
        } catch (const std::system_error& failure) {
            // Kept connections are then closed at exit, or by a later reaper.
            platform::log(QStringLiteral("No thread to close idle connections: %1")
                              .arg(QString::fromLocal8Bit(failure.what())));
        }
    }

    // Closes each connection once it has been idle for maximumIdle.
    void reap()
    {
        std::unique_lock lock(mutex_);
        while (!closed_) {
            const Clock::time_point idleSince = Clock::now() - IdleConnections::maximumIdle;
            std::vector<Connection> expired =
                takeWhere([&](const Kept& kept) { return kept.since <= idleSince; });
            if (!expired.empty()) {
                lock.unlock();
                expired.clear();
                lock.lock();
            } else if (kept_.empty()) {
                changed_.wait(lock);
            } else {
                changed_.wait_until(lock, kept_.front().since + IdleConnections::maximumIdle);
            }
        }
    }

    // At the exit of the process: closes every kept connection, and keeps
    // none from now on.
    void closeForGood()
    {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            changed_.notify_all();
        }
        takeAll();
    }

    // In a forked child, on the thread that forked, which holds the lock: the
    // inherited connections are the parent's sessions, so they are let go
    // without a word to the server, and the reaper did not come along.
    void forgetInherited()
    {
        for (Kept& kept : kept_)
            static_cast<void>(kept.connection.release());
        kept_.clear();
        reaperRunning_ = false;
        new (&changed_) std::condition_variable;
        mutex_.unlock();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Kept> kept_;
    bool reaperRunning_ = false;
    bool closed_ = false; // the process is exiting
};

} // namespace

std::unique_ptr<RVDatabase> IdleConnections::take(Connector connector, const QString& identity)
{
    // One found unfit is closed here and the next one tried.
    while (Connection connection = Set::instance().takeNewest(connector, identity))
        if (connection->isReusable())
            return connection;
    return nullptr;
}

void IdleConnections::keep(Connector connector, const QString& identity,
                           std::unique_ptr<RVDatabase> connection)
{
    if (connection && connection->isReusable())
        connection = Set::instance().keep(connector, identity, std::move(connection));
}

void IdleConnections::closeAll()
{
    Set::instance().takeAll();
}
