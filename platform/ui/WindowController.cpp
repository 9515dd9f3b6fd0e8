#include "platform/ui/WindowController.h"

#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/EditInProgress.h"
#include "platform/ui/InitialFocus.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowLoader.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/ui/WindowRegistry.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace platform {

namespace {

const char* const detachedProperty = "detached";

} // namespace

WindowController::WindowController(const QString& windowNibName, QObject* parent)
    : QObject(parent), windowNibName_(windowNibName)
{
}

WindowController::~WindowController()
{
    WindowRegistry::remove(this);
    delete window_;
}

QWidget* WindowController::window()
{
    if (!window_)
        loadWindow();
    return window_;
}

void WindowController::showWindow()
{
    QWidget* shown = window();
    WindowRegistry::add(this);
    if (!placed_) {
        WindowPlacement::placeNewWindow(shown);
        placed_ = true;
    }
    InitialFocus::give(shown);
    // A minimised window comes back as it was before (maximised stays
    // maximised): show() alone leaves it an icon.
    if (shown->isMinimized())
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    shown->show();
    shown->raise();
    shown->activateWindow();
}

bool WindowController::close()
{
    return !window_ || window_->close();
}

bool WindowController::closeWithoutAsking()
{
    if (!window_)
        return true;
    closingWithoutAsking_ = true;
    const bool closed = window_->close();
    closingWithoutAsking_ = false;
    return closed;
}

// 1. The edit in progress counts, in the window or in its sheet.
// 2. Nothing unsaved: the window may close.
// 3. Otherwise the window comes to the front and asks, on the sheet when the
//    typing is there; Don't Save lets the changes go, Cancel keeps them.
void WindowController::askToClose(std::function<void(bool mayClose)> answer)
{
    if (asking_) {
        answer(false);
        return;
    }
    if (!window_) {
        answer(true);
        return;
    }
    if (!holdsUnsavedChanges()) {
        answer(true);
        return;
    }
    asking_ = true;
    showWindow();
    const CloseQuestion question = closeQuestion();
    QWidget* sheet = Sheet::holdsChanges(window_) ? Sheet::attachedSheet(window_) : nullptr;
    auto* alert = new Alert;
    alert->setMessageText(question.messageText);
    alert->addButtonWithTitle(L("Cancel"));
    alert->addButtonWithTitle(L("Don't Save"));
    // Typing in a sheet is saved by the sheet's own button, never from here.
    if (!sheet && savesBeforeClosing())
        alert->addButtonWithTitle(L("Save"));
    alert->setInformativeText(question.informativeText);
    const QPointer<WindowController> self(this);
    alert->beginSheetModalForWindow(sheet ? sheet : window_.data(), [self, alert, answer](int response) {
        delete alert;
        if (!self)
            return;
        self->asking_ = false;
        answer(response == Alert::SecondButton ||
               (response == Alert::ThirdButton && self->saveBeforeClosing()));
    });
}

WindowController::CloseQuestion WindowController::closeQuestion() const
{
    return {L("Do you want to save the changes made?"), L("Click Cancel to go back and Save your changes")};
}

QList<QWidget*> WindowController::ownControls(QWidget* view)
{
    const auto belongsToAnother = [view](const QWidget* widget) {
        for (; widget && widget != view; widget = widget->parentWidget())
            if (widget->isWindow() || widget->property(detachedProperty).toBool())
                return true;
        return false;
    };
    QList<QWidget*> own;
    for (QWidget* widget : view->findChildren<QWidget*>())
        if (!belongsToAnother(widget))
            own.append(widget);
    return own;
}

// A sheet up on the window ends its edit in progress as the window does.
bool WindowController::holdsUnsavedChanges()
{
    QWidget* sheet = Sheet::attachedSheet(window_);
    EditInProgress::end(sheet ? sheet : window_.data());
    return hasUnsavedChanges() || Sheet::holdsChanges(window_);
}

QStringList WindowController::missingOutlets() const
{
    return outlets_ ? outlets_->missingOutlets() : QStringList();
}

QStringList WindowController::missingActions() const
{
    return outlets_ ? outlets_->missingActions() : QStringList();
}

QString WindowController::title() const
{
    return window_ ? window_->windowTitle() : QString();
}

void WindowController::setTitle(const QString& title)
{
    window()->setWindowTitle(title);
}

bool WindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (closing_)
            return false;
        if (!closingWithoutAsking_) {
            if (holdsUnsavedChanges()) {
                event->ignore();
                askToClose([this](bool mayClose) {
                    if (mayClose)
                        closeWithoutAsking();
                });
                return true;
            }
        }
        if (!windowShouldClose()) {
            event->ignore();
            return true;
        }
        release();
        return false;
    case QEvent::WindowActivate:
        WindowRegistry::bringToFront(this);
        return false;
    case QEvent::WindowTitleChange:
        WindowRegistry::titleChanged(this);
        return false;
    default:
        return false;
    }
}

// The window goes: the subclass and the observers hear it first, then the
// controller leaves the registry and goes once control returns to the event loop.
void WindowController::release()
{
    closing_ = true;
    windowWillClose();
    emit willClose();
    WindowRegistry::remove(this);
    deleteLater();
}

// 1. Make the window from its file (an empty one when that fails).
// 2. Hide the detached widgets, watch the window, give it the application's
//    menus, wire the actions.
// 3. Let the subclass resolve its outlets and set the window up.
void WindowController::loadWindow()
{
    WindowLoader loader;
    window_ = loader.loadFile(QStringLiteral(":/windows/%1.ui").arg(windowNibName_), &loadError_);
    if (!window_) {
        log(loadError_);
        window_ = new QWidget;
        window_->setWindowTitle(windowNibName_);
    }
    for (QWidget* widget : window_->findChildren<QWidget*>())
        if (widget->property(detachedProperty).toBool())
            widget->hide();
    // A pane closes and opens with its host's popover or sheet: it is no
    // window of its own, so it has no menus and its closing releases nothing.
    if (!loadsAsPane_) {
        EditInProgress::watchShortcuts();
        window_->installEventFilter(this);
        ApplicationMenus::instance().install(window_);
    }
    // A dialog window that is accepted or rejected is gone like a closed window.
    if (auto* dialog = qobject_cast<QDialog*>(window_.data()))
        connect(dialog, &QDialog::finished, this, [this] {
            if (!closing_)
                release();
        });
    outlets_ = std::make_unique<OutletResolver>(this, window_, QStringLiteral("Window %1").arg(windowNibName_));
    outlets_->connectActions();
    awakeFromNib();
    windowDidLoad();
}

} // namespace platform
