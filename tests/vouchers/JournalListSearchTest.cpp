// The journal list's search field and column menus: the two menus as built
// from the columns, matching in memory on rows read from every back end (in
// a time zone away from UTC), the scope, hiding and showing columns, and the
// selected voucher kept across searches and new periods.

#include "JournalListTest.h"

#include "datakit/DataKitTestSupport.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/Beep.h"
#include "platform/ui/SearchField.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

using platform::MenuItem;

// "title|tag|enabled|on|indent|action" of each item; "-" for a separator.
QStringList itemTexts(const QList<MenuItem>& items)
{
    // Each menu item becomes one string, so whole menus can be compared as lists: "e"/"d" for
    // enabled, "on"/"off" for checked, and "act" when the item has an action.
    QStringList texts;
    for (const MenuItem& item : items)
        texts.append(item.separator ? QStringLiteral("-")
                                    : QStringLiteral("%1|%2|%3|%4|%5|%6")
                                          .arg(item.title)
                                          .arg(item.tag)
                                          .arg(item.enabled ? "e" : "d", item.on ? "on" : "off")
                                          .arg(item.indentationLevel)
                                          .arg(item.action ? "act" : ""));
    return texts;
}

// The seven default column titles, in the order the list shows them.
const QStringList columnTitles{"Date", "Reference", "Description", "Account", "Payee", "Amount", "Status"};

QStringList searchMenuFor(const QStringList& visible, const QString& scope)
{
    // The expected search menu has two disabled headings. Under them come "All Columns" and each
    // visible title, indented once with an action; only the title equal to the scope is on. The
    // recent-searches items follow with fixed tags 1000 to 1003.
    QStringList texts{"Search All Journal Records|0|d|off|0|",
                      QStringLiteral("All Columns|0|e|%1|1|act").arg(scope == "All Columns" ? "on" : "off"), "-",
                      "Search Column|0|d|off|0|"};
    for (const QString& title : visible)
        texts.append(QStringLiteral("%1|0|e|%2|1|act").arg(title, title == scope ? "on" : "off"));
    texts << "-" << "Recent Searches|1000|e|off|0|" << "Item|1001|e|off|1|" << "Clear|1002|e|off|0|"
          << "Recent Searches (Empty)|1003|e|off|0|";
    return texts;
}

QStringList cornerMenuFor(const QStringList& visible, const QStringList& hidden)
{
    // The expected corner menu is a disabled heading and a separator, then the visible titles
    // checked and the hidden ones unchecked.
    QStringList texts{"Show/Hide Column:|0|d|off|0|", "-"};
    for (const QString& title : visible)
        texts.append(title + "|0|e|on|0|act");
    for (const QString& title : hidden)
        texts.append(title + "|0|e|off|0|act");
    return texts;
}

class JournalListSearchTest : public JournalListTest {
protected:
    void SetUp() override
    {
        JournalListTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto amount = [](const char* text) { return Decimal::fromString(QString::fromLatin1(text)); };
        // The descriptions hold "%", "_" and "\", and the payees mix cases, to test matching.
        // Three vouchers fall in March. The April one has the same payee and amount as rent_, so
        // only the period tells them apart.
        rent_ = book_->addVoucher("CP", QDate(2024, 3, 9),
                                  Record{{"vouDescription", "Rent 50% off"}, {"vouPayorPayee", "Corner Shop"},
                                         {"vouPaidAmtOut", amount("1234.50")}, {"vouCheckAcctOut", "1000"}});
        fees_ = book_->addVoucher("CP", QDate(2024, 3, 12),
                                  Record{{"vouDescription", "fees a_b"}, {"vouPayorPayee", "Bank"},
                                         {"vouPaidAmtOut", amount("75")}, {"vouCheckAcctOut", "1000"}});
        path_ = book_->addVoucher("CP", QDate(2024, 3, 20),
                                  Record{{"vouDescription", "C:\\files"}, {"vouPayorPayee", "CASH desk"},
                                         {"vouPaidAmtOut", amount("9")}, {"vouCheckAcctOut", "1000"}});
        april_ = book_->addVoucher("CP", QDate(2024, 4, 3),
                                   Record{{"vouDescription", "Rent April"}, {"vouPayorPayee", "Corner Shop"},
                                          {"vouPaidAmtOut", amount("1234.50")}, {"vouCheckAcctOut", "1000"}});
    }
    static QString refNo(const Record& voucher) { return voucher.objectForKey("vouRefNo").toString(); }

