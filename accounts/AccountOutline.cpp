/*
 * Keeps an outline view filled with accounts below a root, as a tree or as a flat search result,
 * and keeps those rows current. searchFor copies the text, scope, root, period, cost centre, flag
 * and change count into a Search. The queue (or the main thread at once) runs doSearchOp. That
 * loads the chart, picks the rows by tree mode or by a built WHERE condition, and lets the Reader
 * give them sub-trees and figures. finishSearch drops stale results, remembers shownSearch_ and
 * shows the rows with the selection kept by acctKey. Save and delete notifications edit
 * subObjects_ in place in tree mode and bump accountChanges_, so a search under way runs again.
 */
#include "accounts/AccountOutline.h"

#include "accounts/PeriodSheet.h"
#include "accounts/RecordRows.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ExpandAllButton.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SearchField.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QSizePolicy>

#include <initializer_list>

using namespace platform;
using namespace AccountKeys;

namespace {

// The columns whose stored words are shown in the user's language.
const QSet<QString>& localizedColumns()
{
    // Built once on first use; objectValueForTableColumn passes text values of these column
    // identifiers through L before showing them.
    static const QSet<QString> columns{acctHeaderDetail, acctDebitCredit, acctGroup, acctDebtorCreditor,
                                       acctParent};
    return columns;
}

// The title indentation of one outline level in tree mode.
constexpr int indentPerLevel = 3;


// Whether `item` is `tree` or lies below it; a cycle ends the walk.
bool holds(const Record& tree, const Record& item, QSet<const void*>& visited)
{
    // Identity decides, not equal values: a different record with the same columns does not match.
    if (tree.identity() == item.identity())
        return true;
    // The visited set is shared by the whole walk, so a record reached a second time is not
    // searched again and a cycle cannot recurse forever.
    if (visited.contains(tree.identity()))
        return false;
    visited.insert(tree.identity());
    // Entries of the sub-account array that are not records are skipped.
    for (const Value& child : RecordRows::arrayOf(tree, AccountTree::subAccountsKey))
        if (child.isRecord() && holds(child.record(), item, visited))
            return true;
    return false;
}

// Walks the item's descendants depth-first, not the item itself. Each child's code is compared
// before its own children are searched, and only then the next sibling. Example: children A (child
// X, code 2) and B (code 2) give X.
std::optional<Record> findCode(const Record& item, const QString& code, QSet<const void*>& visited)
{
    // Same cycle guard as holds: a record already walked yields nothing.
    if (visited.contains(item.identity()))
        return std::nullopt;
    visited.insert(item.identity());
    for (const Value& child : RecordRows::arrayOf(item, AccountTree::subAccountsKey)) {
        if (!child.isRecord())
            continue;
        if (child.record().text(acctCode) == code)
            return child.record();
        if (std::optional<Record> found = findCode(child.record(), code, visited))
            return found;
    }
    return std::nullopt;
}

// Maps a scope title to a SQL fragment, comparing against the same L() strings the menu shows.
// Chart of Accounts, or any unknown scope, gives the empty string, which adds no condition.
QString scopeCondition(const QString& scope)
{
    if (scope == AccountOutline::detailScope())
        return QStringLiteral("`acctHeaderDetail` = 'Detail'");
    if (scope == L("Debtors & Creditors"))
        return QStringLiteral("( `acctDebtorCreditor` IS NOT NULL AND `acctDebtorCreditor` <> '' )");
    if (scope == L("Special Accounts"))
        return QStringLiteral("( `acctRole` IS NOT NULL AND `acctRole` <> '' )");
    return QString();
}

// Whether two searches compute the figures of the same period, cost centre
// and flag.
bool sameFigures(const AccountOutline::Search& one, const AccountOutline::Search& other)
{
    // Text, scope, root and tree mode are not compared: changing only those keeps the figures'
    // parameters the same.
    return one.periodFrom == other.periodFrom && one.periodTo == other.periodTo &&
           one.costCentre == other.costCentre && one.showEquityTransfers == other.showEquityTransfers;
}

} // namespace

// The tree scope starts as Chart of Accounts and the root as the whole chart. The base Reader
// loads sub-trees only.
AccountOutline::AccountOutline(Owner& owner, QObject* parent)
    : QObject(parent), owner_(owner), reader_(std::make_unique<Reader>()), treeScope_(L("Chart of Accounts")),
      rootObject_(chartRootObject())
{
    // The period, cost centre and equity-transfer flag start from PeriodSheet's default and the
    // user defaults, so a first search has them without any setter being called.
    const PeriodSheet::Period period = PeriodSheet::defaultPeriod();
    setPeriod(period.from, period.to);
    const UserDefaults& defaults = UserDefaults::standard();
    costCentre1_ = defaults.stringForKey(SettingKeys::costCentre1);
    showEquityTransfers_ = defaults.boolForKey(SettingKeys::showRetainedEarnings);
}

