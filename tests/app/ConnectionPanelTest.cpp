// The connection panel of the preferences window, driven through its own
// widgets with the alert and panel responders: saved connections, the switch
// to another book on every back end, and copies of the book in use.

#include "LauncherBook.h"

#include "app/BookFiles.h"
#include "app/ConnectionPanel.h"
#include "app/Preferences.h"
#include "app/SavedConnections.h"
#include "platform/core/CredentialStore.h"
#include "platform/ui/Alert.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using platform::Alert;
using platform::WindowRegistry;
using AlertResponder = platform::TestResponder<Alert>;

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QVariantMap connection(const QString& driver, const QString& url, const QString& name, const QString& user,
                       const QString& password = QString())
{
    return {{SettingKeys::databaseDriver, driver},     {SettingKeys::databaseURL, url},
            {SettingKeys::databaseName, name},         {SettingKeys::databaseUserName, user},
            {SettingKeys::databasePassword, password}};
}

QStringList savedLabels()
{
    QStringList labels;
    for (const QVariant& entry : SavedConnections::read())
        labels.append(entry.toMap().value(SavedConnections::connectionLabelKey).toString());
    return labels;
}

class ConnectionPanelTest : public LauncherBook {
protected:
    void SetUp() override
    {
        LauncherBook::SetUp();
        markCurrent(book_->modeller());
        Launcher::initialize();
        launcher_ = std::make_unique<Launcher>();
        launcher_->launchPreferences();
    }

    void TearDown() override
    {
        WindowRegistry::closeAll();
        settle();
        launcher_.reset();
        LauncherBook::TearDown();
    }

    static void markCurrent(RVDataModeller& book)
    {
        book.execute("INSERT INTO db_settings (`dbVersion`) VALUES ("
                     + RVDataModeller::quotedStringForObject(QUOR_BOOK_VERSION, book.databaseType()) + ")");
    }

    // The panel of the preferences window open now.
    static ConnectionPanel* panel()
    {
        auto* preferences = qobject_cast<Preferences*>(WindowRegistry::find(Preferences::windowTitle()));
        return preferences ? preferences->connectionPanel() : nullptr;
    }

    // Types a connection into the panel's fields, as a user would.
    static void type(const QVariantMap& record)
    {
        ConnectionPanel* shown = panel();
        shown->databaseDriver->setCurrentText(record.value(SettingKeys::databaseDriver).toString());
        emit shown->databaseDriver->activated(shown->databaseDriver->currentIndex());
        const std::pair<QLineEdit*, QString> fields[] = {
            {shown->databaseURL, SettingKeys::databaseURL},
            {shown->databaseName, SettingKeys::databaseName},
            {shown->databaseUserName, SettingKeys::databaseUserName},
            {shown->databasePassword, SettingKeys::databasePassword},
        };
        for (const auto& [field, key] : fields) {
            field->setText(record.value(key).toString());
            emit field->textEdited(field->text());
        }
    }

    static void clickUse() { panel()->page->findChild<QPushButton*>(QStringLiteral("btnUseConnection"))->click(); }

    std::unique_ptr<Launcher> launcher_;
};

TEST_F(ConnectionPanelTest, LoadsWithTheConnectionOfTheSettingsShownAndEveryOutletWired)
{
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->missingOutlets(), QStringList());
    EXPECT_EQ(panel()->missingActions(), QStringList());
    EXPECT_EQ(panel()->savedConnectionsMenu->currentText(),
              SavedConnections::makeConnectionLabel(Launcher::currentConnection()));
    EXPECT_EQ(panel()->databaseName->text(), book_->databaseName());
    EXPECT_EQ(panel()->databasePassword->echoMode(), QLineEdit::Password);
    // An SQLite book has a file and no server login.
    EXPECT_TRUE(panel()->btnChooseFile->isEnabled());
    EXPECT_FALSE(panel()->databaseUserName->isEnabled());
    type(connection("PostgreSQL", "db.example:5433", "books", "ann"));
    EXPECT_FALSE(panel()->btnChooseFile->isEnabled());
    EXPECT_TRUE(panel()->databaseUserName->isEnabled());
}

