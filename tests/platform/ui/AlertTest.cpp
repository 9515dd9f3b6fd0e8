/*
 * Tests alerts in two ways: against a test responder, which records each shown alert and answers
 * with queued button codes, and as real message boxes on a shown window. Modal runs answer at
 * once. Sheets answer only after events are processed, and not at all if their window is gone.
 * Responders nest, and the newest one answers. Real sheets are window-modal, titled as the owning
 * window even over a sheet, wide enough for that title, and show their texts as plain, selectable
 * text.
 */
#include "UserActions.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowPlacement.h"

#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using namespace platform;
using namespace useractions;

namespace {

// Three buttons in order, so their codes run 1000, 1001 and 1002.
Alert deleteAlert()
{
    Alert alert;
    alert.setMessageText(QStringLiteral("Delete Account"));
    alert.setInformativeText(QStringLiteral("Are you sure you want to delete the selected record?"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    alert.addButtonWithTitle(QStringLiteral("Delete"));
    alert.addButtonWithTitle(QStringLiteral("Keep"));
    return alert;
}

TEST(Alert, RunModalAnswersWithTheCodeOfTheButtonChosenInTurn)
{
    TestResponder<Alert> alerts({Alert::ThirdButton, Alert::SecondButton});
    Alert alert = deleteAlert();
    // The first queued answer, ThirdButton, gives code 1002; the second, SecondButton, gives 1001.
    EXPECT_EQ(alert.runModal(), 1002);
    EXPECT_EQ(alert.runModal(), 1001);
    // Past the answers given: the default button.
    EXPECT_EQ(alert.runModal(), 1000);
    ASSERT_EQ(alerts.shown().size(), 3);
    // A modal run records no sheet window title and a false sheet flag.
    EXPECT_EQ(alerts.shown().first(),
              (Alert::Shown{"Delete Account", "Are you sure you want to delete the selected record?",
                            {"Cancel", "Delete", "Keep"}, QString(), false}));
}

TEST(Alert, WithoutButtonsOffersOneOK)
{
    TestResponder<Alert> alerts({Alert::FirstButton});
    Alert alert;
    alert.setMessageText(QStringLiteral("There are no newer versions available."));
    alert.runModal();
    // An alert given no buttons offers a single OK button.
    EXPECT_EQ(alerts.shown().first().buttons, QStringList{"OK"});
}

TEST(Alert, OffscreenWithoutAResponderAModalAlertTakesTheDefaultButtonAtOnce)
{
    // With no responder and no user, the default first button answers.
    EXPECT_EQ(deleteAlert().runModal(), Alert::FirstButton);
}

TEST(Alert, TheNewestResponderAnswersAndThePreviousOneComesBack)
{
    TestResponder<Alert> outer({Alert::SecondButton});
    {
        TestResponder<Alert> inner({Alert::ThirdButton});
        EXPECT_EQ(deleteAlert().runModal(), Alert::ThirdButton);
    }
    // Once the inner responder is gone the outer one answers again, and it saw only this alert.
    EXPECT_EQ(deleteAlert().runModal(), Alert::SecondButton);
    EXPECT_EQ(outer.shown().size(), 1);
}

TEST(Alert, ASheetAnswersAfterTheCallHasReturned)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Chart of Accounts"));
    TestResponder<Alert> alerts({Alert::SecondButton});
    std::optional<int> answer;
    deleteAlert().beginSheetModalForWindow(&window, [&](int response) { answer = response; });
    // The handler has not run yet when the call returns; settling the events then delivers 1001.
    EXPECT_FALSE(answer.has_value());
    settle();
    EXPECT_EQ(answer, 1001);
    EXPECT_EQ(alerts.shown().first().sheetWindowTitle, QStringLiteral("Chart of Accounts"));
    EXPECT_TRUE(alerts.shown().first().asSheet);
}

TEST(Alert, ASheetWhoseWindowIsGoneAnswersNobody)
{
    auto* window = new QWidget;
    TestResponder<Alert> alerts({Alert::SecondButton});
    bool answered = false;
    deleteAlert().beginSheetModalForWindow(window, [&](int) { answered = true; });
    // The window is deleted before events are processed, so the handler must never be called.
    delete window;
    settle();
    EXPECT_FALSE(answered);
}

// Without a responder the real message box comes up on the window, titled
// as the window, and waits for a click.
TEST(Alert, ARealSheetAnswersWithTheButtonTheUserClicks)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Chart of Accounts"));
    show(&window);
    std::optional<int> answer;
    deleteAlert().beginSheetModalForWindow(&window, [&](int response) { answer = response; });
    settle();
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    // The real box is modal to its window only, and it takes the window's title rather than its
    // message.
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Chart of Accounts"));
    EXPECT_EQ(box->text(), QStringLiteral("Delete Account"));
    // The first button added, Cancel, is the default.
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
    QPushButton* keep = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QLatin1String("Keep"))
            keep = static_cast<QPushButton*>(button);
    ASSERT_NE(keep, nullptr);
    // Clicking Keep, the third button, answers 1002.
    click(keep);
    EXPECT_EQ(answer, 1002);
}

