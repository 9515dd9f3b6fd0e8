#include "platform/ui/Sheet.h"

#include "platform/core/Log.h"

#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace platform {

namespace {

// One sheet that is up: where it came from, the window it is on, and who
// waits for its end. It also ends the sheet when the user closes it.
class Session : public QObject {
public:
    QPointer<QWidget> window;
    QPointer<QWidget> homeParent;
    Qt::WindowFlags homeFlags;
    std::function<void(int)> completion;
    QMetaObject::Connection dialogFinished;

    bool eventFilter(QObject* sheet, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        // end() hides the sheet itself; the close goes no further.
        event->ignore();
        Sheet::end(static_cast<QWidget*>(sheet), Sheet::Cancel);
        return true;
    }
};

QHash<const QWidget*, Session*>& sessions()
{
    static QHash<const QWidget*, Session*> bySheet;
    return bySheet;
}

void placeOn(QWidget* sheet, const QWidget* window)
{
    sheet->adjustSize();
    const QRect frame = window->geometry();
    sheet->move(frame.center().x() - sheet->width() / 2, frame.top());
}

} // namespace

void Sheet::begin(QWidget* sheet, QWidget* window, std::function<void(int)> completion)
{
    if (sessions().contains(sheet) || attachedSheet(window)) {
        log(QStringLiteral("Sheet %1 not begun: it is up already, or its window has one")
                .arg(sheet->objectName()));
        return;
    }
    auto* session = new Session;
    session->window = window;
    session->homeParent = sheet->parentWidget();
    session->homeFlags = sheet->windowFlags();
    session->completion = std::move(completion);
    sessions().insert(sheet, session);
    QObject::connect(sheet, &QObject::destroyed, session, [sheet] { delete sessions().take(sheet); });

    sheet->setParent(window, Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    if (auto* dialog = qobject_cast<QDialog*>(sheet))
        session->dialogFinished = QObject::connect(dialog, &QDialog::finished, session,
                                                   [sheet](int result) { end(sheet, result); });
    placeOn(sheet, window);
    sheet->installEventFilter(session);
    sheet->show();
}

void Sheet::end(QWidget* sheet, int returnCode)
{
    std::unique_ptr<Session> session(sessions().take(sheet));
    if (!session)
        return;
    sheet->removeEventFilter(session.get());
    QObject::disconnect(session->dialogFinished);
    sheet->hide();
    sheet->setWindowModality(Qt::NonModal);
    sheet->setParent(session->homeParent, session->homeFlags);
    if (session->completion)
        session->completion(returnCode);
}

QWidget* Sheet::attachedSheet(const QWidget* window)
{
    for (auto it = sessions().cbegin(); it != sessions().cend(); ++it)
        if (it.value()->window == window)
            return const_cast<QWidget*>(it.key());
    return nullptr;
}

} // namespace platform
