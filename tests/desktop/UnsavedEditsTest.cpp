// Nothing typed is lost, with keys through the X server under a window
// manager: a command (Ctrl+S, Ctrl+W, Ctrl+Q) takes in the edit still in its
// field or cell first, as Tab would; a window that shows something other than
// the book holds asks before it closes, whether it can be saved yet or not;
// and Quit asks before it closes any window, so that Cancel leaves every one
// as it was. Walked on the default book of a first start (today 15 March
// 2024: the template's general vouchers are G2403/0001, opening share
// capital of 50,000.00, and G2403/0002, office equipment of 2,400.00).

#include "OnTheDesktop.h"

#include "app/CurrencyTable.h"
#include "app/Preferences.h"
#include "app/SetupListController.h"
#include "book/OpenBook.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "vouchers/JournalListController.h"
#include "vouchers/ServiceRecordController.h"
#include "vouchers/VoucherRecordController.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

using platform::WindowController;
using platform::WindowRegistry;

// What the book holds of a voucher: its description, then its lines, each
// "account debit credit", joined by " | ".
std::string stored(const QString& refNo)
{
    const std::shared_ptr<RVDataModeller> book = OpenBook::dataModeller();
    const Array vouchers =
        book->lookup(QStringLiteral("SELECT `vouKey`, `vouDescription` FROM act_vouchers WHERE `vouRefNo` = %1")
                         .arg(RVDataModeller::quotedStringForObject(refNo, book->databaseType())))
            .value_or(Array());
    if (vouchers.count() != 1)
        return "no voucher " + refNo.toStdString();
    QStringList texts{vouchers.recordAt(0).text(QStringLiteral("vouDescription"))};
    const Array lines =
        book->lookup(QStringLiteral("SELECT * FROM act_v_details WHERE `vouKey` = %1 ORDER BY `vouSequenceNo`")
                         .arg(RVDataModeller::quotedStringForObject(
                             vouchers.recordAt(0).objectForKey(QStringLiteral("vouKey")), book->databaseType())))
            .value_or(Array());
    for (const Value& line : lines)
        texts.append(QStringList{line.record().text(QStringLiteral("vouAcctCode")),
                                 line.record().objectForKey(QStringLiteral("vouDebit")).toDecimal().toString(),
                                 line.record().objectForKey(QStringLiteral("vouCredit")).toDecimal().toString()}
                         .join(QLatin1Char(' ')));
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// The currency symbol of the book's stored format of `code`.
QString storedSymbol(const QString& code)
{
    const std::shared_ptr<RVDataModeller> book = OpenBook::dataModeller();
    const Array rows =
        book->lookup(QStringLiteral("SELECT `currencyFormatter` FROM act_currency WHERE `currencyCode` = %1")
                         .arg(RVDataModeller::quotedStringForObject(code, book->databaseType())))
            .value_or(Array());
    const std::optional<RVDecimalNumberFormatter> format =
        rows.isEmpty() ? std::nullopt
                       : RVDecimalNumberFormatter::formatterWithArchivedData(
                             rows.recordAt(0).objectForKey(QStringLiteral("currencyFormatter")).data());
    return format ? format->currencySymbol() : QStringLiteral("no format of ") + code;
}

// The book's cost centres, "code description" each, by code.
QStringList storedCostCentres()
{
    QStringList rows;
    for (const Value& row : OpenBook::dataModeller()
                                ->lookup(QStringLiteral("SELECT * FROM act_costcentre ORDER BY `code`"))
                                .value_or(Array()))
        rows.append(row.record().text(QStringLiteral("code")) + " " +
                    row.record().text(QStringLiteral("description")));
    return rows;
}

class UnsavedEdits : public OnTheDesktop {
protected:
    // Tab until the control named has the keyboard.
    static void tabTo(WindowController* window, const char* name)
    {
        QWidget* target = window->window()->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(target) << name;
        for (int presses = 0; presses < 40 && QApplication::focusWidget() != target; ++presses)
            press(QStringLiteral("Tab"));
        ASSERT_EQ(QApplication::focusWidget(), target) << "Tab never reached " << name;
    }

    static platform::TableView* lines(VoucherRecordController* editor)
    {
        return editor->window()->findChild<platform::TableView*>(QStringLiteral("detailsTableView"));
    }

    // "row identifier" of the line cell being edited; empty when none is.
    static QString editedCell(VoucherRecordController* editor) { return editedCell(lines(editor)); }
    static QString editedCell(platform::TableView* table)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->parentWidget() != table->viewport())
            return QString();
        const QModelIndex cell = table->currentIndex();
        return QString::number(cell.row()) + " " +
               table->tableColumns().value(table->horizontalHeader()->visualIndex(cell.column())).identifier;
    }

    // Tab through the lines until the cell is being edited.
    static void tabToCell(VoucherRecordController* editor, const QString& cell)
    {
        for (int presses = 0; presses < 40 && editedCell(editor) != cell; ++presses)
            press(QStringLiteral("Tab"));
        ASSERT_EQ(editedCell(editor), cell) << "Tab never reached the cell";
    }

    // A journal list chosen from its menu item: Tab into its list, Down to
    // the voucher's row, Return opens it with the keyboard.
    template <typename Editor = VoucherRecordController>
    static Editor* openFromList(const char* menuItem, const QString& refNo)
    {
        auto* list = qobject_cast<JournalListController*>(chosen(menuItem));
        EXPECT_TRUE(list && hasTheKeyboard(list->window())) << "active: " << activeTitle();
        if (!list)
            return nullptr;
        tabTo(list, "tableListView");
        const auto selected = [list] {
            return list->tableListView->stringValue(QStringLiteral("vouRefNo"), list->tableListView->selectedRow());
        };
        for (int presses = 0; presses < 50 && selected() != refNo; ++presses)
            press(QStringLiteral("Down"));
        EXPECT_EQ(selected(), refNo);
        const QList<WindowController*> before = WindowRegistry::windows();
        press(QStringLiteral("Return"));
        Editor* editor = nullptr;
        const bool opened = QTest::qWaitFor([&] { return (editor = openedSince<Editor>(before)) != nullptr; }, 3000);
        EXPECT_TRUE(opened) << "Return opened no editor of " << refNo.toStdString();
        EXPECT_TRUE(editor && hasTheKeyboard(editor->window())) << "active: " << activeTitle();
        return editor;
    }

    // Ctrl+S or Ctrl+W in the window that has the keyboard; true once the
    // window is gone.
    static bool closedBy(const QString& keys, WindowController* window)
    {
        const QPointer<WindowController> closing = window;
        press(keys);
        return QTest::qWaitFor([&] { return !closing || !WindowRegistry::windows().contains(closing.data()); },
                               3000);
    }

    // The question asked on the window as `keys` try to close the window
    // that has the keyboard, once it has the keyboard; null when none came up.
    static QMessageBox* askedBy(const QString& keys, WindowController* window)
    {
        return askedBy(keys, window->window());
    }

    // The same, the question on `on` (a window or its sheet).
    static QMessageBox* askedBy(const QString& keys, const QWidget* on)
    {
        press(keys);
        QMessageBox* question = nullptr;
        if (!QTest::qWaitFor([&] { return (question = alertOn(on)) != nullptr; }, 3000))
            return nullptr;
        EXPECT_TRUE(hasTheKeyboard(question)) << "active: " << activeTitle();
        return question;
    }

    // Don't Save, the question's second button, as the keyboard chooses it.
    static void dontSave()
    {
        press(QStringLiteral("Tab"));
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_TRUE(button && button->text() == QStringLiteral("Don't Save"));
        press(QStringLiteral("space"));
    }

    // Ctrl+W on a window with changes, then Don't Save: it is gone, and the
    // next test finds none of it open.
    static void letGo(WindowController* window)
    {
        ASSERT_TRUE(askedBy(QStringLiteral("ctrl+w"), window));
        dontSave();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !WindowRegistry::windows().contains(window); }, 3000));
    }
};

