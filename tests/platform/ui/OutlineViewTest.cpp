/*
 * Tests an outline view by giving it an in-memory account tree that is both its data source and
 * its delegate, and that records what it is asked and told. The fixture builds three top-level
 * accounts, connects the outline found under a window controller's outlet and shows the window.
 * rows() then reads back the shown rows as indented codes. Each test compares these rows, the
 * recorded child queries, the expand and collapse notices and the selection changes after clicks,
 * keys, reloads and edits. A derived fixture swaps in a data source that also writes and judges
 * drags.
 */
#include "UserActions.h"

#include "platform/ui/OutlineView.h"
#include "platform/ui/OutlineViewDataSource.h"
#include "platform/ui/OutlineViewDelegate.h"
#include "platform/ui/WindowController.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using namespace useractions;

namespace {

// "acctHeaderDetail" is "Header" exactly when sub-accounts are given, and isItemExpandable reads
// only that field. So account("3000", "Equity") is a leaf, while an account given even one
// sub-account can open.
Record account(const char* code, const char* title, Array subAccounts = {})
{
    return Record{{"acctCode", code},
                  {"acctTitle", title},
                  {"acctHeaderDetail", subAccounts.isEmpty() ? "Detail" : "Header"},
                  {"subAccounts", subAccounts}};
}

// An account tree: the top-level rows and each header's subAccounts.
// It notes which children it was asked for and what the outline told it.
struct AccountTree : OutlineViewDataSource, OutlineViewDelegate {
    // The children of the root, which the outline names with an empty optional.
    Array topLevel;
    // The code of each item whose child count was asked for, in order, with "root" for the top
    // level. The first test uses it to show that children are fetched only when an item opens.
    QStringList childrenAskedOf;
    // "+code" for each expand notice and "-code" for each collapse notice, in the order they
    // arrive.
    QStringList heard;
    int selectionChanges = 0;
    // When set, setObjectValue reverses the top level and reloads from inside the edit.
    bool reloadOnEdit = false;

    static QString codeOf(const std::optional<Record>& item)
    {
        // An empty optional stands for the root, so it is logged as "root".
        return item ? item->objectForKey(QStringLiteral("acctCode")).toString() : QStringLiteral("root");
    }
    Array childrenOf(const std::optional<Record>& item) const
    {
        // Both the child count and the child lookup read this same list, so an index the outline
        // asks for always lies inside the count it was given.
        return item ? item->objectForKey(QStringLiteral("subAccounts")).array() : topLevel;
    }

    int numberOfChildrenOfItem(OutlineView*, const std::optional<Record>& item) override
    {
        // The call is logged before the answer, so every query is counted, including one for an
        // item with no children.
        childrenAskedOf.append(codeOf(item));
        return childrenOf(item).count();
    }
    Record child(OutlineView*, int index, const std::optional<Record>& item) override
    {
        return childrenOf(item).recordAt(index);
    }
    bool isItemExpandable(OutlineView*, const Record& item) override
    {
        // Only headers can open. A "Detail" row is never expandable, and the drag source below
        // refuses drops onto it.
        return item.objectForKey(QStringLiteral("acctHeaderDetail")) == Value("Header");
    }
    Value objectValueForTableColumn(OutlineView*, const QString& identifier, const Record& item) override
    {
        // The column identifier is used as the record key, so the "acctCode" column shows the code
        // and "acctTitle" the title.
        return item.objectForKey(identifier);
    }
    // An edited title is kept, and with reloadOnEdit the tree is sorted
    // again: the edited row goes with the old tree.
    void setObjectValue(OutlineView* outlineView, const Value& value, const QString& identifier,
                        const Record& item) override
    {
        // The last test later reads "Debtors" from the shown row, so this write reaches the record
        // the outline holds.
        Record(item).setObject(value, identifier);
        if (!reloadOnEdit)
            return;
        // Assets, Liabilities, Equity become Equity, Liabilities, Assets, the order the edit test
        // expects after the reload.
        std::reverse(topLevel.list().begin(), topLevel.list().end());
        // The reload happens while the outline is still inside its edit call. The edit test checks
        // that no row of the old tree is redrawn afterwards.
        outlineView->reloadData();
    }
    void outlineViewSelectionDidChange(OutlineView*) override { ++selectionChanges; }
    void outlineViewItemDidExpand(OutlineView*, const Record& item) override { heard.append("+" + codeOf(item)); }
    void outlineViewItemDidCollapse(OutlineView*, const Record& item) override { heard.append("-" + codeOf(item)); }
};

class OutlineViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tree is 1000 (1100, 1200 (1210, 1220)), 2000 (2100) and 3000. Receivables is the
        // nested header and Equity the only top-level leaf.
        receivables = account("1200", "Receivables", Array{account("1210", "Customer A"), account("1220", "Customer B")});
        assets = account("1000", "Assets", Array{account("1100", "Bank"), receivables});
        liabilities = account("2000", "Liabilities", Array{account("2100", "Payables")});
        tree.topLevel = Array{assets, liabilities, account("3000", "Equity")};
        outline = controller->outlet<OutlineView>(QStringLiteral("acctOutlineView"));
        // The same object serves both roles, so its logs show both the data queries and the
        // delegate notices.
        outline->setDataSource(&tree);
        outline->setDelegate(&tree);
        show(controller->window());
    }

    // The controller is deleted here, before the tree member is destroyed, so the outline is gone
    // while its data source still exists.
    void TearDown() override { delete controller; }

    // The codes of the rows shown, indented by two blanks per level.
    QStringList rows() const
    {
        QStringList shown;
        // Each row is indented two blanks per level: Customer A at level 2 gives "    1210".
        for (int row = 0; row < outline->numberOfRows(); ++row)
            shown.append(QString(outline->levelForRow(row) * 2, QLatin1Char(' '))
                         + outline->stringValue(QStringLiteral("acctCode"), row));
        return shown;
    }

    // A new controller, and so a new window, is made for each test.
    WindowController* controller = new WindowController(QStringLiteral("TestWindow"));
    AccountTree tree;
    Record assets;
    Record receivables;
    Record liabilities;
    OutlineView* outline = nullptr;
};