TEST_F(ConnectionPanelTest, SavesAnEntryInPlaceOrAtTheEndAndThePasswordOnlyInTheStore)
{
    const QString own = SavedConnections::makeConnectionLabel(Launcher::currentConnection());
    ConnectionPanel* shown = panel();
    shown->saveConnection(connection("MySQL", "db.example", "books", "ann", "first"));
    shown->saveConnection(connection("PostgreSQL", "pg.example:5433", "books", "bob", "second"));
    // Differs only in password: the same entry, in its place.
    shown->saveConnection(connection("MySQL", "db.example", "books", "ann", "changed"));

    EXPECT_EQ(savedLabels(), (QStringList{own, "MySQL ann@db.example/books", "PostgreSQL bob@pg.example:5433/books"}));
    for (const QVariant& entry : SavedConnections::read())
        EXPECT_FALSE(entry.toMap().contains(SettingKeys::databasePassword));
    EXPECT_EQ(platform::CredentialStore::find("MySQL ann@db.example/books"), QString("changed"));

    // Choosing an entry shows it with the password from the store.
    shown->savedConnectionsMenu->setCurrentIndex(1);
    emit shown->savedConnectionsMenu->activated(1);
    EXPECT_EQ(shown->databaseURL->text(), QStringLiteral("db.example"));
    EXPECT_EQ(shown->databasePassword->text(), QStringLiteral("changed"));
}

TEST_F(ConnectionPanelTest, AFailedConnectionIsRefusedWithTheSettingsKeptAndTheFieldsAsTyped)
{
    const QVariantMap before = Launcher::currentConnection();
    AlertResponder alerts(QList<int>{Alert::FirstButton});
    type(connection("SQLite", folder_.path(), "Missing.sqlite", QString()));
    clickUse();
    settle();

    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().at(0).messageText, QStringLiteral("Cannot Connect to Database"));
    EXPECT_EQ(alerts.shown().at(0).informativeText, QStringLiteral("Error in connection parameters."));
    EXPECT_TRUE(alerts.shown().at(0).asSheet);
    EXPECT_EQ(Launcher::currentConnection(), before);
    EXPECT_EQ(panel()->databaseName->text(), QStringLiteral("Missing.sqlite"));
}

TEST_F(ConnectionPanelTest, ADatabaseWithoutTheBookTablesIsRefusedNotOfferedTheUpgrade)
{
    const QVariantMap before = Launcher::currentConnection();
    const QString empty = folder_.filePath(QStringLiteral("Empty.sqlite"));
    ASSERT_TRUE(BookFiles::copy(book_->url() + "/" + book_->databaseName(), empty)); // a book to empty out
    {
        const auto book = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            "SQLite", folder_.path(), "Empty.sqlite", QString(), QString());
        ASSERT_TRUE(book);
        for (const Value& table : book->lookup("SELECT name FROM sqlite_master WHERE type = 'table'").value_or(Array()))
            book->execute("DROP TABLE `" + table.record().objectForKey("name").toString() + "`");
    }
    AlertResponder alerts(QList<int>{Alert::FirstButton});
    type(connection("SQLite", folder_.path(), "Empty.sqlite", QString()));
    clickUse();
    settle();

    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().at(0).messageText,
              "SQLite @" + folder_.path() + "/Empty.sqlite is not a Zirado, or it is damaged.");
    EXPECT_EQ(Launcher::currentConnection(), before);
}

