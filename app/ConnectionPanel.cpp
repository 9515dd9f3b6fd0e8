#include "app/ConnectionPanel.h"

#include "app/ExportPanel.h"
#include "app/Launcher.h"
#include "app/Transformers.h"
#include "app/ZiradoBook.h"
#include "book/SavedConnections.h"
#include "book/SettingKeys.h"
#include "datakit/BookFiles.h"
#include "datakit/DriverNames.h"
#include "datakit/IncompleteBookFile.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/ValueTransformer.h"
#include "platform/ui/Alert.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowLoader.h"
#include "platform/ui/WindowRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString savedConnectionsPanelTitle = QStringLiteral("Saved Connections Panel");
const QStringList connectionKeys{SettingKeys::databaseDriver, SettingKeys::databaseURL, SettingKeys::databaseName,
                                 SettingKeys::databaseUserName};

platform::UserDefaults& settings()
{
    return platform::UserDefaults::standard();
}

QString labelOf(const QVariantMap& record)
{
    return SavedConnections::makeConnectionLabel(record);
}

bool isSQLite(const QVariantMap& record)
{
    return record.value(SettingKeys::databaseDriver).toString() == DriverNames::sqlite;
}

// The book file an SQLite record names; "iCloud" names no folder here.
QString bookPath(const QVariantMap& record)
{
    const QString folder = record.value(SettingKeys::databaseURL).toString();
    if (folder == QLatin1String("iCloud"))
        return QString();
    return QDir(folder).filePath(record.value(SettingKeys::databaseName).toString());
}

// Keeps a server connection's password in the credential store under the
// connection's label; an SQLite book has none.
void storePassword(const QVariantMap& record)
{
    if (isSQLite(record))
        return;
    const QString password = record.value(SettingKeys::databasePassword).toString();
    if (password.isEmpty())
        platform::CredentialStore::remove(labelOf(record));
    else
        platform::CredentialStore::store(labelOf(record), password);
}

// The password of a connection: its store item, else the password an
// earlier version left in the entry, else none.
QString passwordOf(const QVariantMap& entry)
{
    if (const std::optional<QString> stored = platform::CredentialStore::find(labelOf(entry)))
        return *stored;
    return entry.value(SettingKeys::databasePassword).toString();
}

// The settings' connection with its password, as the data modeller reads it.
QVariantMap connectionOfSettings()
{
    QVariantMap record = OpenBook::currentConnection();
    QVariantMap withLegacyPassword = record;
    withLegacyPassword.insert(SettingKeys::databasePassword, settings().stringForKey(SettingKeys::databasePassword));
    record.insert(SettingKeys::databasePassword, passwordOf(withLegacyPassword));
    return record;
}

bool isTrue(const QString& transformerName, const QString& driver)
{
    const auto transformer = platform::ValueTransformer::valueTransformerForName(transformerName);
    return transformer && transformer->transformedValue(driver).toString() == QLatin1String("1");
}

} // namespace

ConnectionPanel::ConnectionPanel(QWidget* window, QTabWidget* tabView, QObject* parent)
    : QObject(parent), prefsWindow(window)
{
    QString error;
    page = platform::WindowLoader().loadFile(QStringLiteral(":/windows/ConnectionPanel.ui"), &error);
    if (!page) {
        platform::log(error);
        return;
    }
    tabView->addTab(page, L("Connection"));
    resolveOutlets();
    loadSavedConnections();
    exportPanel_ = new ExportPanel(this, prefsWindow, this);
}

ConnectionPanel::~ConnectionPanel() = default;

