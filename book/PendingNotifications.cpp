/*
 * Queues name-and-object pairs until post() hands them, in the order added, to the default centre
 * on the main thread.
 */
#include "book/PendingNotifications.h"

#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"

#include <utility>

void PendingNotifications::add(const QString& name, const QVariant& object)
{
    notifications_.append({name, object});
}

std::optional<PendingNotifications::Pending> PendingNotifications::first() const
{
    if (notifications_.isEmpty())
        return std::nullopt;
    return notifications_.first();
}

void PendingNotifications::post()
{
    // Emptying the list first means an add() made during delivery lands in a fresh list, not this
    // one.
    const QList<Pending> notifications = std::exchange(notifications_, {});
    platform::MainThread::run([&notifications] {
        for (const Pending& notification : notifications)
            platform::NotificationCenter::defaultCenter().post(notification.name, notification.object);
    });
}
