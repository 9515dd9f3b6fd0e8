#include "OrdinaryUser.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace quor::test {

namespace {

constexpr uid_t fallbackNobody = 65534;

// The environment of the child: this one, with its temporary folder, and
// without this user's session bus (nobody may not speak on it).
QByteArrayList childEnvironment(const QString& temporaryFolder)
{
    QByteArrayList variables;
    for (char** variable = environ; *variable; ++variable) {
        const QByteArray text(*variable);
        if (!text.startsWith("TMPDIR=") && !text.startsWith("DBUS_SESSION_BUS_ADDRESS="))
            variables.append(text);
    }
    variables.append("TMPDIR=" + QFile::encodeName(temporaryFolder));
    return variables;
}

std::vector<char*> pointers(QByteArrayList& texts)
{
    std::vector<char*> list;
    for (QByteArray& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Everything the child writes on its standard output and error, until it ends.
QByteArray readAll(int descriptor)
{
    QByteArray output;
    char buffer[4096];
    for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            output.append(buffer, got);
        else if (errno != EINTR)
            break;
    }
    return output;
}

// Runs this binary again with `arguments` as `user` and `group`; its exit
// status (or -1 when it did not exit) and everything it printed.
std::pair<int, QByteArray> runAs(uid_t user, gid_t group, QByteArrayList arguments,
                                 QByteArrayList environment)
{
    // Everything the child needs is made before it is forked: between fork
    // and exec it only calls the system.
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    const int binary = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    int output[2];
    if (binary < 0 || pipe2(output, O_CLOEXEC) != 0)
        return {-1, "the test binary cannot be run again: " + QByteArray(strerror(errno))};
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped = dup2(output[1], STDOUT_FILENO) >= 0 && dup2(output[1], STDERR_FILENO) >= 0 &&
                             setgroups(0, nullptr) == 0 && setgid(group) == 0 && setuid(user) == 0;
        if (dropped)
            fexecve(binary, argv.data(), envp.data());
        static const char failed[] = "the child could not become an ordinary user or run\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, failed, sizeof failed - 1);
        _exit(127);
    }
    close(output[1]);
    close(binary);
    const QByteArray printed = child > 0 ? readAll(output[0]) : QByteArray("fork failed");
    close(output[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {-1, printed};
    return {WEXITSTATUS(status), printed};
}

} // namespace

bool handedToOrdinaryUser()
{
    if (geteuid() != 0)
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QByteArray name = QByteArray(test->test_suite_name()) + '.' + test->name();
    const passwd* nobody = getpwnam("nobody");
    const uid_t user = nobody ? nobody->pw_uid : fallbackNobody;
    const gid_t group = nobody ? nobody->pw_gid : fallbackNobody;
    // The child's own temporary folder; removed by root, however the child left it.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quor-user-XXXXXX"));
    if (!folder.isValid() || chown(QFile::encodeName(folder.path()).constData(), user, group) != 0) {
        ADD_FAILURE() << "no folder for the ordinary user in " << QDir::tempPath().toStdString();
        return true;
    }
    const auto [status, printed] =
        runAs(user, group, {"quor-test-as-nobody", "--gtest_filter=" + name, "--gtest_color=no"},
              childEnvironment(folder.path()));
    EXPECT_EQ(status, 0) << name.toStdString() << " as the user nobody:\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains("[  PASSED  ] 1 test.")) << name.toStdString() << " did not run as nobody:\n"
                                                          << printed.toStdString();
    return true;
}

} // namespace quor::test
