#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform {

// A message to the user with up to three answers: a message text, an
// informative text under it and buttons, the first of which is the default
// (Return) and one titled "Cancel" answers Escape. An alert without buttons
// gets one "OK" button. It runs application-modal (runModal) or as a sheet
// on a window; either way the answer is the code of the button chosen:
// 1000, 1001, 1002 for the first, second, third button. An alert on a window
// or on a sheet is titled as the window (the sheet's window) and is wide
// enough for that title; an application-modal one is the application's own,
// titled with the application's name whatever window is in front. When it
// goes, the keyboard goes back to where it was (KeyboardReturn).
//
// Tests answer alerts through TestResponder<Alert>.
class Alert {
public:
    enum Response { FirstButton = 1000, SecondButton = 1001, ThirdButton = 1002 };

    // What the user saw.
    struct Shown {
        QString messageText;
        QString informativeText;
        QStringList buttons;
        // The title of the window the alert came up on as a sheet (of the
        // window under it, when it came up on a sheet); empty for a modal
        // alert.
        QString sheetWindowTitle;
        bool asSheet = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    static constexpr int unansweredResponse = FirstButton;
    static constexpr const char* kindName = "alert";

    QString messageText() const { return messageText_; }
    void setMessageText(const QString& text) { messageText_ = text; }
    QString informativeText() const { return informativeText_; }
    void setInformativeText(const QString& text) { informativeText_ = text; }

    void addButtonWithTitle(const QString& title) { buttons_.append(title); }
    // The button titles in order; "OK" when none was added.
    QStringList buttons() const;

    int runModal();
    // Shows the alert as a window-modal sheet on `window` (application-modal
    // without a window) and returns at once; `completion` gets the answer
    // once the user has given it, unless the window is gone by then.
    void beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion);

    Shown shown() const;
    // The title the alert carries: its window's as a sheet, else the
    // application's name.
    QString windowTitle() const;

private:
    QString messageText_;
    QString informativeText_;
    QStringList buttons_;
    QWidget* sheetWindow_ = nullptr; // while coming up as a sheet
};

} // namespace platform
