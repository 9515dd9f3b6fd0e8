/*
 * Drives the export sheet. The constructor loads the sheet from its window file and binds its
 * widgets. The fields mirror the connection panel's export connection in both directions, and
 * export_ checks that target before handing a copy to a background queue that runs one job at a
 * time. The job's progress, log lines and outcome come back through main-thread posts guarded by a
 * QPointer, so a destroyed controller is not touched. setExporting keeps the buttons in step with
 * exporting_, and cancel_ is the shared flag the job polls to stop.
 */
#include "app/ExportPanel.h"

#include "app/ConnectionPanel.h"
#include "app/Launcher.h"
#include "book/BookCopy.h"
#include "book/SettingKeys.h"
#include "datakit/DriverNames.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/OperationQueue.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowLoader.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Reads a target key as text. A missing key gives the empty string, which the checks below treat
// as an absent field.
QString valueOf(const QVariantMap& record, const QString& key)
{
    return record.value(key).toString();
}

// Why a target without location or name cannot be tried; empty when it has both.
QString missingField(const QString& url, const QString& name)
{
    // The location is checked first, so a target missing both location and name reports only the
    // location.
    if (url.isEmpty())
        return L("The database has no location: type the server's host or choose the folder.");
    if (name.isEmpty())
        return L("The database has no name: type it under Name.");
    return QString();
}

} // namespace

ExportPanel::ExportPanel(ConnectionPanel* connections, QWidget* prefsWindow, QObject* parent)
    : QObject(parent), connections_(connections), prefsWindow_(prefsWindow)
{
    QString error;
    exportPanel = platform::WindowLoader().loadFile(QStringLiteral(":/windows/ExportPanel.ui"), &error);
    // Without the loaded window, nothing is resolved or connected, and the window's name is listed
    // as a missing outlet. showExportPanel and fieldDidChange then return at once.
    if (!exportPanel) {
        platform::log(error);
        missingOutlets_ << QStringLiteral("exportPanel");
        return;
    }
    // sheet_ is a guarded pointer to the same widget, so the destructor's delete does nothing once
    // the window has already destroyed it.
    sheet_ = exportPanel;
    exportPanel->hide();
    resolveOutlets();
    // When the target changes elsewhere, it is pulled back into the fields.
    connect(connections_, &ConnectionPanel::exportConnectionChanged, this, &ExportPanel::showTarget);
}

// A running copy is stopped and waited for: it must not outlive the sheet
// it reports to.
ExportPanel::~ExportPanel()
{
    // Raising the shared flag makes the job's cancelled() check report a stop at its next poll,
    // before the queue is released.
    cancel_->store(true);
    queue_.reset();
    // Up as a sheet, it is a child of the window, which may have gone first.
    delete sheet_.data();
}

void ExportPanel::resolveOutlets()
{
    platform::OutletResolver resolver(this, exportPanel, QStringLiteral("Export panel"));
    exportPanelDatabaseConnectionMessage = resolver.outlet<QLabel>(QStringLiteral("exportPanelDatabaseConnectionMessage"));
    testConnectButton = resolver.outlet<QPushButton>(QStringLiteral("testConnectButton"));
    exportButton = resolver.outlet<QPushButton>(QStringLiteral("exportButton"));
    closePanelButton = resolver.outlet<QPushButton>(QStringLiteral("closePanelButton"));
    cancelExportButton = resolver.outlet<QPushButton>(QStringLiteral("cancelExportButton"));
    btnChooseExportFile = resolver.outlet<QPushButton>(QStringLiteral("btnChooseExportFile"));
    exportPanelDatabaseExportMessage = resolver.outlet<QLabel>(QStringLiteral("exportPanelDatabaseExportMessage"));
    exportPanelDatabaseExportLog = resolver.outlet<QPlainTextEdit>(QStringLiteral("exportPanelDatabaseExportLog"));
    exportDatabaseDriver = resolver.outlet<QComboBox>(QStringLiteral("exportDatabaseDriver"));
    exportDatabaseURL = resolver.outlet<QLineEdit>(QStringLiteral("exportDatabaseURL"));
    exportDatabaseName = resolver.outlet<QLineEdit>(QStringLiteral("exportDatabaseName"));
    exportDatabaseUserName = resolver.outlet<QLineEdit>(QStringLiteral("exportDatabaseUserName"));
    exportDatabasePassword = resolver.outlet<QLineEdit>(QStringLiteral("exportDatabasePassword"));
    resolver.connectActions();
    // Only the four text fields are connected here. textEdited fires on user edits but not on
    // setText, so showTarget's updates do not loop back into fieldDidChange.
    for (QLineEdit* field : {exportDatabaseURL, exportDatabaseName, exportDatabaseUserName, exportDatabasePassword})
        if (field)
            connect(field, &QLineEdit::textEdited, this, &ExportPanel::fieldDidChange);
    // The resolver's lists replace those kept so far; missingOutlets() and missingActions() report
    // them.
    missingOutlets_ = resolver.missingOutlets();
    missingActions_ = resolver.missingActions();
}

