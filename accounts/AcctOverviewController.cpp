#include "accounts/AcctOverviewController.h"

#include "accounts/RecordRows.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SearchField.h"
#include "printing/ExportOutlineView.h"
#include "printing/PrintHandler.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSet>

using namespace platform;
using namespace AccountKeys;

namespace {

// The columns whose stored words are shown in the user's language.
const QSet<QString>& localizedColumns()
{
    static const QSet<QString> columns{acctHeaderDetail, acctDebitCredit, acctGroup, acctDebtorCreditor, acctParent};
    return columns;
}

// The title indentation of one outline level in tree mode.
constexpr int indentPerLevel = 3;

using RecordRows::textOf;

// Whether `item` is `tree` or lies below it; a cycle ends the walk.
bool holds(const Record& tree, const Record& item, QSet<const void*>& visited)
{
    if (tree.identity() == item.identity())
        return true;
    if (visited.contains(tree.identity()))
        return false;
    visited.insert(tree.identity());
    for (const Value& child : RecordRows::arrayOf(tree, AccountTree::subAccountsKey))
        if (child.isRecord() && holds(child.record(), item, visited))
            return true;
    return false;
}

std::optional<Record> findCode(const Record& item, const QString& code, QSet<const void*>& visited)
{
    if (visited.contains(item.identity()))
        return std::nullopt;
    visited.insert(item.identity());
    for (const Value& child : RecordRows::arrayOf(item, AccountTree::subAccountsKey)) {
        if (!child.isRecord())
            continue;
        if (textOf(child.record(), acctCode) == code)
            return child.record();
        if (std::optional<Record> found = findCode(child.record(), code, visited))
            return found;
    }
    return std::nullopt;
}

QString scopeCondition(const QString& scope)
{
    if (scope == L("At Detail Level"))
        return QStringLiteral("`acctHeaderDetail` = 'Detail'");
    if (scope == L("Debtors & Creditors"))
        return QStringLiteral("( `acctDebtorCreditor` IS NOT NULL AND `acctDebtorCreditor` <> '' )");
    if (scope == L("Special Accounts"))
        return QStringLiteral("( `acctRole` IS NOT NULL AND `acctRole` <> '' )");
    return QString();
}

} // namespace

AcctOverviewController::AcctOverviewController(const QString& windowNibName, QObject* parent)
    : WindowController(windowNibName, parent), rootObject_(chartRootObject())
{
    const UserDefaults& defaults = UserDefaults::standard();
    costCentre1_ = defaults.stringForKey(SettingKeys::costCentre1);
    setPeriod(format("%@%@", {defaults.stringForKey(SettingKeys::fromYear), defaults.stringForKey(SettingKeys::fromMonth)}),
              format("%@%@", {defaults.stringForKey(SettingKeys::toYear), defaults.stringForKey(SettingKeys::toMonth)}));
    showEquityTransfers_ = defaults.boolForKey(SettingKeys::showRetainedEarnings);
}

AcctOverviewController::~AcctOverviewController()
{
    stopSearching();
}

Record AcctOverviewController::chartRootObject()
{
    return Record{{acctCode, AccountKeys::chartRoot}};
}

bool AcctOverviewController::isChartRoot() const
{
    return textOf(rootObject_, acctCode) == AccountKeys::chartRoot;
}

QString AcctOverviewController::queryString(const QString& code, const QString& databaseType)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2=%3 ORDER BY %4")
        .arg(RVDatabase::quotedIdentifier(accountsTable), RVDatabase::quotedIdentifier(acctParent),
             RVDataModeller::quotedStringForObject(code, databaseType), RVDatabase::quotedIdentifier(acctCode));
}

void AcctOverviewController::setPeriod(const QString& from, const QString& to)
{
    periodFrom_ = from;
    periodTo_ = to;
}