// Ctrl+S with the keyboard still in the description saves what it shows;
// with the keyboard still in a line's credit cell, the amount typed there
// counts: the totals follow it and the voucher, balanced again, is saved.
TEST_F(UnsavedEdits, CtrlSSavesWhatIsTypedWithTheKeyboardStillInAFieldOrACell)
{
    VoucherRecordController* capital = openFromList("actionGeneralVouchers", QStringLiteral("G2403/0001"));
    ASSERT_TRUE(capital);
    tabTo(capital, "vouDescription");
    press(QStringLiteral("End"));
    type(QStringLiteral(" EDITED"));
    EXPECT_TRUE(closedBy(QStringLiteral("ctrl+s"), capital)) << "Ctrl+S did not save";
    EXPECT_EQ(stored(QStringLiteral("G2403/0001")),
              "Opening share capital EDITED | 1120 50000 0 | 3100 0 50000");

    VoucherRecordController* equipment = openFromList("actionGeneralVouchers", QStringLiteral("G2403/0002"));
    ASSERT_TRUE(equipment);
    tabToCell(equipment, QStringLiteral("0 vouDebit"));
    type(QStringLiteral("2500"));
    tabToCell(equipment, QStringLiteral("1 vouCredit"));
    type(QStringLiteral("2500"));
    EXPECT_TRUE(closedBy(QStringLiteral("ctrl+s"), equipment))
        << "Ctrl+S did not save; totals " << equipment->window()->findChild<QLineEdit*>("ttlCredit")->text().toStdString();
    EXPECT_EQ(stored(QStringLiteral("G2403/0002")),
              "Purchase of office equipment | 1510 2500 0 | 1120 0 2500");
}