AccountOutline::~AccountOutline()
{
    // Queued searches call runSearch on this object and use reader_, so they are waited for before
    // any member is destroyed.
    stopSearching();
}

Record AccountOutline::chartRootObject()
{
    // This acctCode marks the whole chart. deriveWhereClauseFromString then adds no sub-tree
    // condition, and tree mode asks AccountTree for the children of this code.
    return Record{{acctCode, AccountKeys::chartRoot}};
}

void AccountOutline::setPeriod(const QString& from, const QString& to)
{
    periodFrom_ = from;
    periodTo_ = to;
}

void AccountOutline::setReader(std::unique_ptr<Reader> reader)
{
    // Queued searches call reader_ from their own thread, which is why the header places this
    // before the first search.
    reader_ = std::move(reader);
}

void AccountOutline::attach(const Views& views)
{
    views_ = views;
    // The queue reports whether it has work; the progress indicator animates while it does.
    searches_.setBusyHandler([this](bool busy) { ProgressIndicator::setAnimating(views_.progress, busy); });
    if (OutlineView* outlineView = views_.outlineView) {
        // The view pulls its rows from this object and reports sorting, expansion and selection to
        // it.
        outlineView->setDataSource(this);
        outlineView->setDelegate(this);
        outlineView->setDoubleAction([this] { owner_.handleDoubleClick(); });
        outlineView->setFocus();
    }
    if (views_.btnExpandAll)
        views_.btnExpandAll->setCheckable(true);
    // A failure names the server and its own reason, which can be long: the
    // line wraps rather than widening the window past the screen, and takes
    // the window's width before it wraps (a wrapping label alone asks for
    // a narrow column).
    if (views_.message) {
        views_.message->setWordWrap(true);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHorizontalStretch(1);
        policy.setHeightForWidth(true);
        views_.message->setSizePolicy(policy);
    }
    ExpandAllButton::follow(views_.btnExpandAll, views_.outlineView);
    ProgressIndicator::setUp(views_.progress);
    // Observed until stopSearching removes it; followBookReachability either marks the shown
    // figures stale or searches again.
    NotificationCenter::defaultCenter().addObserver(
        this, OpenBook::bookReachabilityChangedNotification,
        [this](const Notification&) { followBookReachability(); });
    // The widgets may go before the outline (a picker's pane goes with its
    // window while its owner is still being let go): from the first one
    // gone, the outline searches no more and touches none of them.
    for (QObject* view : std::initializer_list<QObject*>{views_.outlineView, views_.searchField,
                                                         views_.btnExpandAll, views_.noOfRowsText,
                                                         views_.message, views_.progress})
        if (view)
            connect(view, &QObject::destroyed, this, [this] {
                // Searches stop before views_ is emptied, so no finishing search reaches a widget
                // being destroyed. Afterwards every pointer is null, and the methods that test
                // them leave the widgets alone.
                stopSearching();
                views_ = Views();
            });
}

void AccountOutline::stopSearching()
{
    // Removed first so that a reachability change cannot start another search while the queue is
    // stopping.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Searches under way still call the reader: wait for them here, while
    // it is whole. Their results are dropped.
    searches_.stop();
}

// --- Searching ---------------------------------------------------------------

void AccountOutline::search()
{
    // The placeholder serves as the scope; searchFieldMenuSelect compares a chosen title against
    // it before changing the scope.
    if (views_.searchField)
        doSearch(views_.searchField->text(), views_.searchField->placeholderText());
}

void AccountOutline::doSearch(const QString& text, const QString& scope)
{
    // Everything the search needs is copied now, on the main thread, so later setter calls cannot
    // change a search already asked for.
    const Search search = searchFor(text, scope);
    // At-once mode shows its result before returning, and it does so without clearing the rows
    // first.
    if (searchesAtOnce_) {
        runSearchNow(search);
        return;
    }
    // The rows are cleared before queuing, so rows of other figures are never left beside new
    // parameters while the search runs.
    clearRowsOfOtherFigures(search);
    // Both lambdas capture the Search by value. The first runs on the queue's thread, the second
    // runs with its result on the main thread.
    searches_.request([this, search] { return runSearch(search); },
                      [this, search](const SearchResult& result) { finishSearch(search, result); });
}

QString AccountOutline::detailScope()
{
    // scopeCondition compares against this same localized title, so the menu item and the SQL
    // fragment stay paired.
    return L("At Detail Level");
}

AccountOutline::Search AccountOutline::searchFor(const QString& text, const QString& scope)
{
    // currentParameters fills the root, figures, account condition and change count; the text,
    // scope and mode are then replaced from the arguments.
    Search search = currentParameters();
    search.text = text;
    search.scope = scope;
    // The mode is worked out from the arguments, not taken from treeMode_, which only reflects the
    // last search shown.
    search.treeMode = isTreeSearch(text, scope);
    return search;
}

