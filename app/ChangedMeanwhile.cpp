/*
 * Checks whether a stored row still holds what a window read, and asks the user what to do when it
 * does not. rowIsAsRead() reads the row again by its key, locking it with FOR UPDATE except on
 * SQLite, and compares only the named columns. ask() shows a three-button sheet and routes Keep
 * Mine through a second sheet before the callback gets KeepMine.
 */
#include "app/ChangedMeanwhile.h"

#include "datakit/DriverNames.h"
#include "datakit/RVDataModeller.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// Only the second button (Save Mine) yields KeepMine; Cancel or any other answer yields Cancel.
void confirmKeepMine(QWidget* window, const std::function<void(ChangedMeanwhile::Choice)>& chosen)
{
    platform::Alert alert;
    alert.setMessageText(L("Save your version over the other change?"));
    alert.setInformativeText(L("What the other change wrote will be lost."));
    alert.addButtonWithTitle(L("Cancel"));
    alert.addButtonWithTitle(L("Save Mine"));
    alert.beginSheetModalForWindow(window, [chosen](int answer) {
        chosen(answer == platform::Alert::SecondButton ? ChangedMeanwhile::Choice::KeepMine
                                                       : ChangedMeanwhile::Choice::Cancel);
    });
}

} // namespace

// 1. The stored row, locked on the servers until the transaction ends.
// 2. No row read: the row must still be missing.
// 3. Otherwise it must be there, each column as read.
std::optional<bool> ChangedMeanwhile::rowIsAsRead(RVDataModeller& modeller, const QString& table,
                                                  const QString& keyColumn, const Value& key,
                                                  const std::optional<Record>& read,
                                                  const QStringList& columns, QString* error)
{
    QString sql =
        platform::format("SELECT * FROM `%@` WHERE `%@` = %@", {table, keyColumn, modeller.quoted(key)});
    if (modeller.databaseType() != DriverNames::sqlite)
        sql += QStringLiteral(" FOR UPDATE");
    // No rows array means the lookup failed; the result is then none, with *error left as lookup
    // set it.
    const std::optional<Array> rows = modeller.lookup(sql, error);
    if (!rows)
        return std::nullopt;
    if (!read)
        return rows->isEmpty();
    if (rows->isEmpty())
        return false;
    // Only the first stored row is compared, and columns outside `columns` are ignored: a stored
    // name "B" against a read name "A" gives false.
    const Record stored = rows->recordAt(0);
    for (const QString& column : columns) {
        if (!(stored.objectForKey(column) == read->objectForKey(column)))
            return false;
    }
    return true;
}

void ChangedMeanwhile::ask(QWidget* window, const QString& message, std::function<void(Choice)> chosen)
{
    platform::Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(
        L("Nothing has been saved. Reload shows what the book holds now; Keep Mine saves "
          "your version over the other change."));
    alert.addButtonWithTitle(L("Reload"));
    alert.addButtonWithTitle(L("Keep Mine"));
    alert.addButtonWithTitle(L("Cancel"));
    // If the window is destroyed before the answer, Keep Mine falls through to Cancel instead of
    // opening the second sheet on a dead window.
    const QPointer<QWidget> on(window);
    alert.beginSheetModalForWindow(window, [on, chosen](int answer) {
        if (answer == platform::Alert::FirstButton)
            chosen(Choice::Reload);
        else if (answer == platform::Alert::SecondButton && on)
            confirmKeepMine(on, chosen);
        else
            chosen(Choice::Cancel);
    });
}
