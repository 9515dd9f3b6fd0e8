/*
 * Drives a TableView loaded from the "TestWindow" window file the way a user would, with clicks,
 * double clicks, keys and header drags, and checks the result. Lines acts as both data source and
 * delegate. It serves three voucher lines and records each edit, sort change, selection change,
 * column move, editing veto and picker request that the table sends it. The fixture builds a new
 * controller for each test, wires Lines in and shows the window; keyboardAt reports where the
 * keyboard is. Tests then compare the table's state and Lines' records against expected values.
 */
#include "UserActions.h"

#include "platform/ui/Beep.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/WindowController.h"
#include "support/TextRoom.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

#include <functional>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

// Rows of records, and a record of what the table told it.
struct Lines : TableViewDataSource, TableViewDelegate {
    // The rows served to the table, one record per row; tests replace or append to them and then
    // call reloadData.
    Array records;
    // Each value the table handed back through setObjectValue, in order, paired with its column
    // identifier.
    QList<std::pair<QString, Value>> edits;
    // The descriptor list in force before each change, one entry per sortDescriptorsDidChange
    // call.
    QList<QList<SortDescriptor>> oldDescriptors;
    int selectionChanges = 0;
    int columnMoves = 0;
    // Returned for every cell from shouldEditTableColumn; setting it false stops editors from
    // opening anywhere.
    bool editingAllowed = true;

    int numberOfRowsInTableView(TableView*) override { return records.count(); }
    Value objectValueForTableColumn(TableView*, const QString& identifier, int row) override
    {
        return records.recordAt(row).objectForKey(identifier);
    }
    void setObjectValue(TableView*, const Value& value, const QString& identifier, int row) override
    {
        edits.append({identifier, value});
        // Writes into the record as well, so that later reads and stringValue show the edited
        // value.
        records.recordAt(row).setObject(value, identifier);
    }
    void sortDescriptorsDidChange(TableView*, const QList<SortDescriptor>& old) override { oldDescriptors.append(old); }
    void tableViewSelectionDidChange(TableView*) override { ++selectionChanges; }
    bool shouldEditTableColumn(TableView*, const QString&, int) override { return editingAllowed; }
    // Logs each attempt as "identifier row text" and refuses exactly the text "taken". Tests use
    // that text to keep an editor open or to make the table ask for a picker.
    bool textShouldEndEditing(TableView*, const QString& identifier, int row, const QString& text) override
    {
        endings.append(identifier + " " + QString::number(row) + " " + text);
        return text != QLatin1String("taken");
    }
    QStringList endings;
    void tableViewColumnDidMove(TableView*) override { ++columnMoves; }

    // "identifier row text" of each picker the table asked for.
    QStringList pickers;
    // Shows the picker of a row, when set.
    std::function<void(int row)> showPicker;
    // Logs "identifier row text" for each request, then calls showPicker when a test has set it,
    // so a real popover can appear.
    void showPickerForTableColumn(TableView*, const QString& identifier, int row,
                                  const QString& text) override
    {
        pickers.append(identifier + " " + QString::number(row) + " " + text);
        if (showPicker)
            showPicker(row);
    }
    bool addsFirstRow = false;
    // When addsFirstRow is set, appends a row with reference "new", an empty Decimal amount and
    // cost centre HQ. The return value tells the table whether a row now exists.
    bool tableViewAddFirstRow(TableView*) override
    {
        if (addsFirstRow)
            records.append(Record{{"vouRefNo", "new"}, {"vouAmount", Decimal()}, {"vouCostCentre1", "HQ"}});
        return addsFirstRow;
    }
    int keyboardLeaves = 0;
    void tableViewKeyboardDidLeave(TableView*) override { ++keyboardLeaves; }
};

// Builds a voucher line with a fixed description and cost centre. The amount text is parsed as a
// Decimal, so "20.5" is shown back as 20.5.
Record line(const char* refNo, const char* amount)
{
    return Record{{"vouRefNo", refNo},
                  {"vouDescription", "Stationery"},
                  {"vouAmount", Decimal::fromString(QString::fromLatin1(amount))},
                  {"vouCostCentre1", "HQ"}};
}

class TableViewTest : public ::testing::Test {
protected:
    // Runs before each test with three lines whose amounts are 10, 20.5 and -3, and looks the
    // table up under its outlet name in the window file.
    void SetUp() override
    {
        lines.records = Array{line("1", "10"), line("2", "20.5"), line("3", "-3")};
        table = controller->outlet<TableView>(QStringLiteral("tableListView"));
        table->setDataSource(&lines);
        table->setDelegate(&lines);
        // Records clickedRow at the moment the double action fires, so tests can tell which row
        // started it.
        table->setDoubleAction([this] { doubleActions.append(table->clickedRow()); });
        show(controller->window());
    }

    // TearDown runs before the fixture's members are destroyed, so lines, which the table holds as
    // data source and delegate, still exists while the controller is deleted.
    void TearDown() override { delete controller; }

    // Column identifiers in the order that tableColumns reports them, which is the order the user
    // sees.
    QStringList identifiers() const
    {
        QStringList shown;
        for (const TableColumn& column : table->tableColumns())
            shown.append(column.identifier);
        return shown;
    }

    QString keyboardAt() const;

    // A new controller for each test, created when the fixture is built and deleted in TearDown.
    WindowController* controller = new WindowController(QStringLiteral("TestWindow"));
    Lines lines;
    TableView* table = nullptr;
    QList<int> doubleActions;
};