void ConnectionPanel::resolveOutlets()
{
    platform::OutletResolver resolver(this, page, QStringLiteral("Connection panel"));
    savedConnectionsMenu = resolver.outlet<QComboBox>(QStringLiteral("savedConnectionsMenu"));
    databaseDriver = resolver.outlet<QComboBox>(QStringLiteral("databaseDriver"));
    databaseURL = resolver.outlet<QLineEdit>(QStringLiteral("databaseURL"));
    databaseName = resolver.outlet<QLineEdit>(QStringLiteral("databaseName"));
    databaseUserName = resolver.outlet<QLineEdit>(QStringLiteral("databaseUserName"));
    databasePassword = resolver.outlet<QLineEdit>(QStringLiteral("databasePassword"));
    passwordNote = resolver.outlet<QLabel>(QStringLiteral("passwordNote"));
    message = resolver.outlet<QLabel>(QStringLiteral("message"));
    btnCopyTo = resolver.outlet<QPushButton>(QStringLiteral("btnCopyTo"));
    btnMoveTo = resolver.outlet<QPushButton>(QStringLiteral("btnMoveTo"));
    btnChooseFile = resolver.outlet<QPushButton>(QStringLiteral("btnChooseFile"));
    savedConnectionsPanel = resolver.outlet<QWidget>(QStringLiteral("savedConnectionsPanel"));
    savedConnectionsList = resolver.outlet<QListWidget>(QStringLiteral("savedConnectionsList"));
    chooseSQLiteDBView = resolver.outlet<QWidget>(QStringLiteral("chooseSQLiteDBView"));
    iCloudButton = resolver.outlet<QPushButton>(QStringLiteral("iCloudButton"));
    btnShowExportPanel = resolver.outlet<QPushButton>(QStringLiteral("btnShowExportPanel"));
    resolver.connectActions();
    // The text fields edit the record on display as the user types.
    for (QLineEdit* field : {databaseURL, databaseName, databaseUserName, databasePassword})
        if (field)
            connect(field, &QLineEdit::textEdited, this, &ConnectionPanel::fieldDidChange);
    missingOutlets_ = resolver.missingOutlets();
    missingActions_ = resolver.missingActions();
    for (QWidget* detached : {savedConnectionsPanel, chooseSQLiteDBView})
        if (detached)
            detached->hide();
    if (iCloudButton)
        iCloudButton->setEnabled(false); // no iCloud container on this platform
}

// 1. Passwords of earlier versions move into the credential store.
// 2. The list, with the entry of the settings' connection selected and shown.
void ConnectionPanel::loadSavedConnections()
{
    moveLegacyPasswords();
    savedConnections_ = SavedConnections::read();
    fillSavedConnectionsMenu();
    selectLabel(labelOf(OpenBook::currentConnection()));
    chooseConnection();
    passwordNote->setText(platform::CredentialStore::usesKeyring()
                              ? QString()
                              : L("No keyring answers: passwords are kept for this session only."));
}

// A password is removed from where an earlier version left it only once the
// keyring holds it under its own connection's label.
void ConnectionPanel::moveLegacyPasswords()
{
    const QString legacy = settings().stringForKey(SettingKeys::databasePassword);
    if (!settings().storedObjectForKey(SettingKeys::databasePassword).isNull() && !legacy.isEmpty()) {
        const QString label = labelOf(OpenBook::currentConnection());
        if (platform::CredentialStore::find(label) || platform::CredentialStore::store(label, legacy))
            if (platform::CredentialStore::usesKeyring())
                settings().removeObjectForKey(SettingKeys::databasePassword);
    }
    QVariantList entries = SavedConnections::read();
    bool moved = false;
    for (QVariant& each : entries) {
        QVariantMap entry = each.toMap();
        const QString password = entry.value(SettingKeys::databasePassword).toString();
        if (!entry.contains(SettingKeys::databasePassword))
            continue;
        const QString label = labelOf(entry);
        const bool kept = password.isEmpty() || platform::CredentialStore::find(label)
                          || platform::CredentialStore::store(label, password);
        if (kept && platform::CredentialStore::usesKeyring()) {
            entry.remove(SettingKeys::databasePassword);
            each = entry;
            moved = true;
        }
    }
    if (moved)
        SavedConnections::write(entries);
}

void ConnectionPanel::fillSavedConnectionsMenu()
{
    showing_ = true;
    savedConnectionsMenu->clear();
    for (const QVariant& entry : savedConnections_)
        savedConnectionsMenu->addItem(entry.toMap().value(SavedConnections::connectionLabelKey).toString());
    showing_ = false;
}

void ConnectionPanel::selectLabel(const QString& label)
{
    showing_ = true;
    savedConnectionsMenu->setCurrentIndex(savedConnectionsMenu->findText(label));
    showing_ = false;
}

