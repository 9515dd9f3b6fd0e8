/*
 * Binds a controller to a widget tree by name. resolve() looks up objects by objectName under the
 * root and checks their class. connectActions() walks the root and its descendants, reads each
 * one's "action" property, and connects the object's acting signal to a controller slot found
 * through the meta-object system. Failures of both are logged with the context name and added to
 * the lists that tests read. The root is held through a QPointer, so once the tree is destroyed
 * nothing is connected and every name resolves as missing.
 */
#include "platform/ui/OutletResolver.h"

#include "platform/core/Log.h"
#include "platform/ui/ImageWell.h"
#include "platform/ui/SearchField.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>

namespace platform {

namespace {

const char* const actionProperty = "action";

// Connects the signal by which `sender` acts to `slot`; false for a sender
// that has none.
template <typename Slot>
bool connectActionSignal(QObject* sender, QObject* receiver, Slot slot)
{
    // The first class that matches decides the signal, so a sender that is several of these
    // classes gets just one connection. The signals' arguments (the click's checked flag, the
    // activated index) are dropped by the argument-less slot.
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

OutletResolver::OutletResolver(QObject* controller, QWidget* root, const QString& contextName)
    : controller_(controller), root_(root), contextName_(contextName)
{
}

void OutletResolver::connectActions()
{
    if (!root_)
        return;
    // The root itself is included, so an "action" on the root is wired too; findChildren searches
    // recursively and reaches every descendant.
    QObjectList senders{root_};
    for (QObject* child : root_->findChildren<QObject*>())
        senders.append(child);
    for (QObject* sender : senders) {
        const QString action = sender->property(actionProperty).toString();
        // An absent or empty property means the object sends no action.
        if (!action.isEmpty())
            connectAction(sender, action);
    }
}

// The slot takes the sender when it has a QObject* parameter.
void OutletResolver::connectAction(QObject* sender, const QString& action)
{
    QObject* controller = controller_;
    const QMetaObject* meta = controller->metaObject();
    // The form that takes the sender is looked up first: for "save", "save(QObject*)" is
    // normalized and searched, then "save()"; when both exist, the form with the sender wins.
    const int withSender = meta->indexOfMethod(QMetaObject::normalizedSignature(qPrintable(action + QStringLiteral("(QObject*)"))));
    const int plain = meta->indexOfMethod(qPrintable(action + QStringLiteral("()")));
    const int index = withSender >= 0 ? withSender : plain;
    bool connected = false;
    if (index >= 0) {
        const QMetaMethod slot = meta->method(index);
        // The controller is the connection's context, so Qt drops the connection when the
        // controller is destroyed.
        connected = connectActionSignal(sender, controller, [controller, sender, slot] {
            // A parameter is present only when the sender-taking form was found, since the plain
            // form takes none.
            if (slot.parameterCount() == 1)
                slot.invoke(controller, Q_ARG(QObject*, sender));
            else
                slot.invoke(controller);
        });
    }
    // This is reached both when no slot matches and when the sender's class has no known acting
    // signal.
    if (!connected) {
        missingActions_.append(action);
        log(QStringLiteral("%1: %2 of %3 sends no action this controller has")
                .arg(contextName_, action, sender->objectName()));
    }
}

// A name that more than one object under the root carries is no outlet:
// which of them the controller means cannot be told, and taking the first
// found would drive a control of another pane.
QObject* OutletResolver::resolve(const QString& name, const QMetaObject& expected)
{
    // The root counts when it bears the name, so a name shared by the root and one child already
    // counts as two objects.
    QObjectList found;
    if (root_) {
        if (root_->objectName() == name)
            found.append(root_.data());
        found += root_->findChildren<QObject*>(name);
    }
    // For example, two tabs each holding a "message" line give "message (2 found)" and no outlet.
    if (found.size() > 1) {
        missingOutlets_.append(QStringLiteral("%1 (%2 found)").arg(name).arg(found.size()));
        log(QStringLiteral("%1: outlet %2 is the name of %3 objects").arg(contextName_, name).arg(found.size()));
        return nullptr;
    }
    QObject* outlet = found.value(0);
    // cast() is null unless the object is of the expected class or derives from it, so a QLineEdit
    // found for outlet<QComboBox> is rejected.
    if (outlet && expected.cast(outlet))
        return outlet;
    // The class in parentheses is the one asked for, not the one found; an object that is absent
    // is recorded by its name alone.
    missingOutlets_.append(outlet ? QStringLiteral("%1 (%2)").arg(name, QLatin1String(expected.className())) : name);
    log(QStringLiteral("%1: outlet %2 missing or not a %3")
            .arg(contextName_, name, QLatin1String(expected.className())));
    return nullptr;
}

} // namespace platform