TEST_F(TableViewTest, TakesItsColumnsFromTheWindowFile)
{
    // The description column, the main one, is 220 wide or takes up the rest.
    const int descriptionWidth = std::max(220, table->viewport()->width() - 300);
    // Expected values from the window file. Every column but the amount is left-aligned, except
    // the cost centre, which is centred. Only the amount and cost-centre columns are editable.
    const struct {
        const char* identifier;
        const char* title;
        int width;
        Qt::Alignment alignment;
        bool editable;
    } expected[] = {
        {"vouRefNo", "Reference", 90, Qt::AlignLeft | Qt::AlignVCenter, false},
        {"vouDescription", "Description", descriptionWidth, Qt::AlignLeft | Qt::AlignVCenter, false},
        {"vouAmount", "Amount", 110, Qt::AlignRight | Qt::AlignVCenter, true},
        {"vouCostCentre1", "Cost Centre", 100, Qt::AlignHCenter | Qt::AlignVCenter, true},
    };
    const QList<TableColumn> columns = table->tableColumns();
    ASSERT_EQ(columns.size(), 4);
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(columns[index].identifier, QString::fromLatin1(expected[index].identifier));
        EXPECT_EQ(columns[index].title, QString::fromLatin1(expected[index].title));
        EXPECT_EQ(columns[index].width, expected[index].width);
        EXPECT_EQ(columns[index].alignment, expected[index].alignment);
        EXPECT_EQ(columns[index].editable, expected[index].editable);
        // Each column's sort prototype sorts ascending on its own identifier, which is the sort a
        // header click applies.
        EXPECT_EQ(columns[index].sortDescriptorPrototype, (SortDescriptor{columns[index].identifier, true}));
    }
    EXPECT_EQ(table->numberOfRows(), 3);
    // Values are read through the column identifier, so row 1's amount shows as "20.5".
    EXPECT_EQ(table->stringValue(QStringLiteral("vouAmount"), 1), QStringLiteral("20.5"));
}

// The description column takes up the width the window gains, and gives it
// back down to its own width; the other columns keep theirs.
TEST_F(TableViewTest, TheDescriptionColumnTakesUpTheWidthTheWindowGives)
{
    const auto widths = [this] {
        QList<int> shown;
        for (const TableColumn& column : table->tableColumns())
            shown.append(column.width);
        return shown;
    };
    EXPECT_EQ(table->mainColumn(), QStringLiteral("vouDescription"));
    // The window grows and then shrinks. Each time the description column gets the viewport width
    // less the 300 taken by the other three columns (90 + 110 + 100). For example, a viewport of
    // 900 gives a description of 600.
    for (const int windowWidth : {1000, 1400, 900}) {
        controller->window()->resize(windowWidth, 560);
        settle();
        const int viewport = table->viewport()->width();
        EXPECT_EQ(widths(), (QList<int>{90, viewport - 300, 110, 100})) << windowWidth;
        // The last column ends at the right edge: nothing to scroll, no gap.
        EXPECT_EQ(table->frameOfColumn(QStringLiteral("vouCostCentre1")).right(), viewport - 1) << windowWidth;
    }
    // At a window 300 wide, viewport minus 300 falls below 220, so the description stays at its
    // own width of 220 and the other widths stay unchanged.
    controller->window()->resize(300, 560);
    settle();
    EXPECT_EQ(widths(), (QList<int>{90, 220, 110, 100}));
}

TEST_F(TableViewTest, HiddenColumnsComeBackAtTheRightEnd)
{
    // Removal reports whether the column was there, so a second removal of the same identifier
    // gives false.
    EXPECT_TRUE(table->removeTableColumn(QStringLiteral("vouDescription")));
    EXPECT_FALSE(table->removeTableColumn(QStringLiteral("vouDescription")));
    EXPECT_EQ(identifiers(), (QStringList{"vouRefNo", "vouAmount", "vouCostCentre1"}));

    // The column comes back after the last one, at width 150 or the rest of the viewport, as the
    // main column.
    table->addTableColumn(TableColumn(QStringLiteral("vouDescription"), QStringLiteral("Description"), 150));
    EXPECT_EQ(identifiers(), (QStringList{"vouRefNo", "vouAmount", "vouCostCentre1", "vouDescription"}));
    // Back as the main column: 150 wide or the rest of the view.
    EXPECT_EQ(table->tableColumnWithIdentifier(QStringLiteral("vouDescription"))->width,
              std::max(150, table->viewport()->width() - 300));
    // The header model follows the new order: position 3 now carries the Description title.
    EXPECT_EQ(table->horizontalHeader()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Description"));
    // Cell data is still fetched by identifier, so the re-added column shows the records'
    // descriptions.
    EXPECT_EQ(table->stringValue(QStringLiteral("vouDescription"), 0), QStringLiteral("Stationery"));
}

TEST_F(TableViewTest, ColumnsMovedByTheUserAreReportedInTheirNewOrder)
{
    // Moving the first column to the end changes the reported order and tells the delegate exactly
    // once.
    table->moveColumn(0, 3);
    EXPECT_EQ(identifiers(), (QStringList{"vouDescription", "vouAmount", "vouCostCentre1", "vouRefNo"}));
    EXPECT_EQ(lines.columnMoves, 1);
    table->removeTableColumn(QStringLiteral("vouAmount"));
    // A column removed and added again goes after the last column of the moved order, not back to
    // its place in the window file.
    table->addTableColumn(TableColumn(QStringLiteral("vouAmount"), QStringLiteral("Amount")));
    EXPECT_EQ(identifiers(), (QStringList{"vouDescription", "vouCostCentre1", "vouRefNo", "vouAmount"}));
}

TEST_F(TableViewTest, ClicksSelectRowsAndTellTheDelegate)
{
    // clickCell takes the column first and then the row, so this clicks row 2 and both selectedRow
    // and clickedRow give 2.
    clickCell(table, 1, 2);
    EXPECT_EQ(table->selectedRow(), 2);
    EXPECT_EQ(table->clickedRow(), 2);
    EXPECT_EQ(lines.selectionChanges, 1);

    table->setAllowsMultipleSelection(true);
    // With multiple selection on, Ctrl adds row 0 to row 2, and selectedRow then gives 0.
    clickCell(table, 1, 0, Qt::ControlModifier);
    EXPECT_EQ(table->selectedRowIndexes(), (QList<int>{0, 2}));
    EXPECT_EQ(table->selectedRow(), 0);

    table->deselectAll();
    EXPECT_EQ(table->selectedRow(), -1);
    // Three notifications in all: the click, the Ctrl-click and deselectAll.
    EXPECT_EQ(lines.selectionChanges, 3);
}

TEST_F(TableViewTest, ReloadAsksForTheRowsAgainAndKeepsTheSelectionOfRowsStillThere)
{
    // Row 1 is selected before the reload, and the row count grows from 3 to 5.
    table->selectRowIndexes({1}, false);
    lines.records.append(line("4", "4"));
    lines.records.append(line("5", "5"));
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(), 5);
    // Row 1 still exists after the reload, so it stays selected.
    EXPECT_EQ(table->selectedRow(), 1);
    const int changesBefore = lines.selectionChanges;

    lines.records = Array{line("9", "9")};
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(), 1);
    // With only one row left, row 1 is gone, so the selection is cleared and the delegate is told
    // once.
    EXPECT_EQ(table->selectedRow(), -1);
    EXPECT_EQ(table->stringValue(QStringLiteral("vouRefNo"), 0), QStringLiteral("9"));
    EXPECT_EQ(lines.selectionChanges, changesBefore + 1);
}

