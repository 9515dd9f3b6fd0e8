/*
 * Runs a throwaway MariaDB or PostgreSQL server for tests that run as root. of() makes at most one
 * per database type and keeps it in a static map until exit. create() makes a temporary folder,
 * picks a free loopback port and a random password, then the type's setup initialises a data
 * folder, launches the server as a child process that dies with this one, and waits until the test
 * user can log in. stop() and start() end and relaunch the server on the same folder, port and
 * password; the destructor stops it and removes the folder.
 */
#include "PrivateServer.h"

#include "TempDir.h"

#include "datakit/RVDataModeller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <map>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quor::test {

namespace {

const QString mysql = QStringLiteral("MySQL");
const QString postgresql = QStringLiteral("PostgreSQL");
const QString host = QStringLiteral("127.0.0.1");
const QString user = QStringLiteral("quor_test");
// The limit for each wait for a server to start or to stop, in seconds.
constexpr int startSeconds = 60;

// A port of 127.0.0.1 that nothing listens on now.
int freePort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return 0;
    // The port is left 0, so bind lets the kernel choose one, which getsockname then reads back;
    // any failure gives 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

QString randomPassword()
{
    // 64 random bits as 16 hex digits padded with zeros, so 0xff gives
    // "quor-private-00000000000000ff"; only letters, digits and hyphens, so it can go inside the
    // quoted SQL texts below as it is.
    return QStringLiteral("quor-private-%1")
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

// Runs a program to its end; false with what it wrote in *problem when it
// failed.
bool run(const QString& program, const QStringList& arguments, QString* problem)
{
    QProcess process;
    // Merged so the problem text carries both what the program printed and its errors.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program still running after two minutes counts as failed.
    const bool ended = process.waitForFinished(120000);
    if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    *problem = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()));
    return false;
}

// Prefers pg_config's folder when it holds initdb; otherwise the highest numbered folder under
// /usr/lib/postgresql, or an empty text when there is none.
QString postgresBinaries()
{
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (config.waitForFinished(10000)) {
        const QString folder = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
        if (QFile::exists(folder + QStringLiteral("/initdb")))
            return folder;
    }
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted as numbers, so "16" comes after "9", which a sort as text would reverse.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return versions.isEmpty() ? QString() : QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
}

bool chownToPostgres(const QString& path, QString* problem)
{
    return run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), path},
               problem);
}

// Starts the program as a child that dies with this process, its output
// into the log, as the user `runAs` (none: as this process). 0 when it did
// not start.
pid_t startChild(const QString& program, const QStringList& arguments, const QString& log,
                 const QString& runAs)
{
    // Everything the child needs is built before fork; argv points into `texts`, which must
    // outlive execv.
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts{path};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    // The account is looked up before fork; an unknown name starts nothing and gives 0.
    const passwd* account = runAs.isEmpty() ? nullptr : getpwnam(runAs.toLocal8Bit().constData());
    if (!runAs.isEmpty() && !account)
        return 0;
    const uid_t uid = account ? account->pw_uid : 0;
    const gid_t gid = account ? account->pw_gid : 0;
    // Appending keeps every run's output in one log across restarts; the dup2 copies in the child
    // do not carry O_CLOEXEC, so the log stays open in the server as its output and error.
    const int output =
        open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (output < 0)
        return 0;
    if (account && fchown(output, uid, gid) != 0) {
        close(output);
        return 0;
    }
    // Taken before fork so the child can tell whether this process already ended before the death
    // signal was set.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec from here on.
        if (account && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        // After the change of user, which would clear it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died first, no signal would come and the server would outlive the test
        // run.
        if (getppid() != parent)
            _exit(126);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output);
    // A failed fork returns -1, reported as 0 like any other failure to start.
    return child > 0 ? child : 0;
}