void AcctOverviewController::awakeFromNib()
{
    acctOutlineView = outlet<OutlineView>(QStringLiteral("acctOutlineView"));
    searchField = outlet<SearchField>(QStringLiteral("searchField"));
    btnExpandAll = outlet<QAbstractButton>(QStringLiteral("btnExpandAll"));
    noOfRowsText = outlet<QLabel>(QStringLiteral("noOfRowsText"));
    message = outlet<QLabel>(QStringLiteral("message"));
    // A pane (a picker) neither prints nor exports.
    if (!loadsAsPane()) {
        progress = outlet<QProgressBar>(QStringLiteral("progress"));
        exportParamView = outlet<QWidget>(QStringLiteral("exportParamView"));
        exportFormat = outlet<QComboBox>(QStringLiteral("exportFormat"));
        exportFieldNames = outlet<QCheckBox>(QStringLiteral("exportFieldNames"));
        exportTotals = outlet<QCheckBox>(QStringLiteral("exportTotals"));
    }

    operationQueue_ = std::make_unique<OperationQueue>();
    operationQueue_->setMaxConcurrentOperationCount(1);
    if (acctOutlineView) {
        acctOutlineView->setDataSource(this);
        acctOutlineView->setDelegate(this);
        acctOutlineView->setDoubleAction([this] { handleDoubleClick(); });
        acctOutlineView->setFocus();
    }
    if (btnExpandAll)
        btnExpandAll->setCheckable(true);
    if (progress)
        progress->hide();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, AccountNotifications::accountSaved,
                       [this](const Notification& notification) { handleSaveAccountNotification(notification); });
    center.addObserver(this, AccountNotifications::accountDeletedCloseAccountWindow,
                       [this](const Notification& notification) { handleDeleteAccountNotification(notification); });
}

void AcctOverviewController::windowDidLoad()
{
    if (message)
        message->clear();
    setupSearchMenu();
    setupCornerViewMenu();
    search();
}

void AcctOverviewController::windowWillClose()
{
    stopSearching();
}

void AcctOverviewController::stopSearching()
{
    *alive_ = false;
    NotificationCenter::defaultCenter().removeObserver(this);
    // Searches under way still call this object's operations: wait for them
    // here, while it is whole. Their results are dropped.
    if (operationQueue_) {
        operationQueue_->cancelAllOperations();
        operationQueue_->waitUntilAllOperationsAreFinished();
    }
}

void AcctOverviewController::closeWindow()
{
    close();
}

// --- Searching ---------------------------------------------------------------

void AcctOverviewController::search()
{
    if (searchField)
        doSearch(searchField->text(), searchField->placeholderText());
}

void AcctOverviewController::doSearch(const QString& text, const QString& scope)
{
    queueSearch(searchFor(text, scope));
}

AcctOverviewController::Search AcctOverviewController::searchFor(const QString& text, const QString& scope)
{
    Search search = currentParameters();
    search.number = ++lastSearchNumber_;
    search.text = text;
    search.scope = scope;
    search.treeMode = isTreeSearch(text, scope);
    return search;
}

AcctOverviewController::Search AcctOverviewController::currentParameters() const
{
    Search search;
    search.treeMode = treeMode_;
    if (searchField) {
        search.text = searchField->text();
        search.scope = searchField->placeholderText();
    }
    search.root = rootObject_.deepCopy();
    search.costCentre = costCentre1_;
    search.periodFrom = periodFrom_;
    search.periodTo = periodTo_;
    search.showEquityTransfers = showEquityTransfers_;
    search.accountCondition = accountCondition();
    search.accountChanges = accountChanges_;
    return search;
}

bool AcctOverviewController::isTreeSearch(const QString& text, const QString& scope) const
{
    return text.isEmpty() && scope == L("Chart of Accounts");
}

void AcctOverviewController::queueSearch(const Search& search)
{
    ++pendingSearches_;
    const std::shared_ptr<bool> alive = alive_;
    operationQueue_->addOperation([this, alive, search] {
        SearchResult result;
        if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller())
            result = doSearchOp(search, *modeller);
        else
            result.error = L("There is no connection to the book.");
        MainThread::run([this, alive, search, result] {
            if (*alive)
                finishSearch(search, result);
        });
    });
}

void AcctOverviewController::runSearchNow(const Search& search)
{
    ++pendingSearches_;
    SearchResult result;
    if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller())
        result = doSearchOp(search, *modeller);
    else
        result.error = L("There is no connection to the book.");
    finishSearch(search, result);
}

