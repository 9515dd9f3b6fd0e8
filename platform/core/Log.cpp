/*
 * Writes each message to standard error as one UTF-8 line under a shared mutex.
 */
#include "platform/core/Log.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace platform {

void log(const QString& message)
{
    static QMutex mutex;
    // Encoded before the lock is taken.
    const QByteArray line = message.toUtf8() + '\n';
    const QMutexLocker locker(&mutex);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace platform
