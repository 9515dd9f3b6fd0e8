#pragma once

#include "book/AccountKeys.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The accounts of a book grouped by parent, read with one statement, from
// which the account browsers build sub-trees in memory: however large the
// chart, a search reads it a fixed number of times, never once per header
// account.
//
// Rows handed out are fresh clones, so every caller owns the rows it gets
// (windows write figures into theirs). Walks stop at an account already
// visited, so a parent cycle left in an older book cannot loop.
class AccountTree {
public:
    // The key under which an account row holds the array of its child rows.
    static inline const QString subAccountsKey = QStringLiteral("subAccounts");

    // The act_accounts rows (all columns) meeting `condition`, ordered by
    // acctCode: an empty condition reads the whole chart. std::nullopt with
    // *error filled when the read failed.
    static std::optional<AccountTree> load(RVDataModeller& modeller, const QString& condition = QString(),
                                           QString* error = nullptr);
    // The rows of a condition in acctCode order, as one statement.
    static std::optional<Array> lookupAccounts(RVDataModeller& modeller, const QString& condition, QString* error);

    // Clones of the rows whose acctParent is `code`, in code order.
    Array childrenOf(const QString& code) const;
    // The codes of every "Header" account below `code`, depth-first in code
    // order: a header's code, then the codes below it.
    QStringList headerCodesBelow(const QString& code) const;
    // Gives `row` and every row below it without a subAccounts key its child
    // rows: a "Header" its children, a "Detail" an empty array. A row that
    // already has subAccounts keeps them, and its own rows are walked. An
    // account met again below itself (a parent cycle) gets an empty array.
    void loadSubAccounts(Record row) const;
    int count() const { return count_; }

private:
    void loadSubAccounts(Record row, QSet<QString>& onPath) const;
    void collectHeaderCodes(const QString& code, QStringList& codes, QSet<QString>& visited) const;

    QHash<QString, QList<Record>> children_;
    int count_ = 0;
};
