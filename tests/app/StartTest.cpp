/*
 * Drives the application's start against a test book: the system-version gate, opening the book
 * the settings name, falling back to the default book when the connection fails, asking to upgrade
 * a book of another version, resetting damaged settings, and refusing books that are unusable or
 * cannot be written while leaving their bytes and folders untouched. The StartUp fixture closes
 * every window after each test and adds helpers that mark the test book current and read the
 * labels of the saved connections. Each case installs an alert responder whose queued answers pick
 * the buttons, then compares the alerts shown and the titles of the open windows.
 */
#include "LauncherBook.h"
#include "UnwritableBooks.h"

#include "app/Start.h"
#include "app/ZiradoBook.h"
#include "book/SavedConnections.h"
#include "platform/core/XmlPropertyList.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"
#include "support/OrdinaryUser.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace {

using platform::Alert;
using AlertResponder = platform::TestResponder<Alert>;

// Version 10.15.7 gives 1015, the same as 10.15, so any patch level passes. Empty text gives 0 and
// fails. Each refusal shows one alert with a single Quit button, answered with the responder's
// first button.
TEST(SystemGate, PassesCatalinaAloneAndRefusesEveryOtherVersionWithAQuitAlert)
{
    const Alert::Shown refusal{"This version of Quor will only run on MacOS Catalina",
                               "Sorry. The application will quit now.", {"Quit"}, "", false};
    const struct {
        QString versionText;
        int number;
        bool passes;
    } cases[] = {
        {"Version 10.15 (Build 19A583)", 1015, true},
        {"Version 10.15.7 (Build 19H2)", 1015, true},
        {"Version 11.2.3 (Build 20D91)", 112, false},
        {"Version 10.14.6 (Build 18G84)", 1014, false},
        {"", 0, false},
    };
    for (const auto& each : cases) {
        AlertResponder alerts(QList<int>{Alert::FirstButton});

        EXPECT_EQ(Start::systemVersionNumber(each.versionText), each.number) << each.versionText.toStdString();
        EXPECT_EQ(Start::passSystemGate(each.versionText), each.passes) << each.versionText.toStdString();

        EXPECT_EQ(alerts.shown(), each.passes ? QList<Alert::Shown>() : QList<Alert::Shown>{refusal})
            << each.versionText.toStdString();
    }
    // This build does not run on that system, so the gate stands aside.
    EXPECT_FALSE(Start::systemGateApplies());
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as a fixed marker, never as empty bytes, so it cannot
    // pass for an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class StartUp : public LauncherBook {
protected:
    void TearDown() override
    {
        platform::WindowRegistry::closeAll();
        LauncherBook::TearDown();
    }

    void markBookCurrent()
    {
        // Stamps the test book with this build's book version, quoted for SQLite, so the start
        // finds it current and asks no upgrade; the upgrade test leaves this out and gets the
        // question.
        book_->execute("INSERT INTO db_settings (dbVersion) VALUES (" +
                       RVDataModeller::quotedStringForObject(QUOR_BOOK_VERSION, "SQLite") + ")");
    }

    static QStringList savedLabels()
    {
        QStringList labels;
        // Labels come in the order SavedConnections::read returns them, taken from each entry's
        // label key.
        for (const QVariant& entry : SavedConnections::read())
            labels.append(entry.toMap().value(SavedConnections::connectionLabelKey).toString());
        return labels;
    }
};

TEST_F(StartUp, OpensTheMainWindowOnTheBookOfTheSettings)
{
    // KWD is the local currency with 3 digits and USD has 2, so the rounding scale checked below
    // must follow the local currency: 3.
    book_->addCompany(Record{{"comLocalCurrency", "KWD"}});
    addCurrency("KWD", formatWithDigits(3));
    addCurrency("USD", formatWithDigits(2));
    markBookCurrent();
    Launcher launcher;
    // An empty answer list: the test expects no alert at all.
    AlertResponder alerts(QList<int>{});

    ASSERT_TRUE(startUp(launcher));

    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Chart of Accounts"});
    EXPECT_TRUE(platform::WindowRegistry::windows().value(0)->window()->isVisible());
    EXPECT_EQ(launcher.databaseTypeArray(), (QStringList{"SQLite", "MySQL", "PostgreSQL"}));
    ASSERT_TRUE(launcher.book().rootObject());
    EXPECT_EQ(launcher.book().rootObject()->objectForKey("comName"), Value("Test Company"));
    EXPECT_EQ(launcher.book().currencyArray(), (QStringList{"KWD", "USD"}));
    EXPECT_EQ(Decimal::roundingScale(), 3);
    // Opening records the book as a saved connection labelled "SQLite @" followed by its folder
    // and file.
    EXPECT_EQ(savedLabels(), QStringList{"SQLite @" + book_->url() + "/Book.sqlite"});
}

