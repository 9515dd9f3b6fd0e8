#include "accounts/DebtorsCreditorsDataSource.h"

#include "accounts/AccountPickerHost.h"
#include "platform/core/Localization.h"
#include "platform/ui/SearchField.h"

using platform::MenuItem;

void DebtorsCreditorsDataSource::setupSearchMenu()
{
    if (!searchField)
        return;
    QList<MenuItem> items{MenuItem{L("Search Account Title In"), 0, false}, scopeItem(L("Debtors & Creditors"), true),
                          MenuItem::separatorItem()};
    items << recentSearchesItems();
    searchField->setSearchMenuTemplate(items);
    searchField->setPlaceholderText(L("Debtors & Creditors"));
}

void DebtorsCreditorsDataSource::handOver(AccountPickerHost& host)
{
    host.handleDoubleClickDebtorsCreditorsDataSource(acctOutlineView);
}
