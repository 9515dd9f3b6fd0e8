#pragma once

// The keyboard-only part of a bookkeeper's walk, with keys from whichever
// keyboard the test has: Qt's window system offscreen, the X server on a
// desktop with a window manager. No mouse click is made; windows come
// forward as the window manager brings them (a menu item chosen).

#include <QString>
#include <Qt>

class RVDataModeller;

// Keys as a keyboard sends them: to the window that has the keyboard. Each
// key is taken by the program before the call returns.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) = 0;
    virtual void type(const QString& text) = 0;
};

// Through Qt's window system, to the window Qt holds active.
class WindowSystemKeyboard : public Keyboard {
public:
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) override;
    void type(const QString& text) override;
};

// From the General Vouchers list, brought forward from its menu item: a
// general voucher with two lines from the list's Ctrl+N, saved with Ctrl+S;
// opened again from the list, tabbed through from its header to Add Line
// without a picker coming up, and closed unchanged with Ctrl+W; from the
// Receivables list, an invoice with its debtor picked by keys and two
// lines, saved with Ctrl+S. Each is stored as typed (read through `book`).
// The application runs on the template book of March 2024.
void enterVouchersWithTheKeyboardAlone(Keyboard& keyboard, RVDataModeller& book);
