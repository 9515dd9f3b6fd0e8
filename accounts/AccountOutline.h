#pragma once

#include "accounts/AccountTree.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/Notification.h"
#include "platform/core/RequestQueue.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OutlineViewDataSource.h"
#include "platform/ui/OutlineViewDelegate.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QProgressBar;

namespace platform {
class OutlineView;
class SearchField;
} // namespace platform

// The account outline that every window and picker showing accounts holds:
// the accounts below a root, either as a tree (the tree scope with no text:
// the root's children, expandable) or as a flat list of the accounts a
// search finds; the expand-all button is shown exactly in tree mode. Rows are
// account rows of act_accounts with "subAccounts", the array of their child
// rows, loaded with the whole sub-tree by every search. The outline is the
// data source and delegate of its outline view, keeps its rows current when
// accounts are saved or deleted anywhere (its holder hands it the account
// notifications), and builds the search menu and the column menu.
//
// Searches run on the outline's serial request queue, or at once on the main
// thread for an outline set to search at once (a search is then complete
// when the action that started it returns); the progress indicator runs
// meanwhile. A search takes a copy of all it needs when it is asked for
// (Search); its result reaches the main thread with its mode, and is dropped
// there when a newer search was asked for, when the live update changed an
// account meanwhile (the search then runs again), or when the outline
// stopped searching. A search for another period, cost centre or flag than
// the rows shown clears them at once: figures are never shown beside the
// parameters of another computation.
//
// What a window or picker adds comes through two interfaces: a Reader for
// what a search reads and computes, and an Owner for what the holder does on
// the main thread.
class AccountOutline : public QObject,
                       public platform::OutlineViewDataSource,
                       public platform::OutlineViewDelegate {
    Q_OBJECT

public:
    // What one search works with, copied on the main thread when it is asked for.
    struct Search {
        QString text;
        QString scope;
        // Tree: the tree scope and no text. Flat otherwise.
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
        // The outline's count of live-update changes when the search was asked for.
        quint64 accountChanges = 0;
    };
    // The rows of a search; no rows and the error text when it failed.
    struct SearchResult {
        std::optional<Array> rows;
        QString error;
    };

    // What a search reads and computes beyond the outline's own rules.
    //
    // Thread rule: a Reader's operations run on the thread of the search that
    // calls them: the outline's queue (a background thread) for a queued
    // search, the main thread for a search run at once and for the live
    // update. They work with their arguments and with what the reader was
    // given before the first search only; they never touch a widget or the
    // rows the outline shows, and never call back into the outline.
    class Reader {
    public:
        virtual ~Reader() = default;
        // Adds the reader's conditions of a flat search to `searchArray`,
        // before the outline adds its own (scope, text, sub-tree). None here.
        virtual void deriveWhereClauseFromString(const Search& search, const QString& databaseType,
                                                 QStringList& searchArray) const;
        // Gives every row its sub-tree and figures for the search's period,
        // cost centre and flag; here the sub-tree only. False with *error
        // when the book could not be read.
        virtual bool setBalancesForRows(const Array& rows, const Search& search, RVDataModeller& modeller,
                                        const AccountTree& accounts, QString* error) const;
    };

    // What the window or picker that holds the outline adds to it. Every
    // operation runs on the main thread; each does nothing here.
    class Owner {
    public:
        virtual ~Owner() = default;
        // Shows the figures' totals: after a search's rows are shown and
        // after the live update gave rows their figures again.
        virtual void redisplayTotals() {}
        // A search's rows (none after a failure) are shown, totals included.
        virtual void outlineDidShowRows() {}
        // The rows were cleared for a search of other figures: the totals
        // of the rows that went go too.
        virtual void outlineDidClearRows() {}
        virtual void outlineViewSelectionDidChange(platform::OutlineView*) {}
        virtual void handleDoubleClick() {}
        // The root was saved elsewhere and the outline took the saved row.
        virtual void updateRootObjectView() {}
        // The root was deleted.
        virtual void closeWindow() {}
        // Whether a saved account belongs in the outline at all (the live
        // update leaves out, or takes out, one that does not).
        virtual bool meetsAccountCondition(const Record&) const { return true; }
        // Drag and drop of the outline view, refused here.
        virtual bool writeItems(platform::OutlineView*, const QList<Record>&, QMimeData*) { return false; }
        virtual Qt::DropAction validateDrop(platform::OutlineView*, const platform::DraggingInfo&,
                                            const std::optional<Record>&, int)
        {
            return Qt::IgnoreAction;
        }
        virtual bool acceptDrop(platform::OutlineView*, const platform::DraggingInfo&,
                                const std::optional<Record>&, int)
        {
            return false;
        }
    };

    // The widgets of the outline; any may be missing.
    struct Views {
        platform::OutlineView* outlineView = nullptr;
        platform::SearchField* searchField = nullptr;
        QAbstractButton* btnExpandAll = nullptr;
        QLabel* noOfRowsText = nullptr;
        QLabel* message = nullptr;
        QProgressBar* progress = nullptr;
    };

    // An outline on the chart root with the default period, cost centre and
    // flag; the owner outlives it.
    explicit AccountOutline(Owner& owner, QObject* parent = nullptr);
    ~AccountOutline() override;

    // --- Set-up, before the first search --------------------------------------
    // Takes over the reader (none: sub-trees only).
    void setReader(std::unique_ptr<Reader> reader);
    // Searches run at once on the main thread instead of on the queue.
    void setSearchesAtOnce(bool atOnce) { searchesAtOnce_ = atOnce; }
    // The scope that with no text shows the tree: "Chart of Accounts" unless set.
    void setTreeScope(const QString& scope) { treeScope_ = scope; }
    // The tree shows the root itself on top, with its sub-tree read again,
    // instead of the root's children.
    void setShowsRootInTree(bool shows) { showsRootInTree_ = shows; }
    // The condition (without WHERE) every account the outline shows must
    // meet, at every level of the tree; empty for none. A constant of the
    // window, never outside input.
    void setAccountCondition(const QString& condition) { accountCondition_ = condition; }
    // Wires the widgets.
    void attach(const Views& views);
    // Waits for the searches under way; their results are dropped.
    void stopSearching();

    // --- State --------------------------------------------------------------------
    // The root {acctCode: "Chart of Accounts"} for the whole chart, or an
    // account row for an outline of that account's sub-tree.
    Record rootObject() const { return rootObject_; }
    void setRootObject(const Record& root) { rootObject_ = root; }
    static Record chartRootObject();
    // The top-level rows shown.
    Array subObjects() const { return subObjects_; }
    QString costCentre1() const { return costCentre1_; }
    void setCostCentre1(const QString& code) { costCentre1_ = code; }
    QString periodFrom() const { return periodFrom_; }
    QString periodTo() const { return periodTo_; }
    void setPeriod(const QString& from, const QString& to);
    bool showEquityTransfers() const { return showEquityTransfers_; }
    void setShowEquityTransfers(bool show) { showEquityTransfers_ = show; }
    // Column header title -> identifier, for the column menu.
    QHash<QString, QString> dictionaryOfTableColumns() const { return dictionaryOfTableColumns_; }
    // Tree mode: the expand-all button is shown.
    bool isTreeMode() const { return treeMode_; }
    // Whether the last search failed: no rows are shown, and no figures of
    // them (totals included) should be.
    bool readFailed() const { return readFailed_; }
    // Searches asked for whose result has not been shown or dropped yet.
    int pendingSearches() const { return searches_.pendingRequests(); }
    // Searches asked for since the outline was made.
    quint64 searchesAskedFor() const { return searches_.requestCount(); }
    // Whether the outline is showing a search's rows: the selection it
    // changes then is not the user's.
    bool isRefreshing() const { return refreshing_; }
    const Views& views() const { return views_; }

    // --- Searching ----------------------------------------------------------
    // The scope of the detail accounts alone, as its menu item names it.
    static QString detailScope();
    // The search field's text in the scope of its placeholder.
    void search();
    // Searches the text in the scope, queued or at once.
    void doSearch(const QString& text, const QString& scope);
    // The copy a search works with (main thread).
    Search searchFor(const QString& text, const QString& scope);
    // Runs the search on the main thread and shows it before returning.
    void runSearchNow(const Search& search);
    // Whether a search of the text in the scope shows the tree.
    bool isTreeSearch(const QString& text, const QString& scope) const;
    // The search itself, on the search's thread (see Reader): reads the rows
    // and loads their sub-trees with a fixed number of statements.
    SearchResult doSearchOp(const Search& search, RVDataModeller& modeller) const;
    // The condition of a flat search: the account condition, the reader's,
    // then the scope's, the text's and the sub-tree's.
    QString deriveWhereClauseFromString(const Search& search, const AccountTree& accounts,
                                        const QString& databaseType) const;
    // The quoted codes of every "Header" account below the code, depth-first.
    static QStringList getSubAccountsForAcctCode(const QString& code, const AccountTree& accounts,
                                                 const QString& databaseType);
    // The outline's period, cost centre and flag as a search would take them
    // (no search number, mode of the search field's text and scope).
    Search currentParameters() const;
    // Gives the rows their figures again with a fresh read of the chart; a
    // failure shows in the message line. Returns whether it succeeded.
    bool reloadFigures(const QList<Record>& rows);
    void showSearchError(const QString& error);

    // --- Outline data source and delegate ---------------------------------
    int numberOfChildrenOfItem(platform::OutlineView* outlineView,
                               const std::optional<Record>& item) override;
    Record child(platform::OutlineView* outlineView, int index, const std::optional<Record>& item) override;
    bool isItemExpandable(platform::OutlineView* outlineView, const Record& item) override;
    Value objectValueForTableColumn(platform::OutlineView* outlineView, const QString& identifier,
                                    const Record& item) override;
    void sortDescriptorsDidChange(platform::OutlineView* outlineView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;
    bool writeItems(platform::OutlineView* outlineView, const QList<Record>& items,
                    QMimeData* pasteboard) override;
    Qt::DropAction validateDrop(platform::OutlineView* outlineView, const platform::DraggingInfo& info,
                                const std::optional<Record>& item, int childIndex) override;
    bool acceptDrop(platform::OutlineView* outlineView, const platform::DraggingInfo& info,
                    const std::optional<Record>& item, int childIndex) override;
    void outlineViewSelectionDidChange(platform::OutlineView* outlineView) override;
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
    static std::optional<Record> payloadRecord(const platform::Notification& notification,
                                               const QString& key);
    void handleSaveAccountNotification(const platform::Notification& notification);
    void handleDeleteAccountNotification(const platform::Notification& notification);
    void handleUpdateOldAccount(const Record& oldAccount, const Record& newAccount);
    static void replaceValuesOfOldAccount(Record oldAccount, const Record& newAccount);
    // Joins the rows at every level in the order shown: the outline's sort,
    // or code order while it has none.
    void handleAddAccount(const Record& account);
    // The order rows are shown in: the outline's sort descriptors, or the
    // code ascending while it has none.
    QList<platform::SortDescriptor> rowOrder() const;
    // Removes the row with the account's acctKey wherever it is shown.
    void removeAccount(const Record& account);
    // The first row below the item (depth-first) with the code; none when absent.
    static std::optional<Record> searchChildrenOfItem(const Record& item, const QString& code);

    // --- Menus -----------------------------------------------------------------
    // The browser's menu: the chart and its three additional filters.
    void setupSearchMenu();
    // Puts the items, then the recent-searches items, into the search
    // field's menu, with the placeholder.
    void setSearchMenu(const QList<platform::MenuItem>& items, const QString& placeholder);
    // An item of the search menu that makes its title the scope.
    platform::MenuItem scopeItem(const QString& title, bool on);
    void setupCornerViewMenu();
    void searchFieldMenuSelect(const platform::MenuItem& item);
    void columnMenuSelect(const platform::MenuItem& item);
    void redisplayNoOfRowsText();
    void expandOrCollapseAllLevels();

private:
    // The search on the thread it runs on, with a modeller of its own.
    SearchResult runSearch(const Search& search) const;
    void finishSearch(const Search& search, const SearchResult& result);
    // Clears the rows shown when they are not of the search's figures.
    void clearRowsOfOtherFigures(const Search& search);
    void showMode(bool treeMode);
    void followBookReachability();
    // Shows the rows (main thread): selection kept, sort cleared, row count.
    void refreshOutlineView(const Array& rows);
    // The top-level row that holds the item (the item itself at the top).
    std::optional<Record> topLevelRowOf(const Record& item) const;
    // The parent row shown for a code: a top-level row or one below.
    std::optional<Record> shownRowWithCode(const QString& code) const;
    void reloadItemAndChildren(const Record& item);

    Owner& owner_;
    std::unique_ptr<Reader> reader_;
    Views views_;
    bool searchesAtOnce_ = false;
    QString treeScope_;
    bool showsRootInTree_ = false;
    QString accountCondition_;
    Record rootObject_;
    Array subObjects_;
    QString costCentre1_;
    QString periodFrom_;
    QString periodTo_;
    bool showEquityTransfers_ = false;
    bool treeMode_ = true;
    bool refreshing_ = false;
    QHash<QString, QString> dictionaryOfTableColumns_;
    // The parameters of the rows shown; none before the first rows.
    std::optional<Search> shownSearch_;
    platform::RequestQueue searches_;
    quint64 accountChanges_ = 0;
    // The message line shows a failure, or that the figures are not current.
    bool searchErrorShown_ = false;
    bool readFailed_ = false;
};