AccountOutline::Search AccountOutline::currentParameters() const
{
    Search search;
    search.treeMode = treeMode_;
    if (views_.searchField) {
        search.text = views_.searchField->text();
        search.scope = views_.searchField->placeholderText();
    }
    // A deep copy, so a queued search shares no root with the main thread, where a save of the
    // root replaces rootObject_.
    search.root = rootObject_.deepCopy();
    search.costCentre = costCentre1_;
    search.periodFrom = periodFrom_;
    search.periodTo = periodTo_;
    search.showEquityTransfers = showEquityTransfers_;
    search.accountCondition = accountCondition_;
    // This stamp is what finishSearch compares against accountChanges_ to detect a live-update
    // change made while the search ran.
    search.accountChanges = accountChanges_;
    return search;
}

bool AccountOutline::isTreeSearch(const QString& text, const QString& scope) const
{
    // Example: an empty text in the default tree scope, Chart of Accounts, gives the tree. Any
    // text, or a filter scope such as At Detail Level, gives a flat list.
    return text.isEmpty() && scope == treeScope_;
}

void AccountOutline::runSearchNow(const Search& search)
{
    searches_.requestNow([this, search] { return runSearch(search); },
                         [this, search](const SearchResult& result) { finishSearch(search, result); });
}

AccountOutline::SearchResult AccountOutline::runSearch(const Search& search) const
{
    SearchResult result;
    // Each search fetches its own modeller. Without one, the result has no rows and carries the
    // unreachable text as its error, which finishSearch then shows.
    if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller())
        result = doSearchOp(search, *modeller);
    else
        result.error = OpenBook::unreachableText();
    return result;
}

// A search of the same figures leaves the rows shown until its own come: the
// user keeps what he sees while he types.
void AccountOutline::clearRowsOfOtherFigures(const Search& search)
{
    // Nothing is cleared before the first shown search, for a search of the same figures, or when
    // no rows are shown. Example: rows of 202401 to 202412 shown and a search for 202501 to 202512
    // clears them at once, whereas typing in the same period keeps them.
    if (!shownSearch_ || sameFigures(*shownSearch_, search) || subObjects_.isEmpty())
        return;
    // Once the array is empty, reloadData makes the view ask numberOfChildrenOfItem again and get
    // zero.
    subObjects_ = Array();
    if (views_.outlineView)
        views_.outlineView->reloadData();
    redisplayNoOfRowsText();
    owner_.outlineDidClearRows();
}

// 1. Read the chart once: it gives the sub-trees and a window's sub-tree codes.
// 2. Tree mode takes the root's children (or the root itself, its sub-tree
//    read again); flat mode reads the rows of its condition with one more
//    statement.
// 3. Every row gets its figures (at least its sub-tree) from what was read.
AccountOutline::SearchResult AccountOutline::doSearchOp(const Search& search, RVDataModeller& modeller) const
{
    SearchResult result;
    // The chart is read with the account condition, so every level meets it. On failure rows stays
    // unset and the error is filled in.
    const std::optional<AccountTree> accounts =
        AccountTree::load(modeller, search.accountCondition, &result.error);
    if (!accounts)
        return result;
    Array rows;
    // The root is shown on top as a deep copy without its sub-accounts, so the reader loads its
    // sub-tree again from this read.
    if (search.treeMode && showsRootInTree_) {
        Record root = search.root.deepCopy();
        root.removeObjectForKey(AccountTree::subAccountsKey);
        rows.append(root);
    } else if (search.treeMode) {
        // Without the root on top, the rows are the root code's children; for the chart root these
        // are the top-level accounts.
        rows = accounts->childrenOf(search.root.text(acctCode));
    } else {
        // Flat mode builds the WHERE condition and reads the matching accounts with a second
        // statement.
        const QString condition = deriveWhereClauseFromString(search, *accounts, modeller.databaseType());
        const std::optional<Array> found = AccountTree::lookupAccounts(modeller, condition, &result.error);
        if (!found)
            return result;
        rows = *found;
    }
    // The reader gives sub-trees and figures on this same thread. A failure returns without rows,
    // so its error is shown.
    if (!reader_->setBalancesForRows(rows, search, modeller, *accounts, &result.error))
        return result;
    // Rows are set only on full success, so whether rows is present tells finishSearch that the
    // search succeeded.
    result.rows = rows;
    return result;
}

// The base reader adds no conditions of its own.
void AccountOutline::Reader::deriveWhereClauseFromString(const Search&, const QString&, QStringList&) const {}

bool AccountOutline::Reader::setBalancesForRows(const Array& rows, const Search&, RVDataModeller&,
                                                const AccountTree& accounts, QString*) const
{
    // Each row takes its sub-tree from the chart already read; this reader never fails.
    for (const Value& row : rows)
        accounts.loadSubAccounts(row.record());
    return true;
}