// Ctrl+W with the keyboard still in the description asks first; Cancel
// (Escape) gives the keyboard back to the description, the typing where it
// was, and what is typed next goes on from there. Don't Save closes it and
// the book keeps what it held.
TEST_F(UnsavedEdits, CtrlWAsksAboutAnEditStillInItsFieldAndCancelGoesBackToIt)
{
    VoucherRecordController* capital = openFromList("actionGeneralVouchers", QStringLiteral("G2403/0001"));
    ASSERT_TRUE(capital);
    tabTo(capital, "vouDescription");
    auto* description = capital->window()->findChild<QLineEdit*>(QStringLiteral("vouDescription"));
    press(QStringLiteral("End"));
    type(QStringLiteral(" EDITED"));
    QMessageBox* question = askedBy(QStringLiteral("ctrl+w"), capital);
    ASSERT_TRUE(question) << "Ctrl+W asked nothing";
    EXPECT_EQ(question->text(), QStringLiteral("Do you want to save the changes made?"));
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(WindowRegistry::windows().contains(capital));
    ASSERT_TRUE(hasTheKeyboard(capital->window())) << "active: " << activeTitle();
    EXPECT_EQ(QApplication::focusWidget(), description);
    type(QStringLiteral("!"));
    EXPECT_EQ(description->text(), QStringLiteral("Opening share capital EDITED!"));

    ASSERT_TRUE(askedBy(QStringLiteral("ctrl+w"), capital));
    dontSave();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !WindowRegistry::windows().contains(capital); }, 3000));
    EXPECT_EQ(stored(QStringLiteral("G2403/0001")),
              "Opening share capital | 1120 50000 0 | 3100 0 50000");
}

// Another person closes March on a connection of their own while G2403/0002
// is edited here; Ctrl+S is refused with an alert that has the keyboard, and
// Return answers it: the window is back with the keyboard, what was typed
// still there, and its message line says why it is locked. Ctrl+W then asks
// without offering a save, and Don't Save closes it.
TEST_F(UnsavedEdits, TheAlertOfASaveRefusedForAMonthClosedMeanwhileAnswersReturn)
{
    VoucherRecordController* equipment = openFromList("actionGeneralVouchers", QStringLiteral("G2403/0002"));
    ASSERT_TRUE(equipment);
    tabTo(equipment, "vouDescription");
    press(QStringLiteral("End"));
    type(QStringLiteral(" EDITED"));
    const std::shared_ptr<RVDataModeller> other = OpenBook::dataModeller();
    QString error;
    ASSERT_TRUE(
        other->execute(QStringLiteral("DELETE FROM act_log WHERE `logYear` = 2024 AND `logMonth` = 3"),
                       &error) &&
        other->execute(QStringLiteral("INSERT INTO act_log (`logYear`, `logMonth`, `logStatus`, `logUser`) "
                                      "VALUES (2024, 3, 'Closed', 'bob')"),
                       &error))
        << error.toStdString();

    QMessageBox* refusal = askedBy(QStringLiteral("ctrl+s"), equipment);
    ASSERT_TRUE(refusal) << "Ctrl+S showed no alert";
    EXPECT_EQ(refusal->text(), QStringLiteral("The voucher was not saved."));
    EXPECT_EQ(refusal->informativeText(), QStringLiteral("The accounts are closed for this period."));
    press(QStringLiteral("Return"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alertOn(equipment->window()); }, 3000)) << "Return did nothing";
    ASSERT_TRUE(hasTheKeyboard(equipment->window())) << "active: " << activeTitle();
    EXPECT_EQ(equipment->window()->findChild<QLineEdit*>(QStringLiteral("vouDescription"))->text(),
              QStringLiteral("Purchase of office equipment EDITED"));
    EXPECT_EQ(equipment->window()->findChild<QLabel*>(QStringLiteral("message"))->text(),
              QStringLiteral("The accounts are closed for this period."));
    EXPECT_EQ(stored(QStringLiteral("G2403/0002")),
              "Purchase of office equipment | 1510 2400 0 | 1120 0 2400");

    // Locked, it cannot save what was typed, and Ctrl+W does not offer to.
    QMessageBox* question = askedBy(QStringLiteral("ctrl+w"), equipment);
    ASSERT_TRUE(question) << "the locked voucher closed without asking";
    EXPECT_EQ(question->text(), QStringLiteral("The changes made cannot be saved."));
    dontSave();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !WindowRegistry::windows().contains(equipment); }, 3000));
}