// 1. The fields are taken into the record on display.
// 2. Without a selected entry nothing else happens.
// 3. The entry, with its password, becomes the record on display.
void ConnectionPanel::chooseConnection()
{
    fieldDidChange();
    const int index = savedConnectionsMenu->currentIndex();
    if (index < 0)
        return;
    const QVariantMap entry = savedConnections_.value(index).toMap();
    QVariantMap record;
    for (const QString& key : connectionKeys)
        record.insert(key, entry.value(key).toString());
    record.insert(SettingKeys::databasePassword, passwordOf(entry));
    if (entry.contains(SettingKeys::sandboxedDatabasePath))
        record.insert(SettingKeys::sandboxedDatabasePath, entry.value(SettingKeys::sandboxedDatabasePath));
    setDisplayedConnectionDict(record);
}

void ConnectionPanel::setDisplayedConnectionDict(const QVariantMap& record)
{
    displayedConnectionDict_ = record;
    showRecord();
}

void ConnectionPanel::showRecord()
{
    showing_ = true;
    databaseDriver->setCurrentText(displayedConnectionDict_.value(SettingKeys::databaseDriver).toString());
    databaseURL->setText(displayedConnectionDict_.value(SettingKeys::databaseURL).toString());
    databaseName->setText(displayedConnectionDict_.value(SettingKeys::databaseName).toString());
    databaseUserName->setText(displayedConnectionDict_.value(SettingKeys::databaseUserName).toString());
    databasePassword->setText(displayedConnectionDict_.value(SettingKeys::databasePassword).toString());
    showing_ = false;
    enableControls();
}

void ConnectionPanel::fieldDidChange()
{
    if (showing_ || !databaseDriver)
        return;
    displayedConnectionDict_.insert(SettingKeys::databaseDriver, databaseDriver->currentText());
    displayedConnectionDict_.insert(SettingKeys::databaseURL, databaseURL->text());
    displayedConnectionDict_.insert(SettingKeys::databaseName, databaseName->text());
    displayedConnectionDict_.insert(SettingKeys::databaseUserName, databaseUserName->text());
    displayedConnectionDict_.insert(SettingKeys::databasePassword, databasePassword->text());
    enableControls();
}

// File controls serve an SQLite book, the user and password a server.
void ConnectionPanel::enableControls()
{
    const QString driver = databaseDriver->currentText();
    btnChooseFile->setEnabled(isTrue(Transformers::getPathTransformerName, driver));
    for (QLineEdit* serverField : {databaseUserName, databasePassword})
        serverField->setEnabled(isTrue(Transformers::getPathNegateTransformerName, driver));
    const bool fileActions = validateMenuItem() && !busy_;
    btnCopyTo->setEnabled(fileActions);
    btnMoveTo->setEnabled(fileActions);
    btnChooseFile->setEnabled(btnChooseFile->isEnabled() && !busy_);
}

bool ConnectionPanel::validateMenuItem() const
{
    const int index = savedConnectionsMenu->currentIndex();
    if (index < 0 ||
        savedConnectionsMenu->itemText(index).section(QLatin1Char(' '), 0, 0) != DriverNames::sqlite)
        return false;
    const QVariantMap entry = savedConnections_.value(index).toMap();
    return entry.value(SettingKeys::databaseURL) == displayedConnectionDict_.value(SettingKeys::databaseURL)
           && entry.value(SettingKeys::databaseName) == displayedConnectionDict_.value(SettingKeys::databaseName);
}

void ConnectionPanel::writeConnectionToSettings(const QVariantMap& record)
{
    for (const QString& key : connectionKeys)
        settings().setObject(record.value(key).toString(), key);
    storePassword(record);
    if (platform::CredentialStore::usesKeyring())
        settings().removeObjectForKey(SettingKeys::databasePassword);
    settings().removeObjectForKey(SettingKeys::sandboxedDatabasePath);
    settings().synchronize();
}

