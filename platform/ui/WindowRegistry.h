#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

namespace platform {

class WindowController;

// The open windows, front to back: what the Window menu lists, how a window
// that stands for one record is found again by its title instead of being
// opened twice, and how all windows close at once. A controller joins when
// its window is shown and leaves when the window closes; a window comes to
// the front when it is shown, activated or found.
class WindowRegistry : public QObject {
    Q_OBJECT

public:
    // The one registry; its signal tells the Window menu to rebuild.
    static WindowRegistry& instance();

    // The controller whose window has this title, brought to the front,
    // restored when minimised, and given the keyboard (showWindow); null
    // when none is open.
    static WindowController* find(const QString& title);
    static QList<WindowController*> windows();
    static QStringList titles();
    // Closes every window, front to back, each as the user would close it
    // (WindowController::close): one with unsaved changes stays and asks.
    // Returns whether all closed.
    static bool closeAll();
    // Closes every window but `spared` once each has been asked whether it
    // may close (WindowController::askToClose), front to back: no window
    // closes before every question is answered. Cancel on any question stops
    // there: every window stays as it was and `closed` is not called.
    // Otherwise they all close without asking again, and `closed` gets
    // whether they all did (windowShouldClose() may still refuse).
    static void closeAll(std::function<void(bool allClosed)> closed, const WindowController* spared = nullptr);

    // For WindowController: a shown window joins at the front, an activated
    // one that is registered comes to the front, a closed one leaves.
    static void add(WindowController* controller);
    static void remove(WindowController* controller);
    static void bringToFront(WindowController* controller);
    static void titleChanged(WindowController* controller);

signals:
    void windowsChanged();

private:
    WindowRegistry() = default;
    QList<WindowController*> frontToBack_;
};

} // namespace platform
