// Which changes of a voucher editor count: closing it asks whenever it shows
// another voucher than it opened with (the voucher as stored, or a new
// voucher's seed), whether it can be saved yet or not; a window the keyboard
// only went through closes at once. Worked with keys and clicks on the real
// widgets, the edit still in its field or cell when Ctrl+W is pressed.

#include "VoucherWindow.h"

#include "book/AccountNotifications.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/UserActions.h"

#include <QHeaderView>

#include <functional>

using quor::test::TestBook;

namespace {

using AlertResponder = platform::TestResponder<platform::Alert>;

// Fixture for the close-question tests, built on VoucherWindow. Its helpers are static so that the
// case lambdas below, which capture nothing, can call them. Each helper drives the real widgets
// with mouse and keys, not by setting values.
class UnsavedVoucher : public VoucherWindow {
protected:
    // The field clicked into, its text selected as Tab would select it.
    static void clickInto(VoucherRecordController* editor, const char* field)
    {
        // A click leaves the caret where the mouse landed. Selecting everything afterwards makes
        // the next typed text replace the whole field, as it would after tabbing in.
        useractions::click(control(editor, field));
        control(editor, field)->selectAll();
    }

    // A line's cell double-clicked, which opens its editor with its text
    // selected.
    static void doubleClickCell(VoucherRecordController* editor, int row, const QString& identifier)
    {
        // The column is found by its identifier and then mapped to its visual index, because the
        // double-click works on screen positions and the header's visual order can differ from the
        // column list. If no column has the identifier, nothing is clicked and nothing fails here.
        platform::TableView* lines = table(editor);
        const QList<platform::TableColumn> columns = lines->tableColumns();
        // The arguments are passed column first, then row, matching useractions::doubleClickCell.
        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].identifier == identifier)
                useractions::doubleClickCell(lines, lines->horizontalHeader()->visualIndex(column), row);
    }

    // Tab, `times` over.
    static void tab(int times)
    {
        // With `times` at zero, no key is pressed.
        for (int time = 0; time < times; ++time)
            press(Qt::Key_Tab);
    }

    // Posts the account-saved notification with the old and new account records, as saving an
    // account in another window would. Open voucher editors that observe it can then update the
    // lines showing that account.
    static void postAccountSaved(const Record& before, const Record& after)
    {
        center().post(AccountNotifications::accountSaved,
                      QVariant::fromValue(Record{{AccountNotifications::oldObject, before},
                                                 {AccountNotifications::newObject, after}}));
        // Lets observers of the notification run before the case goes on to Ctrl+W.
        settle();
    }
};