// 1. Read the chart once: it gives the sub-trees and a window's sub-tree codes.
// 2. Tree mode takes the root's children; flat mode reads the rows of its
//    condition with one more statement.
// 3. Every row gets its figures (here: its sub-tree) from what was read.
AcctOverviewController::SearchResult AcctOverviewController::doSearchOp(const Search& search,
                                                                        RVDataModeller& modeller)
{
    SearchResult result;
    const std::optional<AccountTree> accounts = AccountTree::load(modeller, search.accountCondition, &result.error);
    if (!accounts)
        return result;
    Array rows;
    if (search.treeMode) {
        rows = accounts->childrenOf(textOf(search.root, acctCode));
    } else {
        QStringList conditions;
        const QString condition = deriveWhereClauseFromString(search, *accounts, conditions, modeller.databaseType());
        const std::optional<Array> found = AccountTree::lookupAccounts(modeller, condition, &result.error);
        if (!found)
            return result;
        rows = *found;
    }
    if (!setBalancesForRows(rows, search, modeller, *accounts, &result.error))
        return result;
    result.rows = rows;
    return result;
}

bool AcctOverviewController::setBalancesForRows(const Array& rows, const Search& search, RVDataModeller& modeller,
                                                const AccountTree& accounts, QString*)
{
    for (const Value& row : rows)
        setBalancesForAccount(row.record(), search.costCentre, search.periodFrom, search.periodTo, modeller, accounts);
    return true;
}

QString AcctOverviewController::deriveWhereClauseFromString(const Search& search, const AccountTree& accounts,
                                                            QStringList& searchArray, const QString& databaseType)
{
    // 1. The scope's condition.
    const QString scope = scopeCondition(search.scope);
    if (!scope.isEmpty())
        searchArray << scope;
    // 2. The title or the code contains the text.
    if (!search.text.isEmpty())
        searchArray << QStringLiteral("(%1 OR %2)")
                           .arg(RVDataModeller::containsCondition(acctTitle, search.text, databaseType),
                                RVDataModeller::containsCondition(acctCode, search.text, databaseType));
    // 3. A window on an account: the accounts of its sub-tree, itself excluded.
    const QString rootCode = textOf(search.root, acctCode);
    if (rootCode != AccountKeys::chartRoot) {
        const QStringList parents = QStringList{RVDataModeller::quotedStringForObject(rootCode, databaseType)}
                                    + getSubAccountsForAcctCode(rootCode, accounts, databaseType);
        searchArray << QStringLiteral("`acctParent` IN (%1)").arg(parents.join(QStringLiteral(", ")));
    }
    return searchArray.join(QStringLiteral(" AND "));
}

QStringList AcctOverviewController::getSubAccountsForAcctCode(const QString& code, const AccountTree& accounts,
                                                              const QString& databaseType)
{
    QStringList quoted;
    for (const QString& below : accounts.headerCodesBelow(code))
        quoted << RVDataModeller::quotedStringForObject(below, databaseType);
    return quoted;
}

void AcctOverviewController::setBalancesForAccount(Record row, const QString&, const QString&, const QString&,
                                                   RVDataModeller&, const AccountTree& accounts)
{
    accounts.loadSubAccounts(row);
}

// A result is shown only when it answers the newest search; a change that
// the live update made while it ran makes it stale, and the search runs again.
void AcctOverviewController::finishSearch(const Search& search, const SearchResult& result)
{
    --pendingSearches_;
    if (search.number != lastSearchNumber_)
        return;
    if (search.accountChanges != accountChanges_) {
        doSearch(search.text, search.scope);
        return;
    }
    showMode(search.treeMode);
    if (!result.rows) {
        showSearchError(result.error);
        refreshOutlineView(Array());
        return;
    }
    if (searchErrorShown_ && message)
        message->clear();
    searchErrorShown_ = false;
    refreshOutlineView(*result.rows);
}

void AcctOverviewController::showMode(bool treeMode)
{
    treeMode_ = treeMode;
    if (!btnExpandAll)
        return;
    btnExpandAll->setChecked(false);
    btnExpandAll->setHidden(!treeMode);
}

void AcctOverviewController::showSearchError(const QString& error)
{
    searchErrorShown_ = true;
    if (message)
        message->setText(format(L("The accounts could not be read: %@"), {error}));
}

