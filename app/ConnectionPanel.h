#pragma once

#include "app/ZiradoBook.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class ExportPanel;
namespace platform {
class OperationQueue;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

// The connection panel of the preferences window: which book the whole
// application works on. It shows one connection record (driver, location,
// database name, user, password), keeps the saved connections the user picks
// from and prunes, makes, copies and moves SQLite book files, and switches
// the application to the connection on display.
//
// Its page is the window file "ConnectionPanel", placed as a tab into the
// preferences window; the pruning sheet and the open panel's accessory view
// are detached widgets of that page.
//
// Passwords live only in the credential store, under the connection's label.
// A password left by an earlier version (in the settings or a saved entry)
// moves into the store under its own label when the panel opens; while no
// keyring answers it stays where it was, and the panel says that passwords
// last for this session only. Main thread only.
class ConnectionPanel : public QObject {
    Q_OBJECT

public:
    static inline const QString tabLabel = QStringLiteral("Connection");

    // Loads the page into `tabView` and shows the connection of the settings.
    ConnectionPanel(QWidget* prefsWindow, QTabWidget* tabView, QObject* parent = nullptr);
    // Waits for a file copy or move that is under way.
    ~ConnectionPanel() override;

    // A copy, move or new book: what it works on, and for which window.
    struct FileJob {
        enum class Kind { Copy, Move, New };
        Kind kind;
        QString source;
        QString target;
        bool bookInUse;
        bool forExport;
    };
    // Whether a copy, move or new book is under way.
    bool isBusy() const { return busy_; }

    QVariantList savedConnections() const { return savedConnections_; }
    QVariantMap displayedConnectionDict() const { return displayedConnectionDict_; }
    void setDisplayedConnectionDict(const QVariantMap& record);
    QVariantMap exportConnectionDict() const { return exportConnectionDict_; }
    void setExportConnectionDict(const QVariantMap& record) { exportConnectionDict_ = record; }
    // The sheet that copies the book into another database.
    ExportPanel* exportPanel() const { return exportPanel_; }

    // Replaces the entry of the record's label in its place, or appends one;
    // the password goes into the credential store; writes the list.
    void saveConnection(const QVariantMap& record);
    // Puts a connection back into the settings and selects its entry.
    void revertConnection(const QVariantMap& record);
    // Opens the chart of accounts and the preferences again on the book of
    // the settings, once the windows on the other book have closed.
    void relaunchWindows();
    // Whether "Copy To..." and "Move To..." may act: the selected entry is an
    // SQLite book, and the one on display.
    bool validateMenuItem() const;
    // Selects the entry of the connection in the settings in the pop-up.
    void selectConnectionOfSettings();

    // Outlets.
    QWidget* prefsWindow = nullptr;
    QWidget* page = nullptr;
    QComboBox* savedConnectionsMenu = nullptr;
    QComboBox* databaseDriver = nullptr;
    QLineEdit* databaseURL = nullptr;
    QLineEdit* databaseName = nullptr;
    QLineEdit* databaseUserName = nullptr;
    QLineEdit* databasePassword = nullptr;
    QLabel* passwordNote = nullptr;
    QLabel* message = nullptr;
    QPushButton* btnCopyTo = nullptr;
    QPushButton* btnMoveTo = nullptr;
    QPushButton* btnChooseFile = nullptr;
    QWidget* savedConnectionsPanel = nullptr;
    QListWidget* savedConnectionsList = nullptr;
    QWidget* chooseSQLiteDBView = nullptr;
    QPushButton* iCloudButton = nullptr;
    QPushButton* btnShowExportPanel = nullptr;

    QStringList missingOutlets() const { return missingOutlets_; }
    QStringList missingActions() const { return missingActions_; }

signals:
    // A file panel started from the export sheet filled its target.
    void exportConnectionChanged();

public slots:
    // The sheet that copies the book into another database.
    void showExportPanel();
    // Shows the selected saved connection.
    void chooseConnection();
    // Switches the application to the connection on display.
    void useConnection();
    // An open panel for an SQLite book; the record of the sender's window
    // (this panel, or the export sheet) takes the chosen file.
    void getZiradoPath(QObject* sender);
    // A save panel, then a copy or a move of the book on display, or a new
    // book from the template, as the sender's title says.
    void createCopyMoveSQLiteFile(QObject* sender);
    // The pruning sheet.
    void trimSavedConnections();
    // Removes the entry selected in the pruning sheet.
    void removeSavedConnection();
    // Removes every SQLite entry whose book file no longer exists.
    void removeDeletedSQLiteFiles();
    // Ends the sheet that holds the sender; the pruning sheet writes the
    // list and shows the connection of the settings.
    void closeSheet(QObject* sender);
    // The fields changed: the record on display follows them.
    void fieldDidChange();

private:
    void resolveOutlets();
    void loadSavedConnections();
    void moveLegacyPasswords();
    void fillSavedConnectionsMenu();
    void selectLabel(const QString& label);
    void showRecord();
    void enableControls();
    void writeConnectionToSettings(const QVariantMap& record);
    void switchTo(const QVariantMap& record, const QVariantMap& previous);
    void fillSavedConnectionsList();
    void startFileJob(const FileJob& job);
    void finishFileJob(const FileJob& job, bool done, const QString& error);
    void refuseBook(const ZiradoBook::Check& check, const QVariantMap& record, const QVariantMap& previous);
    void refuse(const QString& message, const QString& informative, const QVariantMap& previous);
    void showSheetAlert(const QString& message, const QString& informative);
    // Whether a file panel started by `sender` fills the export target.
    bool isForExport(QObject* sender) const;
    // The window a file panel started by `sender` runs on.
    QWidget* hostFor(QObject* sender) const;

    QVariantList savedConnections_;
    QVariantMap displayedConnectionDict_;
    QVariantMap exportConnectionDict_;
    QStringList missingOutlets_;
    QStringList missingActions_;
    bool showing_ = false;
    // The book-file open panel while it is up, and whether it was started
    // from the export sheet (its new-book button follows it).
    QPointer<QObject> openPanel_;
    bool openPanelForExport_ = false;
    ExportPanel* exportPanel_ = nullptr;
    bool busy_ = false;
    std::unique_ptr<platform::OperationQueue> fileQueue_;
};
