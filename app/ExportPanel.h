#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <memory>

class ConnectionPanel;
class RVDataModeller;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace platform {
class OperationQueue;
}

// The sheet of the preferences window that copies the book in use into
// another database (window file "ExportPanel"): it edits the target
// connection (the connection panel's exportConnectionDict), tests it, and
// runs the copy (BookCopy) as a background job that shows its progress and
// errors in the sheet while the window stays responsive.
//
// While the job runs, Test, Copy and Close are disabled and Stop is enabled;
// Stop ends the job between two batches. Only a complete copy joins the
// saved connections, with the pop-up still on the book in use. The sheet and
// this controller live until the job has ended (the destructor stops it and
// waits). Main thread only; the job reaches the widgets through the main
// thread.
class ExportPanel : public QObject {
    Q_OBJECT

public:
    ExportPanel(ConnectionPanel* connections, QWidget* prefsWindow, QObject* parent = nullptr);
    ~ExportPanel() override;

    // Rows per batch of the copy (tests make several batches of a few rows).
    void setBatchRows(int rows) { batchRows_ = rows; }
    // Whether a copy is running.
    bool isExporting() const { return exporting_; }

    // Outlets.
    QWidget* exportPanel = nullptr;
    QLabel* exportPanelDatabaseConnectionMessage = nullptr;
    QPushButton* testConnectButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* closePanelButton = nullptr;
    QPushButton* cancelExportButton = nullptr;
    QPushButton* btnChooseExportFile = nullptr;
    QLabel* exportPanelDatabaseExportMessage = nullptr;
    QPlainTextEdit* exportPanelDatabaseExportLog = nullptr;
    QComboBox* exportDatabaseDriver = nullptr;
    QLineEdit* exportDatabaseURL = nullptr;
    QLineEdit* exportDatabaseName = nullptr;
    QLineEdit* exportDatabaseUserName = nullptr;
    QLineEdit* exportDatabasePassword = nullptr;

    QStringList missingOutlets() const { return missingOutlets_; }
    QStringList missingActions() const { return missingActions_; }

public slots:
    // A MySQL server on "localhost" as the default target (SQLite when MySQL
    // is not offered), and the sheet on the preferences window.
    void showExportPanel();
    // Tests the target; with a sender whose "tag" is 1 (Copy) also starts
    // the copy.
    void export_(QObject* sender);
    // Ends the sheet, unless a copy runs.
    void closeSheet();
    // Stops the running copy between two batches.
    void cancelExport();
    // The open panel for an SQLite target.
    void chooseFile(QObject* sender);
    // The fields changed: the target follows them.
    void fieldDidChange();
    // Appends text to the log as it is and scrolls to its end.
    void appendToExportTextView(const QString& text);
    // The target changed elsewhere (a file panel): the fields show it.
    void showTarget();

private:
    void resolveOutlets();
    void doExportFromZiraDO(std::shared_ptr<RVDataModeller> source, const QVariantMap& target);
    void setExporting(bool exporting);
    void finishExport(int outcome, qint64 refusedRows, const QVariantMap& target);

    QPointer<QWidget> sheet_;
    ConnectionPanel* connections_;
    QWidget* prefsWindow_;
    QStringList missingOutlets_;
    QStringList missingActions_;
    bool showing_ = false;
    bool exporting_ = false;
    int batchRows_ = 2000;
    std::shared_ptr<std::atomic_bool> cancel_ = std::make_shared<std::atomic_bool>(false);
    std::unique_ptr<platform::OperationQueue> queue_;
};
