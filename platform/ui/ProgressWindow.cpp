#include "platform/ui/ProgressWindow.h"

#include "platform/core/Localization.h"
#include "platform/core/MainThread.h"
#include "platform/core/OperationQueue.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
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
        cancel->setObjectName(ProgressWindow::cancelName);
        cancel->hide();
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { cancelled = true; });
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(step);
        layout->addWidget(bar);
        layout->addLayout(buttons);
    }
    void allowCancel()
    {
        cancel->show();
        cancel->setDefault(true);
    }
    void report(const QString& text, int done, int total)
    {
        step->setText(text);
        bar->setRange(0, total);
        bar->setValue(done);
    }

    bool ended = false;
    bool cancelled = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!ended)
            event->ignore();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && cancel->isVisible())
            cancelled = true;
        else
            QWidget::keyPressEvent(event);
    }

private:
    QLabel* step = new QLabel(this);
    QProgressBar* bar = new QProgressBar(this);
    QPushButton* cancel = new QPushButton(L("Cancel"), this);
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

// 1. The window comes up, at no step done, before the first piece.
// 2. A zero timer runs one piece per pass of the event loop, so whatever
//    else is pending (painting, timers, the Cancel button) is handled
//    between two pieces.
// 3. A job done ends the wait before a cancel does: its work is complete.
bool ProgressWindow::runInPieces(int total, const StepText& stepText, const Piece& piece)
{
    JobWindow window(title_);
    window.allowCancel();
    window.report(stepText(0), 0, total);
    window.show();
    QEventLoop wait;
    int done = 0;
    QTimer next;
    QObject::connect(&next, &QTimer::timeout, &wait, [&] {
        if (done >= total || window.cancelled) {
            wait.quit();
            return;
        }
        done = piece(done);
        window.report(stepText(done), done, total);
    });
    next.start(0);
    wait.exec();
    next.stop();
    window.ended = true;
    window.close();
    return done >= total;
}

} // namespace platform
