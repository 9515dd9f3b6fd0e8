#include "accounts/ChartOfAccountsDataSource.h"

#include "accounts/AccountPickerHost.h"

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
    search();
}

void ChartOfAccountsDataSource::doSearch(const QString& text, const QString& scope)
{
    runSearchNow(searchFor(text, scope));
}

void ChartOfAccountsDataSource::handleDoubleClick()
{
    if (parentWindowController_)
        parentWindowController_->handleDoubleClickAcctDataSource(acctOutlineView);
}