    QStringList searchFor(JournalListController* list, const QString& text)
    {
        // The text is set and search is called directly, skipping key events; the shown references
        // are returned.
        list->searchField->setText(text);
        list->search();
        return shown(list);
    }
    static void chooseScope(JournalListController* list, const QString& title)
    {
        // Runs the action of the first item with that title and an action, and fails the test if
        // there is none.
        for (const MenuItem& item : list->searchField->searchMenuTemplate())
            if (item.action && item.title == title) {
                item.action(item);
                return;
            }
        ADD_FAILURE() << "no scope item " << title.toStdString();
    }
    static void chooseColumn(JournalListController* list, const QString& title)
    {
        for (const MenuItem& item : list->tableListView->cornerMenuItems())
            if (item.action && item.title == title) {
                item.action(item);
                return;
            }
        ADD_FAILURE() << "no column item " << title.toStdString();
    }
    // The titles of the table's current columns, in display order.
    static QStringList visibleTitles(JournalListController* list)
    {
        QStringList titles;
        for (const platform::TableColumn& column : list->tableListView->tableColumns())
            titles.append(column.title);
        return titles;
    }

    Record rent_, fees_, path_, april_;
};

struct MatchCase {
    const char* text;
    // Indexes into rent_, fees_ and path_, in that order.
    std::vector<int> rows; // 0 rent, 1 fees, 2 path
};