// 1. The previous connection, with its password.
// 2. The record on display goes into the settings.
// 3. An SQLite file is examined before any connection writes into it: one
//    that is no book or cannot be written is refused unopened.
// 4. No connection: the alert, and the previous settings back.
// 5. The version test: the current book is switched to; an older one is
//    offered the upgrade; anything else is refused with its reason.
void ConnectionPanel::useConnection()
{
    fieldDidChange();
    const QVariantMap previous = connectionOfSettings();
    const QVariantMap record = displayedConnectionDict_;
    writeConnectionToSettings(record);
    if (const QString file = Launcher::bookFile(record); QFileInfo(file).isFile()) {
        const ZiradoBook::Check examined = ZiradoBook::checkFile(file);
        if (examined.status != ZiradoBook::Check::Status::Current &&
            examined.status != ZiradoBook::Check::Status::Older)
            return refuseBook(examined, record, previous);
    }
    QString reason;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerForNewConnection(&reason);
    if (!modeller) {
        platform::log(platform::format("Cannot connect to %@: %@", {labelOf(record), reason}));
        return refuse(L("Cannot Connect to Database"),
                      RVDataModeller::connectionFailureText(L("Error in connection parameters."), reason),
                      previous);
    }
    const ZiradoBook::Check check = ZiradoBook::check(*modeller);
    if (check.status == ZiradoBook::Check::Status::Current)
        return switchTo(record, previous);
    if (check.status != ZiradoBook::Check::Status::Older)
        return refuseBook(check, record, previous);
    platform::Alert alert;
    alert.setMessageText(L("This Zirado will be upgraded for use with this version of Quor. Proceed to upgrade?"));
    alert.setInformativeText(L("Please backup your Zirado before upgrading."));
    alert.addButtonWithTitle(L("Upgrade"));
    alert.addButtonWithTitle(L("Cancel"));
    QPointer<ConnectionPanel> self(this);
    alert.beginSheetModalForWindow(prefsWindow, [self, record, previous](int answer) {
        if (!self)
            return;
        const std::shared_ptr<RVDataModeller> book = OpenBook::dataModeller();
        if (answer == platform::Alert::FirstButton && book && Launcher::shared()
            && Launcher::shared()->upgradeZirado(*book))
            self->switchTo(record, previous);
        else
            self->revertConnection(previous);
    });
}

// 1. The windows are asked about their unsaved changes before any closes,
//    on the previous book: it is back in the settings meanwhile, for what a
//    window saves goes into the book the settings name. Cancel on a
//    question holds the switch, every window as it was.
// 2. Once they all closed, the record is in the settings again, joins the
//    saved connections, and its book is in use. A window that refused to
//    close holds the switch, on the previous book.
// 3. The windows open again on the book of the settings; a window that held
//    the switch comes to the front.
void ConnectionPanel::switchTo(const QVariantMap& record, const QVariantMap& previous)
{
    revertConnection(previous);
    const QPointer<ConnectionPanel> self(this);
    Launcher::shared()->closeAllWindows([self, record](bool allClosed) {
        if (!self)
            return;
        const QList<platform::WindowController*> held = platform::WindowRegistry::windows();
        if (allClosed) {
            self->writeConnectionToSettings(record);
            self->saveConnection(record);
            Launcher::shared()->setBookInUse(true);
        }
        self->relaunchWindows();
        for (platform::WindowController* window : held)
            if (platform::WindowRegistry::windows().contains(window))
                window->showWindow();
    });
}

// A book the version test does not open, with its reason; the previous
// connection goes back.
void ConnectionPanel::refuseBook(const ZiradoBook::Check& check, const QVariantMap& record,
                                 const QVariantMap& previous)
{
    QString informative = check.reason;
    if (check.status == ZiradoBook::Check::Status::Newer)
        informative = platform::format(L("Its version is %@; this version of Quor works with version %@."),
                                       {check.version, ZiradoBook::expectedVersion()});
    else if (check.status == ZiradoBook::Check::Status::Unwritable)
        informative = platform::format(
            L("%@\n\nNothing has been written into it, and the connection in use stays as it was."),
            {check.reason});
    refuse(ZiradoBook::refusalMessage(check, labelOf(record)), informative, previous);
}

void ConnectionPanel::refuse(const QString& message, const QString& informative, const QVariantMap& previous)
{
    showSheetAlert(message, informative);
    revertConnection(previous);
}

void ConnectionPanel::showSheetAlert(const QString& message, const QString& informative)
{
    platform::Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.beginSheetModalForWindow(prefsWindow, {});
}

void ConnectionPanel::revertConnection(const QVariantMap& record)
{
    writeConnectionToSettings(record);
    selectConnectionOfSettings();
}

