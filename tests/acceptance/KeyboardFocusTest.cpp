// Where the keyboard is in the windows a user opens, with keys through the
// window system: a new editor of every kind opens with the keyboard in its
// first editable field; Tab never stops on a read-only field, in the editors
// and in the account window; a field that a closed month makes read-only
// leaves the Tab chain and comes back when the month is re-opened. Walked on
// the default book of a first start (today 15 March 2024).

#include "FirstStart.h"
#include "KeyboardWalk.h"

#include "accounts/AccountRecordController.h"
#include "accounts/ChartOfAccountsController.h"
#include "app/Preferences.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UserActions.h"
#include "vouchers/JournalListController.h"
#include "vouchers/StatusListController.h"
#include "vouchers/VoucherRecordController.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <functional>

namespace {

using platform::WindowController;
using platform::WindowRegistry;

// One kind of editor: the journal list it is made from with Ctrl+N and its
// first editable field. A payment starts from the sheet asking for its
// debtor or creditor, answered with the party's code.
struct EditorKind {
    const char* name;
    const char* journal;
    const char* firstField;
    const char* party = nullptr;
};

const EditorKind editorKinds[] = {
    {"general voucher", "actionGeneralVouchers", "vouTransDay"},
    {"cash disbursement", "actionCashDisbursements", "vouTransDay"},
    {"cash receipt", "actionCashReceipts", "vouTransDay"},
    {"payable invoice", "actionPayables", "vouTransDay"},
    {"receivable invoice", "actionReceivables", "vouTransDay"},
    {"payment", "actionPayments", "vouTransDay", "1210"},
};

// A key pressed in the window that has the keyboard, through the window system.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    WindowSystemKeyboard().press(key, modifiers);
}

bool isReadOnlyField(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->isReadOnly();
    return false;
}

// The widgets the keyboard visits as Tab (Shift+Tab when `backward`) is
// pressed, from the widget that has it, until it reaches a widget visited
// before or one that `stopAt` names (at most 60 keys).
QList<QWidget*> tabWalk(bool backward, const std::function<bool(QWidget*)>& stopAt = {})
{
    QList<QWidget*> visited;
    if (QWidget* start = QApplication::focusWidget())
        visited.append(start);
    for (int presses = 0; presses < 60; ++presses) {
        press(backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || visited.contains(focus) || (stopAt && stopAt(focus)))
            break;
        visited.append(focus);
    }
    return visited;
}

QStringList namesOf(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (const QWidget* widget : widgets)
        names.append(widget->objectName());
    return names;
}

QStringList readOnlyAmong(const QList<QWidget*>& widgets)
{
    QList<QWidget*> readOnly;
    for (QWidget* widget : widgets)
        if (isReadOnlyField(widget))
            readOnly.append(widget);
    return namesOf(readOnly);
}

std::string joined(const QStringList& names)
{
    return names.join(QLatin1Char(' ')).toStdString();
}

class KeyboardFocus : public FirstStart {
protected:
    void TearDown() override
    {
        closeEverything();
        FirstStart::TearDown();
    }

    // Every window goes, without asking about changes.
    static void closeEverything()
    {
        for (WindowController* window : WindowRegistry::windows())
            delete window;
        settle(50);
    }

    // A new editor of the kind, made from its journal list with Ctrl+N as a
    // user makes it; null (and a failure) when none opens.
    static VoucherRecordController* openNew(const EditorKind& kind)
    {
        auto* list = chosen<JournalListController>(kind.journal);
        EXPECT_TRUE(list && QApplication::activeWindow() == list->window()) << "the journal list has no keyboard";
        if (!list)
            return nullptr;
        const QList<WindowController*> before = WindowRegistry::windows();
        press(Qt::Key_N, Qt::ControlModifier);
        settle();
        if (kind.party) {
            answerPartySheet(list, QString::fromLatin1(kind.party));
            settle();
        }
        for (WindowController* window : WindowRegistry::windows())
            if (!before.contains(window))
                return qobject_cast<VoucherRecordController*>(window);
        ADD_FAILURE() << "Ctrl+N opened no editor";
        return nullptr;
    }

    // A new editor of each kind in turn for `check`; every window goes after each.
    static void forEachNewEditor(const std::function<void(const EditorKind&, VoucherRecordController*)>& check)
    {
        for (const EditorKind& kind : editorKinds) {
            SCOPED_TRACE(kind.name);
            if (VoucherRecordController* editor = openNew(kind))
                check(kind, editor);
            closeEverything();
        }
    }

    // The party's code typed into the sheet of a new payment, Return to accept.
    static void answerPartySheet(JournalListController* list, const QString& code)
    {
        QWidget* sheet = platform::Sheet::attachedSheet(list->window());
        ASSERT_TRUE(sheet) << "no sheet asks for the party";
        auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("arapSheetAcctCode"));
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        for (const QChar digit : code)
            QTest::keyClick(sheet->windowHandle(), digit.toLatin1());
        settle(30);
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
    }

    static QWidget* control(WindowController* window, const char* name)
    {
        return window->window()->findChild<QWidget*>(QLatin1String(name));
    }

    // Tab from the widget that has the keyboard, forward or backward, up to
    // the editor's line table, which it must reach.
    static QList<QWidget*> tabWalkToLines(VoucherRecordController* editor, bool backward)
    {
        QWidget* lines = control(editor, "detailsTableView");
        const auto inLines = [lines](QWidget* focus) { return focus && (focus == lines || lines->isAncestorOf(focus)); };
        const QList<QWidget*> visited = tabWalk(backward, inLines);
        EXPECT_TRUE(inLines(QApplication::focusWidget())) << "Tab never reached the lines: " << joined(namesOf(visited));
        return visited;
    }

    // The month's status changed from the periods of the preferences: the
    // job of the button run on March 2024 and accepted with Return on its sheet.
    static void runPeriodJob(QPushButton* StatusListController::*button)
    {
        auto* preferences = chosen<Preferences>("actionPreferences");
        ASSERT_TRUE(preferences);
        preferences->window()->findChild<QTabWidget*>(QStringLiteral("tabView"))->setCurrentIndex(0);
        StatusListController* periods = preferences->statusListController();
        int march = -1;
        for (int row = 0; row < periods->records().count(); ++row) {
            const Record month = periods->records().recordAt(row);
            if (month.objectForKey(QStringLiteral("logYear")).toInteger() == 2024
                && month.objectForKey(QStringLiteral("logMonth")).toInteger() == 3)
                march = row;
        }
        ASSERT_GE(march, 0);
        useractions::clickCell(periods->tableListView, 0, march);
        useractions::click(periods->*button);
        settle(50);
        QWidget* sheet = platform::Sheet::attachedSheet(preferences->window());
        ASSERT_TRUE(sheet);
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
        periods->waitUntilJobsAreFinished();
        settle();
    }
};

