#include "UserActions.h"

#include "platform/ui/Sheet.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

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

// A sheet as window files hold them: a field, then its buttons in a row;
// each click is recorded by the button's title.
struct ButtonSheet {
    ButtonSheet(const QStringList& titles, QWidget* sheetWidget = nullptr)
        : sheet(sheetWidget ? sheetWidget : new QWidget(&window))
    {
        window.setWindowTitle(QStringLiteral("General Vouchers for the Period 202612"));
        window.resize(700, 400);
        window.move(100, 100);
        auto* layout = new QHBoxLayout(sheet);
        field = new QLineEdit(sheet);
        layout->addWidget(field);
        for (const QString& title : titles) {
            auto* button = new QPushButton(title, sheet);
            QObject::connect(button, &QPushButton::clicked, [this, title] { clicked.append(title); });
            layout->addWidget(button);
            buttons.append(button);
        }
        sheet->hide();
        show(&window);
    }
    QPushButton* button(const QString& title) const
    {
        for (QPushButton* button : buttons)
            if (button->text() == title)
                return button;
        return nullptr;
    }
    // A key as it comes from the keyboard, to the field the user types in.
    void press(Qt::Key key)
    {
        field->setFocus();
        QTest::keyClick(sheet->windowHandle(), key);
        settle();
    }
    QWidget window;
    QWidget* sheet;
    QLineEdit* field = nullptr;
    QList<QPushButton*> buttons;
    QStringList clicked;
};

// Return presses the default button (marked so, else the one titled OK, Save
// or Done); Escape the one titled Cancel, Close or Don't Save, and nothing
// on a sheet without one.
TEST(Sheet, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton)
{
    const struct {
        QStringList buttons;
        QString markedDefault;
        QString onReturn;
        QString onEscape;
    } cases[] = {
        {{"Cancel", "OK"}, "", "OK", "Cancel"},
        {{"Save as Default", "Cancel", "OK"}, "OK", "OK", "Cancel"},
        {{"Don't Save", "Save"}, "", "Save", "Don't Save"},
        {{"Remove", "Remove Missing Books", "Done"}, "", "Done", ""},
        {{"Close"}, "Close", "Close", "Close"},
        {{"Choose…", "Stop", "Close", "Copy"}, "Copy", "Copy", "Close"},
        {{"Expand All"}, "", "", ""},
    };
    for (const auto& given : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            ButtonSheet sheet(given.buttons);
            if (!given.markedDefault.isEmpty())
                sheet.button(given.markedDefault)->setDefault(true);
            Sheet::begin(sheet.sheet, &sheet.window);
            settle();
            sheet.press(key);
            const QString expected = key == Qt::Key_Escape ? given.onEscape : given.onReturn;
            EXPECT_EQ(sheet.clicked, expected.isEmpty() ? QStringList() : QStringList{expected})
                << given.buttons.join(", ").toStdString() << " key " << key;
            Sheet::end(sheet.sheet);
        }
    }
}

TEST(Sheet, TheDefaultButtonIsDrawnAsTheDefault)
{
    ButtonSheet sheet({"Cancel", "OK"});
    Sheet::begin(sheet.sheet, &sheet.window);
    EXPECT_TRUE(sheet.button("OK")->isDefault());
    EXPECT_FALSE(sheet.button("Cancel")->isDefault());
    EXPECT_EQ(Sheet::defaultButton(sheet.sheet), sheet.button("OK"));
    EXPECT_EQ(Sheet::cancelButton(sheet.sheet), sheet.button("Cancel"));
    Sheet::end(sheet.sheet);
}

// A default button that is disabled takes no Return; the sheet stays up.
TEST(Sheet, ADisabledDefaultButtonIsNotPressed)
{
    ButtonSheet sheet({"Cancel", "Save"});
    sheet.button("Save")->setEnabled(false);
    Sheet::begin(sheet.sheet, &sheet.window);
    settle();
    sheet.press(Qt::Key_Return);
    EXPECT_EQ(sheet.clicked, QStringList());
    EXPECT_EQ(Sheet::attachedSheet(&sheet.window), sheet.sheet);
    Sheet::end(sheet.sheet);
}

// A dialog's own Escape (reject) does not run where the sheet has no cancel
// button; its Return presses the sheet's default.
TEST(Sheet, ADialogSheetAnswersTheKeysAsAnyOther)
{
    auto* dialog = new QDialog;
    ButtonSheet sheet({"Remove", "Done"}, dialog);
    dialog->setParent(&sheet.window, dialog->windowFlags());
    QList<int> answers;
    Sheet::begin(dialog, &sheet.window, [&](int code) { answers.append(code); });
    settle();
    sheet.press(Qt::Key_Escape);
    EXPECT_EQ(Sheet::attachedSheet(&sheet.window), dialog);
    EXPECT_EQ(answers, QList<int>());
    sheet.press(Qt::Key_Return);
    EXPECT_EQ(sheet.clicked, QStringList{"Done"});
    Sheet::end(dialog);
}