TEST_F(OutlineViewTest, ShowsTheTopLevelAndAsksForChildrenOnlyWhenAnItemOpens)
{
    EXPECT_EQ(rows(), (QStringList{"1000", "2000", "3000"}));
    // Showing the window has asked only for the root's children.
    EXPECT_EQ(tree.childrenAskedOf, QStringList{"root"});
    EXPECT_EQ(outline->outlineTableColumn(), QStringLiteral("acctTitle"));

    // This selects the Assets row, so the Right key below opens 1000.
    clickCell(outline, 1, 0);
    press(outline, Qt::Key_Right);
    EXPECT_EQ(rows(), (QStringList{"1000", "  1100", "  1200", "2000", "3000"}));
    EXPECT_EQ(tree.heard, QStringList{"+1000"});
    EXPECT_EQ(outline->itemAtRow(2), receivables);
    EXPECT_EQ(outline->parentForItem(receivables), assets);
    EXPECT_EQ(outline->levelForItem(receivables), 1);

    press(outline, Qt::Key_Left);
    EXPECT_EQ(rows(), (QStringList{"1000", "2000", "3000"}));
    EXPECT_EQ(tree.heard, (QStringList{"+1000", "-1000"}));
    // Collapsing asks nothing, and opening asked only once for 1000, never for 1200 while it
    // stayed shut.
    EXPECT_EQ(tree.childrenAskedOf, (QStringList{"root", "1000"}));
}

TEST_F(OutlineViewTest, ExpandsAndCollapsesEveryLevelBelowAnItem)
{
    // With true every header below opens too. Notices run parent first: +1000, then +1200.
    outline->expandItem(assets, true);
    EXPECT_EQ(rows(), (QStringList{"1000", "  1100", "  1200", "    1210", "    1220", "2000", "3000"}));
    EXPECT_EQ(tree.heard, (QStringList{"+1000", "+1200"}));
    EXPECT_EQ(outline->rowForItem(receivables), 2);

    outline->collapseItem(assets, true);
    EXPECT_EQ(rows(), (QStringList{"1000", "2000", "3000"}));
    // Collapsing everything below the item notices the deepest item first: -1200 before -1000.
    EXPECT_EQ(tree.heard, (QStringList{"+1000", "+1200", "-1200", "-1000"}));
    EXPECT_FALSE(outline->isItemExpanded(receivables));
    // An item under a collapsed parent has no row, so its row is -1.
    EXPECT_EQ(outline->rowForItem(receivables), -1);
}

TEST_F(OutlineViewTest, AChildExpandsRightAfterItsParentBeforeTheViewLaysItselfOut)
{
    // A reload leaves the layout pending, so the view has asked for nothing below the top level.
    outline->reloadData();
    // The child is expanded while the parent's own rows are still unlaid. The test checks that the
    // second expansion is neither lost nor reported twice.
    outline->expandItem(assets);
    outline->expandItem(receivables);
    EXPECT_TRUE(outline->isItemExpanded(receivables));
    EXPECT_EQ(rows(), (QStringList{"1000", "  1100", "  1200", "    1210", "    1220", "2000", "3000"}));
    EXPECT_EQ(tree.heard, (QStringList{"+1000", "+1200"}));
}

