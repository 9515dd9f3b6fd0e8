// Lists and voucher lines worked under a window manager, with keys and real
// clicks through the X server: Home and End in a journal list, and Return on
// the row they reach; a double click on a line's account, the line selected
// or not; a code typed on a line's account right after its picker went with
// Escape.

#include "OnTheDesktop.h"

#include "platform/ui/Popover.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"
#include "vouchers/JournalListController.h"
#include "vouchers/VoucherRecordController.h"
#include "vouchers/VoucherStore.h"

namespace {

class ListsAndLines : public OnTheDesktop {
protected:
    // Saves a general voucher of the list's last month, moving the amount
    // from the bank to petty cash; it joins the open list.
    static void saveVoucher(const JournalListController* list, const char* description, const char* amount)
    {
        const QString month = list->periodTo();
        Record voucher =
            VoucherRecordController::createObjectWithDict(Record{{"vouJournalType", "GE"},
                                                                 {"vouYear", month.left(4).toInt()},
                                                                 {"vouMonth", month.mid(4).toInt()}});
        voucher.setObject(QString::fromLatin1(description), QStringLiteral("vouDescription"));
        const auto line = [amount](const char* code, bool debit) {
            const Decimal value = Decimal::fromString(QString::fromLatin1(amount));
            return Record{{"vouAcctCode", code},
                          {"vouDebit", debit ? value : Decimal()},
                          {"vouCredit", debit ? Decimal() : value},
                          {"vouDescription", ""}};
        };
        QString error;
        ASSERT_TRUE(
            VoucherStore().saveVoucher(voucher, Array{line("1110", true), line("1120", false)}, &error))
            << error.toStdString();
        settle();
    }

    static platform::TableView* lines(VoucherRecordController* editor)
    {
        return editor->window()->findChild<platform::TableView*>(QStringLiteral("detailsTableView"));
    }

    static VoucherRecordController* newVoucherEditor()
    {
        EXPECT_TRUE(chosen("actionGeneralVouchers"));
        press(QStringLiteral("ctrl+n"));
        VoucherRecordController* editor = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (editor = frontmost<VoucherRecordController>()) != nullptr; }, 3000));
        return editor;
    }

    static bool pickerShown() { return platform::Popover::shownPopover() != nullptr; }

    // Clicks Add Line: a line comes, its account's picker up.
    static void addLine(VoucherRecordController* editor)
    {
        const auto* button = editor->window()->findChild<QWidget*>(QStringLiteral("btnAddDetail"));
        ASSERT_TRUE(button);
        click(button, button->rect());
    }
};

TEST_F(ListsAndLines, EndAndHomeSelectTheLastAndTheFirstVoucherAndReturnOpensIt)
{
    auto* list = chosen<JournalListController>("actionGeneralVouchers");
    ASSERT_TRUE(list);
    for (const char* description : {"First of three", "Second of three", "Last of three"})
        saveVoucher(list, description, "10");
    ASSERT_TRUE(hasTheKeyboard(list->window())) << "active: " << activeTitle();
    platform::TabularView* table = list->tableListView;
    const int rows = table->numberOfRows();
    ASSERT_GE(rows, 3);
    const QString last = table->stringValue(QStringLiteral("vouDescription"), rows - 1);
    ASSERT_EQ(last, QStringLiteral("Last of three"));

    press(QStringLiteral("End"));
    EXPECT_EQ(table->selectedRowIndexes(), QList<int>{rows - 1});
    press(QStringLiteral("Home"));
    EXPECT_EQ(table->selectedRowIndexes(), QList<int>{0});
    press(QStringLiteral("End"));
    EXPECT_EQ(table->selectedRowIndexes(), QList<int>{rows - 1});
    press(QStringLiteral("Return"));
    VoucherRecordController* opened = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (opened = frontmost<VoucherRecordController>()) != nullptr; }, 3000));
    EXPECT_EQ(opened->rootObject().objectForKey(QStringLiteral("vouDescription")).toString(), last);
}

// The second click lands on the cell, outside the picker the first click
// opened on the selected line; on another line the double click opens it.
TEST_F(ListsAndLines, ADoubleClickOnALinesAccountLeavesItsPickerOpen)
{
    VoucherRecordController* editor = newVoucherEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(hasTheKeyboard(editor->window())) << "active: " << activeTitle();
    for (int added = 0; added < 2; ++added) {
        addLine(editor);
        ASSERT_TRUE(QTest::qWaitFor(pickerShown, 2000));
        press(QStringLiteral("Escape"));
    }
    platform::TableView* table = lines(editor);
    ASSERT_EQ(table->numberOfRows(), 2);
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "the selected line" : "another line");
        table->selectRowIndexes({selected ? 1 : 0}, false);
        settle(50);
        click(table->viewport(), table->frameOfCellAtColumn(0, 1), 2);
        settle(100);
        EXPECT_TRUE(pickerShown());
        EXPECT_EQ(table->selectedRow(), 1);
        EXPECT_TRUE(qobject_cast<platform::SearchField*>(QApplication::focusWidget()));
        press(QStringLiteral("Escape"));
        EXPECT_FALSE(pickerShown());
    }
}

// Escape leaves the keyboard on the line's account; the code typed there
// goes into the cell, the first key over what it held, and Tab takes it.
TEST_F(ListsAndLines, AfterEscapeFromALinesPickerTypingACodeEditsTheAccount)
{
    VoucherRecordController* editor = newVoucherEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(hasTheKeyboard(editor->window())) << "active: " << activeTitle();
    addLine(editor);
    ASSERT_TRUE(QTest::qWaitFor(pickerShown, 2000));
    press(QStringLiteral("Escape"));
    ASSERT_FALSE(pickerShown());
    platform::TableView* table = lines(editor);
    ASSERT_EQ(QApplication::focusWidget(), table);
    type(QStringLiteral("1120"));
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->parentWidget(), table->viewport());
    EXPECT_EQ(cell->text(), QStringLiteral("1120"));
    press(QStringLiteral("Tab"));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(table->stringValue(QStringLiteral("vouAcctCode"), 0) + "|" +
                  table->stringValue(QStringLiteral("vouAcctTitle"), 0),
              QStringLiteral("1120|Bank - Operating Account"));
}

} // namespace