void ExportPanel::showExportPanel()
{
    if (!exportPanel)
        return;
    const Launcher* launcher = Launcher::shared();
    // MySQL is proposed only when a launcher exists and lists it among its driver names; otherwise
    // the default is SQLite.
    const bool offersMySQL = launcher && launcher->databaseTypeArray().contains(DriverNames::mysql);
    // Each opening resets the target, so a previous attempt's name and password do not carry over.
    // The URL starts as localhost whatever the driver.
    connections_->setExportConnectionDict(
        {{SettingKeys::databaseDriver, offersMySQL ? DriverNames::mysql : DriverNames::sqlite},
         {SettingKeys::databaseURL, QStringLiteral("localhost")},
         {SettingKeys::databaseName, QString()},
         {SettingKeys::databaseUserName, QString()},
         {SettingKeys::databasePassword, QString()}});
    showTarget();
    // Only the connection message is cleared; the export message and the log keep what the last
    // copy wrote.
    exportPanelDatabaseConnectionMessage->clear();
    platform::Sheet::begin(exportPanel, prefsWindow_);
}

void ExportPanel::showTarget()
{
    const QVariantMap target = connections_->exportConnectionDict();
    // showing_ is held across the five updates, so any fieldDidChange call they cause returns
    // without writing half-updated fields back.
    showing_ = true;
    exportDatabaseDriver->setCurrentText(valueOf(target, SettingKeys::databaseDriver));
    exportDatabaseURL->setText(valueOf(target, SettingKeys::databaseURL));
    exportDatabaseName->setText(valueOf(target, SettingKeys::databaseName));
    exportDatabaseUserName->setText(valueOf(target, SettingKeys::databaseUserName));
    exportDatabasePassword->setText(valueOf(target, SettingKeys::databasePassword));
    showing_ = false;
    // The file button is usable only for an SQLite target and never during a copy. fieldDidChange
    // and setExporting apply the same rule.
    btnChooseExportFile->setEnabled(!exporting_ &&
                                    exportDatabaseDriver->currentText() == DriverNames::sqlite);
}

void ExportPanel::fieldDidChange()
{
    if (showing_ || !exportPanel)
        return;
    // Starts from the stored target so that any other keys survive, then overwrites the five
    // fields, taking the driver from the pop-up's current text.
    QVariantMap target = connections_->exportConnectionDict();
    target.insert(SettingKeys::databaseDriver, exportDatabaseDriver->currentText());
    target.insert(SettingKeys::databaseURL, exportDatabaseURL->text());
    target.insert(SettingKeys::databaseName, exportDatabaseName->text());
    target.insert(SettingKeys::databaseUserName, exportDatabaseUserName->text());
    target.insert(SettingKeys::databasePassword, exportDatabasePassword->text());
    connections_->setExportConnectionDict(target);
    btnChooseExportFile->setEnabled(!exporting_ &&
                                    exportDatabaseDriver->currentText() == DriverNames::sqlite);
}

void ExportPanel::chooseFile(QObject* sender)
{
    // Handed to the connection panel with the same sender.
    connections_->getZiradoPath(sender);
}

