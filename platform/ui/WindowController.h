#pragma once

#include "platform/ui/OutletResolver.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {

// Owns one window made from the window file ":/windows/<windowNibName>.ui"
// and is its controller: it finds the window's controls by objectName
// (outlets), wires controls to its slots (actions), and lives as long as the
// window: when the window closes the controller is released (deleteLater),
// and the window with it.
//
// The window file's top-level widget is the window (a dialog window closes
// when it is accepted or rejected). Dynamic properties of its
// widgets that this class reads:
//   "action"   (string) the controller slot the control sends when used: a
//              slot name(QObject* sender) or name(). Buttons send on click,
//              combo boxes on activation, search fields on a search, line
//              edits on Return, image wells on a change, QActions when triggered.
//   "detached" (bool)   the widget is hidden when the window loads; it is a
//              sheet, the content of a popover or the accessory of a panel,
//              brought up by code (Sheet, Popover, SavePanel).
//   "standardKey" (string) of a button: the desktop's key sequence for the
//              job ("Save", "New", "Print") presses it (see WindowLoader).
//
// The window loads on the first call of window() (or showWindow()); then the
// actions are wired and awakeFromNib() and windowDidLoad() run, in that order.
// A subclass resolves its outlets in awakeFromNib() with outlet<T>(name).
// A missing window file, outlet or action is an error: it is logged and kept
// in loadError(), missingOutlets() and missingActions() for tests to check.
class WindowController : public QObject {
    Q_OBJECT

public:
    explicit WindowController(const QString& windowNibName, QObject* parent = nullptr);
    ~WindowController() override;

    QString windowNibName() const { return windowNibName_; }

    // A window file that a host places inside its own window (a picker in a
    // popover or a sheet) loads as a pane: no menus, never registered, and
    // closing the popover or sheet that shows it does not release the
    // controller, which lives as long as its owner. Set before it loads.
    bool loadsAsPane() const { return loadsAsPane_; }
    void setLoadsAsPane(bool pane) { loadsAsPane_ = pane; }

    // The window, loaded on first use. A window file that cannot be loaded
    // gives an empty window and loadError() says why.
    QWidget* window();
    bool isWindowLoaded() const { return !window_.isNull(); }

    // Shows the window in front of the others, restored when it is
    // minimised, with the keyboard, and registers it by title. The
    // first time it opens inside the screen, cascading (WindowPlacement).
    // The keyboard goes to its first Tab stop unless a widget took it
    // (InitialFocus).
    void showWindow();
    // Closes the window as the user would: the edit in progress ends
    // (EditInProgress), a window with unsaved changes asks first and closes
    // once the user lets them go (askToClose), and windowShouldClose() may
    // refuse. Returns whether it closed now.
    bool close();
    // Closes the window without asking about unsaved changes: they were
    // stored, or the user let them go. windowShouldClose() may still refuse.
    bool closeWithoutAsking();

    // Whether what the window shows differs from what it holds stored (a new
    // record: from what it opened with), so that closing it would lose
    // something. Asked once the edit in progress has ended.
    virtual bool hasUnsavedChanges() { return false; }
    // What closing asks about unsaved changes (its answers are Cancel and
    // Don't Save): by default whether to save them, with Cancel to go back
    // and save. A window that cannot save them now says so instead.
    struct CloseQuestion {
        QString messageText;
        QString informativeText;
    };
    virtual CloseQuestion closeQuestion() const;
    // Whether the question also offers Save (a third answer): the window
    // saves what it holds unsaved through saveBeforeClosing().
    virtual bool savesBeforeClosing() const { return false; }
    // Stores what can be stored, as the window's own Save buttons would, and
    // says what cannot; true when nothing is left unsaved.
    virtual bool saveBeforeClosing() { return false; }
    // Whether the window may close, asked before it closes, alone or with
    // the others (Quit, another book). The edit in progress ends; a window
    // with unsaved changes comes to the front and asks in a sheet "Do you
    // want to save the changes made?". `answer` gets true when it may close:
    // nothing is unsaved, the user chose Don't Save, or Save left nothing
    // unsaved; false on Cancel, which leaves the window as it was, the
    // keyboard back where it was, on a Save that could not store everything
    // (the window says why), and while a question is up on the window already.
    void askToClose(std::function<void(bool mayClose)> answer);

    // The widgets under `view` that are its window's own controls: not those
    // of a window opened on it (an alert, a sheet, a popover, a panel) nor
    // those its window file keeps hidden for one (detached). What disables a
    // window's controls (a lock, a job) walks these, so that an alert or a
    // sheet up on the window keeps working buttons.
    static QList<QWidget*> ownControls(QWidget* view);

    QString title() const;
    void setTitle(const QString& title);

    QString loadError() const { return loadError_; }
    // As OutletResolver::missingOutlets(): missing, of another class, or a
    // name more than one object of the window carries.
    QStringList missingOutlets() const;
    // The "action" names that match no slot of the controller.
    QStringList missingActions() const;

    // The one widget or object of the window named `name` when it is a T;
    // null otherwise, and the outlet is recorded as missing.
    template <typename T = QWidget>
    T* outlet(const QString& name)
    {
        window();
        return outlets_->outlet<T>(name);
    }

signals:
    // The window is about to close; the controller goes once control returns
    // to the event loop.
    void willClose();

protected:
    // All outlets can be resolved; the window is not shown yet.
    virtual void awakeFromNib() {}
    virtual void windowDidLoad() {}
    virtual bool windowShouldClose() { return true; }
    virtual void windowWillClose() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // hasUnsavedChanges(), or typing in a sheet up on the window, once the
    // edit in progress has ended.
    bool holdsUnsavedChanges();
    void loadWindow();
    void release();

    QString windowNibName_;
    QPointer<QWidget> window_;
    QString loadError_;
    // Made with the window.
    std::unique_ptr<OutletResolver> outlets_;
    bool closing_ = false;
    // While closeWithoutAsking() closes the window.
    bool closingWithoutAsking_ = false;
    // While the question of askToClose() is up.
    bool asking_ = false;
    bool loadsAsPane_ = false;
    bool placed_ = false;
};

} // namespace platform