// A voucher whose lines no longer balance, and an invoice with a day no
// month has, cannot be saved yet; Ctrl+W asks all the same, with the
// keyboard in the cell or field or after Tab.
TEST_F(UnsavedEdits, AVoucherThatCannotBeSavedYetAsksBeforeItCloses)
{
    VoucherRecordController* equipment = openFromList("actionGeneralVouchers", QStringLiteral("G2403/0002"));
    ASSERT_TRUE(equipment);
    tabToCell(equipment, QStringLiteral("0 vouDebit"));
    type(QStringLiteral("123"));
    press(QStringLiteral("Tab"));
    EXPECT_FALSE(equipment->window()->findChild<QPushButton*>(QStringLiteral("btnSave"))->isEnabled());
    ASSERT_TRUE(askedBy(QStringLiteral("ctrl+w"), equipment)) << "the unbalanced voucher closed without asking";
    dontSave();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !WindowRegistry::windows().contains(equipment); }, 3000));
    EXPECT_EQ(stored(QStringLiteral("G2403/0002")),
              "Purchase of office equipment | 1510 2400 0 | 1120 0 2400");

    auto* invoice = openFromList<ServiceRecordController>("actionReceivables", QStringLiteral("J2403/0001"));
    ASSERT_TRUE(invoice);
    tabTo(invoice, "vouTransDay");
    type(QStringLiteral("1220"));
    QMessageBox* question = askedBy(QStringLiteral("ctrl+w"), invoice);
    ASSERT_TRUE(question) << "the invoice dated on day 1220 closed without asking";
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(hasTheKeyboard(invoice->window())) << "active: " << activeTitle();
    EXPECT_EQ(invoice->window()->findChild<QLineEdit*>(QStringLiteral("vouTransDay"))->text(), QStringLiteral("1220"));
    letGo(invoice);
}

