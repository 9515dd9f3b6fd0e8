#pragma once

#include "datakit/RVDataModeller.h"
#include "vouchers/PeriodJob.h"

#include <QString>

#include <functional>

// The period-closing engine: keeps the status of the accounting months
// (`act_log`, one row per month that was prepared, closed or re-opened) and
// writes the system vouchers that closing produces, both in journal "GE" with
// status "Closed" and creator "SYS":
//   - retained-earnings vouchers (numbering type "S"): at a financial-year
//     end, one per combination of level-1, -2 and -3 cost centres that the
//     lines of the twelve months ending there carry, reversing each
//     profit-and-loss account's net movement of those months and balancing
//     on the account of the role "PandLAcct";
//   - closing-balance vouchers (numbering type "G"): the one-time conversion
//     of the opening balances kept in `act_consacct` at the financial-year
//     start into vouchers of the month before it.
//
// A month ends a financial year when the month after it (January after
// December) is the company's `comFYClosingMonth`; 0 makes no month a year end.
//
// A system voucher posts to detail accounts only: a job that would put a line
// on a header account fails and names it.
//
// Every job (close, re-open, conversion, batch regeneration) is all or
// nothing: it runs in one transaction on one connection, where it also reads
// its running numbers and everything else it decides on. A failure leaves the
// book as it was, posts nothing and is returned to the caller. The
// notifications of a job ("LogStatusChanged" for every log write, in the
// order written) are posted on the main thread after the commit, and the job
// returns once they have been delivered.
//
// Threads: a job runs on its caller's thread (a background operation for the
// accounting-periods tab, the main thread during the book upgrade). The
// engine holds no state: everything a job keeps lives in its PeriodJob.
class UtilityJobs {
public:
    // The notification of every log write; its object is the month's
    // `act_log` row after the write (Record).
    static inline const QString logStatusChangedNotification = QStringLiteral("LogStatusChanged");
    // The statuses of a month and of its vouchers; a month is closed exactly
    // when its row holds "Closed".
    static inline const QString closedStatus = QStringLiteral("Closed");
    static inline const QString reOpenedStatus = QStringLiteral("ReOpened");

    // --- Jobs -----------------------------------------------------------------
    // Each returns true when it committed; false with *error (when given)
    // when it changed nothing. Close and re-open take a new connection from
    // the application delegate.

    // Closes a month: at a financial-year end its retained-earnings vouchers
    // are regenerated first; then every voucher of the month and its log row
    // get "Closed" (the log row stamped with the user and now), and the
    // following month gets a prepared row with an empty status unless it has
    // a row already. Posts "LogStatusChanged" for the month, then for the
    // following month (its stored row when nothing was written). The month
    // may be in any state.
    static bool closeAccountForYear(qint64 year, qint64 month, const QString& user, QString* error = nullptr);
    // Re-opens a month: its vouchers and its log row get "ReOpened"; posts
    // "LogStatusChanged". Retained-earnings vouchers and the following month
    // stay as they are.
    static bool reOpenAccountForYear(qint64 year, qint64 month, const QString& user,
                                     QString* error = nullptr);
    // The one-time conversion, on the caller's connection (joining a
    // transaction open on it): the opening balances of the financial-year
    // start become one closing-balance voucher per level-1 cost centre, dated
    // in the month before the start, which becomes the new start; then every
    // `act_consacct` row without a budget goes. Posts nothing.
    static bool transferHistoricalOpeningBalances(RVDataModeller& modeller, QString* error = nullptr);
    // Regenerates the retained-earnings vouchers of every closed or re-opened
    // year-end month in the log, oldest first, on the caller's connection
    // (joining a transaction open on it). Writes no status; posts nothing.
    static bool batchGenerateRetainedEarningsVoucher(RVDataModeller& modeller, QString* error = nullptr);

    // --- Steps of the jobs ----------------------------------------------------
    // Each runs inside the job's transaction, through the job.

    // Sets `vouStatus` of every voucher of the month.
    static void doUpdateVoucherStatus(const QString& status, qint64 year, qint64 month, PeriodJob& job);
    // Writes the month's log row and queues "LogStatusChanged" with the row
    // after the write, which it returns. A stored row takes the status, the
    // user and now (only changed columns are written); an empty status
    // leaves a stored row as it is. A month without a row gets one inserted,
    // whatever the status.
    static Record doUpdateLogStatus(const QString& status, qint64 year, qint64 month, const QString& user,
                                    PeriodJob& job);
    // Replaces the retained-earnings vouchers of a year-end month: every
    // profit-and-loss line of the twelve months ending with it is summed in
    // one grouped pass, per combination of the three cost centres the line
    // carries (an empty one, or a code since removed from the setup list,
    // included) and per account; the month's old retained-earnings vouchers
    // go; then each combination with net movement gets one voucher, in the
    // order level 1 outermost, each level's listed codes in code order and
    // then its other codes, numbered on above the highest old one. After it
    // the window's profit and loss nets to zero in every combination.
    static void doUpdateRetainedEarningsForYear(qint64 year, qint64 month, PeriodJob& job);

    // A new retained-earnings header of the month and combination with the
    // running number given.
    static Record createRetainedEarningVoucherforYear(qint64 year, qint64 month, const QString& costCentre1,
                                                      const QString& costCentre2, const QString& costCentre3,
                                                      qint64 runningNo, PeriodJob& job);
    // Its lines from the profit-and-loss sums (rows of `vouAcctCode` and
    // `vouNetTrans`, debit minus credit): each non-zero net reversed on its
    // account, then, when the nets do not add up to zero, one balancing line
    // on the "PandLAcct" account. That line needs a detail account holding
    // the role: without one the job fails and says so.
    static Array createRetainedEarningVoucherDetails(const Array& sums, const Record& voucher,
                                                     const QString& costCentre1, const QString& costCentre2,
                                                     const QString& costCentre3, PeriodJob& job);
    // A new closing-balance header of the month for a level-1 cost centre,
    // numbered above every "G" voucher of the month.
    static Record createVoucherForYear(qint64 year, qint64 month, const QString& costCentre1, PeriodJob& job);
    // Its lines from opening-balance rows (`consAcctCode`,
    // `consOpeningBalance`, `acctDebitCredit`; a positive balance lies on the
    // account's own side): first every debit line, then every credit line,
    // each of the balance's absolute value. A zero balance or another side
    // gives no line, and no balancing line is added.
    static Array createClosingVoucherDetails(const Array& openingBalances, const Record& voucher,
                                             const QString& costCentre1);

    // Whether the month (1 to 12) ends a financial year whose closing month
    // (the month after its end) is `closingMonth`.
    static bool endsFinancialYear(qint64 month, qint64 closingMonth);

private:
    static bool runOnNewConnection(const std::function<void(PeriodJob&)>& steps, qint64 year, qint64 month,
                                   QString* error);
};
