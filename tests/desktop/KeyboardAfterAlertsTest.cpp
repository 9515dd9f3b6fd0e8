// When an alert or a sheet goes, the keyboard goes back to the window it
// belongs to, onto the control that had it, whichever button answered it
// and however many came up on each other; a window behind, or hidden, never
// gets it. Alerts carry their window's own title, whole. Checked as the
// window manager sees it (the active window, the titles on frames), with
// keys typed through the X server.

#include "OnTheDesktop.h"

#include "accounts/ChartOfAccountsController.h"
#include "accounts/StatementOfAcctController.h"
#include "app/Preferences.h"
#include "book/OpenBook.h"
#include "datakit/RVDataModeller.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "vouchers/StatusListController.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

using platform::Sheet;

QString focusedText()
{
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    return button ? button->text() : QString();
}

class KeyboardAfterAlerts : public OnTheDesktop {
protected:
    ChartOfAccountsController* chart()
    {
        auto* found = frontmost<ChartOfAccountsController>();
        EXPECT_TRUE(found);
        return found;
    }

    // A new account's sheet brought up with Ctrl+N on the chart, its code
    // typed, and Escape: the sheet asks whether to save the change.
    QMessageBox* askedOnNewAccount(ChartOfAccountsController* chart)
    {
        press(QStringLiteral("ctrl+n"));
        QWidget* sheet = nullptr;
        QTest::qWaitFor([&] { return (sheet = Sheet::attachedSheet(chart->window())) != nullptr; }, 3000);
        EXPECT_TRUE(sheet && hasTheKeyboard(sheet)) << "active: " << activeTitle();
        if (!sheet)
            return nullptr;
        type(QStringLiteral("7777"));
        press(QStringLiteral("Escape"));
        QMessageBox* question = alertOn(sheet);
        EXPECT_TRUE(question && hasTheKeyboard(question)) << "active: " << activeTitle();
        return question;
    }

    // Don't Save, the question's second button, chosen as the keyboard
    // chooses it: Tab onto it, Space.
    void dontSave()
    {
        press(QStringLiteral("Tab"));
        EXPECT_EQ(focusedText(), QStringLiteral("Don't Save"));
        press(QStringLiteral("space"));
    }
};

// The question a sheet asks when it goes with changes, answered Don't Save,
// takes the sheet away with it; the chart has the keyboard on its list of
// accounts, each time, and the next key works there.
TEST_F(KeyboardAfterAlerts, DontSaveOnASheetsQuestionGivesTheKeyboardBackToTheWindow)
{
    ChartOfAccountsController* window = chart();
    ASSERT_TRUE(window && hasTheKeyboard(window->window())) << "active: " << activeTitle();
    const QPointer<QWidget> working = QApplication::focusWidget();
    ASSERT_EQ(working.data(), static_cast<QWidget*>(window->acctOutlineView));
    for (int time = 1; time <= 3; ++time) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(askedOnNewAccount(window));
        dontSave();
        EXPECT_FALSE(Sheet::attachedSheet(window->window()));
        ASSERT_TRUE(hasTheKeyboard(window->window())) << "active: " << activeTitle();
        EXPECT_EQ(QApplication::focusWidget(), working);
    }
}

// Cancel on the question keeps the sheet, with the keyboard in the field
// that had it: what is typed next goes on where the typing was.
TEST_F(KeyboardAfterAlerts, CancelOnASheetsQuestionGivesTheKeyboardBackToTheSheet)
{
    ChartOfAccountsController* window = chart();
    ASSERT_TRUE(window && hasTheKeyboard(window->window())) << "active: " << activeTitle();
    ASSERT_TRUE(askedOnNewAccount(window));
    QWidget* sheet = Sheet::attachedSheet(window->window());
    auto* code = sheet->findChild<QLineEdit*>(QStringLiteral("acctCode"));
    ASSERT_TRUE(code);
    EXPECT_EQ(focusedText(), QStringLiteral("Cancel"));
    press(QStringLiteral("Return"));
    ASSERT_TRUE(hasTheKeyboard(sheet)) << "active: " << activeTitle();
    EXPECT_EQ(QApplication::focusWidget(), code);
    type(QStringLiteral("1"));
    EXPECT_EQ(code->text(), QStringLiteral("77771"));

    press(QStringLiteral("Escape"));
    QMessageBox* again = alertOn(sheet);
    ASSERT_TRUE(again && hasTheKeyboard(again)) << "active: " << activeTitle();
    dontSave();
    EXPECT_TRUE(hasTheKeyboard(window->window())) << "active: " << activeTitle();
}