void AcctOverviewController::refreshOutlineView(const Array& rows)
{
    const QString selected = markCurrentRecordInTable();
    subObjects_ = rows.clone();
    if (acctOutlineView) {
        acctOutlineView->setSortDescriptors({});
        acctOutlineView->reloadData();
    }
    selectCurrentRecordInTable(selected);
    redisplayNoOfRowsText();
    redisplayTotals();
}

// --- Outline data source and delegate -----------------------------------------

int AcctOverviewController::numberOfChildrenOfItem(OutlineView*, const std::optional<Record>& item)
{
    return int(RecordRows::childrenOf(item, subObjects_, AccountTree::subAccountsKey).count());
}

Record AcctOverviewController::child(OutlineView*, int index, const std::optional<Record>& item)
{
    return RecordRows::recordAt(RecordRows::childrenOf(item, subObjects_, AccountTree::subAccountsKey), index);
}

bool AcctOverviewController::isItemExpandable(OutlineView*, const Record& item)
{
    return treeMode_ && textOf(item, acctHeaderDetail) == header;
}

Value AcctOverviewController::objectValueForTableColumn(OutlineView* outlineView, const QString& identifier,
                                                        const Record& item)
{
    const Value value = item.objectForKey(identifier);
    if (identifier == acctTitle && treeMode_) {
        const int level = outlineView ? outlineView->levelForItem(item) : 0;
        if (level > 0)
            return QString(indentPerLevel * level, QLatin1Char(' ')) + value.toString();
    }
    if (value.isText() && localizedColumns().contains(identifier))
        return L(value.text().toUtf8().constData());
    return value;
}

void AcctOverviewController::sortDescriptorsDidChange(OutlineView* outlineView, const QList<SortDescriptor>&)
{
    const QString selected = markCurrentRecordInTable();
    SortDescriptor::sortArray(subObjects_, outlineView->sortDescriptors());
    outlineView->reloadData();
    selectCurrentRecordInTable(selected);
}

void AcctOverviewController::outlineViewItemDidExpand(OutlineView*, const Record&)
{
    redisplayNoOfRowsText();
}

void AcctOverviewController::outlineViewItemDidCollapse(OutlineView*, const Record&)
{
    redisplayNoOfRowsText();
}

// --- Selection -----------------------------------------------------------------

QString AcctOverviewController::markCurrentRecordInTable() const
{
    if (!acctOutlineView)
        return QString();
    const std::optional<Record> item = acctOutlineView->itemAtRow(acctOutlineView->selectedRow());
    return item ? textOf(*item, acctKey) : QString();
}

void AcctOverviewController::selectCurrentRecordInTable(const QString& key)
{
    if (key.isEmpty() || !acctOutlineView)
        return;
    for (int row = 0; row < acctOutlineView->numberOfRows(); ++row) {
        const std::optional<Record> item = acctOutlineView->itemAtRow(row);
        if (item && textOf(*item, acctKey) == key) {
            acctOutlineView->selectRowIndexes({row}, false);
            acctOutlineView->scrollRowToVisible(row);
            return;
        }
    }
}

// --- Live update -------------------------------------------------------------------

std::optional<Record> AcctOverviewController::payloadRecord(const Notification& notification, const QString& key)
{
    const QVariant value = key.isEmpty() ? notification.object : notification.object.toMap().value(key);
    if (value.metaType() != QMetaType::fromType<Record>())
        return std::nullopt;
    return value.value<Record>();
}

// 1. Flat mode searches again (after the root has followed a save of it).
// 2. Tree mode: a deletion removes the row; a save of the root changes the
//    root; a save under the same parent updates the row in place; a move
//    removes and adds it; an insert adds it.
// 3. The saved row is selected when it is shown.
void AcctOverviewController::handleSaveAccountNotification(const Notification& notification)
{
    const std::optional<Record> oldAccount = payloadRecord(notification, AccountNotifications::oldObject);
    const std::optional<Record> newAccount = payloadRecord(notification, AccountNotifications::newObject);
    const bool isRoot = newAccount && textOf(*newAccount, acctKey) == textOf(rootObject_, acctKey);
    if (isRoot) {
        rootObject_ = newAccount->clone();
        updateRootObjectView();
    }
    if (!treeMode_) {
        search();
        return;
    }
    ++accountChanges_;
    if (!newAccount) {
        if (oldAccount)
            removeAccount(*oldAccount);
        return;
    }
    if (isRoot)
        return;
    if (!meetsAccountCondition(*newAccount)) {
        if (oldAccount)
            removeAccount(*oldAccount);
        return;
    }
    if (oldAccount && textOf(*oldAccount, acctParent) == textOf(*newAccount, acctParent)) {
        handleUpdateOldAccount(*oldAccount, *newAccount);
    } else {
        if (oldAccount)
            removeAccount(*oldAccount);
        handleAddAccount(*newAccount);
    }
    selectCurrentRecordInTable(textOf(*newAccount, acctKey));
}

