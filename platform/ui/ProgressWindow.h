#pragma once

#include "platform/core/ProgressReport.h"

#include <QString>

#include <functional>

namespace platform {

// A window that shows a long job at work: the step it is at and a bar of
// the steps done, while the rest of the application waits. The window is
// application-modal, has no close button and refuses to close, so no other
// window takes input until the job has ended. A job runs on a background
// thread (run), or in pieces on the main thread between which the
// application answers, and which the user may cancel (runInPieces). Main
// thread only.
class ProgressWindow {
public:
    // The window's object name, and those of its step line and bar.
    static inline const QString windowName = QStringLiteral("progressWindow");
    static inline const QString stepName = QStringLiteral("progressStep");
    static inline const QString barName = QStringLiteral("progressBar");
    static inline const QString cancelName = QStringLiteral("progressCancel");

    explicit ProgressWindow(QString title) : title_(std::move(title)) {}

    // Shows the window, runs `job` on a background thread with a report
    // that the window shows (through the main thread, in the order
    // reported), and returns the job's answer once it has ended and the
    // window is gone. The job takes what it needs by value or owns it
    // alone meanwhile: the caller waits here.
    bool run(const std::function<bool(const ProgressReport&)>& job);

    // One piece of a job of the main thread: it does the steps that follow
    // the `done` ones, as many as take no longer than a blink, and answers
    // the steps done after it.
    using Piece = std::function<int(int done)>;
    // What the step line says once `done` steps are done.
    using StepText = std::function<QString(int done)>;

    // Shows the window with a Cancel button and runs `piece` from the event
    // loop, one call per pass, until `total` steps are done, so that the
    // application repaints and its timers fire between the pieces; the bar
    // shows the steps done. Returns true once every step is done, false when
    // the user cancelled (Cancel or Escape): the piece at work ends first and
    // no other follows.
    bool runInPieces(int total, const StepText& stepText, const Piece& piece);

private:
    QString title_;
};

} // namespace platform
