#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <optional>

namespace platform {
class OutlineView;
}

// A window that shows an account picker in a popover or a sheet and takes the
// account the user double-clicks there. The picker calls its host directly:
// the chart-of-accounts and role pickers the first operation, the debtors and
// creditors picker the second, each with the picker's outline.
class AccountPickerHost {
public:
    virtual ~AccountPickerHost() = default;

    virtual void handleDoubleClickAcctDataSource(platform::OutlineView* outlineView) {}
    virtual void handleDoubleClickDebtorsCreditorsDataSource(platform::OutlineView* outlineView) {}

    // The account row of the outline's selected row; none without a
    // selection, and then the host does nothing.
    static std::optional<Record> chosenAccount(platform::OutlineView* outlineView);
    // A header account only adds up the accounts below it and is never
    // taken: the double action on it opens or closes it in the outline, and
    // the answer is true. False for any other account, which the host takes.
    static bool openOrCloseHeader(platform::OutlineView* outlineView, const Record& account);
};