void AcctOverviewController::handleDeleteAccountNotification(const Notification& notification)
{
    const std::optional<Record> account = payloadRecord(notification, QString());
    if (!account)
        return;
    if (notification.name == AccountNotifications::accountDeleted) {
        ++accountChanges_;
        removeAccount(*account);
    } else if (notification.name == AccountNotifications::accountDeletedCloseAccountWindow
               && textOf(*account, acctKey) == textOf(rootObject_, acctKey)) {
        closeWindow();
    }
}

void AcctOverviewController::replaceValuesOfOldAccount(Record oldAccount, const Record& newAccount)
{
    // The maintained columns but the key, which is the same in both.
    for (const QString& column : maintainedColumns)
        oldAccount.setObject(newAccount.objectForKey(column), column);
}

void AcctOverviewController::handleUpdateOldAccount(const Record&, const Record& newAccount)
{
    const QString key = textOf(newAccount, acctKey);
    const int top = RecordRows::indexOfRow(subObjects_, acctKey, key);
    if (top >= 0) {
        const Record row = subObjects_.recordAt(top);
        replaceValuesOfOldAccount(row, newAccount);
        reloadFigures({row});
        reloadItemAndChildren(row);
    }
    const std::optional<Record> parent = shownRowWithCode(textOf(newAccount, acctParent));
    if (!parent)
        return;
    const Array siblings = RecordRows::arrayOf(*parent, AccountTree::subAccountsKey);
    const int index = RecordRows::indexOfRow(siblings, acctKey, key);
    if (index < 0)
        return;
    replaceValuesOfOldAccount(siblings.recordAt(index), newAccount);
    if (const std::optional<Record> topRow = topLevelRowOf(*parent))
        reloadFigures({*topRow});
    reloadItemAndChildren(*parent);
}

// A removed row leaves its parent's sub-accounts and the top level; the
// top-level row above it gets its figures again.
void AcctOverviewController::removeAccount(const Record& account)
{
    const QString key = textOf(account, acctKey);
    bool changed = false;
    if (const std::optional<Record> parent = shownRowWithCode(textOf(account, acctParent))) {
        Array siblings = RecordRows::arrayOf(*parent, AccountTree::subAccountsKey);
        const int index = RecordRows::indexOfRow(siblings, acctKey, key);
        if (index >= 0) {
            siblings.removeAt(index);
            if (const std::optional<Record> topRow = topLevelRowOf(*parent))
                reloadFigures({*topRow});
            changed = true;
        }
    }
    const int top = RecordRows::indexOfRow(subObjects_, acctKey, key);
    if (top >= 0) {
        subObjects_.removeAt(top);
        changed = true;
    }
    if (changed && acctOutlineView) {
        acctOutlineView->reloadData();
        redisplayNoOfRowsText();
    }
}

