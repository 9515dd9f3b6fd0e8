#pragma once

#include "accounts/AgingReportController.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/StatementOfAcctController.h"
#include "platform/core/MainThread.h"
#include "platform/ui/WindowRegistry.h"

#include <QApplication>

namespace quor::test {

// Handles the events until every open ledger, statement and aging report
// shows what was last asked of it: they read the book in the background.
inline void settleReportWindows()
{
    const auto pending = [] {
        int computations = 0;
        for (platform::WindowController* window : platform::WindowRegistry::windows()) {
            if (auto* ledger = qobject_cast<LedgerRecordController*>(window))
                computations += ledger->pendingComputations();
            else if (auto* statement = qobject_cast<StatementOfAcctController*>(window))
                computations += statement->pendingComputations();
            else if (auto* aging = qobject_cast<AgingReportController*>(window))
                computations += aging->pendingComputations();
        }
        return computations;
    };
    do
        platform::MainThread::processUntil([&pending] { return pending() == 0; });
    while (QApplication::processEvents(), pending() > 0);
}

} // namespace quor::test
