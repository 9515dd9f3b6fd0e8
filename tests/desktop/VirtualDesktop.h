#pragma once

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

struct _XDisplay;

namespace quor::test {

// A desktop of the test process's own: an X server with one screen (Xvfb)
// and a window manager on it (openbox, as configured for every user), on a
// display no one else uses. The windows of the program under test are
// activated, placed and framed by the window manager as on a user's desktop,
// and keys reach them through the X server as they come from a keyboard
// (XTest), so that whatever window has the keyboard in the window manager's
// eyes gets them. Both servers stop with the desktop, or with the process if
// it dies first.
class VirtualDesktop {
public:
    // Starts the X server with a screen of `size` and the window manager,
    // and waits until the window manager runs. Null when either cannot
    // start, and `problem` says why.
    static std::unique_ptr<VirtualDesktop> start(const QSize& size, QString* problem);
    ~VirtualDesktop();

    // The desktop this process runs on; null when it runs offscreen.
    static VirtualDesktop* current();

    // ":<number>", for the DISPLAY of the process.
    QString displayName() const { return displayName_; }

    // What the window manager holds of a window. Windows are native windows
    // (QWidget::winId()); 0 stands for none.
    // The window the window manager made active (_NET_ACTIVE_WINDOW).
    WId activeWindow() const;
    // The window with the X server's input focus (where keys go now).
    WId keyboardWindow() const;
    // The window on the screen with the frame the window manager put round it.
    QRect frameGeometry(WId window) const;
    // The title the window manager shows (_NET_WM_NAME).
    QString title(WId window) const;

    // Presses and releases keys, as a keyboard sends them, and returns once
    // the program has taken them (what they start may go on after): "Tab", "shift+Tab", "ctrl+n", "alt+Down", "F4",
    // "Escape", "space", "Return" (X key names joined by "+", modifiers
    // first: ctrl, shift, alt).
    void press(const QString& keys);
    // Types text of printable Latin-1 characters, key by key.
    void type(const QString& text);
    // Moves the mouse pointer to a point of the screen and clicks the left
    // button there, once or twice in quick succession (a double click), as
    // a mouse does, and returns once the program has taken the clicks.
    void click(const QPoint& onScreen, int clicks = 1);

    // Lets go of what it made in the program; before the program's
    // QApplication goes.
    void programEnds();

private:
    class Marks;

    VirtualDesktop();
    bool startServer(const QSize& size, QString* problem);
    bool startWindowManager(QString* problem);
    void sendKey(unsigned long keysym, const QList<unsigned long>& modifiers);
    // Keys and clicks alike.
    void waitUntilTheProgramHasTheKeys();
    unsigned long property(WId window, const char* name, const char* type, QByteArray* data) const;

    QProcess server_;
    QProcess windowManager_;
    QString displayName_;
    _XDisplay* display_ = nullptr;
    // Marks sent after keys, seen by the program once it has read the keys.
    std::unique_ptr<Marks> marks_;
};

} // namespace quor::test