// Ctrl+S on a voucher that cannot be saved yet, with the keyboard still in
// the cell or field typed into: the message line says why, with a beep;
// nothing is written and the window keeps the typing and the keyboard.
TEST_F(UnsavedEdits, CtrlSOnAVoucherThatCannotBeSavedYetSaysWhyWithABeep)
{
    const auto messageLine = [](WindowController* editor) {
        return editor->window()->findChild<QLabel*>(QStringLiteral("message"))->text();
    };
    VoucherRecordController* capital = openFromList("actionGeneralVouchers", QStringLiteral("G2403/0001"));
    ASSERT_TRUE(capital);
    tabToCell(capital, QStringLiteral("0 vouDebit"));
    type(QStringLiteral("123"));
    platform::BeepRecorder beeps;
    press(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messageLine(capital).isEmpty(); }, 3000))
        << "Ctrl+S said nothing";
    EXPECT_EQ(messageLine(capital),
              QStringLiteral("Total Debit amount is not equal to Total Credit amount."));
    EXPECT_EQ(beeps.count(), 1);
    ASSERT_TRUE(WindowRegistry::windows().contains(capital));
    EXPECT_TRUE(hasTheKeyboard(capital->window())) << "active: " << activeTitle();
    EXPECT_EQ(capital->window()->findChild<QLineEdit*>(QStringLiteral("ttlDebit"))->text(),
              QStringLiteral("123.00"));
    EXPECT_EQ(stored(QStringLiteral("G2403/0001")), "Opening share capital | 1120 50000 0 | 3100 0 50000");
    letGo(capital);

    const QString refNo = QStringLiteral("J2403/0003");
    const std::string invoiceAsStored = stored(refNo);
    auto* invoice = openFromList<ServiceRecordController>("actionReceivables", refNo);
    ASSERT_TRUE(invoice);
    tabTo(invoice, "vouAmt");
    QWidget* amount = QApplication::focusWidget();
    type(QStringLiteral("999"));
    press(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messageLine(invoice).isEmpty(); }, 3000))
        << "Ctrl+S said nothing";
    EXPECT_EQ(messageLine(invoice), QStringLiteral("Voucher Amount is not equal to total details amount."));
    EXPECT_EQ(beeps.count(), 2);
    ASSERT_TRUE(WindowRegistry::windows().contains(invoice));
    EXPECT_TRUE(hasTheKeyboard(invoice->window())) << "active: " << activeTitle();
    EXPECT_EQ(QApplication::focusWidget(), amount);
    EXPECT_EQ(static_cast<QLineEdit*>(amount)->text(), QStringLiteral("999.00"));
    EXPECT_EQ(stored(refNo), invoiceAsStored);
    letGo(invoice);
}

// Quit with the chart, two journal lists and a changed voucher open asks
// about the voucher before it closes anything; Cancel leaves every window
// open as it was, the voucher with the keyboard where it was.
TEST_F(UnsavedEdits, QuitAsksBeforeItClosesAnyWindowAndCancelLeavesThemAll)
{
    ASSERT_TRUE(chosen("actionChartOfAccounts"));
    ASSERT_TRUE(chosen("actionPayments"));
    VoucherRecordController* capital = openFromList("actionGeneralVouchers", QStringLiteral("G2403/0001"));
    ASSERT_TRUE(capital);
    tabTo(capital, "vouDescription");
    QWidget* description = QApplication::focusWidget();
    press(QStringLiteral("End"));
    type(QStringLiteral(" EDITED"));
    const QList<WindowController*> open = WindowRegistry::windows();
    ASSERT_EQ(open.size(), 5) << WindowRegistry::titles().join(", ").toStdString();

    QMessageBox* question = askedBy(QStringLiteral("ctrl+q"), capital);
    ASSERT_TRUE(question) << "Quit asked nothing";
    EXPECT_EQ(WindowRegistry::windows(), open) << "a window closed before the question was answered";
    press(QStringLiteral("Escape"));
    settle(100);
    EXPECT_EQ(WindowRegistry::windows(), open);
    for (WindowController* window : open)
        EXPECT_TRUE(window->window()->isVisible()) << window->title().toStdString();
    ASSERT_TRUE(hasTheKeyboard(capital->window())) << "active: " << activeTitle();
    EXPECT_EQ(QApplication::focusWidget(), description);
    EXPECT_EQ(static_cast<QLineEdit*>(description)->text(), QStringLiteral("Opening share capital EDITED"));
}

