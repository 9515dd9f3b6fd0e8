// The update check: what a reply of the version script means, and the whole
// check through the menu item against a small web server on 127.0.0.1.

#include "FreshProfile.h"

#include "app/UpdateCheck.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

using platform::Alert;
using AlertResponder = platform::TestResponder<Alert>;
using WorkspaceResponder = platform::TestResponder<platform::Workspace>;

TEST(UpdateCheckReply, NamesAVersionOnlyWhenItIsNumbersSeparatedByPoints)
{
    // A reply names a version only as one line of digits and points. A final "\n" or "\r\n" is
    // dropped, but a blank second line, a leading letter, an empty part between points or a final
    // point each reject it.
    const struct {
        QByteArray reply;
        std::optional<QString> version;
    } cases[] = {
        {"1.2.3\n", "1.2.3"},
        {"1.2.3\r\n", "1.2.3"},
        {"1.2.3", "1.2.3"}, // no line end: the last digit stays
        {"10", "10"},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"1.2.3\n\n", std::nullopt},
        {"v1.2", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.", std::nullopt},
        {"<html><body>Not here</body></html>\n", std::nullopt},
    };
    for (const auto& each : cases)
        EXPECT_EQ(UpdateCheck::versionOfReply(each.reply), each.version) << each.reply.toStdString();
}

TEST(UpdateCheckReply, ComparesVersionsNumberByNumber)
{
    // order is the sign the comparison must give: 1 when a is newer, -1 when older, 0 when equal.
    // A missing part counts as zero ("1.0" equals "1.0.0"), leading zeros are ignored, and numbers
    // too long for 64 bits still compare by value.
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1.0.0", "1.0.0", 0}, {"1.0", "1.0.0", 0},   {"1.10", "1.9", 1},
        {"2", "1.99.99", 1},   {"1.0.1", "1.0", 1},   {"0.9.9", "1.0.0", -1},
        {"01.2", "1.2", 0},    {"123456789012345678901", "123456789012345678900", 1},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(UpdateCheck::compareVersions(each.a, each.b), each.order) << each.a << " " << each.b;
        // Swapping the arguments must flip the sign, so each case is checked both ways round.
        EXPECT_EQ(UpdateCheck::compareVersions(each.b, each.a), -each.order) << each.b << " " << each.a;
    }
}

TEST(UpdateCheckReply, HandsTheAddressToCurlAsAnArgumentAfterItsLimits)
{
    // The address, semicolon and shell words included, must arrive as one argument after --url. It
    // follows the silent and fail flags, the http/https protocol limit and the time limit in
    // seconds: 1500 milliseconds becomes "1.500".
    EXPECT_EQ(UpdateCheck::curlArguments(QStringLiteral("https://a.example/v;rm -rf ~"), 1500),
              (QStringList{"-s", "-f", "--proto", "=http,https", "--max-time", "1.500", "--url",
                           "https://a.example/v;rm -rf ~"}));
}