TEST_F(OutlineViewTest, ReloadKeepsExpansionAndSelectionOfTheSameRecords)
{
    outline->expandItem(assets);
    outline->selectRowIndexes({outline->rowForItem(receivables)}, false);
    const int selectionChanges = tree.selectionChanges;

    // Adding 0500 first shifts every row by one, and Equity drops out. Expansion and selection
    // follow the same records, not the old row numbers.
    tree.topLevel = Array{account("0500", "Opening"), assets, liabilities};
    outline->reloadData();
    EXPECT_EQ(rows(), (QStringList{"0500", "1000", "  1100", "  1200", "2000"}));
    EXPECT_EQ(outline->itemAtRow(outline->selectedRow()), receivables);
    // Keeping the selection on the same record is not reported as a selection change, and no new
    // expand notice is sent.
    EXPECT_EQ(tree.selectionChanges, selectionChanges);
    EXPECT_EQ(tree.heard, QStringList{"+1000"});

    // A copy of a record is another item: it comes back collapsed and unselected.
    tree.topLevel = Array{assets.clone(), liabilities};
    outline->reloadData();
    EXPECT_EQ(rows(), (QStringList{"1000", "2000"}));
    EXPECT_EQ(outline->selectedRow(), -1);
    EXPECT_EQ(tree.selectionChanges, selectionChanges + 1);
}

TEST_F(OutlineViewTest, ReloadingAnItemWithItsChildrenShowsChildrenAddedMeanwhile)
{
    outline->expandItem(assets, true);
    Array customers = receivables.objectForKey(QStringLiteral("subAccounts")).array();
    // The new account is appended to the list Receivables holds, as the second reload shows by
    // listing 1230.
    customers.append(account("1230", "Customer C"));

    // Without its children, the reload refreshes only the row itself, so 1230 stays hidden.
    outline->reloadItem(receivables);
    EXPECT_EQ(rows(), (QStringList{"1000", "  1100", "  1200", "    1210", "    1220", "2000", "3000"}));
    outline->reloadItem(receivables, true);
    EXPECT_EQ(rows(), (QStringList{"1000", "  1100", "  1200", "    1210", "    1220", "    1230", "2000", "3000"}));
}

TEST_F(OutlineViewTest, ItemsShownStayValidWhenTheDataSourceLetsGoOfThem)
{
    outline->expandItem(assets);
    // The identity is taken before every reference the test and the data source hold is dropped.
    const void* shownIdentity = receivables.identity();
    receivables = Record();
    assets = Record();
    tree.topLevel = Array();
    const std::optional<Record> item = outline->itemAtRow(2);
    ASSERT_TRUE(item.has_value());
    // The outline keeps its own reference to each shown item, so row 2 still gives the same record
    // and its title.
    EXPECT_EQ(item->identity(), shownIdentity);
    EXPECT_EQ(outline->stringValue(QStringLiteral("acctTitle"), 2), QStringLiteral("Receivables"));
}

TEST_F(OutlineViewTest, AnEditWhoseAnswerReloadsTheTreeRedrawsNoRowOfTheOldTree)
{
    outline->expandItem(assets);
    tree.reloadOnEdit = true;
    QAbstractItemModel* model = outline->model();
    bool reloaded = false;
    int redrawsAfterReload = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, outline, [&] { reloaded = true; });
    // This counts only the dataChanged signals that come after the model reset; a redraw of an old
    // row would make it nonzero.
    QObject::connect(model, &QAbstractItemModel::dataChanged, outline, [&] { redrawsAfterReload += reloaded; });

    // This is row 1 under row 0, that is Receivables under Assets, in column 1, the title column.
    const QModelIndex title = outline->model()->index(1, 1, model->index(0, 0));
    ASSERT_TRUE(model->setData(title, QStringLiteral("Debtors"), Qt::EditRole));
    EXPECT_EQ(redrawsAfterReload, 0);
    // Assets stays open through the reload the edit caused, so row 4 is Receivables with its new
    // title.
    EXPECT_EQ(rows(), (QStringList{"3000", "2000", "1000", "  1100", "  1200"}));
    EXPECT_EQ(outline->stringValue(QStringLiteral("acctTitle"), 4), QStringLiteral("Debtors"));
}

