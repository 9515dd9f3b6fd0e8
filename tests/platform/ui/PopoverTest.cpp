/*
 * Tests a popover that shows a window's hidden content widget in a frame of its own, beside a
 * rectangle. The fixture gives a 600 by 400 window two hidden content widgets and a cell rectangle
 * in window coordinates. The tests cover where the frame sits, that a second popover closes the
 * first, and that closing by click, by window or by code puts the content back hidden. They also
 * check how frames and content are cleaned up when their owners go first, and where keys go while
 * a popover is shown.
 */
#include "UserActions.h"

#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

using namespace platform;
using namespace useractions;

namespace {

// A window with two hidden content widgets, as a window file holds them.
class PopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setGeometry(200, 200, 600, 400);
        picker = new QWidget(&window);
        picker->setFixedSize(120, 80);
        picker->hide();
        other = new QWidget(&window);
        other->setFixedSize(60, 40);
        other->hide();
        show(&window);
    }

    // The content is moved into the frame, so the frame is the content's top-level window.
    QRect frameOf(const Popover& popover) const { return popover.contentView()->window()->frameGeometry(); }

    QWidget window;
    QWidget* picker;
    QWidget* other;
    const QRect cell{100, 50, 80, 20};
};

// Beside the rectangle at the edge, centred along it.
TEST_F(PopoverTest, SitsAtTheEdgeOfTheRectangleItIsShownFor)
{
    // The cell in screen coordinates, which the frame's position is compared against.
    const QRect a(window.mapToGlobal(cell.topLeft()), cell.size());
    for (const Popover::Edge edge : {Popover::MaxXEdge, Popover::MinXEdge, Popover::MinYEdge, Popover::MaxYEdge}) {
        Popover popover(picker);
        popover.showRelativeToRect(cell, &window, edge);
        settle();
        EXPECT_TRUE(popover.isShown());
        const QRect f = frameOf(popover);
        // For a frame 120 by 80 beside the 80 by 20 cell, x is a.left() - 20 and y is a.top() -
        // 30.
        const QPoint centredBeside(a.left() + (a.width() - f.width()) / 2, a.top() + (a.height() - f.height()) / 2);
        const std::map<Popover::Edge, QPoint> expected{
            {Popover::MinXEdge, {a.left() - f.width(), centredBeside.y()}},
            {Popover::MinYEdge, {centredBeside.x(), a.top() - f.height()}},
            {Popover::MaxXEdge, {a.right() + 1, centredBeside.y()}},
            {Popover::MaxYEdge, {centredBeside.x(), a.bottom() + 1}},
        };
        EXPECT_EQ(f.topLeft(), expected.at(edge)) << edge;
    }
}

TEST_F(PopoverTest, OneIsShownAtATime)
{
    Popover first(picker);
    Popover second(other);
    first.showRelativeToRect(cell, &window, Popover::MaxXEdge);
    // Showing the second popover closes the first and puts its content back in the window, hidden.
    second.showRelativeToRect(cell, &window, Popover::MaxXEdge);
    EXPECT_FALSE(first.isShown());
    EXPECT_TRUE(second.isShown());
    EXPECT_EQ(Popover::shownPopover(), &second);
    EXPECT_EQ(picker->parentWidget(), &window);
    EXPECT_FALSE(picker->isVisible());
}

TEST_F(PopoverTest, AClickOutsideClosesItAndTheContentGoesBackHidden)
{
    Popover popover(picker);
    QSignalSpy closed(&popover, &Popover::closed);
    popover.showRelativeToRect(cell, &window, Popover::MaxXEdge);
    settle();
    QWidget* frame = picker->window();
    ASSERT_NE(frame, &window);

    // A click inside the frame leaves the popover open.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, frame->height() / 2));
    EXPECT_TRUE(popover.isShown());
    // A click at a negative position lies outside the frame and closes the popover, and closed is
    // emitted once.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(-30, -30));
    settle();
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Popover::shownPopover(), nullptr);
    EXPECT_EQ(picker->parentWidget(), &window);
    EXPECT_FALSE(picker->isVisible());
}

TEST_F(PopoverTest, ClosingTheWindowClosesItAndTheContentGoesBack)
{
    Popover popover(picker);
    popover.showRelativeToRect(cell, &window, Popover::MaxXEdge);
    settle();
    window.close();
    settle();
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(picker->parentWidget(), &window);
}

// Nothing is left behind as a window of its own.
TEST_F(PopoverTest, ContentWhoseHomeWentWhileShownGoesWhenItCloses)
{
    auto* home = new QWidget(&window);
    QPointer<QWidget> content = new QWidget(home);
    Popover popover(content);
    popover.showRelativeToRect(cell, &window, Popover::MaxXEdge);
    settle();
    // While shown, the content sits in the frame, so it survives the deletion of its former
    // parent.
    delete home;
    ASSERT_TRUE(content);
    popover.close();
    // The deferred deletions are flushed, so the content's deletion on close has taken effect
    // before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(content);
}

