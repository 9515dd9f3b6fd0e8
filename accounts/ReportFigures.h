#pragma once

#include "accounts/AccountOutline.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "platform/core/Notification.h"

#include <QList>
#include <QString>

#include <memory>

// The figures of a report's account outline (trial balance, balance sheet,
// profit-and-loss statement, ledger): every search and every live update of
// the outline gives its rows the balances of the outline's period, level-1
// cost centre and equity-transfer flag (the balances engine, all rows of a
// search in one grouped pass), shown in the base currency. The window that
// holds it hands it the saved voucher lines, which recompute the rows that
// hold their accounts, and the saved cost centres, whose rename follows into
// the outline and its rows. Everything here runs on the main thread; the
// engine runs as the outline's reader on the thread of each search.
class ReportFigures {
public:
    // Makes the balances engine the outline's reader.
    explicit ReportFigures(AccountOutline& outline);

    // The company's base currency, taken when the window loads.
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter() const { return baseCurrencyFormatter_; }
    // Takes the company's base currency and shows the outline's amount
    // columns in it.
    void formatAmounts();
    // The shown text of an amount in the base currency; nothing while the
    // outline's rows could not be read, so that no total of rows not read
    // reads as zero.
    QString formattedAmount(const Decimal& amount) const;

    // Lines saved in a month up to the period's last (earlier months change
    // the opening balances) recompute every shown row that is or holds one
    // of their accounts; in tree mode the first such row per account. The
    // rows recomputed and shown again; none when nothing was recomputed or
    // the book could not be read.
    QList<Record> handleVoucherDetailSavedNotification(const platform::Notification& notification);

    // What a saved cost centre did to the outline.
    enum class CostCentreChange {
        none,         // another cost centre, or the shown one unchanged
        renamed,      // the shown one has a new code, taken by the outline and its rows
        deletedShown, // the shown one was deleted: the window closes
    };
    // "CostCentreSaved": a rename of the shown cost centre is carried into
    // the outline and its rows (the figures stay: they are the same lines).
    CostCentreChange handleCostCentreSavedNotification(const platform::Notification& notification);
    // The old and new code of a "CostCentreSaved" (empty for none).
    static std::pair<QString, QString> costCentreCodes(const platform::Notification& notification);
    // Renames acctCostCentre1 in the row and its sub-tree when the row holds
    // the old code.
    static void replaceCostCentre(const QString& oldCode, const QString& newCode, Record account);

    // Opens the ledger of the outline's selected account for its period,
    // cost centre and flag, or brings the open one forward.
    void openLedgerOfSelectedRow() const;

private:
    AccountOutline& outline_;
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter_;
};
