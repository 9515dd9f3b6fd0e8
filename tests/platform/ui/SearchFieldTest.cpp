/*
 * Tests the platform SearchField: the pop-up menu built from a template, the recent-search list,
 * and when searchRequested fires. The fixture's template holds ordinary scope items whose action
 * records the chosen title. It also holds tagged items that the field replaces with its recent
 * searches: a title, a placeholder repeated for each search, Clear, and an item shown only while
 * there are none. Helpers read the menu as text, trigger items by their text and run a search by
 * typing and pressing Return.
 */
#include "UserActions.h"

#include "platform/ui/SearchField.h"

#include <QAction>
#include <QMenu>
#include <QKeySequence>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

// A scope menu with the recent-search items, as account windows build it.
class SearchFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scope items record their own title when chosen, so a test can check which item ran.
        const auto scope = [this](const MenuItem& item) { chosen.append(item.title); };
        const MenuItem title{.title = QStringLiteral("Search Account Title In"), .enabled = false};
        const MenuItem chart{.title = QStringLiteral("Chart of Accounts"), .on = true, .indentationLevel = 1, .action = scope};
        const MenuItem detail{.title = QStringLiteral("At Detail Level"), .indentationLevel = 1, .action = scope};
        const MenuItem recentsTitle{.title = QStringLiteral("Recent Searches"), .tag = SearchField::RecentsTitleTag};
        // The RecentsTag item is a placeholder: the menu shows one indented entry per recent
        // search in its place.
        const MenuItem recent{.title = QStringLiteral("Item"), .tag = SearchField::RecentsTag, .indentationLevel = 1};
        const MenuItem clear{.title = QStringLiteral("Clear"), .tag = SearchField::ClearRecentsTag};
        // Shown only while there are no recent searches; the title and Clear items are shown only
        // while there are some.
        const MenuItem none{.title = QStringLiteral("Recent Searches (Empty)"), .tag = SearchField::NoRecentsTag};
        field.setSearchMenuTemplate(
            {title, chart, detail, MenuItem::separatorItem(), recentsTitle, recent, clear, none});
        show(&field);
    }

    // Each item of the menu as it pops up: its text, then "(off)" when
    // disabled and "(on)" when ticked.
    QStringList menu()
    {
        // Indentation appears as four spaces per level, so the helpers match texts such as "
        // bank".
        QStringList items;
        for (QAction* action : field.searchMenu()->actions())
            items.append(action->isSeparator() ? QStringLiteral("--")
                                               : action->text() + (action->isEnabled() ? "" : " (off)")
                                                     + (action->isChecked() ? " (on)" : ""));
        return items;
    }

    void choose(const QString& text)
    {
        for (QAction* action : field.searchMenu()->actions())
            if (action->text() == text)
                return action->trigger();
        // FAIL returns from this function, so a missing item fails the test instead of triggering
        // anything.
        FAIL() << qPrintable(text);
    }

    void search(const QString& text)
    {
        // Clearing first makes each search exactly the given text.
        field.clear();
        type(&field, text);
        press(&field, Qt::Key_Return);
    }

    SearchField field;
    QStringList chosen;
};

TEST_F(SearchFieldTest, TheMenuShowsTheRecentSearchesInPlaceOfTheirTags)
{
    EXPECT_EQ(menu(), (QStringList{"Search Account Title In (off)", "    Chart of Accounts (on)", "    At Detail Level",
                                   "--", "Recent Searches (Empty) (off)"}));
    // Newest comes first, so cash is listed before bank.
    search(QStringLiteral("bank"));
    search(QStringLiteral("cash"));
    EXPECT_EQ(menu(), (QStringList{"Search Account Title In (off)", "    Chart of Accounts (on)", "    At Detail Level",
                                   "--", "Recent Searches (off)", "    cash", "    bank", "Clear"}));
}

TEST_F(SearchFieldTest, ChoosingAnItemRunsItsActionWithTheItem)
{
    choose(QStringLiteral("    At Detail Level"));
    EXPECT_EQ(chosen, QStringList{"At Detail Level"});
}

TEST_F(SearchFieldTest, ChoosingARecentSearchSearchesForItAgainAndClearForgetsThemAll)
{
    search(QStringLiteral("bank"));
    search(QStringLiteral("cash"));
    QSignalSpy searches(&field, &SearchField::searchRequested);
    // Choosing a recent search puts its text back, searches once, and moves it to the front.
    choose(QStringLiteral("    bank"));
    EXPECT_EQ(field.text(), QStringLiteral("bank"));
    EXPECT_EQ(searches.count(), 1);
    EXPECT_EQ(field.recentSearches(), (QStringList{"bank", "cash"}));

    choose(QStringLiteral("Clear"));
    EXPECT_EQ(field.recentSearches(), QStringList());
}

// A recent search is shown as typed: an ampersand in it is no mnemonic, and
// choosing the item searches for the text typed.
TEST_F(SearchFieldTest, ARecentSearchWithAnAmpersandShowsAndSearchesAsTyped)
{
    field.setRecentSearches({QStringLiteral("O'Brien & Sons")});
    // The ampersand is doubled in the item text, so it shows as typed and gives the item no
    // mnemonic.
    EXPECT_EQ(menu().at(5), QStringLiteral("    O'Brien && Sons"));
    EXPECT_TRUE(QKeySequence::mnemonic(menu().at(5)).isEmpty());
    choose(QStringLiteral("    O'Brien && Sons"));
    EXPECT_EQ(field.text(), QStringLiteral("O'Brien & Sons"));
}

TEST_F(SearchFieldTest, RecentSearchesAreNewestFirstWithoutRepeatsAndLimited)
{
    field.setMaximumRecents(3);
    // With a limit of 3: a, b, c gives c, b, a; b again moves to the front rather than repeating;
    // the empty search is not recorded; d pushes out the oldest, a.
    for (const char* text : {"a", "b", "c", "b", "", "d"})
        search(QString::fromLatin1(text));
    EXPECT_EQ(field.recentSearches(), (QStringList{"d", "b", "c"}));
}

TEST_F(SearchFieldTest, SearchesAfterAPauseInTypingOrOnlyOnReturnWhenAskedTo)
{
    // Without whole strings a search fires after the typing pause and again on Return; with them
    // only Return searches.
    const struct {
        bool whole;
        int afterTyping;
        int afterReturn;
    } cases[] = {{false, 1, 2}, {true, 0, 1}};
    for (const auto& given : cases) {
        field.clear();
        field.setSendsWholeSearchString(given.whole);
        // The spy starts after clear so only this case's searches are counted.
        QSignalSpy searches(&field, &SearchField::searchRequested);
        type(&field, QStringLiteral("rent"));
        EXPECT_EQ(searches.count(), 0);
        // Waiting twice the pause lets any pause-triggered search fire.
        QTest::qWait(SearchField::typingPause * 2);
        EXPECT_EQ(searches.count(), given.afterTyping) << given.whole;
        press(&field, Qt::Key_Return);
        EXPECT_EQ(searches.count(), given.afterReturn) << given.whole;
    }
}

TEST_F(SearchFieldTest, EmptyingTheFieldSearchesAtOnce)
{
    type(&field, QStringLiteral("rent"));
    // The spy starts after typing; the count staying 1 after the pause shows the typed text's
    // pending search never fires.
    QSignalSpy searches(&field, &SearchField::searchRequested);
    field.selectAll();
    press(&field, Qt::Key_Delete);
    EXPECT_EQ(searches.count(), 1);
    QTest::qWait(SearchField::typingPause * 2);
    EXPECT_EQ(searches.count(), 1);
}

} // namespace
