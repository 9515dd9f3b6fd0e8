// An amount typed or pasted into a voucher editor is never turned into
// another one: what an amount cell or field refuses stays as typed and the
// message line says why, with a beep; a pasted amount with a currency mark,
// grouping or blanks is read as the amount it shows. What is saved is what
// the window shows. Worked with real keys, the clipboard and Ctrl+V.

#include "VoucherWindow.h"

#include "platform/ui/UserActions.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPointer>
#include <QWindow>

using quor::test::TestBook;

namespace {

const char* const onlyAnAmount = "Only an amount can be typed here.";
const char* const twoDigits = "An amount can have at most 2 digits after the decimal separator.";
const char* const tooLarge = "An amount must be less than 10,000,000,000,000.";

enum class Entry { Typed, Pasted };

// One entry and what the window and the book then hold: the text shown
// (in the editor still open, or in the field), the message line, the beeps
// until the edit is ended, and the amount saved by Ctrl+S (none: nothing
// saved, the window still open with the text and the reason).
struct Case {
    Entry entry;
    const char* input;
    const char* shown;
    const char* message;
    int beeps;
    const char* saved;
};

class TypedAmounts : public VoucherWindow {
protected:
    static void keys(VoucherRecordController* editor, Entry entry, const char* input)
    {
        QWindow* window = editor->window()->windowHandle();
        if (entry == Entry::Pasted) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(input));
            QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        } else {
            for (const char* character = input; *character; ++character)
                QTest::keyClick(window, *character);
        }
        settle();
    }

    static void pressKey(VoucherRecordController* editor, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(editor->window()->windowHandle(), key, modifiers);
        settle();
    }

    // Ctrl+S, and the click it makes on Save once the button has shown it.
    static void save(VoucherRecordController* editor)
    {
        ASSERT_TRUE(enabled(editor, "btnSave"));
        pressKey(editor, Qt::Key_S, Qt::ControlModifier);
        const QPointer<QPushButton> button = control<QPushButton>(editor, "btnSave");
        EXPECT_TRUE(QTest::qWaitFor([button] { return !button || !button->isDown(); }));
        settle();
    }

    // A new general voucher of two lines: 5000 with a debit of 5.00, 4000
    // with a credit of `credit`; the day typed.
    VoucherRecordController* openTwoLines(const char* credit)
    {
        VoucherRecordController* editor = openNew();
        typeInto(editor, "vouTransDay", QStringLiteral("15"));
        addLine(editor, QStringLiteral("5000"), QStringLiteral("Expenses"), QStringLiteral("5"),
                QStringLiteral("0"));
        addLine(editor, QStringLiteral("4000"), QStringLiteral("Sales"), QStringLiteral("0"),
                QString::fromLatin1(credit));
        editor->window()->activateWindow();
        QApplication::setActiveWindow(editor->window());
        settle();
        return editor;
    }

    // A new cash receipt into 1200 of 5.00, with one amount line on 4000 of
    // `amount`; the day typed.
    VoucherRecordController* openReceipt(const char* amount)
    {
        VoucherRecordController* editor = openNewOfJournal("CR");
        typeInto(editor, "vouTransDay", QStringLiteral("15"));
        auto* accounts = control<QComboBox>(editor, "vouCheckAcctTitle");
        accounts->setCurrentIndex(accounts->findData(QStringLiteral("1200")));
        typeInto(editor, "vouAmount", QStringLiteral("5"));
        VoucherDetailsController* lines = editor->voucherDetailsController();
        lines->addDetail();
        table(editor)->selectRowIndexes({0}, false);
        lines->handleDoubleClickAcctDataSource(Record{{"acctCode", "4000"}, {"acctTitle", "Sales"}});
        editCell(editor, 0, QStringLiteral("vouAmount"), QString::fromLatin1(amount));
        QApplication::setActiveWindow(editor->window());
        settle();
        return editor;
    }

    // The first line's debit double-clicked: its editor opens, its text
    // selected.
    static void openFirstDebit(VoucherRecordController* editor)
    {
        platform::TableView* lines = table(editor);
        const QList<platform::TableColumn> columns = lines->tableColumns();
        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].identifier == QStringLiteral("vouDebit"))
                useractions::doubleClickCell(lines, lines->horizontalHeader()->visualIndex(column), 0);
    }

    // The text of the cell editor still open, else the first debit as shown.
    static QString firstDebitShown(VoucherRecordController* editor)
    {
        auto* open = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (open && open->parentWidget() == table(editor)->viewport())
            return open->text();
        return table(editor)->stringValue(QStringLiteral("vouDebit"), 0);
    }

    static bool cellEditorOpen(VoucherRecordController* editor)
    {
        return table(editor)->viewport()->findChild<QLineEdit*>() != nullptr;
    }
};

