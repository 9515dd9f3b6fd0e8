#pragma once

#include "book/PendingNotifications.h"
#include "datakit/Decimal.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The voucher store: numbers a voucher at its first save, writes its header
// with its posting lines into act_vouchers and act_v_details (and, for a
// voucher with a repeat rule, its series), deletes a voucher with its lines
// (and a series member's later members), and announces every change
// (VoucherNotifications.h). Every journal's editor saves and deletes
// through it; a journal differs only by its Journal hooks: its posting lines,
// its own refusal and the rows it keeps besides (payment links and notes).
//
// Rules of every write:
//   - All or nothing. A save or delete runs on a new connection in one
//     transaction (RVDataModeller::runTransaction, run again from the start
//     when the back end broke a deadlock) and reads everything it decides on
//     on that connection. The first failure is kept: the book is as it was,
//     nothing is posted, and false is returned with the reason in *error.
//   - Lock order (VoucherNumbering): the month lock first, the closed-month
//     test read under it (a voucher with a repeat rule: every month from its
//     own on), then the journal's row locks, then the running number.
//   - Every voucher belongs to a journal: one without `vouJournalType` is
//     refused.
//   - Only balanced posting lines, each on a detail account (a header
//     account only adds up the accounts below it) and each below 10^13 in
//     the base currency (as a typed amount; an exchange rate may take it
//     past), and only texts that fit their columns reach the book.
//   - The columns of the tables written are read before the transaction, so
//     no catalogue is read while the month is held.
//   - Notifications are queued in order and posted after the commit: the
//     voucher's own first ("VoucherSaved" or "VoucherDeleted"), then
//     "VoucherDetailSaved" and "PeriodSaved", then the journal's.
//   - A COMMIT that failed (a lost connection) may have committed: a new
//     connection looks whether the book holds the write, and if it does the
//     write counts as done and its notifications are posted.
//   - A new voucher whose key another process stored first is saved once
//     more under a new key; the notifications carry the key as written.
//   - A stored voucher is written only over the version it was read as: the
//     update stamp it carries (`vouIdUpdate`, `vouDateUpdate` to the second)
//     must still be the book's, read after the month lock; otherwise nothing
//     is written and the refusal names who saved it and when. Every save
//     stamps a second later than the stamp it replaces, even within the same
//     second or behind another machine's clock, so no two saves of a voucher
//     leave the same stamp.
//
// The forms taking a modeller join the transaction open on it and queue
// their notifications for the caller to post after its own commit.
class VoucherStore {
public:
    // How a save rewrites the series of a voucher with a repeat rule.
    struct Series {
        QString frequency; // "Daily", "Weekly", "Monthly", "Yearly"; "None": no occurrence is written
        int interval = 1;
        int position = 0; // 0, or -1 for the last day of the month
        // The occurrences, this voucher included, when the rule was set anew
        // (Count - 1 are written); none: as many are written as went.
        std::optional<qint64> count;
        // The series the voucher belonged to when it was read ("" none), and
        // its transaction date then: that series' members after that day go.
        QString oldRepeatKey;
        QDateTime oldTransDate;
    };

    // The hooks a journal differs by. The base is the general journal.
    class Journal {
    public:
        virtual ~Journal() = default;
        // The journal's own refusal of a save, after the month lock and
        // before anything is read or numbered; `series` is the series the
        // save rewrites, null for none (and for the occurrences it writes).
        virtual bool checkSave(const Record& voucher, const Array& details, const Series* series,
                               RVDataModeller& modeller, QString* error);
        // The lines to store for the saving copy of a header: here a copy of
        // each edited line with an account code, with the header's `vouKey`
        // and its position in the edited list as `vouSequenceNo` (gaps kept).
        virtual std::optional<Array> postingLines(const Record& savingVoucher, const Array& details,
                                                  RVDataModeller& modeller, QString* error);
        // The save of the journal's own rows around `writeVoucher`, which
        // writes the header and lines and queues their notifications: what
        // must be read or refused before anything is written goes before
        // it, the journal's rows and notifications after it.
        virtual bool saveWithOwnRows(const Record& savingVoucher, const Array& details,
                                     RVDataModeller& modeller, PendingNotifications& notifications,
                                     const std::function<bool()>& writeVoucher, QString* error);
        // The delete around `deleteVoucher`, which deletes the header and
        // lines and queues their notifications; after the month lock.
        virtual bool deleteWithOwnRows(const Record& voucher, RVDataModeller& modeller,
                                       PendingNotifications& notifications,
                                       const std::function<bool()>& deleteVoucher, QString* error);
        // Gives the new records among the lines new keys, as a save that
        // runs again under new keys needs (a payment's new note).
        virtual void renewKeys(Array& details);
    };

