// An alert begun while its window is still opening (a list that cannot read
// the book says so from its load) waits for the window and comes in front
// of it with the keyboard: Return answers it, and the list has the keyboard
// after it. Checked as the window manager sees it.

#include "OnTheDesktop.h"

#include "vouchers/JournalListController.h"

#include <QFile>
#include <QMessageBox>

namespace {

class AlertsOfOpeningWindows : public OnTheDesktop {
protected:
    void TearDown() override
    {
        OnTheDesktop::TearDown();
        QFile::rename(awayPath(), defaultBookPath());
    }

    static QString awayPath() { return defaultBookPath() + QStringLiteral(".away"); }
};

TEST_F(AlertsOfOpeningWindows, AnAlertBegunAsItsListOpensComesInFrontAndReturnAnswersIt)
{
    // The book's file is gone: a list opened now cannot read it.
    ASSERT_TRUE(QFile::rename(defaultBookPath(), awayPath()));
    for (const char* item : {"actionGeneralVouchers", "actionVoucherList"}) {
        SCOPED_TRACE(item);
        auto* list = chosen<JournalListController>(item);
        ASSERT_TRUE(list);
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = alertOn(list->window())) != nullptr; }, 3000));
        EXPECT_EQ(alert->text(), QStringLiteral("The list could not be read."));
        EXPECT_TRUE(hasTheKeyboard(alert)) << "active: " << activeTitle();

        press(QStringLiteral("Return"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return alertOn(list->window()) == nullptr; }, 3000));
        EXPECT_TRUE(hasTheKeyboard(list->window())) << "active: " << activeTitle();
        list->closeWithoutAsking();
        settle();
    }
}

} // namespace
