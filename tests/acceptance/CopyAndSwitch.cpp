#include "CopyAndSwitch.h"
#include "RunningWindows.h"

#include "accounts/TrialBalanceController.h"
#include "app/ConnectionPanel.h"
#include "app/ExportPanel.h"
#include "app/Launcher.h"
#include "app/Preferences.h"
#include "book/SavedConnections.h"
#include "book/SettingKeys.h"
#include "platform/core/CredentialStore.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/UserActions.h"
#include "platform/ui/WindowRegistry.h"
#include "support/BookConnections.h"
#include "support/TestBook.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::WindowRegistry;
using quor::test::TestBook;

void waitForSearches(TrialBalanceController* trial)
{
    settle(50);
    const QDeadlineTimer deadline(30000);
    while (trial->pendingSearches() > 0 && !deadline.hasExpired())
        settle(20);
    EXPECT_EQ(trial->pendingSearches(), 0) << "the trial balance did not finish its search";
}

// The trial balance of the book in use as a user reads it: opened from its
// menu item, every level expanded with its button; its title, then each row
// indented by its level with the cells of every column, then the six totals.
// The window is closed again.
QStringList shownTrialBalance()
{
    QAction* item = platform::ApplicationMenus::instance().action(QStringLiteral("actionTrialBalance"));
    if (!item || !item->isEnabled()) {
        ADD_FAILURE() << "the trial balance cannot be opened from its menu";
        return {};
    }
    item->trigger();
    auto* trial = frontmost<TrialBalanceController>();
    if (!trial) {
        ADD_FAILURE() << "no trial balance opened";
        return {};
    }
    waitForSearches(trial);
    auto* expandAll = trial->window()->findChild<QPushButton*>(QStringLiteral("btnExpandAll"));
    if (!expandAll) {
        ADD_FAILURE() << "no Expand All button";
        return {};
    }
    const int collapsedRows = trial->acctOutlineView->numberOfRows();
    useractions::click(expandAll);
    waitForSearches(trial);
    EXPECT_GT(trial->acctOutlineView->numberOfRows(), collapsedRows) << "Expand All showed no more rows";

    QStringList shown{trial->title()};
    platform::OutlineView* outline = trial->acctOutlineView;
    for (int row = 0; row < outline->numberOfRows(); ++row) {
        QStringList cells;
        for (const platform::TableColumn& column : outline->tableColumns())
            cells.append(outline->stringValue(column.identifier, row));
        shown.append(QString(outline->levelForRow(row) * 2, QLatin1Char(' ')) + cells.join(QStringLiteral(" | ")));
    }
    QStringList totals;
    for (const QLabel* total : {trial->ttlOpeningDebit, trial->ttlOpeningCredit, trial->ttlDebit, trial->ttlCredit,
                                trial->ttlClosingDebit, trial->ttlClosingCredit})
        totals.append(total ? total->text() : QStringLiteral("(none)"));
    shown.append(QStringLiteral("Totals ") + totals.join(QStringLiteral(" | ")));
    // A trial balance balances: else its figures prove nothing when equal.
    EXPECT_FALSE(trial->ttlClosingDebit->text().isEmpty());
    EXPECT_EQ(trial->ttlDebit->text(), trial->ttlCredit->text());
    EXPECT_EQ(trial->ttlClosingDebit->text(), trial->ttlClosingCredit->text());
    trial->close();
    settle(50);
    return shown;
}

// The connection tab of the preferences window, opened from the menu when
// the window is not up, and shown.
ConnectionPanel* connectionTab()
{
    auto* preferences = qobject_cast<Preferences*>(WindowRegistry::find(Preferences::windowTitle()));
    if (!preferences) {
        QAction* item = platform::ApplicationMenus::instance().action(QStringLiteral("actionPreferences"));
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        settle(200);
        preferences = qobject_cast<Preferences*>(WindowRegistry::find(Preferences::windowTitle()));
    }
    if (!preferences)
        return nullptr;
    preferences->window()->show();
    if (auto* tabs = preferences->window()->findChild<QTabWidget*>())
        for (int index = 0; index < tabs->count(); ++index)
            if (tabs->tabText(index).remove(QLatin1Char('&')) == ConnectionPanel::tabLabel)
                tabs->setCurrentIndex(index);
    settle(50);
    return preferences->connectionPanel();
}

// Switches the application to a saved connection as a user does: the entry
// chosen from the pop-up of the connection tab, which shows its fields, and
// the Use button clicked. No alert may come up. A record with a password
// checks that the entry brought it along.
void switchTo(const QVariantMap& connection)
{
    const QString label = SavedConnections::makeConnectionLabel(connection);
    ConnectionPanel* panel = connectionTab();
    ASSERT_TRUE(panel);
    const int entry = panel->savedConnectionsMenu->findText(label);
    ASSERT_GE(entry, 0) << label.toStdString() << " is not among the saved connections";
    panel->savedConnectionsMenu->setCurrentIndex(entry);
    emit panel->savedConnectionsMenu->activated(entry);
    EXPECT_EQ(panel->databaseName->text(), connection.value(SettingKeys::databaseName).toString());
    if (connection.contains(SettingKeys::databasePassword))
        EXPECT_EQ(panel->databasePassword->text(), connection.value(SettingKeys::databasePassword).toString())
            << "the password comes from the credential store";
    auto* use = panel->page->findChild<QPushButton*>(QStringLiteral("btnUseConnection"));
    ASSERT_TRUE(use && use->isEnabled());
    platform::TestResponder<platform::Alert> alerts(QList<int>{});
    useractions::click(use);
    settle(200);
    for (const platform::Alert::Shown& shown : alerts.shown())
        ADD_FAILURE() << "alert" << (shown.asSheet ? " on " + shown.sheetWindowTitle.toStdString() : std::string())
                      << ": " << shown.messageText.toStdString() << " " << shown.informativeText.toStdString();
    const QVariantMap now = OpenBook::currentConnection();
    for (const QString& key : {SettingKeys::databaseDriver, SettingKeys::databaseURL, SettingKeys::databaseName})
        EXPECT_EQ(now.value(key).toString(), connection.value(key).toString()) << key.toStdString();
    EXPECT_TRUE(WindowRegistry::titles().contains(QStringLiteral("Chart of Accounts")))
        << WindowRegistry::titles().join(QStringLiteral(", ")).toStdString();
}

} // namespace

