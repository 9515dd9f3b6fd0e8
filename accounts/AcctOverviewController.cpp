/*
 * Runs the account browser window by handing most of its work to its AccountOutline. awakeFromNib
 * resolves the outlets, gives the outline the resolved widgets and subscribes to the account-saved
 * and account-deleted notifications; windowDidLoad then sets up the outline's menus and starts the
 * first search. Printing and exporting each build a fresh handler and keep it in a member. Export
 * goes through a save panel whose completion calls savePanelDidEnd, which reaches exportOutline
 * with no totals. Both closing the window and destroying the controller remove the observers and
 * stop the outline's searches.
 */
#include "accounts/AcctOverviewController.h"

#include "book/AccountNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SearchField.h"
#include "printing/ExportOutlineView.h"
#include "printing/PrintHandler.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

using namespace platform;

AcctOverviewController::AcctOverviewController(const QString& windowNibName, QObject* parent)
    : WindowController(windowNibName, parent), outline_(std::make_unique<AccountOutline>(*this))
{
}

AcctOverviewController::~AcctOverviewController()
{
    // Repeats what windowWillClose does, for a controller destroyed without its window closing
    // first; the observers go before the searches stop.
    NotificationCenter::defaultCenter().removeObserver(this);
    outline_->stopSearching();
}

void AcctOverviewController::awakeFromNib()
{
    // Each outlet is looked up by name and stays null when the window file lacks it, which is why
    // message and the export widgets are tested before use below.
    acctOutlineView = outlet<OutlineView>(QStringLiteral("acctOutlineView"));
    searchField = outlet<SearchField>(QStringLiteral("searchField"));
    btnExpandAll = outlet<QAbstractButton>(QStringLiteral("btnExpandAll"));
    noOfRowsText = outlet<QLabel>(QStringLiteral("noOfRowsText"));
    message = outlet<QLabel>(QStringLiteral("message"));
    progress = outlet<QProgressBar>(QStringLiteral("progress"));
    exportParamView = outlet<QWidget>(QStringLiteral("exportParamView"));
    exportFormat = outlet<QComboBox>(QStringLiteral("exportFormat"));
    exportFieldNames = outlet<QCheckBox>(QStringLiteral("exportFieldNames"));
    exportTotals = outlet<QCheckBox>(QStringLiteral("exportTotals"));
    // The outline gets its widgets before the observers below can hand it notifications.
    outline_->attach(outlineViews());
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The saved-account case goes through the virtual handleSaveAccountNotification so that
    // browser subclasses can add to it; the deleted-account case goes straight to the outline.
    center.addObserver(this, AccountNotifications::accountSaved, [this](const Notification& notification) {
        handleSaveAccountNotification(notification);
    });
    center.addObserver(this, AccountNotifications::accountDeletedCloseAccountWindow,
                       [this](const Notification& notification) {
                           outline_->handleDeleteAccountNotification(notification);
                       });
}

AccountOutline::Views AcctOverviewController::outlineViews() const
{
    // Outlets that failed to resolve go into the Views as null.
    return {acctOutlineView, searchField, btnExpandAll, noOfRowsText, message, progress};
}

void AcctOverviewController::windowDidLoad()
{
    if (message)
        message->clear();
    outline_->setupSearchMenu();
    outline_->setupCornerViewMenu();
    // The first search runs once the search and corner menus are set up.
    search();
}

void AcctOverviewController::windowWillClose()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    outline_->stopSearching();
}

void AcctOverviewController::closeWindow()
{
    close();
}

void AcctOverviewController::handleSaveAccountNotification(const Notification& notification)
{
    outline_->handleSaveAccountNotification(notification);
}

void AcctOverviewController::search()
{
    outline_->search();
}

void AcctOverviewController::expandOrCollapseAllLevels()
{
    outline_->expandOrCollapseAllLevels();
}

// --- Print and export ------------------------------------------------------------

void AcctOverviewController::printList()
{
    // A plain list: no total label, no total columns, no column labels, portrait.
    printOutline(ColumnTexts(), std::nullopt, false, ColumnTexts(), PrintInfo::Portrait);
}

void AcctOverviewController::printOutline(const ColumnTexts& totalLabel,
                                          const std::optional<ColumnTexts>& totalColumns,
                                          bool columnLabelFlag, const ColumnTexts& columnLabels,
                                          PrintInfo::Orientation orientation)
{
    // Replacing the unique_ptr destroys the previous print's handler.
    printHandler_ = std::make_unique<PrintHandler>();
    printHandler_->initOutlineViewForWindow(window(), {title()}, acctOutlineView, totalLabel, totalColumns,
                                            columnLabelFlag, columnLabels, orientation);
}

QStringList AcctOverviewController::allowedFileTypes() const
{
    // Without a format menu the empty format is asked for.
    return ExportTableView::allowedFileTypesForFormat(exportFormat ? exportFormat->currentText() : QString());
}

void AcctOverviewController::exportList()
{
    exportView_ = std::make_unique<ExportOutlineView>();
    // The previous export's panel is deleted before a new one is made; on the first export the
    // pointer is null and the delete does nothing.
    delete savePanel_;
    savePanel_ = ExportTableView::exportPanel(this, exportParamView, title(),
                                              exportFormat ? exportFormat->currentText() : QString());
    // The panel's completion reaches savePanelDidEnd with the button's return code.
    savePanel_->beginSheetModalForWindow(window(), [this](int returnCode) { savePanelDidEnd(returnCode); });
}

void AcctOverviewController::selectExportFormat()
{
    // Only a panel that is up is updated; changing the format before any export has nothing to
    // update.
    if (savePanel_)
        savePanel_->setAllowedFileTypes(allowedFileTypes());
}

void AcctOverviewController::savePanelDidEnd(int returnCode)
{
    // Exports without totals or column labels, matching what printList prints.
    exportOutline(returnCode, ColumnTexts(), std::nullopt, false, ColumnTexts());
}

void AcctOverviewController::exportOutline(int returnCode, const ColumnTexts& totalLabel,
                                           const std::optional<ColumnTexts>& totalColumns,
                                           bool columnLabelFlag, const ColumnTexts& columnLabels)
{
    // A cancelled panel, or a call before exportList prepared a view and a panel, exports nothing.
    if (returnCode != SavePanel::OK || !exportView_ || !savePanel_)
        return;
    // Field names go into the export only when the checkbox exists and is checked.
    exportView_->initWithTitles({title()}, window(), acctOutlineView,
                                exportFieldNames && exportFieldNames->isChecked(), totalLabel, totalColumns,
                                columnLabelFlag, columnLabels);
    exportView_->doExport(
        *savePanel_, returnCode,
        ExportTableView::contextInfoForFormat(exportFormat ? exportFormat->currentText() : QString()));
}