TEST_F(ConnectionPanelTest, AnOlderBookIsSwitchedToOnlyWhenTheUserUpgradesIt)
{
    const QString older = folder_.filePath(QStringLiteral("Older.sqlite"));
    ASSERT_TRUE(BookFiles::copy(book_->url() + "/" + book_->databaseName(), older));
    {
        const auto book = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            "SQLite", folder_.path(), "Older.sqlite", QString(), QString());
        ASSERT_TRUE(book);
        book->execute("DELETE FROM db_settings");
    }
    const QVariantMap before = Launcher::currentConnection();
    {
        AlertResponder alerts(QList<int>{Alert::SecondButton}); // Cancel
        type(connection("SQLite", folder_.path(), "Older.sqlite", QString()));
        clickUse();
        settle();
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(alerts.shown().at(0).messageText,
                  QStringLiteral("This Zirado will be upgraded for use with this version of Quor. Proceed to upgrade?"));
        EXPECT_EQ(alerts.shown().at(0).buttons, (QStringList{"Upgrade", "Cancel"}));
        EXPECT_EQ(Launcher::currentConnection(), before);
    }
    AlertResponder alerts(QList<int>{Alert::FirstButton}); // Upgrade
    clickUse();
    settle();
    EXPECT_EQ(Launcher::currentConnection().value(SettingKeys::databaseName), QStringLiteral("Older.sqlite"));
    const auto upgraded = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        "SQLite", folder_.path(), "Older.sqlite", QString(), QString());
    EXPECT_TRUE(Launcher::isLatestZirado(*upgraded));
}

TEST_F(ConnectionPanelTest, CopyToCopiesTheBookOnDisplayAndShowsTheCopy)
{
    platform::TestResponder<platform::SavePanel> panels([this](platform::SavePanel& savePanel) {
        savePanel.setDirectory(folder_.path());
        savePanel.setNameFieldStringValue(QStringLiteral("Copy.sqlite"));
        return int(platform::SavePanel::OK);
    });
    ASSERT_TRUE(panel()->btnCopyTo->isEnabled());
    panel()->btnCopyTo->click();
    settle();

    ASSERT_EQ(panels.shown().size(), 1);
    EXPECT_EQ(panels.shown().at(0).prompt, QStringLiteral("Copy"));
    EXPECT_TRUE(QFileInfo(folder_.filePath("Copy.sqlite")).isFile());
    EXPECT_EQ(panel()->databaseName->text(), QStringLiteral("Copy.sqlite"));
    // Not the saved book any more: Copy and Move wait until it is switched to.
    EXPECT_FALSE(panel()->btnCopyTo->isEnabled());
    EXPECT_EQ(Launcher::currentConnection().value(SettingKeys::databaseName), book_->databaseName());
}

TEST_F(ConnectionPanelTest, PruningDropsSQLiteEntriesWhoseBookIsGoneAndKeepsServers)
{
    ConnectionPanel* shown = panel();
    shown->saveConnection(connection("SQLite", folder_.path(), "Gone.sqlite", QString()));
    shown->saveConnection(connection("MySQL", "db.example", "books", "ann"));
    shown->saveConnection(connection("SQLite", "iCloud", "Zirado.sqlite", QString()));
    const QString own = SavedConnections::makeConnectionLabel(Launcher::currentConnection());

    shown->trimSavedConnections();
    shown->removeDeletedSQLiteFiles();
    shown->closeSheet(shown->savedConnectionsPanel->findChild<QPushButton*>(QStringLiteral("btnCloseSavedConnections")));

    EXPECT_EQ(savedLabels(), (QStringList{own, "MySQL ann@db.example/books"}));
    EXPECT_EQ(shown->savedConnectionsMenu->currentText(), own);
}

class ConnectionSwitch : public ConnectionPanelTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ConnectionSwitch, ReopensTheWindowsOnTheNewBookAndSavesItsConnection)
{
    QUOR_TEST_BOOK_OR_SKIP(target, GetParam());
    target->addCompany(Record{{"comName", "Target Company"}});
    markCurrent(target->modeller());
    const QString location = target->port().isEmpty() ? target->url() : target->url() + ":" + target->port();
    const QVariantMap record =
        connection(target->databaseType(), location, target->databaseName(), target->user(), target->password());
    AlertResponder alerts(QList<int>{});

    type(record);
    clickUse();
    settle();

    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_EQ(Launcher::currentConnection().value(SettingKeys::databaseName), target->databaseName());
    EXPECT_TRUE(savedLabels().contains(SavedConnections::makeConnectionLabel(record)));
    EXPECT_EQ(launcher_->rootObject()->objectForKey("comName").toString(), QStringLiteral("Target Company"));
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Quor Preferences", "Chart of Accounts"}));
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->databaseName->text(), target->databaseName());
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ConnectionSwitch, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
