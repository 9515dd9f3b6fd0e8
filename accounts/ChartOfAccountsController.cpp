/*
 * Runs the chart-of-accounts window: it keeps the buttons in step with the outline view's
 * selection and forwards the create, clone, modify and delete actions to a detail controller it
 * builds. A double-click opens the selected account's window. In tree mode, a drag started with
 * Control held can move an account under another account after the user confirms. The viewport
 * event filter records the modifiers of each press in pressModifiers_, and writeItems reads them.
 * validateDrop keeps a loaded chart in dragChart_ across calls, and acceptDrop clears it.
 */
#include "accounts/ChartOfAccountsController.h"

#include "accounts/AccountRecordController.h"
#include "accounts/AccountStore.h"
#include "accounts/AccountTree.h"
#include "book/AccountKeys.h"
#include "book/OpenBook.h"
#include "platform/core/Format.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutlineView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QVariantMap>

using namespace AccountKeys;
using platform::OutlineView;

// The detail controller is built once here, and the four maintenance actions below forward to it.
ChartOfAccountsController::ChartOfAccountsController(const QString& windowNibName, QObject* parent)
    : AcctOverviewController(windowNibName, parent), acctDetailController_(new AcctDetailController(this, this))
{
}

ChartOfAccountsController::~ChartOfAccountsController() = default;

void ChartOfAccountsController::awakeFromNib()
{
    // The base setup runs first. The outlet checks below allow any of the views to be absent.
    AcctOverviewController::awakeFromNib();
    btnNew = outlet<QAbstractButton>(QStringLiteral("btnNew"));
    btnClone = outlet<QAbstractButton>(QStringLiteral("btnClone"));
    btnModify = outlet<QAbstractButton>(QStringLiteral("btnModify"));
    btnDelete = outlet<QAbstractButton>(QStringLiteral("btnDelete"));
    if (acctOutlineView) {
        acctOutlineView->registerForDraggedTypes({accountDragType});
        // Mouse presses arrive at the viewport, so the filter is installed there to capture their
        // modifiers.
        acctOutlineView->viewport()->installEventFilter(this);
    }
    // Sets the button states for the current selection, or for none.
    setButtonStatus();
}

bool ChartOfAccountsController::eventFilter(QObject* watched, QEvent* event)
{
    // The modifiers of every press are recorded, and false is returned so the view still handles
    // the press itself.
    if (acctOutlineView && watched == acctOutlineView->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            pressModifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
        return false;
    }
    return AcctOverviewController::eventFilter(watched, event);
}

// --- Host of account maintenance ------------------------------------------------

std::optional<Record> ChartOfAccountsController::selectedAccount()
{
    if (!acctOutlineView)
        return std::nullopt;
    // A negative row means nothing is selected.
    const int row = acctOutlineView->selectedRow();
    return row < 0 ? std::nullopt : acctOutlineView->itemAtRow(row);
}

void ChartOfAccountsController::showMessage(const QString& text)
{
    if (message)
        message->setText(text);
}

void ChartOfAccountsController::createAccount()
{
    acctDetailController_->createAccount();
}

void ChartOfAccountsController::cloneAccount()
{
    acctDetailController_->cloneAccount();
}

void ChartOfAccountsController::modifyAccount(QObject* sender)
{
    acctDetailController_->modifyAccount(sender);
}

void ChartOfAccountsController::deleteAccount()
{
    acctDetailController_->deleteAccount();
}

// --- Buttons ----------------------------------------------------------------------

void ChartOfAccountsController::setButtonStatus()
{
    const std::optional<Record> selected = selectedAccount();
    if (btnClone)
        btnClone->setEnabled(selected.has_value());
    if (btnModify)
        btnModify->setEnabled(selected.has_value());
    // Delete is enabled only for a selected account whose sub-account list is empty.
    if (btnDelete)
        btnDelete->setEnabled(selected && selected->objectForKey(AccountTree::subAccountsKey).array().isEmpty());
}

void ChartOfAccountsController::outlineViewSelectionDidChange(OutlineView*)
{
    // A new selection clears any earlier message, such as a failed move.
    showMessage(QString());
    setButtonStatus();
}

void ChartOfAccountsController::handleDoubleClick()
{
    if (const std::optional<Record> selected = selectedAccount())
        AccountRecordController::showAccountWindow(selected->text(acctCode), selected->text(acctTitle));
}

// --- Drag and drop ---------------------------------------------------------------------

