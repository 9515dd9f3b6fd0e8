/*
 * Shows one account as the root row of an outline, with its sub-accounts below it, and lists the
 * voucher lines of the chosen row through a TransactionsController in the same window. showLedger
 * returns the open window whose title matches, or reads the account and opens a new window.
 * Selection, new search rows and the voucher-detail, account and cost-centre notifications all
 * lead to showAccount. showAccount remembers the shown row and asks the transactions controller to
 * read its lines. ReportFigures keeps the figures of the same outline up to date.
 */
#include "accounts/LedgerRecordController.h"

#include "accounts/AccountStore.h"
#include "accounts/AccountTree.h"
#include "accounts/LedgerLines.h"
#include "accounts/RecordRows.h"
#include "accounts/TransactionsController.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/OpenBook.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SortDescriptor.h"
#include "platform/ui/WindowRegistry.h"

#include <QLabel>

#include <utility>

using namespace platform;
using namespace AccountKeys;

LedgerRecordController::LedgerRecordController(QObject* parent)
    : AcctOverviewController(windowNibName, parent), figures_(*outline()),
      transactionsController_(new TransactionsController(this))
{
    // The root is a row of its own, so the ledger's account heads the tree.
    outline()->setShowsRootInTree(true);
}

LedgerRecordController::~LedgerRecordController() = default;

LedgerRecordController* LedgerRecordController::showLedger(const QString& code, const QString& costCentre,
                                                           const QString& periodFrom, const QString& periodTo,
                                                           bool showEquityTransfers)
{
    // The title is the lookup key: a window for the same code, period and cost centre is returned
    // instead of opening a second one.
    const QString title = LedgerLines::ledgerTitle(code, periodFrom, periodTo, costCentre);
    if (auto* open = qobject_cast<LedgerRecordController*>(WindowRegistry::find(title)))
        return open;
    std::optional<Record> account;
    {
        const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
        QString error = modeller ? QString() : OpenBook::unreachableText();
        // A missing modeller or a failed read shows an alert with the error text and opens
        // nothing.
        if (!modeller || !AccountStore::readAccount(*modeller, acctCode, code, &account, &error)) {
            Alert alert;
            alert.setMessageText(L("The ledger could not be opened."));
            alert.setInformativeText(error);
            alert.runModal();
            return nullptr;
        }
    }
    // A read that succeeds but finds no account returns null without an alert.
    if (!account)
        return nullptr;
    // The root, cost centre, period and transfer setting are set before showWindow, because
    // awakeFromNib reads them for the title and for the line filter.
    auto* ledger = new LedgerRecordController;
    ledger->setRootObject(*account);
    ledger->setCostCentre1(costCentre);
    ledger->setPeriod(periodFrom, periodTo);
    ledger->setShowEquityTransfers(showEquityTransfers);
    ledger->showWindow();
    return ledger;
}

QString LedgerRecordController::reportName() const
{
    return L("Ledger Record");
}

QString LedgerRecordController::windowTitle() const
{
    return LedgerLines::ledgerTitle(rootObject().text(acctCode), periodFrom(), periodTo(), costCentre1());
}

void LedgerRecordController::awakeFromNib()
{
    // The base outlets and outline are set up first; everything below relies on them.
    AcctOverviewController::awakeFromNib();
    selectedAccount = outlet<QLabel>(QStringLiteral("selectedAccount"));
    figures_.formatAmounts();
    setTitle(windowTitle());
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, VoucherNotifications::voucherDetailSaved, [this](const Notification& notification) {
        handleVoucherDetailSavedNotification(notification);
    });
    center.addObserver(this, AccountNotifications::costCentreSaved,
                       [this](const Notification& notification) { handleCostCentreSavedNotification(notification); });
    // The transactions part gets the window and the base-currency formatter before its filter. The
    // filter copies this window's period, cost centre and transfer setting.
    transactionsController_->awakeInWindow(window(), baseCurrencyFormatter());
    transactionsController_->setFilter({periodFrom(), periodTo(), costCentre1(), showEquityTransfers()});
}

void LedgerRecordController::windowWillClose()
{
    AcctOverviewController::windowWillClose();
    // Any line read still running is stopped when the window closes.
    transactionsController_->stop();
}

int LedgerRecordController::pendingComputations() const
{
    // The window counts as busy while either a search or a line read is outstanding.
    return pendingSearches() + transactionsController_->pendingReads();
}

AccountOutline::Views LedgerRecordController::outlineViews() const
{
    AccountOutline::Views views = AcctOverviewController::outlineViews();
    // This window has no row-count label, so the outline is given none to write into.
    views.noOfRowsText = nullptr;
    return views;
}

