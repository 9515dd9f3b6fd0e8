#pragma once

#include "accounts/AccountOutline.h"
#include "platform/ui/WindowController.h"

#include <memory>

class AccountPickerHost;
class QAbstractButton;
class QLabel;

// The chart-of-accounts picker: an account outline with its search field and
// scopes in a pane of its own window file ("AccountPicker") that a host
// places in a popover or a sheet. It always shows the whole chart, computes no
// figures and has no column menu. Its searches run at once on the main thread
// (a search is complete when the action that started it returns), with the
// outline's bounded reads. A double-click on an account goes to the host; one
// that hits no row goes nowhere. The search field works the list from the
// keyboard (ListSearchKeys): Return there chooses as a double-click does.
//
// The picker is owned by its host (the QObject parent) and lives as long as
// the host's window; its pane is never registered as a window and closing
// the popover or sheet that shows it does not release it.
//
// Outlets: acctOutlineView, searchField, btnExpandAll, noOfRowsText, message.
class ChartOfAccountsDataSource : public platform::WindowController, public AccountOutline::Owner {
    Q_OBJECT

public:
    explicit ChartOfAccountsDataSource(AccountPickerHost* parentWindowController, QObject* owner = nullptr);
    ~ChartOfAccountsDataSource() override;

    AccountPickerHost* parentWindowController() const { return parentWindowController_; }
    AccountOutline* outline() const { return outline_.get(); }

    // The picker's pane, loaded on first use (it then searches once). A pane
    // not placed yet is kept hidden under `home`, a widget of the host's
    // window, so that it goes with that window.
    QWidget* viewIn(QWidget* home);
    // The pane placed in `home` (a widget of a sheet), filling it, and shown
    // wherever `home` shows; Tab goes from `field` (the sheet's code field)
    // into the picker's list. Once.
    void showIn(QWidget* home, QWidget* field);

    // Searches the text in the scope at once.
    virtual void doSearch(const QString& text, const QString& scope);
    void handleDoubleClick() final;

    platform::OutlineView* acctOutlineView = nullptr;
    platform::SearchField* searchField = nullptr;
    QAbstractButton* btnExpandAll = nullptr;
    QLabel* noOfRowsText = nullptr;
    QLabel* message = nullptr;

public slots:
    // The search field's action: its text in the scope of its placeholder.
    void search();
    void expandOrCollapseAllLevels();

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    // The search field's menu: the browser's scopes here.
    virtual void setupSearchMenu();
    // Hands the outline's selected account to the host.
    virtual void handOver(AccountPickerHost& host);

private:
    AccountPickerHost* parentWindowController_;
    std::unique_ptr<AccountOutline> outline_;
};