// Each case opens a fresh editor, makes its change, presses Ctrl+W with the focus where the change
// left it, and checks whether the save question appeared.
TEST_P(UnsavedVoucher, ClosingAsksWheneverTheWindowShowsAnotherVoucherThanItOpenedWith)
{
    // Stored opens the voucher added below, New opens a new general voucher, and NewPayment opens
    // a new voucher of journal "PA".
    enum Opened { Stored, New, NewPayment };
    const struct {
        const char* change;
        Opened opened;
        // Runs on the open editor before Ctrl+W, so any edit it leaves unfinished is still in its
        // field or cell.
        std::function<void(VoucherRecordController*)> make;
        // Whether closing must show the question, and therefore leave the window open.
        bool asks;
    } cases[] = {
        {"nothing", Stored, [](VoucherRecordController*) {}, false},
        {"the keyboard through the header and every line", Stored,
         [](VoucherRecordController* editor) {
             // Starting in the day field, 14 Tabs visit header fields and line cells without
             // typing anything. Moving through fields alone must not count as a change.
             clickInto(editor, "vouTransDay");
             tab(14);
         },
         false},
        {"the description typed, the keyboard still in it", Stored,
         [](VoucherRecordController* editor) {
             clickInto(editor, "vouDescription");
             type(QStringLiteral("Rent, paid"));
         },
         true},
        {"the description typed and taken back before the keyboard left it", Stored,
         [](VoucherRecordController* editor) {
             // End moves the caret past the selection, so "x" is added after "Rent" and Backspace
             // removes it. The text Tab commits equals the stored description.
             clickInto(editor, "vouDescription");
             press(Qt::Key_End);
             type(QStringLiteral("x"));
             press(Qt::Key_Backspace);
             press(Qt::Key_Tab);
         },
         false},
        {"a debit typed that unbalances the lines, the keyboard still in its cell", Stored,
         [](VoucherRecordController* editor) {
             // The double-click selects the stored debit of 100, so "123" replaces it. The lines
             // become 123 against 100: the voucher cannot be saved yet, but closing must still
             // ask.
             doubleClickCell(editor, 0, QStringLiteral("vouDebit"));
             type(QStringLiteral("123"));
         },
         true},
        {"a debit typed that unbalances the lines, then Tab", Stored,
         [](VoucherRecordController* editor) {
             doubleClickCell(editor, 0, QStringLiteral("vouDebit"));
             type(QStringLiteral("123"));
             // Here Tab commits the unbalancing amount into the table before Ctrl+W.
             press(Qt::Key_Tab);
         },
         true},
        {"a day no month has", Stored,
         [](VoucherRecordController* editor) {
             clickInto(editor, "vouTransDay");
             // "1220" is typed over the selected day, giving a date no month holds. The invalid
             // text still counts as a change.
             type(QStringLiteral("1220"));
         },
         true},
        {"a line deleted", Stored,
         [](VoucherRecordController* editor) {
             // Selects a line by clicking one of its cells, so the delete button has a line to act
             // on.
             useractions::clickCell(table(editor), 0, 1);
             useractions::click(control<QPushButton>(editor, "btnDeleteDetail"));
         },
         true},
        {"an account of its lines changed in another window", Stored,
         [](VoucherRecordController*) {
             postAccountSaved(Record{{"acctCode", "5000"}, {"acctTitle", "Expenses"}},
                              Record{{"acctCode", "5100"}, {"acctTitle", "Rent"}});
         },
         false},
        {"a new voucher's seed", New, [](VoucherRecordController*) {}, false},
        {"a new voucher's day typed as it was", New,
         [](VoucherRecordController* editor) {
             clickInto(editor, "vouTransDay");
             // The same day as the new voucher's seed, so the committed value equals the seed and
             // no question follows.
             type(QStringLiteral("15"));
             press(Qt::Key_Tab);
         },
         false},
        {"a new voucher's description typed", New,
         [](VoucherRecordController* editor) {
             clickInto(editor, "vouDescription");
             type(QStringLiteral("Rent"));
         },
         true},
        {"a new voucher's first line started by Tab and left as it was made", New,
         [](VoucherRecordController* editor) {
             // Tabs from the description until a widget inside the table's viewport (a cell
             // editor) has the focus. The cap of 10 presses ends the loop if the table is never
             // reached.
             clickInto(editor, "vouDescription");
             for (int presses = 0; presses < 10 && QApplication::focusWidget()->parentWidget() !=
                                                         table(editor)->viewport();
                  ++presses)
                 press(Qt::Key_Tab);
         },
         false},
        {"a new payment's money received typed below zero, which it leaves out", NewPayment,
         [](VoucherRecordController* editor) {
             // The voucher leaves a negative amount out, yet what the window shows differs from
             // its seed, so closing asks.
             clickInto(editor, "vouPaidAmtIn");
             type(QStringLiteral("-50"));
             press(Qt::Key_Tab);
         },
         true},
        {"a stored voucher's debit typed as 1e5, which its cell refuses and keeps", Stored,
         [](VoucherRecordController* editor) {
             // The cell refuses "1e5" but keeps the text open in its editor. The refused text
             // still counts as a change.
             doubleClickCell(editor, 0, QStringLiteral("vouDebit"));
             type(QStringLiteral("1e5"));
         },
         true},
    };
    // Added once and shared by every case, with lines written as "account debit credit". Because
    // no case may save it, the final check can compare the stored lines with these.
    const Record stored = addStoredVoucher({"5000 100 0", "4000 0 100"}, Record{{"vouDescription", "Rent"}});
    for (const auto& each : cases) {
        SCOPED_TRACE(each.change);
        // Shows the stored voucher, or opens a new general voucher, or a new payment of journal
        // "PA".
        VoucherRecordController* editor = each.opened == Stored ? VoucherRecordController::showVoucherRecordWindow(stored)
                                          : each.opened == New  ? openNew()
                                                                : openNewOfJournal("PA");
        ASSERT_TRUE(editor);
        // Makes the editor's window active so the keys that follow reach its widgets.
        QApplication::setActiveWindow(editor->window());
        settle();
        each.make(editor);
        // Answers any alert with its first button and records the alerts it shows. The
        // expectations below need that answer to leave the window open.
        AlertResponder alerts({platform::Alert::FirstButton});
        // Ctrl+W goes to the focused widget, so the shortcut arrives while an edit is still in
        // progress there. If nothing has the focus, it goes to the window instead.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : editor->window(), Qt::Key_W,
                        Qt::ControlModifier);
        // Gives a delayed close or alert time to happen before the checks.
        QTest::qWait(50);
        settle();
        EXPECT_EQ(alerts.shown().size(), each.asks ? 1 : 0);
        if (each.asks)
            EXPECT_EQ(alerts.shown().value(0).messageText, QStringLiteral("Do you want to save the changes made?"));
        // A window that asked stays open; one that did not ask has closed.
        EXPECT_EQ(isOpen(editor), each.asks);
        // Only a window still open is deleted here.
        if (isOpen(editor))
            delete editor;
        settle();
    }
    // The stored voucher's lines are unchanged after all cases, so no answer to the question saved
    // it.
    EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), (QStringList{"0:5000:100:0", "1:4000:0:100"}));
}