    explicit VoucherStore(std::shared_ptr<Journal> journal = std::make_shared<Journal>());

    // Saves the voucher with its edited lines and posts "VoucherSaved",
    // "VoucherDetailSaved" and "PeriodSaved" (and the journal's). A voucher
    // without reference number is numbered; one with the status "Created"
    // is inserted, any other updated where it changed, its lines replaced.
    // Refused: a voucher without journal type, a stored voucher whose row is
    // gone or was saved again since it was read (changedMessage), a closed
    // month, lines that do not balance or lack an account, a line on a header
    // account, a text longer than its column.
    bool saveVoucher(const Record& voucher, const Array& details, QString* error = nullptr);
    // The same, and then the series: the later members of the old series go
    // (oldest first, each with its notifications), and the occurrences follow
    // the voucher, each a new voucher on the rule's next date, numbered in
    // its own month, with the same lines.
    bool saveVoucher(const Record& voucher, const Array& details, const Series& series, QString* error);
    // Deletes the voucher with its lines and posts "VoucherDeleted",
    // "VoucherDetailSaved" and "PeriodSaved" (and the journal's); a member of
    // a series takes its later members with it, whose months are locked
    // first, oldest first. Refused: a closed month.
    bool deleteVoucher(const Record& voucher, QString* error = nullptr);

    // The statements of one save and one delete (no series), joining the
    // transaction open on `modeller`.
    bool saveVoucher(const Record& voucher, const Array& details, RVDataModeller& modeller,
                     PendingNotifications& notifications, QString* error);
    bool deleteVoucher(const Record& voucher, RVDataModeller& modeller, PendingNotifications& notifications,
                       QString* error);

    // --- Numbering, inside a write's transaction -------------------------------
    // The next running number of the voucher's `vouType`, `vouYear` and
    // `vouMonth` (VoucherNumbering); std::nullopt with *error.
    static std::optional<qint64> getNextRunningNoForVoucher(const Record& voucher, RVDataModeller& modeller,
                                                            QString* error);
    // The reference number of a running number in the voucher's numbering
    // type and month ("G2403/0001"); nothing is read.
    static QString generateRefNo(qint64 runningNo, const Record& voucher);
    // The saving copy of a header: a new record with every key of the
    // voucher; a voucher without reference number gets its running number and
    // reference number and the creating user and time, any other the updating
    // user and time. The status stays as it is.
    static std::optional<Record>
    createVoucherForSavingFromVoucherObject(const Record& voucher, RVDataModeller& modeller, QString* error);
    // {vouYearMonth, vouAcctCodes}: the saving copy's period and the distinct
    // account codes of the voucher's stored lines (a voucher still "Created"
    // has none) and of the saving lines, in the order of first appearance.
    static std::optional<Record> getNotificationObjectForVoucher(const Record& savingVoucher,
                                                                 const Array& savingDetails,
                                                                 RVDataModeller& modeller, QString* error);