// A web server that answers every request with one prepared response, or
// never answers at all.
class VersionServer : public QTcpServer {
public:
    // With no response, connections are accepted and read but never answered, so the client can
    // only stop at its own time limit.
    explicit VersionServer(std::optional<QByteArray> response) : response_(std::move(response))
    {
        // No port is given, so the system picks a free one, which url() reads back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every connection that has arrived, counting each one as a request.
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++requests;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes may arrive in pieces, so the request is gathered until the blank line
                    // that ends the HTTP headers. Only then is the response written and the
                    // connection closed.
                    request_ += socket->readAll();
                    if (response_ && request_.contains("\r\n\r\n")) {
                        socket->write(*response_);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/version").arg(serverPort()); }

    // The number of accepted connections. One test expects it to stay at 1 after a second trigger.
    int requests = 0;

private:
    std::optional<QByteArray> response_;
    QByteArray request_;
};

QByteArray httpResponse(const QByteArray& status, const QByteArray& body)
{
    // Content-Length comes from the body, so an empty body gives 0. Connection: close tells the
    // client that the reply ends with the connection.
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

// A port on 127.0.0.1 where nothing listens.
QString refusingURL()
{
    // Binding gets a port the system treats as free, and closing it again leaves nothing listening
    // there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/version").arg(port);
}

// Expected alerts are compared whole, so any change in wording, line ends or buttons fails the
// tests.
const Alert::Shown noNewerVersion{"There are no newer versions available.",
                                  "You are running the latest version of Quor.\n", {"OK"}, "", false};
const Alert::Shown checkFailed{"The check for updates could not be made.",
                               "The newest version of Quor could not be read. Please check the connection to the "
                               "internet and try again later.",
                               {"OK"}, "", false};

Alert::Shown updateAvailable(const QString& version)
{
    // The version sits between line ends exactly as the reply named it, without the reply's own
    // line end.
    return {"An update for Quor is available.",
            "\nThere is a newer version available (version " + version
                + ").\nClick OK to go to the Quor download site.\n",
            {"OK", "Cancel"}, "", false};
}

// Each test gets a fresh profile and a new Launcher. The two download page settings get distinct
// addresses, so a test can tell which one was opened.
class UpdateCheckThroughTheMenu : public FreshProfile {
protected:
    void SetUp() override
    {
        FreshProfile::SetUp();
        Launcher::initialize();
        launcher_ = std::make_unique<Launcher>();
        settings().setObject(QStringLiteral("https://quor.example/store"), SettingKeys::sandboxedDownloadPageURL);
        settings().setObject(QStringLiteral("https://quor.example/other"), SettingKeys::downloadPageURL);
        // Lowered to 1000 milliseconds so the silent-server test ends quickly; TearDown puts back
        // 15000.
        UpdateCheck::setTimeLimit(1000);
    }

    void TearDown() override
    {
        // The launcher is destroyed before FreshProfile::TearDown runs, the reverse of the order
        // in SetUp.
        launcher_.reset();
        UpdateCheck::setTimeLimit(15000);
        FreshProfile::TearDown();
    }

    // Chooses Check for Updates… against `url` and waits for the answer.
    void checkAgainst(const QString& url)
    {
        // Setting this before the trigger is what points the check at the given server.
        settings().setObject(url, SettingKeys::versionScriptURL);
        platform::ApplicationMenus::instance().action(QStringLiteral("actionCheckForUpdates"))->trigger();
        // trigger returns before the check ends, so the test waits here before it reads the
        // alerts.
        launcher_->updateCheck().waitUntilFinished();
    }

    // Appending ".1" makes the version one part longer, so it compares as newer; for example "1.2"
    // becomes "1.2.1".
    static QByteArray newerVersion() { return UpdateCheck::applicationVersion().toLatin1() + ".1"; }

    std::unique_ptr<Launcher> launcher_;
};

TEST_F(UpdateCheckThroughTheMenu, TellsOfANewerVersionOnlyWhenTheScriptNamesOne)
{
    const QByteArray current = UpdateCheck::applicationVersion().toLatin1();
    const struct {
        const char* name;
        std::optional<QByteArray> response; // none: nothing listens
        Alert::Shown expected;
    } cases[] = {
        {"the current version with a line end", httpResponse("200 OK", current + "\n"), noNewerVersion},
        {"the current version without a line end", httpResponse("200 OK", current), noNewerVersion},
        {"an older version", httpResponse("200 OK", "0.9.9\n"), noNewerVersion},
        {"a newer version without a line end", httpResponse("200 OK", newerVersion()), updateAvailable(newerVersion())},
        {"a page that is not there", httpResponse("404 Not Found", "1.0.0\n"), checkFailed},
        {"a web page", httpResponse("200 OK", "<html><body>Quor</body></html>\n"), checkFailed},
        {"an empty reply", httpResponse("200 OK", ""), checkFailed},
        {"a refused connection", std::nullopt, checkFailed},
    };
    // Each case pressing the second button cancels the update offer, so no case may open a page.
    for (const auto& each : cases) {
        // Every case gets a fresh server, with its own port and its own request buffer.
        std::unique_ptr<VersionServer> server;
        if (each.response)
            server = std::make_unique<VersionServer>(each.response);
        AlertResponder alerts(QList<int>{Alert::SecondButton});
        WorkspaceResponder pages(QList<int>{});

        checkAgainst(server ? server->url() : refusingURL());

        EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{each.expected}) << each.name;
        EXPECT_TRUE(pages.shown().isEmpty()) << each.name; // Cancel, or nothing to open
    }
}

TEST_F(UpdateCheckThroughTheMenu, OKOnANewerVersionOpensTheDownloadPageForSandboxedCopies)
{
    // The reply ends in "\r\n", which must be dropped before the version is compared and shown.
    VersionServer server(httpResponse("200 OK", newerVersion() + "\r\n"));
    AlertResponder alerts(QList<int>{Alert::FirstButton});
    WorkspaceResponder pages(QList<int>{});

    checkAgainst(server.url());

    EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{updateAvailable(newerVersion())});
    // Pressing OK leads to the sandboxedDownloadPageURL setting, not to downloadPageURL.
    EXPECT_EQ(pages.shown(), QList<platform::Workspace::Shown>{{QUrl("https://quor.example/store")}});
}

TEST_F(UpdateCheckThroughTheMenu, AServerThatNeverAnswersIsGivenUpInTimeWhileTheWindowsStayResponsive)
{
    VersionServer silent(std::nullopt);
    AlertResponder alerts(QList<int>{});
    // A 50 ms timer on the main thread counts ticks; if the check blocked the event loop, the
    // count would stay low.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();

    settings().setObject(silent.url(), SettingKeys::versionScriptURL);
    QAction* check = platform::ApplicationMenus::instance().action(QStringLiteral("actionCheckForUpdates"));
    check->trigger();
    // The menu item returns at once; a second request while the check runs is ignored.
    EXPECT_LT(clock.elapsed(), 500);
    // A second trigger while the first check runs must not start another request, so requests
    // stays at 1.
    check->trigger();
    launcher_->updateCheck().waitUntilFinished();

    // The first 1000 is the time limit set in SetUp; the whole check must end in under 4000 ms.
    EXPECT_LT(clock.elapsed(), 1000 + 2000 + 1000);
    // About a second of waiting gives roughly 20 ticks at 50 ms, so at least 10 shows the loop
    // kept running.
    EXPECT_GE(ticks, 10); // the main thread kept running its timer
    EXPECT_EQ(silent.requests, 1);
    EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{checkFailed});
}

