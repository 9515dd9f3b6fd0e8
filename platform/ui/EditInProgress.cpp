#include "platform/ui/EditInProgress.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>

namespace platform {

namespace {

// The view whose cell `widget` edits (it lies in the view's viewport); null
// for a widget that edits no cell.
QAbstractItemView* viewEditedBy(const QWidget* widget)
{
    for (QWidget* place = widget->parentWidget(); place && !place->isWindow(); place = place->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(place->parentWidget()); view && view->viewport() == place)
            return view;
    return nullptr;
}

bool takesTyping(const QWidget* widget)
{
    if (const auto* comboBox = qobject_cast<const QComboBox*>(widget))
        return comboBox->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

// Where the typing in a line edit was: its cursor and its selection, in the
// direction it was made.
struct Typing {
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;

    Typing() = default;
    explicit Typing(const QLineEdit* field)
        : cursor(field->cursorPosition()), selectionStart(field->selectionStart()),
          selectionLength(field->selectionLength())
    {
    }

    void restore(QLineEdit* field) const
    {
        if (selectionStart < 0)
            field->setCursorPosition(cursor);
        else if (cursor == selectionStart)
            field->setSelection(selectionStart + selectionLength, -selectionLength);
        else
            field->setSelection(selectionStart, selectionLength);
    }
};

// A shortcut of the window: of a menu item or an action of any of its
// widgets, of a button (enabled or not) or a button's mnemonic, of a
// QShortcut.
bool isShortcutOf(const QWidget* window, const QKeySequence& pressed)
{
    const auto matches = [&pressed](const QKeySequence& shortcut) {
        return !shortcut.isEmpty() && shortcut.matches(pressed) == QKeySequence::ExactMatch;
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(window));
    for (const QWidget* widget : widgets) {
        for (const QAction* action : widget->actions())
            for (const QKeySequence& shortcut : action->shortcuts())
                if (matches(shortcut))
                    return true;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            if (matches(button->shortcut()) || matches(QKeySequence::mnemonic(button->text())))
                return true;
    }
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        for (const QKeySequence& key : shortcut->keys())
            if (matches(key))
                return true;
    return false;
}

// Watches the keys before the shortcuts are looked for (the ShortcutOverride
// that the control with the keyboard gets first).
class ShortcutWatcher : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || probing_)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (receiver != focus || (!viewEditedBy(focus) && !takesTyping(focus)))
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (takenByTheControl(focus, *key))
            return false;
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        if (isShortcutOf(focus->window(), pressed))
            EditInProgress::end(focus->window());
        return false;
    }

private:
    // Whether the control takes the key for itself, as its answer to the
    // same question says (a field takes Ctrl+C and Home, a cell Escape).
    bool takenByTheControl(QWidget* control, const QKeyEvent& key)
    {
        QKeyEvent question(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                           ushort(key.count()));
        question.ignore();
        probing_ = true;
        QCoreApplication::sendEvent(control, &question);
        probing_ = false;
        return question.isAccepted();
    }

    bool probing_ = false;
};

} // namespace

// 1. Only a control that takes typing, or a table cell's editor, in the window.
// 2. The keyboard leaves it, as Tab takes it away: a field ends its editing,
//    a cell's editor hands its text to the table and closes.
// 3. The keyboard comes back: to the field, its typing as it was; to a cell
//    still open; else to the table.
void EditInProgress::end(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    if (!window || !focus || focus->window() != window)
        return;
    const QPointer<QAbstractItemView> view = viewEditedBy(focus);
    if (!view && !takesTyping(focus))
        return;
    const QPointer<QWidget> control = focus;
    auto* field = qobject_cast<QLineEdit*>(focus);
    const Typing typing = field ? Typing(field) : Typing();
    focus->clearFocus();
    // What the end of editing started may have taken the keyboard (a picker
    // coming up): it keeps it.
    if (QApplication::focusWidget())
        return;
    QWidget* back = control && control->isVisible() ? control.data() : view.data();
    if (!back)
        return;
    back->setFocus(Qt::OtherFocusReason);
    if (field && back == control)
        typing.restore(field);
}

void EditInProgress::watchShortcuts()
{
    static ShortcutWatcher* watcher = [] {
        auto* made = new ShortcutWatcher;
        made->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    Q_UNUSED(watcher);
}

} // namespace platform
