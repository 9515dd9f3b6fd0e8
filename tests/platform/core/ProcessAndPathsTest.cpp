/*
 * Checks that a child process yields its standard output only when it starts and finishes within
 * the given wait, and that the user folders are built from the home and data environment
 * variables.
 */
#include "platform/core/ChildProcess.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::ChildProcess;
using platform::Paths;

TEST(ChildProcess, GivesStandardOutputOrNothing)
{
    struct Case {
        QString program;
        QStringList arguments;
        std::optional<QByteArray> output;
    };
    // A nonzero exit status and text on standard error still give the standard output. A program
    // that runs but prints nothing gives an empty array rather than nothing.
    const Case cases[] = {
        {"/bin/sh", {"-c", "printf '1.0.3\\n'; echo noise >&2; exit 3"}, QByteArray("1.0.3\n")},
        {"/bin/sh", {"-c", "true"}, QByteArray()},
        {"/nonexistent/curl", {"-s"}, std::nullopt},
        {"/bin/sh", {"-c", "sleep 10"}, std::nullopt},
    };
    for (const Case& test : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(ChildProcess::run(test.program, test.arguments, 500), test.output) << test.arguments.join(' ').toStdString();
        // The sleeping case must be cut off at the wait, well before its ten seconds run out.
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

TEST(Paths, FoldersFollowTheUsersEnvironment)
{
    EXPECT_EQ(Paths::documentsFolder(), qEnvironmentVariable("HOME") + "/Documents");
    EXPECT_EQ(Paths::applicationDataFolder(), qEnvironmentVariable("XDG_DATA_HOME") + "/Quor");
    EXPECT_TRUE(QDir(Paths::applicationDataFolder()).exists());
}

} // namespace
