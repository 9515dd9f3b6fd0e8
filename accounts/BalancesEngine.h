#pragma once

#include "accounts/AccountTree.h"
#include "datakit/Decimal.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The period, cost centre and flag of one computation, copied by value into
// whatever thread computes.
struct BalancePeriod {
    QString periodFrom;  // first month, "yyyyMM"
    QString periodTo;    // last month, "yyyyMM"
    QString costCentre;  // a level-1 cost-centre code, or BalancesEngine::allCostCentres()
    bool showEquityTransfers = false; // count retained-earnings vouchers (type "S") in the movement
};

// An account's own figures, without its sub-accounts. All amounts in the base
// currency, rounded to its fraction digits.
struct AccountFigures {
    Decimal opening; // debit minus credit of every line before the period
    Decimal debit;   // debits inside the period
    Decimal credit;  // credits inside the period
    Decimal net;     // debit minus credit inside the period
    Decimal budget;  // budget of the period's last month
};

// The balances of account rows for a report period, with the computed keys
// every account report shows. A computation is one grouped pass over the
// voucher lines (one statement for all accounts asked for, one for their
// budgets) and one read of the chart for sub-trees not loaded yet, whatever
// the number of accounts; the roll-up of sub-trees happens in memory.
//
// Sign rules: a "Debit" account shows its balances as debit minus credit in
// the debit columns, a "Credit" account the same balance with the sign turned
// in the credit columns; no amount ever moves between columns. A "Header"
// account's every amount holds its own lines' figure plus its whole sub-tree.
//
// The engine formats nothing and touches no widget, so it runs on any thread
// with a modeller of that thread.
class BalancesEngine {
public:
    BalancesEngine(RVDataModeller& modeller, const BalancePeriod& period);

    // The cost centre that stands for no filter (localized "ALL").
    static QString allCostCentres();

    // Computed keys of an account row.
    static inline const QString& subAccountsKey = AccountTree::subAccountsKey;
    static inline const QString costCentreKey = QStringLiteral("acctCostCentre1");
    static inline const QString budgetKey = QStringLiteral("acctBudget");
    static inline const QString debitKey = QStringLiteral("acctDebit");
    static inline const QString creditKey = QStringLiteral("acctCredit");
    static inline const QString openingDebitKey = QStringLiteral("acctOpeningDebit");
    static inline const QString openingCreditKey = QStringLiteral("acctOpeningCredit");
    static inline const QString closingDebitKey = QStringLiteral("acctClosingDebit");
    static inline const QString closingCreditKey = QStringLiteral("acctClosingCredit");
    static inline const QString openingBalanceKey = QStringLiteral("acctOpeningBalance");
    static inline const QString netTransactionsKey = QStringLiteral("acctNetTransactions");
    static inline const QString closingBalanceKey = QStringLiteral("acctClosingBalance");
    static inline const QString balanceKey = QStringLiteral("acctBalance");
    // The amount keys a header sums over its sub-accounts.
    static const QStringList& amountKeys();

    // Condition (without WHERE) every account of a sub-tree read by the
    // engine must meet, e.g. the balance sheet's group; empty for none. A
    // constant of the report, never outside input.
    void setAccountCondition(const QString& condition) { accountCondition_ = condition; }

    // Fills the computed keys of the rows and of every row below them, in
    // place. A row without subAccounts gets them first: a "Header" its
    // children (of the account condition, by code), any other an empty list;
    // existing subAccounts are reused. False and *error when a statement
    // failed; the rows' figures are then left as they were.
    bool setBalances(const Array& rows, QString* error);

    // The building blocks of setBalances.
    bool loadSubAccounts(const Array& rows, QString* error);
    // Own figures per account code: of the given codes only (a few read
    // through the account index, more by one scan of the lines that keeps
    // theirs; at most codesPerStatement) or, for an empty list, of every
    // account (one scan).
    std::optional<QHash<QString, AccountFigures>> ownFigures(const QStringList& codes, QString* error);
    // Sets the keys of a row and its sub-tree from own figures (an account
    // missing from the table has zero figures).
    static void applyFigures(Record row, const QHash<QString, AccountFigures>& figures, const QString& costCentre);

    // Own figures of each month of a range (each month a period of its own:
    // opening before it, movement and budget of it), per cost centre: by
    // month, then account code. `months` ascending "yyyyMM" texts; `centres`
    // the one allCostCentres() or level-1 codes (the empty code: lines
    // without one). One grouped statement for the lines, one for the budgets;
    // the opening is carried forward month by month in memory.
    using MonthFigures = QMap<QString, QHash<QString, AccountFigures>>;
    std::optional<QHash<QString, MonthFigures>> monthlyFigures(const QStringList& months, const QStringList& centres,
                                                               const QStringList& codes, QString* error);

    // Account codes of the rows and their whole sub-trees.
    static QStringList codesOfTrees(const Array& rows);
    // The sum of each key over the rows that lie in no other listed row's
    // sub-tree (a flat search may list a header and its children; the header
    // already holds them). An absent figure counts as zero.
    static QHash<QString, Decimal> totals(const Array& rows, const QStringList& keys);

    // How a statement reaches the voucher lines (d) of some accounts and
    // their vouchers (v).
    enum class LinePlan {
        AccountIndex,   // the lines through their account index, each voucher by its key: a few accounts
        Scan,           // one scan of all lines keeping the accounts', each voucher by its key
        PeriodVouchers, // the vouchers of a range of months through their month index, each
                        // voucher's lines by its key: many accounts in one period
    };
    // Up to this many accounts are read through the account index; more are
    // read by one scan of all lines, which on a large book is several times
    // faster per line than walking the index, or from the vouchers of their
    // period's months, faster still where the period is a part of the book.
    static constexpr qsizetype indexedAccountLimit = 100;
    // At most this many account codes go into one statement's IN list: the
    // statement's text stays short on every back end.
    static constexpr qsizetype codesPerStatement = 400;
    // The plan for the lines of the codes (none: of every account), either
    // over their whole history or (inPeriod) over one period's months only.
    static LinePlan planFor(const QStringList& codes, bool inPeriod);

    // A statement over voucher lines in a plan's form for a back end.
    struct LineSource {
        QString tables;        // FROM: the lines d joined to their vouchers v
        QString accountColumn; // the lines' account code, as the plan compares it
    };
    // The one place where the back ends' SQL over the lines differs: SQLite
    // and MySQL are told the plan, PostgreSQL's planner finds it from its
    // statistics.
    static LineSource lineSource(LinePlan plan, const QString& databaseType);

    // A figure read back from a sum: a NULL sum (SQLite hands it back as the
    // empty text) is zero; sums are rounded to the base currency's digits.
    static Decimal figureOf(const Value& value);
    // The decimals of the base currency, to which every figure is rounded.
    static int fractionDigits();

private:
    QString figuresStatement(const QStringList& codes) const;
    QString budgetStatement(const QStringList& codes) const;
    QString codeCondition(const QString& column, const QStringList& codes) const;
    // The exact sum of an amount expression (RVDataModeller::exactSum).
    QString sum(const QString& expression) const;
    LineSource lineSource(const QStringList& codes) const;
    QString lineCentreCondition(const QStringList& centres) const;

    RVDataModeller& modeller_;
    BalancePeriod period_;
    QString accountCondition_;
};
