// The connection panel of the preferences window, driven through its own
// widgets with the alert and panel responders: saved connections, the switch
// to another book on every back end, and copies of the book in use.

#include "LauncherBook.h"
#include "LostRename.h"
#include "UnwritableBooks.h"

#include "accounts/ChartOfAccountsController.h"
#include "app/ConnectionPanel.h"
#include "app/ExportPanel.h"
#include "app/Preferences.h"
#include "book/SavedConnections.h"
#include "datakit/BookFiles.h"
#include "datakit/RVDatabaseSQLite.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/MainThread.h"
#include "platform/ui/Alert.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "support/BookConnections.h"
#include "support/BookContents.h"
#include "support/HostileText.h"
#include "support/OrdinaryUser.h"
#include "vouchers/VoucherRecordController.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using platform::Alert;
using platform::WindowRegistry;
using quor::test::connectionTo;
using quor::test::contentsOf;
using quor::test::expectSameContents;
using quor::test::locationOf;
using quor::test::typeTarget;
using quor::test::waitForCopy;
using AlertResponder = platform::TestResponder<Alert>;

// Lets queued work finish before a test looks: it runs the event loop several times, then delivers
// pending deferred deletions, so objects scheduled for deletion are gone before the checks that
// follow.
void settle()
{
    // Five passes rather than one: an event handled in one pass may post others that only a later
    // pass delivers, and a chain longer than five passes would still be pending afterwards.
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

// Windows in an order of their own, to compare which are open.
QList<platform::WindowController*> sorted(QList<platform::WindowController*> windows)
{
    // Orders by pointer value. The order means nothing, but it is the same for the same set of
    // windows, so two sorted lists compare equal exactly when they hold the same windows, whatever
    // order the registry gave them in.
    std::sort(windows.begin(), windows.end());
    return windows;
}

// The labels of the saved connections in their stored order, so a test can check both which
// entries exist and where each stands. In the tests below, the entry of the book in use comes
// first.
QStringList savedLabels()
{
    QStringList labels;
    for (const QVariant& entry : SavedConnections::read())
        labels.append(entry.toMap().value(SavedConnections::connectionLabelKey).toString());
    return labels;
}

// Runs Quor against the fixture's book with only the preferences window open. Each test drives the
// connection panel through its widgets and answers alerts and panels with responders; the launcher
// made here is owned by the fixture.
class ConnectionPanelTest : public LauncherBook {
protected:
    // The order matters. The book is marked current before Quor starts, so it is not taken for an
    // older one that needs an upgrade. beforeLaunch runs before Launcher::initialize, so whatever
    // a subclass writes into the settings is what the launch reads.
    void SetUp() override
    {
        LauncherBook::SetUp();
        markCurrent(book_->modeller());
        beforeLaunch();
        Launcher::initialize();
        launcher_ = std::make_unique<Launcher>();
        launcher_->launchPreferences();
    }

    // Windows are closed, and their deletions delivered, while the launcher still exists. Only
    // then is the launcher reset, before the base class's own tear-down.
    void TearDown() override
    {
        WindowRegistry::closeAll();
        settle();
        launcher_.reset();
        LauncherBook::TearDown();
    }

    // What a test puts into the settings before Quor starts.
    virtual void beforeLaunch() {}

    // Records the current book version in db_settings; deleting these rows is what makes the
    // older-book test below offer an upgrade. The value is quoted for the book's own database type
    // because the same statement runs on every back end.
    static void markCurrent(RVDataModeller& book)
    {
        book.execute("INSERT INTO db_settings (`dbVersion`) VALUES ("
                     + RVDataModeller::quotedStringForObject(QUOR_BOOK_VERSION, book.databaseType()) + ")");
    }

    // The panel of the preferences window open now.
    static ConnectionPanel* panel()
    {
        // Looked up by title on each call rather than kept: a switch to another book closes the
        // windows and opens them again, so a pointer kept from before could name a window that is
        // gone. Returns null when no preferences window is open or the one found is not a
        // Preferences.
        auto* preferences = qobject_cast<Preferences*>(WindowRegistry::find(Preferences::windowTitle()));
        return preferences ? preferences->connectionPanel() : nullptr;
    }

    // Types a connection into the panel's fields, as a user would.
    static void type(const QVariantMap& record)
    {
        ConnectionPanel* shown = panel();
        // Setting a combo box's text does not emit activated, which Qt emits only for the user's
        // choice. It is emitted by hand to run the panel's reaction to a driver, such as enabling
        // Choose… for SQLite and the user name for servers.
        shown->databaseDriver->setCurrentText(record.value(SettingKeys::databaseDriver).toString());
        emit shown->databaseDriver->activated(shown->databaseDriver->currentIndex());
        // Each field is paired with the setting it takes its text from. A key absent from the
        // record gives an empty string, so every field is overwritten and nothing typed earlier
        // remains.
        const std::pair<QLineEdit*, QString> fields[] = {
            {shown->databaseURL, SettingKeys::databaseURL},
            {shown->databaseName, SettingKeys::databaseName},
            {shown->databaseUserName, SettingKeys::databaseUserName},
            {shown->databasePassword, SettingKeys::databasePassword},
        };
        for (const auto& [field, key] : fields) {
            // setText does not emit textEdited, which Qt keeps for edits by the user, so it is
            // emitted with the new text. Without it the panel would not see the edit; Copy and
            // Move, for instance, would stay offered for a book whose name was changed.
            field->setText(record.value(key).toString());
            emit field->textEdited(field->text());
        }
    }

    // Found by object name on the panel's page at each click, so it acts on whichever preferences
    // window is open now.
    static void clickUse() { panel()->page->findChild<QPushButton*>(QStringLiteral("btnUseConnection"))->click(); }

    // The company, Sales and Expenses, and a stored rent voucher of 100 in
    // its editor.
    VoucherRecordController* openRentVoucher()
    {
        // The company is stored and also set as the launcher book's root object, the record the
        // tests read the company name from. The voucher balances: 100 debit on 5000 Expenses and
        // 100 credit on 4000 Sales, the "100 0" and "0 100" its stored lines are later compared
        // with. It may return null, and callers assert it.
        launcher_->book().setRootObject(book_->addCompany());
        book_->addAccount("4000", "Sales", "Chart of Accounts", "Profit and Loss", "Credit");
        book_->addAccount("5000", "Expenses", "Chart of Accounts", "Profit and Loss", "Debit");
        const Record voucher = book_->addVoucher("GE", QDate(2024, 3, 15), Record{{"vouDescription", "Rent"}});
        book_->addLine(voucher, "5000", "100", "0");
        book_->addLine(voucher, "4000", "0", "100");
        return VoucherRecordController::showVoucherRecordWindow(voucher);
    }

    // Lets a book file's copy, move or creation run until it ends.
    static void waitForFiles()
    {
        // Settling first lets the file work begin before the busy state is polled; then the main
        // thread runs until the panel is no longer busy. An ASSERT in this helper ends only the
        // helper: the calling test goes on, with the failure recorded.
        settle(); // the panel's answer
        QElapsedTimer clock;
        clock.start();
        // The 60000 ms bound turns a copy, move or creation that never ends into a failed
        // assertion rather than a test that hangs.
        platform::MainThread::processUntil([&] { return !panel()->isBusy() || clock.elapsed() > 60000; });
        ASSERT_FALSE(panel()->isBusy()) << "the file work did not end";
        settle();
    }

    // Owned by the fixture and reset in TearDown once every window is closed and deleted.
    std::unique_ptr<Launcher> launcher_;
};

// Besides the loading, checks that the fields follow the driver. An SQLite book has Choose… and no
// user name, and typing a PostgreSQL connection turns both around.
TEST_F(ConnectionPanelTest, LoadsWithTheConnectionOfTheSettingsShownAndEveryOutletWired)
{
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->missingOutlets(), QStringList());
    EXPECT_EQ(panel()->missingActions(), QStringList());
    // The menu starts on the entry of the connection in the settings, matched by its label.
    EXPECT_EQ(panel()->savedConnectionsMenu->currentText(),
              SavedConnections::makeConnectionLabel(OpenBook::currentConnection()));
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
    const QString own = SavedConnections::makeConnectionLabel(OpenBook::currentConnection());
    ConnectionPanel* shown = panel();
    // Three saves give two new entries. The third matches the first in all but the password, so it
    // replaces that entry where it stands, and only the stored password changes, to "changed".
    shown->saveConnection(connection("MySQL", "db.example", "books", "ann", "first"));
    shown->saveConnection(connection("PostgreSQL", "pg.example:5433", "books", "bob", "second"));
    // Differs only in password: the same entry, in its place.
    shown->saveConnection(connection("MySQL", "db.example", "books", "ann", "changed"));

    EXPECT_EQ(savedLabels(), (QStringList{own, "MySQL ann@db.example/books", "PostgreSQL bob@pg.example:5433/books"}));
    // Saved entries never carry a password; the credential store keeps it, filed under the entry's
    // label.
    for (const QVariant& entry : SavedConnections::read())
        EXPECT_FALSE(entry.toMap().contains(SettingKeys::databasePassword));
    EXPECT_EQ(platform::CredentialStore::find("MySQL ann@db.example/books"), QString("changed"));

    // Choosing an entry shows it with the password from the store.
    shown->savedConnectionsMenu->setCurrentIndex(1);
    // Index 1 is the MySQL entry, index 0 being the book in use. Setting the index alone does not
    // emit activated, so it is emitted to load the entry into the fields.
    emit shown->savedConnectionsMenu->activated(1);
    EXPECT_EQ(shown->databaseURL->text(), QStringLiteral("db.example"));
    EXPECT_EQ(shown->databasePassword->text(), QStringLiteral("changed"));
}