QString AccountOutline::deriveWhereClauseFromString(const Search& search, const AccountTree& accounts,
                                                    const QString& databaseType) const
{
    // The fragments are joined with AND at the end, so each one narrows the result.
    QStringList searchArray;
    // 1. What every account shown meets, then the reader's own conditions.
    if (!search.accountCondition.isEmpty())
        searchArray << search.accountCondition;
    // The reader's conditions follow the account condition and come before the scope, text and
    // sub-tree conditions.
    reader_->deriveWhereClauseFromString(search, databaseType, searchArray);
    // 2. The scope's condition.
    const QString scope = scopeCondition(search.scope);
    if (!scope.isEmpty())
        searchArray << scope;
    // 3. The title or the code contains the text.
    if (!search.text.isEmpty())
        searchArray << QStringLiteral("(%1 OR %2)")
                           .arg(RVDataModeller::containsCondition(acctTitle, search.text, databaseType),
                                RVDataModeller::containsCondition(acctCode, search.text, databaseType));
    // 4. An outline of an account: the accounts of its sub-tree, itself excluded.
    const QString rootCode = search.root.text(acctCode);
    // An account root limits the result to accounts whose parent is the root or a header below it,
    // so the root itself is left out. Example: root 4000 with header 4100 below gives acctParent
    // IN with 4000 and 4100 quoted.
    if (rootCode != AccountKeys::chartRoot) {
        const QStringList parents =
            QStringList{RVDataModeller::quotedStringForObject(rootCode, databaseType)} +
            getSubAccountsForAcctCode(rootCode, accounts, databaseType);
        searchArray << QStringLiteral("`acctParent` IN (%1)").arg(parents.join(QStringLiteral(", ")));
    }
    // The result is empty when no fragment applies, for example at the chart root in a scope
    // without a condition, with no text and no account condition.
    return searchArray.join(QStringLiteral(" AND "));
}

QStringList AccountOutline::getSubAccountsForAcctCode(const QString& code, const AccountTree& accounts,
                                                      const QString& databaseType)
{
    QStringList quoted;
    // Codes come in the order headerCodesBelow gives them, each quoted for the book's database
    // type.
    for (const QString& below : accounts.headerCodesBelow(code))
        quoted << RVDataModeller::quotedStringForObject(below, databaseType);
    return quoted;
}

// The queue shows only the newest search's result; a change that the live
// update made while it ran makes it stale, and the search runs again.
void AccountOutline::finishSearch(const Search& search, const SearchResult& result)
{
    // A live-update change since the search was asked for makes its rows stale. This result is not
    // shown, and the same text and scope are searched again with fresh parameters.
    if (search.accountChanges != accountChanges_) {
        doSearch(search.text, search.scope);
        return;
    }
    // Recorded even when the search failed, so the next search compares its figures with this one.
    shownSearch_ = search;
    showMode(search.treeMode);
    // The owner reads this to leave out totals of rows that could not be read.
    readFailed_ = !result.rows;
    if (!result.rows) {
        showSearchError(result.error);
        // On failure the outline empties rather than keep the rows of earlier parameters.
        refreshOutlineView(Array());
        return;
    }
    // Cleared only when the line holds a failure or a stale mark set here.
    if (searchErrorShown_ && views_.message)
        views_.message->clear();
    searchErrorShown_ = false;
    refreshOutlineView(*result.rows);
}

// Figures shown while the book stops answering stay, marked as not current
// in the message line; once it answers, whatever failed or was marked is
// searched again.
void AccountOutline::followBookReachability()
{
    // Reachable again: a search runs only if the message line shows a failure or the stale mark.
    if (OpenBook::isReachable()) {
        if (searchErrorShown_)
            search();
        return;
    }
    // The mark is set once, and only while rows are shown, since with no rows nothing is stale.
    if (searchErrorShown_ || subObjects_.isEmpty())
        return;
    // Setting the flag is what makes the next reachable change search again.
    searchErrorShown_ = true;
    if (views_.message)
        views_.message->setText(
            format(L("The figures shown are not current: %@"), {OpenBook::unreachableText()}));
}

void AccountOutline::showMode(bool treeMode)
{
    treeMode_ = treeMode;
    if (!views_.btnExpandAll)
        return;
    // Unchecked, so the next click expands everything. It is hidden in flat mode, where
    // isItemExpandable is false for every row.
    views_.btnExpandAll->setChecked(false);
    views_.btnExpandAll->setHidden(!treeMode);
}

void AccountOutline::showSearchError(const QString& error)
{
    // The flag is set even without a message label, so the book becoming reachable still searches
    // again.
    searchErrorShown_ = true;
    if (views_.message)
        views_.message->setText(format(L("The accounts could not be read: %@"), {error}));
}

