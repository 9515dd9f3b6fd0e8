// What the account outline's search reads from a real book, on every back
// end: the flat condition of each scope and text, a window limited to its
// account's sub-tree, tree against flat mode, and a bounded number of
// statements however large the chart.

#include "AccountChart.h"
#include "accounts/AccountOutline.h"
#include "accounts/AccountTree.h"
#include "platform/core/Localization.h"

#include <gtest/gtest.h>

namespace {

using quor::test::accountRow;
using quor::test::addSmallChart;
using quor::test::codesOf;
using quor::test::TestBook;

// Parameterized on a back-end name, so each test below runs once for every database type that
// TestBook::databaseTypes() lists.
class AccountSearch : public ::testing::TestWithParam<const char*> {
protected:
    // GetParam is static in gtest's TestWithParam, so a static helper can turn the current
    // back-end name into a QString.
    static QString backEnd() { return QString::fromLatin1(GetParam()); }

    // Forwards to quor::test::searchedRows. When statements is not null it receives the count that
    // the bounded-statement test compares before and after the chart grows.
    static Array searchRows(TestBook& book, AccountOutline& outline, const QString& text, const QString& scope,
                            quint64* statements = nullptr)
    {
        return quor::test::searchedRows(book, outline, text, scope, statements);
    }
};

// One search: its text, its scope title, and the account codes expected in that order (empty when
// nothing should match).
struct FlatCase {
    const char* text;
    const char* scope;
    QStringList codes;
};

TEST_P(AccountSearch, FlatSearchesFindTheAccountsOfTheirScopeWhoseTitleOrCodeContainsTheText)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    addSmallChart(*book);
    AccountOutline::Owner owner;
    AccountOutline outline(owner);

    // Empty text lists everything the scope holds. The other texts must match literally and
    // without regard to case: "o'NEIL" finds 1120; "%", "_" and "\\" each find one account, so
    // they are not read as LIKE wildcards or escapes; a text of quotes and SQL words finds
    // nothing.
    const FlatCase cases[] = {
        {"", "At Detail Level", {"1110", "1120", "1130", "1300", "2100", "2200", "3000"}},
        {"", "Debtors & Creditors", {"1120", "2200"}},
        {"", "Special Accounts", {"2100"}},
        {"cash", "Chart of Accounts", {"1110", "3000"}},
        {"o'NEIL", "Chart of Accounts", {"1120"}},
        {"11", "Chart of Accounts", {"1100", "1110", "1120", "1130"}},
        {"0%", "Chart of Accounts", {"1130"}},
        {"%", "Chart of Accounts", {"1130"}},
        {"_", "Chart of Accounts", {"2100"}},
        {"\\", "Chart of Accounts", {"2200"}},
        {"'", "Debtors & Creditors", {"1120"}},
        {"a", "Special Accounts", {"2100"}},
        {"x' OR '1'='1", "Chart of Accounts", {}},
    };
    for (const FlatCase& c : cases) {
        // Labels each failure with the text and scope that produced it.
        SCOPED_TRACE(std::string(c.text) + " in " + c.scope);
        EXPECT_EQ(codesOf(searchRows(*book, outline, QString::fromUtf8(c.text), QString::fromUtf8(c.scope))), c.codes);
    }
}

// A window on an account finds accounts at any depth below it, never the
// account itself nor anything beside it.
TEST_P(AccountSearch, AWindowOnAnAccountSearchesItsSubTreeOnly)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    addSmallChart(*book);
    AccountOutline::Owner owner;
    AccountOutline outline(owner);
    // With 1000 as the root object, every search is limited to the accounts below 1000.
    outline.setRootObject(accountRow(*book, "1000"));

    // The same kinds of search as the flat test. Codes outside 1000's sub-tree (2100, 2200, 3000)
    // never appear, which is why Special Accounts comes back empty here.
    const FlatCase cases[] = {
        {"", "At Detail Level", {"1110", "1120", "1130", "1300"}},
        {"a", "Chart of Accounts", {"1100", "1110", "1120"}},
        {"1", "Chart of Accounts", {"1100", "1110", "1120", "1130", "1300"}},
        {"", "Debtors & Creditors", {"1120"}},
        {"", "Special Accounts", {}},
    };
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.scope);
        EXPECT_EQ(codesOf(searchRows(*book, outline, QString::fromUtf8(c.text), QString::fromUtf8(c.scope))), c.codes);
    }
    // Tree mode shows the root's children.
    EXPECT_EQ(codesOf(searchRows(*book, outline, QString(), L("Chart of Accounts"))), QStringList({"1100", "1300"}));
}

