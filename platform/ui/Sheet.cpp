#include "platform/ui/Sheet.h"

#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/InitialFocus.h"
#include "platform/ui/KeyboardReturn.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QListView>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// The first of the sheet's shown buttons titled with one of the texts, in
// the order of the texts.
QPushButton* buttonTitled(const QWidget* sheet, std::initializer_list<const char*> titles)
{
    const QList<QPushButton*> buttons = sheet->findChildren<QPushButton*>();
    for (const char* title : titles)
        for (QPushButton* button : buttons)
            if (button->isVisibleTo(sheet) && button->text().remove(QLatin1Char('&')) == L(title))
                return button;
    return nullptr;
}

void press(QPushButton* button)
{
    if (button && button->isEnabled())
        button->click();
}

// The width each list of the sheet needs to show its widest row whole.
QList<std::pair<QListView*, int>> widestRows(const QWidget* sheet)
{
    QList<std::pair<QListView*, int>> widths;
    for (QListView* list : sheet->findChildren<QListView*>())
        if (list->isVisibleTo(sheet) && list->model() && list->model()->rowCount() > 0)
            widths.append({list, list->sizeHintForColumn(0) + 2 * list->frameWidth()
                                     + list->verticalScrollBar()->sizeHint().width()});
    return widths;
}

QRect screenArea(const QWidget* sheet, const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : sheet->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// A widget of a window file lies in its window without margins of its own;
// as a window of its own it keeps a window's margins round its contents.
void giveWindowMargins(QWidget* sheet)
{
    QLayout* layout = sheet->layout();
    if (!layout || !layout->contentsMargins().isNull())
        return;
    const QStyle* style = sheet->style();
    layout->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                               style->pixelMetric(QStyle::PM_LayoutTopMargin),
                               style->pixelMetric(QStyle::PM_LayoutRightMargin),
                               style->pixelMetric(QStyle::PM_LayoutBottomMargin));
}

// 1. The size its layout asks for, its lists as wide as their widest rows.
// 2. Wider for the title bar. 3. Never wider than the screen.
void fitToContents(QWidget* sheet, const QWidget* window)
{
    giveWindowMargins(sheet);
    sheet->adjustSize();
    const QString title = window ? window->windowTitle() : sheet->windowTitle();
    int width = std::max(sheet->width(), WindowPlacement::titleBarWidth(title));
    const QRect area = screenArea(sheet, window);
    const QMargins frame = WindowPlacement::frameMargins(sheet);
    if (area.isValid())
        width = std::min(width, area.width() - frame.left() - frame.right());
    sheet->resize(std::max(width, sheet->minimumSizeHint().width()), sheet->height());
}

// The top of a window's contents: under its title bar and its menu bar.
int contentsTop(const QWidget* window)
{
    const auto* menus = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    return window->geometry().top() + (menus && menus->isVisible() ? menus->geometry().bottom() + 1 : 0);
}

// The frame a window manager puts round the sheet: known once it has put one
// round it, until then taken to be the window's. While the window manager is
// still framing the sheet, its frame can be reported smaller than the sheet
// itself (a pixel square): such a frame is not known yet either.
QMargins sheetFrame(const QWidget* sheet, const QWidget* window)
{
    const QRect frame = sheet->frameGeometry();
    const QRect client = sheet->geometry();
    return frame != client && frame.contains(client) ? WindowPlacement::frameMargins(sheet)
                                                     : WindowPlacement::frameMargins(window);
}

// Where a sheet's contents go: its frame centred under the window's title
// bar and menu bar, on the screen. The place is that of the contents, not of
// the frame: a sheet moved as it comes up may not have its frame yet, and a
// frame's place asked for then lands the contents there instead.
QPoint placeFor(const QWidget* sheet, const QWidget* window)
{
    const QRect client = window->geometry();
    const QMargins margins = sheetFrame(sheet, window);
    const QSize frame = sheet->size().grownBy(margins);
    QPoint corner(client.center().x() + 1 - frame.width() / 2, contentsTop(window));
    const QRect area = screenArea(sheet, window);
    if (area.isValid())
        corner = WindowPlacement::keptInside(corner, frame, area);
    return corner + QPoint(margins.left(), margins.top());
}

// The title bar shows the window's title; the sheet's own title stays what
// the code made it.
void showTitle(QWidget* sheet, const QWidget* window)
{
    QWindow* handle = sheet->windowHandle();
    if (handle && window && !window->windowTitle().isEmpty())
        handle->setTitle(window->windowTitle());
}

// One sheet that is up: where it came from, the window it is on, and who
// waits for its end. It also ends the sheet when the user closes it, answers
// Return and Escape, and keeps the sheet on its window.
class Session : public QObject {
public:
    explicit Session(QWidget* window) : keyboard(window) {}

    QPointer<QWidget> sheet;
    QPointer<QWidget> window;
    QPointer<QWidget> homeParent;
    Qt::WindowFlags homeFlags;
    std::function<void(int)> completion;
    std::function<bool()> holdsChanges;
    // Where the keyboard goes back to when the sheet ends.
    KeyboardReturn keyboard;
    QMetaObject::Connection dialogFinished;
    // The lists widened for their rows, with the minimum width each had.
    QList<std::pair<QPointer<QListView>, int>> widenedLists;

    // Places the sheet on its window, anew after the window or the sheet
    // changed size or place.
    void place()
    {
        const QPoint corner = placeFor(sheet, window);
        if (sheet->geometry().topLeft() != corner)
            sheet->setGeometry(QRect(corner, sheet->size()));
    }

