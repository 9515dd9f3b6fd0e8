// An outline's expand-all button follows what the outline shows: on exactly
// while every level is shown, whoever opened or closed the rows; and finding
// that out asks the data source for no children the outline did not show.

#include "UserActions.h"

#include "platform/ui/ExpandAllButton.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/OutlineViewDataSource.h"
#include "platform/ui/WindowController.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

Record row(const char* code, Array children = {})
{
    return Record{{"acctCode", code}, {"acctTitle", code}, {"children", children}, {"header", children.isEmpty() ? "" : "yes"}};
}

// Rows with their children; it notes whose children it was asked for.
struct Rows : OutlineViewDataSource {
    Array topLevel;
    QStringList childrenAskedOf;

    Array childrenOf(const std::optional<Record>& item) const
    {
        return item ? item->objectForKey(QStringLiteral("children")).array() : topLevel;
    }
    int numberOfChildrenOfItem(OutlineView*, const std::optional<Record>& item) override
    {
        childrenAskedOf.append(item ? item->objectForKey(QStringLiteral("acctCode")).toString() : "root");
        return childrenOf(item).count();
    }
    Record child(OutlineView*, int index, const std::optional<Record>& item) override
    {
        return childrenOf(item).recordAt(index);
    }
    bool isItemExpandable(OutlineView*, const Record& item) override
    {
        return !item.objectForKey(QStringLiteral("header")).toString().isEmpty();
    }
    Value objectValueForTableColumn(OutlineView*, const QString& identifier, const Record& item) override
    {
        return item.objectForKey(identifier);
    }
};

class ExpandAllButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        office = row("5100", Array{row("5110")});
        expenses = row("5000", Array{office, row("5200")});
        rows.topLevel = Array{expenses, row("6000")};
        outline = controller->outlet<OutlineView>(QStringLiteral("acctOutlineView"));
        button.setCheckable(true);
        ExpandAllButton::follow(&button, outline);
        outline->setDataSource(&rows);
        show(controller->window());
    }

    void TearDown() override { delete controller; }

    WindowController* controller = new WindowController(QStringLiteral("TestWindow"));
    QPushButton button;
    Rows rows;
    Record expenses;
    Record office;
    OutlineView* outline = nullptr;
};

TEST_F(ExpandAllButtonTest, IsOnExactlyWhileEveryLevelIsShown)
{
    EXPECT_FALSE(button.isChecked());
    clickCell(outline, 1, 0);
    press(outline, Qt::Key_Right);
    EXPECT_FALSE(button.isChecked()) << "5100 is still closed";
    outline->expandItem(office);
    settle();
    EXPECT_TRUE(button.isChecked());
    press(outline, Qt::Key_Left);
    EXPECT_FALSE(button.isChecked());

    // Rows that come again keep their expansion; new rows come closed.
    outline->expandItem(expenses, true);
    outline->reloadData();
    settle();
    EXPECT_TRUE(button.isChecked());
    rows.topLevel = Array{row("5000", Array{row("5110")})};
    outline->reloadData();
    settle();
    EXPECT_FALSE(button.isChecked());

    // Nothing to open: there is no level to show.
    rows.topLevel = Array{row("6000")};
    outline->reloadData();
    settle();
    EXPECT_FALSE(button.isChecked());
}

TEST_F(ExpandAllButtonTest, LooksOnlyAtChildrenTheOutlineHasShown)
{
    outline->expandItem(expenses);
    settle();
    EXPECT_EQ(rows.childrenAskedOf, (QStringList{"root", "5000"}));
    EXPECT_FALSE(outline->showsEveryLevel());
    EXPECT_EQ(rows.childrenAskedOf, (QStringList{"root", "5000"}));
}

} // namespace
