#include "accounts/AccountPickerHost.h"

#include "platform/ui/OutlineView.h"

std::optional<Record> AccountPickerHost::chosenAccount(platform::OutlineView* outlineView)
{
    if (!outlineView || outlineView->selectedRow() < 0)
        return std::nullopt;
    return outlineView->itemAtRow(outlineView->selectedRow());
}