// Preferences shows what the book does not hold: the stored USD format with
// USX typed as its currency symbol, or a cost centre added with a
// description and no code, the keyboard still in the field or the cell.
// Ctrl+W, Quit and a switch of books (which asks every window before any
// closes) ask; Cancel leaves the window as it was, the keyboard where it was;
// Don't Save lets the typing go and the book holds what it held.
TEST_F(UnsavedEdits, PreferencesAsksAboutAFormatAndACostCentreNotStoredYet)
{
    ASSERT_EQ(storedSymbol(QStringLiteral("USD")), QStringLiteral("US$"));
    const QStringList costCentres = storedCostCentres();
    const auto showTab = [](Preferences* preferences, const char* pane) {
        QWidget* page = preferences->window()->findChild<QWidget*>(QLatin1String(pane));
        while (page && preferences->tabView()->indexOf(page) < 0)
            page = page->parentWidget();
        preferences->tabView()->setCurrentWidget(page);
        settle(50);
    };
    // Each edit types into Preferences and says what it shows once typed.
    const struct {
        const char* name;
        std::function<void(Preferences*)> typeIt;
        std::function<QString(Preferences*)> shown;
        // The control that has the keyboard once a question is cancelled.
        std::function<QWidget*(Preferences*)> keyboard;
        // Whether Save in the question can store it.
        bool storable;
    } edits[] = {
        {"a currency symbol",
         [&](Preferences* preferences) {
             showTab(preferences, "currencyFormatsTab");
             CurrencyTable* formats = preferences->currencyTable();
             QComboBox* stored = formats->subsetCurrenciesPopUpButton;
             stored->setCurrentIndex(stored->findText(QStringLiteral("USD")));
             emit stored->activated(stored->currentIndex());
             QLineEdit* symbol = formats->currencySymbol;
             ASSERT_EQ(symbol->text(), QStringLiteral("US$"));
             click(symbol, symbol->rect());
             ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == symbol; }, 3000));
             press(QStringLiteral("ctrl+a"));
             ASSERT_EQ(symbol->selectedText(), QStringLiteral("US$"));
             type(QStringLiteral("USX"));
         },
         [](Preferences* preferences) { return preferences->currencyTable()->currencySymbol->text(); },
         [](Preferences* preferences) -> QWidget* { return preferences->currencyTable()->currencySymbol; },
         true},
        {"a cost centre without a code",
         [&](Preferences* preferences) {
             showTab(preferences, "costCentresPane");
             SetupListController* list = preferences->setupListController();
             // Add starts editing the new row's code; Tab leaves it empty. The
             // click reaches the program through the X server, in its own time:
             // the new row is the last once it has come.
             const int rowsBefore = list->records().count();
             click(list->addButton, list->addButton->rect());
             const auto newCode = [&] { return QString::number(rowsBefore) + " code"; };
             ASSERT_TRUE(QTest::qWaitFor([&] { return editedCell(list->detailsListView) == newCode(); }, 3000))
                 << "Add did not start editing the code: " << editedCell(list->detailsListView).toStdString();
             press(QStringLiteral("Tab"));
             type(QStringLiteral("NoCode desc"));
         },
         // The description being edited, else the one in the new row, and
         // the cell the keyboard is on.
         [](Preferences* preferences) {
             SetupListController* list = preferences->setupListController();
             platform::TableView* table = list->detailsListView;
             const int row = list->records().count() - 1;
             auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             const QString text = !editedCell(table).isEmpty() && editor
                                      ? editor->text()
                                      : table->stringValue(QStringLiteral("description"), row);
             return text + " at " + QString::number(table->currentIndex().row()) + " " +
                    table->tableColumns()
                        .value(table->horizontalHeader()->visualIndex(table->currentIndex().column()))
                        .identifier;
         },
         [](Preferences* preferences) -> QWidget* {
             return preferences->setupListController()->detailsListView;
         },
         false},
    };
    const struct {
        const char* name;
        std::function<void()> closeIt;
    } closings[] = {
        {"Ctrl+W", [] { press(QStringLiteral("ctrl+w")); }},
        {"Ctrl+Q", [] { press(QStringLiteral("ctrl+q")); }},
        {"a switch of books", [this] { launcher_->closeAllWindows([](bool) {}); }},
    };
    for (const auto& edit : edits) {
        // A format saved by an earlier edit's Save is what the book holds.
        const QString symbol = storedSymbol(QStringLiteral("USD"));
        for (const auto& closing : closings) {
            SCOPED_TRACE(std::string(edit.name) + ", " + closing.name);
            auto* preferences = qobject_cast<Preferences*>(chosen("actionPreferences"));
            ASSERT_TRUE(preferences && hasTheKeyboard(preferences->window())) << "active: " << activeTitle();
            edit.typeIt(preferences);
            if (HasFatalFailure())
                return;
            const QString typed = edit.shown(preferences);
            const auto asked = [&] {
                closing.closeIt();
                QMessageBox* question = nullptr;
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return (question = alertOn(preferences->window())) != nullptr; }, 3000))
                    << "nothing was asked";
                return question && hasTheKeyboard(question) &&
                       question->text() == "Do you want to save the changes made?";
            };

            ASSERT_TRUE(asked());
            press(QStringLiteral("Escape"));
            ASSERT_TRUE(WindowRegistry::windows().contains(preferences));
            ASSERT_TRUE(hasTheKeyboard(preferences->window())) << "active: " << activeTitle();
            EXPECT_EQ(QApplication::focusWidget(), edit.keyboard(preferences));
            EXPECT_EQ(edit.shown(preferences), typed);

            ASSERT_TRUE(asked());
            dontSave();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !WindowRegistry::windows().contains(preferences); }, 3000));
            EXPECT_EQ(storedSymbol(QStringLiteral("USD")), symbol);
            EXPECT_EQ(storedCostCentres(), costCentres);
        }
        // Save, the question's third button: what can be stored is, and the
        // window closes; what cannot be is said, and the window stays.
        SCOPED_TRACE(std::string(edit.name) + ", Save");
        auto* preferences = qobject_cast<Preferences*>(chosen("actionPreferences"));
        ASSERT_TRUE(preferences && hasTheKeyboard(preferences->window())) << "active: " << activeTitle();
        edit.typeIt(preferences);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(askedBy(QStringLiteral("ctrl+w"), preferences));
        press(QStringLiteral("Tab"));
        press(QStringLiteral("Tab"));
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_TRUE(button && button->text() == QStringLiteral("Save"));
        platform::BeepRecorder beeps;
        press(QStringLiteral("space"));
        if (edit.storable) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !WindowRegistry::windows().contains(preferences); }, 3000));
            EXPECT_EQ(storedSymbol(QStringLiteral("USD")), QStringLiteral("USX"));
            continue;
        }
        settle(100);
        ASSERT_TRUE(WindowRegistry::windows().contains(preferences));
        EXPECT_EQ(
            preferences->setupListController()->message->text(),
            QStringLiteral("A cost centre added is stored once it has a code of its own: type its code."));
        EXPECT_GE(beeps.count(), 1);
        EXPECT_EQ(storedCostCentres(), costCentres);
        ASSERT_TRUE(askedBy(QStringLiteral("ctrl+w"), preferences));
        dontSave();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !WindowRegistry::windows().contains(preferences); }, 3000));
    }
}

