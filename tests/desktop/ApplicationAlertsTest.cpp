// The application's own alerts (here the update check's answer) carry the
// application's name on their frames, whatever window is in front when
// they come up; the keyboard goes back to that window when they go.

#include "OnTheDesktop.h"

#include "book/SettingKeys.h"

#include <QMessageBox>
#include <QTimer>

namespace {

class ApplicationAlerts : public OnTheDesktop {};

TEST_F(ApplicationAlerts, TheUpdateChecksAnswerIsTitledQuorOverTheWindowInFront)
{
    // An address of a protocol the check never uses: it fails at once.
    settings().setObject(QStringLiteral("ftp://127.0.0.1/version"), SettingKeys::versionScriptURL);
    platform::WindowController* payables = chosen("actionPayables");
    ASSERT_TRUE(payables && hasTheKeyboard(payables->window())) << "active: " << activeTitle();

    // The answer waits for the user in a loop of its own: it is read and
    // answered (Return) from there.
    QString title;
    QString message;
    bool answered = false;
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        answer.stop();
        message = box->text();
        if (hasTheKeyboard(box))
            title = desktop().title(box->winId());
        press(QStringLiteral("Return"));
        answered = true;
    });
    answer.start();
    chosen("actionCheckForUpdates");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));

    EXPECT_EQ(message.toStdString(), "The check for updates could not be made.");
    EXPECT_EQ(title.toStdString(), "Quor");
    EXPECT_TRUE(hasTheKeyboard(payables->window())) << "active: " << activeTitle();
}

} // namespace
