/*
 * Builds each key from the local creation time and a random number, recording every key in one
 * process-wide set behind a mutex so that no key is returned twice.
 */
#include "book/RecordKey.h"

#include "platform/core/Format.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>

namespace {

// The keys made during this run; a key is made once.
struct MadeKeys {
    QMutex mutex;
    QSet<QString> keys;
};

MadeKeys& madeKeys()
{
    static MadeKeys made;
    return made;
}

} // namespace

QString RecordKey::newKey()
{
    return newKey(QDateTime::currentDateTime());
}

QString RecordKey::newKey(const QDateTime& creationTime)
{
    const QString time = creationTime.toLocalTime().toString(QStringLiteral("yyyyMMdd/HH:mm:ss"));
    MadeKeys& made = madeKeys();
    const QMutexLocker locker(&made.mutex);
    for (;;) {
        // bounded() excludes its bound, so the plus one lets maximumNumber itself be drawn; a key
        // already in the set loops for a new draw.
        const quint64 number = QRandomGenerator::global()->bounded(maximumNumber + 1);
        const QString key = platform::format(QStringLiteral("%@/%015lu"), {time, number});
        if (!made.keys.contains(key)) {
            made.keys.insert(key);
            return key;
        }
    }
}
