#include "app/Preferences.h"

#include "accounts/AcctRoles.h"
#include "app/ConnectionPanel.h"
#include "app/CurrencyTable.h"
#include "app/SetupListController.h"
#include "platform/core/Localization.h"
#include "vouchers/StatusListController.h"

#include <QTabWidget>

Preferences::Preferences(QObject* parent) : WindowController(QStringLiteral("Preferences"), parent) {}

QString Preferences::windowTitle()
{
    return L("Quor Preferences");
}

void Preferences::awakeFromNib()
{
    setTitle(windowTitle());
    tabView_ = outlet<QTabWidget>(QStringLiteral("tabView"));
    statusListController_ = new StatusListController(window(), this);
    currencyTable_ = new CurrencyTable(window(), this);
    currencyTable_->awakeFromNib();
    // The cost-centre list has controls named like those of other tabs: it
    // finds its own in its pane.
    if (QWidget* pane = outlet<QWidget>(QStringLiteral("costCentresPane")))
        setupListController_ = new SetupListController(pane, this);
    if (QWidget* pane = outlet<QWidget>(QStringLiteral("acctRolesPane")))
        acctRoles_ = new AcctRoles(pane, this);
    if (tabView_)
        connectionPanel_ = new ConnectionPanel(window(), tabView_, this);
}

// The tab the window opens on shows its content too.
void Preferences::windowDidLoad()
{
    if (!tabView_)
        return;
    connect(tabView_, &QTabWidget::currentChanged, this, &Preferences::tabViewWillSelectTabViewItem);
    tabViewWillSelectTabViewItem(tabView_->currentIndex());
}

void Preferences::tabViewWillSelectTabViewItem(int index)
{
    const QString label = tabView_->tabText(index);
    if (label == L("Financial Periods"))
        statusListController_->showLogRecords();
    else if (label == L("Special Accounts")) {
        if (acctRoles_)
            acctRoles_->showRecords();
        if (setupListController_)
            setupListController_->loadContentsOfTable(L("Cost Centres"));
    }
}