void AccountOutline::refreshOutlineView(const Array& rows)
{
    // While this is set, isRefreshing tells the owner that selection changes come from the reload,
    // not from the user.
    refreshing_ = true;
    // The selection is kept by acctKey, because the reload replaces the row records.
    const QString selected = markCurrentRecordInTable();
    subObjects_ = rows.clone();
    if (views_.outlineView) {
        // Sort descriptors are cleared, so rows appear in the order the search returned them.
        views_.outlineView->setSortDescriptors({});
        views_.outlineView->reloadData();
    }
    selectCurrentRecordInTable(selected);
    redisplayNoOfRowsText();
    refreshing_ = false;
    // Totals and the owner's notice come after refreshing_ is cleared.
    owner_.redisplayTotals();
    owner_.outlineDidShowRows();
}

// --- Outline data source and delegate -----------------------------------------

int AccountOutline::numberOfChildrenOfItem(OutlineView*, const std::optional<Record>& item)
{
    // A missing item asks for the top level, answered from subObjects_; otherwise the answer comes
    // from the item's sub-account array.
    return int(RecordRows::childrenOf(item, subObjects_, AccountTree::subAccountsKey).count());
}

Record AccountOutline::child(OutlineView*, int index, const std::optional<Record>& item)
{
    return RecordRows::recordAt(RecordRows::childrenOf(item, subObjects_, AccountTree::subAccountsKey),
                                index);
}

bool AccountOutline::isItemExpandable(OutlineView*, const Record& item)
{
    // Only Header rows in tree mode can expand; in flat mode loaded sub-accounts stay hidden.
    return treeMode_ && item.text(acctHeaderDetail) == header;
}

Value AccountOutline::objectValueForTableColumn(OutlineView* outlineView, const QString& identifier,
                                                const Record& item)
{
    const Value value = item.objectForKey(identifier);
    // Tree titles are indented 3 spaces per level: at level 2 the title gets 6 leading spaces.
    // Top-level rows are not indented.
    if (identifier == acctTitle && treeMode_) {
        const int level = outlineView ? outlineView->levelForItem(item) : 0;
        if (level > 0)
            return QString(indentPerLevel * level, QLatin1Char(' ')) + value.toString();
    }
    // Stored words are translated only for display; the record keeps its stored value.
    if (value.isText() && localizedColumns().contains(identifier))
        return L(value.text().toUtf8().constData());
    return value;
}

// Every level: sub-accounts are sorted among themselves as the top level is.
void AccountOutline::sortDescriptorsDidChange(OutlineView* outlineView, const QList<SortDescriptor>&)
{
    // The selected key is taken before sorting and selected again after, since row positions
    // change.
    const QString selected = markCurrentRecordInTable();
    // sortTree applies the same descriptors to the top level and to every sub-account array.
    SortDescriptor::sortTree(subObjects_, AccountTree::subAccountsKey, outlineView->sortDescriptors());
    outlineView->reloadData();
    selectCurrentRecordInTable(selected);
}

bool AccountOutline::writeItems(OutlineView* outlineView, const QList<Record>& items, QMimeData* pasteboard)
{
    // Drag and drop is left entirely to the owner, whose default refuses it.
    return owner_.writeItems(outlineView, items, pasteboard);
}

Qt::DropAction AccountOutline::validateDrop(OutlineView* outlineView, const DraggingInfo& info,
                                            const std::optional<Record>& item, int childIndex)
{
    return owner_.validateDrop(outlineView, info, item, childIndex);
}

bool AccountOutline::acceptDrop(OutlineView* outlineView, const DraggingInfo& info,
                                const std::optional<Record>& item, int childIndex)
{
    return owner_.acceptDrop(outlineView, info, item, childIndex);
}

void AccountOutline::outlineViewSelectionDidChange(OutlineView* outlineView)
{
    owner_.outlineViewSelectionDidChange(outlineView);
}

void AccountOutline::outlineViewItemDidExpand(OutlineView*, const Record&)
{
    // Expanding or collapsing changes how many rows are visible, so the count is shown again.
    redisplayNoOfRowsText();
}

void AccountOutline::outlineViewItemDidCollapse(OutlineView*, const Record&)
{
    redisplayNoOfRowsText();
}

// --- Selection -----------------------------------------------------------------

QString AccountOutline::markCurrentRecordInTable() const
{
    if (!views_.outlineView)
        return QString();
    const std::optional<Record> item = views_.outlineView->itemAtRow(views_.outlineView->selectedRow());
    // The key rather than the record is returned, so a match survives records being replaced.
    return item ? item->text(acctKey) : QString();
}

void AccountOutline::selectCurrentRecordInTable(const QString& key)
{
    if (key.isEmpty() || !views_.outlineView)
        return;
    // Only visible rows are scanned. A row inside a collapsed parent is not found, and the
    // selection is then left unchanged.
    for (int row = 0; row < views_.outlineView->numberOfRows(); ++row) {
        const std::optional<Record> item = views_.outlineView->itemAtRow(row);
        if (item && item->text(acctKey) == key) {
            views_.outlineView->selectRowIndexes({row}, false);
            views_.outlineView->scrollRowToVisible(row);
            return;
        }
    }
}

// --- Live update -------------------------------------------------------------------