// A new account typed into the chart's Create sheet is a change like any
// other: Quit, with the keyboard still in the sheet's code field, asks on the
// sheet before any window closes. Cancel leaves the sheet up with what was
// typed and the keyboard in the field, where typing goes on; Don't Save lets
// it go, and the book holds no such account.
TEST_F(UnsavedEdits, QuitAsksAboutANewAccountTypedIntoTheChartsSheet)
{
    WindowController* chart = chosen("actionChartOfAccounts");
    ASSERT_TRUE(chart);
    ASSERT_TRUE(hasTheKeyboard(chart->window())) << "active: " << activeTitle();
    press(QStringLiteral("ctrl+n"));
    QWidget* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = platform::Sheet::attachedSheet(chart->window())) != nullptr; }, 3000));
    ASSERT_TRUE(hasTheKeyboard(sheet)) << "active: " << activeTitle();
    auto* code = sheet->findChild<QLineEdit*>(QStringLiteral("acctCode"));
    ASSERT_EQ(QApplication::focusWidget(), code);
    type(QStringLiteral("1999"));
    const QList<WindowController*> open = WindowRegistry::windows();

    QMessageBox* question = askedBy(QStringLiteral("ctrl+q"), sheet);
    ASSERT_TRUE(question) << "Quit asked nothing";
    EXPECT_EQ(question->text(), QStringLiteral("Do you want to save the changes made?"));
    EXPECT_EQ(WindowRegistry::windows(), open) << "a window closed before the question was answered";
    press(QStringLiteral("Escape"));
    settle(100);
    EXPECT_EQ(WindowRegistry::windows(), open);
    ASSERT_EQ(platform::Sheet::attachedSheet(chart->window()), sheet);
    ASSERT_TRUE(hasTheKeyboard(sheet)) << "active: " << activeTitle();
    EXPECT_EQ(QApplication::focusWidget(), code);
    type(QStringLiteral("9"));
    EXPECT_EQ(code->text(), QStringLiteral("19999"));

    ASSERT_TRUE(askedBy(QStringLiteral("ctrl+q"), sheet));
    dontSave();
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowRegistry::windows().isEmpty(); }, 3000))
        << WindowRegistry::titles().join(", ").toStdString();
    EXPECT_EQ(OpenBook::dataModeller()
                  ->lookup(QStringLiteral("SELECT COUNT(*) FROM act_accounts WHERE `acctCode` LIKE '1999%'"))
                  ->recordAt(0)
                  .valueAtIndex(0)
                  .toInteger(),
              0);
}

} // namespace