TEST_P(JournalListSearchTest, MatchesAnyVisibleColumnIgnoringCaseWithWildcardsAsPlainCharacters)
{
    // The time zone stays fixed for this scope, so stored dates must still match on their local
    // day.
    const quor::test::FixedTimeZone zone("Pacific/Auckland");
    JournalListController* list = openList("CP");
    const std::vector<Record> vouchers{rent_, fees_, path_};
    const QString rentDate = OpenBook::localeDateFormatter().stringFromDate(QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    // "1234.5" matches the amount's decimal text, but the grouped "1,234.50" does not. "%", "_"
    // and "\" each match only the description that holds them. "s" matches all three rows,
    // whatever the case.
    const std::vector<MatchCase> cases{
        {"corner", {0}},
        {"CASH", {2}},
        {"1234.5", {0}},
        {"1,234.50", {}},
        {"%", {0}},
        {"_", {1}},
        {"\\", {2}},
        {"s", {0, 1, 2}},
        {"no such text", {}},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList expected;
        for (int row : c.rows)
            expected.append(refNo(vouchers.at(row)));
        EXPECT_EQ(searchFor(list, QString::fromUtf8(c.text)), expected);
    }
    SCOPED_TRACE(rentDate.toStdString());
    EXPECT_EQ(searchFor(list, rentDate), QStringList{refNo(rent_)}) << "a date on its local day";
    // A null value and an empty Value both give empty search text, so they match nothing but the
    // empty search.
    EXPECT_EQ(JournalListController::searchTextForValue(Value::null(), OpenBook::localeDateFormatter()), "");
    EXPECT_EQ(JournalListController::searchTextForValue(Value(), OpenBook::localeDateFormatter()), "");

    // An empty search brings back all three March rows and their count.
    EXPECT_EQ(searchFor(list, ""), (QStringList{refNo(rent_), refNo(fees_), refNo(path_)}));
    EXPECT_EQ(list->noOfRowsText->text(), "3 rows displayed");
}

INSTANTIATE_TEST_SUITE_P(BackEnds, JournalListSearchTest, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

class JournalListMenusTest : public JournalListSearchTest {};

TEST_P(JournalListMenusTest, BothMenusFollowTheColumnsAsLoadedHiddenAndMoved)
{
    // With this saved list of titles, the list opens on the seven default columns, and "Cheque
    // No." is offered as hidden.
    settings().setObject(QVariantList{"Cheque No.", "l", "u", "Amount"}, SettingKeys::recordFormatTitles);
    JournalListController* list = openList("CP");
    EXPECT_EQ(itemTexts(list->searchField->searchMenuTemplate()), searchMenuFor(columnTitles, "All Columns"));
    EXPECT_EQ(itemTexts(list->tableListView->cornerMenuItems()), cornerMenuFor(columnTitles, {"Cheque No."}));
    EXPECT_EQ(list->searchField->placeholderText(), "All Columns");

    chooseColumn(list, "Payee");
    QStringList visible = columnTitles;
    visible.removeAll("Payee");
    EXPECT_EQ(visibleTitles(list), visible);
    EXPECT_EQ(itemTexts(list->searchField->searchMenuTemplate()), searchMenuFor(visible, "All Columns"));
    // The hidden titles keep the corner menu's order.
    EXPECT_EQ(itemTexts(list->tableListView->cornerMenuItems()), cornerMenuFor(visible, {"Payee", "Cheque No."}));

    // Moving column 0 to 2 reorders the visible titles, and both menus follow the new order.
    list->tableListView->moveColumn(0, 2);
    visible.move(0, 2);
    EXPECT_EQ(visibleTitles(list), visible);
    EXPECT_EQ(itemTexts(list->searchField->searchMenuTemplate()), searchMenuFor(visible, "All Columns"));
    EXPECT_EQ(itemTexts(list->tableListView->cornerMenuItems()), cornerMenuFor(visible, {"Payee", "Cheque No."}));
}

TEST_P(JournalListMenusTest, TheScopeIsAColumnAllColumnsAgainWhenItHidesOrNothingForATitleNotShown)
{
    // With "cash" typed, the Payee scope leaves only the "CASH desk" row. The Description scope
    // shows nothing. Hiding Description puts the scope back to All Columns.
    JournalListController* list = openList("CP");
    list->searchField->setText("cash");
    chooseScope(list, "Payee");
    EXPECT_EQ(list->searchField->placeholderText(), "Payee");
    EXPECT_EQ(shown(list), QStringList{refNo(path_)});
    EXPECT_EQ(itemTexts(list->searchField->searchMenuTemplate()), searchMenuFor(columnTitles, "Payee"));

    chooseScope(list, "Description");
    EXPECT_EQ(shown(list), QStringList());

    chooseColumn(list, "Description");
    EXPECT_EQ(list->searchField->placeholderText(), "All Columns");
    EXPECT_TRUE(list->searchField->searchMenuTemplate().at(1).on);

    MenuItem elsewhere;
    elsewhere.title = "Cheque No.";
    // The action takes its scope from the item passed in, so a title that is not shown becomes the
    // scope and nothing matches.
    list->searchField->searchMenuTemplate().at(1).action(elsewhere);
    EXPECT_EQ(list->searchField->placeholderText(), "Cheque No.");
    EXPECT_EQ(shown(list), QStringList());
}

TEST_P(JournalListMenusTest, TheLastColumnStaysAndAShownColumnComesBackAtTheRightEndAsItWas)
{
    // Hiding Amount removes vouAmount. Showing it again puts it at the right end with the same
    // values and an ascending sort prototype. The last visible column cannot be hidden: a beep,
    // and it stays.
    JournalListController* list = openList("CP");
    const QString amount = list->tableListView->stringValue("vouAmount", 0);
    chooseColumn(list, "Amount");
    EXPECT_FALSE(list->tableListView->tableColumnWithIdentifier("vouAmount"));
    chooseColumn(list, "Amount");
    EXPECT_EQ(visibleTitles(list).last(), "Amount");
    EXPECT_EQ(list->tableListView->tableColumns().last().identifier, "vouAmount");
    EXPECT_EQ(list->tableListView->stringValue("vouAmount", 0), amount);
    EXPECT_EQ(list->tableListView->tableColumns().last().sortDescriptorPrototype,
              (platform::SortDescriptor{"vouAmount", true}));

    // The titles are taken once before the loop, and mid(1) skips Date, leaving it as the last
    // column.
    for (const QString& title : visibleTitles(list).mid(1))
        chooseColumn(list, title);
    ASSERT_EQ(visibleTitles(list), QStringList{"Date"});
    platform::BeepRecorder beeps;
    chooseColumn(list, "Date");
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(visibleTitles(list), QStringList{"Date"});
}

TEST_P(JournalListMenusTest, TheSelectedVoucherStaysSelectedThroughASearchAndItsClearing)
{
    // markCurrentRecordInTable returns the selected voucher's key. The selection survives a search
    // that keeps its row and the clearing of that search. A search without the row leaves nothing
    // selected, and selecting nullopt makes mark return nullopt.
    JournalListController* list = openList("CP");
    selectRefNo(list, refNo(path_));
    EXPECT_EQ(list->markCurrentRecordInTable(), path_.objectForKey("vouKey").toString());
    // "sh" matches "Corner Shop" and "CASH desk", in date order.
    EXPECT_EQ(searchFor(list, "sh"), (QStringList{refNo(rent_), refNo(path_)}));
    EXPECT_EQ(selectedRefNo(list), refNo(path_));
    searchFor(list, "");
    EXPECT_EQ(selectedRefNo(list), refNo(path_));
    searchFor(list, "bank");
    EXPECT_EQ(selectedRefNo(list), QString()) << "not in the result: nothing selected";
    list->selectCurrentRecordInTable(std::nullopt);
    EXPECT_EQ(list->markCurrentRecordInTable(), std::nullopt);
}

TEST_P(JournalListMenusTest, ANewPeriodShowsOnlyItsOwnRowsMatchingTheSearchInForce)
{
    // The search "rent" stays in force, so moving the period to April lists only April's rent
    // voucher.
    JournalListController* list = openList("CP");
    EXPECT_EQ(searchFor(list, "rent"), QStringList{refNo(rent_)});
    list->showFilterSheet();
    list->filterSheetFrMonth->setCurrentText("04");
    list->filterSheetToMonth->setCurrentText("04");
    list->acceptFilterSheet();
    EXPECT_EQ(list->title(), "Cash Disbursements for the Period 202404");
    EXPECT_EQ(shown(list), QStringList{refNo(april_)});
    EXPECT_EQ(list->noOfRowsText->text(), "1 rows displayed");
}

// Typing in the field, choosing the scope from its menu, hiding and showing
// a column from the header's menu, as a user does.
TEST_P(JournalListMenusTest, TypingChoosingAScopeAndHidingAColumnInTheWindow)
{
    JournalListController* list = openList("CP");
    list->showWindow();
    list->searchField->setFocus();
    for (const QChar c : QStringLiteral("shop")) {
        // Each key press carries only its character, with no key code, the way typed text arrives.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(list->searchField, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list->searchField, &enter);
    EXPECT_EQ(shown(list), QStringList{refNo(rent_)});
    EXPECT_EQ(list->searchField->recentSearches(), QStringList{"shop"});

    QMenu* menu = list->searchField->searchMenu();
    // Column items in the search menu are indented with four spaces.
    for (QAction* action : menu->actions())
        if (action->text() == "    Description")
            action->trigger();
    EXPECT_EQ(list->searchField->placeholderText(), "Description");
    EXPECT_EQ(shown(list), QStringList());

    QMenu* corner = list->tableListView->cornerMenu();
    ASSERT_NE(corner, nullptr);
    for (QAction* action : corner->actions())
        if (action->text() == "Payee")
            action->trigger();
    EXPECT_FALSE(list->tableListView->tableColumnWithIdentifier("vouPayorPayee"));
    // The corner menu is fetched again, and showing Payee puts it back at the right end.
    for (QAction* action : list->tableListView->cornerMenu()->actions())
        if (action->text() == "Payee")
            action->trigger();
    EXPECT_EQ(visibleTitles(list).last(), "Payee");
}

INSTANTIATE_TEST_SUITE_P(SQLite, JournalListMenusTest, ::testing::Values("SQLite"),
                         quor::test::TestBook::databaseTypeName);

} // namespace
