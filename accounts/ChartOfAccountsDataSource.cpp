#include "accounts/ChartOfAccountsDataSource.h"

#include "accounts/AccountPickerHost.h"
#include "platform/ui/ListSearchKeys.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SearchField.h"

#include <QLabel>

ChartOfAccountsDataSource::ChartOfAccountsDataSource(AccountPickerHost* parentWindowController, QObject* owner)
    : AcctOverviewController(QStringLiteral("AccountPicker"), owner), parentWindowController_(parentWindowController)
{
    setLoadsAsPane(true);
}

QWidget* ChartOfAccountsDataSource::viewIn(QWidget* home)
{
    QWidget* pane = window();
    if (home && !pane->parentWidget()) {
        pane->setParent(home);
        pane->hide();
    }
    return pane;
}

void ChartOfAccountsDataSource::windowDidLoad()
{
    if (message)
        message->clear();
    setRootObject(chartRootObject());
    setupSearchMenu();
    platform::ListSearchKeys::install(searchField, acctOutlineView);
    search();
}

void ChartOfAccountsDataSource::doSearch(const QString& text, const QString& scope)
{
    runSearchNow(searchFor(text, scope));
}

// A double-click on empty space (below the rows) is no choice: the host
// never hears of it.
void ChartOfAccountsDataSource::handleDoubleClick()
{
    if (parentWindowController_ && acctOutlineView && acctOutlineView->clickedRow() >= 0)
        handOver(*parentWindowController_);
}

void ChartOfAccountsDataSource::handOver(AccountPickerHost& host)
{
    host.handleDoubleClickAcctDataSource(acctOutlineView);
}
