// A sheet sits on its window under the window's title bar and menu bar,
// centred, as the window manager shows it, also when it comes up the moment
// its window first shows; and a sheet brought up again has the text of its
// field selected, so that what the user types replaces it.

#include "OnTheDesktop.h"

#include "accounts/StatementOfAcctController.h"
#include "platform/ui/Sheet.h"

#include <QDebug>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace {

using platform::Sheet;

// The frame round a window once the window manager has put one round it and
// it no longer moves.
QRect settledFrame(const QWidget* window)
{
    QRect frame;
    QRect before;
    QTest::qWaitFor(
        [&] {
            before = frame;
            frame = quor::test::VirtualDesktop::current()->frameGeometry(window->winId());
            return frame.isValid() && frame.size() != window->size() && frame == before;
        },
        3000);
    return frame;
}

class SheetPlaces : public OnTheDesktop {
protected:
    // The statement of account, opened from its menu item, and the sheet for
    // its account that comes up with it.
    StatementOfAcctController* openStatement(QWidget** sheet)
    {
        auto* statement = qobject_cast<StatementOfAcctController*>(chosen("actionStatementOfAcct"));
        EXPECT_TRUE(statement);
        *sheet = nullptr;
        if (statement)
            QTest::qWaitFor([&] { return (*sheet = Sheet::attachedSheet(statement->window())) != nullptr; }, 3000);
        EXPECT_TRUE(*sheet);
        return statement;
    }
};

// The statement's sheet comes up as its window first shows, while the window
// manager is still framing and placing the window: each of several first
// openings it sits under the window's menu bar, its middle on the window's.
TEST_F(SheetPlaces, ASheetThatComesUpWithItsWindowSitsUnderItsMenuBar)
{
    for (int opening = 1; opening <= 5; ++opening) {
        SCOPED_TRACE(opening);
        QWidget* sheet = nullptr;
        StatementOfAcctController* statement = openStatement(&sheet);
        ASSERT_TRUE(sheet);
        const QRect window = settledFrame(statement->window());
        const QRect frame = settledFrame(sheet);
        const auto* menus = statement->window()->findChild<QMenuBar*>();
        ASSERT_TRUE(menus);
        const int underMenus = menus->mapToGlobal(QPoint(0, menus->height())).y();
        const auto where = [&] {
            QString text;
            QDebug(&text) << "window" << window << "sheet" << frame;
            return text.toStdString();
        };
        EXPECT_EQ(frame.top(), underMenus) << where();
        EXPECT_LE(std::abs(frame.center().x() - window.center().x()), 1) << where();
        ASSERT_TRUE(hasTheKeyboard(sheet)) << "active: " << activeTitle();
        press(QStringLiteral("Escape"));
        ASSERT_TRUE(hasTheKeyboard(statement->window())) << "active: " << activeTitle();
        const QPointer<QWidget> closing = statement->window();
        press(QStringLiteral("ctrl+w"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !closing || !closing->isVisible(); }, 3000));
    }
}

// Brought up again with the Account… button, the sheet has the code chosen
// before selected in its field: the code typed replaces it.
TEST_F(SheetPlaces, ASheetBroughtUpAgainHasItsFieldsTextSelected)
{
    QWidget* sheet = nullptr;
    StatementOfAcctController* statement = openStatement(&sheet);
    ASSERT_TRUE(sheet && hasTheKeyboard(sheet)) << "active: " << activeTitle();
    ASSERT_EQ(QApplication::focusWidget(), statement->acctSheetAcctCode);
    type(QStringLiteral("1210"));
    press(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Sheet::attachedSheet(statement->window()); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return statement->acctCode() == QStringLiteral("1210"); }, 5000))
        << "shown: " << statement->acctCode().toStdString();

    ASSERT_TRUE(hasTheKeyboard(statement->window())) << "active: " << activeTitle();
    auto* account = statement->window()->findChild<QPushButton*>(QStringLiteral("btnAccount"));
    ASSERT_TRUE(account);
    account->setFocus();
    press(QStringLiteral("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sheet::attachedSheet(statement->window()) == sheet; }, 3000));
    ASSERT_TRUE(hasTheKeyboard(sheet)) << "active: " << activeTitle();
    EXPECT_EQ(statement->acctSheetAcctCode->selectedText(), QStringLiteral("1210"));
    type(QStringLiteral("1220"));
    EXPECT_EQ(statement->acctSheetAcctCode->text(), QStringLiteral("1220"));
    press(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Sheet::attachedSheet(statement->window()); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statement->acctCode() == QStringLiteral("1220"); }, 5000))
        << "shown: " << statement->acctCode().toStdString();
}

} // namespace
