#include "platform/ui/ProgressWindow.h"

#include "platform/core/MainThread.h"
#include "platform/core/OperationQueue.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace platform {

namespace {

// The window itself: it stays up until the job has ended.
class JobWindow : public QWidget {
public:
    explicit JobWindow(const QString& title)
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(ProgressWindow::windowName);
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        setMinimumWidth(480);
        step->setObjectName(ProgressWindow::stepName);
        step->setTextFormat(Qt::PlainText);
        bar->setObjectName(ProgressWindow::barName);
        bar->setRange(0, 0); // busy until the first report
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(step);
        layout->addWidget(bar);
    }
    void report(const QString& text, int done, int total)
    {
        step->setText(text);
        bar->setRange(0, total);
        bar->setValue(done);
    }

    bool ended = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!ended)
            event->ignore();
    }

private:
    QLabel* step = new QLabel(this);
    QProgressBar* bar = new QProgressBar(this);
};

} // namespace

// 1. The window comes up before the job starts.
// 2. The job's reports reach the window through the main thread; its answer
//    comes last, after every report, and ends the wait.
// 3. The window goes once the job has ended.
bool ProgressWindow::run(const std::function<bool(const ProgressReport&)>& job)
{
    JobWindow window(title_);
    window.show();
    QEventLoop wait;
    bool answer = false;
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    queue.addOperation([&] {
        const bool done = job([&window](const QString& step, int stepsDone, int total) {
            MainThread::post([&window, step, stepsDone, total] { window.report(step, stepsDone, total); });
        });
        MainThread::post([&, done] {
            answer = done;
            window.ended = true;
            wait.quit();
        });
    });
    if (!window.ended)
        wait.exec();
    queue.waitUntilAllOperationsAreFinished();
    window.close();
    return answer;
}

} // namespace platform
