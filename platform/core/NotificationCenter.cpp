#include "platform/core/NotificationCenter.h"

#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace platform {

struct NotificationCenter::Observer {
    const void* owner;
    QString name;
    Handler handler;
    // Set when the observer is removed, so that a delivery under way skips it.
    std::atomic<bool> removed{false};
    QMetaObject::Connection ownerDestroyed;
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::~NotificationCenter()
{
    removeWhere([](const Observer&) { return true; });
}

void NotificationCenter::addObserver(const void* owner, const QString& name, Handler handler)
{
    add(std::make_shared<Observer>(owner, name, std::move(handler)));
}

void NotificationCenter::addObserver(const QObject* owner, const QString& name, Handler handler)
{
    auto observer = std::make_shared<Observer>(owner, name, std::move(handler));
    const void* address = owner;
    // A direct connection without context: it runs in ~QObject on whichever
    // thread destroys the owner.
    observer->ownerDestroyed =
        QObject::connect(owner, &QObject::destroyed, [this, address] { removeObserver(address); });
    add(observer);
}

void NotificationCenter::add(const std::shared_ptr<Observer>& observer)
{
    const QMutexLocker locker(&mutex_);
    observers_.push_back(observer);
}

void NotificationCenter::removeObserver(const void* owner)
{
    removeWhere([owner](const Observer& observer) { return observer.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name)
{
    removeWhere([owner, &name](const Observer& observer) {
        return observer.owner == owner && observer.name == name;
    });
}

void NotificationCenter::removeWhere(const std::function<bool(const Observer&)>& matches)
{
    std::vector<std::shared_ptr<Observer>> removed;
    {
        const QMutexLocker locker(&mutex_);
        const auto kept = std::stable_partition(observers_.begin(), observers_.end(),
                                                [&](const auto& observer) { return !matches(*observer); });
        removed.assign(kept, observers_.end());
        observers_.erase(kept, observers_.end());
        for (const auto& observer : removed)
            observer->removed = true;
    }
    for (const auto& observer : removed)
        QObject::disconnect(observer->ownerDestroyed);
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariant& userInfo)
{
    // 1. Take the observers of the name as they stand now.
    std::vector<std::shared_ptr<Observer>> listeners;
    {
        const QMutexLocker locker(&mutex_);
        for (const auto& observer : observers_) {
            if (observer->name == name)
                listeners.push_back(observer);
        }
    }
    // 2. Call them without the lock, so that handlers may add, remove and post;
    //    the shared handles keep a removed observer's handler alive meanwhile.
    const Notification notification{name, object, userInfo};
    for (const auto& observer : listeners) {
        if (!observer->removed)
            observer->handler(notification);
    }
}

} // namespace platform
