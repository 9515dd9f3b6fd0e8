/*
 * Runs a Qt save dialog from the panel's settings and reads the user's choice back into the panel.
 * makeDialog builds a non-native QFileDialog from the message, prompt, folder, name and file
 * types, and lends it the accessory widget. finish takes the choice when the dialog is accepted,
 * gives the accessory back to its former parent and clears dialog_; runModal, the sheet completion
 * and the destructor each end a dialog through it. While dialog_ is set, changing the allowed
 * types updates the live dialog. A test responder is asked before any dialog opens, and an OK from
 * it meets the same replace question the dialog asks.
 */
#include "platform/ui/SavePanel.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/KeyboardReturn.h"
#include "platform/ui/TestResponder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPointer>

#include <memory>

namespace platform {

namespace {

// True only when the name has a non-empty suffix listed in types, ignoring case: "notes.CSV" with
// {"csv"} counts, "notes" never does, and "a.tar.gz" is judged by "gz" alone.
bool hasTypeOf(const QString& name, const QStringList& types)
{
    const QString suffix = QFileInfo(name).suffix();
    return !suffix.isEmpty() && types.contains(suffix, Qt::CaseInsensitive);
}

// All patterns go into one filter: {"csv", "txt"} gives the single entry "*.csv *.txt", so the
// dialog offers them as one choice.
QStringList nameFilters(const QStringList& types)
{
    QStringList patterns;
    for (const QString& type : types)
        patterns.append(QStringLiteral("*.") + type);
    return {patterns.join(QLatin1Char(' '))};
}

// The question the file dialog asks before its choice replaces a file,
// asked of a test's choice too: true when nothing is there to replace or the
// user lets it be replaced.
bool confirmsReplacing(const QString& path)
{
    const QFileInfo chosen(path);
    if (!chosen.exists() || chosen.isDir())
        return true;
    Alert alert;
    alert.setMessageText(format(L("%@ already exists."), {chosen.fileName()}));
    alert.setInformativeText(L("Do you want to replace it?"));
    alert.addButtonWithTitle(L("Cancel"));
    alert.addButtonWithTitle(L("Replace"));
    // "Cancel" is the first button and "Replace" the second, so only Replace confirms and any
    // other result refuses.
    return alert.runModal() == Alert::SecondButton;
}

} // namespace

SavePanel::SavePanel(QObject* parent)
    : QObject(parent), prompt_(L("Save")), directory_(QDir::homePath())
{
}

SavePanel::~SavePanel()
{
    // The pointer is copied first because finish clears dialog_.
    if (QFileDialog* dialog = dialog_) {
        // Ending as rejected gives the accessory back before the delete, which would otherwise
        // destroy it as one of the dialog's children.
        finish(*dialog, QDialog::Rejected);
        delete dialog;
    }
}

void SavePanel::setDirectory(const QString& directory)
{
    // A relative path is made absolute against the current directory and cleaned, so "a/../b" is
    // stored as ".../b".
    directory_ = QDir::cleanPath(QDir(directory).absolutePath());
}

QString SavePanel::nameFieldStringValue() const
{
    // "report" with {"csv", "txt"} gives "report.csv"; "report.txt" and any name without allowed
    // types are returned unchanged.
    if (name_.isEmpty() || allowedFileTypes_.isEmpty() || hasTypeOf(name_, allowedFileTypes_))
        return name_;
    return name_ + QLatin1Char('.') + allowedFileTypes_.first();
}

void SavePanel::setAllowedFileTypes(const QStringList& types)
{
    // Only an extension the old types allowed and the new ones do not is stripped: "data.csv"
    // going from {"csv"} to {"txt"} becomes "data", shown as "data.txt". Emptying the types keeps
    // the name whole.
    if (!types.isEmpty() && hasTypeOf(name_, allowedFileTypes_) && !hasTypeOf(name_, types))
        name_ = QFileInfo(name_).completeBaseName();
    allowedFileTypes_ = types;
    updateDialogFileTypes();
}

QString SavePanel::url() const
{
    return QDir(directory_).filePath(nameFieldStringValue());
}

int SavePanel::runModal()
{
    if (const std::optional<int> answer = respondForTest(true))
        return *answer;
    QWidget* window = QApplication::activeWindow();
    // Made before the dialog so the keyboard can go back after finish.
    const KeyboardReturn keyboard(window);
    std::unique_ptr<QFileDialog> dialog(makeDialog(window));
    const int result = dialog->exec();
    // Called before the unique_ptr deletes the dialog, so the choice is read and the accessory
    // returned first.
    finish(*dialog, result);
    keyboard.giveBack();
    return result == QDialog::Accepted ? OK : Cancel;
}

void SavePanel::beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion)
{
    // Set only while the responder answers, so shown() reports a sheet and its window title.
    sheetWindow_ = window;
    const std::optional<int> answer = respondForTest(false);
    sheetWindow_ = nullptr;
    if (answer) {
        deliverSheetAnswer(window, completion, *answer);
        return;
    }
    QFileDialog* dialog = makeDialog(window);
    // A panel gone meanwhile answers nobody.
    KeyboardReturn::openDialog(dialog, window, [self = QPointer<SavePanel>(this), dialog, completion](int result) {
        if (!self)
            return;
        // Reads the choice from the dialog captured when it was made.
        self->finish(*dialog, result);
        if (completion)
            completion(result == QDialog::Accepted ? OK : Cancel);
    });
}

