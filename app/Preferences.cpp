#include "app/Preferences.h"

#include "app/CurrencyTable.h"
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
}
