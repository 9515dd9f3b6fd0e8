#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Notifications of a writing action, held back until its transaction has
// committed: the action adds them in the order they are to be heard, and
// post() delivers them on the default notification centre only after the
// commit, so that no observer hears of a change the book does not hold.
// Delivery happens on the main thread (waiting for it when posted from
// another thread); post() is called with no database lock held.
class PendingNotifications {
public:
    struct Pending {
        QString name;
        QVariant object;
    };

    void add(const QString& name, const QVariant& object);
    // The first notification added, none before any: a write adds the one of
    // its own voucher first ("VoucherSaved" or "VoucherDeleted"), so it names
    // what the write changed.
    std::optional<Pending> first() const;
    // Drops what was added (a transaction that runs again starts empty).
    void clear() { notifications_.clear(); }

    // Posts every notification in the order added and empties the list.
    void post();

private:
    QList<Pending> notifications_;
};