TEST_F(TableViewTest, DoubleClickSendsTheDoubleActionOrEditsAnEditableCell)
{
    const auto editing = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; };
    // Column 0 is not editable, so the double click runs the double action for row 1 and opens no
    // editor.
    doubleClickCell(table, 0, 1);
    EXPECT_EQ(doubleActions, QList<int>{1});
    EXPECT_FALSE(editing());

    // Column 2 is editable, so the double click opens a line editor instead, and the double action
    // list stays unchanged.
    doubleClickCell(table, 2, 2);
    EXPECT_EQ(doubleActions, QList<int>{1});
    EXPECT_TRUE(editing());
}

TEST_F(TableViewTest, ReturnOnTheSelectedRowSendsTheDoubleAction)
{
    table->setFocus();
    // With no row selected, Return sends nothing.
    QTest::keyClick(controller->window()->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(doubleActions.isEmpty());
    clickCell(table, 0, 2);
    QTest::keyClick(controller->window()->windowHandle(), Qt::Key_Return);
    // Once row 2 is selected, Return and the keypad Enter each send the double action for it.
    QTest::keyClick(controller->window()->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(doubleActions, (QList<int>{2, 2}));
}

// The cell being edited as "row identifier", or where the keyboard is
// when no cell is being edited.
QString TableViewTest::keyboardAt() const
{
    // A cell editor is a child of the viewport. Its cell is found through currentIndex, whose
    // logical column is mapped to its visual position to pick the identifier from tableColumns.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->parentWidget() == table->viewport()) {
        const QModelIndex cell = table->currentIndex();
        return QString::number(cell.row()) + " " +
               table->tableColumns().value(table->horizontalHeader()->visualIndex(cell.column())).identifier;
    }
    // Outside a cell, the focused widget's object name is used, such as "tableListView" or
    // "searchField".
    return focus ? focus->objectName() : QStringLiteral("nowhere");
}

// Tab into the table edits the first line's first editable cell; Tab and
// Shift+Tab go cell by cell, wrapping round the lines, each edit taken on
// the way; past the last cell the keyboard leaves the table, and Shift+Tab
// brings it back to the last line's last cell.
TEST_F(TableViewTest, TheKeyboardGoesThroughTheEditableCellsLineByLine)
{
    QWidget* window = controller->window();
    window->activateWindow();
    controller->outlet<QWidget>(QStringLiteral("searchField"))->setFocus();
    // Each step presses a key, checks where the keyboard went, and then types the given text, if
    // any, into the open editor.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
        const char* at;
    } steps[] = {
        {Qt::Key_Tab, {}, "7.5", "0 vouAmount"},
        {Qt::Key_Tab, {}, "", "0 vouCostCentre1"},
        {Qt::Key_Tab, {}, "", "1 vouAmount"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", "0 vouCostCentre1"},
        {Qt::Key_Tab, {}, "", "1 vouAmount"},
        {Qt::Key_Tab, {}, "", "1 vouCostCentre1"},
        {Qt::Key_Tab, {}, "", "2 vouAmount"},
        {Qt::Key_Tab, {}, "", "2 vouCostCentre1"},
        {Qt::Key_Tab, {}, "", "acctOutlineView"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", "2 vouCostCentre1"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(window->windowHandle(), step.key, step.modifiers);
        settle();
        EXPECT_EQ(keyboardAt(), QString::fromLatin1(step.at)) << step.at;
        // An empty typed text means the step only moves the keyboard.
        if (*step.typed) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(step.typed));
            settle();
        }
    }
    EXPECT_EQ(lines.edits.value(0), (std::pair<QString, Value>{"vouAmount", Value("7.5")}));
}

// Return ends the edit: the value is taken and the keyboard stays on the
// cell, from where Tab goes on.
TEST_F(TableViewTest, ReturnEndsAnEditAndKeepsTheKeyboardOnItsCell)
{
    QWidget* window = controller->window();
    window->activateWindow();
    // Opens an editor on row 1's first editable column (the amount) and selects that row.
    ASSERT_TRUE(table->editFirstEditableCell(1));
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_EQ(keyboardAt(), "1 vouAmount");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    settle();
    EXPECT_EQ(table->stringValue(QStringLiteral("vouAmount"), 1), "42");
    // After Return the editor is gone and the table itself has the keyboard.
    EXPECT_EQ(keyboardAt(), "tableListView");
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    settle();
    // Tab continues from the cell that Return left current, to the cost centre on the same line.
    EXPECT_EQ(keyboardAt(), "1 vouCostCentre1");
}

