// The mouse wheel changes a pop-up, date or number field only while it has
// the keyboard; over any other the wheel scrolls what lies under it. Every
// window made from a window file follows the rule. Wheel events reach the
// widget under the pointer as the window system delivers them.

#include "WindowFileTest.h"

#include "platform/ui/AmountEditor.h"
#include "platform/ui/WindowController.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The window "WheelFields": the field "notes" above a scroll area, taller
// than the window, holding the pop-up "currency" (USD, EUR, GBP), the date
// "day" (2024-03-15), the number "count" (5) and the amount "amount" (12.50).
class FocusedWheel : public WindowFileTest {
protected:
    FocusedWheel() : WindowFileTest("WheelFields") {}

    // The field's value as it shows it.
    QString valueOf(const char* name) const
    {
        if (auto* popUp = field<QComboBox>(name))
            return popUp->currentText();
        if (auto* spin = field<QAbstractSpinBox>(name))
            return spin->text();
        return field<QLineEdit>(name)->text();
    }

    int scrolled() const { return field<QScrollArea>("scrollArea")->verticalScrollBar()->value(); }

    // One notch down over the middle of the field.
    void wheelOver(const char* name) const
    {
        QWidget* shown = field(name);
        useractions::wheel(controller_->window(),
                           shown->mapTo(controller_->window(), shown->rect().center()));
    }
};

TEST_F(FocusedWheel, WithoutTheKeyboardAFieldKeepsItsValueAndTheScrollAreaScrolls)
{
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"currency", "USD"}, {"day", "2024-03-15"}, {"count", "5"}, {"amount", "12.50"}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        field<QScrollArea>("scrollArea")->verticalScrollBar()->setValue(0);
        field("notes")->setFocus();
        useractions::settle();
        wheelOver(given.name);
        EXPECT_EQ(valueOf(given.name), given.value);
        EXPECT_GT(scrolled(), 0);
        EXPECT_TRUE(field("notes")->hasFocus());
    }
}

// The date steps the part of it the text cursor is in.
TEST_F(FocusedWheel, AFieldWithTheKeyboardTakesTheWheel)
{
    for (const char* name : {"currency", "day", "count"}) {
        SCOPED_TRACE(name);
        field<QScrollArea>("scrollArea")->verticalScrollBar()->setValue(0);
        field(name)->setFocus();
        useractions::settle();
        const QString before = valueOf(name);
        wheelOver(name);
        EXPECT_NE(valueOf(name), before);
        EXPECT_EQ(scrolled(), 0);
    }
    EXPECT_EQ(valueOf("currency"), "EUR");
    EXPECT_EQ(valueOf("count"), "4");
}

} // namespace
