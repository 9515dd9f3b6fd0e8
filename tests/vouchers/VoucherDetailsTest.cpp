#include "VoucherWindow.h"

#include "book/AccountNotifications.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchField.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyCombination>
#include <QVariantMap>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <variant>

using quor::test::TestBook;

namespace {

// Keys through the window system, as they come from the keyboard; a key
// given as text is typed character by character.
struct Keys {
    QWindow* window;
    void operator()(std::initializer_list<std::variant<Qt::Key, const char*, QKeyCombination>> keys) const
    {
        for (const auto& key : keys) {
            if (const auto* text = std::get_if<const char*>(&key))
                for (const char* character = *text; *character; ++character)
                    QTest::keyClick(window, *character);
            else if (const auto* chord = std::get_if<QKeyCombination>(&key))
                QTest::keyClick(window, chord->key(), chord->keyboardModifiers());
            else
                QTest::keyClick(window, std::get<Qt::Key>(key));
            QApplication::processEvents();
        }
    }
};

const QKeyCombination shiftTab = Qt::ShiftModifier | Qt::Key_Backtab;
const QKeyCombination altDown = Qt::AltModifier | Qt::Key_Down;

// Counts what the line table tells its editor.
class ListeningEditor : public VoucherRecordController {
public:
    void fieldDidChange(QObject* sender) override
    {
        ++heardChanges;
        VoucherRecordController::fieldDidChange(sender);
    }
    int heardChanges = 0;
};

class VoucherDetails : public VoucherWindow {
protected:
    ListeningEditor* openListening(const Record& voucher)
    {
        auto* editor = new ListeningEditor;
        editor->setRootObject(voucher);
        editor->showWindow();
        settle();
        return editor;
    }

    static platform::SearchField* pickerSearch(VoucherRecordController* editor)
    {
        QWidget* picker = editor->voucherDetailsController()->accountsView();
        return picker ? picker->findChild<platform::SearchField*>() : nullptr;
    }

    // The line cell being edited as "row identifier", or the name of the
    // control that has the keyboard.
    static QString keyboardAt(VoucherRecordController* editor)
    {
        platform::TableView* lines = table(editor);
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->parentWidget() == lines->viewport()) {
            const QModelIndex cell = lines->currentIndex();
            return QString::number(cell.row()) + " " +
                   lines->tableColumns()
                       .value(lines->horizontalHeader()->visualIndex(cell.column()))
                       .identifier;
        }
        return focus ? focus->objectName() : QStringLiteral("nowhere");
    }

    // The text selected in the cell editor that has the keyboard.
    static QString selectedInCell()
    {
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return cell ? cell->selectedText() : QStringLiteral("no cell editor");
    }

    static bool pickerShown() { return platform::Popover::shownPopover() != nullptr; }

    // A stored voucher of two lines in its editor, the keyboard on the
    // description, the last field above the lines.
    ListeningEditor* openStoredAtDescription()
    {
        const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
        book_->execute(QStringLiteral("UPDATE act_v_details SET `vouCostCentre1` = 'SHOP'"));
        ListeningEditor* editor = openListening(*storedVoucher(voucher.objectForKey("vouKey")));
        editor->window()->activateWindow();
        settle();
        control(editor, "vouDescription")->setFocus();
        return editor;
    }

    static QString firstLine(VoucherRecordController* editor)
    {
        return lineTexts(editor).value(0).section(QLatin1Char('|'), 0, 1);
    }

    static QStringList lineTexts(VoucherRecordController* editor)
    {
        QStringList texts;
        for (const Value& item : editor->voucherDetailsController()->voucherDetails()) {
            const Record line = item.record();
            texts.append(QStringList{line.objectForKey("vouAcctCode").toString(),
                                     line.objectForKey("vouAcctTitle").toString(),
                                     line.objectForKey("vouCostCentre1").toString(),
                                     line.objectForKey("vouDebit").toDecimal().toString(),
                                     line.objectForKey("vouCredit").toDecimal().toString()}
                             .join(QLatin1Char('|')));
        }
        return texts;
    }

    void post(const QString& name, const Record& before, const Record& after)
    {
        Record payload;
        if (!before.isEmpty())
            payload.setObject(before, AccountNotifications::oldObject);
        if (!after.isEmpty())
            payload.setObject(after, AccountNotifications::newObject);
        center().post(name, QVariant::fromValue(payload));
        settle();
    }
};