    void widenLists()
    {
        for (const auto& [list, width] : widestRows(sheet)) {
            widenedLists.append({list, list->minimumWidth()});
            list->setMinimumWidth(std::max(list->minimumWidth(), width));
        }
    }

    void narrowLists()
    {
        for (const auto& [list, width] : widenedLists)
            if (list)
                list->setMinimumWidth(width);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == sheet)
            return sheetEvent(event);
        if (watched == window)
            windowEvent(event);
        return false;
    }

private:
    bool sheetEvent(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::Close:
            // end() hides the sheet itself; the close goes no further.
            event->ignore();
            Sheet::end(sheet, Sheet::Cancel);
            return true;
        case QEvent::KeyPress:
            return keyPressed(*static_cast<QKeyEvent*>(event));
        case QEvent::WindowTitleChange:
            showTitle(sheet, window);
            return false;
        case QEvent::Resize:
            if (window)
                place();
            return false;
        default:
            return false;
        }
    }

    void windowEvent(const QEvent* event)
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::WindowTitleChange:
            showTitle(sheet, window);
            break;
        default:
            break;
        }
    }

    // Keys that no control of the sheet took: Return and Enter for the
    // default button, Escape for the cancel button (a dialog's own answer to
    // them never runs).
    bool keyPressed(const QKeyEvent& key)
    {
        if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            press(Sheet::defaultButton(sheet));
            return true;
        case Qt::Key_Escape:
            press(Sheet::cancelButton(sheet));
            return true;
        default:
            return false;
        }
    }
};

// Quit, from the application's menus: it works from a sheet as from its
// window, and asks about what the sheet holds as about the window's changes.
QAction* quitItem()
{
    return ApplicationMenus::instance().action(QStringLiteral("actionQuit"));
}

QHash<const QWidget*, Session*>& sessions()
{
    static QHash<const QWidget*, Session*> bySheet;
    return bySheet;
}

} // namespace

// 1. Made a dialog window of the window, modal to it alone.
// 2. Its default button drawn as one, its size fitted to what it shows.
// 3. Shown under the window's title, placed and given the keyboard.
void Sheet::begin(QWidget* sheet, QWidget* window, std::function<void(int)> completion,
                  std::function<bool()> holdsChanges)
{
    if (sessions().contains(sheet) || attachedSheet(window)) {
        log(QStringLiteral("Sheet %1 not begun: it is up already, or its window has one")
                .arg(sheet->objectName()));
        return;
    }
    auto* session = new Session(window);
    session->sheet = sheet;
    session->window = window;
    session->homeParent = sheet->parentWidget();
    session->homeFlags = sheet->windowFlags();
    session->completion = std::move(completion);
    session->holdsChanges = std::move(holdsChanges);
    sessions().insert(sheet, session);
    QObject::connect(sheet, &QObject::destroyed, session, [sheet] { delete sessions().take(sheet); });

    // A title and a close button (closing cancels); it neither shrinks to
    // an icon nor fills the screen apart from its window.
    sheet->setParent(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                 | Qt::WindowCloseButtonHint);
    sheet->setWindowModality(Qt::WindowModal);
    if (auto* dialog = qobject_cast<QDialog*>(sheet))
        session->dialogFinished = QObject::connect(dialog, &QDialog::finished, session,
                                                   [sheet](int result) { end(sheet, result); });
    if (QPushButton* button = defaultButton(sheet))
        button->setDefault(true);
    session->widenLists();
    fitToContents(sheet, window);
    if (window)
        session->place();
    sheet->installEventFilter(session);
    if (window)
        window->installEventFilter(session);
    if (QAction* quit = quitItem())
        sheet->addAction(quit);
    sheet->show();
    showTitle(sheet, window);
    // Its focus went when it was put away: it comes up in its first field.
    InitialFocus::give(sheet);
    sheet->activateWindow();
}

void Sheet::end(QWidget* sheet, int returnCode)
{
    std::unique_ptr<Session> session(sessions().take(sheet));
    if (!session)
        return;
    sheet->removeEventFilter(session.get());
    if (session->window)
        session->window->removeEventFilter(session.get());
    QObject::disconnect(session->dialogFinished);
    if (QAction* quit = quitItem())
        sheet->removeAction(quit);
    session->narrowLists();
    sheet->hide();
    sheet->setWindowModality(Qt::NonModal);
    sheet->setParent(session->homeParent, session->homeFlags);
    if (session->completion)
        session->completion(returnCode);
    session->keyboard.giveBack();
}

QWidget* Sheet::windowOf(const QWidget* sheet)
{
    const Session* session = sessions().value(sheet);
    return session ? session->window.data() : nullptr;
}

bool Sheet::holdsChanges(const QWidget* window)
{
    const Session* session = sessions().value(attachedSheet(window));
    return session && session->holdsChanges && session->holdsChanges();
}

QWidget* Sheet::attachedSheet(const QWidget* window)
{
    for (auto it = sessions().cbegin(); it != sessions().cend(); ++it)
        if (it.value()->window == window)
            return const_cast<QWidget*>(it.key());
    return nullptr;
}

QPushButton* Sheet::defaultButton(const QWidget* sheet)
{
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisibleTo(sheet))
            return button;
    return buttonTitled(sheet, {"OK", "Save", "Done"});
}

QPushButton* Sheet::cancelButton(const QWidget* sheet)
{
    return buttonTitled(sheet, {"Cancel", "Close", "Don't Save"});
}

} // namespace platform