// Labels are made of what the user typed: every text of the corpus as user
// and database name gives its own entry, its password found under its label,
// and the entry shows its fields as typed when chosen again.
TEST_F(ConnectionPanelTest, ConnectionsOfHostileNamesKeepTheirLabelsFieldsAndPasswords)
{
    ConnectionPanel* shown = panel();
    QStringList labels;
    for (const quor::test::HostileText& text : quor::test::hostileTexts()) {
        // Each corpus text serves as both user and database name, with a password that names the
        // text, so each entry's password can be told apart when it is found again.
        const QVariantMap typed = connection("PostgreSQL", "db.example", text.text, text.text,
                                             QStringLiteral("secret ") + QString::fromLatin1(text.name));
        shown->saveConnection(typed);
        labels.append(SavedConnections::makeConnectionLabel(typed));
        // The label is the typed text put straight into "driver user@url/name", with nothing
        // escaped or dropped.
        EXPECT_EQ(labels.last(), QStringLiteral("PostgreSQL %1@db.example/%1").arg(text.text));
    }
    const QStringList saved = savedLabels();
    // Labels were appended in the order of hostileTexts(), so the same index gives a text and its
    // label.
    for (qsizetype index = 0; index < labels.size(); ++index) {
        const quor::test::HostileText& text = quor::test::hostileTexts().at(index);
        SCOPED_TRACE(text.name);
        ASSERT_TRUE(saved.contains(labels.at(index)));
        EXPECT_EQ(platform::CredentialStore::find(labels.at(index)),
                  QStringLiteral("secret ") + QString::fromLatin1(text.name));
        // findText matches exactly and case-sensitively by default, so the entry is found only if
        // the menu shows the label exactly as it was made.
        const int item = shown->savedConnectionsMenu->findText(labels.at(index));
        ASSERT_GE(item, 0);
        shown->savedConnectionsMenu->setCurrentIndex(item);
        emit shown->savedConnectionsMenu->activated(item);
        EXPECT_EQ(shown->databaseName->text(), text.text);
        EXPECT_EQ(shown->databaseUserName->text(), text.text);
    }
}

TEST_F(ConnectionPanelTest, AFailedConnectionIsRefusedWithTheSettingsKeptAndTheFieldsAsTyped)
{
    const QVariantMap before = OpenBook::currentConnection();
    AlertResponder alerts(QList<int>{Alert::FirstButton});
    // A missing SQLite file. The panel must refuse it with one sheet alert, leave the settings
    // unchanged and keep the typed name so the user can correct it.
    type(connection("SQLite", folder_.path(), "Missing.sqlite", QString()));
    clickUse();
    settle();

    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().at(0).messageText, QStringLiteral("Cannot Connect to Database"));
    EXPECT_EQ(alerts.shown().at(0).informativeText,
              QStringLiteral(
                  "Error in connection parameters.\nSQLite database at path %1/Missing.sqlite not found.")
                  .arg(folder_.path()));
    EXPECT_TRUE(alerts.shown().at(0).asSheet);
    EXPECT_EQ(OpenBook::currentConnection(), before);
    EXPECT_EQ(panel()->databaseName->text(), QStringLiteral("Missing.sqlite"));
}

TEST_F(ConnectionPanelTest, ADatabaseWithoutTheBookTablesIsRefusedNotOfferedTheUpgrade)
{
    const QVariantMap before = OpenBook::currentConnection();
    const QString empty = folder_.filePath(QStringLiteral("Empty.sqlite"));
    // Copies the book and then empties the copy of every table, which gives a file SQLite opens
    // but that holds no book.
    ASSERT_TRUE(BookFiles::copy(book_->url() + "/" + book_->databaseName(), empty)); // a book to empty out
    {
        // The block ends this modeller's life before the panel opens the same file.
        const auto book = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            "SQLite", folder_.path(), "Empty.sqlite", QString(), QString());
        ASSERT_TRUE(book);
        // value_or(Array()) turns a failed lookup into an empty list of tables, and the loop then
        // drops nothing.
        for (const Value& table : book->lookup("SELECT name FROM sqlite_master WHERE type = 'table'").value_or(Array()))
            book->execute("DROP TABLE `" + table.record().objectForKey("name").toString() + "`");
    }
    AlertResponder alerts(QList<int>{Alert::FirstButton});
    type(connection("SQLite", folder_.path(), "Empty.sqlite", QString()));
    clickUse();
    settle();

    ASSERT_EQ(alerts.shown().size(), 1);
    // The file is named in the "SQLite @path" form and called not a Zirado; it is not offered the
    // upgrade an older book gets.
    EXPECT_EQ(alerts.shown().at(0).messageText,
              "SQLite @" + folder_.path() + "/Empty.sqlite is not a Zirado, or it is damaged.");
    EXPECT_EQ(OpenBook::currentConnection(), before);
}

TEST_F(ConnectionPanelTest, AnOlderBookIsSwitchedToOnlyWhenTheUserUpgradesIt)
{
    // A copy of the book with its db_settings rows deleted, so it records no version and counts as
    // older.
    const QString older = folder_.filePath(QStringLiteral("Older.sqlite"));
    ASSERT_TRUE(BookFiles::copy(book_->url() + "/" + book_->databaseName(), older));
    {
        const auto book = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            "SQLite", folder_.path(), "Older.sqlite", QString(), QString());
        ASSERT_TRUE(book);
        book->execute("DELETE FROM db_settings");
    }
    const QVariantMap before = OpenBook::currentConnection();
    {
        AlertResponder alerts(QList<int>{Alert::SecondButton}); // Cancel
        type(connection("SQLite", folder_.path(), "Older.sqlite", QString()));
        clickUse();
        settle();
        // Exactly one question is asked, and Cancel leaves the settings on the book in use.
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(alerts.shown().at(0).messageText,
                  QStringLiteral("This Zirado will be upgraded for use with this version of Quor. Proceed to upgrade?"));
        EXPECT_EQ(alerts.shown().at(0).buttons, (QStringList{"Upgrade", "Cancel"}));
        EXPECT_EQ(OpenBook::currentConnection(), before);
    }
    AlertResponder alerts(QList<int>{Alert::FirstButton}); // Upgrade
    // The fields still hold the older book, so Use is clicked again without retyping; this time
    // the answer is Upgrade.
    clickUse();
    settle();
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseName), QStringLiteral("Older.sqlite"));
    // Opened anew after the switch, to check that the upgrade wrote the latest version into the
    // book.
    const auto upgraded = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        "SQLite", folder_.path(), "Older.sqlite", QString(), QString());
    EXPECT_TRUE(Launcher::isLatestZirado(*upgraded));
}

TEST_F(ConnectionPanelTest, AFailedUpgradeIsShownAndTheSettingsStay)
{
    QUOR_TEST_BOOK_OR_SKIP(older, "SQLite"); // no version recorded yet
    // Both ways of writing the version into db_settings are refused, so the upgrade the user
    // accepts cannot complete.
    older->refuseStatements("INSERT", "db_settings", "no version today");
    older->refuseStatements("UPDATE", "db_settings", "no version today");
    const QVariantMap before = OpenBook::currentConnection();
    // The answers are used in order: Upgrade to the question, then OK to the failure.
    AlertResponder alerts(QList<int>{Alert::FirstButton, Alert::FirstButton}); // Upgrade, then OK

    type(connection("SQLite", older->url(), older->databaseName(), QString()));
    clickUse();
    settle();

    ASSERT_EQ(alerts.shown().size(), 2);
    EXPECT_EQ(alerts.shown().at(1).messageText, QStringLiteral("The Zirado could not be upgraded."));
    EXPECT_EQ(OpenBook::currentConnection(), before);
    // A failed upgrade also leaves the saved connections without the book's entry.
    EXPECT_FALSE(savedLabels().contains(
        SavedConnections::makeConnectionLabel(connection("SQLite", older->url(), older->databaseName(), QString()))));
}

TEST_F(ConnectionPanelTest, CopyingABookThatIsGoneSaysSo)
{
    // Saved as an entry and then chosen, so the panel shows a book whose file does not exist and
    // the copy has nothing to read.
    const QVariantMap gone = connection("SQLite", folder_.path(), "Gone.sqlite", QString());
    panel()->saveConnection(gone);
    emit panel()->savedConnectionsMenu->activated(panel()->savedConnectionsMenu->currentIndex());
    ASSERT_EQ(panel()->databaseName->text(), QStringLiteral("Gone.sqlite"));
    // Answers the save panel with a name in the test folder and OK, as the user would.
    platform::TestResponder<platform::SavePanel> panels([this](platform::SavePanel& savePanel) {
        savePanel.setDirectory(folder_.path());
        savePanel.setNameFieldStringValue(QStringLiteral("Copy.sqlite"));
        return int(platform::SavePanel::OK);
    });
    AlertResponder alerts(QList<int>{Alert::FirstButton});

    panel()->btnCopyTo->click();
    waitForFiles();

    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().at(0).messageText,
              QStringLiteral("The file \"Gone.sqlite\" couldn't be opened because there is no such file."));
    // The alert has no informative text, and no copy file is made.
    EXPECT_EQ(alerts.shown().at(0).informativeText, QString());
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath("Copy.sqlite")));
}

