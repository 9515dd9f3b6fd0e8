#pragma once

#include <QObject>

class QWidget;

namespace platform {

// The mouse wheel changes a pop-up, date or number field only while the
// field has the keyboard. Over any other such field the wheel goes on to
// what lies under it (a scroll area, a list) and scrolls that, as on most
// Linux desktops: a voucher scrolled past its Currency pop-up keeps its
// currency. Nor does the wheel give such a field the keyboard; a click or
// Tab does. Fields are combo boxes and spin boxes (date edits included);
// line edits, amount fields among them, take no wheel at all.
class FocusedWheel : public QObject {
    Q_OBJECT

public:
    // Applies the rule to the fields under `window`; the rule goes with the window.
    static void install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace platform