TEST_P(VoucherDetails, ShowsTheStoredLinesInOrderWithTitlesAndOffersTheLevelOneCostCentres)
{
    book_->addCostCentre(QStringLiteral("EAST"), QStringLiteral("Region"), 2);
    const Record voucher = addStoredVoucher({"5000 80 0", "1000 20 0", "4000 0 100"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    ASSERT_TRUE(editor);

    EXPECT_EQ(lineTexts(editor), QStringList({"5000|Expenses||80|0", "1000|Cash||20|0", "4000|Sales||0|100"}));
    EXPECT_EQ(control<QLabel>(editor, "noOfRowsText")->text(), "3 rows displayed");
    EXPECT_EQ(editor->voucherDetailsController()->costCentreArray(), QStringList({"HQ", "SHOP"}));
    EXPECT_EQ(table(editor)->tableColumnWithIdentifier("vouCostCentre1")->popUpItems, QStringList({"HQ", "SHOP"}));
    EXPECT_EQ(table(editor)->stringValue("vouDebit", 0), "80.00");
}

// New lines start from the setting ("ALL": the first cost centre), never from
// the voucher's own cost centre.
TEST_P(VoucherDetails, AddsAndRemovesLinesWithTheirDefaults)
{
    Record voucher = newVoucher(2024, 3);
    voucher.setObject(QStringLiteral("SHOP"), "vouCostCentre1");
    ListeningEditor* editor = openListening(voucher);
    VoucherDetailsController* lines = editor->voucherDetailsController();

    click(editor, "btnAddDetail");
    click(editor, "btnAddDetail");
    EXPECT_EQ(lineTexts(editor), QStringList({"||HQ|0|0", "||HQ|0|0"}));
    EXPECT_EQ(editor->heardChanges, 2);
    EXPECT_EQ(control<QLabel>(editor, "noOfRowsText")->text(), "2 rows displayed");

    table(editor)->deselectAll();
    click(editor, "btnDeleteDetail");
    EXPECT_EQ(lines->voucherDetails().count(), 2);
    EXPECT_EQ(editor->heardChanges, 2);

    table(editor)->selectRowIndexes({1}, false);
    click(editor, "btnDeleteDetail");
    EXPECT_EQ(lines->voucherDetails().count(), 1);
    EXPECT_EQ(editor->heardChanges, 3);
}

// Changes are judged on values: 80 typed again as "80.0" is none.
TEST_P(VoucherDetails, TellsTheEditorOfChangedAmountsOnly)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    ListeningEditor* editor = openListening(*storedVoucher(voucher.objectForKey("vouKey")));
    platform::BeepRecorder beeps;

    editCell(editor, 0, "vouDebit", "80.0");
    EXPECT_EQ(editor->heardChanges, 0);
    editCell(editor, 0, "vouDebit", "(12");
    EXPECT_EQ(editor->heardChanges, 0);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(lineTexts(editor).first(), "5000|Expenses||80|0");

    editCell(editor, 0, "vouDebit", "1,080.25");
    EXPECT_EQ(editor->heardChanges, 1);
    EXPECT_EQ(lineTexts(editor).first(), "5000|Expenses||1080.25|0");
    EXPECT_FALSE(enabled(editor, "btnSave"));
    editCell(editor, 1, "vouCredit", "1080.25");
    EXPECT_TRUE(enabled(editor, "btnSave"));

    editCell(editor, 1, "vouCostCentre1", "SHOP");
    EXPECT_EQ(lineTexts(editor).last(), "4000|Sales|SHOP|0|1080.25");
    EXPECT_EQ(editor->heardChanges, 3);
}

TEST_P(VoucherDetails, OpensThePickerOnTheAccountCellAndTakesTheDoubleClickedAccount)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    VoucherDetailsController* lines = editor->voucherDetailsController();

    table(editor)->selectRowIndexes({1}, false);
    useractions::clickCell(table(editor), 0, 1);
    ASSERT_TRUE(lines->customPopover());
    EXPECT_TRUE(lines->customPopover()->isShown());
    ASSERT_TRUE(pickerSearch(editor));
    EXPECT_EQ(pickerSearch(editor)->text(), "4000");
    EXPECT_FALSE(table(editor)->isPersistentEditorOpen(table(editor)->model()->index(1, 0)));

    // Right after the click the user types "Cash" over the code, through the
    // window system, and once the list shows it double-clicks the account found.
    EXPECT_TRUE(pickerSearch(editor)->hasFocus());
    for (const char key : {'C', 'a', 's', 'h'})
        QTest::keyClick(editor->window()->windowHandle(), key);
    QTest::qWait(platform::SearchField::typingPause * 2);
    EXPECT_EQ(pickerSearch(editor)->text(), "Cash");
    auto* outline = lines->accountsView()->findChild<platform::OutlineView*>();
    ASSERT_TRUE(outline);
    ASSERT_GE(outline->numberOfRows(), 1);
    outline->selectRowIndexes({0}, false);
    lines->handleDoubleClickAcctDataSource(outline);
    EXPECT_EQ(lineTexts(editor), QStringList({"5000|Expenses||80|0", "1000|Cash||0|80"}));
    EXPECT_FALSE(lines->customPopover());

    table(editor)->deselectAll();
    lines->handleEditForAcctCode(QString());
    lines->handleDoubleClickAcctDataSource(Record{{"acctCode", "4000"}, {"acctTitle", "Sales"}});
    EXPECT_EQ(lineTexts(editor), QStringList({"5000|Expenses||80|0", "1000|Cash||0|80"}));
    EXPECT_FALSE(lines->customPopover());
}

