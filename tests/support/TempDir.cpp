/*
 * Makes a fresh temporary folder from a QTemporaryDir name pattern, then writes and reads whole
 * files in it.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>

namespace quor::test {

TempDir::TempDir() : dir_(QDir::tempPath() + "/quor-case-XXXXXX") {}

QString TempDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = filePath(name);
    QFile file(path);
    // A file that cannot be opened is skipped without notice, but its path is still returned.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray TempDir::read(const QString& path)
{
    QFile file(path);
    // A file that cannot be read gives an empty array, just like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace quor::test
