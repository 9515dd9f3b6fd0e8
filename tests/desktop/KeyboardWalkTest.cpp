// The keyboard-only walk of the acceptance tests, under a window manager:
// the keys go through the X server to whichever window the window manager
// gave the keyboard, on a book of each back end.

#include "../acceptance/KeyboardWalk.h"
#include "../acceptance/RunningApplication.h"
#include "VirtualDesktop.h"

#include <QHash>

namespace {

// Keys through the X server, named as X names them.
class DesktopKeyboard : public Keyboard {
public:
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) override
    {
        static const QHash<int, QString> named{
            {Qt::Key_Tab, "Tab"},       {Qt::Key_Backtab, "Tab"},   {Qt::Key_Return, "Return"},
            {Qt::Key_Enter, "KP_Enter"}, {Qt::Key_Escape, "Escape"}, {Qt::Key_Space, "space"},
            {Qt::Key_Up, "Up"},         {Qt::Key_Down, "Down"},     {Qt::Key_Left, "Left"},
            {Qt::Key_Right, "Right"},   {Qt::Key_F4, "F4"},         {Qt::Key_Minus, "minus"},
        };
        QString keys = named.value(key, QString(QChar(key)).toLower());
        if (modifiers.testFlag(Qt::ShiftModifier) || key == Qt::Key_Backtab)
            keys.prepend(QStringLiteral("shift+"));
        if (modifiers.testFlag(Qt::AltModifier))
            keys.prepend(QStringLiteral("alt+"));
        if (modifiers.testFlag(Qt::ControlModifier))
            keys.prepend(QStringLiteral("ctrl+"));
        quor::test::VirtualDesktop::current()->press(keys);
    }

    void type(const QString& text) override { quor::test::VirtualDesktop::current()->type(text); }
};

class KeyboardWalk : public RunningApplication {};

TEST_P(KeyboardWalk, VouchersAreEnteredWithTheKeyboardAloneUnderAWindowManager)
{
    ASSERT_TRUE(quor::test::VirtualDesktop::current());
    ASSERT_TRUE(start());
    settle();
    DesktopKeyboard keyboard;
    enterVouchersWithTheKeyboardAlone(keyboard, book());
}

INSTANTIATE_TEST_SUITE_P(BackEnds, KeyboardWalk, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