std::optional<Record> ChartOfAccountsController::draggedAccount(const QMimeData* pasteboard)
{
    // Data without the account drag format, or without a code, is not treated as an account.
    if (!pasteboard || !pasteboard->hasFormat(accountDragType))
        return std::nullopt;
    const QVariant archived = platform::KeyedUnarchiver::unarchiveObjectWithData(pasteboard->data(accountDragType));
    const QVariantMap columns = archived.toMap();
    if (columns.value(acctCode).toString().isEmpty())
        return std::nullopt;
    Record account;
    // Only the maintained columns are copied, each as text.
    for (const QString& column : maintainedColumns)
        account.setObject(columns.value(column).toString(), column);
    return account;
}

// Only from a press with Control held; the account's maintained columns
// travel as a keyed archive.
bool ChartOfAccountsController::writeItems(OutlineView*, const QList<Record>& items, QMimeData* pasteboard)
{
    // The drag starts only if Control was held at the last press. Only the first item is written.
    if (!(pressModifiers_ & Qt::ControlModifier) || items.isEmpty())
        return false;
    QVariantMap columns;
    for (const QString& column : maintainedColumns)
        columns.insert(column, items.first().text(column));
    pasteboard->setData(accountDragType, platform::KeyedArchiver::archivedDataWithRootObject(columns));
    return true;
}

Qt::DropAction ChartOfAccountsController::validateDrop(OutlineView*, const platform::DraggingInfo& info,
                                                       const std::optional<Record>& item, int)
{
    const std::optional<Record> dragged = draggedAccount(info.pasteboard);
    // The drop is refused outside tree mode, for drags from another application, or for data that
    // cannot be read.
    if (!isTreeMode() || !info.fromThisApplication || !dragged)
        return Qt::IgnoreAction;
    // The chart is reloaded only when a different account key is dragged, so repeated validation
    // of one drag reads it once.
    if (!dragChart_ || dragChartKey_ != dragged->text(acctKey)) {
        const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
        // Without a modeller, or when the load fails, the drop is refused.
        std::optional<AccountTree> chart = modeller ? AccountTree::load(*modeller) : std::nullopt;
        if (!chart)
            return Qt::IgnoreAction;
        dragChart_ = std::make_shared<AccountTree>(std::move(*chart));
        dragChartKey_ = dragged->text(acctKey);
    }
    return AccountStore::checkDrop(*dragged, item, rootObject(), *dragChart_).allowed ? Qt::MoveAction
                                                                                      : Qt::IgnoreAction;
}

// The drop is taken at once; the move waits for the user's "Move".
bool ChartOfAccountsController::acceptDrop(OutlineView*, const platform::DraggingInfo& info,
                                           const std::optional<Record>& item, int)
{
    // The cached chart is dropped, so the next drag loads a fresh one.
    dragChart_.reset();
    const std::optional<Record> dragged = draggedAccount(info.pasteboard);
    if (!dragged)
        return false;
    // A drop on no item means the top level, passed on as nullopt.
    const std::optional<QString> targetCode =
        item ? std::optional<QString>(item->text(acctCode)) : std::nullopt;
    platform::Alert alert;
    alert.setMessageText(
        platform::format(L("Move %@ - %@"), {dragged->text(acctCode), dragged->text(acctTitle)}));
    alert.setInformativeText(
        platform::format(L("Click Move to confirm changing the parent account\nto under : %@"),
                         {item ? platform::format("%@ - %@", {item->text(acctCode), item->text(acctTitle)})
                               : L("TOP LEVEL")}));
    alert.addButtonWithTitle(L("Move"));
    alert.addButtonWithTitle(L("Cancel"));
    const QString draggedCode = dragged->text(acctCode);
    // The code and target are captured by value, because the callback runs after this method has
    // returned.
    alert.beginSheetModalForWindow(window(), [this, draggedCode, targetCode](int answer) {
        // Any answer other than the first button, "Move", leaves the chart as it is.
        if (answer != platform::Alert::FirstButton)
            return;
        AccountStore store;
        QString error;
        const AccountStore::Code code = store.moveAccount(draggedCode, targetCode, rootObject(), &error);
        // A saved move needs no message. Any other outcome beeps: a failure shows the store's
        // error text, and other codes show the store's own message.
        if (code == AccountStore::saved)
            return;
        platform::beep();
        showMessage(code == AccountStore::failed
                        ? platform::format(L("The account could not be moved: %@"), {error})
                        : store.messageForCode(code));
    });
    // True is returned as soon as the sheet is shown, before the user has answered.
    return true;
}
