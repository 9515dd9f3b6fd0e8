#pragma once

#include "datakit/IncompleteBookFile.h"
#include "datakit/RVDataModeller.h"
#include "platform/core/ProgressReport.h"

#include <QDate>
#include <QString>

// The book itself, apart from the settings that point at it: the default book
// made from the template, the move of its sample vouchers into the current
// month, and the schema version with its upgrade.
//
// The template ":/Zirado.sqlite" is an SQLite book with sample data for a new
// user, embedded in journal mode DELETE. The schema version is
// db_settings.dbVersion (one row); a book without that table or row has the
// version "0".
//
// Main thread only, except the upgrade: it runs on its caller's thread (the
// background thread of a progress window, which the application waits for)
// with a modeller that no one else uses meanwhile.
class ZiradoBook {
public:
    // The file name of the default SQLite book in the Documents folder.
    static inline const QString defaultBookName = QStringLiteral("Zirado.sqlite");
    static inline const QString templateResource = QStringLiteral(":/Zirado.sqlite");

    // The schema version this build expects.
    static QString expectedVersion();

    // --- The default book ----------------------------------------------------
    // Makes the book at `path` from the template, with every voucher moved
    // into the month of `today`. The folder is created when missing; the
    // book is writable. All or nothing: the copy is made and moved in an
    // IncompleteBookFile beside `path`, and only a complete book takes the
    // name `path`, over a file there only when `existing` is Replaced. No
    // other file is touched. False with *error (when given) saying why.
    static bool createFromTemplate(const QString& path, const QDate& today,
                                   IncompleteBookFile::Existing existing, QString* error = nullptr);

    // Moves the vouchers of the SQLite book at `path` into the year and month
    // of `today`, keeping each voucher's day of the month (the last day of the
    // month for a day it lacks): reference numbers, dates, years and months,
    // the creation and update stamps (that day at 00:00:00), the dates of the
    // payment links of "PA" vouchers and the invoice numbers of the debit and
    // credit notes; the company's financial year then starts in that month.
    // One transaction. False with *error when there is no book at `path` or
    // a statement failed (the book is then unchanged).
    static bool updateTransactionDatesAtPath(const QString& path, const QDate& today,
                                             QString* error = nullptr);

    // --- Version and upgrade ---------------------------------------------------
    // What the version test found in a book.
    struct Check {
        enum class Status {
            Current,    // the expected version
            Older,      // another version, not newer: offered the upgrade
            Newer,      // written by a newer version of the application
            NotABook,   // not a book, or damaged
            Unreadable, // cannot be read
            Unwritable, // the file, or its folder, may not be written
        };
        Status status;
        // The book's version (Current, Older, Newer).
        QString version;
        // Why it is not a book or cannot be read, in the back end's words
        // ("file is not a database", "attempt to write a readonly database"),
        // or why it cannot be written, in the system's ("The file cannot be
        // written: permission denied.").
        QString reason;
    };
    // The first line of what the user is told about a book that is not
    // opened (any status but Current and Older), naming it `name`.
    static QString refusalMessage(const Check& check, const QString& name);
    // The version test of an open book: its tables, then its version. Reads
    // only. A book lacks none of the tables act_company and act_vouchers; a
    // failed read is never taken for an old version.
    static Check check(RVDataModeller& modeller);
    // The version test of the SQLite file at `path`, made before any
    // connection that sets the journal mode (which writes into the file and
    // turns an empty file into a database): a file that is no book is told
    // apart first, and its bytes stay as they were. A file that this process
    // may not write, or that lies in a folder it may not write (SQLite keeps
    // its "-wal", "-shm" and "-journal" files beside an open book), is not
    // opened at all: every save would fail, and an upgrade too.
    static Check checkFile(const QString& path);

    // db_settings.dbVersion of the first row; "0" without the table or a row.
    static QString versionString(RVDataModeller& modeller);
    // Whether the version is the expected one, compared as text.
    static bool isLatest(RVDataModeller& modeller);

    // Upgrades a book whose version reads as the integer 0 ("0", "0.9", ...):
    // it gets the table db_settings, the company image column (bytea on
    // PostgreSQL, blob elsewhere) and the index of the detail lines' account
    // codes, as far as it lacks them; its historical opening balances become
    // closing-balance vouchers and the retained-earnings vouchers of every
    // closed or re-opened year end are made again. The expected version is
    // written last, in the same transaction as everything else.
    //
    // A failure rolls the transaction back (MySQL keeps schema changes it has
    // already made, which a later upgrade then skips) and the book keeps its
    // version, so it is offered the upgrade again. A book of any other version
    // is left as it is and counts as a failure too. False with *error saying
    // why. `progress` (when given) hears of each step as it begins:
    // upgradeSteps of them.
    static bool upgrade(RVDataModeller& modeller, QString* error = nullptr,
                        const platform::ProgressReport& progress = {});
    static constexpr int upgradeSteps = 4;
};
