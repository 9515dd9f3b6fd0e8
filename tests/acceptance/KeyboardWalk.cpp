#include "KeyboardWalk.h"

#include "RunningApplication.h"
#include "RunningWindows.h"

#include "accounts/DebtorsCreditorsDataSource.h"
#include "datakit/RVDataModeller.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"
#include "vouchers/JournalListController.h"
#include "vouchers/ServiceRecordController.h"
#include "vouchers/VoucherDetailsController.h"
#include "vouchers/VoucherRecordController.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using platform::WindowController;
using platform::WindowRegistry;

void WindowSystemKeyboard::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* active = QApplication::activeWindow();
    ASSERT_TRUE(active) << "no window has the keyboard";
    QTest::keyClick(active->windowHandle(), key, modifiers);
    settle(30);
}

void WindowSystemKeyboard::type(const QString& text)
{
    for (const QChar character : text) {
        QWidget* active = QApplication::activeWindow();
        ASSERT_TRUE(active) << "no window has the keyboard";
        QTest::keyClick(active->windowHandle(), character.toLatin1());
        settle(20);
    }
}

namespace {

// The identifier of the line cell being edited; empty when none is.
QString editedCell(platform::TableView* lines)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->parentWidget() != lines->viewport())
        return QString();
    return lines->tableColumns()
        .value(lines->horizontalHeader()->visualIndex(lines->currentIndex().column()))
        .identifier;
}

QString selectedCode(platform::OutlineView* list)
{
    const int row = list->selectedRow();
    return row < 0 ? QString() : list->stringValue(QStringLiteral("acctCode"), row);
}

// The chart-of-accounts picker of an editor's lines.
platform::OutlineView* linesPicker(VoucherRecordController* editor)
{
    QWidget* picker = editor->voucherDetailsController()->accountsView();
    return picker ? picker->findChild<platform::OutlineView*>() : nullptr;
}