// A list whose cells are not typed into is passed by Tab like any control.
TEST_F(TableViewTest, TabPassesATableWithoutEditableCells)
{
    // Every column is made read-only, so the table has no cell for Tab to stop in.
    QList<TableColumn> columns = table->tableColumns();
    for (TableColumn& column : columns)
        column.editable = false;
    table->setTableColumns(columns);
    QWidget* window = controller->window();
    window->activateWindow();
    clickCell(table, 0, 1);
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(keyboardAt(), "acctOutlineView");
    // With no editable column, editFirstEditableCell fails and opens nothing.
    EXPECT_FALSE(table->editFirstEditableCell(0));
}

TEST_F(TableViewTest, EditsGoThroughTheFormatterAndTheDelegateMayForbidThem)
{
    // When editing is allowed, the typed amount is handed over. When it is refused, F2 opens no
    // editor, so the qobject_cast below finds none and nothing is typed. Neither case beeps.
    const struct {
        bool allowed;
        const char* typed;
        int beeps;
        QList<std::pair<QString, Value>> edits;
    } cases[] = {
        {true, "12.75", 0, {{"vouAmount", Value("12.75")}}},
        {false, "99", 0, {}},
    };
    for (const auto& given : cases) {
        BeepRecorder beeps;
        lines.edits.clear();
        lines.editingAllowed = given.allowed;
        // Clicks row 0's amount cell, column 2, which F2 then edits.
        clickCell(table, 2, 0);
        press(table, Qt::Key_F2);
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            editor->setText(QString::fromLatin1(given.typed));
            press(editor, Qt::Key_Return);
        }
        EXPECT_EQ(lines.edits, given.edits) << given.typed;
        EXPECT_EQ(beeps.count(), given.beeps);
    }
}

TEST_F(TableViewTest, TheDelegateMayKeepATextEditorOpenUntilItsTextIsAccepted)
{
    clickCell(table, 2, 1);
    press(table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Return and Tab are tried in turn on the refused text. Each must leave the same editor
    // focused and record no edit.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        editor->setText(QStringLiteral("taken"));
        press(editor, key);
        EXPECT_EQ(QApplication::focusWidget(), editor) << key;
        EXPECT_TRUE(lines.edits.isEmpty()) << key;
    }
    editor->setText(QStringLiteral("12"));
    press(editor, Qt::Key_Return);
    // The delegate sees all three attempts: two refusals of "taken" and the accepted "12".
    EXPECT_EQ(lines.endings, (QStringList{"vouAmount 1 taken", "vouAmount 1 taken", "vouAmount 1 12"}));
    EXPECT_EQ(lines.edits.size(), 1);
    // Once the text is accepted, the editor no longer has the keyboard.
    EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), editor);
}

// A number formatter that reads only digits, to show a refused text.
struct DigitsFormatter : ValueFormatter {
    // Shows a value through its own text form, so an amount of 10 appears as "10".
    QString stringForObjectValue(const Value& value) const override { return value.toString(); }
    std::optional<Value> objectValueForString(const QString& text) const override
    {
        bool isNumber = false;
        // Any text that toLongLong cannot read, such as "ten", gives no value.
        const qint64 number = text.toLongLong(&isNumber);
        return isNumber ? std::optional<Value>(Value(number)) : std::nullopt;
    }
};

TEST_F(TableViewTest, TextTheFormatterCannotReadBeepsAndChangesNothing)
{
    // Only the amount column uses this formatter.
    table->setFormatter(QStringLiteral("vouAmount"), std::make_shared<DigitsFormatter>());
    BeepRecorder beeps;
    clickCell(table, 2, 0);
    press(table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("ten"));
    press(editor, Qt::Key_Return);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(lines.edits.isEmpty());
    // The refused text leaves the record's amount unchanged.
    EXPECT_EQ(table->stringValue(QStringLiteral("vouAmount"), 0), QStringLiteral("10"));
}

TEST_F(TableViewTest, APopUpCellOffersItsItemsAndHandsOverTheTitleChosen)
{
    // Setting items turns the cost-centre column into a pop-up, which F2 opens as a combo box.
    table->setPopUpItems(QStringLiteral("vouCostCentre1"), {"HQ", "SALES", "WORKS"});
    clickCell(table, 3, 1);
    press(table, Qt::Key_F2);
    auto* menu = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(menu, nullptr);
    // The combo box starts on the item equal to the cell's value, HQ.
    EXPECT_EQ(menu->currentText(), QStringLiteral("HQ"));
    EXPECT_EQ(menu->count(), 3);
    menu->setCurrentIndex(1);
    // QComboBox sends activated only for user choices, not for setCurrentIndex, so the test sends
    // it by hand. Choosing index 1 hands over "SALES".
    emit menu->activated(1);
    settle();
    EXPECT_EQ(lines.edits, (QList<std::pair<QString, Value>>{{"vouCostCentre1", Value("SALES")}}));
}