// The window's own copy of the payload joins the rows: several windows hear
// the same payload, and balance windows write figures into their rows.
void AcctOverviewController::handleAddAccount(const Record& account)
{
    Record row = account.clone();
    row.removeObjectForKey(AccountTree::subAccountsKey);
    const QString key = textOf(row, acctKey);
    if (textOf(row, acctParent) == textOf(rootObject_, acctCode)) {
        if (RecordRows::indexOfRow(subObjects_, acctKey, key) >= 0)
            return;
        subObjects_.append(row);
        const QList<SortDescriptor> descriptors =
            acctOutlineView && !acctOutlineView->sortDescriptors().isEmpty() ? acctOutlineView->sortDescriptors()
                                                                            : QList<SortDescriptor>{{acctCode, true}};
        SortDescriptor::sortArray(subObjects_, descriptors);
        reloadFigures({row});
        if (acctOutlineView)
            acctOutlineView->reloadData();
        redisplayNoOfRowsText();
        return;
    }
    std::optional<Record> parent = shownRowWithCode(textOf(row, acctParent));
    if (!parent)
        return;
    Array siblings = RecordRows::arrayOf(*parent, AccountTree::subAccountsKey);
    if (!parent->objectForKey(AccountTree::subAccountsKey).isArray())
        parent->setObject(siblings, AccountTree::subAccountsKey);
    if (RecordRows::indexOfRow(siblings, acctKey, key) >= 0)
        return;
    siblings.append(row);
    SortDescriptor::sortArray(siblings, {{acctCode, true}});
    if (const std::optional<Record> topRow = topLevelRowOf(*parent))
        reloadFigures({*topRow});
    reloadItemAndChildren(*parent);
}

std::optional<Record> AcctOverviewController::searchChildrenOfItem(const Record& item, const QString& code)
{
    QSet<const void*> visited;
    return findCode(item, code, visited);
}

std::optional<Record> AcctOverviewController::shownRowWithCode(const QString& code) const
{
    for (const Value& row : subObjects_) {
        if (!row.isRecord())
            continue;
        if (textOf(row.record(), acctCode) == code)
            return row.record();
        if (std::optional<Record> found = searchChildrenOfItem(row.record(), code))
            return found;
    }
    return std::nullopt;
}

std::optional<Record> AcctOverviewController::topLevelRowOf(const Record& item) const
{
    for (const Value& row : subObjects_) {
        QSet<const void*> visited;
        if (row.isRecord() && holds(row.record(), item, visited))
            return row.record();
    }
    return std::nullopt;
}

bool AcctOverviewController::reloadFigures(const QList<Record>& rows)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    const std::optional<AccountTree> accounts =
        modeller ? AccountTree::load(*modeller, accountCondition(), &error) : std::nullopt;
    Array list;
    for (const Record& row : rows)
        list.append(row);
    if (!accounts || !setBalancesForRows(list, currentParameters(), *modeller, *accounts, &error)) {
        showSearchError(modeller ? error : L("There is no connection to the book."));
        return false;
    }
    redisplayTotals();
    return true;
}

void AcctOverviewController::reloadItemAndChildren(const Record& item)
{
    if (!acctOutlineView)
        return;
    acctOutlineView->reloadItem(item, true);
    redisplayNoOfRowsText();
}

// --- Menus and other actions ---------------------------------------------------------

QList<MenuItem> AcctOverviewController::recentSearchesItems()
{
    MenuItem title{L("Recent Searches"), SearchField::RecentsTitleTag, false};
    MenuItem recents{L("Item"), SearchField::RecentsTag};
    recents.indentationLevel = 1;
    MenuItem clear{L("Clear"), SearchField::ClearRecentsTag};
    MenuItem none{L("Recent Searches (Empty)"), SearchField::NoRecentsTag, false};
    return {title, recents, clear, none};
}

MenuItem AcctOverviewController::scopeItem(const QString& title, bool on)
{
    MenuItem item{title};
    item.on = on;
    item.indentationLevel = 1;
    item.action = [this](const MenuItem& chosen) { searchFieldMenuSelect(chosen); };
    return item;
}

void AcctOverviewController::setupSearchMenu()
{
    if (!searchField)
        return;
    QList<MenuItem> items{MenuItem{L("Search Account Title In"), 0, false},
                          scopeItem(L("Chart of Accounts"), true),
                          MenuItem::separatorItem(),
                          MenuItem{L("Additional Filters"), 0, false},
                          scopeItem(L("At Detail Level"), false),
                          scopeItem(L("Debtors & Creditors"), false),
                          scopeItem(L("Special Accounts"), false),
                          MenuItem::separatorItem()};
    items << recentSearchesItems();
    searchField->setSearchMenuTemplate(items);
    searchField->setPlaceholderText(L("Chart of Accounts"));
}

void AcctOverviewController::searchFieldMenuSelect(const MenuItem& chosen)
{
    if (chosen.title == searchField->placeholderText())
        return;
    searchField->setSearchScope(chosen.title);
    search();
}

