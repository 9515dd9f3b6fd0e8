#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace platform {

// Finds the controls of a widget tree by objectName (outlets) and wires
// the controls that carry an "action" dynamic property to the slot of that
// name on a controller (actions). Window controllers use it for their
// window; tabs, panes and sheets that are not window controllers use it for
// the part of a window they drive.
//
// "action" (string) names a controller slot name(QObject* sender) or name().
// Buttons send on click, combo boxes on activation, search fields on a
// search, line edits on Return, image wells on a change, QActions when
// triggered.
//
// A missing outlet or action is an error: it is logged under `contextName`
// and kept in missingOutlets() and missingActions() for tests to check.
class OutletResolver {
public:
    OutletResolver(QObject* controller, QWidget* root, const QString& contextName);

    // The root or the one object under it named `name` when it is a T; null
    // otherwise, and the outlet is recorded as missing. A name that several
    // objects under the root carry (two tabs each with a "message" line) is
    // no outlet: the controller of each tab resolves in its own pane.
    template <typename T = QWidget>
    T* outlet(const QString& name)
    {
        return static_cast<T*>(resolve(name, T::staticMetaObject));
    }

    // Wires the root and every object under it that has an "action"
    // property to the controller. Call it once: each call adds connections.
    void connectActions();

    // "name" for an outlet the tree lacks, "name (Class)" for one of
    // another class than asked for, "name (N found)" for a name N objects
    // carry.
    QStringList missingOutlets() const { return missingOutlets_; }
    // The "action" names that match no slot of the controller, or whose
    // control sends nothing.
    QStringList missingActions() const { return missingActions_; }

private:
    QObject* resolve(const QString& name, const QMetaObject& expected);
    void connectAction(QObject* sender, const QString& action);

    QObject* controller_;
    QPointer<QWidget> root_;
    QString contextName_;
    QStringList missingOutlets_;
    QStringList missingActions_;
};

} // namespace platform