TEST_F(TableViewTest, ACheckBoxCellShowsItsStateAndHandsOverAClickAnywhereInIt)
{
    // A check-box column added after the window file's columns, filled below with 1, -1 and 0 for
    // rows 0 to 2.
    TableColumn paid(QStringLiteral("vouPaid"), QStringLiteral("Paid"), 60);
    paid.checkBox = true;
    table->addTableColumn(paid);
    const qint64 states[] = {1, -1, 0};
    for (int row = 0; row < 3; ++row)
        lines.records.recordAt(row).setObject(states[row], QStringLiteral("vouPaid"));
    table->reloadData();
    const int column = int(identifiers().indexOf(QStringLiteral("vouPaid")));
    const auto state = [&](int row) { return table->model()->index(row, column).data(Qt::CheckStateRole).toInt(); };
    EXPECT_EQ(state(0), int(Qt::Checked));
    EXPECT_EQ(state(1), int(Qt::PartiallyChecked));
    EXPECT_EQ(state(2), int(Qt::Unchecked));
    // A check-box cell shows no text, only its state.
    EXPECT_EQ(table->model()->index(0, column).data(Qt::DisplayRole), QVariant());

    // Clicks in order: unchecked row 2 becomes 1, checked row 0 becomes 0, and mixed row 1 becomes
    // 1. So a mixed cell goes to checked.
    clickCell(table, column, 2);
    clickCell(table, column, 0);
    clickCell(table, column, 1);
    EXPECT_EQ(lines.edits, (QList<std::pair<QString, Value>>{
                               {"vouPaid", Value(qint64(1))}, {"vouPaid", Value(qint64(0))}, {"vouPaid", Value(qint64(1))}}));
    EXPECT_EQ(state(2), int(Qt::Checked));
    // clickedColumn reports the identifier of the column last clicked.
    EXPECT_EQ(table->clickedColumn(), QStringLiteral("vouPaid"));
}

// A pop-up cell holding none of its items (a cost centre gone since) shows
// none chosen; passing through it leaves its value.
TEST_F(TableViewTest, APopUpCellHoldingNoneOfItsItemsKeepsItsValueUnlessOneIsChosen)
{
    // The items leave out HQ, the cell's current value.
    table->setPopUpItems(QStringLiteral("vouCostCentre1"), {"SALES", "WORKS"});
    clickCell(table, 3, 1);
    press(table, Qt::Key_F2);
    auto* menu = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(menu, nullptr);
    // With no item matching the cell, the combo box shows nothing chosen.
    EXPECT_EQ(menu->currentIndex(), -1);
    // Tabbing out without a choice hands over no edit, and the record keeps HQ.
    press(menu, Qt::Key_Tab);
    EXPECT_TRUE(lines.edits.isEmpty());
    EXPECT_EQ(table->stringValue(QStringLiteral("vouCostCentre1"), 1), QStringLiteral("HQ"));
}

// The keyboard moving through the cells, either way, edits a picker cell as
// text, its text selected; no picker is asked for.
TEST_F(TableViewTest, TheKeyboardEditsAPickerCellAsText)
{
    // The cost-centre column is made a picker column, yet the keyboard still edits it as text.
    table->setPicker(QStringLiteral("vouCostCentre1"), true);
    QWidget* window = controller->window();
    window->activateWindow();
    controller->outlet<QWidget>(QStringLiteral("searchField"))->setFocus();
    const auto key = [window](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
        settle();
    };
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(keyboardAt(), "0 vouCostCentre1");
    // The editor opens with its whole text selected, so typing replaces HQ.
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->selectedText(), "HQ");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("WORKS"));
    key(Qt::Key_Tab);
    EXPECT_EQ(keyboardAt(), "1 vouAmount");
    // Shift+Tab goes back and shows the new value, selected again.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(keyboardAt(), "0 vouCostCentre1");
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->selectedText(), "WORKS");
    EXPECT_EQ(table->stringValue(QStringLiteral("vouCostCentre1"), 0), "WORKS");
    EXPECT_TRUE(lines.pickers.isEmpty());
}

// A click on a picker cell, Alt+Down or F4 on it or in its editor, and
// Return or Tab on a text the delegate refuses ask for its picker with the
// text at hand. The edit under way ends unchanged, the row is selected and
// the table keeps the keyboard. Other cells ask for none.
TEST_F(TableViewTest, APickerCellAsksForItsPickerWhenTheUserDoes)
{
    table->setPicker(QStringLiteral("vouCostCentre1"), true);
    QWidget* window = controller->window();
    window->activateWindow();
    const auto key = [window](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
        settle();
    };
    // The keyboard on a line's cell of the column (3: cost centre, 2:
    // amount), with its editor open and `typed` in it when given.
    const auto reach = [&](int column, int row, const char* typed) {
        clickCell(table, column, row);
        if (typed) {
            press(table, Qt::Key_F2);
            qobject_cast<QLineEdit*>(QApplication::focusWidget())->setText(QString::fromLatin1(typed));
        }
    };
    // Each case pairs a user action with the single picker request it must cause, or none for
    // cells that are not picker cells. Every case starts from no selection.
    const struct {
        const char* how;
        std::function<void()> ask;
        const char* picker;
    } cases[] = {
        {"a click on the cell of the selected row", [&] { clickCell(table, 3, 1), clickCell(table, 3, 1); },
         "vouCostCentre1 1 HQ"},
        {"a double click", [&] { doubleClickCell(table, 3, 2); }, "vouCostCentre1 2 HQ"},
        {"F4 on the cell", [&] { reach(3, 1, nullptr), key(Qt::Key_F4); }, "vouCostCentre1 1 HQ"},
        {"Alt+Down on the cell", [&] { reach(3, 0, nullptr), key(Qt::Key_Down, Qt::AltModifier); },
         "vouCostCentre1 0 HQ"},
        {"F4 in the editor", [&] { reach(3, 1, "SA"), key(Qt::Key_F4); }, "vouCostCentre1 1 SA"},
        {"Alt+Down in the editor", [&] { reach(3, 2, "WO"), key(Qt::Key_Down, Qt::AltModifier); },
         "vouCostCentre1 2 WO"},
        {"Return on a refused text", [&] { reach(3, 1, "taken"), key(Qt::Key_Return); },
         "vouCostCentre1 1 taken"},
        {"Tab on a refused text", [&] { reach(3, 0, "taken"), key(Qt::Key_Tab); }, "vouCostCentre1 0 taken"},
        {"F4 on another cell", [&] { reach(2, 1, nullptr), key(Qt::Key_F4); }, nullptr},
        {"F4 in another cell's editor", [&] { reach(2, 1, "5"), key(Qt::Key_F4); }, nullptr},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.how);
        table->deselectAll();
        lines.pickers.clear();
        given.ask();
        // Cases that ask for no picker leave an editor open, which Escape closes before the next
        // case.
        if (!given.picker) {
            EXPECT_TRUE(lines.pickers.isEmpty());
            key(Qt::Key_Escape);
            continue;
        }
        EXPECT_EQ(lines.pickers, QStringList{QString::fromLatin1(given.picker)});
        // The requested row is read back out of the "identifier row text" log and must now be
        // selected.
        EXPECT_EQ(table->selectedRow(), lines.pickers.value(0).section(' ', 1, 1).toInt());
        EXPECT_EQ(QApplication::focusWidget(), table);
        EXPECT_EQ(table->currentIndex().column(), 3);
    }
    // Across every case, no edit is handed over: text typed before the picker was asked for is
    // dropped.
    EXPECT_TRUE(lines.edits.isEmpty());
}

