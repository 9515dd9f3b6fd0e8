/*
 * Drives an AmountEditor through typing, pasting, key presses, its context menu and its setters,
 * and checks the text it shows, the Decimal it reads back, the beeps a BeepRecorder counts and the
 * refusal reason it reports or signals. Most tests start from accountingFormatter and may change
 * that formatter's format, locale or fraction digits before giving it to the editor. Table-driven
 * tests build a fresh editor for each case, so no text, refusal or beep carries over between
 * cases. The exceptions are the two read-back tests, which reuse one editor and replace its text
 * or amount each time.
 */
#include "UserActions.h"

#include "platform/ui/AmountEditor.h"
#include "platform/ui/Beep.h"
#include "support/TextRoom.h"

#include <QHBoxLayout>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

// The accounting format: two decimals, negatives in parentheses.
std::shared_ptr<NumberFormatter> accountingFormatter()
{
    // A shared pointer lets a test keep changing the formatter after this returns, through
    // setFormat, setLocale or the fraction-digit setters, before building the editor.
    auto formatter = std::make_shared<NumberFormatter>();
    formatter->setLocale(QStringLiteral("en_US"));
    // The part before the semicolon writes positives and the part after it writes negatives, so
    // -1234.5 shows as (1,234.50), as the read-back test checks.
    formatter->setFormat(QStringLiteral("#,##0.00;(#,##0.00)"));
    return formatter;
}

// One row of the typing table: the keys typed, the text expected afterwards, the beeps expected,
// and the refusal expected, where an empty refusal means every key was taken.
struct Typing {
    const char* typed;
    const char* shown;
    int beeps;
    const char* refusal;
};