// A header account in the line picker opens or closes on a double-click and
// on Return and never becomes a line's account; a detail account below it is
// taken as ever.
TEST_P(VoucherDetails, AHeaderAccountInThePickerOpensOrClosesAndIsNeverTaken)
{
    book_->addAccount("1500", "Fixed Assets", "Chart of Accounts", "Assets", "Debit", "Header");
    book_->addAccount("1510", "Equipment", "1500", "Assets", "Debit", "Detail");
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    ASSERT_TRUE(editor);
    VoucherDetailsController* lines = editor->voucherDetailsController();
    table(editor)->selectRowIndexes({0}, false);
    useractions::clickCell(table(editor), 0, 0);
    ASSERT_TRUE(pickerShown());
    pickerSearch(editor)->selectAll();
    QTest::keyClick(pickerSearch(editor), Qt::Key_Backspace);
    QTest::qWait(platform::SearchField::typingPause * 2);
    lines->accountsView()->findChild<QPushButton*>("btnExpandAll")->click();
    auto* outline = lines->accountsView()->findChild<platform::OutlineView*>();
    ASSERT_TRUE(outline);
    const auto rowOf = [outline](const char* code) {
        for (int row = 0; row < outline->numberOfRows(); ++row)
            if (outline->itemAtRow(row)->text("acctCode") == code)
                return row;
        return -1;
    };
    const int header = rowOf("1500");
    ASSERT_GE(header, 0);
    const Record fixedAssets = *outline->itemAtRow(header);
    ASSERT_TRUE(outline->isItemExpanded(fixedAssets));

    const struct {
        const char* how;
        std::function<void()> choose;
        bool expanded;
    } cases[] = {
        {"double-click", [&] { useractions::doubleClickCell(outline, 0, rowOf("1500")); }, false},
        {"double-click again", [&] { useractions::doubleClickCell(outline, 0, rowOf("1500")); }, true},
        {"Return", [&] {
             outline->setFocus();
             QTest::keyClick(outline, Qt::Key_Return);
         }, false},
        {"Return again", [&] { QTest::keyClick(outline, Qt::Key_Return); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.choose();
        settle();
        EXPECT_EQ(outline->isItemExpanded(fixedAssets), c.expanded);
        EXPECT_TRUE(pickerShown());
        EXPECT_EQ(firstLine(editor), "5000|Expenses");
    }

    useractions::doubleClickCell(outline, 0, rowOf("1510"));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(lineTexts(editor), QStringList({"1510|Equipment||80|0", "4000|Sales||0|80"}));
}

TEST_P(VoucherDetails, ClosingTheWindowWithThePickerShownLeavesNothingBehind)
{
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    {
        VoucherRecordController* editor = openNew();
        click(editor, "btnAddDetail");
        table(editor)->selectRowIndexes({0}, false);
        editor->voucherDetailsController()->handleEditForAcctCode(QStringLiteral("1"));
        ASSERT_TRUE(platform::Popover::shownPopover());
        editor->voucherDetailsController()->closePopover();
        editor->voucherDetailsController()->handleEditForAcctCode(QStringLiteral("1"));
        editor->close();
        settle();
        if (isOpen(editor))
            answerSheet(editor->window(), "Don't Save");
    }
    settle();
    EXPECT_FALSE(platform::Popover::shownPopover());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before.size());
}

TEST_P(VoucherDetails, FollowsAccountsAndCostCentresChangedElsewhere)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    book_->execute(QStringLiteral("UPDATE act_v_details SET `vouCostCentre1` = 'SHOP'"));
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    const Record expenses{{"acctCode", "5000"}, {"acctTitle", "Expenses"}};

    post(AccountNotifications::accountSaved, expenses, Record{{"acctCode", "5100"}, {"acctTitle", "Rent"}});
    post(AccountNotifications::accountSaved, Record(), Record{{"acctCode", "6000"}, {"acctTitle", "New"}});
    post(AccountNotifications::accountSaved, Record{{"acctCode", "4000"}, {"acctTitle", "Sales"}}, Record());
    EXPECT_EQ(lineTexts(editor), QStringList({"5100|Rent|SHOP|80|0", "4000|Sales|SHOP|0|80"}));

    post(AccountNotifications::costCentreSaved, Record{{"code", "SHOP"}}, Record{{"code", "STORE"}});
    EXPECT_EQ(lineTexts(editor), QStringList({"5100|Rent|STORE|80|0", "4000|Sales|STORE|0|80"}));
    post(AccountNotifications::costCentreSaved, Record(), Record{{"code", "ZZ"}});
    book_->execute(QStringLiteral("DELETE FROM act_costcentre WHERE `code` = 'HQ'"));
    post(AccountNotifications::costCentreSaved, Record{{"code", "STORE"}}, Record());
    EXPECT_EQ(lineTexts(editor), QStringList({"5100|Rent|SHOP|80|0", "4000|Sales|SHOP|0|80"}));
    EXPECT_EQ(editor->voucherDetailsController()->costCentreArray(), QStringList({"HQ", "SHOP"}));
    EXPECT_FALSE(enabled(editor, "btnSave"));

    // The cost-centre list posts its rows as a map of records.
    center().post(AccountNotifications::costCentreSaved,
                  QVariantMap{{AccountNotifications::oldObject, QVariant::fromValue(Record{{"code", "SHOP"}})},
                              {AccountNotifications::newObject, QVariant::fromValue(Record{{"code", "DEPOT"}})}});
    settle();
    EXPECT_EQ(lineTexts(editor), QStringList({"5100|Rent|DEPOT|80|0", "4000|Sales|DEPOT|0|80"}));
}