TEST_F(OutlineViewTest, DoubleClickSendsTheDoubleActionWithoutTogglingTheItem)
{
    QList<int> clicked;
    outline->setDoubleAction([&] { clicked.append(outline->clickedRow()); });
    doubleClickCell(outline, 1, 0);
    // The double-clicked row, Assets at 0, is readable as clickedRow inside the action.
    EXPECT_EQ(clicked, QList<int>{0});
    EXPECT_FALSE(outline->isItemExpanded(assets));
}

// Return and Enter on the selected row do what a double click on it does;
// without a selection they do nothing.
TEST_F(OutlineViewTest, ReturnOnTheSelectedRowSendsTheDoubleAction)
{
    QList<int> clicked;
    outline->setDoubleAction([&] { clicked.append(outline->clickedRow()); });
    outline->setFocus();
    QTest::keyClick(controller->window()->windowHandle(), Qt::Key_Return);
    // With no row selected, Return sends nothing.
    EXPECT_TRUE(clicked.isEmpty());
    clickCell(outline, 1, 1);
    QTest::keyClick(controller->window()->windowHandle(), Qt::Key_Return);
    QTest::keyClick(controller->window()->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    // After Liabilities (row 1) is selected, both Return and keypad Enter send the action with
    // clicked row 1, and neither opens the item.
    EXPECT_EQ(clicked, (QList<int>{1, 1}));
    EXPECT_FALSE(outline->isItemExpanded(liabilities));
}

// Right opens the selected item, Left closes it; the delegate hears each.
TEST_F(OutlineViewTest, TheArrowKeysExpandAndCollapseTheSelectedItem)
{
    clickCell(outline, 1, 0);
    QTest::keyClick(controller->window()->windowHandle(), Qt::Key_Right);
    EXPECT_EQ(rows(), (QStringList{"1000", "  1100", "  1200", "2000", "3000"}));
    QTest::keyClick(controller->window()->windowHandle(), Qt::Key_Left);
    EXPECT_EQ(rows(), (QStringList{"1000", "2000", "3000"}));
    EXPECT_EQ(tree.heard, (QStringList{"+1000", "-1000"}));
}

// Home and End select the first and the last row shown, the last one the
// deepest of the last item opened.
TEST_F(OutlineViewTest, HomeAndEndSelectTheFirstAndTheLastRowShown)
{
    // Liabilities is open, but with Equity last, End still lands on 3000.
    outline->expandItem(liabilities);
    outline->setFocus();
    const struct {
        Qt::Key key;
        const char* code;
    } cases[] = {{Qt::Key_End, "3000"}, {Qt::Key_Home, "1000"}};
    for (const auto& given : cases) {
        QTest::keyClick(controller->window()->windowHandle(), given.key);
        // The key handling is let finish before the selection is read.
        settle();
        EXPECT_EQ(outline->stringValue(QStringLiteral("acctCode"), outline->selectedRow()), given.code);
    }
    tree.topLevel = Array{assets, liabilities};
    // Without Equity, the open Liabilities ends the list, so End selects its child 2100, the last
    // row.
    outline->reloadData();
    QTest::keyClick(controller->window()->windowHandle(), Qt::Key_End);
    settle();
    EXPECT_EQ(outline->stringValue(QStringLiteral("acctCode"), outline->selectedRow()), "2100");
    EXPECT_EQ(outline->selectedRow(), outline->numberOfRows() - 1);
}

TEST_F(OutlineViewTest, TheOutlineColumnKeepsTheTreeWhenOtherColumnsGo)
{
    // The tree is drawn in column 1, the title column after the code column. Removing the code
    // column moves it to 0 while the outline column stays the title.
    EXPECT_EQ(outline->treePosition(), 1);
    outline->removeTableColumn(QStringLiteral("acctCode"));
    EXPECT_EQ(outline->outlineTableColumn(), QStringLiteral("acctTitle"));
    EXPECT_EQ(outline->treePosition(), 0);
}



// --- Drag and drop ---------------------------------------------------------------

const QString draggedType = QStringLiteral("application/x-quor-test-account");

// Drags carry the codes of the dragged rows; a drop onto a "Detail" row is
// refused; every drop asked about and taken is noted as
// "<codes> -> <target code or root>[ foreign]".
struct DraggableTree : AccountTree {
    // writeItems returns this, so clearing it refuses every drag.
    bool startsDrags = true;
    // Each drop that validateDrop was asked about, described as in describe.
    QStringList validated;
    QStringList accepted;

    // An example is "2000 -> 1000", or "3000 -> root foreign" for data from outside the
    // application.
    static QString describe(const DraggingInfo& info, const std::optional<Record>& item)
    {
        return QString::fromUtf8(info.pasteboard->data(draggedType)) + " -> " + codeOf(item)
               + (info.fromThisApplication ? "" : " foreign");
    }
    bool writeItems(OutlineView*, const QList<Record>& items, QMimeData* pasteboard) override
    {
        QStringList codes;
        for (const Record& item : items)
            codes.append(codeOf(item));
        // Codes are joined by commas, so dragging Liabilities alone gives "2000".
        pasteboard->setData(draggedType, codes.join(',').toUtf8());
        return startsDrags;
    }
    Qt::DropAction validateDrop(OutlineView* outlineView, const DraggingInfo& info, const std::optional<Record>& item,
                                int) override
    {
        validated.append(describe(info, item));
        // A drop onto the root or onto a header is taken as a move. Only a drop onto a leaf is
        // refused.
        return item && !isItemExpandable(outlineView, *item) ? Qt::IgnoreAction : Qt::MoveAction;
    }
    bool acceptDrop(OutlineView*, const DraggingInfo& info, const std::optional<Record>& item, int) override
    {
        accepted.append(describe(info, item));
        // Every drop it is asked to take is accepted, so the accepted list shows which drops got
        // past validation.
        return true;
    }
};

class OutlineViewDragTest : public OutlineViewTest {
protected:
    void SetUp() override
    {
        OutlineViewTest::SetUp();
        // The draggable source gets the same tree, while the base tree stays the delegate.
        draggable.topLevel = tree.topLevel;
        outline->setDataSource(&draggable);
        outline->registerForDraggedTypes({draggedType});
    }
    void TearDown() override
    {
        outline->setDataSource(nullptr);
        OutlineViewTest::TearDown();
    }
    DraggableTree draggable;
};

TEST_F(OutlineViewDragTest, TheDataSourceDecidesWhetherADragStartsAndWhatItCarries)
{
    // dragDataForItems gets its data from writeItems and returns null when writeItems refuses.
    const std::unique_ptr<QMimeData> data = outline->dragDataForItems({liabilities});
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(draggedType), QByteArray("2000"));
    draggable.startsDrags = false;
    EXPECT_EQ(outline->dragDataForItems({liabilities}), nullptr);
    EXPECT_EQ(outline->registeredDraggedTypes(), QStringList{draggedType});
}