std::optional<Record> AccountOutline::payloadRecord(const Notification& notification, const QString& key)
{
    // An empty key reads the object itself, as the delete handler does; a save reads the old and
    // new entries from the object's map.
    const QVariant value = key.isEmpty() ? notification.object : notification.object.toMap().value(key);
    // Anything other than a Record in that place yields none.
    if (value.metaType() != QMetaType::fromType<Record>())
        return std::nullopt;
    return value.value<Record>();
}

// 1. Flat mode searches again (after the root has followed a save of it).
// 2. Tree mode: a deletion removes the row; a save of the root changes the
//    root; a save under the same parent updates the row in place; a move
//    removes and adds it; an insert adds it.
// 3. The saved row is selected when it is shown.
void AccountOutline::handleSaveAccountNotification(const Notification& notification)
{
    const std::optional<Record> oldAccount = payloadRecord(notification, AccountNotifications::oldObject);
    const std::optional<Record> newAccount = payloadRecord(notification, AccountNotifications::newObject);
    // The root is recognised by its acctKey.
    const bool isRoot = newAccount && newAccount->text(acctKey) == rootObject_.text(acctKey);
    if (isRoot) {
        // The outline keeps its own clone of the saved root.
        rootObject_ = newAccount->clone();
        owner_.updateRootObjectView();
    }
    // Flat mode searches again rather than patching rows, since a saved account may now match the
    // condition or stop matching it.
    if (!treeMode_) {
        search();
        return;
    }
    // Bumped before any edit, so a search asked for earlier finds a different count in
    // finishSearch and runs again.
    ++accountChanges_;
    // No new record means the account was deleted: its old row goes.
    if (!newAccount) {
        if (oldAccount)
            removeAccount(*oldAccount);
        return;
    }
    // A save of the root ends here, after rootObject_ was replaced above.
    if (isRoot)
        return;
    // An account the owner no longer accepts is taken out, and is not added.
    if (!owner_.meetsAccountCondition(*newAccount)) {
        if (oldAccount)
            removeAccount(*oldAccount);
        return;
    }
    // The same parent means an update in place. Otherwise the account moved: it is removed where
    // it was and added under its new parent.
    if (oldAccount && oldAccount->text(acctParent) == newAccount->text(acctParent)) {
        handleUpdateOldAccount(*oldAccount, *newAccount);
    } else {
        if (oldAccount)
            removeAccount(*oldAccount);
        handleAddAccount(*newAccount);
    }
    // The saved account is selected when it is visible.
    selectCurrentRecordInTable(newAccount->text(acctKey));
}

void AccountOutline::handleDeleteAccountNotification(const Notification& notification)
{
    const std::optional<Record> account = payloadRecord(notification, QString());
    if (!account)
        return;
    // Only a plain deletion edits the rows. The close-window variant only closes the window, and
    // only when the deleted account is the root.
    if (notification.name == AccountNotifications::accountDeleted) {
        ++accountChanges_;
        removeAccount(*account);
    } else if (notification.name == AccountNotifications::accountDeletedCloseAccountWindow &&
               account->text(acctKey) == rootObject_.text(acctKey)) {
        owner_.closeWindow();
    }
}

void AccountOutline::replaceValuesOfOldAccount(Record oldAccount, const Record& newAccount)
{
    // The maintained columns but the key, which is the same in both.
    for (const QString& column : maintainedColumns)
        oldAccount.setObject(newAccount.objectForKey(column), column);
}

void AccountOutline::handleUpdateOldAccount(const Record&, const Record& newAccount)
{
    const QString key = newAccount.text(acctKey);
    // The account may be a top-level row and also a sub-account of a shown row; both places are
    // updated.
    const int top = RecordRows::indexOfRow(subObjects_, acctKey, key);
    if (top >= 0) {
        const Record row = subObjects_.recordAt(top);
        replaceValuesOfOldAccount(row, newAccount);
        // Figures first, then the row and its children are redrawn.
        reloadFigures({row});
        reloadItemAndChildren(row);
    }
    // The parent is looked up by code among all shown rows.
    const std::optional<Record> parent = shownRowWithCode(newAccount.text(acctParent));
    if (!parent)
        return;
    const Array siblings = RecordRows::arrayOf(*parent, AccountTree::subAccountsKey);
    const int index = RecordRows::indexOfRow(siblings, acctKey, key);
    if (index < 0)
        return;
    replaceValuesOfOldAccount(siblings.recordAt(index), newAccount);
    // The top-level row that holds the parent gets its figures again, which also redisplays the
    // owner's totals.
    if (const std::optional<Record> topRow = topLevelRowOf(*parent))
        reloadFigures({*topRow});
    reloadItemAndChildren(*parent);
}

