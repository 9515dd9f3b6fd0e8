#pragma once

#include "accounts/AccountTree.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/Notification.h"
#include "platform/core/OperationQueue.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OutlineViewDataSource.h"
#include "platform/ui/OutlineViewDelegate.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/WindowController.h"
#include "printing/ColumnTexts.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ExportOutlineView;
class PrintHandler;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;

namespace platform {
class OutlineView;
class SavePanel;
class SearchField;
}

// The account tree browser: the base of every window and picker that shows
// accounts. It shows the accounts below its root either as a tree (the
// chart scope with no text: the root's children, expandable) or as a flat
// list of the accounts a search finds; the expand-all button is shown exactly
// in tree mode. Rows are account rows of act_accounts with "subAccounts", the
// array of their child rows, loaded in the background with the whole sub-tree.
//
// Searches run on the window's serial queue. A search takes a copy of all it
// needs when it is queued (Search); its result reaches the main thread with
// its mode, and is dropped there when a newer search was asked for, when the
// live update changed an account meanwhile (the search then runs again), or
// when the window has closed.
//
// Every operation that a window or picker built on it changes is virtual.
// The base computes no figures: setBalancesForAccount() only loads sub-accounts.
//
// Outlets: acctOutlineView (identifiers are account-row keys), searchField,
// btnExpandAll (checkable), noOfRowsText, message, and except in a pane
// (a picker) progress and the export accessory exportParamView,
// exportFormat, exportFieldNames, exportTotals.
class AcctOverviewController : public platform::WindowController,
                               public platform::OutlineViewDataSource,
                               public platform::OutlineViewDelegate {
    Q_OBJECT

public:
    // What one search works with, copied on the main thread when it is asked for.
    struct Search {
        // Increases with every search of the window; only the newest is shown.
        quint64 number = 0;
        QString text;
        QString scope;
        // Tree: the chart scope and no text. Flat otherwise.
        bool treeMode = true;
        // A deep copy of the root.
        Record root;
        QString costCentre;
        // Six-digit year-month.
        QString periodFrom;
        QString periodTo;
        bool showEquityTransfers = false;
        // What every account read by the search must meet besides the
        // search's own condition (a report's group); empty for none.
        QString accountCondition;
        // The window's count of live-update changes when the search was asked for.
        quint64 accountChanges = 0;
    };
    // The rows of a search; no rows and the error text when it failed.
    struct SearchResult {
        std::optional<Array> rows;
        QString error;
    };

    explicit AcctOverviewController(const QString& windowNibName, QObject* parent = nullptr);
    ~AcctOverviewController() override;

    // The root {acctCode: "Chart of Accounts"} for the whole chart, or an
    // account row for a window on that account's sub-tree.
    Record rootObject() const { return rootObject_; }
    void setRootObject(const Record& root) { rootObject_ = root; }
    static Record chartRootObject();
    bool isChartRoot() const;
    // The top-level rows shown.
    Array subObjects() const { return subObjects_; }
    // The children query: every column of the accounts whose parent is `code`.
    static QString queryString(const QString& code, const QString& databaseType);
    QString costCentre1() const { return costCentre1_; }
    void setCostCentre1(const QString& code) { costCentre1_ = code; }
    QString periodFrom() const { return periodFrom_; }
    QString periodTo() const { return periodTo_; }
    void setPeriod(const QString& from, const QString& to);
    bool showEquityTransfers() const { return showEquityTransfers_; }
    void setShowEquityTransfers(bool show) { showEquityTransfers_ = show; }
    // Column header title -> identifier, for the column menu.
    QHash<QString, QString> dictionaryOfTableColumns() const { return dictionaryOfTableColumns_; }
    // The condition (without WHERE) every account the window shows must
    // meet, at every level of the tree; empty here. A constant of the
    // window, never outside input.
    virtual QString accountCondition() const { return QString(); }
    // Whether a saved account meets accountCondition(): the live update
    // leaves out (or takes out) one that does not.
    virtual bool meetsAccountCondition(const Record&) const { return true; }
    // Tree mode: the expand-all button is shown.
    bool isTreeMode() const { return treeMode_; }
    PrintHandler* printHandler() const { return printHandler_.get(); }
    ExportOutlineView* exportView() const { return exportView_.get(); }
    platform::SavePanel* savePanel() const { return savePanel_; }
    // Searches asked for whose result has not been shown or dropped yet.
    int pendingSearches() const { return pendingSearches_; }

    platform::OutlineView* acctOutlineView = nullptr;
    platform::SearchField* searchField = nullptr;
    QAbstractButton* btnExpandAll = nullptr;
    QLabel* noOfRowsText = nullptr;
    QLabel* message = nullptr;
    QProgressBar* progress = nullptr;
    QWidget* exportParamView = nullptr;
    QComboBox* exportFormat = nullptr;
    QCheckBox* exportFieldNames = nullptr;
    QCheckBox* exportTotals = nullptr;

    // --- Searching ----------------------------------------------------------
    // Queues a search of the text in the scope.
    virtual void doSearch(const QString& text, const QString& scope);
    // The copy a search works with (main thread).
    Search searchFor(const QString& text, const QString& scope);
    // Whether a search of the text in the scope shows the tree.
    virtual bool isTreeSearch(const QString& text, const QString& scope) const;
    // Queues the search on the window's queue.
    void queueSearch(const Search& search);
    // Runs the search on the calling thread (the main thread) and shows it
    // before returning.
    void runSearchNow(const Search& search);
    // The search itself, off the main thread: reads the rows and loads
    // their sub-trees with a fixed number of statements.
    virtual SearchResult doSearchOp(const Search& search, RVDataModeller& modeller);
    // The condition of a flat search; subclasses add theirs to searchArray
    // before calling the base.
    virtual QString deriveWhereClauseFromString(const Search& search, const AccountTree& accounts,
                                                QStringList& searchArray, const QString& databaseType);
    // The quoted codes of every "Header" account below the code, depth-first.
    static QStringList getSubAccountsForAcctCode(const QString& code, const AccountTree& accounts,
                                                 const QString& databaseType);
    // Loads the sub-accounts of the row and of every row below it; balance
    // windows compute their figures here.
    virtual void setBalancesForAccount(Record row, const QString& costCentre, const QString& periodFrom,
                                       const QString& periodTo, RVDataModeller& modeller,
                                       const AccountTree& accounts);
    // Gives every row its sub-tree and figures for the search's period, cost
    // centre and flag: here setBalancesForAccount on each row. Balance
    // windows compute all rows at once. False with *error when the book
    // could not be read.
    virtual bool setBalancesForRows(const Array& rows, const Search& search, RVDataModeller& modeller,
                                    const AccountTree& accounts, QString* error);
    // The window's period, cost centre and flag as a search would take them
    // (no search number, mode of the search field's text and scope).
    Search currentParameters() const;
    // Shows the rows (main thread): selection kept, sort cleared, row count.
    virtual void refreshOutlineView(const Array& rows);

    // --- Outline data source and delegate ---------------------------------
    int numberOfChildrenOfItem(platform::OutlineView* outlineView, const std::optional<Record>& item) override;
    Record child(platform::OutlineView* outlineView, int index, const std::optional<Record>& item) override;
    bool isItemExpandable(platform::OutlineView* outlineView, const Record& item) override;
    Value objectValueForTableColumn(platform::OutlineView* outlineView, const QString& identifier,
                                    const Record& item) override;
    void sortDescriptorsDidChange(platform::OutlineView* outlineView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;
    void outlineViewItemDidExpand(platform::OutlineView* outlineView, const Record& item) override;
    void outlineViewItemDidCollapse(platform::OutlineView* outlineView, const Record& item) override;

    // --- Selection -----------------------------------------------------------
    // The acctKey of the selected row; empty without a selection.
    QString markCurrentRecordInTable() const;
    // Selects and shows the row with the key (the empty key: nothing).
    void selectCurrentRecordInTable(const QString& acctKey);

    // --- Live update ---------------------------------------------------------
    // A notification's record: its object (empty key) or the entry of the
    // key in its object's map; none when it holds no record there.
    static std::optional<Record> payloadRecord(const platform::Notification& notification, const QString& key);
    virtual void handleSaveAccountNotification(const platform::Notification& notification);
    virtual void handleDeleteAccountNotification(const platform::Notification& notification);
    void handleUpdateOldAccount(const Record& oldAccount, const Record& newAccount);
    static void replaceValuesOfOldAccount(Record oldAccount, const Record& newAccount);
    void handleAddAccount(const Record& account);
    // Removes the row with the account's acctKey wherever it is shown.
    void removeAccount(const Record& account);
    // The first row below the item (depth-first) with the code; none when absent.
    static std::optional<Record> searchChildrenOfItem(const Record& item, const QString& code);

    // --- Menus -----------------------------------------------------------------
    virtual void setupSearchMenu();
    void setupCornerViewMenu();
    void searchFieldMenuSelect(const platform::MenuItem& item);
    void columnMenuSelect(const platform::MenuItem& item);
    void redisplayNoOfRowsText();

    // --- Hooks, empty here ---------------------------------------------------
    virtual void redisplayTotals() {}
    virtual void handleDoubleClick() {}
    virtual void updateRootObjectView() {}

    // Hands the export to the export service once the panel closed with OK.
    virtual void savePanelDidEnd(int returnCode);

public slots:
    // The search field's action: its text in the scope of its placeholder.
    void search();
    virtual void expandOrCollapseAllLevels();
    virtual void printList();
    virtual void exportList();
    virtual void selectExportFormat();
    void closeWindow();

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;

    // The scope items of the search menu after the title item.
    static QList<platform::MenuItem> recentSearchesItems();
    // Makes an item of the search menu run searchFieldMenuSelect.
    platform::MenuItem scopeItem(const QString& title, bool on);
    // Stops observing and drops what searches are still under way.
    void stopSearching();
    // Gives the rows their figures again with a fresh read of the chart; a
    // failure shows in the message line. Returns whether it succeeded.
    bool reloadFigures(const QList<Record>& rows);
    void showSearchError(const QString& error);
    // Prints the outline under the window title with a new print handler,
    // kept until the next print.
    void printOutline(const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns,
                      bool columnLabelFlag, const ColumnTexts& columnLabels,
                      platform::PrintInfo::Orientation orientation);

private:
    void finishSearch(const Search& search, const SearchResult& result);
    void showMode(bool treeMode);
    // The top-level row that holds the item (the item itself at the top).
    std::optional<Record> topLevelRowOf(const Record& item) const;
    // The parent row shown for a code: a top-level row or one below.
    std::optional<Record> shownRowWithCode(const QString& code) const;
    void reloadItemAndChildren(const Record& item);
    QStringList allowedFileTypes() const;

    Record rootObject_;
    Array subObjects_;
    QString costCentre1_;
    QString periodFrom_;
    QString periodTo_;
    bool showEquityTransfers_ = false;
    bool treeMode_ = true;
    QHash<QString, QString> dictionaryOfTableColumns_;
    std::unique_ptr<platform::OperationQueue> operationQueue_;
    std::unique_ptr<PrintHandler> printHandler_;
    std::unique_ptr<ExportOutlineView> exportView_;
    platform::SavePanel* savePanel_ = nullptr;
    quint64 lastSearchNumber_ = 0;
    quint64 accountChanges_ = 0;
    int pendingSearches_ = 0;
    bool searchErrorShown_ = false;
    // Shared with the queued searches: false once the window has gone, so a
    // result handed back after that is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
