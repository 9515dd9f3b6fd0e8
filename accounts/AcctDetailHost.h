#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

#include <optional>

class QWidget;

// What account maintenance needs of the window that hosts it (the chart of
// accounts, an account's own window): the window its sheet and alerts come up
// on, the window's root, the selected account and the window's message line.
class AcctDetailHost {
public:
    virtual ~AcctDetailHost() = default;

    virtual QWidget* hostWindow() = 0;
    // {acctCode: "Chart of Accounts"} for the whole chart, else the account
    // the window shows; new accounts go below it.
    virtual Record hostRootObject() = 0;
    // The account row selected in the window's outline, if any.
    virtual std::optional<Record> selectedAccount() = 0;
    // Shows a text in the window's message line; the empty text clears it.
    virtual void showMessage(const QString& text) = 0;
};