TEST_F(OutlineViewDragTest, ADropIsTakenOnlyWhenItCarriesARegisteredTypeAndTheDataSourceAllowsIt)
{
    const std::unique_ptr<QMimeData> data = outline->dragDataForItems({liabilities});
    EXPECT_TRUE(outline->drop(DraggingInfo{data.get(), true}, assets));
    EXPECT_TRUE(outline->drop(DraggingInfo{data.get(), true}, std::nullopt));
    // A new Equity record is a leaf, so validation refuses the drop and acceptDrop is never
    // called.
    EXPECT_FALSE(outline->drop(DraggingInfo{data.get(), true}, account("3000", "Equity")));
    QMimeData text;
    text.setText(QStringLiteral("2000"));
    // Data without the registered type is refused before the data source is asked, so only three
    // validations are logged.
    EXPECT_FALSE(outline->drop(DraggingInfo{&text, true}, assets));
    EXPECT_EQ(draggable.validated, (QStringList{"2000 -> 1000", "2000 -> root", "2000 -> 3000"}));
    EXPECT_EQ(draggable.accepted, (QStringList{"2000 -> 1000", "2000 -> root"}));
}

TEST_F(OutlineViewDragTest, DropEventsOnARowOrBelowTheRowsReachTheDataSourceWithTheirTarget)
{
    QMimeData data;
    data.setData(draggedType, QByteArray("3000"));
    // This is the centre of Liabilities, row 1, in column 0. A point two pixels above the
    // viewport's bottom lies below the three rows, so the drop goes to the root.
    const QPoint onLiabilities = outline->frameOfCellAtColumn(0, 1).center();
    const QPoint belowTheRows(onLiabilities.x(), outline->viewport()->height() - 2);
    for (const QPoint& position : {onLiabilities, belowTheRows}) {
        QDragEnterEvent enter(position, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(outline->viewport(), &enter);
        QDragMoveEvent move(position, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(outline->viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(position, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(outline->viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    // Events made here have no drag of this application behind them.
    EXPECT_EQ(draggable.accepted, (QStringList{"3000 -> 2000 foreign", "3000 -> root foreign"}));
}

} // namespace
