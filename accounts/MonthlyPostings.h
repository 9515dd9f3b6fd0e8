#pragma once

#include "datakit/Decimal.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>
#include <QStringList>

#include <optional>

class PendingNotifications;

// The monthly postings of one account and the budgets behind them, without a
// window: the months of the financial year with their figures (the account's
// whole sub-tree rolled up, optionally one row per month and cost centre),
// the proposal of the budget sheet and the writing of budget rows. Nothing
// here formats or touches a widget; the computation runs on any thread with a
// modeller of that thread.
class MonthlyPostings {
public:
    // Keys of a posting row besides the account-row keys of the balances
    // engine (acctCode, acctCostCentre1, acctOpeningBalance, acctDebit,
    // acctCredit, acctClosingBalance, acctBudget, acctBalance, subAccounts).
    static inline const QString yearMonthKey = QStringLiteral("acctYearMonth");
    static inline const QString netTransactionsKey = QStringLiteral("acctHiddenNetTransactions");

    // What one computation works with, copied on the main thread when it is
    // asked for: the account row (a private copy; its sub-tree is read anew),
    // the flags, and the company's and the clock's values.
    struct Request {
        Record account;
        bool breakdownByCostCentres = false;
        bool showEquityTransfers = false;
        // The company's comFYStartYear and comFYStartMonth as stored.
        Value financialYearStartYear;
        Value financialYearStartMonth;
        // Today.
        int currentYear = 0;
        int currentMonth = 0;
    };
    struct Result {
        // The posting rows, newest month first; none when a read failed.
        std::optional<Array> rows;
        // The account row with its sub-tree as read for the rows.
        Record account;
        QString error;
    };

    // yyyymm as an integer.
    static int yearMonth(int year, int month) { return year * 100 + month; }
    // "%04ld%02ld".
    static QString yearMonthText(int yearMonth);

    // The first month of the financial year: the start year (this year
    // when it is no positive year) and the start month (January when it is
    // not 1 to 12).
    static int firstMonth(const Value& startYear, const Value& startMonth, int currentYear);
    // The latest month of any voucher or budget row of the book; 0 when the
    // book holds neither. None with *error when it could not be read.
    static std::optional<int> latestMonthWithData(RVDataModeller& modeller, QString* error);
    // The months shown, newest first: from `last` down to `first`.
    static QList<int> monthsDown(int first, int last);
    // The cost centres of the breakdown: every code of act_costcentre by code
    // (the one empty code when there is none); without the breakdown the one
    // localized "ALL".
    static std::optional<QStringList> costCentres(bool breakdown, RVDataModeller& modeller, QString* error);

    // 1. The month range: the financial year's first month to the later of
    //    this month and the latest month with data.
    // 2. The account's sub-tree, read once.
    // 3. The figures of every month and cost centre in one grouped pass.
    // 4. One new row per month (newest first) and cost centre (by code).
    static Result compute(const Request& request, RVDataModeller& modeller);

    // --- Budgets -----------------------------------------------------------------
    // What the budget sheet proposes: the start month (yyyymm) and the last
    // month of the financial year that holds it.
    struct Proposal {
        int startYear = 0;
        int startMonth = 0;
        int endYear = 0;
        int lastMonth = 0;
    };
    // The financial year ends in the month before `closingMonth` (December
    // for 1 and for anything outside 2 to 12); it ends in the next year when
    // that month lies before the start month.
    static Proposal proposal(int startYearMonth, const Value& closingMonth);

    // The budget of one month, account and cost centres, written on
    // `modeller` (inside the caller's transaction): a zero amount deletes the
    // rows of the key, an equal amount writes nothing, another amount updates
    // the rows of the key; without a row a non-zero amount inserts one with
    // zero figures. False with *error when a statement failed.
    static bool saveBudget(const Decimal& amount, int month, const QString& acctCode, const QString& costCentre1,
                           const QString& costCentre2, const QString& costCentre3, RVDataModeller& modeller,
                           QString* error);
    // The budget of every month from `first` to `last` (yyyymm, after 12
    // comes January of the next year) in one transaction on `modeller`,
    // then one "BudgetSaved" per month in month order. A last
    // month before the first writes and posts nothing. False with *error
    // (the book unchanged, nothing posted) when anything failed.
    static bool saveBudgets(const Decimal& amount, int first, int last, const QString& acctCode,
                            const QString& costCentre1, RVDataModeller& modeller, QString* error);
    // The "BudgetSaved" payload: {vouYearMonth: "yyyymm", vouAcctCodes: [code]}.
    static Record budgetSavedObject(int month, const QString& acctCode);
};
