/*
 * Reads the chart's rows with one ordered statement and files each row under its parent code, so
 * childrenOf, headerCodesBelow and loadSubAccounts then work from memory without further reads.
 * The two recursive walks carry a set of codes: every header already listed for headerCodesBelow,
 * only the current path of ancestors for loadSubAccounts, and either set stops a walk at a parent
 * cycle.
 */
#include "accounts/AccountTree.h"

#include <QSet>

using namespace AccountKeys;

std::optional<Array> AccountTree::lookupAccounts(RVDataModeller& modeller, const QString& condition, QString* error)
{
    QString sql = QStringLiteral("SELECT * FROM ") + RVDatabase::quotedIdentifier(accountsTable);
    // An empty condition adds no WHERE clause and reads every account; a non-empty one goes into
    // the statement exactly as the caller wrote it.
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY `acctCode`");
    return modeller.lookup(sql, error);
}

std::optional<AccountTree> AccountTree::load(RVDataModeller& modeller, const QString& condition, QString* error)
{
    const std::optional<Array> rows = lookupAccounts(modeller, condition, error);
    if (!rows)
        return std::nullopt;
    AccountTree tree;
    for (const Value& row : *rows) {
        const Record account = row.record();
        // Rows arrive in acctCode order and are appended in that order, so each parent's list is
        // already in code order.
        tree.children_[account.objectForKey(acctParent).toString()].append(account);
    }
    // Counts every row read, including rows whose parent is not among them.
    tree.count_ = int(rows->count());
    return tree;
}

Array AccountTree::childrenOf(const QString& code) const
{
    Array rows;
    // An unknown code or a code with no children gives an empty array.
    for (const Record& child : children_.value(code))
        rows.append(child.clone());
    return rows;
}

QStringList AccountTree::headerCodesBelow(const QString& code) const
{
    QStringList codes;
    // The start code counts as visited, so a header below it that points back to it is not listed.
    QSet<QString> visited{code};
    collectHeaderCodes(code, codes, visited);
    return codes;
}

void AccountTree::collectHeaderCodes(const QString& code, QStringList& codes, QSet<QString>& visited) const
{
    for (const Record& child : children_.value(code)) {
        const QString childCode = child.objectForKey(acctCode).toString();
        if (child.objectForKey(acctHeaderDetail).toString() != header || visited.contains(childCode))
            continue;
        visited.insert(childCode);
        codes << childCode;
        collectHeaderCodes(childCode, codes, visited);
    }
}

void AccountTree::loadSubAccounts(Record row) const
{
    // onPath holds only the current ancestors, not every row seen, so a header reached along two
    // branches gets its children in both.
    QSet<QString> onPath;
    loadSubAccounts(row, onPath);
}

// 1. A row met again below itself (a cycle) gets no children.
// 2. A row without subAccounts gets clones of its children (a header) or an
//    empty array (a detail account).
// 3. The same runs for every child row.
void AccountTree::loadSubAccounts(Record row, QSet<QString>& onPath) const
{
    const QString code = row.objectForKey(acctCode).toString();
    if (onPath.contains(code)) {
        row.setObject(Array(), subAccountsKey);
        return;
    }
    if (!row.contains(subAccountsKey)) {
        const bool isHeader = row.objectForKey(acctHeaderDetail).toString() == header;
        row.setObject(isHeader ? childrenOf(code) : Array(), subAccountsKey);
    }
    const Value children = row.objectForKey(subAccountsKey);
    if (!children.isArray())
        return;
    // Added before the children are walked and removed after, so a row is refused only below
    // itself: for A below B below A, the inner A meets {A, B} and gets an empty array.
    onPath.insert(code);
    for (const Value& child : children.array())
        if (child.isRecord())
            loadSubAccounts(child.record(), onPath);
    onPath.remove(code);
}