// The count under the lines of the general, cash and invoice editors follows
// Add Line and Remove Line as the user clicks them.
TEST_P(VoucherDetails, TheRowCountFollowsTheLinesAddedAndRemovedInEveryEditor)
{
    for (const char* journal : {"GE", "CR", "CP", "AR", "AP"}) {
        SCOPED_TRACE(journal);
        VoucherRecordController* editor = openNewOfJournal(journal);
        ASSERT_TRUE(editor);
        const auto count = [editor] { return control<QLabel>(editor, "noOfRowsText")->text().toStdString(); };
        EXPECT_EQ(count(), "0 rows displayed");

        useractions::click(control<QPushButton>(editor, "btnAddDetail"));
        EXPECT_EQ(count(), "1 rows displayed");
        useractions::click(control<QPushButton>(editor, "btnAddDetail"));
        EXPECT_EQ(count(), "2 rows displayed");
        const int lastColumn = int(table(editor)->tableColumns().size()) - 1;
        useractions::clickCell(table(editor), lastColumn, 0);
        useractions::click(control<QPushButton>(editor, "btnDeleteDetail"));
        EXPECT_EQ(count(), "1 rows displayed");
        EXPECT_EQ(editor->voucherDetailsController()->voucherDetails().count(), 1);
        delete editor;
        settle();
    }
}

