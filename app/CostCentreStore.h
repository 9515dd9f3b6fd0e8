#pragma once

#include "app/ChangedMeanwhile.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>

#include <optional>

class RVDataModeller;

// The writes of the cost centres of the book (act_costcentre) and their
// guards, on a connection of the open book. A change is one transaction: a
// changed row is deleted by its old values and inserted again, and a changed
// code is carried into the level-1 cost centre of vouchers, voucher lines
// and monthly figures. "CostCentreSaved" (AccountNotifications) follows the
// commit with the rows present as "oldObject" and "newObject"; a failure
// writes and posts nothing.
//
// Main thread only: the notification is delivered before a write returns.
class CostCentreStore {
public:
    // `schema`: the table's column descriptions, which build the clauses.
    explicit CostCentreStore(const Array& schema);

    // Stores a change: the old row's DELETE, the new row's INSERT and, with
    // both, the code carried over. False with *error when it failed.
    bool saveRowData(const std::optional<Record>& newRow, const std::optional<Record>& oldRow,
                     QString* error);
    // The same for an edit of the stored row `oldRow` (as the window read
    // it), checked in the same transaction: when the book's row of that code
    // no longer holds what `oldRow` holds, nothing is written
    // (ChangedMeanwhile).
    ChangedMeanwhile::Outcome saveRowAsRead(const Record& newRow, const Record& oldRow, QString* error);
    // Deletes the row after its guards (validateDelete), in one transaction.
    // False with the refusal or the failure in *error.
    bool deleteRow(const Record& row, bool onlyRow, QString* error);

    // Why the cost centre may not be deleted ("" when it may): vouchers,
    // then voucher lines naming its code as their level-1 cost centre, then
    // being the only row (`onlyRow`). Read on `modeller`.
    static QString validateDelete(RVDataModeller& modeller, const QString& code, bool onlyRow);
    // Whether a cost centre other than the one coded `ownCode` has the code,
    // case and blanks around it aside; none with *error when the book could
    // not be read.
    static std::optional<bool> codeTaken(const QString& code, const QString& ownCode, QString* error);

private:
    // The statements of a change in one transaction on `modeller` (joining
    // one that is open there).
    bool storeChange(RVDataModeller& modeller, const std::optional<Record>& newRow,
                     const std::optional<Record>& oldRow, QString* error) const;
    // The old row's code replaced by the new one's in the level-1 cost
    // centres of vouchers, voucher lines and monthly figures.
    static bool carryCode(RVDataModeller& modeller, const Record& oldRow, const Record& newRow,
                          QString* error);
    static void announce(const std::optional<Record>& newRow, const std::optional<Record>& oldRow);

    Array schema_;
};