TEST_F(ConnectionPanelTest, CopyToCopiesTheBookOnDisplayAndShowsTheCopy)
{
    platform::TestResponder<platform::SavePanel> panels([this](platform::SavePanel& savePanel) {
        savePanel.setDirectory(folder_.path());
        savePanel.setNameFieldStringValue(QStringLiteral("Copy.sqlite"));
        return int(platform::SavePanel::OK);
    });
    // Copy is offered because the panel shows the book in use as it is saved.
    ASSERT_TRUE(panel()->btnCopyTo->isEnabled());
    panel()->btnCopyTo->click();
    waitForFiles();

    ASSERT_EQ(panels.shown().size(), 1);
    EXPECT_EQ(panels.shown().at(0).prompt, QStringLiteral("Copy"));
    EXPECT_TRUE(QFileInfo(folder_.filePath("Copy.sqlite")).isFile());
    EXPECT_EQ(panel()->databaseName->text(), QStringLiteral("Copy.sqlite"));
    // Not the saved book any more: Copy and Move wait until it is switched to.
    EXPECT_FALSE(panel()->btnCopyTo->isEnabled());
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseName), book_->databaseName());
}

TEST_F(ConnectionPanelTest, PruningDropsSQLiteEntriesWhoseBookIsGoneAndKeepsServers)
{
    ConnectionPanel* shown = panel();
    shown->saveConnection(connection("SQLite", folder_.path(), "Gone.sqlite", QString()));
    shown->saveConnection(connection("MySQL", "db.example", "books", "ann"));
    shown->saveConnection(connection("SQLite", "iCloud", "Zirado.sqlite", QString()));
    const QString own = SavedConnections::makeConnectionLabel(OpenBook::currentConnection());

    // Opens the pruning sheet, drops the SQLite entries whose file does not exist and closes the
    // sheet, which writes the list. The MySQL entry is kept, and the menu returns to the book in
    // use.
    shown->trimSavedConnections();
    shown->removeDeletedSQLiteFiles();
    shown->closeSheet(shown->savedConnectionsPanel->findChild<QPushButton*>(QStringLiteral("btnCloseSavedConnections")));

    EXPECT_EQ(savedLabels(), (QStringList{own, "MySQL ann@db.example/books"}));
    EXPECT_EQ(shown->savedConnectionsMenu->currentText(), own);
}

TEST_F(ConnectionPanelTest, TheEntryRemovedInThePruningSheetIsGoneOnceItCloses)
{
    ConnectionPanel* shown = panel();
    shown->saveConnection(connection("MySQL", "db.example", "books", "ann"));
    shown->saveConnection(connection("PostgreSQL", "pg.example", "books", "bob"));
    const QString own = SavedConnections::makeConnectionLabel(OpenBook::currentConnection());

    shown->trimSavedConnections();
    // Row 1 is the MySQL entry, the book in use being row 0.
    shown->savedConnectionsList->setCurrentRow(1);
    shown->savedConnectionsPanel->findChild<QPushButton*>(QStringLiteral("btnRemoveSavedConnection"))->click();
    EXPECT_EQ(savedLabels().size(), 3); // written when the sheet closes
    shown->savedConnectionsPanel->findChild<QPushButton*>(QStringLiteral("btnCloseSavedConnections"))->click();

    EXPECT_EQ(savedLabels(), (QStringList{own, "PostgreSQL bob@pg.example/books"}));
    EXPECT_EQ(shown->savedConnectionsMenu->currentText(), own);
}

// Runs the switch once for each back end named by the parameter.
class ConnectionSwitch : public ConnectionPanelTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ConnectionSwitch, ReopensTheWindowsOnTheNewBookAndSavesItsConnection)
{
    QUOR_TEST_BOOK_OR_SKIP(target, GetParam());
    target->addCompany(Record{{"comName", "Target Company"}});
    // Marked current, so the switch goes through without offering an upgrade.
    markCurrent(target->modeller());
    const QVariantMap record = connectionTo(*target);
    // An empty list of answers: any alert shown is recorded, and the check below that none
    // appeared would fail.
    AlertResponder alerts(QList<int>{});

    type(record);
    clickUse();
    settle();

    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseName), target->databaseName());
    EXPECT_TRUE(savedLabels().contains(SavedConnections::makeConnectionLabel(record)));
    EXPECT_EQ(launcher_->book().rootObject()->objectForKey("comName").toString(), QStringLiteral("Target Company"));
    // After the switch the preferences window and the chart of accounts are open, and no others.
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Quor Preferences", "Chart of Accounts"}));
    ASSERT_NE(panel(), nullptr);
    // Looked up again, since the switch reopened the preferences window.
    EXPECT_EQ(panel()->databaseName->text(), target->databaseName());
}

// One instance for each back end TestBook lists, each named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, ConnectionSwitch, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

// A window with unsaved changes holds the switch: it stays open on its own
// book and asks, the settings keep that book, and what it saves then goes
// there. With nothing left unsaved the switch goes through.
TEST_F(ConnectionPanelTest, AVoucherWithUnsavedChangesHoldsTheSwitchToAnotherBook)
{
    VoucherRecordController* editor = openRentVoucher();
    ASSERT_NE(editor, nullptr);
    auto* description = editor->window()->findChild<QLineEdit*>(QStringLiteral("vouDescription"));
    description->setText(QStringLiteral("Rent, changed"));
    // editingFinished is emitted by hand, as leaving the field would emit it, so the editor takes
    // up the new description and counts as changed.
    emit description->editingFinished();
    settle();
    ASSERT_TRUE(editor->recordDidChange());
    QUOR_TEST_BOOK_OR_SKIP(target, "SQLite");
    markCurrent(target->modeller());
    const QString targetLabel = SavedConnections::makeConnectionLabel(connectionTo(*target));
    const QVariantMap before = OpenBook::currentConnection();
    // The chart opens after the editor, and then the editor is shown again. This puts the editor
    // first in the registry's order, which the check below that the question is in front relies
    // on.
    launcher_->launchChartOfAccounts();
    editor->showWindow();
    // A snapshot of the open windows, compared after the held switch to show that none closed.
    const QList<platform::WindowController*> open = WindowRegistry::windows();

    {
        AlertResponder keepChanges(QList<int>{Alert::FirstButton}); // Cancel
        type(connectionTo(*target));
        clickUse();
        settle();
        ASSERT_EQ(keepChanges.shown().size(), 1);
        EXPECT_EQ(keepChanges.shown().at(0).messageText, QStringLiteral("Do you want to save the changes made?"));
    }
    // Cancel holds the switch: the settings and the saved connections are unchanged, and the panel
    // still shows the book in use.
    EXPECT_EQ(OpenBook::currentConnection(), before);
    EXPECT_FALSE(savedLabels().contains(targetLabel));
    ASSERT_TRUE(WindowRegistry::windows().contains(editor));
    EXPECT_EQ(WindowRegistry::windows().value(0), editor) << "the question in front";
    EXPECT_EQ(sorted(WindowRegistry::windows()), sorted(open)) << "no window closes before every question is answered";
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->databaseName->text(), book_->databaseName());

    // Saved from its own window, the edit goes into the book in use and the editor closes; the
    // target still holds no voucher.
    editor->window()->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    settle();
    EXPECT_FALSE(WindowRegistry::windows().contains(editor));
    EXPECT_EQ(rowTexts(*book_, "SELECT `vouDescription` FROM act_vouchers"), QStringList{"Rent, changed"});
    EXPECT_EQ(rowTexts(*target, "SELECT COUNT(*) FROM act_vouchers"), QStringList{"0"});

    // With nothing left unsaved, the same switch asks nothing and goes through.
    AlertResponder none(QList<int>{});
    type(connectionTo(*target));
    clickUse();
    settle();
    EXPECT_TRUE(none.shown().isEmpty());
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseName), target->databaseName());
    EXPECT_TRUE(savedLabels().contains(targetLabel));
}

