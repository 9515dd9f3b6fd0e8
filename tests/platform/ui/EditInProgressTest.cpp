// A window acts on what it shows: a shortcut, a menu command, closing and
// Quit first end the edit still in the field or cell with the keyboard, as
// Tab would; a window with unsaved changes asks before it closes, and Quit
// asks every such window before any closes. Keys and clicks go to the real
// widgets.

#include "UserActions.h"

#include "platform/ui/Alert.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace platform;

namespace {

using AlertResponder = TestResponder<Alert>;

// A record of a description and two amounts, as a window shows it: the
// record takes what a field or a cell hands over as its editing ends; Save,
// enabled while the record differs from what is stored, stores it.
class Editing : public WindowController, public TableViewDataSource {
    Q_OBJECT

public:
    explicit Editing(const QString& title) : WindowController(QStringLiteral("EditingWindow")), title_(title) {}
    // The window goes first: its field and table ask the record until then.
    ~Editing() override
    {
        if (isWindowLoaded())
            delete window();
    }

    QString storedDescription = QStringLiteral("Rent");
    QStringList storedAmounts{QStringLiteral("100"), QStringLiteral("200")};
    QString description = storedDescription;
    QStringList amounts = storedAmounts;
    // What each Save stored: "description amount amount".
    QStringList saves;

    QLineEdit* descriptionField = nullptr;
    TableView* lines = nullptr;
    QPushButton* btnSave = nullptr;

    bool hasUnsavedChanges() override { return description != storedDescription || amounts != storedAmounts; }

    int numberOfRowsInTableView(TableView*) override { return int(amounts.size()); }
    Value objectValueForTableColumn(TableView*, const QString& identifier, int row) override
    {
        return identifier == QLatin1String("amount") ? Value(amounts.value(row))
                                                     : Value(QStringLiteral("Account %1").arg(row + 1));
    }
    void setObjectValue(TableView*, const Value& value, const QString&, int row) override
    {
        amounts[row] = value.toString();
        offerSave();
    }

public slots:
    void save()
    {
        storedDescription = description;
        storedAmounts = amounts;
        saves.append(QStringList{description, amounts.join(QLatin1Char(' '))}.join(QLatin1Char(' ')));
        offerSave();
    }

protected:
    void awakeFromNib() override
    {
        setTitle(title_);
        descriptionField = outlet<QLineEdit>(QStringLiteral("description"));
        lines = outlet<TableView>(QStringLiteral("lines"));
        btnSave = outlet<QPushButton>(QStringLiteral("btnSave"));
        descriptionField->setText(description);
        connect(descriptionField, &QLineEdit::editingFinished, this, [this] {
            description = descriptionField->text();
            offerSave();
        });
        lines->setDataSource(this);
    }

private:
    void offerSave() { btnSave->setEnabled(hasUnsavedChanges()); }

    QString title_;
};

// The question a window with unsaved changes asks, on that window.
Alert::Shown questionOn(const QString& title)
{
    return {"Do you want to save the changes made?",
            "Click Cancel to go back and Save your changes",
            {"Cancel", "Don't Save"},
            title,
            true};
}

class EditInProgressTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ApplicationMenus::instance().load(QStringLiteral("TestMenus"), &menuTarget)); }

    void TearDown() override
    {
        for (WindowController* window : WindowRegistry::windows())
            delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ApplicationMenus::instance().unload();
    }

    // An editing window shown with the keyboard in its description, after
    // what it holds.
    static Editing* openWithTheKeyboardInItsDescription(const QString& title = QStringLiteral("Rent Voucher"))
    {
        auto* window = new Editing(title);
        window->showWindow();
        QApplication::setActiveWindow(window->window());
        useractions::click(window->descriptionField);
        useractions::press(window->descriptionField, Qt::Key_End);
        return window;
    }

    // A key pressed where the keyboard is, as the keyboard sends it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no control has the keyboard";
        QTest::keyClick(focus, key, modifiers);
        useractions::settle();
    }

    static void type(const QString& text)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no control has the keyboard";
        useractions::type(focus, text);
    }

    static bool isOpen(WindowController* window) { return WindowRegistry::windows().contains(window); }

    // Lets a Save pressed by its shortcut (an animated click) and the
    // answer of a sheet arrive.
    static void settle() { QTest::qWait(200); }

    QObject menuTarget;
};

