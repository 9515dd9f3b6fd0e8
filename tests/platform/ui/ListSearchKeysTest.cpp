/*
 * ListSearchKeys lets the keys typed in a search field work the list under it. Down and Up move
 * the list's selection while the field keeps the keyboard. Return chooses the selected row as a
 * double-click does; first it runs a search still waiting on the typing, and if that leaves a
 * single row it chooses that row. With several rows and none selected, Return chooses nothing and
 * the dialog stays open. While the list is hidden the keys are the field's own, and Return reaches
 * the default button.
 */
#include "UserActions.h"

#include "platform/ui/ListSearchKeys.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

// The accounts whose title holds the search text, found at once when the
// field sends its action, as a picker searches.
struct Accounts : TableViewDataSource {
    const QStringList all{"Bank", "Cash", "Petty cash", "Sales", "Rent"};
    QStringList shown = all;

    // A case-insensitive substring match: "cash" keeps Cash and Petty cash, and "ren" keeps only
    // Rent.
    void search(const QString& text)
    {
        shown.clear();
        for (const QString& title : all)
            if (title.contains(text, Qt::CaseInsensitive))
                shown.append(title);
    }
    int numberOfRowsInTableView(TableView*) override { return int(shown.size()); }
    Value objectValueForTableColumn(TableView*, const QString&, int row) override { return shown.value(row); }
};

// A field over a list in a sheet-like dialog whose default button takes a
// Return that gets past the field.
class ListSearchKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&dialog);
        field = new SearchField(&dialog);
        list = new TableView(&dialog);
        list->setProperty(TableView::columnIdentifiersProperty, QStringList{"acctTitle"});
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(field);
        layout->addWidget(list);
        layout->addWidget(ok);
        list->setDataSource(&accounts);
        // The row is taken from clickedRow, so a row is recorded only if Return sets clickedRow as
        // a double-click does.
        list->setDoubleAction([this] { chosen.append(accounts.shown.value(list->clickedRow())); });
        // The list changes only when the field sends searchRequested; typing alone leaves shown as
        // it was.
        QObject::connect(field, &SearchField::searchRequested, [this] {
            accounts.search(field->text());
            list->reloadData();
        });
        ListSearchKeys::install(field, list);
        dialog.setGeometry(100, 100, 300, 300);
        show(&dialog);
        dialog.activateWindow();
        field->setFocus();
        settle();
    }

    // Keys through the window system, as they come from the keyboard.
    void key(Qt::Key key)
    {
        // Sent to the window, not the field, so focus handling and the default button see the key
        // as a real keyboard sends it.
        QTest::keyClick(dialog.windowHandle(), key);
        settle();
    }
    void typeKeys(const QString& text)
    {
        for (const QChar character : text)
            QTest::keyClick(dialog.windowHandle(), character.toLatin1());
        settle();
    }
    // QStringList::value gives the default for row -1, so no selection reads as "none".
    QString selected() const { return accounts.shown.value(list->selectedRow(), QStringLiteral("none")); }

    QDialog dialog;
    SearchField* field = nullptr;
    TableView* list = nullptr;
    Accounts accounts;
    QStringList chosen;
};

TEST_F(ListSearchKeysTest, DownAndUpMoveTheSelectionWhileTheFieldKeepsTheKeyboard)
{
    // From no selection Down takes the first row, and Up on the first row stays there.
    const struct {
        Qt::Key key;
        const char* selected;
    } steps[] = {
        {Qt::Key_Down, "Bank"}, {Qt::Key_Down, "Cash"}, {Qt::Key_Up, "Bank"},
        {Qt::Key_Up, "Bank"},   {Qt::Key_Down, "Cash"},
    };
    for (const auto& step : steps) {
        key(step.key);
        EXPECT_EQ(selected(), step.selected);
    }
    EXPECT_TRUE(field->hasFocus());
    typeKeys(QStringLiteral("sa"));
    EXPECT_EQ(field->text(), "sa");
    // The search for "sa" has not run yet, so all five rows are still listed and Up from no
    // selection takes the last one, Rent.
    list->deselectAll();
    key(Qt::Key_Up);
    EXPECT_EQ(selected(), "Rent") << "up from no selection: the last row";
}

TEST_F(ListSearchKeysTest, ReturnChoosesTheSelectedRowAsADoubleClickDoes)
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{"Cash"});
    EXPECT_EQ(list->clickedRow(), 1);
    // 0 is QDialog::Rejected, so accept was never called.
    EXPECT_EQ(dialog.result(), 0) << "the default button took the Return";
    EXPECT_TRUE(dialog.isVisible());
}

// Typed and searched at Return, before the typing pause is over.
TEST_F(ListSearchKeysTest, ReturnSearchesFirstAndChoosesTheOnlyRowListed)
{
    typeKeys(QStringLiteral("ren"));
    key(Qt::Key_Return);
    EXPECT_EQ(accounts.shown, QStringList{"Rent"});
    EXPECT_EQ(chosen, QStringList{"Rent"});
    EXPECT_EQ(selected(), "Rent");
}

TEST_F(ListSearchKeysTest, ReturnWithSeveralRowsAndNoneSelectedChoosesNothing)
{
    // Cash and Petty cash both match and neither is selected, so Return has no row to choose.
    typeKeys(QStringLiteral("cash"));
    key(Qt::Key_Return);
    EXPECT_EQ(accounts.shown, (QStringList{"Cash", "Petty cash"}));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ListSearchKeysTest, TabMovesIntoTheListWhereReturnChoosesToo)
{
    key(Qt::Key_Tab);
    EXPECT_TRUE(list->hasFocus());
    // Moving into the list selects its first row.
    EXPECT_EQ(selected(), "Bank");
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{"Cash"});
}

TEST_F(ListSearchKeysTest, WhileTheListIsHiddenTheFieldTakesTheKeysAsEver)
{
    list->hide();
    key(Qt::Key_Down);
    EXPECT_EQ(list->selectedRow(), -1);
    key(Qt::Key_Return);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted)) << "the default button takes the Return";
}

} // namespace
