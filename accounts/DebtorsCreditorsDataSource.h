#pragma once

#include "accounts/ChartOfAccountsDataSource.h"

// The debtors and creditors picker: one scope, "Debtors & Creditors", so
// every search is flat and lists only accounts with a debtor or creditor
// mark, narrowed by a typed text. A double-click goes to the host's
// debtors-and-creditors operation.
class DebtorsCreditorsDataSource : public ChartOfAccountsDataSource {
    Q_OBJECT

public:
    using ChartOfAccountsDataSource::ChartOfAccountsDataSource;

protected:
    void setupSearchMenu() override;
    void handOver(AccountPickerHost& host) override;
};