// The frame of a closed popover goes later, maybe after the popover itself:
// rows its tables gain meanwhile reach neither.
TEST_F(PopoverTest, APopoverGoneBeforeItsFrameHearsNothingOfItsTables)
{
    auto* table = new TableView(picker);
    table->setProperty(TabularView::columnIdentifiersProperty, QStringList{"acctTitle"});
    struct Rows : TableViewDataSource {
        int rows = 1;
        int numberOfRowsInTableView(TableView*) override { return rows; }
        Value objectValueForTableColumn(TableView*, const QString&, int row) override
        {
            // Row n holds 20 times (n + 1) letters, so each reload brings longer text.
            return QString(20 * (row + 1), QLatin1Char('W'));
        }
    } rows;
    table->setDataSource(&rows);
    auto* popover = new Popover(picker);
    popover->showRelativeToRect(cell, &window, Popover::MaxXEdge);
    settle();
    const QPointer<QWidget> frame = picker->window();
    ASSERT_NE(frame.data(), &window);
    // The popover goes first, and the test asserts that its frame still exists afterwards.
    delete popover;
    ASSERT_TRUE(frame);
    // Reloads with 2 to 20 rows run while only the frame exists; they must reach neither the frame
    // nor the deleted popover.
    for (rows.rows = 2; rows.rows <= 20; ++rows.rows)
        table->reloadData();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
    EXPECT_EQ(picker->parentWidget(), &window);
    EXPECT_FALSE(picker->isVisible());
    table->setDataSource(nullptr);
}

TEST_F(PopoverTest, ContentShownWhileItsWindowIsDestroyedGoesWithIt)
{
    auto* host = new QWidget;
    host->setGeometry(200, 200, 300, 200);
    QPointer<QWidget> content = new QWidget(host);
    show(host);
    Popover popover(content);
    popover.showRelativeToRect(cell, host, Popover::MaxXEdge);
    settle();
    // The window count is taken while both the host and the frame exist.
    const int windows = QApplication::topLevelWidgets().size();
    delete host;
    settle();
    EXPECT_FALSE(content);
    EXPECT_FALSE(popover.isShown());
    // Deleting the host removes two top-level widgets: the host and the popover's frame, with the
    // content.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows - 2);
}

// While it is shown the popup takes the keyboard: the keys of the window go
// on to the popover's key receiver, the field the user goes on typing into;
// Escape still closes it.
TEST_F(PopoverTest, KeysGoOnToTheFieldTheUserTypesInto)
{
    auto* field = new QLineEdit(&window);
    field->show();
    settle();
    Popover popover(picker);
    popover.setKeyReceiver(field);
    popover.showRelativeToRect(cell, &window, Popover::MaxXEdge);
    settle();
    ASSERT_TRUE(popover.isShown());
    // The frame is the active popup, so keys sent to the window reach the popover first.
    ASSERT_EQ(QApplication::activePopupWidget(), picker->window());
    // Through the window system, as keys arrive from the keyboard.
    for (const char key : {'D', '1', '0'}) {
        // Each key is sent to the window below, and the popover hands it to the key receiver.
        QTest::keyClick(window.windowHandle(), key);
        settle();
    }
    EXPECT_EQ(field->text(), "D10");
    EXPECT_TRUE(popover.isShown());
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(popover.isShown());
    // Escape closes the popover and adds nothing to the field.
    EXPECT_EQ(field->text(), "D10");
}

// The content's search field has the keyboard as soon as the popover shows,
// its text selected: keys typed right after the click replace it. The field
// keeps what it takes; nothing goes to the window below.
TEST_F(PopoverTest, TheFocusViewTakesTheKeysTypedRightAfterItShows)
{
    auto* below = new QLineEdit(&window);
    below->show();
    below->setFocus();
    auto* search = new QLineEdit(picker);
    search->setText(QStringLiteral("1210"));
    settle();
    Popover popover(picker);
    // The search field's "1210" is selected when it takes the keyboard, so the first key typed
    // replaces it.
    popover.setFocusView(search);
    popover.showRelativeToRect(cell, &window, Popover::MaxXEdge);
    ASSERT_TRUE(popover.isShown());
    EXPECT_TRUE(search->hasFocus());
    for (const char key : {'4', '1'})
        QTest::keyClick(window.windowHandle(), key);
    settle();
    EXPECT_EQ(search->text(), "41");
    // The field below had the keyboard before the popover showed, yet it gets none of the keys.
    EXPECT_EQ(below->text(), "");
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(popover.isShown());
}

} // namespace