// Ctrl+S with the keyboard still in the credit cell saves the amount typed
// there: the lines balance again once the table has it.
TEST_P(UnsavedVoucher, CtrlSSavesTheAmountStillBeingTypedInACell)
{
    const Record stored = addStoredVoucher({"5000 100 0", "4000 0 100"}, Record{{"vouDescription", "Rent"}});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
    ASSERT_TRUE(editor);
    QApplication::setActiveWindow(editor->window());
    // The debit of 100 becomes 120 and Tab commits it, leaving the lines at 120 against 100.
    doubleClickCell(editor, 0, QStringLiteral("vouDebit"));
    type(QStringLiteral("120"));
    press(Qt::Key_Tab);
    doubleClickCell(editor, 1, QStringLiteral("vouCredit"));
    // The credit of 120 is still in the open cell editor, so the table holds 100 and the lines do
    // not balance.
    type(QStringLiteral("120"));
    // Save is disabled while the table's lines are unbalanced, even though the typed credit would
    // balance them.
    ASSERT_FALSE(enabled(editor, "btnSave"));
    // Ctrl+S has to take the cell's text into the table first. Only then do the lines balance at
    // 120 each, so the voucher can be saved and the window closed.
    press(Qt::Key_S, Qt::ControlModifier);
    // Gives the save and the close time to finish before the checks.
    QTest::qWait(200);
    settle();
    EXPECT_FALSE(isOpen(editor)) << message(editor).toStdString();
    EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), (QStringList{"0:5000:120:0", "1:4000:0:120"}));
}

// This suite runs on the SQLite back end only. The UtilityJobs suite, by contrast, runs on every
// back end.
INSTANTIATE_TEST_SUITE_P(SQLite, UnsavedVoucher, ::testing::Values("SQLite"), TestBook::databaseTypeName);

} // namespace
