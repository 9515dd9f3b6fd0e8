#pragma once

#include "platform/ui/WindowController.h"

class AcctRoles;
class ConnectionPanel;
class CurrencyTable;
class SetupListController;
class QTabWidget;
class StatusListController;

// The preferences window (window file "Preferences"), of which one exists at
// a time: Launcher::launchPreferences brings it forward by its title.
//
// Its tabs are pages of the tab widget "tabView" in the window file. A tab
// whose logic lives in an object of its own (the accounting periods, the
// currency formats, the cost centres, the special accounts) gets that object
// from this controller, which hands it the window to resolve its outlets and
// actions in; a tab's content is loaded whenever the tab is about to show.
class Preferences : public platform::WindowController {
    Q_OBJECT

public:
    explicit Preferences(QObject* parent = nullptr);

    // The localized "Quor Preferences": the window's title, by which the
    // Window menu and Launcher find it.
    static QString windowTitle();

    QWidget* prefsWindow() { return window(); }
    QTabWidget* tabView() const { return tabView_; }
    StatusListController* statusListController() const { return statusListController_; }
    CurrencyTable* currencyTable() const { return currencyTable_; }
    SetupListController* setupListController() const { return setupListController_; }
    AcctRoles* acctRoles() const { return acctRoles_; }
    ConnectionPanel* connectionPanel() const { return connectionPanel_; }

    // Loads the content of the tab at `index` before it shows, by its label:
    // "Financial Periods" reads the month list again.
    void tabViewWillSelectTabViewItem(int index);

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;

private:
    QTabWidget* tabView_ = nullptr;
    StatusListController* statusListController_ = nullptr;
    CurrencyTable* currencyTable_ = nullptr;
    SetupListController* setupListController_ = nullptr;
    AcctRoles* acctRoles_ = nullptr;
    ConnectionPanel* connectionPanel_ = nullptr;
};