// A voucher whose lines no longer balance cannot be saved yet; the switch
// asks about it all the same, before any window closes. Don't Save lets it
// go: the windows close, and open again on the other book, and the voucher
// stays as stored.
TEST_F(ConnectionPanelTest, AVoucherThatCannotBeSavedYetAsksBeforeTheSwitchAndDontSaveLetsItGo)
{
    launcher_->launchChartOfAccounts();
    VoucherRecordController* editor = openRentVoucher();
    ASSERT_NE(editor, nullptr);
    // The debit typed into its cell and left with Tab.
    auto* lines = editor->window()->findChild<platform::TableView*>(QStringLiteral("detailsTableView"));
    QApplication::setActiveWindow(editor->window());
    lines->setFocus();
    // Finds the column whose identifier is vouDebit and makes row 0's cell in it current.
    for (int column = 0; column < lines->tableColumns().size(); ++column)
        if (lines->tableColumns().at(column).identifier == QLatin1String("vouDebit"))
            lines->setCurrentIndex(lines->model()->index(0, column));
    // F2 opens the cell's editor. The assertion checks that the keyboard is in a widget on the
    // table's viewport, the cell editor, before anything is typed.
    QTest::keyClick(lines, Qt::Key_F2);
    ASSERT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->parentWidget() == lines->viewport());
    // 90 in place of 100 leaves the lines unbalanced, 90 debit against 100 credit, so Save is
    // disabled.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("90"));
    // Tab leaves the cell and commits the typed value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    ASSERT_FALSE(editor->window()->findChild<QPushButton*>(QStringLiteral("btnSave"))->isEnabled());
    QUOR_TEST_BOOK_OR_SKIP(target, "SQLite");
    markCurrent(target->modeller());
    const QVariantMap before = OpenBook::currentConnection();
    const QList<platform::WindowController*> open = WindowRegistry::windows();

    {
        AlertResponder cancel(QList<int>{Alert::FirstButton});
        type(connectionTo(*target));
        clickUse();
        // Gives the event loop 50 ms for work that is not posted at once, before settling.
        QTest::qWait(50);
        settle();
        ASSERT_EQ(cancel.shown().size(), 1);
        // The question is shown as a sheet on the voucher editor, the window that holds the
        // change.
        EXPECT_EQ(cancel.shown().at(0).sheetWindowTitle, editor->title());
    }
    EXPECT_EQ(OpenBook::currentConnection(), before);
    // No window closed while the question was answered with Cancel.
    EXPECT_EQ(sorted(WindowRegistry::windows()), sorted(open));

    {
        AlertResponder dontSave(QList<int>{Alert::SecondButton});
        type(connectionTo(*target));
        clickUse();
        QTest::qWait(50);
        settle();
        EXPECT_EQ(dontSave.shown().size(), 1);
    }
    // Don't Save lets the switch through: the editor closes, the windows open again on the target,
    // and the stored lines stay balanced, untouched by the 90 typed.
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseName), target->databaseName());
    EXPECT_FALSE(WindowRegistry::windows().contains(editor));
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Quor Preferences", "Chart of Accounts"}));
    EXPECT_EQ(rowTexts(*book_, "SELECT `vouDebit`, `vouCredit` FROM act_v_details ORDER BY `vouSequenceNo`"),
              (QStringList{"100 0", "0 100"}));
}

// A new account typed into the chart's sheet holds the switch as an editor's
// changes do: the question comes up on the sheet, Cancel keeps the book, the
// window and the sheet with what was typed; Don't Save lets the sheet go and
// the switch goes through.
TEST_F(ConnectionPanelTest, TypingInTheChartsAccountSheetIsAskedAboutBeforeTheSwitch)
{
    launcher_->launchChartOfAccounts();
    auto* chart =
        qobject_cast<ChartOfAccountsController*>(WindowRegistry::find(QStringLiteral("Chart of Accounts")));
    ASSERT_NE(chart, nullptr);
    // createAccount shows its sheet on the chart window; the title typed into it is the unsaved
    // change.
    chart->acctDetailController()->createAccount();
    QWidget* sheet = platform::Sheet::attachedSheet(chart->window());
    ASSERT_NE(sheet, nullptr);
    auto* title = sheet->findChild<QLineEdit*>(QStringLiteral("acctTitle"));
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("Petty cash"));
    QUOR_TEST_BOOK_OR_SKIP(target, "SQLite");
    markCurrent(target->modeller());
    const QVariantMap before = OpenBook::currentConnection();

    {
        AlertResponder cancel(QList<int>{Alert::FirstButton});
        type(connectionTo(*target));
        clickUse();
        QTest::qWait(50);
        settle();
        ASSERT_EQ(cancel.shown().size(), 1);
        EXPECT_EQ(cancel.shown().at(0).messageText, QStringLiteral("Do you want to save the changes made?"));
        // The question is a sheet on the chart window, where the account sheet is.
        EXPECT_EQ(cancel.shown().at(0).sheetWindowTitle, QStringLiteral("Chart of Accounts"));
    }
    EXPECT_EQ(OpenBook::currentConnection(), before);
    ASSERT_TRUE(WindowRegistry::windows().contains(chart));
    // The same sheet pointer: Cancel kept the sheet itself, with the typed title, and not a new
    // one.
    EXPECT_EQ(platform::Sheet::attachedSheet(chart->window()), sheet);
    EXPECT_EQ(title->text(), QStringLiteral("Petty cash"));

    {
        AlertResponder dontSave(QList<int>{Alert::SecondButton});
        type(connectionTo(*target));
        clickUse();
        QTest::qWait(50);
        settle();
        EXPECT_EQ(dontSave.shown().size(), 1);
    }
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseName), target->databaseName());
    EXPECT_FALSE(WindowRegistry::windows().contains(chart));
}

// A database on a server that holds no book tables is refused with its
// reason, never offered the upgrade.
class EmptyServerDatabase : public ConnectionPanelTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EmptyServerDatabase, IsRefusedAndTheSettingsStay)
{
    QUOR_TEST_BOOK_OR_SKIP(server, GetParam());
    // A connection to the server with no database name, used to make the empty database and later
    // to drop it.
    const auto onServer = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        server->databaseType(), server->url(), QString(), server->user(), server->password(), server->port());
    ASSERT_TRUE(onServer);
    // A fresh name on each run, so no earlier database is reused.
    const QString empty = quor::test::TestServers::uniqueDatabaseName();
    ASSERT_TRUE(onServer->createDatabase(empty));
    const QVariantMap before = OpenBook::currentConnection();
    // The test server's own connection, with only the database name replaced by the empty one.
    QVariantMap record = connectionTo(*server);
    record.insert(SettingKeys::databaseName, empty);
    AlertResponder alerts(QList<int>{Alert::FirstButton});

    type(record);
    clickUse();
    settle();

    ASSERT_EQ(alerts.shown().size(), 1);
    // A server database is named by its connection label in the refusal.
    EXPECT_EQ(alerts.shown().at(0).messageText,
              SavedConnections::makeConnectionLabel(record) + " is not a Zirado, or it is damaged.");
    EXPECT_EQ(OpenBook::currentConnection(), before);
    EXPECT_FALSE(savedLabels().contains(SavedConnections::makeConnectionLabel(record)));
    // Dropped only when every assertion before it held.
    EXPECT_TRUE(onServer->dropDatabase(empty));
}

// Each server type is named by its own text.
INSTANTIATE_TEST_SUITE_P(Servers, EmptyServerDatabase, ::testing::Values("MySQL", "PostgreSQL"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(ConnectionPanelTest, CopyAndMoveActOnlyOnTheSavedSQLiteBookOnDisplay)
{
    ConnectionPanel* shown = panel();
    shown->saveConnection(connection("MySQL", "db.example", "books", "ann"));
    const QString own = SavedConnections::makeConnectionLabel(OpenBook::currentConnection());
    // Each case selects an entry, may edit its name, and checks that the menu item and both
    // buttons agree on whether Copy and Move are offered.
    const struct {
        const char* what;
        QString selected;
        QString typedName; // empty: the entry as shown
        bool enabled;
    } cases[] = {
        {"the SQLite book as saved", own, QString(), true},
        {"its fields edited", own, "Other.sqlite", false},
        {"a server connection", "MySQL ann@db.example/books", QString(), false},
    };
    for (const auto& each : cases) {
        // Chooses by label and emits activated to load the entry. This also replaces a name typed
        // in an earlier case.
        shown->savedConnectionsMenu->setCurrentText(each.selected);
        emit shown->savedConnectionsMenu->activated(shown->savedConnectionsMenu->currentIndex());
        if (!each.typedName.isEmpty()) {
            shown->databaseName->setText(each.typedName);
            emit shown->databaseName->textEdited(each.typedName);
        }
        // validateMenuItem gives the menu items' answer, checked against the buttons' state.
        EXPECT_EQ(shown->validateMenuItem(), each.enabled) << each.what;
        EXPECT_EQ(shown->btnCopyTo->isEnabled(), each.enabled) << each.what;
        EXPECT_EQ(shown->btnMoveTo->isEnabled(), each.enabled) << each.what;
    }
}

// Moving the book in use keeps Quor on it: the settings and the saved entry
// follow the file, and an entry that already named the new place goes.
TEST_F(ConnectionPanelTest, MovingTheBookInUseTakesTheSettingsAndTheEntryAlong)
{
    book_->addCompany(Record{{"comName", "Moved Company"}});
    const QString oldPath = book_->url() + "/" + book_->databaseName();
    const QString own = SavedConnections::makeConnectionLabel(OpenBook::currentConnection());
    const QVariantMap moved = connection("SQLite", folder_.path(), "Moved.sqlite", QString());
    panel()->saveConnection(connection("MySQL", "db.example", "books", "ann"));
    panel()->saveConnection(moved); // an older entry of the new place
    // Re-selects the book in use, since saving entries changes the menu's current entry.
    panel()->savedConnectionsMenu->setCurrentText(own);
    emit panel()->savedConnectionsMenu->activated(panel()->savedConnectionsMenu->currentIndex());
    platform::TestResponder<platform::SavePanel> panels([this](platform::SavePanel& savePanel) {
        savePanel.setDirectory(folder_.path());
        savePanel.setNameFieldStringValue(QStringLiteral("Moved.sqlite"));
        return int(platform::SavePanel::OK);
    });

    // Another connection writing to the book holds the move up; the window
    // goes on meanwhile, its file actions waiting.
    ASSERT_TRUE(book_->execute("BEGIN IMMEDIATE"));
    // The write lock that BEGIN IMMEDIATE took from another connection holds the move until the
    // COMMIT below.
    panel()->btnMoveTo->click();
    settle();
    // While held up, the panel is busy and offers neither Copy nor Move.
    EXPECT_TRUE(panel()->isBusy());
    EXPECT_FALSE(panel()->btnCopyTo->isEnabled());
    EXPECT_FALSE(panel()->btnMoveTo->isEnabled());
    ASSERT_TRUE(book_->execute("COMMIT"));
    waitForFiles();

    ASSERT_EQ(panels.shown().size(), 1);
    EXPECT_EQ(panels.shown().at(0).prompt, QStringLiteral("Move"));
    // The save panel names the book by its label.
    EXPECT_EQ(panels.shown().at(0).message, "Move " + own + " to:");
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    const QString label = SavedConnections::makeConnectionLabel(moved);
    // The moved book's entry takes the first place, which was the book in use's, and the older
    // entry for the same place is gone, leaving two entries rather than three.
    EXPECT_EQ(savedLabels(), (QStringList{label, "MySQL ann@db.example/books"}));
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseURL), folder_.path());
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseName), QStringLiteral("Moved.sqlite"));
    EXPECT_EQ(panel()->savedConnectionsMenu->currentText(), label);
    // Opened from the settings, the book at its new place still holds its company row.
    const auto book = OpenBook::dataModeller();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->lookup("SELECT `comName` FROM act_company").value_or(Array()).size(), 1);
}

