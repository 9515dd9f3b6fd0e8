#pragma once

#include "platform/core/Notification.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Delivers named notifications to the observers registered for the name,
// synchronously on the posting thread, in the order the observers were added.
//
// An observer's owner is any address that identifies who registered it (a
// window controller's `this`); the owner removes its observers before it goes
// away. An owner that is a QObject has its observers removed automatically
// when it is destroyed, as a safety net: handlers still run until then, so an
// owner whose handlers use members of a derived class removes them itself.
//
// Handlers may post, add and remove observers. An observer removed while a
// notification is being delivered (by a handler, or by another thread) is not
// called for it if its turn has not come; one added during delivery first
// hears the next post. Background work posts through MainThread::run so that
// windows hear it on the main thread.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();
    NotificationCenter() = default;
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    void addObserver(const void* owner, const QString& name, Handler handler);
    void addObserver(const QObject* owner, const QString& name, Handler handler);
    // Removes all of the owner's observers, or those of one name.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const QString& name);

    void post(const QString& name, const QVariant& object = {}, const QVariant& userInfo = {});

private:
    struct Observer;

    void add(const std::shared_ptr<Observer>& observer);
    void removeWhere(const std::function<bool(const Observer&)>& matches);

    QMutex mutex_;
    std::vector<std::shared_ptr<Observer>> observers_;   // in registration order
};

} // namespace platform
