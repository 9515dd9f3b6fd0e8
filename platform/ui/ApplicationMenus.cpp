#include "platform/ui/ApplicationMenus.h"

#include "platform/core/Log.h"
#include "platform/ui/EditInProgress.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowLoader.h"
#include "platform/ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace platform {

namespace {

const char* const tagProperty = "tag";
// How many items of a copied window menu come from the window file; the
// window list follows them.
const char* const ownItemsProperty = "ownItemCount";
const QString windowMenuName = QStringLiteral("windowMenu");

// The items a menu bar shows, its submenus' items included.
void collectItems(const QList<QAction*>& items, QList<QAction*>& into)
{
    for (QAction* item : items) {
        if (auto* menu = item->menu())
            collectItems(menu->actions(), into);
        else if (!item->isSeparator())
            into.append(item);
    }
}

// The window the user works in: the active one, else the frontmost open one.
QWidget* activeWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QList<WindowController*> open = WindowRegistry::windows();
    return open.isEmpty() ? nullptr : open.first()->window();
}

// Deletes a menu bar that a window file made, with the items the loader made
// for it (they belong to the window, not to the bar).
void deleteOwnMenuBar(QMainWindow& window)
{
    auto* bar = qobject_cast<QMenuBar*>(window.menuWidget());
    if (!bar)
        return;
    QList<QAction*> items;
    collectItems(bar->actions(), items);
    for (QAction* item : items)
        if (item->parent() == &window)
            delete item;
    window.setMenuBar(nullptr);
    delete bar;
}

} // namespace

ApplicationMenus& ApplicationMenus::instance()
{
    static ApplicationMenus* menus = [] {
        auto* made = new ApplicationMenus;
        connect(&WindowRegistry::instance(), &WindowRegistry::windowsChanged, made,
                &ApplicationMenus::refreshWindowMenus);
        return made;
    }();
    return *menus;
}

// 1. Load the window file and take its menu bar as the set.
// 2. Wire the items with an action to the target, and the standard items here.
bool ApplicationMenus::load(const QString& windowNibName, QObject* target)
{
    unload();
    WindowLoader loader;
    source_ = loader.loadFile(QStringLiteral(":/windows/%1.ui").arg(windowNibName), &loadError_);
    if (source_)
        menuBar_ = source_->findChild<QMenuBar*>();
    if (!menuBar_) {
        const QString error =
            source_ ? QStringLiteral("The window file %1 has no menu bar").arg(windowNibName) : loadError_;
        log(error);
        unload();
        loadError_ = error;
        return false;
    }
    // A command acts on what the window shows: the edit in progress there
    // ends before the command's own slot runs (those are connected after).
    for (QAction* item : actions())
        connect(item, &QAction::triggered, this, [] {
            if (QWidget* window = QApplication::activeWindow())
                EditInProgress::end(window);
        });
    OutletResolver resolver(target, source_, QStringLiteral("Menus of %1").arg(windowNibName));
    resolver.connectActions();
    missingActions_ = resolver.missingActions();
    wireStandardItems(source_);
    return true;
}

void ApplicationMenus::unload()
{
    delete source_;
    source_.clear();
    menuBar_.clear();
    windowMenuTemplate_.clear();
    loadError_.clear();
    missingActions_.clear();
}

void ApplicationMenus::wireStandardItems(QWidget* root)
{
    OutletResolver standard(this, root, QStringLiteral("Standard menu items"));
    const std::pair<const char*, void (*)()> items[] = {
        {"actionCloseWindow", &ApplicationMenus::performClose},
        {"actionMinimize", &ApplicationMenus::performMiniaturize},
        {"actionQuit", &ApplicationMenus::terminate},
    };
    for (const auto& [name, perform] : items)
        if (QAction* item = standard.outlet<QAction>(QLatin1String(name)))
            connect(item, &QAction::triggered, this, perform);
    windowMenuTemplate_ = standard.outlet<QMenu>(windowMenuName);
    missingActions_ += standard.missingOutlets();
}

