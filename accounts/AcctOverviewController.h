#pragma once

#include "accounts/AccountOutline.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/WindowController.h"
#include "printing/ColumnTexts.h"

#include <memory>

class ExportOutlineView;
class PrintHandler;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;

namespace platform {
class OutlineView;
class SavePanel;
class SearchField;
} // namespace platform

// The account browser window: a window showing an account outline
// (AccountOutline) on its queue, which it prints and exports. It hands the
// outline the saved and deleted accounts, and closes when its root account is
// deleted. The chart-of-accounts, account, report and ledger windows are
// browser windows; what each adds comes through the outline's Owner
// operations and the virtual operations here.
//
// Outlets: acctOutlineView (identifiers are account-row keys), searchField,
// btnExpandAll (checkable), noOfRowsText, message, progress and the export
// accessory exportParamView, exportFormat, exportFieldNames, exportTotals.
class AcctOverviewController : public platform::WindowController, public AccountOutline::Owner {
    Q_OBJECT

public:
    explicit AcctOverviewController(const QString& windowNibName, QObject* parent = nullptr);
    ~AcctOverviewController() override;

    AccountOutline* outline() const { return outline_.get(); }

    // The outline's state, as the window's.
    Record rootObject() const { return outline_->rootObject(); }
    void setRootObject(const Record& root) { outline_->setRootObject(root); }
    Array subObjects() const { return outline_->subObjects(); }
    QString costCentre1() const { return outline_->costCentre1(); }
    void setCostCentre1(const QString& code) { outline_->setCostCentre1(code); }
    QString periodFrom() const { return outline_->periodFrom(); }
    QString periodTo() const { return outline_->periodTo(); }
    void setPeriod(const QString& from, const QString& to) { outline_->setPeriod(from, to); }
    bool showEquityTransfers() const { return outline_->showEquityTransfers(); }
    void setShowEquityTransfers(bool show) { outline_->setShowEquityTransfers(show); }
    bool isTreeMode() const { return outline_->isTreeMode(); }
    // Searches the text in the scope on the window's queue, or at once for
    // a window set so.
    void doSearch(const QString& text, const QString& scope) { outline_->doSearch(text, scope); }
    // The acctKey of the selected row; empty without a selection.
    QString markCurrentRecordInTable() const { return outline_->markCurrentRecordInTable(); }
    // Selects and shows the row with the key (the empty key: nothing).
    void selectCurrentRecordInTable(const QString& acctKey) { outline_->selectCurrentRecordInTable(acctKey); }
    int pendingSearches() const { return outline_->pendingSearches(); }
    PrintHandler* printHandler() const { return printHandler_.get(); }
    ExportOutlineView* exportView() const { return exportView_.get(); }
    platform::SavePanel* savePanel() const { return savePanel_; }

    platform::OutlineView* acctOutlineView = nullptr;
    platform::SearchField* searchField = nullptr;
    QAbstractButton* btnExpandAll = nullptr;
    QLabel* noOfRowsText = nullptr;
    QLabel* message = nullptr;
    QProgressBar* progress = nullptr;
    QWidget* exportParamView = nullptr;
    QComboBox* exportFormat = nullptr;
    QCheckBox* exportFieldNames = nullptr;
    QCheckBox* exportTotals = nullptr;

    // "AccountSaved": the outline's live update.
    virtual void handleSaveAccountNotification(const platform::Notification& notification);
    // Hands the export to the export service once the panel closed with OK.
    virtual void savePanelDidEnd(int returnCode);

public slots:
    // The search field's action: its text in the scope of its placeholder.
    void search();
    void expandOrCollapseAllLevels();
    virtual void printList();
    virtual void exportList();
    virtual void selectExportFormat();
    void closeWindow() override;

protected:
    // Resolves the outlets and hands outlineViews() to the outline.
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;

    // Prints the outline under the window title with a new print handler,
    // kept until the next print.
    void printOutline(const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns,
                      bool columnLabelFlag, const ColumnTexts& columnLabels,
                      platform::PrintInfo::Orientation orientation);
    // Exports the outline under the window title, with totals when given.
    void exportOutline(int returnCode, const ColumnTexts& totalLabel,
                       const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                       const ColumnTexts& columnLabels);
    // The widgets the outline works with: those resolved.
    virtual AccountOutline::Views outlineViews() const;

private:
    QStringList allowedFileTypes() const;

    std::unique_ptr<AccountOutline> outline_;
    std::unique_ptr<PrintHandler> printHandler_;
    std::unique_ptr<ExportOutlineView> exportView_;
    platform::SavePanel* savePanel_ = nullptr;
};
