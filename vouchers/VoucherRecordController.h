#pragma once

#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/ui/WindowController.h"
#include "vouchers/PendingNotifications.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The voucher editor's controller and the voucher store beneath it: it makes
// new voucher records with their defaults, numbers a voucher at its first
// save, writes a header with its detail lines into act_vouchers and
// act_v_details, deletes a voucher with its lines, tells whether a voucher's
// month is closed, and announces every change (VoucherNotifications.h).
//
// The store's operations need no window: a controller made without showing
// anything never loads its window file, and the period jobs number their
// vouchers with it.
//
// Writes are all or nothing. A save or a delete runs on one connection inside
// one transaction, reading everything it decides on (the running number, the
// stored row, the stored lines) on that connection; its notifications are
// held back and posted only after the commit. On any failure the book is as it
// was, nothing is posted, and the operation returns false with the reason.
// The operations taking a modeller work inside the transaction open on it,
// and their `error` is required and receives the reason of a failure; the
// save and delete among them add their notifications to a PendingNotifications
// for the caller to post after its own commit (a series of repeated vouchers
// saved at once).
//
// A voucher record carries the keys of act_vouchers: `vouKey`,
// `vouJournalType`, `vouType` (numbering type), `vouYear`, `vouMonth`,
// `vouYearMonth`, `vouRunningNo`, `vouRefNo`, `vouTransDate`, `vouStatus`
// ("Created" until stored once, then "Modified", "Closed" or "ReOpened"), ...
class VoucherRecordController : public platform::WindowController {
    Q_OBJECT

public:
    explicit VoucherRecordController(const QString& windowNibName = QStringLiteral("VoucherRecord"),
                                     QObject* parent = nullptr);
    ~VoucherRecordController() override;

    // --- Class operations --------------------------------------------------
    // A new voucher from a seed holding `vouJournalType`, `vouYear`,
    // `vouMonth` and optionally `vouCostCentre1`: a new key, numbering type
    // "G", empty reference number, status "Created", the company's base
    // currency at rate 1, dated now in the current month and otherwise at
    // midnight of the month's last day, created and updated now. No running
    // number until the first save.
    static Record createObjectWithDict(const Record& seed);
    // The level-1 cost centre of a new voucher or line: the seed's
    // `vouCostCentre1` when it has that key (an empty text included), else
    // the costCentre1 setting; "ALL" (localized) stands for the first level-1
    // cost centre of the book, or "" when the book has none.
    static QString defaultCostCentreForSeed(const Record& seed);
    // The query of one stored voucher, with one "%@" for the quoted `vouKey`:
    // every column of its act_vouchers row.
    static QString queryString();
    static QString queryStringForKey(const QString& vouKey, const QString& databaseType);
    // The instant a new voucher or a save takes as now: the delegate's today
    // at the current time of day.
    static QDateTime now();
    // The transaction date of a new voucher of a month (the editors' and the
    // period jobs' alike): `now` when the month is that of `now`, else the
    // month's last day.
    static QDateTime transactionDateForMonth(qint64 year, qint64 month, const QDateTime& now);
    // Midnight (local time) of the month's last day.
    static QDateTime lastDayOfMonth(qint64 year, qint64 month);

    // --- The voucher shown -------------------------------------------------
    Record rootObject() const { return rootObject_; }
    void setRootObject(const Record& voucher) { rootObject_ = voucher; }

    // --- Numbering -----------------------------------------------------------
    // The next running number of the voucher's `vouType`, `vouYear` and
    // `vouMonth`, read on `modeller` inside its open transaction, which then
    // holds the number until it ends (VoucherNumbering). std::nullopt with
    // *error when it could not be read.
    std::optional<qint64> getNextRunningNoForVoucher(const Record& voucher, RVDataModeller& modeller,
                                                     QString* error);
    // The reference number of a running number in the voucher's numbering
    // type and month ("G2403/0001"); nothing is read.
    QString generateRefNo(qint64 runningNo, const Record& voucher) const;

    // --- Saving --------------------------------------------------------------
    // The saving copy of a header: a new record with every key of the
    // voucher; a voucher without reference number gets its running number and
    // reference number (read on `modeller`, inside its transaction) and the
    // creating user and time, any other the updating user and time.
    std::optional<Record> createVoucherForSavingFromVoucherObject(const Record& voucher,
                                                                  RVDataModeller& modeller, QString* error);
    // The lines to store for a saving copy: a copy of each edited line that
    // has an account code, with the header's `vouKey` and its position in the
    // edited list as `vouSequenceNo` (gaps kept). The journal editors post
    // their own lines.
    virtual Array createVoucherDetailsForSavingFromVoucher(const Record& savingVoucher, const Array& details);
    // {vouYearMonth, vouAcctCodes}: the saving copy's period and the distinct
    // account codes of the voucher's stored lines (read on `modeller`) and of
    // the saving lines, in the order of first appearance.
    std::optional<Record> getNotificationObjectForVoucher(const Record& savingVoucher,
                                                          const Array& savingDetails,
                                                          RVDataModeller& modeller, QString* error);

    // Saves the voucher with its edited lines on a new connection in one
    // transaction, then posts "VoucherSaved", "VoucherDetailSaved" and
    // "PeriodSaved". A voucher without reference number is numbered; one
    // with the status "Created" is inserted, any other updated where it
    // changed, its lines replaced. False with *error (book unchanged, nothing
    // posted) when anything failed, a stored voucher's row gone among it.
    bool saveVoucher(const Record& voucher, const Array& details, QString* error = nullptr);
    bool saveVoucher(const Record& voucher, const Array& details, RVDataModeller& modeller,
                     PendingNotifications& notifications, QString* error);

    // Deletes the voucher and its lines on a new connection in one
    // transaction, then posts "VoucherDeleted", "VoucherDetailSaved" and
    // "PeriodSaved". False with *error (book unchanged, nothing posted) when
    // anything failed.
    bool saveDeleteVoucher(const Record& voucher, QString* error = nullptr);
    // The statements of the delete, joining the transaction open on
    // `modeller`. The payment editor adds its own; a subclass that overrides
    // this brings the other form into scope (using).
    virtual bool saveDeleteVoucher(const Record& voucher, RVDataModeller& modeller,
                                   PendingNotifications& notifications, QString* error);

    // --- Closed months -------------------------------------------------------
    // The internal repeat frequency of a voucher that does not repeat.
    static inline const QString noRepeat = QStringLiteral("None");
    // Whether the month of rootObject() is closed in act_log; for a voucher
    // that repeats (any frequency other than noRepeat) whether any month from
    // its own month on is closed. A book that cannot be read counts as closed.
    bool isPeriodClosed(const QString& repeatFrequency);

private:
    using Work =
        std::function<bool(RVDataModeller& modeller, PendingNotifications& notifications, QString* error)>;
    // Runs `work` on a new connection in one transaction and posts its
    // notifications after the commit.
    static bool runOnNewConnection(const Work& work, QString* error);
    static bool writeHeader(Record& savingVoucher, RVDataModeller& modeller, Record& payload, QString* error);
    static bool insertLines(const Array& savingDetails, RVDataModeller& modeller, QString* error);

    Record rootObject_;
};
