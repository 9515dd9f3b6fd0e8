// A window that opens gives the keyboard to its first Tab stop, a line
// edit's text selected so that the first key typed replaces it, unless its
// controller gave the keyboard to a widget; read-only fields are passed.
// Keys go through the window system.

#include "UserActions.h"

#include "platform/ui/WindowController.h"

#include <QLineEdit>
#include <QPointer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// The window "TabStops" (see ReadOnlyTabStopsTest), set up by the test
// once it has loaded.
class SetUpWindow : public WindowController {
public:
    explicit SetUpWindow(std::function<void(QWidget*)> setUp)
        : WindowController(QStringLiteral("TabStops")), setUp_(std::move(setUp))
    {
    }

protected:
    void windowDidLoad() override { setUp_(window()); }

private:
    std::function<void(QWidget*)> setUp_;
};

QLineEdit* field(QWidget* window, const char* name)
{
    return window->findChild<QLineEdit*>(QLatin1String(name));
}

TEST(InitialFocus, TheFirstTabStopTakesTheKeyboardWithItsTextSelected)
{
    struct Case {
        const char* name;
        std::function<void(QWidget*)> setUp;
        const char* focus;
        const char* textAfterTyping;
    } const cases[] = {
        {"the first field", [](QWidget* window) { field(window, "first")->setText(QStringLiteral("15")); }, "first",
         "7"},
        {"the first field made read-only: the next editable one",
         [](QWidget* window) {
             field(window, "first")->setReadOnly(true);
             field(window, "typed")->setText(QStringLiteral("15"));
         },
         "typed", "7"},
        {"a field the controller chose",
         [](QWidget* window) {
             field(window, "first")->setText(QStringLiteral("15"));
             field(window, "typed")->setText(QStringLiteral("15"));
             field(window, "typed")->setFocus();
         },
         "typed", "157"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<WindowController> controller = new SetUpWindow(c.setUp);
        controller->showWindow();
        useractions::settle();
        ASSERT_EQ(QApplication::activeWindow(), controller->window());
        auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->objectName().toStdString(), c.focus);
        QTest::keyClick(controller->window()->windowHandle(), Qt::Key_7);
        EXPECT_EQ(focus->text().toStdString(), c.textAfterTyping);
        delete controller.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