// 1e5 is not 15, nor 0.005 0.00, nor the twenty digits their first thirteen:
// they stay in the cell with the reason, and Ctrl+S saves nothing. A refused
// paste leaves the cell as it was; an accepted one shows and saves its amount.
TEST_P(TypedAmounts, AnAmountCellKeepsWhatItRefusesAndSavesOnlyWhatItShows)
{
    const Case cases[] = {
        {Entry::Typed, "1e5", "1e5", onlyAnAmount, 2, nullptr},
        {Entry::Typed, "0.005", "0.005", twoDigits, 2, nullptr},
        {Entry::Typed, "12345678901234567890.12", "12345678901234567890.12", tooLarge, 2, nullptr},
        {Entry::Pasted, "1e5", "5.00", onlyAnAmount, 1, "5"},
        {Entry::Pasted, "0.005", "5.00", twoDigits, 1, "5"},
        {Entry::Pasted, "12345678901234567890.12", "5.00", tooLarge, 1, "5"},
        {Entry::Pasted, "$1,000.00", "1,000.00", "", 0, "1000"},
        {Entry::Pasted, " 250.50 ", "250.50", "", 0, "250.5"},
        {Entry::Typed, "1,000.00", "1,000.00", "", 0, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry == Entry::Typed ? "typed " : "pasted ") + c.input);
        VoucherRecordController* editor = openTwoLines(c.saved ? c.saved : "5");
        const Value key = editor->rootObject().objectForKey("vouKey");
        openFirstDebit(editor);
        platform::BeepRecorder beeps;
        keys(editor, c.entry, c.input);
        pressKey(editor, Qt::Key_Return);
        EXPECT_EQ(firstDebitShown(editor), QString::fromUtf8(c.shown));
        EXPECT_EQ(cellEditorOpen(editor), !c.saved);
        EXPECT_EQ(message(editor), QString::fromLatin1(c.message));
        EXPECT_EQ(beeps.count(), c.beeps);

        save(editor);
        if (c.saved) {
            EXPECT_FALSE(isOpen(editor)) << message(editor).toStdString();
            EXPECT_EQ(storedLines(key), QStringList({QStringLiteral("0:5000:%1:0").arg(c.saved),
                                                     QStringLiteral("1:4000:0:%1").arg(c.saved)}));
            continue;
        }
        EXPECT_FALSE(storedVoucher(key));
        ASSERT_TRUE(isOpen(editor));
        EXPECT_EQ(firstDebitShown(editor), QString::fromUtf8(c.shown));
        EXPECT_EQ(message(editor), QString::fromLatin1(c.message));
        delete editor;
        settle();
    }
}

// The exchange-rate field (1e-12 is not 112) and a cash receipt's amount:
// Tab does not leave a refused text; Ctrl+S saves nothing while it is shown.
TEST_P(TypedAmounts, AnAmountFieldKeepsWhatItRefusesAndSavesOnlyWhatItShows)
{
    book_->addAccount("1200", "Bank", "Chart of Accounts", "Assets", "Debit", "Detail",
                      Record{{"acctRole", "CheckingAcct"}});
    const char* const sixDigits = "An amount can have at most 6 digits after the decimal separator.";
    const struct {
        const char* field;
        const char* savedAs;
        Case entered;
    } cases[] = {
        {"vouExchangeRate", "vouExchangeRate", {Entry::Typed, "1e-12", "1e-12", onlyAnAmount, 2, nullptr}},
        {"vouExchangeRate",
         "vouExchangeRate",
         {Entry::Typed, "1.0000005", "1.0000005", sixDigits, 2, nullptr}},
        {"vouExchangeRate", "vouExchangeRate", {Entry::Pasted, "1e-12", "1.00", onlyAnAmount, 1, "1"}},
        {"vouExchangeRate", "vouExchangeRate", {Entry::Pasted, " 1.25 ", "1.25", "", 0, "1.25"}},
        {"vouExchangeRate", "vouExchangeRate", {Entry::Typed, "1.005", "1.005", "", 0, "1.005"}},
        {"vouAmount", "vouPaidAmtIn", {Entry::Typed, "1e5", "1e5", onlyAnAmount, 2, nullptr}},
        {"vouAmount", "vouPaidAmtIn", {Entry::Typed, "0.005", "0.005", twoDigits, 2, nullptr}},
        {"vouAmount", "vouPaidAmtIn", {Entry::Pasted, "12345678901234567890.12", "5", tooLarge, 1, "5"}},
        {"vouAmount", "vouPaidAmtIn", {Entry::Pasted, "$1,000.00", "1,000.00", "", 0, "1000"}},
    };
    for (const auto& [field, savedAs, c] : cases) {
        SCOPED_TRACE(std::string(field) + (c.entry == Entry::Typed ? " typed " : " pasted ") + c.input);
        const bool cash = savedAs != std::string("vouExchangeRate");
        VoucherRecordController* editor = cash ? openReceipt(c.saved ? c.saved : "5") : openTwoLines("5");
        const Value key = editor->rootObject().objectForKey("vouKey");
        QLineEdit* typed = control(editor, field);
        useractions::click(typed);
        typed->selectAll();
        platform::BeepRecorder beeps;
        keys(editor, c.entry, c.input);
        pressKey(editor, Qt::Key_Tab);
        EXPECT_EQ(typed->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(typed->hasFocus(), !c.saved);
        EXPECT_EQ(message(editor), QString::fromLatin1(c.message));
        EXPECT_EQ(beeps.count(), c.beeps);

        save(editor);
        if (c.saved) {
            EXPECT_FALSE(isOpen(editor)) << message(editor).toStdString();
            const std::optional<Record> stored = storedVoucher(key);
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->objectForKey(QString::fromLatin1(savedAs)).toDecimal().toString(), c.saved);
            continue;
        }
        EXPECT_FALSE(storedVoucher(key));
        ASSERT_TRUE(isOpen(editor));
        EXPECT_EQ(typed->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(message(editor), QString::fromLatin1(c.message));
        delete editor;
        settle();
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, TypedAmounts, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