TEST_F(UpdateCheckThroughTheMenu, TheDownloadPageItemOpensThePageForCopiesThatAreNotSandboxed)
{
    WorkspaceResponder pages(QList<int>{});
    platform::ApplicationMenus::instance().action(QStringLiteral("actionDownloadPage"))->trigger();
    EXPECT_EQ(pages.shown(), QList<platform::Workspace::Shown>{{QUrl("https://quor.example/other")}});
}

// No web browser can be started: no program is on the PATH, and nothing
// answers in place of the desktop. Restores the environment when it ends.
class NoWebBrowser {
public:
    NoWebBrowser()
    {
        // PATH points at an empty temporary folder, so no browser program can be found; BROWSER is
        // removed as well.
        qputenv("PATH", QFile::encodeName(emptyFolder_.path()));
        qunsetenv("BROWSER");
    }
    ~NoWebBrowser()
    {
        qputenv("PATH", path_);
        // BROWSER is put back only when the saved value is not null.
        if (!browser_.isNull())
            qputenv("BROWSER", browser_);
    }

private:
    // Members are initialised in declaration order before the constructor body runs, so both
    // values are saved before they are changed.
    const QByteArray path_ = qgetenv("PATH");
    const QByteArray browser_ = qgetenv("BROWSER");
    quor::test::TempDir emptyFolder_;
};

Alert::Shown pageNotOpened(const QString& address)
{
    // Expected when no browser could be started: the page's address ends the text, after a blank
    // line.
    return {"The Quor download page could not be opened.",
            "No web browser could be started. The address of the page is:\n\n" + address,
            {"OK"},
            "",
            false};
}

TEST_F(UpdateCheckThroughTheMenu, WithoutABrowserTheDownloadPageItemShowsThePagesAddress)
{
    // Created before the trigger, so opening the page fails and the address is shown instead.
    NoWebBrowser noBrowser;
    AlertResponder alerts(QList<int>{});

    platform::ApplicationMenus::instance().action(QStringLiteral("actionDownloadPage"))->trigger();

    EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{pageNotOpened("https://quor.example/other")});
}

TEST_F(UpdateCheckThroughTheMenu, WithoutABrowserOKOnANewerVersionShowsThePagesAddress)
{
    VersionServer server(httpResponse("200 OK", newerVersion() + "\r\n"));
    NoWebBrowser noBrowser;
    AlertResponder alerts(QList<int>{Alert::FirstButton});

    checkAgainst(server.url());

    // Two alerts in order: the update offer, answered with OK, and then the failure naming the
    // sandboxed address.
    EXPECT_EQ(alerts.shown(), (QList<Alert::Shown>{updateAvailable(newerVersion()),
                                                   pageNotOpened("https://quor.example/store")}));
}

// The update check's answers and the download page's failure are the
// application's own alerts: titled "Quor", never as the window that happens
// to be in front.
TEST_F(UpdateCheckThroughTheMenu, ItsAlertsAreTitledQuorWhateverWindowIsInFront)
{
    // A window with an unrelated title is made active. The ASSERT stops the test if it did not
    // become active, since the title check would then prove nothing.
    QWidget front;
    front.setWindowTitle(QStringLiteral("Payables for the Period 202612"));
    front.show();
    QApplication::setActiveWindow(&front);
    ASSERT_EQ(QApplication::activeWindow(), &front);
    QStringList titles;
    // Records each alert's title and presses the second button, which cancels the update offer so
    // that no page is opened.
    AlertResponder alerts([&titles](Alert& alert) {
        titles.append(alert.windowTitle());
        return int(Alert::SecondButton);
    });
    const QByteArray current = UpdateCheck::applicationVersion().toLatin1();
    const struct {
        const char* name;
        std::optional<QByteArray> response; // none: nothing listens
    } cases[] = {
        {"the check failed", std::nullopt},
        {"no newer version", httpResponse("200 OK", current + "\n")},
        {"a newer version", httpResponse("200 OK", newerVersion() + "\n")},
    };
    for (const auto& each : cases) {
        std::unique_ptr<VersionServer> server;
        if (each.response)
            server = std::make_unique<VersionServer>(each.response);
        titles.clear();
        // Each check, whether it failed, found no newer version or found one, must show exactly
        // one alert titled Quor.
        checkAgainst(server ? server->url() : refusingURL());
        EXPECT_EQ(titles, QStringList{"Quor"}) << each.name;
    }
    NoWebBrowser noBrowser;
    titles.clear();
    platform::ApplicationMenus::instance().action(QStringLiteral("actionDownloadPage"))->trigger();
    EXPECT_EQ(titles, QStringList{"Quor"}) << "the download page could not be opened";
    // Three checks plus the download page failure make four alerts in all.
    EXPECT_EQ(alerts.shown().size(), 4);
}

} // namespace