void SavePanel::cancel()
{
    // Does nothing when no real dialog is up, as while a test responder answers.
    if (dialog_)
        dialog_->reject();
}

SavePanel::Shown SavePanel::shown() const
{
    return Shown{message_,
                 prompt_,
                 directory_,
                 nameFieldStringValue(),
                 allowedFileTypes_,
                 accessory_ ? accessory_->objectName() : QString(),
                 sheetWindow_ ? sheetWindow_->windowTitle() : QString(),
                 sheetWindow_ != nullptr};
}

std::optional<int> SavePanel::respondForTest(bool modal)
{
    const std::optional<int> answer =
        modal ? TestResponder<SavePanel>::respondToModal(*this) : TestResponder<SavePanel>::respond(*this);
    // An OK naming an existing file turns into Cancel unless the user chooses Replace.
    if (answer == OK && !confirmsReplacing(url()))
        return Cancel;
    return answer;
}

void SavePanel::configure(QFileDialog& dialog) const
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(nameFieldStringValue());
}

void SavePanel::takeChoice(const QFileDialog& dialog)
{
    // The first selected path is split into folder and file name, so url() rebuilds the same path.
    const QFileInfo chosen(dialog.selectedFiles().value(0));
    setDirectory(chosen.absolutePath());
    name_ = chosen.fileName();
}

// A non-native file dialog: only that one can hold the accessory widget.
QFileDialog* SavePanel::makeDialog(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Without a message of its own it is titled as its window.
    dialog->setWindowTitle(message_.isEmpty() && parent ? parent->window()->windowTitle() : message_);
    dialog->setLabelText(QFileDialog::Accept, prompt_);
    dialog->setDirectory(directory_);
    // Set before updateDialogFileTypes, which does nothing without it.
    dialog_ = dialog;
    updateDialogFileTypes();
    configure(*dialog);
    if (accessory_) {
        // Remembered so finish can give the accessory back to this parent.
        accessoryHome_ = accessory_->parentWidget();
        auto* grid = static_cast<QGridLayout*>(dialog->layout());
        // The accessory takes a new row under the dialog's rows, spanning every column.
        grid->addWidget(accessory_, grid->rowCount(), 0, 1, grid->columnCount());
        accessory_->show();
    }
    return dialog;
}

// Reads the choice and gives the accessory back before the dialog goes.
void SavePanel::finish(QFileDialog& dialog, int result)
{
    if (result == QDialog::Accepted)
        takeChoice(dialog);
    // Only a lent accessory moves back; one still in its home is left alone.
    if (accessory_ && accessory_->parentWidget() != accessoryHome_) {
        accessory_->hide();
        accessory_->setParent(accessoryHome_);
    }
    dialog_ = nullptr;
}

void SavePanel::updateDialogFileTypes()
{
    if (!dialog_)
        return;
    dialog_->setNameFilters(allowedFileTypes_.isEmpty() ? QStringList() : nameFilters(allowedFileTypes_));
    // The first type is the default suffix, empty when there are none.
    dialog_->setDefaultSuffix(allowedFileTypes_.value(0));
    if (dialog_->acceptMode() == QFileDialog::AcceptSave)
        dialog_->selectFile(nameFieldStringValue());
}

} // namespace platform