// The new-book button of the open panel makes a book from the template in
// place of a file that was there, and shows it, once the user lets the file
// be replaced; otherwise the file stays as it was and nothing is made.
TEST_F(ConnectionPanelTest, ANewBookFromTheOpenPanelReplacesTheFileChosenOnlyWhenConfirmed)
{
    // The question asked before an existing file is replaced: not a sheet, with no window title.
    const Alert::Shown question{"Fresh.sqlite already exists.",
                                "Do you want to replace it?",
                                {"Cancel", "Replace"},
                                QString(),
                                false};
    const struct {
        const char* answer;
        int button;
        bool made;
    } cases[] = {{"Cancel", Alert::FirstButton, false}, {"Replace", Alert::SecondButton, true}};
    for (const auto& each : cases) {
        // The file is written again in each case, so the Cancel case finds it untouched and the
        // Replace case has a file to replace.
        const QString fresh = folder_.write(QStringLiteral("Fresh.sqlite"), "not a book yet");
        platform::TestResponder<platform::SavePanel> savePanels([this](platform::SavePanel& savePanel) {
            savePanel.setDirectory(folder_.path());
            savePanel.setNameFieldStringValue(QStringLiteral("Fresh.sqlite"));
            return int(platform::SavePanel::OK);
        });
        // The open panel's new-book button starts making a new book. The open panel itself is
        // dismissed with Cancel, and the name comes from the save panel.
        platform::TestResponder<platform::OpenPanel> openPanels([](platform::OpenPanel& openPanel) {
            openPanel.accessoryView()->findChild<QPushButton*>(QStringLiteral("btnNewBook"))->click();
            return int(platform::SavePanel::Cancel);
        });
        AlertResponder alerts(QList<int>{each.button});

        panel()->btnChooseFile->click();
        waitForFiles();

        ASSERT_EQ(savePanels.shown().size(), 1) << each.answer;
        EXPECT_EQ(savePanels.shown().at(0).message, QStringLiteral("Save a new Quor database as:"));
        // In either case exactly one alert is shown, the replace question.
        EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{question}) << each.answer;
        if (!each.made) {
            // After Cancel the file keeps its bytes, and the panel still shows the book in use.
            EXPECT_EQ(quor::test::TempDir::read(fresh), QByteArray("not a book yet")) << each.answer;
            EXPECT_EQ(panel()->databaseName->text(), book_->databaseName()) << each.answer;
            continue;
        }
        EXPECT_EQ(panel()->databaseName->text(), QStringLiteral("Fresh.sqlite"));
        EXPECT_EQ(panel()->databaseURL->text(), folder_.path());
        const auto made = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            "SQLite", folder_.path(), "Fresh.sqlite", QString(), QString());
        ASSERT_TRUE(made);
        EXPECT_TRUE(Launcher::isLatestZirado(*made));
        // No file named Fresh.sqlite.new is left beside the made book.
        EXPECT_FALSE(QFileInfo::exists(folder_.filePath("Fresh.sqlite.new")));
    }
    // Not switched to yet: the settings keep the book in use.
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseName), book_->databaseName());
}

// New… and Copy To… make their book in a file of a name no file had: files
// of the user's beside the chosen name, whatever their names, keep every
// byte whether the book is made or its making fails, and nothing else is
// left beside it. It fails when a folder holds the chosen name, and at once
// in a folder the user may not write.
TEST_F(ConnectionPanelTest, NewAndCopyLeaveTheUsersFilesBesideTheirBookAsTheyWere)
{
    // When quor::test::handedToOrdinaryUser() is true, the test returns at once and passes without
    // checks.
    if (quor::test::handedToOrdinaryUser())
        return;
    const QString books = folder_.filePath(QStringLiteral("Books"));
    const QString target = books + "/Fresh.sqlite";
    // The user's files whose names begin with the chosen name. Each is written with its own text,
    // so any change or replacement shows.
    const QStringList ownFiles{"Fresh.sqlite.new", "Fresh.sqlite.new-journal", "Fresh.sqlite.new.partial",
                               "Fresh.sqlite.partial", "Fresh.sqlite.partial-journal"};
    const QString own = SavedConnections::makeConnectionLabel(OpenBook::currentConnection());
    // The responder lives only inside the lambda, so it answers open panels shown during this
    // click and no later ones.
    const auto newBook = [] {
        platform::TestResponder<platform::OpenPanel> openPanels([](platform::OpenPanel& openPanel) {
            openPanel.accessoryView()->findChild<QPushButton*>(QStringLiteral("btnNewBook"))->click();
            return int(platform::SavePanel::Cancel);
        });
        panel()->btnChooseFile->click();
    };
    // Selects the book in use before Copy To…, since Copy acts only on the saved SQLite book on
    // display.
    const auto copyBook = [&] {
        panel()->savedConnectionsMenu->setCurrentText(own);
        emit panel()->savedConnectionsMenu->activated(panel()->savedConnectionsMenu->currentIndex());
        panel()->btnCopyTo->click();
    };
    enum class Place { Free, HeldByAFolder, InAReadOnlyFolder };
    // The expected failures: a folder holding the chosen name, and a folder in which no file can
    // be made.
    const QString nameHeld = "The book cannot be named " + target + ".";
    const QString readOnly = "No file can be made in the folder " + books + ": permission denied.";
    const struct {
        const char* what;
        std::function<void()> start;
        Place place;
        QString failure; // none when the book is made
    } cases[] = {
        {"New…", newBook, Place::Free, QString()},
        {"New…, the name held by a folder", newBook, Place::HeldByAFolder, nameHeld},
        {"New…, in a read-only folder", newBook, Place::InAReadOnlyFolder, readOnly},
        {"Copy To...", copyBook, Place::Free, QString()},
        {"Copy To..., the name held by a folder", copyBook, Place::HeldByAFolder, nameHeld},
        {"Copy To..., in a read-only folder", copyBook, Place::InAReadOnlyFolder, readOnly},
    };
    for (const auto& each : cases) {
        // Each case starts from a fresh Books folder that holds only the user's files.
        ASSERT_TRUE(QDir(books).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(books));
        for (const QString& name : ownFiles)
            folder_.write("Books/" + name, "the user's own " + name.toUtf8());
        if (each.place == Place::HeldByAFolder) {
            // A folder at the chosen path, with a file inside, holds the name so the book cannot
            // take it.
            ASSERT_TRUE(QDir().mkpath(target));
            folder_.write("Books/Fresh.sqlite/in-the-way", "a file of the folder");
        }
        if (each.place == Place::InAReadOnlyFolder)
            QFile::setPermissions(books, UnwritableBook::readOnlyFolder);
        platform::TestResponder<platform::SavePanel> savePanels([&](platform::SavePanel& savePanel) {
            savePanel.setDirectory(books);
            savePanel.setNameFieldStringValue(QStringLiteral("Fresh.sqlite"));
            return int(platform::SavePanel::OK);
        });
        AlertResponder alerts(QList<int>{Alert::FirstButton});

        each.start();
        waitForFiles();

        // Owner write is given back before reading, so that the next case can remove the folder.
        QFile::setPermissions(books, UnwritableBook::readOnlyFolder | QFileDevice::WriteOwner);
        for (const QString& name : ownFiles)
            EXPECT_EQ(quor::test::TempDir::read(books + "/" + name).toStdString(),
                      "the user's own " + name.toStdString())
                << each.what << ", " << name.toStdString();
        // A read-only folder gains nothing. Otherwise Fresh.sqlite is there too, as the new book
        // or as the folder that held its name. QDir::Name sorts it before its longer names, and
        // ownFiles is already in that order, so the joined lists compare.
        const QStringList left =
            each.place == Place::InAReadOnlyFolder ? ownFiles : QStringList{"Fresh.sqlite"} + ownFiles;
        // Hidden entries are listed too, so a leftover dot file would fail the check.
        EXPECT_EQ(QDir(books)
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
                      .join(" ")
                      .toStdString(),
                  left.join(" ").toStdString())
            << each.what;
        // A failing case must show exactly its message, answered with the first button; nothing
        // more is checked for it.
        if (!each.failure.isEmpty()) {
            ASSERT_EQ(alerts.shown().size(), 1) << each.what;
            EXPECT_EQ(alerts.shown().at(0).messageText.toStdString(), each.failure.toStdString())
                << each.what;
            continue;
        }
        // A made book shows no alert, is on display in the panel and has the latest version.
        EXPECT_TRUE(alerts.shown().isEmpty()) << each.what;
        EXPECT_EQ(panel()->databaseName->text(), QStringLiteral("Fresh.sqlite")) << each.what;
        const auto made = RVDataModeller::dataModellerWithConnectionForDatabaseDriver("SQLite", books,
                                                                                      "Fresh.sqlite", "", "");
        ASSERT_TRUE(made) << each.what;
        EXPECT_TRUE(Launcher::isLatestZirado(*made)) << each.what;
    }
}