// The day of the date is typed first.
TEST_F(KeyboardFocus, ANewEditorOpensWithTheKeyboardInItsFirstEditableField)
{
    forEachNewEditor([](const EditorKind& kind, VoucherRecordController* editor) {
        EXPECT_EQ(QApplication::activeWindow(), editor->window());
        auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(focus) << "the keyboard is in no field";
        EXPECT_EQ(focus->objectName().toStdString(), kind.firstField);
        // Its text comes selected: what is typed replaces it.
        press(Qt::Key_2);
        press(Qt::Key_3);
        EXPECT_EQ(focus->text().toStdString(), "23");
    });
}

// The keyboard leaves the first field untouched, to the next field and then
// to another window: the editor has nothing to save.
TEST_F(KeyboardFocus, LeavingTheFirstFieldUntouchedChangesNothing)
{
    forEachNewEditor([](const EditorKind& kind, VoucherRecordController* editor) {
        auto* save = editor->window()->findChild<QPushButton*>(QStringLiteral("btnSave"));
        ASSERT_TRUE(save);
        press(Qt::Key_Tab);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), control(editor, kind.firstField));
        frontmost<JournalListController>()->window()->activateWindow();
        settle(50);
        ASSERT_NE(QApplication::activeWindow(), editor->window());
        EXPECT_FALSE(save->isEnabled());
    });
}

// Forward from the first field to the lines, and backward from it round the
// foot of the window to the lines.
TEST_F(KeyboardFocus, TabNeverStopsOnAReadOnlyFieldOfAnEditor)
{
    forEachNewEditor([](const EditorKind& kind, VoucherRecordController* editor) {
        const QList<QWidget*> forward = tabWalkToLines(editor, false);
        EXPECT_TRUE(namesOf(forward).contains(QStringLiteral("vouDescription"))) << joined(namesOf(forward));
        EXPECT_EQ(joined(readOnlyAmong(forward)), "");
        QTest::mouseClick(control(editor, kind.firstField), Qt::LeftButton);
        const QList<QWidget*> backward = tabWalkToLines(editor, true);
        EXPECT_EQ(joined(readOnlyAmong(backward)), "");
    });
}

// The account window shows ten read-only fields; Tab goes round the window
// past all of them.
TEST_F(KeyboardFocus, TabNeverStopsOnAReadOnlyFieldOfTheAccountWindow)
{
    auto* chart = chosen<ChartOfAccountsController>("actionChartOfAccounts");
    ASSERT_TRUE(chart);
    useractions::clickCell(chart->acctOutlineView, 0, 0);
    press(Qt::Key_Return);
    auto* account = frontmost<AccountRecordController>();
    ASSERT_TRUE(account);
    ASSERT_EQ(QApplication::activeWindow(), account->window());
    const QList<QWidget*> visited = tabWalk(false);
    EXPECT_TRUE(namesOf(visited).contains(QStringLiteral("btnModifyAccount"))) << joined(namesOf(visited));
    EXPECT_EQ(joined(readOnlyAmong(visited)), "");
}

// A new March voucher is open while March is closed: its date and
// description become read-only and Tab passes them; re-opened, Tab stops
// on them again.
TEST_F(KeyboardFocus, AFieldLockedByAClosedMonthLeavesTheTabChainUntilTheMonthIsReopened)
{
    VoucherRecordController* editor = openNew(editorKinds[0]);
    ASSERT_TRUE(editor);
    const auto walkFromTheDate = [editor] {
        editor->window()->activateWindow();
        settle(50);
        QTest::mouseClick(control(editor, "vouTransDay"), Qt::LeftButton);
        return tabWalkToLines(editor, false);
    };

    runPeriodJob(&StatusListController::btnCloseAccount);
    ASSERT_TRUE(editor->periodIsClosed());
    const QList<QWidget*> closed = walkFromTheDate();
    EXPECT_EQ(joined(readOnlyAmong(closed.mid(1))), "");
    for (const char* locked : {"vouTransMonth", "vouTransYear", "vouDescription"})
        EXPECT_FALSE(namesOf(closed).contains(QLatin1String(locked))) << locked;

    runPeriodJob(&StatusListController::btnReopenAccount);
    ASSERT_FALSE(editor->periodIsClosed());
    const QList<QWidget*> reopened = walkFromTheDate();
    EXPECT_EQ(joined(readOnlyAmong(reopened)), "");
    for (const char* unlocked : {"vouTransMonth", "vouTransYear", "vouDescription"})
        EXPECT_TRUE(namesOf(reopened).contains(QLatin1String(unlocked))) << unlocked;
}

} // namespace