// Each keystroke is judged: what can still become an amount is taken; what
// cannot is refused with a beep and the reason, and stays as typed, so that
// no amount is made of the keys taken alone (1e5 is not 15).
TEST(AmountEditor, KeepsRefusedTypingAsTypedWithABeepAndTheReason)
{
    // A leading or trailing minus is taken and rewritten as (7), but mixing it with a parenthesis,
    // as in (7-, is refused. The limit counts value and not characters: 9999999999999.99 has 13
    // integer digits and passes, 0000000000000012 is only 12 and passes, while 12345678901234 has
    // 14 digits and is refused against 10,000,000,000,000. A third decimal is refused with its own
    // reason, apart from the generic one.
    const Typing cases[] = {
        {"1,234.5", "1,234.5", 0, ""},
        {"12.", "12.", 0, ""},
        {"(", "(", 0, ""},
        {"(12.50)", "(12.50)", 0, ""},
        {"-7", "(7)", 0, ""},
        {"7-", "(7)", 0, ""},
        {"(7-", "(7-", 1, "Only an amount can be typed here."},
        {"9999999999999.99", "9999999999999.99", 0, ""},
        {"0000000000000012", "0000000000000012", 0, ""},
        {"12a", "12a", 1, "Only an amount can be typed here."},
        {"1..2", "1..2", 1, "Only an amount can be typed here."},
        {")", ")", 1, "Only an amount can be typed here."},
        {"12)", "12)", 1, "Only an amount can be typed here."},
        {"1e5", "1e5", 1, "Only an amount can be typed here."},
        {"1e-5", "1e-5", 1, "Only an amount can be typed here."},
        {"1.234", "1.234", 1, "An amount can have at most 2 digits after the decimal separator."},
        {"0.005", "0.005", 1, "An amount can have at most 2 digits after the decimal separator."},
        {"12345678901234", "12345678901234", 1, "An amount must be less than 10,000,000,000,000."},
        {"12345678901234567890.12", "12345678901234567890.12", 1,
         "An amount must be less than 10,000,000,000,000."},
    };
    for (const Typing& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh editor and recorder per case keep one case's beeps and refusal out of the next.
        AmountEditor editor(accountingFormatter());
        show(&editor);
        BeepRecorder beeps;
        type(&editor, QString::fromLatin1(c.typed));
        EXPECT_EQ(editor.text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(beeps.count(), c.beeps);
        EXPECT_EQ(editor.refusal(), QString::fromLatin1(c.refusal));
        // A refused case must also yield no amount, so no Decimal is built from the keys that were
        // taken on their own.
        if (*c.refusal) {
            EXPECT_FALSE(editor.amount());
        }
    }
}

// Return and Tab end the editing only with an amount: the keyboard stays in
// the field, which says why again; mended, the field lets it go.
TEST(AmountEditor, EndsEditingOnlyWithAnAmount)
{
    // Each text is kept by the editor but cannot be read as an amount. (12 can still become one,
    // so typing it may pass, yet leaving the field with it is refused with the generic reason.
    const struct {
        const char* typed;
        const char* reason;
    } cases[] = {
        {"1e5", "Only an amount can be typed here."},
        {"(12", "Only an amount can be typed here."},
        {"0.005", "An amount can have at most 2 digits after the decimal separator."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget window;
        // The editor and a second line edit share one window, so Tab has a next widget to move
        // focus to.
        auto* editor = new AmountEditor(accountingFormatter(), &window);
        auto* next = new QLineEdit(&window);
        show(&window);
        // hasFocus is true only for a widget in the active window, so the window is activated
        // before the editor takes focus.
        QApplication::setActiveWindow(&window);
        editor->setFocus();
        QStringList told;
        QObject::connect(editor, &AmountEditor::refused,
                         [&told](const QString& reason) { told.append(reason); });
        BeepRecorder beeps;
        type(editor, QString::fromLatin1(c.typed));
        // Beeps from typing differ by case, so the count is taken here and later checks add only
        // the beeps expected from Tab and Return.
        const int typingBeeps = beeps.count();
        press(editor, Qt::Key_Tab);
        press(editor, Qt::Key_Return);
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.typed));
        // One beep each for the refused Tab and the refused Return, with the text untouched by
        // either key.
        EXPECT_EQ(beeps.count(), typingBeeps + 2);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), QString::fromLatin1(c.reason));
        // Replacing the whole text with 5 makes a valid amount, and the refused signal then
        // carries an empty reason that clears the earlier one.
        editor->selectAll();
        type(editor, QStringLiteral("5"));
        EXPECT_EQ(told.last(), QString());
        press(editor, Qt::Key_Tab);
        EXPECT_TRUE(next->hasFocus());
        // Leaving with a valid amount adds no beep beyond the two from the refused keys.
        EXPECT_EQ(beeps.count(), typingBeeps + 2);
    }
}