// The book in use is never replaced by a new book or by a copy of another
// book, whatever the save panel was told: the file itself, by its identity,
// is refused, and the book keeps its data and its side files.
TEST_F(ConnectionPanelTest, NeitherANewBookNorACopyReplacesTheBookInUse)
{
    book_->addCompany(Record{{"comName", "Own Company"}});
    const QString inUse = book_->url() + "/" + book_->databaseName();
    // Another book, a copy whose company name is changed, so any copy of it over the book in use
    // would show as "Other Company".
    const QString other = folder_.filePath(QStringLiteral("Other.sqlite"));
    ASSERT_TRUE(BookFiles::copy(inUse, other));
    RVDataModeller::dataModellerWithConnectionForDatabaseDriver("SQLite", folder_.path(), "Other.sqlite", "",
                                                                "")
        ->execute("UPDATE act_company SET `comName` = 'Other Company'");
    // Replace is answered to this question, and the refusal below follows.
    const Alert::Shown question{book_->databaseName() + " already exists.",
                                "Do you want to replace it?",
                                {"Cancel", "Replace"},
                                QString(),
                                false};
    const Alert::Shown refusal{book_->databaseName() + " is the Zirado in use.",
                               "It cannot be replaced while it is in use. Choose another file, or switch to "
                               "another Zirado first.",
                               {"OK"},
                               "Quor Preferences",
                               true};
    const struct {
        const char* what;
        std::function<void()> start;
    } cases[] = {
        {"New Zirado…",
         [] {
             platform::TestResponder<platform::OpenPanel> openPanels([](platform::OpenPanel& openPanel) {
                 openPanel.accessoryView()->findChild<QPushButton*>(QStringLiteral("btnNewBook"))->click();
                 return int(platform::SavePanel::Cancel);
             });
             panel()->btnChooseFile->click();
         }},
        {"Copy To... of another book",
         [&] {
             // Saves and chooses the other book, so that Copy To… copies it and not the book in
             // use.
             panel()->saveConnection(connection("SQLite", folder_.path(), "Other.sqlite", QString()));
             emit panel()->savedConnectionsMenu->activated(panel()->savedConnectionsMenu->currentIndex());
             ASSERT_EQ(panel()->databaseName->text(), QStringLiteral("Other.sqlite"));
             panel()->btnCopyTo->click();
         }},
    };
    for (const auto& each : cases) {
        platform::TestResponder<platform::SavePanel> savePanels([&](platform::SavePanel& savePanel) {
            // The save panel is pointed at the book in use itself.
            savePanel.setDirectory(book_->url());
            savePanel.setNameFieldStringValue(book_->databaseName());
            return int(platform::SavePanel::OK);
        });
        AlertResponder alerts(QList<int>{Alert::SecondButton, Alert::FirstButton}); // Replace, OK

        each.start();
        waitForFiles();

        EXPECT_EQ(savePanels.shown().size(), 1) << each.what;
        EXPECT_EQ(alerts.shown(), (QList<Alert::Shown>{question, refusal})) << each.what;
        // A new connection reads the book in use, and its company is still Own Company.
        EXPECT_EQ(rowTexts(*book_->newModeller(), "SELECT `comName` FROM act_company"),
                  QStringList{"Own Company"})
            << each.what;
        // The book's -wal side file is still beside it.
        EXPECT_TRUE(QFileInfo::exists(inUse + "-wal")) << each.what;
        EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseName), book_->databaseName());
    }
}

// A book the user may not write is refused when it is to be used, chosen
// with Choose… or from the saved connections, before anything is written
// into it or an upgrade is offered; the connection in use stays.
TEST_F(ConnectionPanelTest, ABookThatCannotBeWrittenIsRefusedFromTheFieldsAndFromTheSavedConnections)
{
    if (quor::test::handedToOrdinaryUser())
        return;
    const QVariantMap before = OpenBook::currentConnection();
    // For each unwritable book, a copy of the book is made at its path and saved as an entry
    // before it is locked.
    for (const UnwritableBook& each : unwritableBooks(folder_.path())) {
        const QFileInfo book(each.path);
        ASSERT_TRUE(BookFiles::copy(book_->url() + "/" + book_->databaseName(), each.path));
        // Saved in the days it could be written.
        const QVariantMap record = connection("SQLite", book.absolutePath(), book.fileName(), QString());
        panel()->saveConnection(record);
        each.lock();
        // The bytes and the file list are taken after locking, to show afterwards that neither way
        // wrote anything.
        const QByteArray bytes = quor::test::TempDir::read(each.path);
        const QStringList files = QDir(book.absolutePath()).entryList(QDir::Files);
        const Alert::Shown refusal{
            "SQLite @" + each.path + " cannot be written.",
            each.cause + "\n\nNothing has been written into it, and the connection in use stays as it was.",
            {"OK"},
            "Quor Preferences",
            true};
        const struct {
            const char* way;
            bool fromSavedConnections;
        } ways[] = {{"chosen with Choose…", false}, {"picked from the saved connections", true}};
        // The same book is tried both ways; the open-panel responder matters only to Choose….
        for (const auto& [way, fromSavedConnections] : ways) {
            platform::TestResponder<platform::OpenPanel> openPanels([&](platform::OpenPanel& openPanel) {
                openPanel.setUrls({each.path});
                return int(platform::SavePanel::OK);
            });
            AlertResponder alerts(QList<int>{Alert::FirstButton});

            if (fromSavedConnections) {
                panel()->savedConnectionsMenu->setCurrentText(SavedConnections::makeConnectionLabel(record));
                emit panel()->savedConnectionsMenu->activated(panel()->savedConnectionsMenu->currentIndex());
            } else {
                panel()->btnChooseFile->click();
            }
            settle();
            // Either way, the panel must show the file before Use is clicked.
            ASSERT_EQ(panel()->databaseName->text(), book.fileName()) << each.name << ", " << way;
            clickUse();
            settle();

            // Exactly the refusal is shown, and afterwards only the preferences window is open.
            EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{refusal}) << each.name << ", " << way;
            EXPECT_EQ(OpenBook::currentConnection(), before) << each.name << ", " << way;
            EXPECT_EQ(WindowRegistry::titles(), QStringList{"Quor Preferences"}) << each.name << ", " << way;
            EXPECT_EQ(quor::test::TempDir::read(each.path), bytes) << each.name << ", " << way;
            EXPECT_EQ(QDir(book.absolutePath()).entryList(QDir::Files), files) << each.name << ", " << way;
        }
        each.unlockAndRemove();
    }
}

// Passwords written by an earlier version: into the keyring under their own
// connection's label, and out of the settings and the saved entries; with no
// keyring they stay where they were, still used, and the panel says that
// passwords last for this session only.
class LegacyPasswords : public ConnectionPanelTest, public ::testing::WithParamInterface<bool> {
protected:
    void beforeLaunch() override
    {
        // With the parameter false, the session bus address points at a socket that does not
        // exist, so no keyring answers. The final 1 makes setenv overwrite any address already
        // set.
        if (!GetParam()) // no Secret Service on this bus
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quor-test-bus", 1);
        QString problem;
        // The book in use is a MySQL test book. Without a server, server_ stays null and the test
        // itself decides whether to skip or fail.
        server_ = quor::test::TestBook::create("MySQL", &problem);
        if (!server_)
            return;
        markCurrent(server_->modeller());
        storeConnection("MySQL", locationOf(*server_), server_->databaseName(), server_->user());
        // The password goes into the settings under databasePassword, the legacy place the launch
        // is to move it from.
        settings().setObject(server_->password(), SettingKeys::databasePassword);
        // Saved entries are read from a fixture file in the form an earlier version wrote; one of
        // them carries a password.
        settings().setObject(quor::test::TempDir::read(
                                 QStringLiteral(QUOR_SOURCE_DIR "/tests/support/fixtures/saved-connections.plist")),
                             SettingKeys::savedConnections);
    }