// Add Line starts on the new line's account: its picker opens, Return takes
// the one account the typed text lists; Tab then goes cell by cell to the
// amounts, and past the last cell to Add Line again, where Space adds the
// next line. Return ends the last edit, and Ctrl+S saves the voucher.
TEST_P(VoucherDetails, LinesAreTypedWithTheKeyboardAloneFromAddLine)
{
    VoucherRecordController* editor = openNew();
    VoucherDetailsController* lines = editor->voucherDetailsController();
    typeInto(editor, "vouTransDay", "15");
    const Keys keys{editor->window()->windowHandle()};
    click(editor, "btnAddDetail");
    ASSERT_TRUE(lines->customPopover() && lines->customPopover()->isShown());
    EXPECT_TRUE(pickerSearch(editor)->hasFocus());
    keys({"cash", Qt::Key_Return, Qt::Key_Tab, "Float", Qt::Key_Tab, Qt::Key_Tab, "250", Qt::Key_Tab,
          Qt::Key_Tab});
    EXPECT_FALSE(lines->customPopover());
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(editor, "btnAddDetail"));
    keys({Qt::Key_Space, "sales", Qt::Key_Return, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, "250",
          Qt::Key_Return});
    EXPECT_EQ(lineTexts(editor), QStringList({"1000|Cash|HQ|250|0", "4000|Sales|HQ|0|250"}));
    EXPECT_EQ(lines->voucherDetails().recordAt(0).objectForKey("vouDescription").toString(), "Float");
    EXPECT_EQ(QApplication::focusWidget(), table(editor)) << "Return ends the edit and keeps the keyboard";
    ASSERT_TRUE(enabled(editor, "btnSave"));
    const Value key = editor->rootObject().objectForKey("vouKey");
    QTest::keyClick(editor->window()->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([editor] { return !isOpen(editor); }));
    EXPECT_EQ(storedLines(key), QStringList({"0:1000:250:0", "1:4000:0:250"}));
}

// Tab from the description, the last field above the lines, enters the first
// line at its account, its code selected for typing over; no picker opens.
// Tab goes on to the line's description.
TEST_P(VoucherDetails, TabFromTheLastHeaderFieldEntersTheFirstLine)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    editor->window()->activateWindow();
    settle();
    control(editor, "vouDescription")->setFocus();
    const Keys keys{editor->window()->windowHandle()};
    keys({Qt::Key_Tab});
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(keyboardAt(editor), "0 vouAcctCode");
    EXPECT_EQ(selectedInCell(), "5000");
    EXPECT_EQ(table(editor)->selectedRow(), 0);
    keys({Qt::Key_Tab, "Rent"});
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(cell);
    EXPECT_EQ(keyboardAt(editor), "0 vouDescription");
    EXPECT_EQ(cell->text(), "Rent");
}

// Tab alone takes the keyboard from the header through every cell of every
// line to Add Line, and Shift+Tab all the way back: each account cell is
// edited as text with its code selected, no picker opens on the way, and the
// voucher is not changed, not even a line's cost centre that is no longer
// offered.
TEST_P(VoucherDetails, TabWalksAStoredVoucherFromTheHeaderToAddLineAndBackWithoutAPicker)
{
    book_->addCostCentre(QStringLiteral("EAST"), QStringLiteral("Region"), 2);
    const Record voucher = addStoredVoucher({"5000 80 0", "1000 20 0", "4000 0 100"});
    book_->execute(QStringLiteral("UPDATE act_v_details SET `vouCostCentre1` = 'SHOP'"));
    book_->execute(
        QStringLiteral("UPDATE act_v_details SET `vouCostCentre1` = 'EAST' WHERE `vouAcctCode` = '4000'"));
    ListeningEditor* editor = openListening(*storedVoucher(voucher.objectForKey("vouKey")));
    editor->window()->activateWindow();
    settle();
    control(editor, "vouDescription")->setFocus();
    const QStringList before = lineTexts(editor);
    QStringList cells;
    for (const char* row : {"0", "1", "2"})
        for (const char* column :
             {"vouAcctCode", "vouDescription", "vouCostCentre1", "vouDebit", "vouCredit"})
            cells.append(QString::fromLatin1(row) + " " + QString::fromLatin1(column));
    const Keys keys{editor->window()->windowHandle()};
    // Walks with the key until the keyboard reaches `end`, or as far as a
    // walk through the cells could go.
    const auto walk = [&](QKeyCombination key, const QString& end) {
        QStringList path;
        QStringList codes;
        while (path.size() <= cells.size() && keyboardAt(editor) != end) {
            keys({key});
            EXPECT_FALSE(pickerShown()) << "after " << path.size() + 1 << " keys";
            path.append(keyboardAt(editor));
            if (path.last().endsWith(" vouAcctCode"))
                codes.append(selectedInCell());
        }
        return std::pair{path, codes};
    };
    const auto [forward, codesForward] = walk(QKeyCombination(Qt::Key_Tab), "btnAddDetail");
    EXPECT_EQ(forward, cells + QStringList{"btnAddDetail"});
    EXPECT_EQ(codesForward, QStringList({"5000", "1000", "4000"}));

    QStringList backCells = cells;
    std::reverse(backCells.begin(), backCells.end());
    const auto [back, codesBack] = walk(shiftTab, "vouDescription");
    EXPECT_EQ(back, backCells + QStringList{"vouDescription"});
    EXPECT_EQ(codesBack, QStringList({"4000", "1000", "5000"}));
    EXPECT_EQ(lineTexts(editor), before);
    EXPECT_EQ(editor->heardChanges, 0);
    EXPECT_FALSE(enabled(editor, "btnSave"));
}