// A removed row leaves its parent's sub-accounts and the top level; the
// top-level row above it gets its figures again.
void AccountOutline::removeAccount(const Record& account)
{
    const QString key = account.text(acctKey);
    bool changed = false;
    // No shown parent means there is no sub-account list to remove the account from.
    if (const std::optional<Record> parent = shownRowWithCode(account.text(acctParent))) {
        Array siblings = RecordRows::arrayOf(*parent, AccountTree::subAccountsKey);
        const int index = RecordRows::indexOfRow(siblings, acctKey, key);
        if (index >= 0) {
            siblings.removeAt(index);
            if (const std::optional<Record> topRow = topLevelRowOf(*parent))
                reloadFigures({*topRow});
            changed = true;
        }
    }
    // The account may also sit at the top level, as in a search of the root's children.
    const int top = RecordRows::indexOfRow(subObjects_, acctKey, key);
    if (top >= 0) {
        subObjects_.removeAt(top);
        changed = true;
    }
    // A single reload covers both places; nothing is redrawn when the account was not shown.
    if (changed && views_.outlineView) {
        views_.outlineView->reloadData();
        redisplayNoOfRowsText();
    }
}

// The window's own copy of the payload joins the rows: several windows hear
// the same payload, and balance windows write figures into their rows.
void AccountOutline::handleAddAccount(const Record& account)
{
    Record row = account.clone();
    row.removeObjectForKey(AccountTree::subAccountsKey);
    const QString key = row.text(acctKey);
    // A direct child of the root joins the top level, unless a row with its key is already there,
    // as when the same save is heard twice.
    if (row.text(acctParent) == rootObject_.text(acctCode)) {
        if (RecordRows::indexOfRow(subObjects_, acctKey, key) >= 0)
            return;
        subObjects_.append(row);
        // Sorted by rowOrder, so the new row lands where the view's current order puts it.
        SortDescriptor::sortArray(subObjects_, rowOrder());
        reloadFigures({row});
        if (views_.outlineView)
            views_.outlineView->reloadData();
        redisplayNoOfRowsText();
        return;
    }
    // A deeper account joins only under a parent that is shown; otherwise it is not added.
    std::optional<Record> parent = shownRowWithCode(row.text(acctParent));
    if (!parent)
        return;
    Array siblings = RecordRows::arrayOf(*parent, AccountTree::subAccountsKey);
    // A parent without a sub-account array is given one to hold the new row.
    if (!parent->objectForKey(AccountTree::subAccountsKey).isArray())
        parent->setObject(siblings, AccountTree::subAccountsKey);
    // A duplicate key is not added twice.
    if (RecordRows::indexOfRow(siblings, acctKey, key) >= 0)
        return;
    siblings.append(row);
    SortDescriptor::sortArray(siblings, rowOrder());
    if (const std::optional<Record> topRow = topLevelRowOf(*parent))
        reloadFigures({*topRow});
    reloadItemAndChildren(*parent);
}

QList<SortDescriptor> AccountOutline::rowOrder() const
{
    // Without a user sort, rows are ordered by code, ascending.
    if (views_.outlineView && !views_.outlineView->sortDescriptors().isEmpty())
        return views_.outlineView->sortDescriptors();
    return {{acctCode, true}};
}

std::optional<Record> AccountOutline::searchChildrenOfItem(const Record& item, const QString& code)
{
    // Each call starts with a fresh visited set.
    QSet<const void*> visited;
    return findCode(item, code, visited);
}

std::optional<Record> AccountOutline::shownRowWithCode(const QString& code) const
{
    // Each top-level row is checked, then its descendants, before the next top-level row. A nested
    // match in row 1 therefore wins over a top-level row 2 with the same code.
    for (const Value& row : subObjects_) {
        if (!row.isRecord())
            continue;
        if (row.record().text(acctCode) == code)
            return row.record();
        if (std::optional<Record> found = searchChildrenOfItem(row.record(), code))
            return found;
    }
    return std::nullopt;
}

std::optional<Record> AccountOutline::topLevelRowOf(const Record& item) const
{
    for (const Value& row : subObjects_) {
        // Each top-level row is walked separately with its own visited set.
        QSet<const void*> visited;
        if (row.isRecord() && holds(row.record(), item, visited))
            return row.record();
    }
    return std::nullopt;
}

bool AccountOutline::reloadFigures(const QList<Record>& rows)
{
    // Reads the chart afresh on the main thread, with the same account condition as searches.
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    const std::optional<AccountTree> accounts =
        modeller ? AccountTree::load(*modeller, accountCondition_, &error) : std::nullopt;
    Array list;
    for (const Record& row : rows)
        list.append(row);
    // currentParameters gives the figures the outline's present period, cost centre and flag.
    if (!accounts || !reader_->setBalancesForRows(list, currentParameters(), *modeller, *accounts, &error)) {
        showSearchError(modeller ? error : OpenBook::unreachableText());
        return false;
    }
    // Totals are redisplayed only on success.
    owner_.redisplayTotals();
    return true;
}

void AccountOutline::reloadItemAndChildren(const Record& item)
{
    if (!views_.outlineView)
        return;
    // The second argument reloads the item's children as well.
    views_.outlineView->reloadItem(item, true);
    redisplayNoOfRowsText();
}

