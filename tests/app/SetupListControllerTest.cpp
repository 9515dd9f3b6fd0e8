// The cost-centre list on the special-accounts tab of the preferences window,
// on a real book: loading, adding, editing and deleting rows, the guards, and
// a change that fails leaving everything as it was.

#include "ChangedMeanwhileQuestion.h"
#include "support/DelegateBook.h"

#include "app/Preferences.h"
#include "app/SetupListController.h"
#include "book/AccountNotifications.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/UserActions.h"
#include "platform/ui/WindowRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

namespace {

using platform::Alert;
using platform::TableView;
using AlertResponder = platform::TestResponder<Alert>;
using quor::test::TestBook;

// Each test runs on every back end against a fresh book with one company and three cost centres:
// HQ, SALES and WORKS, the last at level 2 and the others at level 1, as stored() shows. Every
// costCentreSaved post is logged in posts_ as "old>new" codes, with "-" for a side the post lacks.
// Adding STORE logs "->STORE" and deleting WORKS logs "WORKS>-".
class CostCentreList : public DelegateBook {
protected:
    void SetUp() override
    {
        DelegateBook::SetUp();
        // Returning here leaves the fixture without data or observer when the back end was skipped
        // or setup already failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        book_->addCompany();
        book_->addCostCentre("HQ", "Head office");
        book_->addCostCentre("SALES", "Sales floor");
        book_->addCostCentre("WORKS", "Workshop", 2);
        center().addObserver(this, AccountNotifications::costCentreSaved, [this](const platform::Notification& posted) {
            const QVariantMap objects = posted.object.toMap();
            const auto code = [&](const QString& key) {
                // Each side of the change arrives as a Record in the posted map, and only its code
                // is logged.
                return objects.contains(key) ? objects.value(key).value<Record>().objectForKey("code").toString()
                                             : QStringLiteral("-");
            };
            posts_.append(code(AccountNotifications::oldObject) + ">" + code(AccountNotifications::newObject));
        });
    }

    void TearDown() override
    {
        // The observer is removed before windows close, so nothing closing can append to posts_ of
        // a fixture being torn down.
        center().removeObserver(this);
        // A row left without a code is let go, so that no window outlives the test.
        platform::TestResponder<platform::Alert> dontSave(
            [](platform::Alert&) { return platform::Alert::SecondButton; });
        // Closing happens while dontSave lives, so any alert it raises is answered with the second
        // button.
        platform::WindowRegistry::closeAll();
        DelegateBook::TearDown();
    }

    // Opens the preferences window on the special-accounts tab.
    SetupListController& openList()
    {
        launcher_->book().setUpQuorCoreData();
        auto* preferences = new Preferences;
        preferences->showWindow();
        // The tab is chosen by its title; if no tab has that title, the window stays on its
        // current tab.
        for (int index = 0; index < preferences->tabView()->count(); ++index) {
            if (preferences->tabView()->tabText(index) == QLatin1String("Special Accounts"))
                preferences->tabView()->setCurrentIndex(index);
        }
        // Empty lists mean every outlet and action of the window and of its list controller was
        // bound when it loaded.
        EXPECT_EQ(preferences->missingOutlets(), QStringList());
        EXPECT_EQ(preferences->missingActions(), QStringList());
        EXPECT_EQ(preferences->setupListController()->missingOutlets(), QStringList());
        return *preferences->setupListController();
    }

    // The list as shown: "code description" per row.
    static QStringList shown(SetupListController& list)
    {
        QStringList rows;
        TableView* view = list.detailsListView;
        // Reads the view, not the book, so sorting and rows not yet stored show as the user sees
        // them.
        for (int row = 0; row < view->numberOfRows(); ++row)
            rows.append(view->stringValue("code", row) + " " + view->stringValue("description", row));
        return rows;
    }

    QStringList stored()
    {
        QStringList rows;
        // Ordered by code and including the level column, so a new row's default level shows:
        // STORE appears as "STORE Warehouse 1".
        for (const Value& row : book_->lookup("SELECT * FROM act_costcentre ORDER BY `code`"))
            rows.append(row.record().objectForKey("code").toString() + " " +
                        row.record().objectForKey("description").toString() + " " +
                        row.record().objectForKey("centrelevel").toString());
        return rows;
    }

    // Types into a cell and ends editing, as the table view does: the guard
    // first, then the value when the guard lets the editor end.
    static bool edit(SetupListController& list, const QString& identifier, int row, const QString& text)
    {
        // A refused guard returns false before setObjectValue, so nothing reaches the controller,
        // as when the table view keeps the editor open.
        if (!list.textShouldEndEditing(list.detailsListView, identifier, row, text))
            return false;
        list.setObjectValue(list.detailsListView, Value(text), identifier, row);
        return true;
    }