QList<QAction*> ApplicationMenus::actions() const
{
    QList<QAction*> items;
    if (menuBar_)
        collectItems(menuBar_->actions(), items);
    return items;
}

QAction* ApplicationMenus::actionForTag(int tag) const
{
    for (QAction* item : actions()) {
        const QVariant itemTag = item->property(tagProperty);
        if (itemTag.isValid() && itemTag.toInt() == tag)
            return item;
    }
    return nullptr;
}

QAction* ApplicationMenus::action(const QString& objectName) const
{
    for (QAction* item : actions())
        if (item->objectName() == objectName)
            return item;
    return nullptr;
}

void ApplicationMenus::install(QWidget* window)
{
    if (!isLoaded())
        return;
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
        deleteOwnMenuBar(*mainWindow);
        mainWindow->setMenuBar(makeMenuBar(window));
    } else if (window->layout()) {
        window->layout()->setMenuBar(makeMenuBar(window));
    } else {
        // No place for a bar: the shortcuts still work in the window.
        window->addActions(actions());
    }
    refreshWindowMenus();
}

QMenu* ApplicationMenus::windowMenu(QWidget* window)
{
    return window->findChild<QMenu*>(windowMenuName);
}

QMenuBar* ApplicationMenus::makeMenuBar(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    for (QAction* item : menuBar_->actions()) {
        if (QMenu* menu = item->menu())
            bar->addMenu(copyMenu(*menu, bar));
        else
            bar->addAction(item);
    }
    return bar;
}

// A menu of the window's own holding the set's items.
QMenu* ApplicationMenus::copyMenu(const QMenu& menu, QWidget* parent)
{
    auto* copy = new QMenu(menu.title(), parent);
    copy->setObjectName(menu.objectName());
    for (QAction* item : menu.actions()) {
        if (QMenu* submenu = item->menu())
            copy->addMenu(copyMenu(*submenu, copy));
        else if (item->isSeparator())
            copy->addSeparator();
        else
            copy->addAction(item);
    }
    if (&menu == windowMenuTemplate_) {
        copy->setProperty(ownItemsProperty, copy->actions().size());
        windowMenus_.append(copy);
    }
    return copy;
}

void ApplicationMenus::refreshWindowMenus()
{
    windowMenus_.removeAll(nullptr);
    for (const QPointer<QMenu>& menu : windowMenus_)
        refreshWindowMenu(menu);
}

// The menu's own items, then a separator and one item per open window, front
// to back; the window the menu belongs to is ticked. Each window's item has
// a mnemonic of its own where its title has a letter left.
void ApplicationMenus::refreshWindowMenu(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    const qsizetype own = menu->property(ownItemsProperty).toInt();
    QString taken;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i >= own)
            delete items[i];
        else if (const QChar letter = MenuItem::mnemonic(items[i]->text()); !letter.isNull())
            taken.append(letter);
    }
    const QList<WindowController*> open = WindowRegistry::windows();
    if (open.isEmpty())
        return;
    menu->addSeparator();
    QWidget* host = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
    for (WindowController* controller : open) {
        // A title holds what the user typed (an account's title, say): its
        // ampersands are no mnemonics.
        QAction* item = menu->addAction(MenuItem::literalTitleWithMnemonic(controller->title(), taken));
        item->setCheckable(true);
        item->setChecked(controller->isWindowLoaded() && controller->window() == host);
        connect(item, &QAction::triggered, controller, &WindowController::showWindow);
    }
}

void ApplicationMenus::performClose()
{
    if (QWidget* window = activeWindow())
        window->close();
}

void ApplicationMenus::performMiniaturize()
{
    if (QWidget* window = activeWindow())
        window->showMinimized();
}

// Quits once every window has closed: each with unsaved changes asks first,
// before any closes; Cancel on a question, or a window that refuses to
// close, keeps the application running.
void ApplicationMenus::terminate()
{
    WindowRegistry::closeAll([](bool allClosed) {
        if (allClosed)
            QCoreApplication::quit();
    });
}

} // namespace platform