std::optional<Record> storedByDescription(RVDataModeller& book, const QString& description)
{
    const Array rows = book.lookup(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouDescription` = %1")
                                       .arg(RVDataModeller::quotedStringForObject(description, book.databaseType())))
                           .value_or(Array());
    return rows.count() == 1 ? std::optional<Record>(rows.recordAt(0)) : std::nullopt;
}

// A menu item chosen: its window comes forward with the keyboard.
template <typename Controller> Controller* forwardWithTheKeyboard(const char* menuItem)
{
    auto* window = chosen<Controller>(menuItem);
    EXPECT_TRUE(window && QTest::qWaitFor([window] { return QApplication::activeWindow() == window->window(); }))
        << menuItem << " gave no window the keyboard";
    return window;
}

// What a user does with the keys alone.
class Walk {
public:
    explicit Walk(Keyboard& keyboard) : keys_(keyboard) {}

    // Tab (Shift+Tab) until the control has the keyboard, as a user finds it.
    void tabTo(WindowController* window, const char* name, bool backward = false)
    {
        QWidget* target = window->window()->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(target) << name;
        for (int presses = 0; presses < 40 && QApplication::focusWidget() != target; ++presses)
            keys_.press(backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), target) << "Tab never reached " << name;
    }

    // Tab through the line's cells until the column's cell is being edited.
    void tabToCell(VoucherRecordController* editor, const QString& identifier)
    {
        auto* lines = control<platform::TableView>(editor, "detailsTableView");
        for (int presses = 0; presses < 10 && editedCell(lines) != identifier; ++presses)
            keys_.press(Qt::Key_Tab);
        ASSERT_EQ(editedCell(lines), identifier) << "Tab never reached the cell";
    }

    // In a picker up with the keyboard on its search text (or on the field
    // it follows): the text typed; once the list shows what was typed, Down
    // until the code's row is picked, unless it is the only row; Return
    // chooses.
    void pick(platform::OutlineView* list, const QString& typed, const QString& code)
    {
        ASSERT_TRUE(list && list->isVisible());
        keys_.type(typed);
        settle(platform::SearchField::typingPause + 200);
        ASSERT_GE(rowShowing(list, QStringLiteral("acctCode"), code), 0) << code.toStdString() << " not listed";
        for (int presses = 0;
             list->numberOfRows() > 1 && selectedCode(list) != code && presses <= list->numberOfRows(); ++presses)
            keys_.press(Qt::Key_Down);
        keys_.press(Qt::Key_Return);
        settle(50);
    }

    // A new line typed from Add Line, which has the keyboard: Space adds the
    // line and opens its account's picker; the account is picked; then Tab
    // goes cell by cell to each amount typed; Return ends the last edit.
    void typeLine(VoucherRecordController* editor, const QString& code,
                  const QList<std::pair<QString, QString>>& amounts)
    {
        ASSERT_EQ(QApplication::focusWidget(), control<QPushButton>(editor, "btnAddDetail"));
        keys_.press(Qt::Key_Space);
        ASSERT_TRUE(editor->voucherDetailsController()->customPopover()) << "Add Line opened no picker";
        pick(linesPicker(editor), code, code);
        ASSERT_FALSE(editor->voucherDetailsController()->customPopover());
        for (const auto& [identifier, amount] : amounts) {
            tabToCell(editor, identifier);
            keys_.type(amount);
        }
        keys_.press(Qt::Key_Return);
    }

    // From the list that has the keyboard: Ctrl+N opens a new voucher of its
    // journal, which gets the keyboard; its day and description are typed.
    template <typename Editor> Editor* newVoucher(const QString& day, const QString& description)
    {
        const QList<WindowController*> before = WindowRegistry::windows();
        keys_.press(Qt::Key_N, Qt::ControlModifier);
        settle();
        auto* editor = openedSince<Editor>(before);
        EXPECT_TRUE(editor && QTest::qWaitFor([editor] { return QApplication::activeWindow() == editor->window(); }))
            << "Ctrl+N opened no editor with the keyboard";
        if (!editor)
            return nullptr;
        tabTo(editor, "vouTransDay", true);
        keys_.type(day);
        tabTo(editor, "vouDescription");
        keys_.type(description);
        return editor;
    }

    // From the journal list that has the keyboard: Tab into its list, Down
    // to the voucher's row, Return opens it with the keyboard.
    VoucherRecordController* openFromList(JournalListController* list, const QString& refNo)
    {
        tabTo(list, "tableListView");
        for (int presses = 0; presses < 50 && list->tableListView->stringValue(QStringLiteral("vouRefNo"),
                                                                                list->tableListView->selectedRow()) != refNo;
             ++presses)
            keys_.press(Qt::Key_Down);
        const QList<WindowController*> before = WindowRegistry::windows();
        keys_.press(Qt::Key_Return);
        settle();
        auto* editor = openedSince<VoucherRecordController>(before);
        EXPECT_TRUE(editor && QTest::qWaitFor([editor] { return QApplication::activeWindow() == editor->window(); }))
            << "Return opened no editor of " << refNo.toStdString() << " with the keyboard";
        return editor;
    }

    // Tab alone from where the keyboard is through the header and every
    // line to Add Line: no picker ever comes up on the way.
    void tabThroughTheLines(VoucherRecordController* editor)
    {
        QWidget* addLine = control<QPushButton>(editor, "btnAddDetail");
        for (int presses = 0; presses < 60 && QApplication::focusWidget() != addLine; ++presses) {
            keys_.press(Qt::Key_Tab);
            ASSERT_FALSE(editor->voucherDetailsController()->customPopover() || QApplication::activePopupWidget())
                << "a picker came up at Tab " << presses + 1;
        }
        ASSERT_EQ(QApplication::focusWidget(), addLine) << "Tab never reached Add Line";
    }

    // Ctrl+S in the editor that has the keyboard; true once its window closed.
    bool save(VoucherRecordController* editor)
    {
        const QPointer<VoucherRecordController> saving = editor;
        EXPECT_TRUE(control<QPushButton>(editor, "btnSave")->isEnabled())
            << control<QLabel>(editor, "message")->text().toStdString();
        keys_.press(Qt::Key_S, Qt::ControlModifier);
        return QTest::qWaitFor([&] { return !saving || !WindowRegistry::windows().contains(saving.data()); });
    }

private:
    Keyboard& keys_;
};

} // namespace

void enterVouchersWithTheKeyboardAlone(Keyboard& keyboard, RVDataModeller& book)
{
    Walk walk(keyboard);
    ASSERT_TRUE(forwardWithTheKeyboard<JournalListController>("actionGeneralVouchers"));
    auto* typed = walk.newVoucher<VoucherRecordController>(QStringLiteral("23"), QStringLiteral("Typed without a mouse"));
    ASSERT_TRUE(typed);
    walk.tabTo(typed, "btnAddDetail");
    walk.typeLine(typed, QStringLiteral("1120"), {{QStringLiteral("vouDebit"), QStringLiteral("75")}});
    walk.tabTo(typed, "btnAddDetail");
    walk.typeLine(typed, QStringLiteral("3100"), {{QStringLiteral("vouCredit"), QStringLiteral("75")}});
    EXPECT_TRUE(walk.save(typed));
    const std::optional<Record> typedVoucher = storedByDescription(book, QStringLiteral("Typed without a mouse"));
    ASSERT_TRUE(typedVoucher);
    EXPECT_EQ(typedVoucher->objectForKey(QStringLiteral("vouTransDate")).date().toLocalTime().date(),
              QDate(2024, 3, 23));
    EXPECT_EQ(storedLinesOf(book, typedVoucher->objectForKey(QStringLiteral("vouKey"))),
              (QStringList{"1120 75 0", "3100 0 75"}));

    // Opened again from its list, it is tabbed through from the header to
    // Add Line, and closed unchanged: nothing asks to save it.
    auto* general = forwardWithTheKeyboard<JournalListController>("actionGeneralVouchers");
    ASSERT_TRUE(general);
    auto* stored = walk.openFromList(general, typedVoucher->text(QStringLiteral("vouRefNo")));
    ASSERT_TRUE(stored);
    walk.tabThroughTheLines(stored);
    const QPointer<VoucherRecordController> closing = stored;
    keyboard.press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !closing || !WindowRegistry::windows().contains(closing.data()); }))
        << "the voucher tabbed through did not close at once";
    EXPECT_EQ(storedLinesOf(book, typedVoucher->objectForKey(QStringLiteral("vouKey"))),
              (QStringList{"1120 75 0", "3100 0 75"}));

    auto* receivables = forwardWithTheKeyboard<JournalListController>("actionReceivables");
    ASSERT_TRUE(receivables);
    auto* invoice =
        walk.newVoucher<ServiceRecordController>(QStringLiteral("23"), QStringLiteral("Invoiced without a mouse"));
    ASSERT_TRUE(invoice);
    walk.tabTo(invoice, "vouArapCode");
    {
        // The picker comes up with the first key typed; Return chooses.
        keyboard.press(Qt::Key_1);
        ASSERT_TRUE(invoice->customPopover());
        walk.pick(invoice->debtorsCreditorsDataSource()->acctOutlineView, QStringLiteral("210"),
                  QStringLiteral("1210"));
        EXPECT_FALSE(invoice->customPopover());
        EXPECT_EQ(control(invoice, "vouArapCode")->text(), QStringLiteral("1210"));
        EXPECT_FALSE(control(invoice, "vouPayorPayee")->text().isEmpty());
    }
    walk.tabTo(invoice, "vouInvoiceNo");
    keyboard.type(QStringLiteral("INV-0323"));
    walk.tabTo(invoice, "vouAmt");
    keyboard.type(QStringLiteral("200"));
    walk.tabTo(invoice, "btnAddDetail");
    EXPECT_EQ(control(invoice, "vouAmount")->text(), QStringLiteral("214.00"));
    walk.typeLine(invoice, QStringLiteral("4100"), {{QStringLiteral("vouAmount"), QStringLiteral("200")}});
    walk.tabTo(invoice, "btnAddDetail");
    walk.typeLine(invoice, QStringLiteral("2200"), {{QStringLiteral("vouAmount"), QStringLiteral("14")}});
    EXPECT_TRUE(walk.save(invoice));
    const std::optional<Record> invoiceRow = storedByDescription(book, QStringLiteral("Invoiced without a mouse"));
    ASSERT_TRUE(invoiceRow);
    EXPECT_EQ(invoiceRow->objectForKey(QStringLiteral("vouArapCode")).toString(), QStringLiteral("1210"));
    EXPECT_EQ(invoiceRow->objectForKey(QStringLiteral("vouInvoiceNo")).toString(), QStringLiteral("INV-0323"));
    EXPECT_EQ(storedLinesOf(book, invoiceRow->objectForKey(QStringLiteral("vouKey"))),
              (QStringList{"1210 214 0", "4100 0 200", "2200 0 14"}));
    receivables->close();
    settle(50);
}