    // The cell editor open in the list; editors closed before may linger
    // hidden until they are deleted.
    static QLineEdit* openCellEditor(SetupListController& list)
    {
        // The first visible QLineEdit under the viewport counts as the open editor; if none is
        // visible the result is nullptr.
        for (QLineEdit* editor : list.detailsListView->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    QStringList codesIn(const QString& table, const QString& column)
    {
        QStringList codes;
        // Both %1 take the column: codesIn("act_vouchers", "vouCostCentre1") selects that column
        // from act_vouchers, ordered by it.
        for (const Value& row : book_->lookup(QStringLiteral("SELECT `%1` FROM %2 ORDER BY `%1`").arg(column, table)))
            codes.append(row.record().objectForKey(column).toString());
        return codes;
    }

    void addFigure(const QString& costCentre)
    {
        // One monthly figure row for account 1000 in March 2024, naming the given cost centre in
        // consCostCentre1; two calls differ only in that code.
        book_->insert("act_consacct", Record{{"consYearMonth", "202403"},
                                             {"consAcctCode", "1000"},
                                             {"consCostCentre1", costCentre},
                                             {"consYear", 2024},
                                             {"consMonth", 3}});
    }

    // Log of costCentreSaved posts in arrival order, filled by the observer set up in SetUp.
    QStringList posts_;
};

TEST_P(CostCentreList, LoadsTheTitledColumnsAndTheRowsByCodeAndSortsByAHeader)
{
    SetupListController& list = openList();

    QStringList titles;
    for (const platform::TableColumn& column : list.detailsListView->tableColumns())
        titles.append(column.identifier + "=" + column.title);
    EXPECT_EQ(titles, (QStringList{"code=Code", "description=Description"}));
    EXPECT_EQ(shown(list), (QStringList{"HQ Head office", "SALES Sales floor", "WORKS Workshop"}));
    EXPECT_EQ(list.noOfRowsText->text(), "3 rows displayed");

    // A sort on description with false, which the reversed expected order shows to be descending,
    // replaces the code order of the load.
    list.detailsListView->setSortDescriptors({platform::SortDescriptor{"description", false}});
    EXPECT_EQ(shown(list), (QStringList{"WORKS Workshop", "SALES Sales floor", "HQ Head office"}));
}

TEST_P(CostCentreList, ANewRowIsStoredByItsCodeAloneAndNeverAsNull)
{
    SetupListController& list = openList();
    platform::BeepRecorder beeps;

    // addRow appends a blank row after the three loaded rows, selects it at index 3 and updates
    // the row count.
    list.addRow();
    EXPECT_EQ(shown(list).last(), " ");
    EXPECT_EQ(list.detailsListView->selectedRow(), 3);
    EXPECT_EQ(list.noOfRowsText->text(), "4 rows displayed");

    // A description typed first waits for the code.
    EXPECT_TRUE(edit(list, "description", 3, "Warehouse"));
    EXPECT_EQ(stored(), (QStringList{"HQ Head office 1", "SALES Sales floor 1", "WORKS Workshop 2"}));
    EXPECT_TRUE(posts_.isEmpty());

    // Typing the code writes the whole row, description included, and posts it as a new object
    // with no old one.
    EXPECT_TRUE(edit(list, "code", 3, "STORE"));
    EXPECT_EQ(stored(), (QStringList{"HQ Head office 1", "SALES Sales floor 1", "STORE Warehouse 1", "WORKS Workshop 2"}));
    EXPECT_EQ(posts_, QStringList{"->STORE"});
    EXPECT_EQ(beeps.count(), 0);

    // A row never given a code is gone at the next load.
    list.addRow();
    EXPECT_TRUE(edit(list, "description", 4, "Nothing yet"));
    // Reloading drops the row that never got a code; the book never held it.
    list.loadContentsOfTable("Cost Centres");
    EXPECT_EQ(shown(list), (QStringList{"HQ Head office", "SALES Sales floor", "STORE Warehouse", "WORKS Workshop"}));
    EXPECT_EQ(codesIn("act_costcentre", "code"), (QStringList{"HQ", "SALES", "STORE", "WORKS"}));
}

TEST_P(CostCentreList, AChangedCodeIsCarriedIntoVouchersLinesAndMonthlyFigures)
{
    // HQ is named on a voucher, on its line and on a monthly figure, so a rename has three tables
    // to carry.
    const Record voucher = book_->addVoucher("GE", QDate(2024, 3, 1), {{"vouCostCentre1", "HQ"}});
    book_->addLine(voucher, "1000", "10", "0");
    addFigure("HQ");
    SetupListController& list = openList();

    EXPECT_TRUE(edit(list, "code", 0, "HEAD"));

    EXPECT_EQ(codesIn("act_vouchers", "vouCostCentre1"), QStringList{"HEAD"});
    EXPECT_EQ(codesIn("act_v_details", "vouCostCentre1"), QStringList{"HEAD"});
    EXPECT_EQ(codesIn("act_consacct", "consCostCentre1"), QStringList{"HEAD"});
    EXPECT_EQ(stored().first(), "HEAD Head office 1");
    // The rename posts once, with the old code in the old object.
    EXPECT_EQ(posts_, QStringList{"HQ>HEAD"});

    // A changed description keeps the code in both objects.
    EXPECT_TRUE(edit(list, "description", 0, "Head office & board"));
    EXPECT_EQ(stored().first(), "HEAD Head office & board 1");
    EXPECT_EQ(posts_, (QStringList{"HQ>HEAD", "HEAD>HEAD"}));
}

TEST_P(CostCentreList, CodesAndDescriptionsAreCheckedBeforeTheEditorEnds)
{
    SetupListController& list = openList();
    // A 51-character code exceeds the 50 the column holds, and a 256-character description exceeds
    // the 255. HQ is row 0's own code and passes, as does a code no row has. An empty message
    // means the editor may end.
    const struct {
        QString identifier;
        QString text;
        QString message;
    } cases[] = {
        {"code", "SALES", "Code already exists."},
        {"code", "", "The code cannot be empty."},
        {"code", QString(51, 'C'), "The text is longer than the 50 characters the column holds."},
        {"description", QString(256, 'd'), "The text is longer than the 255 characters the column holds."},
        {"code", "HQ", ""},
        {"code", "NEW", ""},
        {"description", "Anything", ""},
    };
    for (const auto& each : cases) {
        // Each case gets its own BeepRecorder, so the count holds that case's beeps alone; every
        // case runs against row 0, HQ.
        platform::BeepRecorder beeps;

        // Only the guard runs and no value is set, so posts_ stays empty through every case.
        const bool ends = list.textShouldEndEditing(list.detailsListView, each.identifier, 0, each.text);

        EXPECT_EQ(ends, each.message.isEmpty()) << each.text.toStdString();
        EXPECT_EQ(list.message->text(), each.message) << each.text.toStdString();
        EXPECT_EQ(beeps.count(), each.message.isEmpty() ? 0 : 1) << each.text.toStdString();
    }
    EXPECT_TRUE(posts_.isEmpty());
}

// A code that differs from another cost centre's only in letter case or in
// blanks around it is that code on every back end: typed into the list it
// is refused and the cell stays in editing. A row may take its own code in
// another case.
TEST_P(CostCentreList, ACodeDifferingOnlyInCaseOrBlanksIsAnotherCostCentresCode)
{
    SetupListController& list = openList();
    const QStringList unchanged{"HQ Head office 1", "SALES Sales floor 1", "WORKS Workshop 2"};
    // Cases run in order on one list. Rows 0 and 1 are HQ and SALES until the last case renames HQ
    // to "hq", which then sorts after WORKS in the sorted list below.
    const struct {
        int row;
        const char* typed;
        const char* message; // empty: taken
        QStringList storedAfter;
    } cases[] = {
        {0, "sales", "Code already exists.", unchanged},
        {0, "SALES ", "Code already exists.", unchanged},
        {1, " Works", "Code already exists.", unchanged},
        {0, "hq", "", {"SALES Sales floor 1", "WORKS Workshop 2", "hq Head office 1"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.typed);
        platform::BeepRecorder beeps;
        // Column 0 is the code column; double-clicking opens the cell editor the user would type
        // into.
        useractions::doubleClickCell(list.detailsListView, 0, each.row);
        // Held as a QPointer, so a deleted editor reads as null instead of dangling.
        const QPointer<QLineEdit> cell = openCellEditor(list);
        ASSERT_TRUE(cell);
        // Selecting everything first makes the typed text replace the cell's code.
        cell->selectAll();
        useractions::type(cell, QString::fromLatin1(each.typed));
        useractions::press(cell, Qt::Key_Return);

        // A non-empty expected message means the code is refused.
        const bool refused = *each.message;
        EXPECT_EQ(list.message->text().toStdString(), each.message);
        EXPECT_EQ(beeps.count(), refused ? 1 : 0);
        // A refused code leaves that very editor open; an accepted one closes it.
        EXPECT_EQ(openCellEditor(list), refused ? cell.data() : nullptr) << "the cell stays in editing";
        QStringList storedAfter = stored();
        // Sorted here because the book's ORDER BY follows each back end's collation, which may
        // place "hq" differently.
        storedAfter.sort();
        EXPECT_EQ(storedAfter.join(" / ").toStdString(), each.storedAfter.join(" / ").toStdString());
        if (refused)
            useractions::press(cell, Qt::Key_Escape);
    }
    EXPECT_EQ(posts_, QStringList{"HQ>hq"});
}

TEST_P(CostCentreList, DeletionIsRefusedInTheGuardsOrderAndSelectsTheRowAbove)
{
    // HQ is named by a voucher header, SALES only by a line of a voucher whose header names none,
    // and WORKS only by a monthly figure.
    book_->addVoucher("GE", QDate(2024, 3, 1), {{"vouCostCentre1", "HQ"}});
    const Record other = book_->addVoucher("GE", QDate(2024, 3, 2), {{"vouCostCentre1", ""}});
    book_->addLine(other, "1000", "10", "0", {{"vouCostCentre1", "SALES"}});
    addFigure("WORKS");
    SetupListController& list = openList();
    const struct {
        int row;
        QString message;
        QStringList codesAfter;
    } cases[] = {
        {0, "Code is used by vouchers. Unable to delete.", {"HQ", "SALES", "WORKS"}},
        {1, "Code is used by voucher details. Unable to delete.", {"HQ", "SALES", "WORKS"}},
        {2, "", {"HQ", "SALES"}}, // monthly figures do not hold it
    };
    // Rows are deleted in order on one list. The refused first two leave the indexes unchanged, so
    // row 2 is still WORKS when its turn comes.
    for (const auto& each : cases) {
        platform::BeepRecorder beeps;
        list.detailsListView->selectRowIndexes({each.row}, false);

        list.deleteRow();

        EXPECT_EQ(list.message->text(), each.message) << each.row;
        EXPECT_EQ(beeps.count(), each.message.isEmpty() ? 0 : 1) << each.row;
        EXPECT_EQ(codesIn("act_costcentre", "code"), each.codesAfter) << each.row;
    }
    EXPECT_EQ(posts_, QStringList{"WORKS>-"});
    // After WORKS, row 2, is deleted, the selection moves to the row above, index 1.
    EXPECT_EQ(list.detailsListView->selectedRow(), 1);
    EXPECT_EQ(list.noOfRowsText->text(), "2 rows displayed");
}

TEST_P(CostCentreList, TheOnlyRowIsKeptEvenWhenUnused)
{
    // HQ is left alone and unused by any voucher or figure, so only the last-row guard can refuse
    // it.
    book_->execute("DELETE FROM act_costcentre WHERE `code` <> 'HQ'");
    SetupListController& list = openList();
    list.detailsListView->selectRowIndexes({0}, false);

    list.deleteRow();

    EXPECT_EQ(list.message->text(), "This is the only record. Unable to delete.");
    EXPECT_EQ(codesIn("act_costcentre", "code"), QStringList{"HQ"});
}

// A cost centre deleted while monthly figures still name it: renaming another
// code to it fails on the figures' key after vouchers and lines have moved.
TEST_P(CostCentreList, ARenameThatFailsLeavesBookListAndObserversAsTheyWere)
{
    const Record voucher = book_->addVoucher("GE", QDate(2024, 3, 1), {{"vouCostCentre1", "HQ"}});
    book_->addLine(voucher, "1000", "10", "0");
    // HQ's figure and OLD's figure share month and account, so moving HQ's figure to OLD meets a
    // key that already exists.
    addFigure("HQ");
    addFigure("OLD");
    SetupListController& list = openList();
    platform::BeepRecorder beeps;

    // The guard passes because no cost centre has the code OLD; the failure comes only while
    // writing.
    EXPECT_TRUE(edit(list, "code", 0, "OLD"));

    // Vouchers and lines, moved before the figures failed, are back at HQ: the rename was undone
    // as a whole.
    EXPECT_EQ(codesIn("act_vouchers", "vouCostCentre1"), QStringList{"HQ"});
    EXPECT_EQ(codesIn("act_v_details", "vouCostCentre1"), QStringList{"HQ"});
    EXPECT_EQ(codesIn("act_consacct", "consCostCentre1"), (QStringList{"HQ", "OLD"}));
    EXPECT_EQ(codesIn("act_costcentre", "code"), (QStringList{"HQ", "SALES", "WORKS"}));
    EXPECT_EQ(shown(list).first(), "HQ Head office");
    // No post is made for a rename that did not happen, and the failure is reported in the message
    // field with one beep.
    EXPECT_TRUE(posts_.isEmpty());
    EXPECT_FALSE(list.message->text().isEmpty());
    EXPECT_EQ(beeps.count(), 1);
}

// Two people edit one cost centre: the list stores an edit only over the row
// it read. Another connection changed or deleted the row meanwhile: nothing
// is written and the list asks; Reload shows the book's rows, Keep Mine
// (confirmed) stores the edit over the other change, Cancel leaves both.
TEST_P(CostCentreList, AnEditOfARowChangedMeanwhileIsRefusedAndAsked)
{
    SetupListController& list = openList();
    // Both statements run through book_, a connection other than the list's, after the list has
    // loaded its rows.
    const char* const otherDescription =
        "UPDATE act_costcentre SET `description` = 'Sales by phone' WHERE `code` = 'SALES'";
    const char* const otherDeletion = "DELETE FROM act_costcentre WHERE `code` = 'SALES'";
    // The answers are the buttons, in the order asked. The first reloads, the third cancels, and
    // the second keeps mine but then needs a confirmation, where the second button confirms and
    // the first does not. "stored" is the book afterwards and "shown" is the list.
    const struct {
        const char* name;
        const char* other;
        const char* column;
        const char* text;
        QList<int> answers;
        QStringList stored;
        QStringList shown;
    } cases[] = {
        {"description changed, Reload",
         otherDescription,
         "description",
         "Showroom",
         {Alert::FirstButton},
         {"HQ Head office 1", "SALES Sales by phone 1", "WORKS Workshop 2"},
         {"HQ Head office", "SALES Sales by phone", "WORKS Workshop"}},
        {"description changed, Keep Mine",
         otherDescription,
         "description",
         "Showroom",
         {Alert::SecondButton, Alert::SecondButton},
         {"HQ Head office 1", "SALES Showroom 1", "WORKS Workshop 2"},
         {"HQ Head office", "SALES Showroom", "WORKS Workshop"}},
        {"description changed, Keep Mine not confirmed",
         otherDescription,
         "description",
         "Showroom",
         {Alert::SecondButton, Alert::FirstButton},
         {"HQ Head office 1", "SALES Sales by phone 1", "WORKS Workshop 2"},
         {"HQ Head office", "SALES Sales floor", "WORKS Workshop"}},
        {"row deleted, Reload",
         otherDeletion,
         "code",
         "SHOP",
         {Alert::FirstButton},
         {"HQ Head office 1", "WORKS Workshop 2"},
         {"HQ Head office", "WORKS Workshop"}},
        {"row deleted, Cancel",
         otherDeletion,
         "code",
         "SHOP",
         {Alert::ThirdButton},
         {"HQ Head office 1", "WORKS Workshop 2"},
         {"HQ Head office", "SALES Sales floor", "WORKS Workshop"}},
    };
    for (const auto& each : cases) {
        // Each case restores SALES as loaded and removes a SHOP left by an earlier case, then
        // reloads the list so it reads the row before the other change.
        book_->execute("DELETE FROM act_costcentre WHERE `code` IN ('SALES', 'SHOP')");
        book_->addCostCentre("SALES", "Sales floor");
        list.loadContentsOfTable("Cost Centres");
        posts_.clear();
        book_->execute(each.other);
        AlertResponder alerts(each.answers);

        // Row 1 is SALES. The guard passes and the edit is handed on, so the refusal comes only
        // when writing.
        EXPECT_TRUE(edit(list, each.column, 1, each.text)) << each.name;
        // Each answer arrives from the event loop, the confirmation after the question.
        QTest::qWaitFor([&] { return alerts.shown().size() >= each.answers.size(); }, 2000);
        // One more pass of the event loop lets the work after the last answer finish before the
        // checks.
        QCoreApplication::processEvents();

        ASSERT_GE(alerts.shown().size(), 1) << each.name;
        EXPECT_EQ(alerts.shown().at(0),
                  changedMeanwhileQuestion("The cost centre SALES was changed meanwhile."))
            << each.name;
        EXPECT_EQ(alerts.shown().size(), each.answers.size()) << each.name;
        EXPECT_EQ(stored(), each.stored) << each.name;
        // After Cancel or an unconfirmed Keep Mine, the list keeps its stale rows; only Reload and
        // a confirmed Keep Mine show the book's rows.
        EXPECT_EQ(shown(list), each.shown) << each.name;
        // Only a stored Keep Mine posts, as an update from SALES to SALES.
        EXPECT_EQ(posts_,
                  each.stored.contains("SALES Showroom 1") ? QStringList{"SALES>SALES"} : QStringList())
            << each.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, CostCentreList, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