    std::unique_ptr<quor::test::TestBook> server_;
};

TEST_P(LegacyPasswords, MoveIntoTheKeyringOnlyWhenOneAnswers)
{
    // Without a MySQL server the test fails where servers are required and is skipped elsewhere.
    if (!server_) {
        if (quor::test::TestServers::required())
            FAIL() << "no MySQL test server";
        GTEST_SKIP() << "no MySQL test server";
    }
    const bool keyring = GetParam();
    // The keyring case needs a keyring. Without one it is skipped, unless servers are required, in
    // which case the checks below fail.
    if (keyring && !platform::CredentialStore::usesKeyring() && !quor::test::TestServers::required())
        GTEST_SKIP() << "no keyring";
    const QString legacyLabel = QStringLiteral("MySQL ana@books.example.com/zirado_2024");
    const QString ownLabel = SavedConnections::makeConnectionLabel(OpenBook::currentConnection());
    ConnectionPanel* shown = panel();
    ASSERT_NE(shown, nullptr);

    EXPECT_EQ(platform::CredentialStore::usesKeyring(), keyring);
    EXPECT_EQ(platform::CredentialStore::find(ownLabel), server_->password());
    EXPECT_EQ(platform::CredentialStore::find(legacyLabel), QString("s3cret"));
    // With a keyring the settings no longer hold the password; without one they keep it.
    EXPECT_EQ(settings().storedObjectForKey(SettingKeys::databasePassword).isNull(), keyring);
    // Entry 1 is the legacy entry from the fixture, after the entry of the book in use.
    const QVariantMap legacyEntry = SavedConnections::read().value(1).toMap();
    EXPECT_EQ(legacyEntry.value(SavedConnections::connectionLabelKey), legacyLabel);
    EXPECT_EQ(legacyEntry.contains(SettingKeys::databasePassword), !keyring);
    EXPECT_EQ(shown->passwordNote->text(),
              keyring ? QString() : QStringLiteral("No keyring answers: passwords are kept for this session only."));
    // The book in use still opens with its password.
    EXPECT_TRUE(OpenBook::dataModeller());

    // Choosing shows the password from the store or the entry, or none.
    const struct {
        QString label;
        QString password;
    } choices[] = {
        {legacyLabel, "s3cret"},
        {"SQLite @/Users/ana/Documents/Zirado.sqlite", ""},
        {ownLabel, server_->password()},
    };
    // Each choice loads its entry and shows the password from the keyring or the entry, or none
    // for the SQLite book.
    for (const auto& choice : choices) {
        shown->savedConnectionsMenu->setCurrentText(choice.label);
        emit shown->savedConnectionsMenu->activated(shown->savedConnectionsMenu->currentIndex());
        EXPECT_EQ(shown->databasePassword->text(), choice.password) << choice.label.toStdString();
    }
}

// Names the two instances after the parameter.
INSTANTIATE_TEST_SUITE_P(Keyring, LegacyPasswords, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithKeyring" : "WithoutKeyring");
                         });

// The copy sheet: reached from the connection panel, it tests a target and
// copies the book in use into it, the window working on meanwhile.
TEST_F(ConnectionPanelTest, TheCopySheetTestsTargetsAsATable)
{
    QUOR_TEST_BOOK_OR_SKIP(mysql, "MySQL");
    QUOR_TEST_BOOK_OR_SKIP(postgresql, "PostgreSQL");
    // An existing SQLite book for the first case to connect to.
    ASSERT_TRUE(RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        "SQLite", folder_.path(), "Existing.sqlite", RVDatabaseSQLite::createNewUser, QString()));
    // Sets the database types the launcher offers; the sheet then starts on MySQL at localhost, as
    // checked below.
    launcher_->setDatabaseTypeArray({"SQLite", "MySQL", "PostgreSQL"});
    panel()->btnShowExportPanel->click();
    ExportPanel* sheet = panel()->exportPanel();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->missingOutlets(), QStringList());
    EXPECT_EQ(sheet->missingActions(), QStringList());
    EXPECT_TRUE(sheet->exportPanel->isVisible());
    EXPECT_EQ(sheet->exportDatabaseDriver->currentText(), QStringLiteral("MySQL"));
    EXPECT_EQ(sheet->exportDatabaseURL->text(), QStringLiteral("localhost"));
    EXPECT_EQ(sheet->exportDatabasePassword->echoMode(), QLineEdit::Password);

    // Each target is a working test connection with one thing spoiled: a wrong password, a
    // database not made yet, a name with punctuation, no name or no location.
    QVariantMap wrongPassword = connectionTo(*postgresql);
    wrongPassword.insert(SettingKeys::databasePassword, "wrong");
    QVariantMap missingDatabase = connectionTo(*mysql);
    missingDatabase.insert(SettingKeys::databaseName, "quor_not_made_yet");
    QVariantMap badName = connectionTo(*mysql);
    badName.insert(SettingKeys::databaseName, "books; DROP");
    QVariantMap noName = connectionTo(*mysql);
    noName.insert(SettingKeys::databaseName, "");
    QVariantMap noLocation = connectionTo(*postgresql);
    noLocation.insert(SettingKeys::databaseURL, "");
    const struct {
        const char* what;
        QVariantMap target;
        QString message;
    } cases[] = {
        {"an existing SQLite file", connection("SQLite", folder_.path(), "Existing.sqlite", ""),
         "Connection OK"},
        {"a missing SQLite file", connection("SQLite", folder_.path(), "Missing.sqlite", ""),
         QStringLiteral("Connection Fail\nSQLite database at path %1/Missing.sqlite not found.")
             .arg(folder_.path())},
        {"a server database not made yet", missingDatabase, "Connection OK"},
        {"no database name", noName, "Connection Fail\nThe database has no name: type it under Name."},
        {"no location", noLocation,
         "Connection Fail\nThe database has no location: type the server's host or choose the folder."},
        {"a wrong password", wrongPassword,
         QStringLiteral(
             "Connection Fail\nPostgreSQL connection to 127.0.0.1 failed: connection to server at "
             "\"127.0.0.1\", port %1 failed: FATAL:  password authentication failed for user \"%2\"")
             .arg(postgresql->port(), postgresql->user())},
        {"the book in use", connection("SQLite", book_->url(), book_->databaseName(), ""),
         "This is the book in use: a book cannot be copied into itself."},
        {"a name that is no plain identifier", badName,
         "A database name is made of letters, digits and underscores, does not start with a digit and has at "
         "most 64 characters."},
    };
    // Each case is typed and tested alone, and testing never starts a copy.
    for (const auto& each : cases) {
        typeTarget(sheet, each.target);
        sheet->testConnectButton->click();
        EXPECT_EQ(sheet->exportPanelDatabaseConnectionMessage->text(), each.message) << each.what;
        EXPECT_FALSE(sheet->isExporting()) << each.what;
    }
    // Testing a connection saves nothing, even when the test succeeds.
    EXPECT_FALSE(savedLabels().contains(SavedConnections::makeConnectionLabel(missingDatabase)));
}

// A connection that cannot be made says why after its words, in the copy
// sheet's Test Connection and in the panel's switch alike: a wrong password
// and an unknown host read differently, and neither shows the password.
TEST_F(ConnectionPanelTest, AFailedConnectionSaysWhyAndNeverShowsThePassword)
{
    QUOR_TEST_BOOK_OR_SKIP(mysql, "MySQL");
    QUOR_TEST_BOOK_OR_SKIP(postgresql, "PostgreSQL");
    // A password used nowhere else, so any message that contains it shows the password was let
    // out.
    const QString secret = QStringLiteral("Open-Sesame-4711");
    QVariantMap wrongPassword = connectionTo(*mysql);
    wrongPassword.insert(SettingKeys::databasePassword, secret);
    QVariantMap unknownHost = connectionTo(*postgresql);
    unknownHost.insert(SettingKeys::databaseURL, QStringLiteral("quor-no-such-host.invalid"));
    unknownHost.insert(SettingKeys::databasePassword, secret);
    const struct {
        const char* what;
        QVariantMap target;
        QString reason; // its beginning: the resolver's last words vary
    } cases[] = {
        {"a wrong password", wrongPassword,
         QStringLiteral("MySQL connection to 127.0.0.1 failed: Access denied for user '%1'@'127.0.0.1' "
                        "(using password: YES)")
             .arg(mysql->user())},
        {"an unknown host", unknownHost,
         QStringLiteral("PostgreSQL connection to quor-no-such-host.invalid failed: could not translate host "
                        "name \"quor-no-such-host.invalid\" to address: ")},
    };
    panel()->btnShowExportPanel->click();
    ExportPanel* sheet = panel()->exportPanel();
    ASSERT_NE(sheet, nullptr);
    QStringList shown;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        typeTarget(sheet, each.target);
        sheet->testConnectButton->click();
        const QString message = sheet->exportPanelDatabaseConnectionMessage->text();
        EXPECT_TRUE(message.startsWith("Connection Fail\n" + each.reason)) << message.toStdString();
        EXPECT_FALSE(message.contains(secret));
        shown << message;
    }
    // The two reasons differ, so a wrong password and an unknown host can be told apart.
    EXPECT_NE(shown.at(0), shown.at(1));
    // The sheet is closed before the same targets go through the panel's switch.
    sheet->closePanelButton->click();

    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        AlertResponder alerts(QList<int>{Alert::FirstButton});
        // In the switch's alert, the same reason follows "Error in connection parameters.".
        type(each.target);
        clickUse();
        settle();
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(alerts.shown().at(0).messageText, QStringLiteral("Cannot Connect to Database"));
        const QString informative = alerts.shown().at(0).informativeText;
        EXPECT_TRUE(informative.startsWith("Error in connection parameters.\n" + each.reason))
            << informative.toStdString();
        EXPECT_FALSE(informative.contains(secret));
    }
}