// The tree is the ledger's own account on top; the first row's lines show.
void LedgerRecordController::outlineDidShowRows()
{
    // The key to select is taken and cleared at once, so it applies only to the search that
    // handleSaveAccountNotification started.
    const std::optional<QString> key = std::exchange(selectAfterSearch_, std::nullopt);
    // With no rows, the label, the remembered row and the shown lines are all cleared.
    if (subObjects().isEmpty()) {
        if (selectedAccount)
            selectedAccount->clear();
        shownRow_.reset();
        transactionsController_->clear();
        return;
    }
    // In tree mode the top row, the ledger's own account, is expanded so its sub-accounts show.
    if (isTreeMode() && acctOutlineView)
        acctOutlineView->expandItem(subObjects().recordAt(0));
    if (key) {
        Array rows = subObjects();
        SortDescriptor::sortArray(rows, outline()->rowOrder());
        if (acctOutlineView)
            acctOutlineView->reloadData();
    }
    // With no key, or a key that no row carries, the first row is selected.
    selectAndShow(key.value_or(QString()));
}

// --- Selection -------------------------------------------------------------------------

std::optional<Record> LedgerRecordController::selectedRow() const
{
    // Without an outline there is no selected row.
    if (!acctOutlineView)
        return std::nullopt;
    return acctOutlineView->itemAtRow(acctOutlineView->selectedRow());
}

void LedgerRecordController::outlineViewSelectionDidChange(OutlineView*)
{
    // The outline keeps the old selection while it shows a search's rows;
    // the lines are read once, after that.
    if (selecting_ || outline()->isRefreshing())
        return;
    // A selection that yields no row leaves the shown lines as they are.
    if (const std::optional<Record> row = selectedRow())
        showAccount(*row);
}

QString LedgerRecordController::accountLabel(const Record& row)
{
    // Code and title joined by a blank, for example "1100 Cash".
    return format("%@ %@", {row.text(acctCode), row.text(acctTitle)});
}

void LedgerRecordController::showAccount(const Record& row)
{
    // shownRow_ is what live updates read again, and it is kept even after the selection is gone.
    shownRow_ = row;
    if (selectedAccount)
        selectedAccount->setText(accountLabel(row));
    transactionsController_->displayTransactionsForAccount(row, true);
}

void LedgerRecordController::selectAndShow(const QString& key)
{
    if (!acctOutlineView || acctOutlineView->numberOfRows() == 0)
        return;
    // target stays 0 when the key is empty or when no row matches it.
    int target = 0;
    for (int row = 0; !key.isEmpty() && row < acctOutlineView->numberOfRows(); ++row) {
        const std::optional<Record> item = acctOutlineView->itemAtRow(row);
        if (item && item->text(acctKey) == key) {
            target = row;
            break;
        }
    }
    // selecting_ makes outlineViewSelectionDidChange ignore the change made by selectRowIndexes,
    // so the lines are read once, by the showAccount call below.
    selecting_ = true;
    acctOutlineView->selectRowIndexes({target}, false);
    acctOutlineView->scrollRowToVisible(target);
    selecting_ = false;
    if (const std::optional<Record> item = acctOutlineView->itemAtRow(target))
        showAccount(*item);
}

// --- Live update --------------------------------------------------------------------------

// The lines shown are read again when their row was recomputed or lies
// inside a recomputed row (in tree mode the recomputed row is the top one),
// whether or not the row is still selected: a click on the outline's empty
// part leaves no row selected and the lines on show.
void LedgerRecordController::handleVoucherDetailSavedNotification(const Notification& notification)
{
    // The figures are updated first, whether or not lines are shown; rows holds the rows that were
    // recomputed.
    const QList<Record> rows = figures_.handleVoucherDetailSavedNotification(notification);
    if (!shownRow_)
        return;
    const Record shown = *shownRow_;
    for (const Record& row : rows) {
        // A row matches by identity, or as a recomputed ancestor that has the shown code among its
        // children. The first match reads the lines again and ends the loop.
        if (row.identity() == shown.identity() || AccountOutline::searchChildrenOfItem(row, shown.text(acctCode))) {
            showAccount(shown);
            return;
        }
    }
}

void LedgerRecordController::handleSaveAccountNotification(const Notification& notification)
{
    const std::optional<Record> oldAccount =
        AccountOutline::payloadRecord(notification, AccountNotifications::oldObject);
    const std::optional<Record> newAccount =
        AccountOutline::payloadRecord(notification, AccountNotifications::newObject);
    // A save of the ledger's own account, matched by key, updates only its row, the root and the
    // title.
    if (newAccount && newAccount->text(acctKey) == rootObject().text(acctKey)) {
        updateOwnAccount(*newAccount);
        return;
    }
    if (!oldAccount && !newAccount)
        return;
    // A deletion leaves savedKey empty, so the first row is selected afterwards.
    const QString savedKey = newAccount ? newAccount->text(acctKey) : QString();
    // Outside tree mode, the flat result is searched again and the saved account is selected once
    // the new rows show.
    if (!isTreeMode()) {
        // The search field still holds the text and scope of the search.
        selectAfterSearch_ = savedKey;
        search();
        return;
    }
    bool changed = false;
    // A changed account is taken out under its old parent and put under its new one, so a move
    // between two parents in this tree shows. A parent that is not in the tree makes that step
    // return false.
    if (oldAccount)
        changed = removeFromTree(*oldAccount);
    if (newAccount)
        changed = addToTree(*newAccount) || changed;
    // Figures are recomputed from the top row down. A false return from reloadFigures ends the
    // update without reloading the view.
    if (!changed || subObjects().isEmpty())
        return;
    if (!outline()->reloadFigures({subObjects().recordAt(0)}))
        return;
    if (acctOutlineView)
        acctOutlineView->reloadData();
    selectAndShow(savedKey);
}

