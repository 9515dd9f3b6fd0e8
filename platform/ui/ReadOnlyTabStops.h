#pragma once

#include <QObject>

class QWidget;

namespace platform {

// Read-only fields are no Tab stops: Tab passes over what the keyboard
// cannot change. A click still gives such a field the keyboard, so that its
// text can be selected and copied. The rule follows each field's read-only
// state as it changes at run time (a closed month makes an editor's fields
// read-only, re-opening it makes them editable again): a field made editable
// takes its Tab stop back. Fields are line edits, text edits and spin boxes
// (date edits included); a document browser is no field and keeps its stop.
class ReadOnlyTabStops : public QObject {
    Q_OBJECT

public:
    // Applies the rule to the fields under `window` now and from now on; the
    // rule goes with the window.
    static void install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static void apply(QWidget* field);
};

} // namespace platform