void ConnectionPanel::selectConnectionOfSettings()
{
    selectLabel(labelOf(OpenBook::currentConnection()));
    enableControls();
}

void ConnectionPanel::showExportPanel()
{
    exportPanel_->showExportPanel();
}

// 1. The entry of the record's label, or a new one at the end.
// 2. It takes the record's connection, label and bookmark, never a password.
// 3. The password goes into the credential store; the list into the settings.
void ConnectionPanel::saveConnection(const QVariantMap& record)
{
    const QString label = labelOf(record);
    const qsizetype index = SavedConnections::indexOfLabel(savedConnections_, label);
    QVariantMap entry = index >= 0 ? savedConnections_.at(index).toMap() : QVariantMap();
    for (const QString& key : connectionKeys)
        entry.insert(key, record.value(key).toString());
    entry.insert(SavedConnections::connectionLabelKey, label);
    if (record.contains(SettingKeys::sandboxedDatabasePath))
        entry.insert(SettingKeys::sandboxedDatabasePath, record.value(SettingKeys::sandboxedDatabasePath));
    else
        entry.remove(SettingKeys::sandboxedDatabasePath);
    entry.remove(SettingKeys::databasePassword);
    if (index >= 0)
        savedConnections_[index] = entry;
    else
        savedConnections_.append(entry);
    storePassword(record);
    SavedConnections::write(savedConnections_);
    fillSavedConnectionsMenu();
    selectLabel(label);
    enableControls();
}

void ConnectionPanel::relaunchWindows()
{
    Launcher* launcher = Launcher::shared();
    launcher->book().setUpQuorCoreData();
    launcher->launchChartOfAccounts();
    launcher->launchPreferences();
}

// The record a file panel fills is that of the window that started it: the
// export sheet's, or this panel's; the new-book button of the open panel
// follows the window that opened the panel.
bool ConnectionPanel::isForExport(QObject* sender) const
{
    auto* widget = qobject_cast<QWidget*>(sender);
    if (!widget)
        return false;
    if (chooseSQLiteDBView && chooseSQLiteDBView->isAncestorOf(widget))
        return openPanelForExport_;
    return exportPanel_ && exportPanel_->exportPanel && exportPanel_->exportPanel->isAncestorOf(widget);
}

QWidget* ConnectionPanel::hostFor(QObject* sender) const
{
    return isForExport(sender) ? exportPanel_->exportPanel : prefsWindow;
}

void ConnectionPanel::getZiradoPath(QObject* sender)
{
    fieldDidChange();
    auto* panel = new platform::OpenPanel(this);
    openPanel_ = panel;
    openPanelForExport_ = isForExport(sender);
    panel->setMessage(L("Select the path to ZiraDO"));
    panel->setPrompt(L("Choose"));
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAccessoryView(chooseSQLiteDBView);
    panel->setDirectory(settings().stringForKey(SettingKeys::databaseURL));
    const bool forExport = openPanelForExport_;
    panel->beginSheetModalForWindow(hostFor(sender), [this, panel, forExport](int answer) {
        panel->deleteLater();
        if (answer != platform::SavePanel::OK)
            return;
        const QFileInfo chosen(panel->url());
        QVariantMap& record = forExport ? exportConnectionDict_ : displayedConnectionDict_;
        record.insert(SettingKeys::databaseURL, chosen.absolutePath());
        record.insert(SettingKeys::databaseName, chosen.fileName());
        record.insert(SettingKeys::databaseUserName, QString());
        record.insert(SettingKeys::databasePassword, QString());
        record.remove(SettingKeys::sandboxedDatabasePath);
        if (forExport)
            emit exportConnectionChanged();
        else
            showRecord();
    });
}

