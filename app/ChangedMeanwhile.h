#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class RVDataModeller;

// A record that two people may save at once (the company record, a cost
// centre, a currency format) is written only over what the saving window
// read: inside its transaction the save reads the stored row again, locked
// until the commit on the servers (on SQLite the writing transaction is
// alone already), and writes nothing when the row no longer holds what the
// window read. These rows record neither who changed them nor when, so the
// user hears that the row was changed meanwhile and chooses: Reload shows
// what the book holds now and lets the typing go; Keep Mine writes the
// window's version over the other change once confirmed a second time;
// Cancel leaves the window and the book as they were.
//
// Main thread only for ask(); rowIsAsRead() runs on the caller's connection.
class ChangedMeanwhile {
public:
    // What a save that checks the stored row came to.
    enum class Outcome { Saved, ChangedMeanwhile, Failed };
    enum class Choice { Reload, KeepMine, Cancel };

    // Whether the row of `table` whose `keyColumn` holds `key` still holds,
    // in each of `columns`, the value `read` holds; with no `read`, whether
    // no such row is stored. A row gone counts as changed. None with *error
    // when the book could not be read.
    static std::optional<bool> rowIsAsRead(RVDataModeller& modeller, const QString& table,
                                           const QString& keyColumn, const Value& key,
                                           const std::optional<Record>& read, const QStringList& columns,
                                           QString* error);

    // Asks on `window`, as a sheet, what to do about a save refused with
    // `message`; Keep Mine is asked a second time, and a refusal there is
    // Cancel.
    static void ask(QWidget* window, const QString& message, std::function<void(Choice)> chosen);
};