TEST_P(AccountSearch, TreeModeShowsTheTopLevelWithSubTreesAndFlatModeOneLevel)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    addSmallChart(*book);
    AccountOutline::Owner owner;
    AccountOutline outline(owner);

    // searchFor only builds the Search. Empty text with the Chart of Accounts scope is the
    // combination that selects tree mode.
    const AccountOutline::Search tree = outline.searchFor(QString(), L("Chart of Accounts"));
    EXPECT_TRUE(tree.treeMode);
    const Array top = searchRows(*book, outline, QString(), L("Chart of Accounts"));
    ASSERT_EQ(codesOf(top), QStringList({"1000", "2000", "3000"}));
    // In tree mode each row carries its children as an Array under subAccountsKey, nested level by
    // level.
    const Array assets = top.recordAt(0).objectForKey(AccountTree::subAccountsKey).array();
    ASSERT_EQ(codesOf(assets), QStringList({"1100", "1300"}));
    EXPECT_EQ(codesOf(assets.recordAt(0).objectForKey(AccountTree::subAccountsKey).array()),
              QStringList({"1110", "1120", "1130"}));
    // A detail account has an empty array.
    EXPECT_TRUE(assets.recordAt(1).objectForKey(AccountTree::subAccountsKey).isArray());
    EXPECT_EQ(assets.recordAt(1).objectForKey(AccountTree::subAccountsKey).array().count(), 0);

    // Any text or other scope is flat; its rows still carry their sub-trees.
    EXPECT_FALSE(outline.searchFor(QStringLiteral("x"), L("Chart of Accounts")).treeMode);
    EXPECT_FALSE(outline.searchFor(QString(), L("At Detail Level")).treeMode);
    // "Current" matches only 1100, yet the flat row still carries 1100's three detail accounts
    // under subAccountsKey.
    const Array flat = searchRows(*book, outline, QStringLiteral("Current"), L("Chart of Accounts"));
    ASSERT_EQ(codesOf(flat), QStringList({"1100"}));
    EXPECT_EQ(codesOf(flat.recordAt(0).objectForKey(AccountTree::subAccountsKey).array()),
              QStringList({"1110", "1120", "1130"}));
}

// The statements of a search stay the same when the chart grows tenfold.
TEST_P(AccountSearch, StatementsOfASearchDoNotGrowWithTheChart)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    addSmallChart(*book);
    AccountOutline::Owner owner;
    AccountOutline outline(owner);
    // Each counter starts at zero and is filled by the search it is passed to.
    quint64 treeBefore = 0;
    quint64 flatBefore = 0;
    searchRows(*book, outline, QString(), L("Chart of Accounts"), &treeBefore);
    searchRows(*book, outline, QStringLiteral("a"), L("Chart of Accounts"), &flatBefore);

    // Adds 20 headers, "400" to "419" (arg pads the number to two digits, so header 3 becomes
    // "403"), each with five details: "4030" to "4034". That is 120 new accounts.
    for (int header = 0; header < 20; ++header) {
        const QString code = QStringLiteral("4%1").arg(header, 2, 10, QLatin1Char('0'));
        book->addAccount(code, "Group " + code, "Chart of Accounts", "Assets", "Debit", "Header");
        for (int detail = 0; detail < 5; ++detail)
            book->addAccount(code + QString::number(detail), "Account", code, "Assets", "Debit");
    }
    quint64 treeAfter = 0;
    quint64 flatAfter = 0;
    // Tree mode lists the top level: the chart's 3 accounts plus the 20 new headers gives 23.
    EXPECT_EQ(searchRows(*book, outline, QString(), L("Chart of Accounts"), &treeAfter).count(), 23);
    // The 100 new details are titled "Account" and so match "a". The headers ("Group 4xx") do not,
    // which leaves 8 matches from the original chart: 108.
    EXPECT_EQ(searchRows(*book, outline, QStringLiteral("a"), L("Chart of Accounts"), &flatAfter).count(), 108);
    // Equal counts before and after show the statements a search runs do not depend on the number
    // of accounts.
    EXPECT_EQ(treeAfter, treeBefore);
    EXPECT_EQ(flatAfter, flatBefore);
    EXPECT_LE(flatAfter, 2u);
}

// Runs the suite once per database type; databaseTypeName names each instance.
INSTANTIATE_TEST_SUITE_P(BackEnds, AccountSearch, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

// A parent cycle left in an older book: walks over it end.
TEST(AccountTreeWalks, StopAtAnAccountAlreadyVisited)
{
    QUOR_TEST_BOOK_OR_SKIP(book, "SQLite");
    // A names B as its parent and B names A, so any walk upward or downward can loop back on
    // itself.
    book->addAccount("A", "Loop A", "B", "Assets", "Debit", "Header");
    book->addAccount("B", "Loop B", "A", "Assets", "Debit", "Header");
    const std::optional<AccountTree> accounts = AccountTree::load(book->modeller());
    ASSERT_TRUE(accounts.has_value());
    // The walk below A reaches B and then stops, so A is not listed a second time.
    EXPECT_EQ(accounts->headerCodesBelow("A"), QStringList({"B"}));

    Record a = accountRow(*book, "A");
    // loadSubAccounts fills the nested subAccountsKey arrays: A holds B, B holds A again, and that
    // second A holds an empty array, so the walk ends.
    accounts->loadSubAccounts(a);
    const Array belowA = a.objectForKey(AccountTree::subAccountsKey).array();
    ASSERT_EQ(codesOf(belowA), QStringList({"B"}));
    const Array belowB = belowA.recordAt(0).objectForKey(AccountTree::subAccountsKey).array();
    ASSERT_EQ(codesOf(belowB), QStringList({"A"}));
    EXPECT_EQ(belowB.recordAt(0).objectForKey(AccountTree::subAccountsKey).array().count(), 0);

    // A window on one of them searches and ends.
    AccountOutline::Owner owner;
    AccountOutline outline(owner);
    outline.setRootObject(accountRow(*book, "A"));
    // doSearchOp takes a modeller of its own, made by newModeller, rather than the book's main
    // one.
    const std::shared_ptr<RVDataModeller> modeller = book->newModeller();
    const AccountOutline::SearchResult result =
        outline.doSearchOp(outline.searchFor(QStringLiteral("Loop"), L("Chart of Accounts")), *modeller);
    // value_or(Array()) turns a missing result into an empty list for codesOf. Both loop accounts
    // have "Loop" in their titles.
    EXPECT_EQ(codesOf(result.rows.value_or(Array())), QStringList({"A", "B"}));
}

} // namespace