// A paste is read as the amount it shows, or refused whole with the reason.
TEST(AmountEditor, APasteIsReadAsTheAmountItShowsOrRefusedWhole)
{
    // Each row fills the editor with before, selects it all and pastes, so a refused paste must
    // leave before as it was. Currency signs, a currency code, surrounding spaces and a no-break
    // space with a euro sign are dropped, and a leading minus becomes parentheses. Trailing words
    // make the whole paste refused.
    const struct {
        const char* before;
        const char* pasted;
        const char* shown;
        int beeps;
        const char* reason;
    } cases[] = {
        {"", "$1,000.00", "1,000.00", 0, ""},
        {"", " 250.50 ", "250.50", 0, ""},
        {"", "USD 12.00", "12.00", 0, ""},
        {"", "-12.50", "(12.50)", 0, ""},
        {"", "($1,000.00)", "(1,000.00)", 0, ""},
        {"", "7.5\u00a0\u20ac", "7.5", 0, ""},
        {"7.00", "1e5", "7.00", 1, "Only an amount can be typed here."},
        {"7.00", "0.005", "7.00", 1, "An amount can have at most 2 digits after the decimal separator."},
        {"7.00", "12345678901234567890.12", "7.00", 1, "An amount must be less than 10,000,000,000,000."},
        {"7.00", "$1,000.00 or so", "7.00", 1, "Only an amount can be typed here."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        AmountEditor editor(accountingFormatter());
        show(&editor);
        // With an empty before there is nothing to select, so the paste simply inserts.
        editor.setText(QString::fromUtf8(c.before));
        editor.selectAll();
        QStringList told;
        QObject::connect(&editor, &AmountEditor::refused,
                         [&told](const QString& reason) { told.append(reason); });
        // The clipboard is shared by all cases, so each case sets it just before pressing Ctrl+V.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        BeepRecorder beeps;
        press(&editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editor.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(beeps.count(), c.beeps);
        // A refused paste must signal exactly one reason and an accepted one none, so the paste is
        // judged once as a whole and not character by character.
        EXPECT_EQ(told, *c.reason ? QStringList{QString::fromLatin1(c.reason)} : QStringList());
    }
}

// Whole amounts read back without grouping or trailing zeros, and a parenthesised negative reads
// back with a minus. 12. reads as 12, so a trailing separator alone still makes a whole amount,
// while an unclosed parenthesis, a lone minus or an empty field give no amount.
TEST(AmountEditor, ReadsTheTextAsADecimalOnlyOnceItIsAWholeAmount)
{
    const struct {
        const char* text;
        // std::nullopt marks text that must give no amount; otherwise the string is the expected
        // toString of the Decimal.
        std::optional<const char*> amount;
    } cases[] = {
        {"1,234.50", "1234.5"}, {"(12.50)", "-12.5"}, {"12.", "12"},
        {"(12", std::nullopt},  {"-", std::nullopt},  {"", std::nullopt},
    };
    AmountEditor editor(accountingFormatter());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        editor.setText(QString::fromLatin1(c.text));
        const std::optional<Decimal> amount = editor.amount();
        ASSERT_EQ(amount.has_value(), c.amount.has_value());
        if (amount)
            EXPECT_EQ(amount->toString(), QString::fromLatin1(*c.amount));
    }
    // setAmount writes through the formatter, so -1234.5 gains grouping, two decimals and
    // parentheses.
    editor.setAmount(Decimal::fromString(u"-1234.5"));
    EXPECT_EQ(editor.text(), "(1,234.50)");
}

// The context menu's Paste reads the clipboard as Ctrl+V does.
TEST(AmountEditor, TheContextMenusPasteReadsTheAmountAsCtrlVDoes)
{
    AmountEditor editor(accountingFormatter());
    show(&editor);
    QGuiApplication::clipboard()->setText(QStringLiteral("$1,000.00"));
    // The line edit's own context menu is opened by sending the event, and settle lets it become
    // the active popup before it is searched.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), editor.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&editor, &event);
    settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAction* paste = nullptr;
    // The item is matched on the translated text QLineEdit uses for Paste; startsWith tolerates
    // anything the menu appends after that text.
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            paste = action;
    ASSERT_TRUE(paste);
    paste->trigger();
    // The menu is closed, and settle processes pending events before the text is read.
    menu->close();
    settle();
    EXPECT_EQ(editor.text(), "1,000.00");
}

// Negatives are typed in the format's own form.
TEST(AmountEditor, TakesTheMinusSignOfAFormatThatWritesNegativesWithIt)
{
    // A format with no negative part writes negatives with a minus, so -7.25 is taken as typed and
    // a parenthesis is refused.
    auto formatter = accountingFormatter();
    formatter->setFormat(QStringLiteral("#,##0.00"));
    AmountEditor editor(formatter);
    show(&editor);
    BeepRecorder beeps;
    type(&editor, QStringLiteral("-7.25"));
    EXPECT_EQ(editor.text(), "-7.25");
    EXPECT_EQ(beeps.count(), 0);
    EXPECT_EQ(editor.amount().value_or(Decimal()).toString(), "-7.25");
    // clear empties the text but the recorder keeps counting, so the one beep expected next is the
    // only beep in the whole test.
    editor.clear();
    type(&editor, QStringLiteral("(7"));
    EXPECT_EQ(editor.text(), "(7");
    EXPECT_EQ(beeps.count(), 1);
}

// The minus sign makes the amount negative in the format's own form, the
// cursor staying among the digits, whichever format and wherever typed.
TEST(AmountEditor, TheMinusSignWritesTheAmountNegativeAsItsFormatDoes)
{
    // cursor is the position set before typing. A minus typed after 1, in 1,250.5 wraps the whole
    // figure in parentheses. -.75 typed after 12 gives (12.75), with the digits going inside the
    // closing parenthesis. A trailing-minus format puts the sign after 8, and a currency format
    // keeps the symbol inside the parentheses.
    const struct {
        const char* format;
        const char* before;
        int cursor;
        const char* typed;
        const char* shown;
        const char* amount;
    } cases[] = {
        {"#,##0.00;(#,##0.00)", "", 0, "-250", "(250)", "-250"},
        {"#,##0.00;(#,##0.00)", "1,250.5", 3, "-", "(1,250.5)", "-1250.5"},
        {"#,##0.00;(#,##0.00)", "12", 2, "-.75", "(12.75)", "-12.75"},
        {"#,##0.00;-#,##0.00", "", 0, "-8", "-8", "-8"},
        {"#,##0.00;-#,##0.00", "8", 1, "-", "-8", "-8"},
        {"#,##0.00;#,##0.00-", "8", 1, "-", "8-", "-8"},
        {"¤#,##0.00;(¤#,##0.00)", "$9", 2, "-", "($9)", "-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.before + " " + c.typed);
        auto formatter = accountingFormatter();
        formatter->setFormat(QString::fromUtf8(c.format));
        AmountEditor editor(formatter);
        show(&editor);
        editor.setText(QString::fromUtf8(c.before));
        editor.setCursorPosition(c.cursor);
        BeepRecorder beeps;
        type(&editor, QString::fromLatin1(c.typed));
        EXPECT_EQ(editor.text(), QString::fromUtf8(c.shown));
        // value_or avoids dereferencing an empty optional when no amount can be read.
        EXPECT_EQ(editor.amount().value_or(Decimal::notANumber()).toString(), QString::fromLatin1(c.amount));
        EXPECT_EQ(beeps.count(), 0);
    }
}

// The number pad's decimal key types the format's separator, whichever the
// keyboard layout gives it; the keyboard's own comma stays a grouping mark.
TEST(AmountEditor, TheNumberPadsDecimalKeyTypesTheFormatsSeparator)
{
    // keyText is the text the keypad key delivers, which depends on the layout. With
    // KeypadModifier the editor types the locale's separator whatever that text is, so en_US gets
    // 12.5 from either key and de_DE gets 12,5.
    const struct {
        const char* format;
        const char* locale;
        const char* keyText;
        const char* shown;
    } cases[] = {
        {"#,##0.00", "en_US", ",", "12.5"},
        {"#,##0.00", "en_US", ".", "12.5"},
        {"#,##0.00", "de_DE", ".", "12,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.keyText);
        auto formatter = accountingFormatter();
        formatter->setLocale(QString::fromLatin1(c.locale));
        formatter->setFormat(QString::fromLatin1(c.format));
        AmountEditor editor(formatter);
        show(&editor);
        type(&editor, QStringLiteral("12"));
        const Qt::Key key = *c.keyText == ',' ? Qt::Key_Comma : Qt::Key_Period;
        // Sent directly rather than through type, so the keypad modifier and the layout's text can
        // both be set.
        QTest::sendKeyEvent(QTest::Click, &editor, key, QString::fromLatin1(c.keyText), Qt::KeypadModifier);
        type(&editor, QStringLiteral("5"));
        EXPECT_EQ(editor.text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(editor.amount().value_or(Decimal::notANumber()).toString(), "12.5");
    }
    // Typed on the main keyboard, a comma in en_US is a grouping mark, so 1,250 reads as 1250.
    AmountEditor editor(accountingFormatter());
    show(&editor);
    type(&editor, QStringLiteral("1,250"));
    EXPECT_EQ(editor.amount().value_or(Decimal::notANumber()).toString(), "1250");
}

// A format without decimals takes no decimal separator at all.
TEST(AmountEditor, AFormatWithoutDecimalsRefusesTheSeparator)
{
    auto formatter = accountingFormatter();
    // With no fraction digits the separator itself is refused, with its own reason instead of the
    // at-most-2-digits one.
    formatter->setMaximumFractionDigits(0);
    AmountEditor editor(formatter);
    show(&editor);
    BeepRecorder beeps;
    type(&editor, QStringLiteral("15.5"));
    EXPECT_EQ(editor.text(), "15.5");
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(editor.refusal(), "Amounts here have no decimal places.");
}

// What the formatter writes is read back, whatever typing it would meet:
// the separator a format without decimals always shows, a zero symbol.
TEST(AmountEditor, ReadsBackWhatItsFormatterWrites)
{
    // The formatter is set to write text that typing rules alone would reject: 10 shows as 10.
    // with a separator despite having no decimals, and zero shows as nil. Both must read back to
    // their amounts with no refusal.
    auto formatter = accountingFormatter();
    formatter->setMaximumFractionDigits(0);
    formatter->setMinimumFractionDigits(0);
    formatter->setAlwaysShowsDecimalSeparator(true);
    formatter->setZeroSymbol(QStringLiteral("nil"));
    AmountEditor editor(formatter);
    BeepRecorder beeps;
    for (const char* amount : {"10", "0"}) {
        SCOPED_TRACE(amount);
        editor.setAmount(Decimal::fromString(QString::fromLatin1(amount)));
        editor.reformat();
        EXPECT_EQ(editor.text(), *amount == '0' ? "nil" : "10.");
        EXPECT_EQ(editor.amount().value_or(Decimal::notANumber()).toString(), amount);
        EXPECT_EQ(editor.refusal(), "");
    }
    // No beep is expected across both values, so setting the amount and reformatting never counts
    // as refused typing.
    EXPECT_EQ(beeps.count(), 0);
}

// A read-only total shows its figure whole, past the width it was designed
// with when need be, and goes back to that width once the figure fits it.
TEST(AmountEditor, AReadOnlyFieldShowsItsFigureWhole)
{
    // A stretching line edit takes the spare width, so the total gets no more than its maximum
    // width of 110. The first figure is wider than that, so the editor must exceed it, and its -1
    // skips the width check. The second figure fits, so the maximum width must be 110 again.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window), 1);
    auto* total = new AmountEditor(accountingFormatter(), &window);
    total->setFrame(false);
    total->setReadOnly(true);
    total->setMaximumWidth(110);
    layout->addWidget(total);
    window.resize(400, 40);
    show(&window);
    const struct {
        const char* amount;
        const char* shown;
        int maximumWidth;
    } cases[] = {
        {"-9999999999999.99", "(9,999,999,999,999.99)", -1},
        {"12.5", "12.50", 110},
    };
    for (const auto& given : cases) {
        total->setAmount(Decimal::fromString(QString::fromLatin1(given.amount)));
        settle();
        EXPECT_EQ(total->text(), QLatin1String(given.shown));
        // The room textRoom reports must cover the figure's rendered width in the field's font, so
        // no digit is clipped.
        EXPECT_GE(quor::test::textRoom(total), total->fontMetrics().horizontalAdvance(total->text()))
            << given.amount;
        if (given.maximumWidth > 0)
            EXPECT_EQ(total->maximumWidth(), given.maximumWidth) << given.amount;
    }
}

} // namespace
