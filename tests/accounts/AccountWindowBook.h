#pragma once

#include "AccountBook.h"

#include "accounts/AcctOverviewController.h"
#include "platform/core/MainThread.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/WindowRegistry.h"

#include <QApplication>
#include <QHash>

// An AccountBook whose tests open account windows: every window still open
// is closed, and released, before the book goes.
class AccountWindowBook : public AccountBook {
protected:
    void TearDown() override
    {
        platform::WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccountBook::TearDown();
    }

    // Lets the window start what it queued and waits until its searches
    // have all come back and their rows are shown.
    static void settle(AcctOverviewController* window)
    {
        QApplication::processEvents();
        platform::MainThread::processUntil([window] { return window->pendingSearches() == 0; });
        QApplication::processEvents();
    }

    // Code to title of the rows the window's outline shows.
    static QHash<QString, QString> shownRows(AcctOverviewController* window)
    {
        QHash<QString, QString> rows;
        platform::OutlineView* outline = window->acctOutlineView;
        for (int row = 0; row < outline->numberOfRows(); ++row)
            rows.insert(outline->stringValue(AccountKeys::acctCode, row),
                        outline->stringValue(AccountKeys::acctTitle, row));
        return rows;
    }
};
