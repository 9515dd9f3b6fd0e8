// Tab passes over read-only fields in every window made from a window file,
// and follows a field's read-only state as it changes; a click still gives
// such a field the keyboard. Keys go through the window system.

#include "WindowFileTest.h"

#include "platform/ui/WindowController.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The window "TabStops": the editable fields "first" and "typed"; the
// read-only line, amount, text, plain-text, spin and date fields
// "lineShown", "amountShown", "notesShown", "logShown", "countShown" and
// "dayShown" between them; a document view and a button after them.
class ReadOnlyTabStops : public WindowFileTest {
protected:
    ReadOnlyTabStops() : WindowFileTest("TabStops") {}

    // The widgets Tab visits from "first", by name, until the keyboard is
    // back in it (at most 20 keys).
    std::string tabStops() const
    {
        field("first")->setFocus();
        QStringList visited;
        for (int presses = 0; presses < 20; ++presses) {
            QTest::keyClick(controller_->window()->windowHandle(), Qt::Key_Tab);
            const QWidget* focus = QApplication::focusWidget();
            visited << (focus ? focus->objectName() : QStringLiteral("(none)"));
            if (focus == field("first"))
                break;
        }
        return visited.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(ReadOnlyTabStops, TabPassesOverEveryReadOnlyField)
{
    EXPECT_EQ(QApplication::activeWindow(), controller_->window());
    EXPECT_EQ(tabStops(), "typed document button first");
}

// Its text can still be selected and copied.
TEST_F(ReadOnlyTabStops, AClickGivesAReadOnlyFieldTheKeyboard)
{
    for (const char* name : {"lineShown", "amountShown", "notesShown", "logShown", "countShown", "dayShown"}) {
        SCOPED_TRACE(name);
        QWidget* shown = field(name);
        field("first")->setFocus();
        QWidget* target = qobject_cast<QAbstractScrollArea*>(shown)
                              ? qobject_cast<QAbstractScrollArea*>(shown)->viewport()
                              : shown;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        useractions::settle();
        EXPECT_EQ(QApplication::focusWidget(), shown);
    }
}

// A field made editable becomes a Tab stop in its place; one made read-only
// stops being one; each comes back as it was. Tab walks an editable date's
// three parts (year, month, day) before it leaves it.
TEST_F(ReadOnlyTabStops, AFieldFollowsItsReadOnlyStateAsItChanges)
{
    struct Case {
        const char* name;
        std::function<void(QWidget*, bool readOnly)> setReadOnly;
        const char* stops;
    };
    const auto line = [](QWidget* widget, bool readOnly) { qobject_cast<QLineEdit*>(widget)->setReadOnly(readOnly); };
    const auto spin = [](QWidget* widget, bool readOnly) {
        qobject_cast<QAbstractSpinBox*>(widget)->setReadOnly(readOnly);
    };
    const Case editable[] = {
        {"lineShown", line, "lineShown typed document button first"},
        {"amountShown", line, "amountShown typed document button first"},
        {"countShown", spin, "countShown typed document button first"},
        {"dayShown", spin, "dayShown dayShown dayShown typed document button first"},
    };
    for (const Case& c : editable) {
        SCOPED_TRACE(c.name);
        c.setReadOnly(field(c.name), false);
        EXPECT_EQ(tabStops(), c.stops);
        c.setReadOnly(field(c.name), true);
        EXPECT_EQ(tabStops(), "typed document button first");
    }
    line(field("typed"), true);
    EXPECT_EQ(tabStops(), "document button first");
    line(field("typed"), false);
    EXPECT_EQ(tabStops(), "typed document button first");
}

// A field that its window file keeps out of the Tab chain stays out when it
// becomes editable: only a stop the rule took is given back.
TEST_F(ReadOnlyTabStops, AFieldThatWasNoTabStopStaysNone)
{
    auto* typed = field<QLineEdit>("typed");
    typed->setFocusPolicy(Qt::ClickFocus);
    typed->setReadOnly(true);
    typed->setReadOnly(false);
    EXPECT_EQ(typed->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(tabStops(), "document button first");
}

} // namespace