// A typed code is taken on Return or Tab when exactly one detail account has
// it (blanks around it aside): the line takes the account's code and title,
// and Tab moves on. The line's own code again changes nothing; an emptied
// cell leaves the line without an account, and Tab moves on.
TEST_P(VoucherDetails, ATypedAccountCodeIsTakenWithItsTitle)
{
    const struct {
        const char* typed;
        Qt::Key key;
        const char* line;
        const char* keyboard;
        int changes;
    } cases[] = {
        {"1000", Qt::Key_Tab, "1000|Cash", "0 vouDescription", 1},
        {"1000", Qt::Key_Return, "1000|Cash", "detailsTableView", 1},
        {" 4000 ", Qt::Key_Tab, "4000|Sales", "0 vouDescription", 1},
        {"5000", Qt::Key_Return, "5000|Expenses", "detailsTableView", 0},
        {"", Qt::Key_Tab, "|", "0 vouDescription", 1},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(std::string("\"") + given.typed + "\" then key " + std::to_string(given.key));
        ListeningEditor* editor = openStoredAtDescription();
        const Keys keys{editor->window()->windowHandle()};
        keys({Qt::Key_Tab, Qt::Key_Backspace, given.typed, given.key});
        EXPECT_FALSE(pickerShown());
        EXPECT_EQ(firstLine(editor), given.line);
        EXPECT_EQ(lineTexts(editor).value(1), "4000|Sales|SHOP|0|80");
        EXPECT_EQ(keyboardAt(editor), given.keyboard);
        EXPECT_EQ(editor->heardChanges, given.changes);
        delete editor;
        settle();
    }
}

// A code that no detail account has opens the picker as Return or Tab ends
// it, its search showing what was typed and the keyboard on it; the line
// keeps its account meanwhile. Return there chooses the account listed,
// Escape nothing; either way the keyboard is back on the line's account,
// from where Tab goes on.
TEST_P(VoucherDetails, ACodeNoAccountHasOpensThePickerSearchingForIt)
{
    book_->addAccount(QStringLiteral("6000"), QStringLiteral("Overheads"),
                      QStringLiteral("Chart of Accounts"), QStringLiteral("Profit and Loss"),
                      QStringLiteral("Debit"), QStringLiteral("Header"));
    const struct {
        const char* typed;
        Qt::Key key;
        Qt::Key inPicker;
        const char* line;
    } cases[] = {
        {"10", Qt::Key_Return, Qt::Key_Return, "1000|Cash"},
        {"cash", Qt::Key_Tab, Qt::Key_Return, "1000|Cash"},
        {"6000", Qt::Key_Return, Qt::Key_Escape, "5000|Expenses"},
        {"9999", Qt::Key_Tab, Qt::Key_Escape, "5000|Expenses"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.typed);
        ListeningEditor* editor = openStoredAtDescription();
        const Keys keys{editor->window()->windowHandle()};
        keys({Qt::Key_Tab, given.typed, given.key});
        ASSERT_TRUE(pickerShown());
        EXPECT_EQ(pickerSearch(editor)->text(), given.typed);
        EXPECT_TRUE(pickerSearch(editor)->hasFocus());
        EXPECT_EQ(firstLine(editor), "5000|Expenses");
        EXPECT_EQ(editor->heardChanges, 0);
        keys({given.inPicker});
        EXPECT_FALSE(pickerShown());
        EXPECT_EQ(firstLine(editor), given.line);
        EXPECT_EQ(keyboardAt(editor), "detailsTableView");
        keys({Qt::Key_Tab});
        EXPECT_EQ(keyboardAt(editor), "0 vouDescription");
        delete editor;
        settle();
    }
}