TEST_F(StartUp, WithoutAConnectionFallsBackToTheDefaultBookAndSaysSoOnTheFirstWindow)
{
    storeConnectionToMissingBook();
    // A password and a year are set so the test can show that the fallback drops the password and
    // resets the period.
    settings().setObject(QStringLiteral("s3cret"), SettingKeys::databasePassword);
    settings().setObject(QStringLiteral("2022"), SettingKeys::toYear);
    Launcher launcher;
    AlertResponder alerts(QList<int>{});

    ASSERT_TRUE(startUp(launcher));

    const QString missing = folder_.filePath("Missing.sqlite");
    // The announcement names the missing file and the reason SQLite gave.
    EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{defaultBookAnnouncement(
                                  missing, "SQLite database at path " + missing + " not found.")});
    // After the fallback, every connection setting points at the default book in the documents
    // folder with an empty user, and the period is reset to March 2024 in both years and months.
    const struct {
        QString key;
        QString stored;
    } cases[] = {
        {SettingKeys::databaseDriver, "SQLite"}, {SettingKeys::databaseURL, documents()},
        {SettingKeys::databaseName, "Zirado.sqlite"}, {SettingKeys::databaseUserName, ""},
        {SettingKeys::fromYear, "2024"}, {SettingKeys::toYear, "2024"},
        {SettingKeys::fromMonth, "03"}, {SettingKeys::toMonth, "03"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(settings().storedObjectForKey(each.key), QVariant(each.stored)) << each.key.toStdString();
    EXPECT_FALSE(settings().storedObjectForKey(SettingKeys::databasePassword).isValid());
    // The missing book stays a saved connection, listed before the default book.
    EXPECT_EQ(savedLabels(), (QStringList{"SQLite @" + folder_.path() + "/Missing.sqlite",
                                          "SQLite @" + defaultBookPath()}));
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Chart of Accounts"});
    ASSERT_TRUE(launcher.book().rootObject());
    EXPECT_EQ(launcher.book().rootObject()->objectForKey("comName"), Value("Zirado Sample Trading Ltd"));
}

TEST_F(StartUp, ABookOfAnotherVersionAsksToUpgradeOrQuitAndIsUpgradedOnRequest)
{
    const Alert::Shown question{
        "The default Zirado will be upgraded for use with this version of Quor. Proceed to upgrade?",
        "Please backup your Zirado before upgrading.", {"Upgrade", "Quit"}, "", false};
    book_->addCompany();
    Launcher::initialize();
    // Quit is asked first and leaves the book at version "0" with no window. Upgrade then runs on
    // the same book and stamps it with this build's version.
    const struct {
        const char* name;
        int answer;
        bool runs;
    } cases[] = {{"Quit", Alert::SecondButton, false}, {"Upgrade", Alert::FirstButton, true}};
    for (const auto& each : cases) {
        // A fresh Launcher and Start for each case; awakeFromNib returns whether the application
        // goes on running.
        Launcher launcher;
        Start start(&launcher);
        AlertResponder alerts(QList<int>{each.answer});

        EXPECT_EQ(start.awakeFromNib(), each.runs) << each.name;

        EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{question}) << each.name;
        EXPECT_EQ(platform::WindowRegistry::titles(), each.runs ? QStringList{"Chart of Accounts"} : QStringList()) << each.name;
        EXPECT_EQ(launcher.book().rootObject().has_value(), each.runs) << each.name;
        EXPECT_EQ(Launcher::versionStringForZirado(*book_->newModeller()),
                  each.runs ? QStringLiteral(QUOR_BOOK_VERSION) : QStringLiteral("0"))
            << each.name;
        // Closes any window the case opened before the next case counts titles.
        platform::WindowRegistry::closeAll();
    }
}

} // namespace

