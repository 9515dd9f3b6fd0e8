#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

// The application's one set of menus. A Linux menu bar belongs to a window,
// so every window that WindowController opens gets a menu bar of its own
// whose items are the same shared QActions: an item is enabled, disabled or
// triggered in one place, whichever window the user is in, and its shortcut
// works in every window.
//
// The set is the menu bar of a window file (the application's main window).
// In that file:
//   - an item with an "action" property sends that slot to the target given
//     to load() (a slot name(QObject* sender) receives the item);
//   - an item carries its number in the dynamic property "tag" (int), which
//     a shared action reads to tell the items that send it apart;
//   - an item whose window does not exist yet is disabled and has no action;
//   - the items named "actionCloseWindow", "actionMinimize" and "actionQuit"
//     close or minimise the active window, and close every window and quit
//     (WindowRegistry::closeAll: every window is asked before any closes);
//   - an item chosen, by the menu or by its shortcut, first ends the edit
//     in progress of the active window (EditInProgress);
//   - the menu named "windowMenu" lists the open windows (WindowRegistry)
//     after its own items; choosing one brings it to the front. Each window's
//     item gets a mnemonic that the menu's other items do not use;
//   - every menu title and item has a mnemonic ("&Journals"), unique
//     within its menu (a title within the bar); MenuItem::shownTitle()
//     gives the text the user sees.
class ApplicationMenus : public QObject {
    Q_OBJECT

public:
    static ApplicationMenus& instance();

    // Loads the set from ":/windows/<windowNibName>.ui" and wires its items
    // to `target`, replacing a set loaded before. False when the file cannot
    // be loaded or has no menu bar (the reason is logged and in loadError()).
    bool load(const QString& windowNibName, QObject* target);
    // Drops the set; windows opened afterwards get no menus.
    void unload();
    bool isLoaded() const { return !menuBar_.isNull(); }

    QString loadError() const { return loadError_; }
    // The "action" names the target has no slot for, and the standard items
    // or the window menu that the file lacks.
    QStringList missingActions() const { return missingActions_; }

    // Every item of the set, menu by menu.
    QList<QAction*> actions() const;
    // The item whose "tag" is `tag`; null when there is none.
    QAction* actionForTag(int tag) const;
    // The item of that objectName; null when there is none.
    QAction* action(const QString& objectName) const;

    // Gives `window` a menu bar showing the set, in place of any menu bar its
    // own window file made (that bar and its items are deleted). A main
    // window takes it as its menu bar, any other window with a layout at the
    // top of its layout. Nothing happens while no set is loaded.
    void install(QWidget* window);

    // The window list of the menu bar installed on `window`; null without one.
    static QMenu* windowMenu(QWidget* window);

private:
    ApplicationMenus() = default;

    void wireStandardItems(QWidget* root);
    QMenuBar* makeMenuBar(QWidget* window);
    QMenu* copyMenu(const QMenu& menu, QWidget* parent);
    void refreshWindowMenus();
    void refreshWindowMenu(QMenu* menu);

    static void performClose();
    static void performMiniaturize();
    static void terminate();

    QPointer<QWidget> source_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QMenu> windowMenuTemplate_;
    QString loadError_;
    QStringList missingActions_;
    QList<QPointer<QMenu>> windowMenus_;
};

} // namespace platform
