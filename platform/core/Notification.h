#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// What an observer receives: the notification's name, its object and its user
// info. Records travel as QVariant::fromValue(record).
struct Notification {
    QString name;
    QVariant object;
    QVariant userInfo;
};

} // namespace platform