// The Return or Escape that a sheet answers, ending it, goes no further: the
// window under it does not take the key too (a dialog window would press
// its own default button on Return, and go on Escape).
TEST(Sheet, AKeyTheSheetAnswersGoesNoFurther)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QDialog window;
        QStringList clicked;
        auto* save = new QPushButton(QStringLiteral("Save"), &window);
        save->setDefault(true);
        QObject::connect(save, &QPushButton::clicked, [&] { clicked.append(QStringLiteral("window's Save")); });
        auto* sheet = new QWidget(&window);
        auto* layout = new QHBoxLayout(sheet);
        auto* field = new QLineEdit(sheet);
        layout->addWidget(field);
        for (const QString& title : {QStringLiteral("Cancel"), QStringLiteral("OK")}) {
            auto* button = new QPushButton(title, sheet);
            QObject::connect(button, &QPushButton::clicked, [&, title, sheet] {
                clicked.append(title);
                Sheet::end(sheet);
            });
            layout->addWidget(button);
        }
        sheet->hide();
        show(&window);
        Sheet::begin(sheet, &window);
        settle();
        field->setFocus();
        QTest::keyClick(sheet->windowHandle(), key);
        // A default button pressed by a key clicks a moment later.
        QTest::qWait(300);
        EXPECT_EQ(clicked, QStringList{key == Qt::Key_Return ? "OK" : "Cancel"});
        EXPECT_FALSE(Sheet::attachedSheet(&window));
        EXPECT_TRUE(window.isVisible());
    }
}

// The sheet's title bar shows its window's title, also when that changes;
// the sheet's own title stays as the code set it.
TEST(Sheet, ItsTitleBarShowsTheWindowsTitle)
{
    ButtonSheet sheet({"Cancel", "OK"});
    sheet.sheet->setWindowTitle(QStringLiteral("Close Financial Year"));
    Sheet::begin(sheet.sheet, &sheet.window);
    settle();
    ASSERT_TRUE(sheet.sheet->windowHandle());
    EXPECT_EQ(sheet.sheet->windowHandle()->title(), "General Vouchers for the Period 202612");
    EXPECT_EQ(sheet.sheet->windowTitle(), "Close Financial Year");
    sheet.window.setWindowTitle(QStringLiteral("General Vouchers for the Period 202701"));
    EXPECT_EQ(sheet.sheet->windowHandle()->title(), "General Vouchers for the Period 202701");
    sheet.sheet->setWindowTitle(QStringLiteral("Close Account"));
    EXPECT_EQ(sheet.sheet->windowHandle()->title(), "General Vouchers for the Period 202701");
    Sheet::end(sheet.sheet);
}

// Centred under the window's title bar and menu bar, and along with the
// window when it moves or changes size.
TEST(Sheet, SitsCentredUnderTheWindowsTitleBarAndMovesWithIt)
{
    for (const bool withMenus : {false, true}) {
        ButtonSheet sheet({"Cancel", "OK"});
        int menusHeight = 0;
        if (withMenus) {
            auto* menus = new QMenuBar(&sheet.window);
            menus->addMenu(QStringLiteral("Quor"));
            menus->setGeometry(0, 0, sheet.window.width(), menus->sizeHint().height());
            menus->show();
            menusHeight = menus->height();
        }
        Sheet::begin(sheet.sheet, &sheet.window);
        settle();
        const auto expectUnder = [&] {
            const QRect client = sheet.window.geometry();
            const QRect frame = sheet.sheet->frameGeometry();
            EXPECT_EQ(frame.top(), client.top() + menusHeight) << withMenus;
            EXPECT_LE(std::abs(frame.center().x() - client.center().x()), 1)
                << frame.center().x() << " under " << client.center().x();
        };
        expectUnder();
        sheet.window.move(160, 130);
        settle();
        expectUnder();
        sheet.window.resize(600, 380);
        settle();
        expectUnder();
        Sheet::end(sheet.sheet);
    }
}

// A sheet that lay in its window file without margins keeps a window's
// margins round its contents: its first field stands off its edge.
TEST(Sheet, KeepsAWindowsMarginsRoundItsContents)
{
    ButtonSheet sheet({"Cancel", "OK"});
    sheet.sheet->layout()->setContentsMargins(0, 0, 0, 0);
    Sheet::begin(sheet.sheet, &sheet.window);
    settle();
    const int margin = sheet.sheet->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    EXPECT_GT(margin, 0);
    EXPECT_EQ(sheet.field->geometry().left(), margin);
    Sheet::end(sheet.sheet);
}

// Nothing cut: the title bar has room for the title, and a list in the sheet
// for its longest entry.
TEST(Sheet, IsWideEnoughForItsTitleAndItsWidestRow)
{
    const QString longest = QStringLiteral("PostgreSQL bookkeeper@accounts.example.com/acme_retail_2026_archive");
    ButtonSheet sheet({"Remove", "Done"});
    auto* list = new QListWidget(sheet.sheet);
    list->setMinimumWidth(120);
    list->addItems({QStringLiteral("SQLite @/home/user/Documents/Zirado.sqlite"), longest});
    sheet.sheet->layout()->addWidget(list);
    sheet.window.setWindowTitle(QStringLiteral("Quor Preferences for the Book of Acme Retail Limited in 2026"));
    Sheet::begin(sheet.sheet, &sheet.window);
    settle();
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(sheet.sheet->frameGeometry().width(),
              QFontMetrics(bold).horizontalAdvance(sheet.window.windowTitle()));
    EXPECT_GE(list->viewport()->width(), QFontMetrics(list->font()).horizontalAdvance(longest));
    EXPECT_LE(sheet.sheet->frameGeometry().width(), sheet.window.screen()->availableGeometry().width());
    Sheet::end(sheet.sheet);
}

} // namespace