    // --- Reading --------------------------------------------------------------------
    // The instant a save stamps and a new voucher takes as now: the book's
    // today at the current time of day.
    static QDateTime now();
    // Every column of the act_vouchers row of a key.
    static QString voucherQueryForKey(const QString& vouKey, const QString& databaseType);
    // The stored lines of a key in sequence order, each with its account's
    // title as `vouAcctTitle`; a line whose account is gone is left out.
    static QString linesQueryForKey(const QString& vouKey, const QString& databaseType);
    // Whether the stored row `stored` of a voucher was saved since `voucher`
    // was read from the book: its update stamp differs.
    static bool isChangedSince(const Record& voucher, const Record& stored);
    // Whether the voucher's month is closed in act_log; `repeating` asks
    // whether any month from its own on is. std::nullopt with *error.
    static std::optional<bool> isPeriodClosed(const Record& voucher, bool repeating, RVDataModeller& modeller,
                                              QString* error);
    // The members of a series dated after the local day of `after`, oldest
    // first; the head is never among them. *error (required, empty on
    // entry) is filled when they could not be read.
    static Array laterMembers(const QString& repeatKey, const QDateTime& after, RVDataModeller& modeller,
                              QString* error);

    // --- Rows, inside a write's transaction (the journals' own rows too) -------------
    // Inserts rows into a table, its columns as the table's schema has them,
    // all of them in one text.
    static bool insertRecords(RVDataModeller& modeller, const QString& table, const Array& rows,
                              QString* error);
    // Updates the act_vouchers row of `saving` in the columns whose values
    // differ from `stored` (none: nothing runs); `saving` takes the kinds of
    // the stored values (RVDataModeller::getChangesBetweenOldRecord), and an
    // update time later than the stored one, to the second.
    static bool updateChangedColumns(const Record& stored, Record& saving, RVDataModeller& modeller,
                                     QString* error);
    // Every text of a header and of its lines fits its column (characters
    // counted as the columns count them); else false with the first field
    // too long and its limit.
    static bool fitsColumns(const Record& savingVoucher, const Array& savingDetails, RVDataModeller& modeller,
                            QString* error);

    // Every line is on a detail account; else false with the first line on
    // a header account named (headerAccountMessage), or the back end's error.
    static bool postsToDetailAccounts(const Array& savingDetails, RVDataModeller& modeller, QString* error);

    static QString closedPeriodMessage();
    static QString unbalancedMessage();
    // Names a line whose base-currency amount is 10^13 or more.
    static QString largestAmountMessage(const QString& acctCode, const Decimal& amount);
    static QString lineWithoutAccountMessage();
    static QString noJournalMessage();
    // Says who saved the stored row of a voucher last and when.
    static QString changedMessage(const Record& stored);
    // Names the header account a line was posted to.
    static QString headerAccountMessage(const QString& acctCode, const QString& acctTitle);

private:
    using Work =
        std::function<bool(RVDataModeller& modeller, PendingNotifications& notifications, QString* error)>;
    // Runs `work` on a new connection in one transaction and posts its
    // notifications after the commit (a failed COMMIT checked as above).
    static bool runOnNewConnection(const Work& work, QString* error);
    // Runs `save`; when the book refused a key as taken, runs it once more
    // with copies of the voucher and lines whose new records have new keys.
    using Save = std::function<bool(const Record& voucher, const Array& details, QString* error)>;
    bool saveWithNewKeysOnce(const Record& voucher, const Array& details, const Save& save, QString* error);
    bool saveVoucher(const Record& voucher, const Array& details, const Series* series,
                     RVDataModeller& modeller, PendingNotifications& notifications, QString* error);
    // Inside the save: the old members go, the occurrences are written.
    bool saveRepeatVouchers(const Record& voucher, const Array& details, const Series& series,
                            RVDataModeller& modeller, PendingNotifications& notifications, QString* error);
    // Inside a delete: the months of the voucher and of its series' members
    // after `after`, in date order.
    static bool lockMonthsOfSeries(const Record& voucher, const QString& repeatKey, const QDateTime& after,
                                   RVDataModeller& modeller, QString* error);
    // Deletes those members, oldest first, each with its notifications;
    // *deleted counts them.
    bool deleteLaterMembers(const QString& repeatKey, const QDateTime& after, RVDataModeller& modeller,
                            PendingNotifications& notifications, QString* error, int* deleted);

    std::shared_ptr<Journal> journal_;
};
