/*
 * Tests the platform's save and open panels. A TestResponder for a panel type answers each
 * runModal, either with queued responses or with a function that edits the panel and returns a
 * response, and records in shown() what each panel presented. The cases cover how the proposed
 * name follows the allowed types, how a chosen file that already exists raises a replace alert
 * answered by an Alert responder, and that open and save panels have separate responders. Without
 * a responder, an offscreen modal panel cancels, while a sheet puts up a real QFileDialog that
 * borrows the accessory view and gives it back.
 */
#include "UserActions.h"

#include "support/TempDir.h"

#include "platform/ui/Alert.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TestResponder.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>

using namespace platform;
using namespace useractions;

namespace {

TEST(SavePanel, TheProposedNameCarriesTheExtensionOfTheAllowedTypes)
{
    // Each case gives a name, the first types, the types set later, and the names expected after
    // each step.
    const struct {
        const char* name;
        QStringList types;
        QStringList laterTypes;
        const char* proposed;
        const char* laterProposed;
    } cases[] = {
        {"Trial Balance-20240305", {"csv"}, {"xls"}, "Trial Balance-20240305.csv", "Trial Balance-20240305.xls"},
        {"report.CSV", {"csv"}, {"xls"}, "report.CSV", "report.xls"},
        {"Smith.Jones", {"csv"}, {"xls"}, "Smith.Jones.csv", "Smith.Jones.xls"},
        {"Untitled", {"sqlite", "sqlite3", "db"}, {}, "Untitled.sqlite", "Untitled"},
        {"book.db", {"sqlite", "sqlite3", "db"}, {"db"}, "book.db", "book.db"},
        {"book.db", {"sqlite", "sqlite3", "db"}, {}, "book.db", "book.db"},
        {"", {"csv"}, {"xls"}, "", ""},
    };
    // Examples: report.CSV already ends in csv in another case and is kept, then becomes
    // report.xls; Smith.Jones gets .csv added because Jones is not an allowed type; with several
    // types the first, sqlite, is added; Untitled.sqlite returns to Untitled when no types remain,
    // yet book.db stays book.db; an empty name stays empty.
    for (const auto& given : cases) {
        // A new panel per case keeps one case's types from affecting the next.
        SavePanel panel;
        panel.setNameFieldStringValue(QString::fromUtf8(given.name));
        panel.setAllowedFileTypes(given.types);
        EXPECT_EQ(panel.nameFieldStringValue(), QString::fromUtf8(given.proposed)) << given.name;
        panel.setAllowedFileTypes(given.laterTypes);
        EXPECT_EQ(panel.nameFieldStringValue(), QString::fromUtf8(given.laterProposed)) << given.name;
    }
}

TEST(SavePanel, RunModalGivesTheFileTheResponderChose)
{
    quor::test::TempDir folder;
    // The responder picks the folder and a new base name; the url shows the first allowed
    // extension, sqlite, added to it.
    TestResponder<SavePanel> panels([&](SavePanel& panel) {
        panel.setDirectory(folder.path());
        panel.setNameFieldStringValue(QStringLiteral("Copy of Zirado"));
        return int(SavePanel::OK);
    });
    SavePanel panel;
    panel.setMessage(QStringLiteral("Save a new Quor database as:"));
    panel.setNameFieldStringValue(QStringLiteral("Untitled"));
    panel.setAllowedFileTypes({"sqlite", "sqlite3", "db"});
    EXPECT_EQ(panel.runModal(), SavePanel::OK);
    EXPECT_EQ(panel.url(), folder.filePath(QStringLiteral("Copy of Zirado.sqlite")));
    // The record holds the panel as it was shown: the default Save prompt, the home folder, and
    // Untitled with the sqlite extension added.
    EXPECT_EQ(panels.shown().first(),
              (SavePanel::Shown{"Save a new Quor database as:", "Save", QDir::homePath(), "Untitled.sqlite",
                                {"sqlite", "sqlite3", "db"}, QString(), QString(), false}));
}

// A choice that names a file already there is asked about, as the dialog
// asks; the panel answers Cancel unless the user lets the file be replaced.
TEST(SavePanel, AChosenFileThatExistsIsReplacedOnlyWhenTheUserConfirmsIt)
{
    quor::test::TempDir folder;
    // The existing file makes the first three cases raise the replace question, which is not
    // attached to any window.
    folder.write(QStringLiteral("Zirado.sqlite"), "a book");
    const Alert::Shown question{"Zirado.sqlite already exists.",
                                "Do you want to replace it?",
                                {"Cancel", "Replace"},
                                QString(),
                                false};
    const struct {
        const char* chosen;
        QList<int> answers;
        int response;
        QList<Alert::Shown> asked;
    } cases[] = {
        {"Zirado.sqlite", {Alert::SecondButton}, SavePanel::OK, {question}},
        {"Zirado.sqlite", {Alert::FirstButton}, SavePanel::Cancel, {question}},
        {"Zirado.sqlite", {}, SavePanel::Cancel, {question}}, // nobody answers: nothing replaced
        {"New.sqlite", {}, SavePanel::OK, {}},
    };
    // Replace gives OK; Cancel, or an empty answer list, gives Cancel; a new name asks nothing and
    // gives OK.
    for (const auto& each : cases) {
        TestResponder<SavePanel> panels([&](SavePanel& panel) {
            panel.setDirectory(folder.path());
            panel.setNameFieldStringValue(QString::fromUtf8(each.chosen));
            return int(SavePanel::OK);
        });
        TestResponder<Alert> alerts(each.answers);
        SavePanel panel;
        panel.setAllowedFileTypes({"sqlite"});

        EXPECT_EQ(panel.runModal(), each.response) << each.chosen;

        EXPECT_EQ(alerts.shown(), each.asked) << each.chosen;
    }
    // An open panel opens what is there, and asks nothing.
    TestResponder<OpenPanel> openPanels([&](OpenPanel& panel) {
        panel.setUrls({folder.filePath(QStringLiteral("Zirado.sqlite"))});
        return int(SavePanel::OK);
    });
    // The empty Alert responder would record any question; an open panel on an existing file
    // raises none.
    TestResponder<Alert> alerts(QList<int>{});
    EXPECT_EQ(OpenPanel().runModal(), SavePanel::OK);
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST(OpenPanel, IsAnsweredByItsOwnResponder)
{
    // The save panel responder stays unused, which shows that responders are matched by panel
    // type.
    TestResponder<SavePanel> savePanels({SavePanel::OK});
    TestResponder<OpenPanel> openPanels([](OpenPanel& panel) {
        panel.setUrls({QStringLiteral("/books/Zirado.sqlite")});
        return int(SavePanel::OK);
    });
    OpenPanel panel;
    panel.setMessage(QStringLiteral("Select the path to ZiraDO"));
    panel.setPrompt(QStringLiteral("Choose"));
    EXPECT_EQ(panel.runModal(), SavePanel::OK);
    EXPECT_EQ(panel.url(), QStringLiteral("/books/Zirado.sqlite"));
    EXPECT_EQ(openPanels.shown().size(), 1);
    EXPECT_EQ(openPanels.shown().first().prompt, QStringLiteral("Choose"));
    EXPECT_TRUE(savePanels.shown().isEmpty());
}

TEST(SavePanel, OffscreenWithoutAResponderAModalPanelIsCancelledAtOnce)
{
    SavePanel panel;
    panel.setDirectory(QStringLiteral("/tmp"));
    // Without a responder the modal panel cancels at once and leaves the directory as it was set.
    EXPECT_EQ(panel.runModal(), SavePanel::Cancel);
    EXPECT_EQ(panel.directory(), QStringLiteral("/tmp"));
}

// Without a responder the real panel comes up as a sheet, titled as its
// window, holding the accessory, which goes back to its window when the
// panel ends.
TEST(SavePanel, ARealSheetLendsTheAccessoryAndTakesTheUsersChoice)
{
    quor::test::TempDir folder;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Transactions under Account 1210"));
    // The accessory starts hidden in its own window, so the checks below show the panel took it
    // and gave it back.
    auto* accessory = new QLabel(QStringLiteral("Format"), &window);
    accessory->hide();
    show(&window);
    SavePanel panel;
    panel.setDirectory(folder.path());
    panel.setNameFieldStringValue(QStringLiteral("Ledger"));
    panel.setAllowedFileTypes({"csv"});
    panel.setAccessoryView(accessory);
    std::optional<int> answer;
    // answer stays empty until the sheet ends and the callback runs.
    panel.beginSheetModalForWindow(&window, [&](int response) { answer = response; });
    settle();

    // The dialog is a child of the window, carries the window's title, and holds the accessory
    // visibly.
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Transactions under Account 1210"));
    EXPECT_TRUE(accessory->isVisible());
    EXPECT_TRUE(dialog->isAncestorOf(accessory));
    // Changing types while the sheet is up updates the default suffix and turns the proposed name
    // into Ledger.xls.
    panel.setAllowedFileTypes({"xls"});
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("xls"));
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_EQ(fileName->text(), QStringLiteral("Ledger.xls"));
    fileName->clear();
    type(fileName, QStringLiteral("Ledger 1000.xls"));
    QPushButton* save = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
    EXPECT_EQ(save->text(), QStringLiteral("Save"));
    // Save ends the sheet with OK; the url follows the typed name, and the accessory returns
    // hidden to its window.
    click(save);

    EXPECT_EQ(answer, SavePanel::OK);
    EXPECT_EQ(panel.url(), folder.filePath(QStringLiteral("Ledger 1000.xls")));
    EXPECT_EQ(accessory->parentWidget(), &window);
    EXPECT_FALSE(accessory->isVisible());
}

} // namespace
