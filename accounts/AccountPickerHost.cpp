/*
 * Shared helpers for picker hosts: one reads the selected account from a picker's outline, and one
 * toggles a header account in that outline.
 */
#include "accounts/AccountPickerHost.h"

#include "book/AccountKeys.h"
#include "platform/ui/OutlineView.h"

std::optional<Record> AccountPickerHost::chosenAccount(platform::OutlineView* outlineView)
{
    // selectedRow is negative when no row is selected. The null check lets a caller pass a missing
    // outline and simply get no account.
    if (!outlineView || outlineView->selectedRow() < 0)
        return std::nullopt;
    return outlineView->itemAtRow(outlineView->selectedRow());
}

bool AccountPickerHost::openOrCloseHeader(platform::OutlineView* outlineView, const Record& account)
{
    if (account.text(AccountKeys::acctHeaderDetail) != AccountKeys::header)
        return false;
    if (outlineView->isItemExpanded(account))
        outlineView->collapseItem(account);
    else
        outlineView->expandItem(account);
    return true;
}
