#pragma once

#include "accounts/ChartOfAccountsDataSource.h"

// The role picker: the accounts fit for one account role, the scope, at every
// level (headers and accounts that already hold a role included; the host
// decides what it takes), narrowed by a typed text. With no role and no text
// it shows the whole chart as a tree.
//
// Role filter (texts fixed here, never built from what the user typed):
//   BankChargesAcct, ExchangeGainLossAcct  "Profit and Loss" on the debit side
//   CheckingAcct                           "Assets" on the debit side
//   PandLAcct                              "Equity" on the credit side
//   TaxPayableAcct                         "Liabilities" on the credit side
//   any other, the empty scope included    no filter
class AccountsDataSource : public ChartOfAccountsDataSource {
    Q_OBJECT

public:
    // The outline's tree is the chart with no role and no text; a flat
    // search keeps to the role of its scope.
    explicit AccountsDataSource(AccountPickerHost* parentWindowController, QObject* owner = nullptr);

    // The condition of a role; empty for no filter.
    static QString roleCondition(const QString& role, const QString& databaseType);

    // "Search Account Title For", the scope (ticked), the recent searches;
    // the placeholder becomes the scope.
    void setupSearchMenuWithScope(const QString& scope);
    // Shows the menu of the scope, then searches at once.
    void doSearch(const QString& text, const QString& scope) override;

protected:
    void setupSearchMenu() override;
};