// 1. The source: the book on display, or the template for a new book.
// 2. The save panel of the sender's kind.
// 3. The source itself as target does nothing; the book in use (by the
//    file's identity) is never replaced; a missing source is said. A file
//    there is replaced only when the user confirmed it in the save panel.
// 4. The copy, move or new book, replacing a file there only when complete.
// 5. The record on display names the result; a move re-labels its entry and,
//    for the book in use, the settings follow it.
void ConnectionPanel::createCopyMoveSQLiteFile(QObject* sender)
{
    fieldDidChange();
    using Kind = FileJob::Kind;
    auto* button = qobject_cast<QAbstractButton*>(sender);
    const QString title = button ? button->text() : QString();
    const Kind kind = title == L("Move To...") ? Kind::Move : title == L("Copy To...") ? Kind::Copy : Kind::New;
    // The new-book button sits in the open panel, which goes first.
    if (auto* openPanel = qobject_cast<platform::OpenPanel*>(openPanel_.data()); kind == Kind::New && openPanel)
        openPanel->cancel();
    const QString source = bookPath(displayedConnectionDict_);
    const QString selectedTitle = savedConnectionsMenu->currentText();
    auto* panel = new platform::SavePanel(this);
    const QString bookName = displayedConnectionDict_.value(SettingKeys::databaseName).toString();
    switch (kind) {
    case Kind::Move:
        panel->setNameFieldStringValue(bookName);
        panel->setMessage(platform::format(L("Move %@ to:"), {selectedTitle}));
        panel->setPrompt(L("Move"));
        break;
    case Kind::Copy:
        panel->setNameFieldStringValue(platform::format(L("%@ copy"), {QFileInfo(bookName).completeBaseName()}));
        panel->setMessage(platform::format(L("Copy %@ to:"), {selectedTitle}));
        panel->setPrompt(L("Copy"));
        break;
    case Kind::New:
        panel->setNameFieldStringValue(L("Untitled"));
        panel->setMessage(L("Save a new Quor database as:"));
        panel->setPrompt(L("Save"));
        break;
    }
    panel->setAllowedFileTypes({QStringLiteral("sqlite"), QStringLiteral("sqlite3"), QStringLiteral("db")});
    panel->setDirectory(displayedConnectionDict_.value(SettingKeys::databaseURL).toString());
    const bool bookInUse = displayedConnectionDict_.value(SettingKeys::databaseURL)
                               == settings().stringForKey(SettingKeys::databaseURL)
                           && displayedConnectionDict_.value(SettingKeys::databaseName)
                                  == settings().stringForKey(SettingKeys::databaseName);
    const bool forExport = isForExport(sender);
    panel->beginSheetModalForWindow(hostFor(sender), [this, panel, kind, source, bookInUse, forExport](int answer) {
        panel->deleteLater();
        if (answer != platform::SavePanel::OK)
            return;
        const QString target = panel->url();
        if (kind != Kind::New && BookFiles::isSameFile(source, target))
            return;
        if (BookFiles::isSameFile(target, Launcher::bookFile(OpenBook::currentConnection()))) {
            showSheetAlert(
                platform::format(L("%@ is the Zirado in use."), {QFileInfo(target).fileName()}),
                L("It cannot be replaced while it is in use. Choose another file, or switch to another "
                  "Zirado first."));
            return;
        }
        if (kind != Kind::New && !QFileInfo(source).isFile()) {
            showSheetAlert(platform::format(L("The file \"%@\" couldn't be opened because there is no such file."),
                                            {QFileInfo(source).fileName()}),
                           QString());
            return;
        }
        startFileJob({kind, source, target, bookInUse, forExport});
    });
}

namespace {

// The file work of a copy, move or new book; any thread.
bool runFileJob(const ConnectionPanel::FileJob& job, const QDate& today, QString* error)
{
    using Kind = ConnectionPanel::FileJob::Kind;
    if (job.kind == Kind::New)
        return ZiradoBook::createFromTemplate(job.target, today, IncompleteBookFile::Existing::Replaced,
                                              error);
    return job.kind == Kind::Move ? BookFiles::move(job.source, job.target, error)
                                  : BookFiles::copy(job.source, job.target, error);
}

} // namespace

// A large book takes a while: the file work runs on a queue of its own while
// the window goes on, and the file actions wait for it.
void ConnectionPanel::startFileJob(const FileJob& job)
{
    busy_ = true;
    enableControls();
    if (!fileQueue_) {
        fileQueue_ = std::make_unique<platform::OperationQueue>();
        fileQueue_->setMaxConcurrentOperationCount(1);
    }
    QPointer<ConnectionPanel> self(this);
    const QDate today = OpenBook::today();
    fileQueue_->addOperation([self, job, today] {
        QString error;
        const bool done = runFileJob(job, today, &error);
        platform::MainThread::post([self, job, done, error] {
            if (self)
                self->finishFileJob(job, done, error);
        });
    });
}

