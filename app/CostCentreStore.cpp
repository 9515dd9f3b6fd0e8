/*
 * Holds the cost-centre writes of the open book. Each public write fetches the book's data
 * modeller and fails with the unreachable text when there is none. It then runs storeChange inside
 * a transaction, and announce runs only once that has succeeded. storeChange does the DELETE, the
 * INSERT and the code carry-over, joining the caller's transaction. The deletion guard and the
 * code check are static, so they can also be read on their own.
 */
#include "app/CostCentreStore.h"

#include "accounts/UserCode.h"
#include "book/AccountNotifications.h"
#include "book/CostCentreKeys.h"
#include "book/OpenBook.h"
#include "datakit/RVDataModeller.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"

#include <QVariantMap>

namespace {

// Quotes the text as an SQL literal for the modeller's database type, so a code can be placed
// straight into a statement.
QString literal(const QString& text, const RVDataModeller& modeller)
{
    return RVDataModeller::quotedStringForObject(text, modeller.databaseType());
}

// Gives -1 when the lookup failed, which lets callers tell a failed read apart from a table with
// no matching rows.
qint64 countOf(RVDataModeller& modeller, const QString& sql, QString* error)
{
    const std::optional<Array> rows = modeller.lookup(sql, error);
    return rows ? rows->count() : -1;
}

} // namespace

CostCentreStore::CostCentreStore(const Array& schema) : schema_(schema) {}

bool CostCentreStore::saveRowData(const std::optional<Record>& newRow, const std::optional<Record>& oldRow,
                                  QString* error)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        // Of the public writes, only this one accepts a null error pointer.
        if (error)
            *error = OpenBook::unreachableText();
        return false;
    }
    if (!storeChange(*modeller, newRow, oldRow, error))
        return false;
    announce(newRow, oldRow);
    return true;
}

ChangedMeanwhile::Outcome CostCentreStore::saveRowAsRead(const Record& newRow, const Record& oldRow,
                                                         QString* error)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        *error = OpenBook::unreachableText();
        return ChangedMeanwhile::Outcome::Failed;
    }
    // Set inside the transaction and read after it has rolled back, so a stale row can be reported
    // apart from a plain failure.
    bool changedMeanwhile = false;
    const bool saved = modeller->runTransaction(
        [&](QString* problem) {
            const std::optional<bool> asRead = ChangedMeanwhile::rowIsAsRead(
                *modeller, CostCentreKeys::costCentresTable, CostCentreKeys::code,
                oldRow.objectForKey(CostCentreKeys::code), oldRow, oldRow.allKeys(), problem);
            // When the check could not run at all, changedMeanwhile stays false, so the outcome is
            // Failed rather than ChangedMeanwhile.
            if (!asRead)
                return false;
            changedMeanwhile = !*asRead;
            // If the row differs from what the window read, the lambda returns false before any
            // write. For example, another user renamed the row: asRead is false, nothing is
            // stored, and the result is ChangedMeanwhile.
            return !changedMeanwhile && storeChange(*modeller, newRow, oldRow, problem);
        },
        error);
    if (!saved)
        return changedMeanwhile ? ChangedMeanwhile::Outcome::ChangedMeanwhile
                                : ChangedMeanwhile::Outcome::Failed;
    announce(newRow, oldRow);
    return ChangedMeanwhile::Outcome::Saved;
}

bool CostCentreStore::deleteRow(const Record& row, bool onlyRow, QString* error)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        *error = OpenBook::unreachableText();
        return false;
    }
    const bool deleted = modeller->runTransaction(
        [&](QString* problem) {
            *problem = validateDelete(*modeller, row.objectForKey(CostCentreKeys::code).toString(), onlyRow);
            return problem->isEmpty() && storeChange(*modeller, std::nullopt, row, problem);
        },
        error);
    if (deleted)
        announce(std::nullopt, row);
    return deleted;
}