// --- Menus and other actions ---------------------------------------------------------

void AccountOutline::setSearchMenu(const QList<MenuItem>& items, const QString& placeholder)
{
    if (!views_.searchField)
        return;
    // These four follow the given items; their tags tell the search field which item is the
    // recents title, a recent entry, clear and the empty marker.
    MenuItem title{L("Recent Searches"), SearchField::RecentsTitleTag, false};
    MenuItem recents{L("Item"), SearchField::RecentsTag};
    recents.indentationLevel = 1;
    MenuItem clear{L("Clear"), SearchField::ClearRecentsTag};
    MenuItem none{L("Recent Searches (Empty)"), SearchField::NoRecentsTag, false};
    views_.searchField->setSearchMenuTemplate(items + QList<MenuItem>{title, recents, clear, none});
    // The placeholder starts as the initial scope.
    views_.searchField->setPlaceholderText(placeholder);
}

MenuItem AccountOutline::scopeItem(const QString& title, bool on)
{
    MenuItem item{title};
    item.on = on;
    item.indentationLevel = 1;
    // Choosing the item goes through searchFieldMenuSelect, which makes its title the scope.
    item.action = [this](const MenuItem& chosen) { searchFieldMenuSelect(chosen); };
    return item;
}

void AccountOutline::setupSearchMenu()
{
    // The header items carry tag 0; Chart of Accounts starts ticked and is also the first
    // placeholder.
    setSearchMenu({MenuItem{L("Search Account Title In"), 0, false}, scopeItem(L("Chart of Accounts"), true),
                   MenuItem::separatorItem(), MenuItem{L("Additional Filters"), 0, false},
                   scopeItem(detailScope(), false), scopeItem(L("Debtors & Creditors"), false),
                   scopeItem(L("Special Accounts"), false), MenuItem::separatorItem()},
                  L("Chart of Accounts"));
}

void AccountOutline::searchFieldMenuSelect(const MenuItem& chosen)
{
    // Choosing the current scope again does nothing and starts no search.
    if (chosen.title == views_.searchField->placeholderText())
        return;
    views_.searchField->setSearchScope(chosen.title);
    search();
}

void AccountOutline::setupCornerViewMenu()
{
    if (!views_.outlineView)
        return;
    QList<MenuItem> items{MenuItem{L("Show/Hide Column"), 0, false}, MenuItem::separatorItem()};
    // Rebuilt on each call, mapping each column title to its identifier for columnMenuSelect.
    dictionaryOfTableColumns_.clear();
    for (const TableColumn& column : views_.outlineView->tableColumns()) {
        dictionaryOfTableColumns_.insert(column.title, column.identifier);
        MenuItem item{column.title};
        // Every item starts ticked, since every column is shown when the menu is built.
        item.on = true;
        item.action = [this](const MenuItem& chosen) { columnMenuSelect(chosen); };
        items << item;
    }
    views_.outlineView->setCornerMenu(items);
}

// A ticked column goes, unless it is the last one or shows the tree; an
// unticked one comes back at the right end.
void AccountOutline::columnMenuSelect(const MenuItem& chosen)
{
    const QString identifier = dictionaryOfTableColumns_.value(chosen.title);
    if (chosen.on) {
        // The last remaining column and the outline's tree column cannot be hidden; the request
        // only beeps.
        if (views_.outlineView->tableColumns().count() <= 1 ||
            identifier == views_.outlineView->outlineTableColumn()) {
            beep();
            return;
        }
        views_.outlineView->removeTableColumn(identifier);
    } else {
        // A column shown again is added at the right end and scrolled into view.
        views_.outlineView->addTableColumn(TableColumn(identifier, chosen.title));
        views_.outlineView->scrollColumnToVisible(int(views_.outlineView->tableColumns().count()) - 1);
    }
    // The tick of the item with the chosen title and an action is flipped; headers and separators
    // keep theirs.
    QList<MenuItem> items = views_.outlineView->cornerMenuItems();
    for (MenuItem& item : items)
        if (item.action && item.title == chosen.title)
            item.on = !chosen.on;
    views_.outlineView->setCornerMenu(items);
}

void AccountOutline::expandOrCollapseAllLevels()
{
    if (!views_.outlineView || !views_.btnExpandAll)
        return;
    {
        // The indicator runs only for this block, which ends before the row count is redisplayed.
        const ProgressIndicator::Running running(views_.progress);
        RecordRows::expandOrCollapseAll(views_.outlineView, subObjects_, views_.btnExpandAll->isChecked());
    }
    redisplayNoOfRowsText();
}

void AccountOutline::redisplayNoOfRowsText()
{
    // The count is 0 when there is no outline view.
    if (views_.noOfRowsText)
        views_.noOfRowsText->setText(
            format(L("%d rows displayed"), {views_.outlineView ? views_.outlineView->numberOfRows() : 0}));
}