// The first click of a double click on the selected row's picker cell shows
// the picker; the second click, landing outside it on the cell, leaves it
// open. Clicks through the window system, as a mouse makes them.
TEST_F(TableViewTest, ADoubleClickOnTheSelectedRowsPickerCellLeavesThePickerOpen)
{
    table->setPicker(QStringLiteral("vouCostCentre1"), true);
    QWidget* window = controller->window();
    // Hidden content, 120 by 80, for the popover to show.
    auto* content = new QWidget(window);
    content->setFixedSize(120, 80);
    content->hide();
    Popover popover(content);
    // Shows the popover beside the requested cell, on its right edge, in viewport coordinates.
    lines.showPicker = [&](int row) {
        popover.showRelativeToRect(table->frameOfCellAtColumn(3, row), table->viewport(), Popover::MaxXEdge);
    };
    // Mouse events go to the window's native handle, so the cell's centre is mapped from the
    // viewport into window coordinates.
    const auto cellAt = [&](int row) {
        return table->viewport()->mapTo(window, table->frameOfCellAtColumn(3, row).center());
    };
    // Runs once with row 1 unselected and once with it already selected. Each time the double
    // click must ask for the picker exactly once and leave the popover open.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected row" : "another row");
        table->selectRowIndexes({selected ? 1 : 0}, false);
        lines.pickers.clear();
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, cellAt(1));
        settle();
        EXPECT_EQ(lines.pickers, QStringList{"vouCostCentre1 1 HQ"});
        EXPECT_TRUE(popover.isShown());
        popover.close();
    }
    // A click outside it closes it, on the cell too.
    clickCell(table, 3, 1);
    ASSERT_TRUE(popover.isShown());
    // A click on the cell, now outside the popover, closes it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, cellAt(1));
    settle();
    EXPECT_FALSE(popover.isShown());
}

// A row the user asked for starts with the picker of its first editable
// cell, when that is a picker cell; otherwise with its editor.
TEST_F(TableViewTest, PickingTheFirstEditableCellShowsItsPickerOrEditsIt)
{
    controller->window()->activateWindow();
    // The amount, row 1's first editable cell, is not a picker cell, so its editor opens and no
    // picker is asked for.
    ASSERT_TRUE(table->pickFirstEditableCell(1));
    EXPECT_EQ(keyboardAt(), "1 vouAmount");
    EXPECT_TRUE(lines.pickers.isEmpty());

    table->setPicker(QStringLiteral("vouAmount"), true);
    ASSERT_TRUE(table->pickFirstEditableCell(2));
    // With the amount as a picker cell, row 2 asks for its picker with the cell's text "-3", and
    // the table keeps the keyboard.
    EXPECT_EQ(lines.pickers, QStringList{"vouAmount 2 -3"});
    EXPECT_EQ(keyboardAt(), "tableListView");
    EXPECT_EQ(table->selectedRow(), 2);
}

// Tab into a table without rows lets the delegate add a first one, which is
// then edited; Shift+Tab into it adds none. The delegate hears when the
// keyboard leaves the table for another control, not when it goes into a
// cell's editor.
TEST_F(TableViewTest, TabIntoATableWithoutRowsMayStartAFirstRow)
{
    QWidget* window = controller->window();
    window->activateWindow();
    const struct {
        bool adds;
        const char* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* at;
        int rows;
    } cases[] = {
        {true, "searchField", Qt::Key_Tab, {}, "0 vouAmount", 1},
        {false, "searchField", Qt::Key_Tab, {}, "tableListView", 0},
        {true, "acctOutlineView", Qt::Key_Backtab, Qt::ShiftModifier, "tableListView", 0},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.at);
        // Every case starts with an empty table.
        lines.records = Array();
        table->reloadData();
        lines.addsFirstRow = given.adds;
        controller->outlet<QWidget>(QString::fromLatin1(given.from))->setFocus();
        settle();
        // Reset after the focus set-up, so that only the key press and the return to the start
        // control are counted.
        lines.keyboardLeaves = 0;
        QTest::keyClick(window->windowHandle(), given.key, given.modifiers);
        settle();
        EXPECT_EQ(keyboardAt(), QString::fromLatin1(given.at));
        EXPECT_EQ(table->numberOfRows(), given.rows);
        // Going into the table, or into a cell's editor, does not count as leaving.
        EXPECT_EQ(lines.keyboardLeaves, 0);
        controller->outlet<QWidget>(QString::fromLatin1(given.from))->setFocus();
        settle();
        // Moving the keyboard back to the start control counts as one departure.
        EXPECT_EQ(lines.keyboardLeaves, 1);
    }
}

