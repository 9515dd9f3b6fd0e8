#include "platform/ui/WindowController.h"

#include "platform/core/Log.h"
#include "platform/ui/ImageWell.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/WindowLoader.h"
#include "platform/ui/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QMetaMethod>

namespace platform {

namespace {

const char* const actionProperty = "action";
const char* const detachedProperty = "detached";

// Connects the signal by which `sender` acts to `slot`; false for a sender
// that has none.
template <typename Slot>
bool connectActionSignal(QObject* sender, QObject* receiver, Slot slot)
{
    if (auto* button = qobject_cast<QAbstractButton*>(sender))
        QObject::connect(button, &QAbstractButton::clicked, receiver, slot);
    else if (auto* comboBox = qobject_cast<QComboBox*>(sender))
        QObject::connect(comboBox, &QComboBox::activated, receiver, slot);
    else if (auto* searchField = qobject_cast<SearchField*>(sender))
        QObject::connect(searchField, &SearchField::searchRequested, receiver, slot);
    else if (auto* lineEdit = qobject_cast<QLineEdit*>(sender))
        QObject::connect(lineEdit, &QLineEdit::returnPressed, receiver, slot);
    else if (auto* imageWell = qobject_cast<ImageWell*>(sender))
        QObject::connect(imageWell, &ImageWell::imageChanged, receiver, slot);
    else if (auto* action = qobject_cast<QAction*>(sender))
        QObject::connect(action, &QAction::triggered, receiver, slot);
    else
        return false;
    return true;
}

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
    shown->show();
    shown->raise();
    shown->activateWindow();
}

bool WindowController::close()
{
    return !window_ || window_->close();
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
// 2. Hide the detached widgets, watch the window, wire the actions.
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
    window_->installEventFilter(this);
    // A dialog window that is accepted or rejected is gone like a closed window.
    if (auto* dialog = qobject_cast<QDialog*>(window_.data()))
        connect(dialog, &QDialog::finished, this, [this] {
            if (!closing_)
                release();
        });
    connectActions();
    awakeFromNib();
    windowDidLoad();
}

void WindowController::connectActions()
{
    QObjectList senders{window_};
    for (QObject* child : window_->findChildren<QObject*>())
        senders.append(child);
    for (QObject* sender : senders) {
        const QString action = sender->property(actionProperty).toString();
        if (!action.isEmpty())
            connectAction(sender, action);
    }
}

// The slot takes the sender when it has a QObject* parameter.
void WindowController::connectAction(QObject* sender, const QString& action)
{
    const QMetaObject* meta = metaObject();
    const int withSender = meta->indexOfMethod(QMetaObject::normalizedSignature(qPrintable(action + QStringLiteral("(QObject*)"))));
    const int plain = meta->indexOfMethod(qPrintable(action + QStringLiteral("()")));
    const int index = withSender >= 0 ? withSender : plain;
    bool connected = false;
    if (index >= 0) {
        const QMetaMethod slot = meta->method(index);
        connected = connectActionSignal(sender, this, [this, sender, slot] {
            if (slot.parameterCount() == 1)
                slot.invoke(this, Q_ARG(QObject*, sender));
            else
                slot.invoke(this);
        });
    }
    if (!connected) {
        missingActions_.append(action);
        log(QStringLiteral("Window %1: %2 of %3 sends no action this controller has")
                .arg(windowNibName_, action, sender->objectName()));
    }
}

QObject* WindowController::resolveOutlet(const QString& name, const QMetaObject& expected)
{
    QWidget* root = window();
    QObject* found = root->objectName() == name ? root : root->findChild<QObject*>(name);
    if (found && expected.cast(found))
        return found;
    missingOutlets_.append(found ? QStringLiteral("%1 (%2)").arg(name, QLatin1String(expected.className())) : name);
    log(QStringLiteral("Window %1: outlet %2 missing or not a %3")
            .arg(windowNibName_, name, QLatin1String(expected.className())));
    return nullptr;
}

} // namespace platform
