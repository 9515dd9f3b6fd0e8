#include "UserActions.h"

#include "platform/ui/ColumnFooter.h"
#include "platform/ui/TableView.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace useractions;

namespace {

// A table of three columns over a row with the totals of two of them.
class ColumnFooterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(500, 300);
        auto* layout = new QVBoxLayout(&window);
        table = new TableView(&window);
        table->setTableColumns({TableColumn(QStringLiteral("vouDescription"), QStringLiteral("Description"), 200),
                                TableColumn(QStringLiteral("vouDebit"), QStringLiteral("Debit"), 110),
                                TableColumn(QStringLiteral("vouCredit"), QStringLiteral("Credit"), 110)});
        layout->addWidget(table);
        auto* row = new QWidget(&window);
        layout->addWidget(row);
        debit = new QLabel(QStringLiteral("1,000.00"));
        credit = new QLabel(QStringLiteral("500.00"));
        auto* footer = new ColumnFooter(table, row);
        footer->placeUnder(QStringLiteral("vouDebit"), debit);
        footer->placeUnder(QStringLiteral("vouCredit"), credit);
        show(&window);
    }

    // The column's span and the label's, in the window's coordinates.
    std::pair<int, int> columnSpan(const QString& identifier) const
    {
        const QRect column = table->frameOfColumn(identifier);
        return {table->viewport()->mapTo(&window, column.topLeft()).x(), column.width()};
    }
    std::pair<int, int> labelSpan(const QLabel* label) const
    {
        return {label->mapTo(&window, QPoint(0, 0)).x(), label->width()};
    }

    QWidget window;
    TableView* table = nullptr;
    QLabel* debit = nullptr;
    QLabel* credit = nullptr;
};

// Each total stays under its column as the column is resized or moved, the
// table scrolled or the window resized; a total whose column went is hidden.
TEST_F(ColumnFooterTest, EachLabelFollowsItsColumn)
{
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"shown", [] {}},
        {"column resized", [this] { table->horizontalHeader()->resizeSection(0, 260); }},
        {"column moved", [this] { table->moveColumn(2, 0); }},
        {"window narrowed, table scrolled",
         [this] {
             window.resize(300, 300);
             settle();
             QScrollBar* bar = table->horizontalScrollBar();
             bar->setValue(bar->maximum());
             EXPECT_GT(bar->value(), 0);
         }},
        {"window widened", [this] { window.resize(700, 300); }},
    };
    for (const auto& change : changes) {
        change.make();
        settle();
        EXPECT_EQ(labelSpan(debit), columnSpan(QStringLiteral("vouDebit"))) << change.change;
        EXPECT_EQ(labelSpan(credit), columnSpan(QStringLiteral("vouCredit"))) << change.change;
        EXPECT_TRUE(debit->isVisible()) << change.change;
    }
    table->removeTableColumn(QStringLiteral("vouCredit"));
    settle();
    EXPECT_FALSE(credit->isVisible());
    EXPECT_TRUE(debit->isVisible());
    EXPECT_EQ(labelSpan(debit), columnSpan(QStringLiteral("vouDebit")));
}

// A total wider than its column widens the column to show it whole, the
// label staying under it; a column the user narrowed by hand keeps the width
// the user gave it.
TEST_F(ColumnFooterTest, AColumnWidensToShowItsTotalWholeUnlessNarrowedByHand)
{
    debit->setText(QStringLiteral("9,999,999,999,999.99"));
    settle();
    EXPECT_GE(debit->width(), debit->sizeHint().width());
    EXPECT_EQ(labelSpan(debit), columnSpan(QStringLiteral("vouDebit")));
    EXPECT_EQ(columnSpan(QStringLiteral("vouCredit")).second, 110);

    dragColumnEdge(table->horizontalHeader(), 1, -100);
    const int narrowed = columnSpan(QStringLiteral("vouDebit")).second;
    EXPECT_LT(narrowed, debit->sizeHint().width());
    debit->setText(QStringLiteral("19,999,999,999,999.98"));
    settle();
    EXPECT_EQ(columnSpan(QStringLiteral("vouDebit")).second, narrowed);
    EXPECT_EQ(labelSpan(debit), columnSpan(QStringLiteral("vouDebit")));
}

} // namespace