// Ctrl+S with the keyboard still in the description saves what it shows,
// though Save was not enabled yet; the keyboard stays where the typing was.
TEST_F(EditInProgressTest, CtrlSTakesInTheFieldStillBeingTypedIn)
{
    Editing* window = openWithTheKeyboardInItsDescription();
    type(QStringLiteral(" paid"));
    ASSERT_FALSE(window->btnSave->isEnabled());
    press(Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_EQ(window->saves, QStringList{"Rent paid 100 200"});
    EXPECT_EQ(QApplication::focusWidget(), window->descriptionField);
    EXPECT_EQ(window->descriptionField->cursorPosition(), 9);
    type(QStringLiteral("!"));
    EXPECT_EQ(window->descriptionField->text(), QStringLiteral("Rent paid!"));
}

// Ctrl+S with a cell still being typed in: the table takes the amount, Save
// stores it, and the keyboard is on the table at that cell.
TEST_F(EditInProgressTest, CtrlSTakesInTheCellStillBeingTypedIn)
{
    Editing* window = openWithTheKeyboardInItsDescription();
    useractions::doubleClickCell(window->lines, 1, 1);
    ASSERT_EQ(QApplication::focusWidget()->parentWidget(), window->lines->viewport()) << "no cell is edited";
    type(QStringLiteral("250"));
    press(Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_EQ(window->saves, QStringList{"Rent 100 250"});
    EXPECT_EQ(QApplication::focusWidget(), window->lines);
    EXPECT_EQ(window->lines->currentIndex().row(), 1);
    EXPECT_EQ(window->lines->horizontalHeader()->visualIndex(window->lines->currentIndex().column()), 1);
}

// Keys the field takes for itself are no command: Ctrl+C copies the
// selection and the edit goes on, its selection as it was.
TEST_F(EditInProgressTest, KeysTheFieldTakesForItselfLeaveTheEditGoingOn)
{
    Editing* window = openWithTheKeyboardInItsDescription();
    type(QStringLiteral(" paid"));
    press(Qt::Key_Left, Qt::ShiftModifier);
    press(Qt::Key_Left, Qt::ShiftModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("id"));
    EXPECT_EQ(window->description, QStringLiteral("Rent")) << "the edit ended";
    EXPECT_EQ(window->descriptionField->selectedText(), QStringLiteral("id"));
}

// Ctrl+W with the keyboard still in the description asks; Cancel leaves the
// typing where it was, its selection too; Don't Save closes the window and
// nothing is saved.
TEST_F(EditInProgressTest, ClosingAsksAboutTheEditStillInItsFieldAndCancelKeepsTheTyping)
{
    Editing* window = openWithTheKeyboardInItsDescription();
    type(QStringLiteral(" paid"));
    press(Qt::Key_Left, Qt::ShiftModifier);
    {
        AlertResponder alerts({Alert::FirstButton});
        press(Qt::Key_W, Qt::ControlModifier);
        settle();
        EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{questionOn("Rent Voucher")});
    }
    ASSERT_TRUE(isOpen(window));
    EXPECT_EQ(QApplication::focusWidget(), window->descriptionField);
    EXPECT_EQ(window->descriptionField->selectedText(), QStringLiteral("d"));
    EXPECT_EQ(window->descriptionField->cursorPosition(), 8);

    AlertResponder alerts({Alert::SecondButton});
    press(Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_EQ(alerts.shown().size(), 1);
    EXPECT_FALSE(isOpen(window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window the keyboard only went through closes at once.
TEST_F(EditInProgressTest, AWindowWithoutChangesClosesAtOnce)
{
    Editing* window = openWithTheKeyboardInItsDescription();
    useractions::doubleClickCell(window->lines, 1, 0);
    AlertResponder alerts(QList<int>{});
    press(Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_FALSE(isOpen(window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Quit asks each window with unsaved changes, front to back, before any
// closes: Cancel on the second question leaves all three open, the first
// window's changes too; Don't Save on both closes every window.
TEST_F(EditInProgressTest, QuitAsksEveryChangedWindowBeforeAnyCloses)
{
    Editing* back = openWithTheKeyboardInItsDescription(QStringLiteral("Back"));
    type(QStringLiteral(" paid"));
    Editing* untouched = openWithTheKeyboardInItsDescription(QStringLiteral("Untouched"));
    Editing* front = openWithTheKeyboardInItsDescription(QStringLiteral("Front"));
    type(QStringLiteral(" due"));
    QAction* quit = ApplicationMenus::instance().action(QStringLiteral("actionQuit"));
    {
        AlertResponder alerts({Alert::SecondButton, Alert::FirstButton});
        press(Qt::Key_Q, Qt::ControlModifier);
        settle();
        EXPECT_EQ(alerts.shown(), (QList<Alert::Shown>{questionOn("Front"), questionOn("Back")}));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowRegistry::windows().size(), 3);
    for (Editing* window : {back, untouched, front}) {
        ASSERT_TRUE(isOpen(window));
        EXPECT_TRUE(window->window()->isVisible());
    }
    EXPECT_EQ(front->descriptionField->text(), QStringLiteral("Rent due"));
    EXPECT_TRUE(front->hasUnsavedChanges());

    AlertResponder alerts({Alert::SecondButton, Alert::SecondButton});
    quit->trigger();
    settle();
    EXPECT_EQ(alerts.shown().size(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(WindowRegistry::windows().isEmpty());
}

} // namespace

#include "EditInProgressTest.moc"
