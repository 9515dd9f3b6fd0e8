#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {
class OperationQueue;
}

// The check for a newer version of Quor: asks the version script for the
// newest version with curl in the background, bounded in time, and tells the
// user on the main thread: a newer version (OK opens the download page), no
// newer version, or that the check could not be made. Windows stay
// responsive meanwhile; a request while a check runs is ignored.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    explicit UpdateCheck(QObject* parent = nullptr);
    // Waits for a running check to end; its answer is then not shown.
    ~UpdateCheck() override;

    // Starts a check against the version script at `versionScriptURL`; the
    // page opened for a newer version is `downloadPageURL`. Nothing happens
    // while a check runs.
    void start(const QString& versionScriptURL, const QString& downloadPageURL);
    bool isRunning() const { return running_; }
    // Main thread: returns once the running check has shown its answer.
    void waitUntilFinished();

    // How long a check may take (milliseconds); tests shorten it.
    static int timeLimit();
    static void setTimeLimit(int milliseconds);

    // The version a reply of the script names: the reply without one
    // trailing line end ("\n" or "\r\n"), when that is numbers separated by
    // points; none for anything else.
    static std::optional<QString> versionOfReply(const QByteArray& reply);
    // Compares two versions number by number (a missing number counts as
    // 0): negative, zero or positive as `a` is older, equal or newer.
    static int compareVersions(const QString& a, const QString& b);
    // curl's arguments for a check: silent, HTTP errors as failures, web
    // protocols only, bounded in time, and the address as an argument of
    // its own (never through a shell).
    static QStringList curlArguments(const QString& url, int timeLimitMilliseconds);
    // This build's version.
    static QString applicationVersion();
    // Opens the download page at `address` in the user's web browser; when
    // no browser can be started, an alert says so and shows the address for
    // the user to copy.
    static void openDownloadPage(const QString& address);

signals:
    // The check's answer has been shown.
    void finished();

private:
    void showAnswer(const std::optional<QByteArray>& reply, const QString& downloadPageURL);

    std::unique_ptr<platform::OperationQueue> queue_;
    bool running_ = false;
};
