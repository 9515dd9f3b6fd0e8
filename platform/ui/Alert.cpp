#include "platform/ui/Alert.h"

#include "platform/core/Localization.h"
#include "platform/ui/TestResponder.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace platform {

namespace {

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
    std::unique_ptr<QMessageBox> box(makeBox(*this, QApplication::activeWindow(), buttons));
    box->exec();
    return answerOf(*box, buttons);
}

void Alert::beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion)
{
    sheetWindow_ = window;
    const std::optional<int> answer = TestResponder<Alert>::respond(*this);
    sheetWindow_ = nullptr;
    if (answer) {
        deliverSheetAnswer(window, completion, *answer);
        return;
    }
    QList<QAbstractButton*> buttons;
    QMessageBox* box = makeBox(*this, window, buttons);
    // As a sheet it is its window's, titled as the window.
    if (window)
        box->setWindowTitle(window->windowTitle());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion] {
        if (completion)
            completion(answerOf(*box, buttons));
    });
    box->open();
}

Alert::Shown Alert::shown() const
{
    return Shown{messageText_, informativeText_, buttons(),
                 sheetWindow_ ? sheetWindow_->windowTitle() : QString(), sheetWindow_ != nullptr};
}

} // namespace platform
