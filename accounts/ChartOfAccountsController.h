#pragma once

#include "accounts/AcctDetailController.h"
#include "accounts/AcctDetailHost.h"
#include "accounts/AcctOverviewController.h"

#include <QSet>
#include <QString>

#include <optional>

class AccountTree;
class QAbstractButton;

// The chart-of-accounts window: the account browser over the whole chart with
// the account actions (New, Clone, Modify, Delete on its account sheet) and
// re-parenting by drag and drop: holding Control, the user drags an account
// onto a header or onto the top level and confirms "Move"; the account then
// takes its new parent's group and side, and so does everything below it.
//
// The account record window derives from it with an account as root; there a
// drop on the top level is a drop onto that account.
class ChartOfAccountsController : public AcctOverviewController, public AcctDetailHost {
    Q_OBJECT

public:
    // The MIME type of a dragged account: one account row as a keyed archive.
    static inline const QString accountDragType = QStringLiteral("application/x-quor-account");

    explicit ChartOfAccountsController(const QString& windowNibName = QStringLiteral("ChartOfAccounts"),
                                       QObject* parent = nullptr);
    ~ChartOfAccountsController() override;

    AcctDetailController* acctDetailController() const { return acctDetailController_; }

    QAbstractButton* btnNew = nullptr;
    QAbstractButton* btnClone = nullptr;
    QAbstractButton* btnModify = nullptr;
    QAbstractButton* btnDelete = nullptr;

    // --- Host of account maintenance ------------------------------------------
    QWidget* hostWindow() override { return window(); }
    Record hostRootObject() override { return rootObject(); }
    std::optional<Record> selectedAccount() override;
    void showMessage(const QString& text) override;

    // Clone and Modify need a selected row, Delete one without sub-accounts.
    virtual void setButtonStatus();
    // A search result replaces the rows and perhaps the selection.
    void outlineDidShowRows() override { setButtonStatus(); }
    void outlineViewSelectionDidChange(platform::OutlineView* outlineView) override;
    // Opens the selected account's window, or brings it forward.
    void handleDoubleClick() override;

    // --- Drag and drop -----------------------------------------------------------
    // A drop is checked by AccountStore::checkDrop against a chart read when
    // the drag first comes over the window; the move (AccountStore::
    // moveAccount) checks it again against the book as it is then.
    bool writeItems(platform::OutlineView* outlineView, const QList<Record>& items, QMimeData* pasteboard) override;
    Qt::DropAction validateDrop(platform::OutlineView* outlineView, const platform::DraggingInfo& info,
                                const std::optional<Record>& item, int childIndex) override;
    bool acceptDrop(platform::OutlineView* outlineView, const platform::DraggingInfo& info,
                    const std::optional<Record>& item, int childIndex) override;
    // The account a drag carries; none for data of another kind.
    static std::optional<Record> draggedAccount(const QMimeData* pasteboard);

public slots:
    void createAccount();
    void cloneAccount();
    void modifyAccount(QObject* sender = nullptr);
    void deleteAccount();

protected:
    void awakeFromNib() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AcctDetailController* acctDetailController_;
    // The keyboard modifiers of the last press on the outline: a drag starts
    // only from a press with Control held.
    Qt::KeyboardModifiers pressModifiers_;
    // The chart read when the current drag first came over the window, for
    // the checks while it moves; the move itself reads the book again.
    std::shared_ptr<AccountTree> dragChart_;
    QString dragChartKey_;
};
