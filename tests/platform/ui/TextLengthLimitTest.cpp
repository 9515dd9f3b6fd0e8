// A field limited to a column's length counts characters as the book's
// columns do: a text of exactly that many characters is taken whole, even
// with characters outside the Basic Multilingual Plane (two UTF-16 units
// each); one character more is refused whole with a beep.

#include "platform/ui/Beep.h"
#include "platform/ui/TextLengthLimit.h"
#include "support/HostileText.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(TextLengthLimit, CountsCharactersAndRefusesALongerTextWhole)
{
    const struct {
        const char* name;
        QString text;
        bool taken;
    } cases[] = {
        {"at the length, with emoji", quor::test::textOfLength(20, 3), true},
        {"one over", quor::test::textOfLength(21, 3), false},
        {"ASCII at the length", QString(20, QLatin1Char('x')), true},
        {"only emoji at the length", QString::fromUtf8("😀").repeated(20), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit field;
        platform::limitTextLength(&field, 20);
        field.setText(QStringLiteral("kept"));
        field.selectAll();
        platform::BeepRecorder beeps;
        field.insert(c.text);
        EXPECT_EQ(field.text(), c.taken ? c.text : QStringLiteral("kept"));
        EXPECT_EQ(beeps.count(), c.taken ? 0 : 1);
    }
    EXPECT_EQ(platform::textTooLongMessage(20), "This text can have at most 20 characters.");
}

} // namespace