// 1. The fields are taken; a target without location or name, with a name
//    the copy refuses, that cannot be reached, or that is the book in use
//    gives its message and nothing else.
// 2. The test ends with "Connection OK"; Copy goes on with the job on a
//    modeller of the book in use.
void ExportPanel::export_(QObject* sender)
{
    // Ignored while a copy runs.
    if (exporting_)
        return;
    // The fields are written to the target first, so the check uses what is on screen even if no
    // edit signal was delivered for it.
    fieldDidChange();
    const QVariantMap target = connections_->exportConnectionDict();
    const QString driver = valueOf(target, SettingKeys::databaseDriver);
    const QString url = valueOf(target, SettingKeys::databaseURL);
    const QString name = valueOf(target, SettingKeys::databaseName);
    std::shared_ptr<RVDataModeller> modeller;
    // There are three stages, each run only when the ones before passed: a missing field,
    // BookCopy's name check, then opening a modeller. reason collects the text of the first stage
    // or the last; refusal holds the second.
    QString reason = missingField(url, name);
    const QString refusal = reason.isEmpty() ? BookCopy::nameProblem(driver, name) : QString();
    if (refusal.isEmpty() && reason.isEmpty())
        modeller = RVDataModeller::dataModellerForDriver(
            driver, url, driver == DriverNames::sqlite ? name : QString(),
            valueOf(target, SettingKeys::databaseUserName), valueOf(target, SettingKeys::databasePassword),
            &reason);
    // A refusal is shown as it is. A missing field or a failed open is wrapped by
    // connectionFailureText under "Connection Fail". For example, URL "localhost" with an empty
    // name gives the name message, no refusal, and no modeller.
    if (!modeller) {
        exportPanelDatabaseConnectionMessage->setText(
            refusal.isEmpty() ? RVDataModeller::connectionFailureText(L("Connection Fail"), reason)
                              : refusal);
        return;
    }
    // The test modeller is released at once, since only its successful open mattered. The copy is
    // given the target map, not this modeller.
    modeller.reset();
    std::shared_ptr<RVDataModeller> source = OpenBook::dataModeller();
    // Copying into the very book in use is refused. Without a book in use, this check is skipped
    // and the test still reports OK.
    if (source && BookCopy::reachesSameBook(*source, target)) {
        exportPanelDatabaseConnectionMessage->setText(BookCopy::sameBookMessage());
        return;
    }
    exportPanelDatabaseConnectionMessage->setText(L("Connection OK"));
    // A test stops here. Only a sender whose tag is 1 goes on to the copy, and a null sender
    // counts as a test.
    if (!sender || sender->property("tag").toInt() != 1)
        return;
    // A reachable target with no book in use is reported in the export message, not the connection
    // message.
    if (!source) {
        exportPanelDatabaseExportMessage->setText(OpenBook::unreachableText());
        return;
    }
    doExportFromZiraDO(std::move(source), target);
}

// The job runs on a queue of its own; every word it has for the sheet goes
// through the main thread, to this controller while it lives.
void ExportPanel::doExportFromZiraDO(std::shared_ptr<RVDataModeller> source, const QVariantMap& target)
{
    // The controls are locked before anything is queued, so the sheet cannot be closed and another
    // copy cannot be asked for while this one is pending.
    setExporting(true);
    exportPanelDatabaseExportLog->clear();
    exportPanelDatabaseExportMessage->setText(
        platform::format(L("Exporting from Zirado to %@"),
                         {platform::format("%@ %@@%@", {valueOf(target, SettingKeys::databaseDriver),
                                                        valueOf(target, SettingKeys::databaseName),
                                                        valueOf(target, SettingKeys::databaseURL)})}));
    // Each job gets a fresh flag, so a Stop pressed for an earlier copy does not cancel this one.
    // The job holds its own reference to the flag.
    cancel_ = std::make_shared<std::atomic_bool>(false);
    // The queue is made once and reused. With at most one concurrent operation, jobs on it never
    // overlap.
    if (!queue_) {
        queue_ = std::make_unique<platform::OperationQueue>();
        queue_->setMaxConcurrentOperationCount(1);
    }
    // The job captures a guarded pointer and copies of the values it needs, never this or the
    // members, because it runs off the main thread. Every posted closure checks self before
    // touching the sheet.
    QPointer<ExportPanel> self(this);
    const std::shared_ptr<std::atomic_bool> cancel = cancel_;
    const int batchRows = batchRows_;
    queue_->addOperation([self, source, target, cancel, batchRows] {
        BookCopy::Observer observer;
        // Both observers only post, so the widgets are changed on the main thread alone.
        observer.progress = [self](const QString& text) {
            platform::MainThread::post([self, text] {
                if (self)
                    self->exportPanelDatabaseExportMessage->setText(text);
            });
        };
        observer.log = [self](const QString& text) {
            platform::MainThread::post([self, text] {
                if (self)
                    self->appendToExportTextView(text);
            });
        };
        // The copy polls this flag; cancelExport and the destructor set it.
        observer.cancelled = [cancel] { return cancel->load(); };
        BookCopy copy(source, target);
        copy.setBatchRows(batchRows);
        const BookCopy::Result result = copy.run(observer);
        // The outcome travels as an int, with refusedRows alongside it for the failure message.
        platform::MainThread::post([self, result, target] {
            if (self)
                self->finishExport(int(result.outcome), result.refusedRows, target);
        });
    });
}