// A window behind the chart (the preferences, opened first) never takes the
// keyboard when the chart's sheet and its question go.
TEST_F(KeyboardAfterAlerts, AWindowBehindNeverTakesTheKeyboard)
{
    platform::WindowController* preferences = chosen("actionPreferences");
    ASSERT_TRUE(preferences && hasTheKeyboard(preferences->window())) << "active: " << activeTitle();
    ChartOfAccountsController* window = qobject_cast<ChartOfAccountsController*>(chosen("actionChartOfAccounts"));
    ASSERT_TRUE(window && hasTheKeyboard(window->window())) << "active: " << activeTitle();
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(askedOnNewAccount(window));
        dontSave();
        EXPECT_TRUE(hasTheKeyboard(window->window())) << "active: " << activeTitle();
    }
}

// The statement's sheet refuses a code that is no debtor's or creditor's
// with an alert on the sheet: OK gives the keyboard back to the code's
// field, and Escape then to the statement's window. The alert is titled as
// the statement's window, not as the application.
TEST_F(KeyboardAfterAlerts, AnAlertOnASheetGivesTheKeyboardBackToTheSheetThenTheSheetToItsWindow)
{
    auto* statement = qobject_cast<StatementOfAcctController*>(chosen("actionStatementOfAcct"));
    ASSERT_TRUE(statement);
    QWidget* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = Sheet::attachedSheet(statement->window())) != nullptr; }));
    ASSERT_TRUE(hasTheKeyboard(sheet)) << "active: " << activeTitle();
    ASSERT_EQ(QApplication::focusWidget(), statement->acctSheetAcctCode);
    type(QStringLiteral("5100"));
    press(QStringLiteral("Return"));
    QMessageBox* refusal = alertOn(sheet);
    ASSERT_TRUE(refusal && hasTheKeyboard(refusal)) << "active: " << activeTitle();
    EXPECT_EQ(desktop().title(refusal->winId()), statement->title());
    press(QStringLiteral("Return"));
    ASSERT_TRUE(hasTheKeyboard(sheet)) << "active: " << activeTitle();
    EXPECT_EQ(QApplication::focusWidget(), statement->acctSheetAcctCode);
    press(QStringLiteral("Escape"));
    EXPECT_FALSE(Sheet::attachedSheet(statement->window()));
    EXPECT_TRUE(hasTheKeyboard(statement->window())) << "active: " << activeTitle();
}

