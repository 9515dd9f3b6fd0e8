// A voucher's lines typed under a window manager: the account picker, a
// pop-up of the editor, comes and goes with F4 and Escape and with a code no
// account has, and the keyboard stays with the editor, on the line's account,
// the editor the active window all along. (F2 types into the cell the
// keyboard is on, as in any table.)

#include "OnTheDesktop.h"

#include "platform/ui/Popover.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"
#include "vouchers/JournalListController.h"
#include "vouchers/VoucherDetailsController.h"
#include "vouchers/VoucherRecordController.h"

#include <QHeaderView>

namespace {

class LineKeys : public OnTheDesktop {
protected:
    static platform::TableView* lines(VoucherRecordController* editor)
    {
        return editor->window()->findChild<platform::TableView*>(QStringLiteral("detailsTableView"));
    }

    // "row identifier" of the line cell being edited, "on row identifier"
    // of the current cell of the table with the keyboard but no cell being
    // edited, else the name of the control with the keyboard.
    static QString keyboardAt(VoucherRecordController* editor)
    {
        platform::TableView* table = lines(editor);
        QWidget* focus = QApplication::focusWidget();
        const QModelIndex cell = table->currentIndex();
        const QString current =
            QString::number(cell.row()) + " " +
            table->tableColumns().value(table->horizontalHeader()->visualIndex(cell.column())).identifier;
        if (focus && focus->parentWidget() == table->viewport())
            return current;
        if (focus == table)
            return "on " + current;
        return focus ? focus->objectName() : QStringLiteral("nowhere");
    }

    static QString account(VoucherRecordController* editor, int row)
    {
        return lines(editor)->stringValue(QStringLiteral("vouAcctCode"), row) + "|" +
               lines(editor)->stringValue(QStringLiteral("vouAcctTitle"), row);
    }

    static bool pickerShown() { return platform::Popover::shownPopover() != nullptr; }
};

TEST_F(LineKeys, ThePickerComesAndGoesByKeysAndTheKeyboardStaysOnTheLine)
{
    ASSERT_TRUE(chosen("actionGeneralVouchers"));
    press(QStringLiteral("ctrl+n"));
    VoucherRecordController* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = frontmost<VoucherRecordController>()) != nullptr; }, 3000));
    ASSERT_TRUE(hasTheKeyboard(editor->window())) << "active: " << activeTitle();
    const WId window = editor->window()->winId();

    // Tab from the header into the table without lines starts the first.
    for (int presses = 0; presses < 30 && keyboardAt(editor) != QLatin1String("0 vouAcctCode"); ++presses)
        press(QStringLiteral("Tab"));
    ASSERT_EQ(keyboardAt(editor), QStringLiteral("0 vouAcctCode"));
    EXPECT_FALSE(pickerShown());
    type(QStringLiteral("1120"));
    press(QStringLiteral("Tab"));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(account(editor, 0), QStringLiteral("1120|Bank - Operating Account"));

    press(QStringLiteral("shift+Tab"));
    ASSERT_EQ(keyboardAt(editor), QStringLiteral("0 vouAcctCode"));
    press(QStringLiteral("F4"));
    ASSERT_TRUE(QTest::qWaitFor(pickerShown, 2000));
    EXPECT_TRUE(qobject_cast<platform::SearchField*>(QApplication::focusWidget()));
    EXPECT_EQ(desktop().activeWindow(), window) << "active: " << activeTitle();
    press(QStringLiteral("Escape"));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(desktop().activeWindow(), window) << "active: " << activeTitle();
    EXPECT_EQ(QApplication::activeWindow(), editor->window());

    // Escape leaves the keyboard on the line's account; F2 types a code
    // there. A code no account has: the picker comes up searching for it;
    // Escape leaves the line's account as it was, the keyboard on it.
    EXPECT_EQ(keyboardAt(editor), QStringLiteral("on 0 vouAcctCode"));
    press(QStringLiteral("F2"));
    ASSERT_EQ(keyboardAt(editor), QStringLiteral("0 vouAcctCode"));
    type(QStringLiteral("9999"));
    press(QStringLiteral("Tab"));
    ASSERT_TRUE(QTest::qWaitFor(pickerShown, 2000));
    EXPECT_EQ(editor->voucherDetailsController()->accountsView()->findChild<platform::SearchField*>()->text(),
              QStringLiteral("9999"));
    press(QStringLiteral("Escape"));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(account(editor, 0), QStringLiteral("1120|Bank - Operating Account"));
    EXPECT_EQ(desktop().activeWindow(), window) << "active: " << activeTitle();
    EXPECT_EQ(keyboardAt(editor), QStringLiteral("on 0 vouAcctCode"));
    press(QStringLiteral("Tab"));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(keyboardAt(editor), QStringLiteral("0 vouDescription"));
}

} // namespace
