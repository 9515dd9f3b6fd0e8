#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace quor::test {

// Points the home, configuration, data, cache and runtime folders at fresh
// folders under `root`, with a Documents folder in the home, so that a test
// process reads and writes nothing of the user's own and every run is a
// first start. Call it before the QApplication exists.
inline void pointEnvironmentAt(const QString& root)
{
    const auto set = [&](const char* name, const QString& folder) {
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    };
    set("HOME", root + "/home");
    set("XDG_CONFIG_HOME", root + "/config");
    set("XDG_DATA_HOME", root + "/data");
    set("XDG_CACHE_HOME", root + "/cache");
    set("XDG_RUNTIME_DIR", root + "/runtime");
    QFile::setPermissions(root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(root + "/home/Documents");
}

} // namespace quor::test