// An alert on a sheet is titled as the sheet's window, in full: its frame is
// wide enough for the title in the bold face title bars use, with room for
// the title bar's buttons.
TEST_F(KeyboardAfterAlerts, AnAlertOnASheetCarriesItsWindowsTitleWhole)
{
    ChartOfAccountsController* window = chart();
    ASSERT_TRUE(window && hasTheKeyboard(window->window()));
    QMessageBox* question = askedOnNewAccount(window);
    ASSERT_TRUE(question);
    EXPECT_EQ(desktop().title(question->winId()), QStringLiteral("Chart of Accounts"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(desktop().frameGeometry(question->winId()).width(),
              QFontMetrics(bold).horizontalAdvance(window->title()) + 100);
    dontSave();
}

// The chart's confirmation of a delete is an alert on the window itself,
// titled as the chart in full; Cancel (Return) gives the keyboard back to
// the chart, not to its Delete button but to the list of accounts beside it.
TEST_F(KeyboardAfterAlerts, CancelOnTheChartsDeleteConfirmationGivesTheKeyboardToItsList)
{
    ChartOfAccountsController* window = chart();
    ASSERT_TRUE(window && hasTheKeyboard(window->window())) << "active: " << activeTitle();
    // Expenses, opened; down to Bank Charges, which has no sub-accounts.
    type(QStringLiteral("5"));
    press(QStringLiteral("Right"));
    for (int row = 0; row < 4; ++row)
        press(QStringLiteral("Down"));
    ASSERT_EQ(window->acctOutlineView->stringValue(QStringLiteral("acctCode"), window->acctOutlineView->selectedRow()),
              QStringLiteral("5400"));
    for (int presses = 0; presses < 10 && QApplication::focusWidget() != window->btnDelete; ++presses)
        press(QStringLiteral("Tab"));
    ASSERT_EQ(QApplication::focusWidget(), window->btnDelete);
    press(QStringLiteral("space"));
    QMessageBox* confirmation = alertOn(window->window());
    ASSERT_TRUE(confirmation && hasTheKeyboard(confirmation)) << "active: " << activeTitle();
    EXPECT_EQ(desktop().title(confirmation->winId()), QStringLiteral("Chart of Accounts"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(desktop().frameGeometry(confirmation->winId()).width(),
              QFontMetrics(bold).horizontalAdvance(window->title()) + 100);
    EXPECT_EQ(focusedText(), QStringLiteral("Cancel"));
    press(QStringLiteral("Return"));
    ASSERT_TRUE(hasTheKeyboard(window->window())) << "active: " << activeTitle();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window->acctOutlineView))
        << QApplication::focusWidget()->objectName().toStdString();
}

// The year closed from the preferences' periods, its sheet accepted with
// Return: the keyboard goes back to the list of months, not to the button
// that closed the year, nor, once the closing has disabled that button, to
// the next one, which deletes every voucher.
TEST_F(KeyboardAfterAlerts, AfterTheYearIsClosedTheKeyboardIsOnTheMonthsNeverOnADeletingButton)
{
    // The financial year ends with March: its closing month, April, typed
    // on the company's tab and saved.
    auto* preferences = qobject_cast<Preferences*>(chosen("actionPreferences"));
    ASSERT_TRUE(preferences && hasTheKeyboard(preferences->window())) << "active: " << activeTitle();
    preferences->tabView()->setCurrentWidget(preferences->window()->findChild<QWidget*>(QStringLiteral("companyTab")));
    auto* closingMonth = preferences->window()->findChild<QLineEdit*>(QStringLiteral("comFYClosingMonth"));
    ASSERT_TRUE(closingMonth);
    closingMonth->setFocus();
    closingMonth->selectAll();
    type(QStringLiteral("4"));
    press(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(QTest::qWaitFor([] {
        const std::optional<Array> rows =
            OpenBook::dataModeller()->lookup(QStringLiteral("SELECT `comFYClosingMonth` FROM act_company"));
        return rows && !rows->isEmpty() &&
               rows->recordAt(0).objectForKey(QStringLiteral("comFYClosingMonth")).toInteger() == 4;
    }));
    preferences->tabView()->setCurrentIndex(0);
    StatusListController* periods = preferences->statusListController();
    platform::TableView* months = periods->tableListView;
    int march = -1;
    for (int row = 0; row < months->numberOfRows(); ++row)
        if (months->stringValue(QStringLiteral("logYear"), row) == QLatin1String("2024") &&
            months->stringValue(QStringLiteral("logMonth"), row) == QLatin1String("3"))
            march = row;
    ASSERT_GE(march, 0);
    months->setFocus();
    months->selectRow(march);
    settle(50);
    ASSERT_TRUE(periods->btnCloseFinYear->isEnabled());
    for (int presses = 0; presses < 10 && QApplication::focusWidget() != periods->btnCloseFinYear; ++presses)
        press(QStringLiteral("Tab"));
    ASSERT_EQ(QApplication::focusWidget(), periods->btnCloseFinYear);
    press(QStringLiteral("space"));
    QWidget* sheet = Sheet::attachedSheet(preferences->window());
    ASSERT_TRUE(sheet && hasTheKeyboard(sheet)) << "active: " << activeTitle();
    press(QStringLiteral("Return"));
    periods->waitUntilJobsAreFinished();
    settle();
    EXPECT_EQ(periods->message->text(), QStringLiteral("Account closing completed."));
    EXPECT_FALSE(periods->btnCloseFinYear->isEnabled());
    ASSERT_TRUE(hasTheKeyboard(preferences->window())) << "active: " << activeTitle();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(months))
        << QApplication::focusWidget()->objectName().toStdString();
}

} // namespace
