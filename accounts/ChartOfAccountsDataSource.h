#pragma once

#include "accounts/AcctOverviewController.h"

class AccountPickerHost;

// The chart-of-accounts picker: the browser's outline, search field and
// scopes in a pane of its own window file ("AccountPicker") that a host
// places in a popover or a sheet. It always shows the whole chart, computes no
// figures and has no column menu. Its searches run at once on the main thread
// (a search is complete when the action that started it returns), with the
// browser's bounded reads. A double-click on an account goes to the host; one
// that hits no row goes nowhere. The search field works the list from the
// keyboard (ListSearchKeys): Return there chooses as a double-click does.
//
// The picker is owned by its host (the QObject parent) and lives as long as
// the host's window; its pane is never registered as a window and closing
// the popover or sheet that shows it does not release it.
class ChartOfAccountsDataSource : public AcctOverviewController {
    Q_OBJECT

public:
    explicit ChartOfAccountsDataSource(AccountPickerHost* parentWindowController, QObject* owner = nullptr);

    AccountPickerHost* parentWindowController() const { return parentWindowController_; }

    // The picker's pane, loaded on first use (it then searches once). A pane
    // not placed yet is kept hidden under `home`, a widget of the host's
    // window, so that it goes with that window.
    QWidget* viewIn(QWidget* home);

    void doSearch(const QString& text, const QString& scope) override;
    void handleDoubleClick() final;

protected:
    void windowDidLoad() override;
    // Hands the outline's selected account to the host.
    virtual void handOver(AccountPickerHost& host);

private:
    AccountPickerHost* parentWindowController_;
};