// Alt+Down or F4 in the account cell opens the picker, searching for the
// text typed there, or for the line's code when no edit is under way.
TEST_P(VoucherDetails, AltDownAndF4OpenThePickerOfTheAccountCell)
{
    const struct {
        QKeyCombination key;
        const char* typed;
        const char* searched;
    } cases[] = {
        {QKeyCombination(Qt::Key_F4), "40", "40"},
        {altDown, "40", "40"},
        {QKeyCombination(Qt::Key_F4), nullptr, "5000"},
        {altDown, nullptr, "5000"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.searched);
        ListeningEditor* editor = openStoredAtDescription();
        const Keys keys{editor->window()->windowHandle()};
        keys({Qt::Key_Tab});
        if (given.typed)
            keys({given.typed});
        else
            keys({Qt::Key_Escape});
        keys({given.key});
        ASSERT_TRUE(pickerShown());
        EXPECT_EQ(pickerSearch(editor)->text(), given.searched);
        EXPECT_EQ(table(editor)->selectedRow(), 0);
        keys({Qt::Key_Escape, Qt::Key_Tab});
        EXPECT_EQ(keyboardAt(editor), "0 vouDescription");
        EXPECT_EQ(firstLine(editor), "5000|Expenses");
        EXPECT_EQ(editor->heardChanges, 0);
        delete editor;
        settle();
    }
}

// In every editor with lines typed by hand, Tab from the header into a table
// without lines starts the first line at its account cell, ready for a typed
// code, with no picker; Shift+Tab into it from below starts none.
TEST_P(VoucherDetails, TabFromTheHeaderIntoAnEmptyTableStartsTheFirstLine)
{
    for (const char* journal : {"GE", "CR", "CP", "AR", "AP"}) {
        SCOPED_TRACE(journal);
        VoucherRecordController* editor = openNewOfJournal(journal);
        ASSERT_TRUE(editor);
        editor->window()->activateWindow();
        settle();
        control<QPushButton>(editor, "btnAddDetail")->setFocus();
        const Keys keys{editor->window()->windowHandle()};
        keys({shiftTab, shiftTab});
        EXPECT_EQ(table(editor)->numberOfRows(), 0);
        keys({Qt::Key_Tab});
        EXPECT_FALSE(pickerShown());
        EXPECT_EQ(keyboardAt(editor), "0 vouAcctCode");
        EXPECT_EQ(control<QLabel>(editor, "noOfRowsText")->text(), "1 rows displayed");
        keys({"1000", Qt::Key_Tab});
        EXPECT_EQ(firstLine(editor), "1000|Cash");
        EXPECT_EQ(keyboardAt(editor), "0 vouDescription");
        delete editor;
        settle();
    }
}

// The line Tab started goes again when the keyboard leaves the table with
// nothing typed into it, so that Tab past it to Add Line adds nothing and
// changes nothing; a line with something typed stays.
TEST_P(VoucherDetails, ALineTabStartedAndLeftBlankGoesAsTheKeyboardLeaves)
{
    const Qt::Key tab = Qt::Key_Tab;
    const struct {
        const char* how;
        std::function<void(const Keys&)> leave;
        const char* keyboard;
        QStringList lines;
    } cases[] = {
        {"Tab to Add Line",
         [&](const Keys& keys) {
             keys({tab, tab, tab, tab, tab});
         },
         "btnAddDetail",
         {}},
        {"Shift+Tab to the header", [](const Keys& keys) { keys({shiftTab}); }, "vouDescription", {}},
        {"a description typed",
         [&](const Keys& keys) {
             keys({tab, "Float", tab, tab, tab, tab});
         },
         "btnAddDetail",
         {"||HQ|0|0"}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.how);
        VoucherRecordController* editor = openNew();
        editor->window()->activateWindow();
        settle();
        control(editor, "vouDescription")->setFocus();
        const Keys keys{editor->window()->windowHandle()};
        keys({tab});
        ASSERT_EQ(table(editor)->numberOfRows(), 1);
        given.leave(keys);
        EXPECT_EQ(keyboardAt(editor), given.keyboard);
        EXPECT_EQ(lineTexts(editor), given.lines);
        EXPECT_EQ(control<QLabel>(editor, "noOfRowsText")->text().toStdString(),
                  std::to_string(given.lines.size()) + " rows displayed");
        // A line that came and went is no change: Save stays off.
        if (given.lines.isEmpty())
            EXPECT_FALSE(control<QPushButton>(editor, "btnSave")->isEnabled());
        delete editor;
        settle();
    }
}