void copyToTheOtherBackEndsAndSwitch()
{
    const QVariantMap inUse = OpenBook::currentConnection();
    const QString inUseDriver = inUse.value(SettingKeys::databaseDriver).toString();

    // A new book on each other back end to copy into. Declared before
    // anything that could reach them: they go last.
    std::vector<std::unique_ptr<TestBook>> targets;
    for (const char* databaseType : TestBook::databaseTypes()) {
        if (QLatin1String(databaseType) == inUseDriver)
            continue;
        QString problem;
        std::unique_ptr<TestBook> target = TestBook::create(QLatin1String(databaseType), &problem);
        if (!target) {
            if (TestBook::serverMissing(QLatin1String(databaseType)) && !quor::test::TestServers::required())
                continue;
            FAIL() << problem.toStdString();
        }
        targets.push_back(std::move(target));
    }
    ASSERT_FALSE(targets.empty());

    // A tidy desk first, as before a switch of books: every window still
    // open is closed, a question about unsaved changes answered Don't Save.
    {
        platform::TestResponder<platform::Alert> dontSave(QList<int>{platform::Alert::SecondButton});
        WindowRegistry::closeAll();
        settle(50);
        for (const platform::Alert::Shown& shown : dontSave.shown())
            EXPECT_EQ(shown.buttons, (QStringList{"Cancel", "Don't Save"})) << shown.messageText.toStdString();
        ASSERT_EQ(WindowRegistry::titles(), QStringList());
    }

    const QStringList before = shownTrialBalance();
    ASSERT_GT(before.size(), 10) << before.join(QLatin1Char('\n')).toStdString();

    // The copies, one after the other in the same sheet: the target typed,
    // tested, then copied while the sheet shows how far the copy is.
    ConnectionPanel* panel = connectionTab();
    ASSERT_TRUE(panel);
    useractions::click(panel->btnShowExportPanel);
    ExportPanel* sheet = panel->exportPanel();
    ASSERT_TRUE(sheet && sheet->exportPanel->isVisible());
    for (const std::unique_ptr<TestBook>& target : targets) {
        SCOPED_TRACE("copy to " + target->databaseType().toStdString());
        const QVariantMap record = quor::test::connectionTo(*target);
        quor::test::typeTarget(sheet, record);
        useractions::click(sheet->testConnectButton);
        EXPECT_EQ(sheet->exportPanelDatabaseConnectionMessage->text(), QStringLiteral("Connection OK"));
        // The click starts the job and returns: the sheet says at once what
        // it copies to, and only Stop is offered until the copy ends.
        QTest::mouseClick(sheet->exportButton, Qt::LeftButton);
        EXPECT_EQ(sheet->exportPanelDatabaseExportMessage->text(),
                  QStringLiteral("Exporting from Zirado to %1 %2@%3")
                      .arg(target->databaseType(), target->databaseName(), quor::test::locationOf(*target)));
        EXPECT_TRUE(sheet->isExporting());
        EXPECT_FALSE(sheet->closePanelButton->isEnabled());
        EXPECT_TRUE(sheet->cancelExportButton->isEnabled());
        const QStringList lines = quor::test::waitForCopy(sheet);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(),
                  QStringLiteral("Export Done.\nThis connection has been added to the end of the list of saved "
                                 "connections. Close this panel and use the Save Connections pop-up menu to find it."))
            << lines.join(QLatin1Char('\n')).toStdString() << "\n"
            << sheet->exportPanelDatabaseExportLog->toPlainText().toStdString();
        EXPECT_EQ(sheet->exportPanelDatabaseExportLog->toPlainText(), QString());
        EXPECT_GE(panel->savedConnectionsMenu->findText(SavedConnections::makeConnectionLabel(record)), 0);
        // The pop-up stays on the book in use.
        EXPECT_EQ(panel->savedConnectionsMenu->currentText(), SavedConnections::makeConnectionLabel(inUse));
    }
    ASSERT_TRUE(sheet->closePanelButton->isEnabled());
    useractions::click(sheet->closePanelButton);
    EXPECT_FALSE(sheet->exportPanel->isVisible());

    // Each copy switched to, its trial balance the same.
    for (const std::unique_ptr<TestBook>& target : targets) {
        SCOPED_TRACE("switched to " + target->databaseType().toStdString());
        switchTo(quor::test::connectionTo(*target));
        const std::shared_ptr<RVDataModeller> book = OpenBook::dataModeller();
        ASSERT_TRUE(book);
        EXPECT_EQ(book->databaseType(), target->databaseType());
        EXPECT_EQ(shownTrialBalance(), before);
    }

    // Back on the book in use; the switch closed the copies' windows, and
    // their connections go with them before the copies and their passwords.
    switchTo(inUse);
    settle(50);
    for (const std::unique_ptr<TestBook>& target : targets)
        platform::CredentialStore::remove(SavedConnections::makeConnectionLabel(quor::test::connectionTo(*target)));
}
