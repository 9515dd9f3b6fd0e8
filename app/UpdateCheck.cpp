/*
 * Asks a version script for the newest version by running curl as a child process on a background
 * queue, then answers the user on the main thread. start sets running_ and queues the request, and
 * the background operation posts the reply back. showAnswer parses the reply with versionOfReply,
 * compares it with applicationVersion through compareVersions, then clears running_ and emits
 * finished, which waitUntilFinished waits for in a local event loop. One atomic time limit, shared
 * by every instance, bounds both curl and its child process.
 */
#include "app/UpdateCheck.h"

#include "platform/core/ChildProcess.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/MainThread.h"
#include "platform/core/OperationQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Workspace.h"

#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>

namespace {

const QString curlProgram = QStringLiteral("/usr/bin/curl");
// curl gives up after the time limit; the child process is stopped this much
// later, should curl itself hang.
constexpr int processMargin = 2000;

// Atomic so that setTimeLimit and start may run on different threads. With the default of 15000,
// curl gets "--max-time 15.000" and the child process 17000 ms.
std::atomic<int> timeLimitMilliseconds{15000};

// A number of a version without its leading zeros ("007" is "7", "0" is "").
QString significantDigits(const QString& number)
{
    // An all-zero or empty number gives an empty string, so a missing part of a version compares
    // equal to 0.
    qsizetype first = 0;
    while (first < number.size() && number.at(first) == QLatin1Char('0'))
        ++first;
    return number.mid(first);
}

// Compares two runs of digits by value, whatever their length.
int compareNumbers(const QString& a, const QString& b)
{
    const QString x = significantDigits(a);
    const QString y = significantDigits(b);
    // Without leading zeros, a longer run of digits is the larger number ("10" against "9"). Runs
    // of equal length compare character by character, which matches numeric order.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

void showAlert(const QString& message, const QString& informative, const QStringList& buttons, int* answer = nullptr)
{
    platform::Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    for (const QString& button : buttons)
        alert.addButtonWithTitle(button);
    const int response = alert.runModal();
    if (answer)
        *answer = response;
}

} // namespace

UpdateCheck::UpdateCheck(QObject* parent) : QObject(parent), queue_(std::make_unique<platform::OperationQueue>())
{
    queue_->setMaxConcurrentOperationCount(1);
}

UpdateCheck::~UpdateCheck() = default;

int UpdateCheck::timeLimit()
{
    return timeLimitMilliseconds;
}

void UpdateCheck::setTimeLimit(int milliseconds)
{
    timeLimitMilliseconds = milliseconds;
}

QString UpdateCheck::applicationVersion()
{
    return QStringLiteral(QUOR_VERSION);
}

QStringList UpdateCheck::curlArguments(const QString& url, int timeLimitMilliseconds)
{
    // The limit goes to curl in seconds with three decimals. Each option and the address are
    // separate items in the list.
    return {QStringLiteral("-s"),
            QStringLiteral("-f"),
            QStringLiteral("--proto"),
            QStringLiteral("=http,https"),
            QStringLiteral("--max-time"),
            QString::number(timeLimitMilliseconds / 1000.0, 'f', 3),
            QStringLiteral("--url"),
            url};
}

std::optional<QString> UpdateCheck::versionOfReply(const QByteArray& reply)
{
    QByteArray text = reply;
    if (text.endsWith("\r\n"))
        text.chop(2);
    else if (text.endsWith('\n'))
        text.chop(1);
    // Anchored, so the whole text must match: "1.2.10" passes, while "v1.2", "1." and an empty
    // reply do not.
    static const QRegularExpression versionPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    const QString version = QString::fromLatin1(text);
    if (!versionPattern.match(version).hasMatch())
        return std::nullopt;
    return version;
}

int UpdateCheck::compareVersions(const QString& a, const QString& b)
{
    const QStringList x = a.split(QLatin1Char('.'));
    const QStringList y = b.split(QLatin1Char('.'));
    // Runs to the end of the longer list. value(i) gives an empty string past the end, which
    // counts as 0, so "1.2" equals "1.2.0" and "1.10" is newer than "1.9".
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        if (const int order = compareNumbers(x.value(i), y.value(i)))
            return order;
    return 0;
}

void UpdateCheck::openDownloadPage(const QString& address)
{
    if (platform::Workspace::openURL(QUrl(address)))
        return;
    showAlert(
        L("The Quor download page could not be opened."),
        platform::format(L("No web browser could be started. The address of the page is:\n\n%@"), {address}),
        {});
}

// 1. In the background: curl asks the script, bounded in time.
// 2. On the main thread: the answer is shown, and a new check may start.
void UpdateCheck::start(const QString& versionScriptURL, const QString& downloadPageURL)
{
    if (running_)
        return;
    // Set on the main thread before queueing and cleared only in showAnswer, so any start in
    // between is ignored.
    running_ = true;
    const QStringList arguments = curlArguments(versionScriptURL, timeLimit());
    const int processLimit = timeLimit() + processMargin;
    // Lets the posted closure skip showAnswer when this object no longer exists by the time the
    // reply arrives.
    QPointer<UpdateCheck> self(this);
    queue_->addOperation([self, arguments, processLimit, downloadPageURL] {
        const std::optional<QByteArray> reply = platform::ChildProcess::run(curlProgram, arguments, processLimit);
        platform::MainThread::post([self, reply, downloadPageURL] {
            if (self)
                self->showAnswer(reply, downloadPageURL);
        });
    });
}

void UpdateCheck::waitUntilFinished()
{
    if (!running_)
        return;
    // The nested loop keeps the main thread handling events, including the posted answer, until
    // finished is emitted.
    QEventLoop loop;
    connect(this, &UpdateCheck::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

// Only a version greater than this build's is announced; a reply that names
// no version (no answer in time, an HTTP error, a page of another kind) says
// the check could not be made.
void UpdateCheck::showAnswer(const std::optional<QByteArray>& reply, const QString& downloadPageURL)
{
    const std::optional<QString> newest = reply ? versionOfReply(*reply) : std::nullopt;
    if (!newest) {
        showAlert(L("The check for updates could not be made."),
                  L("The newest version of Quor could not be read. Please check the connection to the internet "
                    "and try again later."),
                  {});
    } else if (compareVersions(*newest, applicationVersion()) > 0) {
        int answer = 0;
        showAlert(L("An update for Quor is available."),
                  platform::format(
                      L("\nThere is a newer version available (version %@).\nClick OK to go to the Quor download site.\n"),
                      {*newest}),
                  {L("OK"), L("Cancel")}, &answer);
        // Only OK, the first button, opens the download page.
        if (answer == platform::Alert::FirstButton)
            openDownloadPage(downloadPageURL);
    } else {
        showAlert(L("There are no newer versions available."), L("You are running the latest version of Quor.\n"), {});
    }
    // Cleared before the signal, so a slot connected to finished can start a new check.
    running_ = false;
    emit finished();
}