std::optional<Record> LedgerRecordController::parentInTree(const QString& parentCode) const
{
    if (subObjects().isEmpty())
        return std::nullopt;
    // A parent is looked for first in the top row, the ledger's own account, and then among its
    // descendants.
    const Record top = subObjects().recordAt(0);
    if (top.text(acctCode) == parentCode)
        return top;
    return AccountOutline::searchChildrenOfItem(top, parentCode);
}

bool LedgerRecordController::removeFromTree(const Record& account)
{
    const std::optional<Record> parent = parentInTree(account.text(acctParent));
    if (!parent)
        return false;
    Array siblings = RecordRows::arrayOf(*parent, AccountTree::subAccountsKey);
    // The row is found by key among the parent's sub-accounts. When it is not found, nothing
    // changes and false is returned.
    const int index = RecordRows::indexOfRow(siblings, acctKey, account.text(acctKey));
    if (index < 0)
        return false;
    siblings.removeAt(index);
    return true;
}

// The window's own copy joins the tree: several windows hear the same
// payload, and each writes its figures into its rows.
bool LedgerRecordController::addToTree(const Record& account)
{
    std::optional<Record> parent = parentInTree(account.text(acctParent));
    if (!parent)
        return false;
    Array siblings = RecordRows::arrayOf(*parent, AccountTree::subAccountsKey);
    // A parent without a subAccounts array is given the array before the row goes in.
    if (!parent->objectForKey(AccountTree::subAccountsKey).isArray())
        parent->setObject(siblings, AccountTree::subAccountsKey);
    // An account that is already present is not added a second time.
    if (RecordRows::indexOfRow(siblings, acctKey, account.text(acctKey)) >= 0)
        return false;
    Record row = account.clone();
    // The copy joins the tree without sub-accounts of its own.
    row.removeObjectForKey(AccountTree::subAccountsKey);
    siblings.append(row);
    // Siblings are kept in the outline's row order.
    SortDescriptor::sortArray(siblings, outline()->rowOrder());
    return true;
}

// The ledger's own account: its stored columns reach the shown row, whose
// figures stay; a new code renames the window, by which openers find it.
void LedgerRecordController::updateOwnAccount(const Record& account)
{
    setRootObject(account.clone());
    // The own account is looked for by key among the shown rows. When it is not there, only the
    // root and the title change.
    const int index = RecordRows::indexOfRow(subObjects(), acctKey, account.text(acctKey));
    if (index >= 0) {
        const Record row = subObjects().recordAt(index);
        AccountOutline::replaceValuesOfOldAccount(row, account);
        if (acctOutlineView)
            acctOutlineView->reloadData();
        const std::optional<Record> selected = selectedRow();
        // The label changes only when the updated row is still the selected one.
        if (selectedAccount && selected && selected->identity() == row.identity())
            selectedAccount->setText(accountLabel(row));
    }
    setTitle(windowTitle());
}

void LedgerRecordController::handleCostCentreSavedNotification(const Notification& notification)
{
    // A deleted cost centre that this window shows closes the window. A renamed one updates the
    // line filter and the title.
    switch (figures_.handleCostCentreSavedNotification(notification)) {
    case ReportFigures::CostCentreChange::deletedShown:
        closeWindow();
        return;
    case ReportFigures::CostCentreChange::renamed: {
        // The lines follow the renamed code, as the figures do.
        LedgerLines::Filter filter = transactionsController_->filter();
        filter.costCentre = costCentre1();
        transactionsController_->setFilter(filter);
        setTitle(windowTitle());
        return;
    }
    case ReportFigures::CostCentreChange::none:
        return;
    }
}

// --- Print and export ----------------------------------------------------------------------

void LedgerRecordController::printList()
{
    // Printed and exported lines are headed by the selected-account label's text, which is empty
    // when there is no label.
    transactionsController_->setTransParentAccount(selectedAccount ? selectedAccount->text() : QString());
    transactionsController_->printList(window());
}

void LedgerRecordController::exportList()
{
    transactionsController_->setTransParentAccount(selectedAccount ? selectedAccount->text() : QString());
    transactionsController_->exportList(window());
}

void LedgerRecordController::selectExportFormat()
{
    transactionsController_->selectExportFormat();
}