// An alert on a sheet belongs to the sheet's window: it is titled as that
// window (never as the sheet, nor as the application when the sheet has no
// title) and wide enough for its title bar to show the title whole, however
// short its texts are. Its answer tells what the test responder records too.
TEST(Alert, OnASheetItIsTitledAsTheSheetsWindowInFull)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Statement of Accounts as at Mar 15, 2024 (for 1210 in USD)"));
    show(&window);
    // Runs once with a titled sheet and once with an untitled one.
    for (const QString& sheetTitle : {QStringLiteral("Create"), QString()}) {
        SCOPED_TRACE(sheetTitle.toStdString());
        QWidget sheet;
        sheet.setWindowTitle(sheetTitle);
        auto* layout = new QVBoxLayout(&sheet);
        layout->addWidget(new QPushButton(QStringLiteral("Cancel")));
        Sheet::begin(&sheet, &window);
        settle();
        {
            // Scoped so the responder is gone before the real box is shown below.
            TestResponder<Alert> alerts({Alert::FirstButton});
            Alert refusal;
            refusal.setInformativeText(QStringLiteral("Please select a valid Currency Code."));
            // An empty handler is allowed, since only the title and the size are checked.
            refusal.beginSheetModalForWindow(&sheet, {});
            settle();
            ASSERT_EQ(alerts.shown().size(), 1);
            EXPECT_EQ(alerts.shown().first().sheetWindowTitle, window.windowTitle());
        }
        Alert refusal;
        refusal.setInformativeText(QStringLiteral("Please select a valid Currency Code."));
        refusal.beginSheetModalForWindow(&sheet, {});
        settle();
        auto* box = sheet.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), window.windowTitle());
        // The box must be at least as wide as the window's title needs in a title bar.
        EXPECT_GE(box->width(), WindowPlacement::titleBarWidth(window.windowTitle()));
        box->close();
        settle();
        // The box is closed and the sheet ended so that the next pass starts with a fresh sheet.
        Sheet::end(&sheet);
    }
}

// Texts from the book reach alerts: a message or an informative text that
// looks like markup shows as typed.
TEST(Alert, ARealSheetShowsItsTextsAsPlainText)
{
    QWidget window;
    show(&window);
    Alert alert;
    alert.setMessageText(QStringLiteral("<b>Account</b> <script>alert(1)</script>"));
    alert.setInformativeText(QStringLiteral("<i>O'Brien</i> &amp; {DETAILS}"));
    alert.beginSheetModalForWindow(&window, nullptr);
    settle();
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    // The box, and each label showing the message or the informative text, must use plain text so
    // that the markup appears as typed. Exactly two such labels must be found.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    int plain = 0;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == alert.messageText() || label->text() == alert.informativeText()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            ++plain;
        }
    }
    EXPECT_EQ(plain, 2);
    box->close();
    settle();
}

// An alert's texts can be selected with the mouse and copied, such as an
// address the user is to open by hand.
TEST(Alert, ARealSheetsTextsCanBeSelectedAndCopied)
{
    QWidget window;
    show(&window);
    Alert alert;
    alert.setMessageText(QStringLiteral("The page could not be opened."));
    alert.setInformativeText(QStringLiteral("Its address is:\n\nhttps://quor.example/download?a=1&b=2"));
    alert.beginSheetModalForWindow(&window, nullptr);
    settle();
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    QStringList copied;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() != alert.messageText() && label->text() != alert.informativeText())
            continue;
        // The clipboard is cleared before each label, so a copy that fails shows up as empty text.
        QApplication::clipboard()->clear();
        // From the middle of the first line's start to the end of the last line.
        const QRect text = label->contentsRect();
        // The drag starts at the left edge of the first line, half a line down, and ends at the
        // bottom right, selecting the whole text.
        const QPoint start(text.left() + 1, text.top() + label->fontMetrics().height() / 2);
        const QPoint end = text.bottomRight();
        QTest::mousePress(label, Qt::LeftButton, {}, start);
        QTest::mouseMove(label, end);
        QTest::mouseRelease(label, Qt::LeftButton, {}, end);
        // Copies the selection with Control+C; the joined results must equal both texts in order.
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        copied.append(QApplication::clipboard()->text());
    }
    EXPECT_EQ(copied.join("|").toStdString(),
              (alert.messageText() + "|" + alert.informativeText()).toStdString());
    box->close();
    settle();
}

} // namespace