// Waits up to `seconds` for the child to end; true when it has.
bool reaped(pid_t child, int seconds)
{
    // Polls every 20 ms without blocking so the wait can end at the limit; a successful waitpid
    // also reaps the child.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

// One server per type: operator[] leaves an empty entry on a first lookup, so a failed creation is
// tried again on the next call, and the half-made server's destructor stops it and removes its
// folder.
PrivateServer* PrivateServer::of(const QString& databaseType, QString* problem)
{
    // Destroyed at exit, which stops the servers and removes their folders.
    static std::map<QString, std::unique_ptr<PrivateServer>> servers;
    std::unique_ptr<PrivateServer>& server = servers[databaseType];
    if (server)
        return server.get();
    // Unknown types are refused before any folder or process is made.
    if (databaseType != mysql && databaseType != postgresql) {
        *problem = QStringLiteral("no private server for %1").arg(databaseType);
        return nullptr;
    }
    std::unique_ptr<PrivateServer> made(new PrivateServer(databaseType));
    if (!made->create(problem))
        return nullptr;
    server = std::move(made);
    return server.get();
}

PrivateServer::PrivateServer(const QString& databaseType) : databaseType_(databaseType) {}

PrivateServer::~PrivateServer()
{
    if (isRunning())
        stop();
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

bool PrivateServer::create(QString* problem)
{
    // Root is needed for the chown and runuser calls and to run mariadbd with --user=root.
    if (geteuid() != 0) {
        *problem = QStringLiteral("a private %1 server needs root").arg(databaseType_);
        return false;
    }
    // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the path it made.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/quor-private-XXXXXX"));
    if (!mkdtemp(pattern.data())) {
        *problem = QStringLiteral("no folder for a private server");
        return false;
    }
    folder_ = QFile::decodeName(pattern);
    // Other users (postgres) reach their own folders inside it.
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                       QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // A port of 0 means freePort failed, checked before anything is set up.
    parameters_ = {host, freePort(), user, randomPassword()};
    if (parameters_.port == 0) {
        *problem = QStringLiteral("no free port for a private server");
        return false;
    }
    return databaseType_ == mysql ? createMariaDB(problem) : createPostgreSQL(problem);
}

// 1. A new data folder whose root logs in only through the socket file.
// 2. The server, then its user with every right, as scripts/test-servers
//    makes them.
bool PrivateServer::createMariaDB(QString* problem)
{
    // Socket authentication lets the mariadb client below log in as root through the socket file
    // with no password, while this process runs as root.
    if (!run(QStringLiteral("mariadb-install-db"),
             {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
              QStringLiteral("--datadir=") + folder_ + "/data",
              QStringLiteral("--auth-root-authentication-method=socket"), QStringLiteral("--skip-test-db")},
             problem) ||
        !launch(problem))
        return false;
    const QStringList asRoot{QStringLiteral("--no-defaults"), QStringLiteral("-uroot"),
                             QStringLiteral("--socket=") + folder_ + "/mariadb.sock", QStringLiteral("-e")};
    QElapsedTimer clock;
    clock.start();
    // Retries every 200 ms until the server answers; on timeout *problem holds the client's last
    // failure.
    while (!run(QStringLiteral("mariadb"), asRoot + QStringList{QStringLiteral("SELECT 1")}, problem)) {
        if (clock.elapsed() > startSeconds * 1000)
            return false;
        QThread::msleep(200);
    }
    // The host pattern '%' lets the user log in from any host, including over TCP from 127.0.0.1.
    const QString login = QStringLiteral("'%1'@'%'").arg(user);
    return run(QStringLiteral("mariadb"),
               asRoot + QStringList{QStringLiteral(
                                        "CREATE USER %1 IDENTIFIED BY '%2'; GRANT ALL PRIVILEGES ON *.* "
                                        "TO %1 WITH GRANT OPTION; FLUSH PRIVILEGES;")
                                        .arg(login, parameters_.password)},
               problem) &&
           waitUntilAccepting(user, parameters_.password, problem);
}

// 1. A new cluster whose superuser postgres logs in with a password.
// 2. The server, then its user, who may make databases and roles, as
//    scripts/test-servers makes it.
bool PrivateServer::createPostgreSQL(QString* problem)
{
    const QString binaries = postgresBinaries();
    if (binaries.isEmpty()) {
        *problem = QStringLiteral("the PostgreSQL server programs are not installed");
        return false;
    }
    // The superuser's password, which initdb reads from the password file; the file and the data
    // and socket folders belong to postgres because initdb and the server run as that user.
    postgresPassword_ = randomPassword();
    const QString passwordFile = folder_ + QStringLiteral("/pgpass");
    QFile file(passwordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(postgresPassword_.toUtf8() + '\n') < 0) {
        *problem = QStringLiteral("no password file for a private server");
        return false;
    }
    file.close();
    if (!QDir().mkpath(folder_ + QStringLiteral("/data")) ||
        !QDir().mkpath(folder_ + QStringLiteral("/socket")) ||
        !chownToPostgres(folder_ + QStringLiteral("/data"), problem) ||
        !chownToPostgres(folder_ + QStringLiteral("/socket"), problem) ||
        !chownToPostgres(passwordFile, problem) ||
        !run(QStringLiteral("runuser"),
             {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
              binaries + QStringLiteral("/initdb"), QStringLiteral("-D"), folder_ + QStringLiteral("/data"),
              QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--auth=scram-sha-256"),
              QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             problem) ||
        !launch(problem) || !waitUntilAccepting(QStringLiteral("postgres"), postgresPassword_, problem))
        return false;
    // Logs in as the superuser over TCP with its password to create the test user.
    const std::shared_ptr<RVDataModeller> superuser =
        RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            postgresql, host, QString(), QStringLiteral("postgres"), postgresPassword_,
            QString::number(parameters_.port), QString(), problem);
    // Waits again so the caller gets a server the test user can already log into.
    return superuser &&
           superuser->execute(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE PASSWORD '%2'")
                                  .arg(user, parameters_.password),
                              problem) &&
           waitUntilAccepting(user, parameters_.password, problem);
}

bool PrivateServer::launch(QString* problem)
{
    const QString port = QString::number(parameters_.port);
    // MariaDB runs as this process; PostgreSQL runs as postgres, since it will not run as root.
    if (databaseType_ == mysql)
        pid_ = startChild(
            QStandardPaths::findExecutable(QStringLiteral("mariadbd"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}),
            {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
             QStringLiteral("--datadir=") + folder_ + "/data", QStringLiteral("--bind-address=") + host,
             QStringLiteral("--port=") + port, QStringLiteral("--socket=") + folder_ + "/mariadb.sock",
             QStringLiteral("--pid-file=") + folder_ + "/mariadb.pid", QStringLiteral("--skip-name-resolve"),
             QStringLiteral("--innodb-buffer-pool-size=64M"),
             QStringLiteral("--character-set-server=utf8mb4"),
             QStringLiteral("--collation-server=utf8mb4_general_ci")},
            folder_ + QStringLiteral("/server.log"), QString());
    else
        pid_ = startChild(postgresBinaries() + QStringLiteral("/postgres"),
                          {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-c"),
                           QStringLiteral("listen_addresses=") + host, QStringLiteral("-p"), port,
                           QStringLiteral("-k"), folder_ + QStringLiteral("/socket"), QStringLiteral("-c"),
                           QStringLiteral("fsync=off")},
                          folder_ + QStringLiteral("/server.log"), QStringLiteral("postgres"));
    if (pid_ == 0)
        *problem = QStringLiteral("the private %1 server did not start").arg(databaseType_);
    return pid_ != 0;
}

// Tries a login every 100 ms; it gives up after startSeconds or as soon as the server process has
// exited, and the problem then carries the login's refusal and the server log.
bool PrivateServer::waitUntilAccepting(const QString& login, const QString& password, QString* problem) const
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QString refusal;
        if (RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
                databaseType_, host, QString(), login, password, QString::number(parameters_.port), QString(),
                &refusal))
            return true;
        if (clock.elapsed() > startSeconds * 1000 || waitpid(pid_, nullptr, WNOHANG) == pid_) {
            *problem =
                QStringLiteral("the private %1 server does not accept logins: %2\n%3")
                    .arg(databaseType_, refusal,
                         QString::fromLocal8Bit(TempDir::read(folder_ + QStringLiteral("/server.log"))));
            return false;
        }
        QThread::msleep(100);
    }
}

// A second wait follows SIGKILL; the result is false whenever the first signal did not end the
// server, yet pid_ is cleared either way.
bool PrivateServer::stop(QString* problem)
{
    if (!isRunning())
        return true;
    // PostgreSQL's SIGINT is its fast shutdown; SIGTERM would wait for
    // every session to end.
    kill(static_cast<pid_t>(pid_), databaseType_ == mysql ? SIGTERM : SIGINT);
    const bool ended = reaped(static_cast<pid_t>(pid_), startSeconds);
    if (!ended) {
        kill(static_cast<pid_t>(pid_), SIGKILL);
        reaped(static_cast<pid_t>(pid_), startSeconds);
        if (problem)
            *problem = QStringLiteral("the private %1 server did not stop").arg(databaseType_);
    }
    pid_ = 0;
    return ended;
}

bool PrivateServer::start(QString* problem)
{
    // Lets callers pass a null problem, since launch and waitUntilAccepting write through the
    // pointer without checking it.
    QString ignored;
    QString* reason = problem ? problem : &ignored;
    if (isRunning())
        return true;
    // Relaunches on the same folder, port and password, and waits for the test user's login.
    return launch(reason) && waitUntilAccepting(parameters_.user, parameters_.password, reason);
}

} // namespace quor::test