// Add Line, with Space or Return, still starts the new line with its picker
// open on the search; Escape leaves the keyboard on the line, where Tab and
// Shift+Tab edit its cells as text without a picker.
TEST_P(VoucherDetails, AddLineOpensThePickerAndTheKeyboardThenTypesTheLine)
{
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        ListeningEditor* editor = openStoredAtDescription();
        control<QPushButton>(editor, "btnAddDetail")->setFocus();
        const Keys keys{editor->window()->windowHandle()};
        keys({key});
        ASSERT_TRUE(pickerShown());
        EXPECT_TRUE(pickerSearch(editor)->hasFocus());
        EXPECT_EQ(table(editor)->selectedRow(), 2);
        keys({Qt::Key_Escape});
        EXPECT_EQ(keyboardAt(editor), "detailsTableView");
        keys({Qt::Key_Tab});
        EXPECT_EQ(keyboardAt(editor), "2 vouDescription");
        keys({shiftTab});
        EXPECT_FALSE(pickerShown());
        EXPECT_EQ(keyboardAt(editor), "2 vouAcctCode");
        keys({"1000", Qt::Key_Tab});
        EXPECT_EQ(lineTexts(editor).value(2), "1000|Cash|HQ|0|0");
        delete editor;
        settle();
    }
}

// A double click on a line's account cell, through the window system, leaves
// the picker open, the line selected before or not: the second click lands
// on the cell, outside the picker that the first click opened.
TEST_P(VoucherDetails, ADoubleClickOnALinesAccountCellLeavesThePickerOpen)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    VoucherDetailsController* lines = editor->voucherDetailsController();
    QWidget* window = editor->window();
    window->activateWindow();
    settle();
    platform::TableView* view = table(editor);
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "the selected line" : "another line");
        view->selectRowIndexes({selected ? 1 : 0}, false);
        const QPoint cell = view->viewport()->mapTo(window, view->frameOfCellAtColumn(0, 1).center());
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, cell);
        settle();
        ASSERT_TRUE(lines->customPopover());
        EXPECT_TRUE(lines->customPopover()->isShown());
        EXPECT_EQ(pickerSearch(editor)->text(), "4000");
        EXPECT_TRUE(pickerSearch(editor)->hasFocus());
        EXPECT_EQ(view->selectedRow(), 1);
        lines->closePopover();
        settle();
    }
}

// The lines keep the voucher's order: a click on a column's header neither
// moves them nor shows a sort arrow.
TEST_P(VoucherDetails, AHeaderClickNeitherSortsTheLinesNorShowsASortArrow)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    platform::TableView* view = table(editor);
    for (int column = 0; column < 2; ++column) {
        useractions::clickHeader(view->horizontalHeader(), column);
        EXPECT_FALSE(view->horizontalHeader()->isSortIndicatorShown()) << column;
    }
    EXPECT_TRUE(view->sortDescriptors().isEmpty());
    EXPECT_EQ(lineTexts(editor), QStringList({"5000|Expenses||80|0", "4000|Sales||0|80"}));
}

// After Escape from a line's picker the keyboard is on the line's account;
// typing a code there edits the cell, the first key typed over the old code.
TEST_P(VoucherDetails, AfterEscapeFromThePickerTypingACodeEditsTheAccount)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    QWidget* window = editor->window();
    window->activateWindow();
    settle();
    useractions::clickCell(table(editor), 0, 0);
    const Keys keys{window->windowHandle()};
    keys({Qt::Key_F4});
    ASSERT_TRUE(pickerShown());
    keys({Qt::Key_Escape});
    ASSERT_FALSE(pickerShown());
    keys({"1"});
    ASSERT_EQ(keyboardAt(editor), "0 vouAcctCode");
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), "1");
    keys({"000", Qt::Key_Tab});
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(keyboardAt(editor), "0 vouDescription");
    EXPECT_EQ(firstLine(editor), "1000|Cash");
}

INSTANTIATE_TEST_SUITE_P(BackEnds, VoucherDetails, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