TEST_F(ConnectionPanelTest, TheCopySheetCopiesTheBookInUseAndSavesOnlyACompleteCopy)
{
    QUOR_TEST_BOOK_OR_SKIP(target, "PostgreSQL");
    book_->addCompany(Record{{"comName", "Copied Company"}});
    book_->addAccount("1000", "Assets", "Chart of Accounts", "Assets", "Debit", "Header");
    const QString own = SavedConnections::makeConnectionLabel(OpenBook::currentConnection());
    panel()->btnShowExportPanel->click();
    ExportPanel* sheet = panel()->exportPanel();
    // One row per batch, so the copy runs through many batches.
    sheet->setBatchRows(1);

    // A row the target cannot hold: listed, and nothing kept or saved.
    book_->addAccount("2000", QString(300, QChar('x')), "Chart of Accounts", "Liabilities", "Credit");
    // The account just added has a 300-character title, the one record the target refuses.
    typeTarget(sheet, connectionTo(*target));
    sheet->exportButton->click();
    // Right after the click the copy is still running: Close waits, and Stop is offered.
    EXPECT_FALSE(sheet->closePanelButton->isEnabled());
    EXPECT_TRUE(sheet->cancelExportButton->isEnabled());
    waitForCopy(sheet);
    EXPECT_EQ(sheet->exportPanelDatabaseExportMessage->text(),
              QStringLiteral("Export failed: the target refused 1 of the records (listed below). Nothing was copied."));
    EXPECT_TRUE(sheet->exportPanelDatabaseExportLog->toPlainText().startsWith("PostgreSQL error: "));
    // A failed copy is not saved as a connection.
    EXPECT_FALSE(savedLabels().contains(SavedConnections::makeConnectionLabel(connectionTo(*target))));
    EXPECT_TRUE(sheet->closePanelButton->isEnabled());

    // The same copy once the book is sound.
    book_->execute("DELETE FROM act_accounts WHERE `acctCode` = '2000'");
    // With the refused row deleted, the same copy succeeds and is saved as the last entry, while
    // the menu stays on the book in use.
    sheet->exportButton->click();
    waitForCopy(sheet);
    EXPECT_EQ(sheet->exportPanelDatabaseExportMessage->text(),
              QStringLiteral("Export Done.\nThis connection has been added to the end of the list of saved "
                             "connections. Close this panel and use the Save Connections pop-up menu to find it."));
    EXPECT_EQ(sheet->exportPanelDatabaseExportLog->toPlainText(), QString());
    EXPECT_EQ(savedLabels().last(), SavedConnections::makeConnectionLabel(connectionTo(*target)));
    EXPECT_EQ(panel()->savedConnectionsMenu->currentText(), own);
    // A new connection to the target finds the company and the one account copied.
    const auto copied = target->newModeller();
    EXPECT_EQ(rowTexts(*copied, "SELECT `comName` FROM act_company"), QStringList{"Copied Company"});
    EXPECT_EQ(rowTexts(*copied, "SELECT `acctCode` FROM act_accounts"), QStringList{"1000"});

    sheet->closePanelButton->click();
    EXPECT_FALSE(sheet->exportPanel->isVisible());
}

// A copy into MySQL whose connection is lost as the copied book takes the
// place of the target's: the sheet says done, and saves the connection, when
// a new connection finds the copy in place; when none can be made it says
// that whether it is cannot be told, and saves nothing.
TEST_F(ConnectionPanelTest, TheCopySheetSaysWhatBecameOfACopyWhoseConnectionWasLostAtItsLastStep)
{
    QUOR_TEST_BOOK_OR_SKIP(target, "MySQL");
    book_->addCompany(Record{{"comName", "Copied Company"}});
    panel()->btnShowExportPanel->click();
    ExportPanel* sheet = panel()->exportPanel();
    const struct {
        const char* what;
        LostRename::Fault fault;
        QString message;
        bool saved;
    } cases[] = {
        {"found in place", LostRename::Fault::AfterTheRename,
         "Export Done.\nThis connection has been added to the end of the list of saved connections. Close "
         "this "
         "panel and use the Save Connections pop-up menu to find it.",
         true},
        {"no new connection", LostRename::Fault::AfterTheRenameWithoutLogins,
         "Export interrupted: the connection was lost as the copy took the place of the target's book, and "
         "whether it did cannot be told (see below).",
         false},
    };
    for (const auto& each : cases) {
        // The target is emptied in each case, so the company name found afterwards comes from this
        // copy.
        target->execute("DELETE FROM act_company");
        // Makes the connection fail at the copy's last step in the way the case names; loggedIn
        // gives the connection the copy is to use.
        const LostRename lost(*target, target->databaseName(), each.fault);
        const QVariantMap record = lost.loggedIn(connectionTo(*target));

        typeTarget(sheet, record);
        sheet->exportButton->click();
        waitForCopy(sheet);

        // Told or not, the copy was in place in both cases.
        EXPECT_TRUE(lost.happened()) << each.what;
        EXPECT_EQ(sheet->exportPanelDatabaseExportMessage->text(), each.message) << each.what;
        EXPECT_EQ(savedLabels().contains(SavedConnections::makeConnectionLabel(record)), each.saved)
            << each.what;
        EXPECT_EQ(rowTexts(*target->newModeller(), "SELECT `comName` FROM act_company"),
                  QStringList{"Copied Company"})
            << each.what;
    }
}

// Stop ends a running copy, and the target holds exactly what it held
// before: nothing, in an empty SQLite file, or the book already on a server.
TEST_F(ConnectionPanelTest, TheCopySheetStopsACopyAndKeepsTheTargetAsItWas)
{
    // Forty accounts, copied one row per batch below, so the copy has many steps when Stop is
    // clicked.
    for (int i = 0; i < 40; ++i)
        book_->addAccount(QString::number(1000 + i), "Account", "Chart of Accounts", "Assets", "Debit");
    // An empty SQLite file serves as the first target.
    ASSERT_TRUE(RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        "SQLite", folder_.path(), "Target.sqlite", RVDatabaseSQLite::createNewUser, QString()));
    QUOR_TEST_BOOK_OR_SKIP(mysql, "MySQL");
    QUOR_TEST_BOOK_OR_SKIP(postgresql, "PostgreSQL");
    // The server targets already hold a book, which a stopped copy must leave as it was.
    for (quor::test::TestBook* server : {mysql.get(), postgresql.get()}) {
        server->addCompany(Record{{"comName", "Old book"}});
        server->addAccount("9999", "Old account", "Chart of Accounts", "Assets", "Debit");
    }
    const auto openFile = [&] {
        return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            "SQLite", folder_.path(), "Target.sqlite", QString(), QString());
    };
    const struct {
        QVariantMap target;
        // Opens the target afresh, both before and after the copy.
        std::function<std::shared_ptr<RVDataModeller>()> open;
    } cases[] = {
        {connection("SQLite", folder_.path(), "Target.sqlite", ""), openFile},
        {connectionTo(*mysql), [&] { return mysql->newModeller(); }},
        {connectionTo(*postgresql), [&] { return postgresql->newModeller(); }},
    };
    panel()->btnShowExportPanel->click();
    ExportPanel* sheet = panel()->exportPanel();
    sheet->setBatchRows(1);
    for (const auto& each : cases) {
        const std::string what = each.target.value(SettingKeys::databaseDriver).toString().toStdString();
        // The target's contents before the copy, compared after it stops.
        const QMap<QString, QStringList> before = contentsOf(*each.open());

        typeTarget(sheet, each.target);
        sheet->exportButton->click();
        // Stop is clicked right after Export, while the copy runs.
        sheet->cancelExportButton->click();
        waitForCopy(sheet);

        EXPECT_EQ(sheet->exportPanelDatabaseExportMessage->text(),
                  QStringLiteral("Export stopped. Nothing was copied."))
            << what;
        expectSameContents(contentsOf(*each.open()), before, what);
        EXPECT_FALSE(savedLabels().contains(SavedConnections::makeConnectionLabel(each.target))) << what;
    }
}

} // namespace
