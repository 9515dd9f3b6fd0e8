#include "UserActions.h"

#include "platform/ui/Sheet.h"

#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

// A window with a hidden widget that serves as its sheet, as a window file
// holds one.
struct WindowWithSheet {
    WindowWithSheet()
    {
        sheet = new QWidget(&window);
        sheet->hide();
        show(&window);
    }
    QWidget window;
    QWidget* sheet;
    QList<int> answers;
    std::function<void(int)> record() { return [this](int code) { answers.append(code); }; }
};

TEST(Sheet, ComesUpWindowModalOnItsWindowAndGoesBackHiddenWithItsCode)
{
    WindowWithSheet given;
    Sheet::begin(given.sheet, &given.window, given.record());
    settle();
    EXPECT_EQ(Sheet::attachedSheet(&given.window), given.sheet);
    EXPECT_TRUE(given.sheet->isVisible());
    EXPECT_TRUE(given.sheet->isWindow());
    EXPECT_EQ(given.sheet->windowModality(), Qt::WindowModal);

    Sheet::end(given.sheet, 7);
    Sheet::end(given.sheet, 8);
    EXPECT_EQ(given.answers, QList<int>{7});
    EXPECT_EQ(Sheet::attachedSheet(&given.window), nullptr);
    EXPECT_FALSE(given.sheet->isVisible());
    EXPECT_FALSE(given.sheet->isWindow());
    EXPECT_EQ(given.sheet->parentWidget(), &given.window);
}

TEST(Sheet, AWindowHoldsOneSheetAtATime)
{
    WindowWithSheet given;
    auto* second = new QWidget(&given.window);
    second->hide();
    Sheet::begin(given.sheet, &given.window, given.record());
    Sheet::begin(second, &given.window, given.record());
    EXPECT_EQ(Sheet::attachedSheet(&given.window), given.sheet);
    EXPECT_FALSE(second->isVisible());
    Sheet::end(second, Sheet::OK);
    EXPECT_EQ(given.answers, QList<int>());
}

TEST(Sheet, ClosedByTheUserItEndsWithCancel)
{
    WindowWithSheet given;
    Sheet::begin(given.sheet, &given.window, given.record());
    given.sheet->close();
    EXPECT_EQ(given.answers, QList<int>{Sheet::Cancel});
    EXPECT_EQ(Sheet::attachedSheet(&given.window), nullptr);
}

TEST(Sheet, ADialogSheetEndsWithItsResult)
{
    const struct {
        void (QDialog::*finish)();
        int code;
    } cases[] = {{&QDialog::accept, Sheet::OK}, {&QDialog::reject, Sheet::Cancel}};
    for (const auto& given : cases) {
        QWidget window;
        auto* dialog = new QDialog(&window);
        QList<int> answers;
        Sheet::begin(dialog, &window, [&](int code) { answers.append(code); });
        (dialog->*given.finish)();
        EXPECT_EQ(answers, QList<int>{given.code});
        EXPECT_EQ(Sheet::attachedSheet(&window), nullptr);
    }
}

} // namespace