void AcctOverviewController::setupCornerViewMenu()
{
    if (!acctOutlineView)
        return;
    QList<MenuItem> items{MenuItem{QString(), 0, false}, MenuItem{L("Show/Hide Column"), 0, false},
                          MenuItem::separatorItem()};
    dictionaryOfTableColumns_.clear();
    for (const TableColumn& column : acctOutlineView->tableColumns()) {
        dictionaryOfTableColumns_.insert(column.title, column.identifier);
        MenuItem item{column.title};
        item.on = true;
        item.action = [this](const MenuItem& chosen) { columnMenuSelect(chosen); };
        items << item;
    }
    acctOutlineView->setCornerMenu(items);
}

// A ticked column goes, unless it is the last one or shows the tree; an
// unticked one comes back at the right end.
void AcctOverviewController::columnMenuSelect(const MenuItem& chosen)
{
    const QString identifier = dictionaryOfTableColumns_.value(chosen.title);
    if (chosen.on) {
        if (acctOutlineView->tableColumns().count() <= 1 || identifier == acctOutlineView->outlineTableColumn()) {
            beep();
            return;
        }
        acctOutlineView->removeTableColumn(identifier);
    } else {
        acctOutlineView->addTableColumn(TableColumn(identifier, chosen.title));
        acctOutlineView->scrollColumnToVisible(int(acctOutlineView->tableColumns().count()) - 1);
    }
    QList<MenuItem> items = acctOutlineView->cornerMenuItems();
    for (MenuItem& item : items)
        if (item.action && item.title == chosen.title)
            item.on = !chosen.on;
    acctOutlineView->setCornerMenu(items);
}

void AcctOverviewController::expandOrCollapseAllLevels()
{
    if (!acctOutlineView || !btnExpandAll)
        return;
    if (progress) {
        progress->setRange(0, 0);
        progress->show();
    }
    RecordRows::expandOrCollapseAll(acctOutlineView, subObjects_, btnExpandAll->isChecked());
    if (progress)
        progress->hide();
    redisplayNoOfRowsText();
}

void AcctOverviewController::redisplayNoOfRowsText()
{
    if (noOfRowsText)
        noOfRowsText->setText(format(L("%d rows displayed"), {acctOutlineView ? acctOutlineView->numberOfRows() : 0}));
}

void AcctOverviewController::printList()
{
    printOutline(ColumnTexts(), std::nullopt, false, ColumnTexts(), PrintInfo::Portrait);
}

void AcctOverviewController::printOutline(const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns,
                                          bool columnLabelFlag, const ColumnTexts& columnLabels,
                                          PrintInfo::Orientation orientation)
{
    printHandler_ = std::make_unique<PrintHandler>();
    printHandler_->initOutlineViewForWindow(window(), {title()}, acctOutlineView, totalLabel, totalColumns,
                                            columnLabelFlag, columnLabels, orientation);
}

QStringList AcctOverviewController::allowedFileTypes() const
{
    return ExportTableView::allowedFileTypesForFormat(exportFormat ? exportFormat->currentText() : QString());
}

void AcctOverviewController::exportList()
{
    exportView_ = std::make_unique<ExportOutlineView>();
    delete savePanel_;
    savePanel_ = ExportTableView::exportPanel(this, exportParamView, title(),
                                              exportFormat ? exportFormat->currentText() : QString());
    savePanel_->beginSheetModalForWindow(window(), [this](int returnCode) { savePanelDidEnd(returnCode); });
}

void AcctOverviewController::selectExportFormat()
{
    if (savePanel_)
        savePanel_->setAllowedFileTypes(allowedFileTypes());
}

void AcctOverviewController::savePanelDidEnd(int returnCode)
{
    if (returnCode != SavePanel::OK || !exportView_)
        return;
    exportView_->initWithTitles({title()}, window(), acctOutlineView, exportFieldNames && exportFieldNames->isChecked(),
                                ColumnTexts(), std::nullopt, false, ColumnTexts());
    exportView_->doExport(*savePanel_, returnCode,
                          ExportTableView::contextInfoForFormat(exportFormat ? exportFormat->currentText() : QString()));
}
