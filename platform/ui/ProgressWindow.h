#pragma once

#include "platform/core/ProgressReport.h"

#include <QString>

#include <functional>

namespace platform {

// A window that shows a long job at work: the step it is at and a bar of
// the steps done, while the rest of the application waits. The job runs on
// a background thread; the window is application-modal, has no close
// button and refuses to close, so no other window takes input until the
// job has ended. Main thread only.
class ProgressWindow {
public:
    // The window's object name, and those of its step line and bar.
    static inline const QString windowName = QStringLiteral("progressWindow");
    static inline const QString stepName = QStringLiteral("progressStep");
    static inline const QString barName = QStringLiteral("progressBar");

    explicit ProgressWindow(QString title) : title_(std::move(title)) {}

    // Shows the window, runs `job` on a background thread with a report
    // that the window shows (through the main thread, in the order
    // reported), and returns the job's answer once it has ended and the
    // window is gone. The job takes what it needs by value or owns it
    // alone meanwhile: the caller waits here.
    bool run(const std::function<bool(const ProgressReport&)>& job);

private:
    QString title_;
};

} // namespace platform