// 1. One transaction on the connection (joining one the caller has open).
// 2. The old row's DELETE by its key.
// 3. The new row's INSERT.
// 4. With both, the old code carried to the new one in the level-1 cost
//    centres of vouchers, voucher lines and monthly figures.
bool CostCentreStore::storeChange(RVDataModeller& modeller, const std::optional<Record>& newRow,
                                  const std::optional<Record>& oldRow, QString* error) const
{
    const QString type = modeller.databaseType();
    return modeller.runTransaction(
        [&](QString* problem) {
            // The WHERE clause is built from the old row's values through the schema, so only the
            // row as it was stored is removed.
            if (oldRow &&
                !modeller.execute(platform::format("DELETE FROM `%@` WHERE %@",
                                                   {CostCentreKeys::costCentresTable, RVDataModeller::deriveWhereClauseFromDictionary(
                                                               *oldRow, schema_, type)}),
                                  problem))
                return false;
            if (newRow &&
                !modeller.execute(platform::format("INSERT INTO `%@` %@ ",
                                                   {CostCentreKeys::costCentresTable, RVDataModeller::deriveInsertClauseFromDictionary(
                                                               *newRow, schema_, type)}),
                                  problem))
                return false;
            // The carry-over runs only when a row is replaced. An insert alone (no oldRow) or a
            // delete alone (no newRow) ends here with true.
            return !newRow || !oldRow || carryCode(modeller, *oldRow, *newRow, problem);
        },
        error);
}

// One statement at a time, each made whole: a code may hold a line feed, so
// a text of several statements is never split at one.
bool CostCentreStore::carryCode(RVDataModeller& modeller, const Record& oldRow, const Record& newRow,
                                QString* error)
{
    // Each code is quoted once. The arguments {to, from} fill the SET placeholder first and the
    // WHERE placeholder second.
    const QString from = literal(oldRow.objectForKey(CostCentreKeys::code).toString(), modeller);
    const QString to = literal(newRow.objectForKey(CostCentreKeys::code).toString(), modeller);
    const char* const carried[] = {
        "UPDATE act_vouchers SET `vouCostCentre1` = %@ WHERE `vouCostCentre1` = %@",
        "UPDATE act_v_details SET `vouCostCentre1` = %@ WHERE `vouCostCentre1` = %@",
        "UPDATE act_consacct SET `consCostCentre1` = %@ WHERE `consCostCentre1` = %@",
    };
    // The first failing statement stops the loop. The enclosing transaction then rolls back any
    // UPDATEs that had already run.
    for (const char* statement : carried) {
        if (!modeller.execute(platform::format(statement, {to, from}), error))
            return false;
    }
    return true;
}

// "CostCentreSaved" with the objects present, after the change is committed.
void CostCentreStore::announce(const std::optional<Record>& newRow, const std::optional<Record>& oldRow)
{
    QVariantMap objects;
    // Only the rows present are put in, so a delete posts no newObject and an insert posts no
    // oldObject.
    if (oldRow)
        objects.insert(AccountNotifications::oldObject, QVariant::fromValue(oldRow->clone()));
    if (newRow)
        objects.insert(AccountNotifications::newObject, QVariant::fromValue(newRow->clone()));
    platform::NotificationCenter::defaultCenter().post(AccountNotifications::costCentreSaved, objects);
}

QString CostCentreStore::validateDelete(RVDataModeller& modeller, const QString& code, bool onlyRow)
{
    const QString quotedCode = literal(code, modeller);
    QString error;
    const qint64 vouchers = countOf(
        modeller,
        platform::format("SELECT `vouKey` FROM act_vouchers WHERE `vouCostCentre1` = %@", {quotedCode}),
        &error);
    // Voucher lines are counted only when no voucher uses the code. With 3 vouchers, lines is 0
    // and the voucher refusal is returned.
    const qint64 lines =
        vouchers == 0
            ? countOf(modeller,
                      platform::format("SELECT `vouKey` FROM act_v_details WHERE `vouCostCentre1` = %@",
                                       {quotedCode}),
                      &error)
            : 0;
    // If either lookup fails, the read error is returned in place of a refusal. When the voucher
    // query fails (-1), lines is 0 and this branch is taken.
    if (vouchers < 0 || lines < 0)
        return error;
    if (vouchers > 0)
        return L("Code is used by vouchers. Unable to delete.");
    if (lines > 0)
        return L("Code is used by voucher details. Unable to delete.");
    // This is checked last, so a code that is still in use is refused for that reason even when it
    // is the only row.
    if (onlyRow)
        return L("This is the only record. Unable to delete.");
    return QString();
}

std::optional<bool> CostCentreStore::codeTaken(const QString& code, const QString& ownCode, QString* error)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        *error = OpenBook::unreachableText();
        return std::nullopt;
    }
    // The row's own code is left out of the query, so saving an edit that keeps the same code does
    // not count as taken.
    return UserCode::isAmong(code, *modeller,
                             platform::format("SELECT `code` FROM act_costcentre WHERE `code` <> %@",
                                              {literal(ownCode, *modeller)}),
                             error);
}