// Home and End select the first and the last row, in the current cell's
// column, and scroll it into view; the keyboard stays on the table, no cell
// being edited.
TEST_F(TableViewTest, HomeAndEndSelectTheFirstAndTheLastRowAndShowIt)
{
    // Eighty rows, so that the first and the last cannot both be in view at once.
    lines.records = Array();
    for (int number = 1; number <= 80; ++number)
        lines.records.append(line(QByteArray::number(number).constData(), "1"));
    table->reloadData();
    QWidget* window = controller->window();
    window->activateWindow();
    table->setFocus();
    settle();
    const struct {
        Qt::Key key;
        int row;
    } cases[] = {{Qt::Key_End, 79}, {Qt::Key_Home, 0}, {Qt::Key_End, 79}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.row);
        QTest::keyClick(window->windowHandle(), given.key);
        settle();
        EXPECT_EQ(table->selectedRowIndexes(), QList<int>{given.row});
        // The selected row must lie wholly inside the viewport, so Home and End scroll as well as
        // select.
        EXPECT_TRUE(table->viewport()->rect().contains(table->frameOfCellAtColumn(0, given.row)));
        EXPECT_EQ(keyboardAt(), "tableListView");
    }
    // After a click in column 3 of row 40, Home selects row 0 and keeps column 3 as the current
    // column.
    clickCell(table, 3, 40);
    QTest::keyClick(window->windowHandle(), Qt::Key_Home);
    settle();
    EXPECT_EQ(table->selectedRowIndexes(), QList<int>{0});
    EXPECT_EQ(table->currentIndex().column(), 3);
}

// A key typed on the current cell, when it is a text cell the user may edit,
// starts editing it, the key typed over its text; the edit goes on from
// there. On any other cell the key searches the rows, as before.
TEST_F(TableViewTest, TypingOnACellStartsEditingItWithTheKeyTyped)
{
    QWidget* window = controller->window();
    window->activateWindow();
    // Clicks the cell, then sends each character as its own key through the window, the way a
    // keyboard types.
    const auto typeAt = [&](int column, int row, const char* text) {
        clickCell(table, column, row);
        for (const char* character = text; *character; ++character)
            QTest::keyClick(window->windowHandle(), *character);
        settle();
    };
    // The first key replaces row 1's "20.5", so the editor holds only "75".
    typeAt(2, 1, "75");
    ASSERT_EQ(keyboardAt(), "1 vouAmount");
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), "75");
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    settle();
    EXPECT_EQ(table->stringValue(QStringLiteral("vouAmount"), 1), "75");

    table->setPicker(QStringLiteral("vouCostCentre1"), true);
    // On a picker cell, typing edits it as text and asks for no picker. Escape then drops the
    // edit.
    typeAt(3, 2, "SHOP");
    ASSERT_EQ(keyboardAt(), "2 vouCostCentre1");
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), "SHOP");
    EXPECT_TRUE(lines.pickers.isEmpty());
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    settle();

    // Not editable, a pop-up, or the delegate refusing: the keyboard stays
    // on the table.
    table->setPicker(QStringLiteral("vouCostCentre1"), false);
    table->setPopUpItems(QStringLiteral("vouCostCentre1"), {"HQ", "SHOP"});
    // Column 0 is read-only, so the key goes to row search and no editor opens.
    typeAt(0, 0, "3");
    EXPECT_EQ(keyboardAt(), "tableListView");
    // On a pop-up cell the key opens nothing and leaves the value at HQ.
    typeAt(3, 0, "S");
    EXPECT_EQ(keyboardAt(), "tableListView");
    EXPECT_EQ(table->stringValue(QStringLiteral("vouCostCentre1"), 0), "HQ");
    lines.editingAllowed = false;
    typeAt(2, 0, "9");
    EXPECT_EQ(keyboardAt(), "tableListView");
    // The only edit handed over is the earlier "75". The Escaped text, the pop-up key and the
    // refused key added none.
    ASSERT_EQ(lines.edits.size(), 1);
    EXPECT_EQ(lines.edits.at(0).first, "vouAmount");
}

// A table whose data source keeps its rows in their own order takes a
// header click for no sort and shows no sort indicator.
TEST_F(TableViewTest, AHeaderClickSortsOnlyATableWhoseRowsSort)
{
    // Overrides sortsRows only, so it serves the same rows as lines but keeps them in their own
    // order.
    struct Unsorted : Lines {
        bool sortsRows(TableView*) override { return false; }
    } unsorted;
    unsorted.records = lines.records;
    for (Lines* source : {static_cast<Lines*>(&lines), static_cast<Lines*>(&unsorted)}) {
        const bool sorts = source == &lines;
        SCOPED_TRACE(sorts ? "sorted" : "unsorted");
        table->setDataSource(source);
        // Clicks the amount column's header, column 2, which in the sorting case applies its
        // ascending prototype.
        clickHeader(table->horizontalHeader(), 2);
        EXPECT_EQ(table->horizontalHeader()->isSortIndicatorShown(), sorts);
        const QList<SortDescriptor> sorted{{"vouAmount", true}};
        EXPECT_EQ(table->sortDescriptors(), sorts ? sorted : QList<SortDescriptor>());
        // Only the sorting source hears of the change, once, with the empty list that was in force
        // before.
        EXPECT_EQ(source->oldDescriptors.size(), sorts ? 1 : 0);
        // Clears the sort so that the next source starts unsorted.
        table->setSortDescriptors({});
    }
}

TEST_F(TableViewTest, SortDescriptorsSetByCodeTellTheDataSourceOnlyWhenTheyChange)
{
    table->setSortDescriptors({{"vouAmount", false}});
    // The same list set a second time is no change, so it sends no notification.
    table->setSortDescriptors({{"vouAmount", false}});
    table->setSortDescriptors({});
    // Each entry is the list before the change: first empty, then the descending amount sort.
    EXPECT_EQ(lines.oldDescriptors, (QList<QList<SortDescriptor>>{{}, {{"vouAmount", false}}}));
    EXPECT_FALSE(table->horizontalHeader()->isSortIndicatorShown());
}