TEST_F(StartUp, DamagedSettingsAreKeptBesideAndTheUserIsToldTheyWereReset)
{
    // A settings file cut off in the middle of a string, so it is no longer a readable property
    // list.
    const QByteArray damage = "<plist version=\"1.0\"><dict><key>databaseName</key><string>Mine.sq";
    const QString file = settings().filePath();
    writeFile(file, damage);
    Launcher launcher;
    AlertResponder alerts(QList<int>{});

    ASSERT_TRUE(startUp(launcher));

    const Alert::Shown notice{
        "The settings of Quor were damaged and have been reset.",
        "Quor starts with its default settings. The damaged settings file is kept as " + file + ".damaged.",
        {"OK"},
        "",
        false};
    EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{notice});
    // The damaged file is kept byte for byte beside the settings with a .damaged suffix, and a
    // readable default settings file takes its place.
    EXPECT_EQ(contents(file + ".damaged"), damage);
    EXPECT_EQ(settings().stringForKey(SettingKeys::databaseName), "Zirado.sqlite");
    EXPECT_TRUE(platform::XmlPropertyList::read(contents(file)).has_value());
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Chart of Accounts"});
}

// --- Books that are not opened, and connections that fail ----------------------

// The template book: a copy, closed after a connection that writes has had it
// open (so it is in WAL mode, as every book that Quor has opened once).
void copyTemplateBook(const QString& path)
{
    // A file copied out of Qt resources comes out read-only, so owner write is granted before a
    // connection opens it.
    ASSERT_TRUE(QFile::copy(ZiradoBook::templateResource, path));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QFileInfo file(path);
    // The connection is made and dropped at once; only its effect on the file is wanted.
    ASSERT_TRUE(RVDataModeller::dataModellerWithConnectionForDatabaseDriver("SQLite", file.absolutePath(),
                                                                           file.fileName(), "", ""));
}

// The expected alert for a refused book. When the default book itself is refused, Quit is the only
// button, since there is nothing left to fall back to.
Alert::Shown refusal(const QString& message, const QString& cause, bool defaultBookOffered = true)
{
    return {message,
            cause + (defaultBookOffered
                         ? "\n\nNothing has been written into it. Quit, or open the default Zirado instead."
                         : "\n\nNothing has been written into it."),
            defaultBookOffered ? QStringList{"Quit", "Open Default Zirado"} : QStringList{"Quit"},
            "",
            false};
}

TEST_F(StartUp, AFileThatIsNoUsableBookIsRefusedWithItsReasonAndLeftByteForByte)
{
    const QString other = folder_.filePath("Other.sqlite");
    // Each case makes its file, and the start must refuse it with the given alert. Only the last
    // case damages the default book, so only its alert offers Quit alone.
    const struct {
        const char* name;
        QString path;
        std::function<void()> make;
        Alert::Shown alert;
    } cases[] = {
        {"random bytes", other,
         [&] {
             QByteArray bytes(5000, '\0');
             // Seed 7 gives the same 5000 bytes on every run: 1250 four-byte words fill the
             // buffer.
             QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
             writeFile(other, bytes);
         },
         refusal(other + " is not a Zirado, or it is damaged.", "file is not a database")},
        {"a book cut in half", other,
         [&] {
             copyTemplateBook(other);
             // Half of a valid book: still a database file, but damaged.
             QFile::resize(other, QFileInfo(other).size() / 2);
         },
         refusal(other + " is not a Zirado, or it is damaged.", "database disk image is malformed")},
        {"an empty file", other, [&] { writeFile(other, QByteArray()); },
         refusal(other + " is not a Zirado, or it is damaged.",
                 "It holds no book: the tables of a book are missing.")},
        {"a book of a newer version", other,
         [&] {
             copyTemplateBook(other);
             const QFileInfo file(other);
             // The version in db_settings is set past this build's, with no other change.
             RVDataModeller::dataModellerWithConnectionForDatabaseDriver("SQLite", file.absolutePath(),
                                                                        file.fileName(), "", "")
                 ->execute("UPDATE db_settings SET dbVersion = '99.0'");
         },
         refusal(other + " needs a newer version of Quor.",
                 "Its version is 99.0; this version of Quor works with version " QUOR_BOOK_VERSION
                 " and does not open it.")},
        {"the default book damaged", defaultBookPath(), [&] { writeFile(defaultBookPath(), "not a book"); },
         refusal(defaultBookPath() + " is not a Zirado, or it is damaged.", "file is not a database", false)},
    };
    Launcher::initialize();
    for (const auto& each : cases) {
        each.make();
        const QFileInfo file(each.path);
        storeConnection("SQLite", file.absolutePath(), file.fileName(), "");
        // The bytes and the folder's file list are taken before the start, so any write or side
        // file left behind shows up.
        const QByteArray before = contents(each.path);
        const QStringList filesBefore = QDir(file.absolutePath()).entryList(QDir::Files);
        Launcher launcher;
        // The first button is Quit, so the start must end without a window.
        AlertResponder alerts(QList<int>{Alert::FirstButton});

        EXPECT_FALSE(Start(&launcher).awakeFromNib()) << each.name;
        EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{each.alert}) << each.name;
        EXPECT_TRUE(platform::WindowRegistry::titles().isEmpty()) << each.name;
        EXPECT_EQ(contents(each.path), before) << each.name;
        EXPECT_EQ(QDir(file.absolutePath()).entryList(QDir::Files), filesBefore) << each.name;
        // Removed so the next case, which may reuse the path, starts from its own make().
        QFile::remove(each.path);
    }
}

