/*
 * Narrows the base picker's search menu to one scope and sends each choice to the host's
 * debtors-and-creditors operation.
 */
#include "accounts/DebtorsCreditorsDataSource.h"

#include "accounts/AccountPickerHost.h"
#include "platform/core/Localization.h"

using platform::MenuItem;

void DebtorsCreditorsDataSource::setupSearchMenu()
{
    // The menu has a heading item, the single checked scope and a separator. The same scope is
    // passed as the menu's current one.
    outline()->setSearchMenu({MenuItem{L("Search Account Title In"), 0, false},
                              outline()->scopeItem(L("Debtors & Creditors"), true), MenuItem::separatorItem()},
                             L("Debtors & Creditors"));
}

void DebtorsCreditorsDataSource::handOver(AccountPickerHost& host)
{
    host.handleDoubleClickDebtorsCreditorsDataSource(acctOutlineView);
}
