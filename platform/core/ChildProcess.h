#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Runs other programs.
class ChildProcess {
public:
    // Runs the program with the arguments, its standard input empty and its
    // standard error discarded, and waits for it to end. Gives what it wrote
    // to standard output, whatever its exit status; nothing when it cannot be
    // started, or is stopped because it ran longer than the timeout.
    static std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                                         int timeoutMilliseconds = 30000);
};

} // namespace platform
