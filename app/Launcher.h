#pragma once

#include "book/OpenBook.h"
#include "datakit/RVDataModeller.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The application delegate: it registers the default settings, holds the
// services of the book in use (OpenBook) for the life of the application,
// sets the book up or upgrades it, keeps the driver names offered for a
// connection, and sends the launch actions of the menus.
//
// One per process: the application makes it and it is then Launcher::shared()
// (a test makes its own, which is shared() while it lives).
//
// Threads: everything runs on the main thread.
class UpdateCheck;

class Launcher : public QObject {
    Q_OBJECT

public:
    explicit Launcher(QObject* parent = nullptr);
    ~Launcher() override;

    // The delegate made last that still lives; null before the first.
    static Launcher* shared();

    // --- Class initialisation (once per process, before the first Launcher) --
    // Registers the default settings (the report period from the stored
    // toYear/toMonth, else this year and month), stores showRetainedEarnings
    // as NO unless the user has stored a value, adds the settings'
    // connection to the saved connections and registers the value
    // transformers.
    static void initialize();
    // Adds a connection record (the keys of the connection settings) to the
    // saved connections unless its label is there already. The entry never
    // holds a password.
    static void synchronizeSavedConnections(const QVariantMap& connection);
    // The book file of an SQLite connection record (the keys of the
    // connection settings), as the driver finds it; the empty text for a
    // server or a file that cannot be.
    static QString bookFile(const QVariantMap& connection);

    // The services of the book in use.
    OpenBook& book() { return book_; }
    const OpenBook& book() const { return book_; }
    // The driver names offered for a connection.
    QStringList databaseTypeArray() const { return databaseTypeArray_; }
    void setDatabaseTypeArray(const QStringList& names) { databaseTypeArray_ = names; }

    // --- The book ---------------------------------------------------------------
    // Points the settings at the default SQLite book ("Zirado.sqlite" in the
    // Documents folder) with the report period on this month, and adds that
    // connection to the saved connections. A book already there is used as it
    // is; otherwise it is made from the template with its vouchers moved into
    // this month (see ZiradoBook::createFromTemplate), and an alert says why
    // when that fails. False when there is no default book afterwards, with
    // what the alert said in *failure.
    bool createFreshZirado(QString* failure = nullptr);
    // Moves the vouchers of the SQLite book at `path` into this month (see
    // ZiradoBook::updateTransactionDatesAtPath); false when that failed.
    static bool updateTransactionDatesAtPath(const QString& path);
    // The book's schema version: db_settings.dbVersion, "0" without that
    // table or row.
    static QString versionStringForZirado(RVDataModeller& modeller);
    // The schema version this build expects.
    static QString expectedZiradoVersion();
    static bool isLatestZirado(RVDataModeller& modeller);
    // Upgrades a book of version 0 (see ZiradoBook::upgrade) on a background
    // thread, its steps shown in a progress window while the application
    // waits; `modeller` is the job's alone until it returns. When the book
    // is not upgraded (a failure, or a version without an upgrade) an alert
    // says why and false is returned; the book keeps its version, so the
    // upgrade is offered again at the next start.
    bool upgradeZirado(RVDataModeller& modeller);
    // The same, telling why in *error instead of an alert.
    bool upgradeZirado(RVDataModeller& modeller, QString* error);

    // Whether a book is in use: not after a start-up that found no book it
    // could open, until the user switches to one. Meanwhile the menu items of
    // every window that needs a book are disabled; the preferences, the
    // update check and Quit stay.
    void setBookInUse(bool inUse);

    // Before the application quits: bookmarks have no counterpart on this
    // platform, so there is no security-scoped access to stop.
    void applicationWillTerminate();

    // --- Menus and windows (app/LauncherWindows.cpp) ---------------------------
    // The application's menus are the menu bar of the window file
    // "MainWindow": every window gets them, and their items send the launch
    // actions below. An item whose window is not built yet is disabled there.
    static const QString applicationMenusWindowNibName;

public slots:
    // Launch actions: each opens a new window of its kind (the sender is the
    // menu item or control that asked).
    // The preferences window, of which there is one: a second request brings
    // it to the front.
    void launchPreferences(QObject* sender = nullptr);
    // A new chart-of-accounts window.
    void launchChartOfAccounts(QObject* sender = nullptr);
    // A new journal list of the journal of the sender's tag: 70 all journals
    // (the voucher list), 71 "GE", 72
    // "CP", 73 "CR", 74 "AP", 75 "AR", 76 "PA" (its own window file).
    void launchJournalList(QObject* sender = nullptr);
    // A new statement of account, which asks for its account first.
    void launchStatementOfAcct(QObject* sender = nullptr);
    // A new aging report, which asks for its currency and date first.
    void launchAgingReport(QObject* sender = nullptr);
    // A new trial balance of the default report period and cost centre.
    void launchTrialBalance(QObject* sender = nullptr);
    // A new balance sheet for the sender's tag 63, else a new
    // profit-and-loss statement.
    void launchBalSheetProfLoss(QObject* sender = nullptr);

    // Checks in the background for a newer version of Quor and tells the
    // user; ignored while a check runs.
    void checkForUpdates(QObject* sender = nullptr);
    // Opens the download page in the user's web browser: the page for
    // sandboxed copies when this copy is sandboxed, else the page for others.
    void loadURL(QObject* sender = nullptr);

public:
    // The update check, made on first use.
    UpdateCheck& updateCheck();

    // Closes every window (when the book changes; windows are opened again
    // afterwards, and the application keeps running meanwhile), once each
    // with unsaved changes has asked, before any closes; then `closed` gets
    // whether all closed. Cancel on a question stops there, every window as
    // it was, and `closed` is not called (see WindowRegistry::closeAll).
    void closeAllWindows(std::function<void(bool allClosed)> closed = {});

private:
    void loadApplicationMenus();
    void unloadApplicationMenus();

    OpenBook book_;
    UpdateCheck* updateCheck_ = nullptr;
    QStringList databaseTypeArray_;
};
