#pragma once

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace platform {

// Answers a modal subject (an alert, a save or open panel) in place of the
// user, so that modal code runs unattended in tests. While one is alive it is
// the installed responder for its kind of subject (the newest one wins; the
// previous one comes back when it ends), and it records what every subject
// showed when it came up.
//
//     TestResponder<Alert> alerts({Alert::SecondButton});
//     ... code that runs an alert ...
//     alerts.shown()   // one Alert::Shown with the texts and buttons
//
// A subject type provides:
//     struct Shown;                             what a test checks afterwards
//     Shown shown() const;                      its state when it comes up
//     static constexpr int unansweredResponse;  the answer once the answers run out
//     static constexpr const char* kindName;    its kind, for the log ("alert")
//
// An answering function gets the live subject: a panel's responder may choose
// a file (setDirectory, setNameFieldStringValue) or work the panel's accessory
// widgets before it answers.
template <typename Subject>
class TestResponder {
public:
    using Shown = typename Subject::Shown;
    using Answer = std::function<int(Subject&)>;

    explicit TestResponder(Answer answer)
        : answer_(std::move(answer)), previous_(std::exchange(installed(), this))
    {
    }

    // Answers the subjects in turn with these responses, then with
    // Subject::unansweredResponse.
    explicit TestResponder(QList<int> responses)
        : TestResponder(Answer([this, responses = std::move(responses)](Subject&) {
              const qsizetype turn = shown_.size() - 1;
              return turn < responses.size() ? responses.at(turn) : Subject::unansweredResponse;
          }))
    {
    }

    ~TestResponder() { installed() = previous_; }

    TestResponder(const TestResponder&) = delete;
    TestResponder& operator=(const TestResponder&) = delete;

    const QList<Shown>& shown() const { return shown_; }

    // For the subject itself, when it comes up: the installed responder's
    // answer, after recording the subject; none without a responder.
    static std::optional<int> respond(Subject& subject)
    {
        TestResponder* responder = installed();
        if (!responder)
            return std::nullopt;
        responder->shown_.append(subject.shown());
        return responder->answer_(subject);
    }

    // The same for a subject about to wait for the user in a modal loop.
    // Without a responder on the offscreen platform nobody could ever
    // answer, so the subject is logged and answered with
    // Subject::unansweredResponse instead of waiting forever. (A sheet waits
    // for nobody: a test answers a real one through its widgets.)
    static std::optional<int> respondToModal(Subject& subject)
    {
        if (const std::optional<int> answer = respond(subject))
            return answer;
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            return std::nullopt;
        log(QStringLiteral("A modal %1 came up with nobody to answer it; answered %2")
                .arg(QLatin1String(Subject::kindName))
                .arg(Subject::unansweredResponse));
        return Subject::unansweredResponse;
    }

private:
    static TestResponder*& installed()
    {
        static TestResponder* current = nullptr;
        return current;
    }

    Answer answer_;
    QList<Shown> shown_;
    TestResponder* previous_;
};

// Hands a test's answer to a sheet's completion from the event loop: a user
// answers a sheet after it came up, never within the call that brought it up,
// and never once its window (when it has one) is gone.
inline void deliverSheetAnswer(QWidget* window, const std::function<void(int)>& completion, int answer)
{
    QObject* context = window ? static_cast<QObject*>(window) : QCoreApplication::instance();
    QTimer::singleShot(0, context, [completion, answer] {
        if (completion)
            completion(answer);
    });
}

} // namespace platform
