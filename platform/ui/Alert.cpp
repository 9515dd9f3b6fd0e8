#include "platform/ui/Alert.h"

#include "platform/core/Localization.h"
#include "platform/ui/KeyboardReturn.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <memory>

namespace platform {

namespace {

// The window an alert on `on` belongs to: the window of a sheet, else the
// window `on` is in.
const QWidget* windowOf(const QWidget* on)
{
    const QWidget* window = on->window();
    const QWidget* under = Sheet::windowOf(window);
    return under ? under->window() : window;
}

// An alert is titled as the window it is on (never as a sheet), or as the
// application, and wide enough for its title bar to show the title whole.
// The box fixes its own size as it shows, from its layout: the layout is
// made at least that wide.
void giveTitle(QMessageBox* box, const QString& title)
{
    box->setWindowTitle(title);
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = WindowPlacement::titleBarWidth(title) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A message box showing the alert; its buttons keep the alert's order, so a
// button's place in `buttons` gives its answer.
QMessageBox* makeBox(const Alert& alert, QWidget* parent, QList<QAbstractButton*>& buttons)
{
    auto* box = new QMessageBox(parent);
    // Messages carry texts from the book (codes, titles, failed statements):
    // shown as typed, never read as markup. The user may select and copy
    // them (an address, a file name, an error to pass on).
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setText(alert.messageText());
    box->setInformativeText(alert.informativeText());
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        informative->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    for (const QString& title : alert.buttons()) {
        QPushButton* button = box->addButton(title, QMessageBox::ActionRole);
        if (title == L("Cancel"))
            box->setEscapeButton(button);
        buttons.append(button);
    }
    box->setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    giveTitle(box, alert.windowTitle());
    return box;
}

int answerOf(const QMessageBox& box, const QList<QAbstractButton*>& buttons)
{
    const qsizetype index = buttons.indexOf(box.clickedButton());
    return index < 0 ? Alert::unansweredResponse : Alert::FirstButton + int(index);
}

} // namespace

QStringList Alert::buttons() const
{
    return buttons_.isEmpty() ? QStringList{L("OK")} : buttons_;
}

int Alert::runModal()
{
    if (const std::optional<int> answer = TestResponder<Alert>::respondToModal(*this))
        return *answer;
    QList<QAbstractButton*> buttons;
    // It comes up over the window in front and gives that window its
    // keyboard back, but it is not that window's: it carries the
    // application's name.
    QWidget* window = QApplication::activeWindow();
    const KeyboardReturn keyboard(window);
    std::unique_ptr<QMessageBox> box(makeBox(*this, window, buttons));
    box->exec();
    keyboard.giveBack();
    return answerOf(*box, buttons);
}

void Alert::beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion)
{
    sheetWindow_ = window;
    const std::optional<int> answer = TestResponder<Alert>::respond(*this);
    if (answer) {
        sheetWindow_ = nullptr;
        deliverSheetAnswer(window, completion, *answer);
        return;
    }
    QList<QAbstractButton*> buttons;
    QMessageBox* box = makeBox(*this, window, buttons);
    sheetWindow_ = nullptr;
    KeyboardReturn::openDialog(box, window, [box, buttons, completion](int) {
        if (completion)
            completion(answerOf(*box, buttons));
    });
}

Alert::Shown Alert::shown() const
{
    return Shown{messageText_, informativeText_, buttons(), sheetWindow_ ? windowTitle() : QString(),
                 sheetWindow_ != nullptr};
}

QString Alert::windowTitle() const
{
    return sheetWindow_ ? windowOf(sheetWindow_)->windowTitle() : QGuiApplication::applicationDisplayName();
}

} // namespace platform
