// Every kind of sheet answers the keyboard as a desktop's sheets do: Return
// presses its default button, drawn as the default, and Escape its cancel
// button; the keys arrive through the window system at the control of the
// sheet that has the keyboard. Walked on the default book of a first start.

#include "FirstStart.h"

#include "accounts/ChartOfAccountsController.h"
#include "accounts/StatementOfAcctController.h"
#include "accounts/TrialBalanceController.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UserActions.h"
#include "platform/ui/WindowController.h"
#include "vouchers/JournalListController.h"
#include "vouchers/PaymentRecordController.h"
#include "vouchers/VoucherRecordController.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using platform::Sheet;
using platform::WindowController;
using platform::WindowRegistry;

// One kind of sheet: how the user brings it up (returning its window), the
// default and cancel buttons it has, what the user enters before the key,
// what the window shows that an accepted sheet changes, and the question a
// sheet with changes asks before it goes on Escape, with the answer that
// lets it go.
struct SheetKind {
    const char* name;
    std::function<WindowController*()> bringUp;
    const char* defaultButton;
    const char* cancelButton;
    std::function<void(QWidget* sheet)> enter;
    std::function<QString(WindowController* window)> shown;
    QString shownWhenAccepted;
    const char* questionOnEscape = nullptr;
    const char* answerLettingGo = nullptr;
};

template <typename Widget = QWidget>
Widget* control(QWidget* within, const char* name)
{
    return within ? within->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

// Brings up the sheet of a window with the control the user clicks.
WindowController* clicked(WindowController* window, const char* opener)
{
    auto* button = control<QPushButton>(window ? window->window() : nullptr, opener);
    if (!button || !button->isEnabled())
        return window;
    useractions::click(button);
    settle();
    return window;
}

// The question a sheet asks on itself, answered with a click on the button
// so titled.
void answerQuestion(QWidget* sheet, const char* question, const char* answer)
{
    for (QMessageBox* box : sheet->findChildren<QMessageBox*>()) {
        if (!box->isVisible())
            continue;
        EXPECT_EQ(box->text(), QLatin1String(question));
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String(answer)) {
                useractions::click(button);
                settle();
                return;
            }
    }
    ADD_FAILURE() << "no question \"" << question << "\" answered " << answer;
}

// A key from the keyboard, through the window system to the sheet's window.
void press(QWidget* sheet, Qt::Key key)
{
    QTest::keyClick(sheet->windowHandle(), key);
    settle();
}

// Text typed into a field of the sheet over what it holds.
void typeInto(QWidget* sheet, const char* field, const QString& text)
{
    auto* edit = control<QLineEdit>(sheet, field);
    ASSERT_TRUE(edit) << field;
    edit->setFocus();
    edit->selectAll();
    useractions::type(edit, text);
}

// A pop-up's item chosen from the keyboard: its title typed on the pop-up.
void typeOnto(QWidget* sheet, const char* menu, const QString& item)
{
    auto* popUp = control<QComboBox>(sheet, menu);
    ASSERT_TRUE(popUp) << menu;
    popUp->setFocus();
    useractions::type(popUp, item);
    ASSERT_EQ(popUp->currentText(), item) << menu;
}

QString rowsShowing(platform::TabularView* view, const QString& column, const QString& text)
{
    QStringList found;
    for (int row = 0; row < view->numberOfRows(); ++row)
        if (view->stringValue(column, row) == text)
            found.append(text);
    return found.join(QLatin1Char(','));
}

// The first receivable invoice of the book in its editor.
WindowController* firstInvoice()
{
    const std::shared_ptr<RVDataModeller> book = OpenBook::dataModeller();
    const std::optional<Array> invoices =
        book ? book->lookup(QStringLiteral("SELECT * FROM act_vouchers WHERE vouJournalType = 'AR' AND "
                                           "vouInvoiceType = '' ORDER BY vouKey LIMIT 1"))
             : std::nullopt;
    if (!invoices || invoices->isEmpty())
        return nullptr;
    WindowController* editor = VoucherRecordController::showVoucherRecordWindow(invoices->recordAt(0));
    settle();
    return editor;
}

int openPayments()
{
    int count = 0;
    for (WindowController* window : WindowRegistry::windows())
        count += qobject_cast<PaymentRecordController*>(window) != nullptr;
    return count;
}

// The first month listed in the accounting periods, chosen with a click.
WindowController* periodsWithFirstMonthChosen()
{
    WindowController* preferences = chosen("actionPreferences");
    auto* months = control<platform::TableView>(preferences ? preferences->window() : nullptr, "tableListView");
    if (!months || months->numberOfRows() == 0)
        return preferences;
    control<QTabWidget>(preferences->window(), "tabView")->setCurrentIndex(0);
    settle();
    useractions::clickCell(months, 0, 0);
    return preferences;
}

// The status of March 2024, the month of the first start, once the closing
// job has written it.
QString marchStatus(WindowController* preferences)
{
    auto* months = control<platform::TableView>(preferences->window(), "tableListView");
    const auto status = [months] {
        for (int row = 0; months && row < months->numberOfRows(); ++row)
            if (months->stringValue(QStringLiteral("logYear"), row) == QLatin1String("2024")
                && months->stringValue(QStringLiteral("logMonth"), row) == QLatin1String("3"))
                return months->stringValue(QStringLiteral("logStatus"), row);
        return QString();
    };
    for (int waited = 0; waited < 20 && status().isEmpty(); ++waited)
        settle(100);
    return status();
}

