#include "VoucherWindow.h"

#include "book/AccountNotifications.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchField.h"

#include <QApplication>
#include <QVariantMap>
#include <QWindow>

#include <variant>

using quor::test::TestBook;

namespace {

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

// Keys through the window system, as they come from the keyboard; a key
// given as text is typed character by character.
struct Keys {
    QWindow* window;
    void operator()(std::initializer_list<std::variant<Qt::Key, const char*>> keys) const
    {
        for (const auto& key : keys) {
            if (const auto* text = std::get_if<const char*>(&key))
                for (const char* character = *text; *character; ++character)
                    QTest::keyClick(window, *character);
            else
                QTest::keyClick(window, std::get<Qt::Key>(key));
            QApplication::processEvents();
        }
    }
};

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
// line at its account: the picker opens on its code. Escape closes it and
// Tab goes on to the line's description.
TEST_P(VoucherDetails, TabFromTheLastHeaderFieldEntersTheFirstLine)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    VoucherDetailsController* lines = editor->voucherDetailsController();
    editor->window()->activateWindow();
    settle();
    control(editor, "vouDescription")->setFocus();
    const Keys keys{editor->window()->windowHandle()};
    keys({Qt::Key_Tab});
    ASSERT_TRUE(lines->customPopover() && lines->customPopover()->isShown());
    EXPECT_EQ(pickerSearch(editor)->text(), "5000");
    EXPECT_EQ(table(editor)->selectedRow(), 0);
    keys({Qt::Key_Escape});
    EXPECT_FALSE(lines->customPopover() && lines->customPopover()->isShown());
    keys({Qt::Key_Tab, "Rent"});
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->parentWidget(), table(editor)->viewport());
    EXPECT_EQ(cell->text(), "Rent");
    EXPECT_EQ(table(editor)->currentIndex().row(), 0);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, VoucherDetails, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