// 1. A failure is said.
// 2. The record of the window that started it names the result.
// 3. A move re-labels the entry; for the book in use the settings follow.
void ConnectionPanel::finishFileJob(const FileJob& job, bool done, const QString& error)
{
    using Kind = FileJob::Kind;
    busy_ = false;
    enableControls();
    if (!done) {
        showSheetAlert(error, QString());
        return;
    }
    platform::log(platform::format(job.kind == Kind::Move ? "%@ moved to %@" : "%@ copied to %@",
                                   {QFileInfo(job.kind == Kind::New ? ZiradoBook::templateResource : job.source).fileName(),
                                    job.target}));
    const QString oldLabel = labelOf(displayedConnectionDict_);
    QVariantMap& record = job.forExport ? exportConnectionDict_ : displayedConnectionDict_;
    const QFileInfo chosen(job.target);
    record.insert(SettingKeys::databaseURL, chosen.absolutePath());
    record.insert(SettingKeys::databaseName, chosen.fileName());
    record.insert(SettingKeys::databaseUserName, QString());
    record.insert(SettingKeys::databasePassword, QString());
    if (job.kind != Kind::Move)
        record.remove(SettingKeys::sandboxedDatabasePath);
    if (job.kind == Kind::Move && !job.forExport) {
        const QString newLabel = labelOf(record);
        const qsizetype existing = SavedConnections::indexOfLabel(savedConnections_, newLabel);
        if (existing >= 0 && newLabel != oldLabel)
            savedConnections_.removeAt(existing);
        const qsizetype old = SavedConnections::indexOfLabel(savedConnections_, oldLabel);
        if (old >= 0) {
            QVariantMap entry = savedConnections_.at(old).toMap();
            entry.insert(SavedConnections::connectionLabelKey, newLabel);
            for (const QString& key : connectionKeys)
                entry.insert(key, record.value(key).toString());
            savedConnections_[old] = entry;
        }
        saveConnection(record);
        if (job.bookInUse) {
            settings().setObject(record.value(SettingKeys::databaseURL).toString(), SettingKeys::databaseURL);
            settings().setObject(record.value(SettingKeys::databaseName).toString(), SettingKeys::databaseName);
            settings().synchronize();
        }
    }
    if (job.forExport)
        emit exportConnectionChanged();
    else
        showRecord();
}

void ConnectionPanel::trimSavedConnections()
{
    fillSavedConnectionsList();
    platform::Sheet::begin(savedConnectionsPanel, prefsWindow);
}

void ConnectionPanel::removeSavedConnection()
{
    const int row = savedConnectionsList->currentRow();
    if (row < 0)
        return;
    savedConnections_.removeAt(row);
    delete savedConnectionsList->takeItem(row);
}

void ConnectionPanel::removeDeletedSQLiteFiles()
{
    QVariantList kept;
    for (const QVariant& entry : savedConnections_) {
        const QVariantMap record = entry.toMap();
        if (!isSQLite(record) || QFileInfo(bookPath(record)).isFile())
            kept.append(entry);
    }
    savedConnections_ = kept;
    fillSavedConnectionsList();
}

void ConnectionPanel::fillSavedConnectionsList()
{
    savedConnectionsList->clear();
    for (const QVariant& entry : savedConnections_)
        savedConnectionsList->addItem(entry.toMap().value(SavedConnections::connectionLabelKey).toString());
}

void ConnectionPanel::closeSheet(QObject* sender)
{
    auto* widget = qobject_cast<QWidget*>(sender);
    QWidget* sheet = widget ? widget->window() : nullptr;
    if (savedConnectionsPanel && savedConnectionsPanel->isAncestorOf(widget))
        sheet = savedConnectionsPanel;
    platform::Sheet::end(sheet);
    if (sheet != savedConnectionsPanel)
        return;
    SavedConnections::write(savedConnections_);
    fillSavedConnectionsMenu();
    selectLabel(labelOf(OpenBook::currentConnection()));
    chooseConnection();
}