const SheetKind sheetKinds[] = {
    {"period and cost centre of the trial balance", [] { return clicked(chosen("actionTrialBalance"), "btnFilter"); },
     "btnFilterSheetOK", "btnFilterSheetCancel",
     [](QWidget* sheet) { typeOnto(sheet, "filterSheetFrMonth", QStringLiteral("01")); },
     [](WindowController* window) { return window->title(); },
     QStringLiteral("Trial Balance for the Period 202401 to 202403")},
    {"period of a journal list", [] { return clicked(chosen("actionGeneralVouchers"), "btnFilter"); }, "btnFilterOK",
     "btnFilterCancel", [](QWidget* sheet) { typeOnto(sheet, "filterSheetFrMonth", QStringLiteral("02")); },
     [](WindowController* window) { return window->title(); },
     QStringLiteral("General Vouchers for the Period 202402 to 202403")},
    {"account of the statement", [] { return chosen("actionStatementOfAcct"); }, "btnAcctSheetOK",
     "btnAcctSheetCancel", [](QWidget* sheet) { typeInto(sheet, "acctSheetAcctCode", QStringLiteral("1210")); },
     [](WindowController* window) { return qobject_cast<StatementOfAcctController*>(window)->acctCode(); },
     QStringLiteral("1210")},
    {"new account", [] { return clicked(chosen("actionChartOfAccounts"), "btnNew"); }, "btnAccSheetSave",
     "btnAccSheetCancel",
     [](QWidget* sheet) {
         typeInto(sheet, "acctCode", QStringLiteral("1990"));
         typeInto(sheet, "acctTitle", QStringLiteral("Petty Cash"));
     },
     [](WindowController* window) {
         return rowsShowing(qobject_cast<ChartOfAccountsController*>(window)->acctOutlineView,
                            QStringLiteral("acctTitle"), QStringLiteral("Petty Cash"));
     },
     QStringLiteral("Petty Cash"), "Do you want to save the changes made?", "Don't Save"},
    {"month of a new receipt", [] { return clicked(firstInvoice(), "btnNewPayment"); }, "btnPaymentSheetOK",
     "btnPaymentSheetCancel", {}, [](WindowController*) { return QString::number(openPayments()); },
     QStringLiteral("1")},
    {"receipts history", [] { return clicked(firstInvoice(), "txtPaymentHistory"); }, "btnClose", "btnClose", {},
     [](WindowController*) { return QString::number(openPayments()); }, QStringLiteral("0")},
    {"closing of a month", [] { return clicked(periodsWithFirstMonthChosen(), "btnCloseAccount"); },
     "btnPeriodSheetOK", "btnPeriodSheetCancel", {}, marchStatus, QStringLiteral("Closed")},
};

class SheetKeys : public FirstStart {
protected:
    // Brings the sheet up; null (and a failure) when none comes.
    static QWidget* bringUp(const SheetKind& kind, WindowController** window)
    {
        *window = kind.bringUp();
        QWidget* sheet = *window ? Sheet::attachedSheet((*window)->window()) : nullptr;
        EXPECT_TRUE(sheet) << "no sheet";
        return sheet;
    }

    // Brings each kind of sheet up on its window in turn for `check`; the
    // windows are closed after each.
    static void forEachKind(const std::function<void(const SheetKind&, WindowController*, QWidget*)>& check)
    {
        for (const SheetKind& kind : sheetKinds) {
            SCOPED_TRACE(kind.name);
            WindowController* window = nullptr;
            if (QWidget* sheet = bringUp(kind, &window))
                check(kind, window, sheet);
            WindowRegistry::closeAll();
            settle();
        }
    }
};

TEST_F(SheetKeys, EachSheetHasItsDefaultButtonDrawnAsSuchAndItsCancelButton)
{
    forEachKind([](const SheetKind& kind, WindowController* window, QWidget* sheet) {
        QPushButton* ok = Sheet::defaultButton(sheet);
        QPushButton* cancel = Sheet::cancelButton(sheet);
        ASSERT_TRUE(ok && cancel);
        EXPECT_EQ(ok->objectName(), QLatin1String(kind.defaultButton));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(cancel->objectName(), QLatin1String(kind.cancelButton));
        // Its title bar shows the window's title.
        EXPECT_EQ(sheet->windowHandle()->title(), window->title());
    });
}

// Escape takes the sheet away and leaves the window as it was, whatever was
// entered; Return accepts what was entered.
TEST_F(SheetKeys, EscapeCancelsTheSheetAndReturnAcceptsIt)
{
    forEachKind([](const SheetKind& kind, WindowController* window, QWidget* sheet) {
        const QString before = kind.shown(window);
        if (kind.enter)
            kind.enter(sheet);
        press(sheet, Qt::Key_Escape);
        if (kind.questionOnEscape)
            answerQuestion(sheet, kind.questionOnEscape, kind.answerLettingGo);
        EXPECT_FALSE(Sheet::attachedSheet(window->window())) << "Escape left the sheet up";
        EXPECT_EQ(kind.shown(window), before);

        sheet = bringUp(kind, &window);
        if (!sheet)
            return;
        if (kind.enter)
            kind.enter(sheet);
        press(sheet, Qt::Key_Return);
        EXPECT_FALSE(Sheet::attachedSheet(window->window())) << "Return left the sheet up";
        EXPECT_EQ(kind.shown(window), kind.shownWhenAccepted);
    });
}

} // namespace
