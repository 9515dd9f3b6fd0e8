/*
 * Builds the account picker's pane from the "AccountPicker" window file and hands every search,
 * expand, save and delete to the AccountOutline it owns. awakeFromNib reads the outlets, gives
 * them to the outline and subscribes to account saves and deletions. windowDidLoad then sets the
 * chart root, builds the search menu, installs the keyboard keys and runs the first search. A
 * double-click on a row reaches the host through handOver, which a subclass overrides to call a
 * different host operation.
 */
#include "accounts/ChartOfAccountsDataSource.h"

#include "accounts/AccountPickerHost.h"
#include "book/AccountNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ListSearchKeys.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SearchField.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

using namespace platform;

ChartOfAccountsDataSource::ChartOfAccountsDataSource(AccountPickerHost* parentWindowController,
                                                     QObject* owner)
    : WindowController(QStringLiteral("AccountPicker"), owner),
      parentWindowController_(parentWindowController), outline_(std::make_unique<AccountOutline>(*this))
{
    setLoadsAsPane(true);
    // A search here is done before the action that started it returns, so no pending state has to
    // be tracked.
    outline_->setSearchesAtOnce(true);
}

ChartOfAccountsDataSource::~ChartOfAccountsDataSource()
{
    // The observer blocks capture this, so they are removed before the object goes away.
    NotificationCenter::defaultCenter().removeObserver(this);
}

QWidget* ChartOfAccountsDataSource::viewIn(QWidget* home)
{
    QWidget* pane = window();
    // Only a pane with no parent yet is adopted, so a pane already placed by showIn keeps its
    // place; a null home leaves the pane as it is.
    if (home && !pane->parentWidget()) {
        pane->setParent(home);
        pane->hide();
    }
    return pane;
}

// The pane comes hidden from its window file, and last in its window's Tab
// chain: the field before the list is where the user types a code.
void ChartOfAccountsDataSource::showIn(QWidget* home, QWidget* field)
{
    QWidget* pane = viewIn(home);
    // A home without a layout gets a vertical one with no margins, so the pane fills it; a home
    // that already has a layout keeps it.
    if (!home->layout()) {
        auto* layout = new QVBoxLayout(home);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    home->layout()->addWidget(pane);
    pane->show();
    // Tab order is linked only when both the field and the list exist; otherwise it stays as the
    // window file has it.
    if (field && acctOutlineView)
        QWidget::setTabOrder(field, acctOutlineView);
}

void ChartOfAccountsDataSource::awakeFromNib()
{
    acctOutlineView = outlet<OutlineView>(QStringLiteral("acctOutlineView"));
    searchField = outlet<SearchField>(QStringLiteral("searchField"));
    btnExpandAll = outlet<QAbstractButton>(QStringLiteral("btnExpandAll"));
    noOfRowsText = outlet<QLabel>(QStringLiteral("noOfRowsText"));
    message = outlet<QLabel>(QStringLiteral("message"));
    // The outline drives these widgets from here on, so the outlets must be read before this call.
    outline_->attach({acctOutlineView, searchField, btnExpandAll, noOfRowsText, message, nullptr});
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Saves and deletions made in other windows update this picker's rows through the outline's
    // own handlers.
    center.addObserver(this, AccountNotifications::accountSaved, [this](const Notification& notification) {
        outline_->handleSaveAccountNotification(notification);
    });
    center.addObserver(this, AccountNotifications::accountDeletedCloseAccountWindow,
                       [this](const Notification& notification) {
                           outline_->handleDeleteAccountNotification(notification);
                       });
}

void ChartOfAccountsDataSource::windowDidLoad()
{
    if (message)
        message->clear();
    // The root is set before the first search, so that search runs over the whole chart.
    outline_->setRootObject(AccountOutline::chartRootObject());
    setupSearchMenu();
    ListSearchKeys::install(searchField, acctOutlineView);
    // The first search uses whatever text and scope the field holds when the window loads.
    search();
}

void ChartOfAccountsDataSource::setupSearchMenu()
{
    outline_->setupSearchMenu();
}

void ChartOfAccountsDataSource::search()
{
    // The placeholder text names the scope. Without a search field outlet, nothing is searched.
    if (searchField)
        doSearch(searchField->text(), searchField->placeholderText());
}

void ChartOfAccountsDataSource::expandOrCollapseAllLevels()
{
    outline_->expandOrCollapseAllLevels();
}

void ChartOfAccountsDataSource::doSearch(const QString& text, const QString& scope)
{
    outline_->doSearch(text, scope);
}

// A double-click on empty space (below the rows) is no choice: the host
// never hears of it.
void ChartOfAccountsDataSource::handleDoubleClick()
{
    // A null host also drops the choice.
    if (parentWindowController_ && acctOutlineView && acctOutlineView->clickedRow() >= 0)
        handOver(*parentWindowController_);
}

void ChartOfAccountsDataSource::handOver(AccountPickerHost& host)
{
    // The base picker calls the host's chart operation; DebtorsCreditorsDataSource overrides this
    // to call its own.
    host.handleDoubleClickAcctDataSource(acctOutlineView);
}