// A user who may not write the book's file, or its folder (where SQLite keeps
// the side files of an open book), is told so when Quor starts, before
// anything is written or an upgrade offered; the book stays as it was, and
// the user quits or works on in the default book.
TEST_F(StartUp, ABookThatCannotBeWrittenIsRefusedWithItsReasonNotUpgradedAndLeftByteForByte)
{
    if (quor::test::handedToOrdinaryUser())
        return;
    Launcher::initialize();
    // Each entry gives a locked-down book, the reason its alert must give, and how to lock and
    // unlock it.
    for (const UnwritableBook& each : unwritableBooks(folder_.path())) {
        // The older book gives way to the default book; the others quit.
        const bool defaultBookOpened = each.older;
        copyTemplateBook(each.path);
        const QFileInfo book(each.path);
        storeConnection("SQLite", book.absolutePath(), book.fileName(), "");
        each.lock();
        const QByteArray before = contents(each.path);
        const QStringList filesBefore = QDir(book.absolutePath()).entryList(QDir::Files);
        Launcher launcher;
        // Most books are answered with Quit; the older book is answered with the second button,
        // which opens the default book.
        AlertResponder alerts(QList<int>{defaultBookOpened ? Alert::SecondButton : Alert::FirstButton});

        EXPECT_EQ(Start(&launcher).awakeFromNib(), defaultBookOpened) << each.name;

        EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{refusal(each.path + " cannot be written.", each.cause)})
            << each.name;
        EXPECT_EQ(platform::WindowRegistry::titles(),
                  defaultBookOpened ? QStringList{"Chart of Accounts"} : QStringList())
            << each.name;
        // The settings move to the default book only when it was opened; after Quit they still
        // name the refused book.
        EXPECT_EQ(settings().stringForKey(SettingKeys::databaseName),
                  defaultBookOpened ? "Zirado.sqlite" : book.fileName())
            << each.name;
        EXPECT_EQ(contents(each.path), before) << each.name;
        EXPECT_EQ(QDir(book.absolutePath()).entryList(QDir::Files), filesBefore) << each.name;
        platform::WindowRegistry::closeAll();
        // Unlocked before removal so that the next book and the test's cleanup can write the
        // folder.
        each.unlockAndRemove();
    }
}

TEST_F(StartUp, ARefusedBookCanGiveWayToTheDefaultBookAndStaysASavedConnection)
{
    const QString newer = folder_.filePath("Newer.sqlite");
    copyTemplateBook(newer);
    // A book of version 99.0, newer than this build handles, is refused at start.
    RVDataModeller::dataModellerWithConnectionForDatabaseDriver("SQLite", folder_.path(), "Newer.sqlite", "", "")
        ->execute("UPDATE db_settings SET dbVersion = '99.0'");
    storeConnection("SQLite", folder_.path(), "Newer.sqlite", "");
    const QByteArray before = contents(newer);
    Launcher launcher;
    // The second button gives way to the default book.
    AlertResponder alerts(QList<int>{Alert::SecondButton});

    ASSERT_TRUE(startUp(launcher));

    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().value(0).buttons, (QStringList{"Quit", "Open Default Zirado"}));
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Chart of Accounts"});
    ASSERT_TRUE(launcher.book().rootObject());
    EXPECT_EQ(launcher.book().rootObject()->objectForKey("comName"), Value("Zirado Sample Trading Ltd"));
    EXPECT_EQ(settings().stringForKey(SettingKeys::databaseName), "Zirado.sqlite");
    // The refused book remains a saved connection ahead of the default book, and its bytes are
    // unchanged.
    EXPECT_EQ(savedLabels(), (QStringList{"SQLite @" + newer, "SQLite @" + defaultBookPath()}));
    EXPECT_EQ(contents(newer), before);
}