TEST_F(TableViewTest, TheCornerMenuShowsItsItemsAndHandsTheChosenOneToItsAction)
{
    QStringList chosen;
    const auto choose = [&](const MenuItem& item) { chosen.append(item.title); };
    // A disabled heading that cannot be chosen.
    const MenuItem heading{.title = QStringLiteral("Show/Hide Column:"), .enabled = false};
    // An indentation level of 1 shows as four leading spaces in the action text. On sets the
    // action's check mark.
    const MenuItem shown{.title = QStringLiteral("Amount"), .on = true, .indentationLevel = 1, .action = choose};
    const MenuItem hidden{.title = QStringLiteral("Remarks"), .indentationLevel = 1, .action = choose};
    table->setCornerMenu({heading, MenuItem::separatorItem(), shown, hidden});

    // One action for each item, the separator included.
    const QList<QAction*> actions = table->cornerMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Show/Hide Column:"));
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("    Amount"));
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[3]->isChecked());
    // Actions trigger in the order given, and each item's action gets its own item, so chosen
    // records Remarks and then Amount.
    actions[3]->trigger();
    actions[2]->trigger();
    EXPECT_EQ(chosen, (QStringList{"Remarks", "Amount"}));
    // The menu keeps every item it was given, the separator included.
    EXPECT_EQ(table->cornerMenuItems().size(), 4);
}

// A column menu ticks the columns shown, so choosing an item sets the menu again.
TEST_F(TableViewTest, ACornerMenuItemMaySetTheMenuAgain)
{
    int chosen = 0;
    // Builds the menu with Remarks ticked when chosen is odd. Its action counts the choice and
    // sets the menu again from inside the click.
    std::function<void()> setMenu = [&] {
        MenuItem remarks{.title = QStringLiteral("Remarks"), .on = chosen % 2 == 1};
        remarks.action = [&](const MenuItem&) {
            ++chosen;
            setMenu();
        };
        table->setCornerMenu({remarks});
    };
    setMenu();
    for (int time = 1; time <= 2; ++time) {
        QMenu* menu = table->cornerMenu();
        menu->popup(table->mapToGlobal(QPoint(0, 0)));
        settle();
        // Watches for the old QMenu being destroyed while the click that rebuilds it is still
        // being handled.
        bool choosing = true;
        bool goneWhileChoosing = false;
        QObject::connect(menu, &QObject::destroyed, [&] { goneWhileChoosing = choosing; });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
        choosing = false;
        settle();
        // The old menu must outlive the click that replaced it.
        EXPECT_FALSE(goneWhileChoosing);
        EXPECT_EQ(chosen, time);
        EXPECT_NE(table->cornerMenu(), menu);
        // After the first choice chosen is 1, so Remarks is ticked. After the second it is 2, so
        // Remarks is unticked.
        EXPECT_EQ(table->cornerMenu()->actions().first()->isChecked(), time == 1);
    }
}

// An amount column widens to show its widest figure whole, as a cell is
// edited and as the rows are read again; a text column keeps its width, and
// a column the user narrowed by hand keeps the width the user gave it.
TEST_F(TableViewTest, AnAmountColumnWidensToItsWidestFigureUnlessNarrowedByHand)
{
    // Figures use US grouping with two decimals, and negatives appear in brackets, such as
    // "(9,999,999,999,999.99)".
    auto amounts = std::make_shared<NumberFormatter>();
    amounts->setLocale(QStringLiteral("en_US"));
    amounts->setFormat(QStringLiteral("#,##0.00;(#,##0.00)"));
    table->setFormatter(QStringLiteral("vouAmount"), std::make_shared<NumberValueFormatter>(amounts));
    // A reference wider than its 90-pixel column. As a text column, it must not widen.
    lines.records.recordAt(1).setObject(Value("REF-2024-000000000001"), QStringLiteral("vouRefNo"));
    table->reloadData();
    settle();
    const auto width = [this](const char* identifier) {
        return table->tableColumnWithIdentifier(QLatin1String(identifier))->width;
    };
    EXPECT_EQ(width("vouAmount"), 110);
    EXPECT_EQ(width("vouRefNo"), 90);

    const struct {
        const char* change;
        std::function<void()> make;
        int row;
        const char* widest;
    } changes[] = {
        {"a cell edited",
         [this] {
             clickCell(table, 2, 0);
             press(table, Qt::Key_F2);
             auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             ASSERT_TRUE(editor);
             // Editing row 0 gives "99,999,999,999.99", wider than the 110 the column started at.
             editor->setText(QStringLiteral("99999999999.99"));
             press(editor, Qt::Key_Return);
         },
         0, "99,999,999,999.99"},
        {"rows read again",
         [this] {
             // A new row, read on reload, brings the wider bracketed negative.
             lines.records.append(line("4", "-9999999999999.99"));
             table->reloadData();
         },
         3, "(9,999,999,999,999.99)"},
    };
    for (const auto& change : changes) {
        change.make();
        settle();
        const QString widest = QLatin1String(change.widest);
        EXPECT_EQ(table->stringValue(QStringLiteral("vouAmount"), change.row), widest) << change.change;
        EXPECT_GE(width("vouAmount"), quor::test::cellWidthToShow(table, widest)) << change.change;
        EXPECT_EQ(width("vouRefNo"), 90) << change.change;
    }

    // Dragging the amount column's right edge 100 pixels left narrows it by hand.
    dragColumnEdge(table->horizontalHeader(), 2, -100);
    const int narrowed = width("vouAmount");
    EXPECT_LT(narrowed, 110);
    // An even wider figure arrives, but the column keeps the width the user gave it.
    lines.records.append(line("5", "-19999999999999.98"));
    table->reloadData();
    settle();
    EXPECT_EQ(width("vouAmount"), narrowed);
}

} // namespace