// A complete copy joins the saved connections, the pop-up staying on the
// connection in use; a failure or a stop says that nothing was kept, and an
// unknown outcome that the target may hold either book (nothing is saved).
void ExportPanel::finishExport(int outcome, qint64 refusedRows, const QVariantMap& target)
{
    setExporting(false);
    // Each of the four outcomes returns from its case. The controls were already unlocked above,
    // whatever the value.
    switch (BookCopy::Outcome(outcome)) {
    case BookCopy::Outcome::Done:
        connections_->saveConnection(target);
        connections_->selectConnectionOfSettings();
        exportPanelDatabaseExportMessage->setText(
            L("Export Done.\nThis connection has been added to the end of the list of saved connections. Close this "
              "panel and use the Save Connections pop-up menu to find it."));
        return;
    case BookCopy::Outcome::Cancelled:
        exportPanelDatabaseExportMessage->setText(L("Export stopped. Nothing was copied."));
        return;
    case BookCopy::Outcome::Unknown:
        exportPanelDatabaseExportMessage->setText(L("Export interrupted: the connection was lost as the copy "
                                                    "took the place of the target's book, and whether it did "
                                                    "cannot be told (see below)."));
        return;
    // For example, refusedRows 3 gives "the target refused 3 of the records", while 0 gives the
    // general failure text.
    case BookCopy::Outcome::Failed:
        exportPanelDatabaseExportMessage->setText(
            refusedRows > 0 ? platform::format(L("Export failed: the target refused %ld of the records (listed below). "
                                                 "Nothing was copied."),
                                               {refusedRows})
                            : L("Export failed (see below). Nothing was copied."));
        return;
    }
}

void ExportPanel::setExporting(bool exporting)
{
    exporting_ = exporting;
    // Test, Export and Close are the inverse of Stop, so exactly one of the two sets is usable at
    // a time.
    for (QWidget* control : std::initializer_list<QWidget*>{testConnectButton, exportButton, closePanelButton})
        control->setEnabled(!exporting);
    cancelExportButton->setEnabled(exporting);
    btnChooseExportFile->setEnabled(!exporting && exportDatabaseDriver->currentText() == DriverNames::sqlite);
}

void ExportPanel::cancelExport()
{
    // This only raises the flag; the controls stay locked until finishExport arrives from the job.
    // Before any copy, it sets the initial flag, which the next copy replaces.
    cancel_->store(true);
}

void ExportPanel::closeSheet()
{
    // While a copy runs the request is ignored, so the sheet stays up until finishExport has
    // unlocked the controls.
    if (!exporting_)
        platform::Sheet::end(exportPanel);
}

void ExportPanel::appendToExportTextView(const QString& text)
{
    // Inserting at a cursor moved to the end appends the text without adding a line break, unlike
    // appendPlainText, so the job's text keeps its own line breaks.
    QTextCursor end = exportPanelDatabaseExportLog->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    // Setting the cursor back and then calling ensureCursorVisible scrolls the log to its new end.
    exportPanelDatabaseExportLog->setTextCursor(end);
    exportPanelDatabaseExportLog->ensureCursorVisible();
}