// A server that accepts connections and never answers: a socket that listens
// on a loopback address of its own (127.x.y.1), on the server's usual port,
// and never reads; the system completes each connection for it.
class SilentListener {
public:
    // Each attempt picks a random 127.x.y.1 address. A bind or listen that fails closes the socket
    // and the loop tries another address, up to 20 times; host_ stays empty if none succeeds.
    explicit SilentListener(quint16 port)
    {
        for (int attempt = 0; attempt < 20 && host_.isEmpty(); ++attempt) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            // The middle 16 bits come from bounded(1, 0xfffe), so x.y is never 0.0: a draw of
            // 0x0203 gives 127.2.3.1.
            address.sin_addr.s_addr = htonl((127u << 24) | (QRandomGenerator::global()->bounded(1u, 0xfffeu) << 8) | 1u);
            socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
            // Listening with a backlog of 8 lets the system accept connections that nothing ever
            // reads.
            if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(socket_, 8) == 0) {
                char text[INET_ADDRSTRLEN] = {};
                host_ = QString::fromLatin1(inet_ntop(AF_INET, &address.sin_addr, text, sizeof text));
            } else {
                ::close(socket_);
            }
        }
    }
    ~SilentListener()
    {
        // Failed attempts already closed their sockets, so only a listener that got an address
        // closes here.
        if (!host_.isEmpty())
            ::close(socket_);
    }
    // The address it listens on; empty when it could not listen.
    QString host() const { return host_; }

private:
    int socket_ = -1;
    QString host_;
};

TEST_F(StartUp, ASilentServerEndsInItsTimeoutAndTheDefaultBookIsAnnounced)
{
    const struct {
        QString driver;
        quint16 port;
        QString reasonStart;
    } cases[] = {
        {"MySQL", 3306, "MySQL connection to %1 failed: "},
        {"PostgreSQL", 5432, "PostgreSQL connection to %1 failed: "},
    };
    for (const auto& each : cases) {
        // Listening on the driver's usual port makes a connection with no port in its location
        // reach the silent socket.
        const SilentListener silent(each.port);
        const QString host = silent.host();
        ASSERT_FALSE(host.isEmpty()) << each.driver.toStdString();
        storeConnection(each.driver, host, "quor", "quor");
        // The saved label of a server connection is the driver, then user@host, then the database
        // name.
        const QString label = each.driver + " quor@" + host + "/quor";
        Launcher launcher;
        AlertResponder alerts(QList<int>{});
        QElapsedTimer clock;
        clock.start();

        ASSERT_TRUE(startUp(launcher)) << each.driver.toStdString();

        // The whole start must finish within 20 seconds, so the connection attempt ends on its own
        // timeout.
        EXPECT_LT(clock.elapsed(), 2 * 10 * 1000) << each.driver.toStdString();
        ASSERT_EQ(alerts.shown().size(), 1) << each.driver.toStdString();
        const Alert::Shown announcement = alerts.shown().value(0);
        // The reason is the first paragraph of the informative text, before the blank line.
        const QString reason = announcement.informativeText.section("\n\n", 0, 0);
        EXPECT_TRUE(reason.startsWith(each.reasonStart.arg(host))) << reason.toStdString();
        EXPECT_EQ(announcement, defaultBookAnnouncement(label, reason));
        EXPECT_TRUE(savedLabels().contains(label)) << each.driver.toStdString();
        EXPECT_EQ(settings().stringForKey(SettingKeys::databaseName), "Zirado.sqlite");
        platform::WindowRegistry::closeAll();
    }
}
