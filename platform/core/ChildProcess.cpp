/*
 * Runs another program to completion through QProcess and hands back its standard output, logging
 * and giving nothing when the program cannot start or overruns the timeout.
 */
#include "platform/core/ChildProcess.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"

#include <QProcess>

namespace platform {

std::optional<QByteArray> ChildProcess::run(const QString& program, const QStringList& arguments,
                                            int timeoutMilliseconds)
{
    QProcess process;
    // Input comes from the null device so a program that reads standard input sees its end at once
    // and does not wait.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMilliseconds)) {
        log(format("%@ could not be started: %@", {program, process.errorString()}));
        return std::nullopt;
    }
    // The timeout counts separately for starting and for finishing, so a run can last up to twice
    // it.
    if (!process.waitForFinished(timeoutMilliseconds)) {
        log(format("%@ was stopped after %d ms", {program, timeoutMilliseconds}));
        process.kill();
        // After the kill, waits again (with QProcess's own default limit) so the process has ended
        // before QProcess is destroyed.
        process.waitForFinished();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace platform
