/*
 * The role picker's data source, built on ChartOfAccountsDataSource. Its outline gets an empty
 * tree scope and a reader that adds the role condition of a flat search's scope to the search's
 * WHERE terms. roleCondition maps a fixed set of role names to an account group and a debit or
 * credit side. Each search rebuilds the search menu for its scope before the base class runs it.
 */
#include "accounts/AccountsDataSource.h"

#include "book/AccountKeys.h"
#include "platform/core/Localization.h"

#include <QHash>
#include <QPair>

using platform::MenuItem;

namespace {

// The role filter of a flat search, read from the search's scope.
class RoleReader : public AccountOutline::Reader {
public:
    void deriveWhereClauseFromString(const AccountOutline::Search& search, const QString& databaseType,
                                     QStringList& searchArray) const override
    {
        // Parenthesised so the role stays one term whatever the other search terms are joined
        // with.
        const QString role = AccountsDataSource::roleCondition(search.scope, databaseType);
        if (!role.isEmpty())
            searchArray << QStringLiteral("( %1 )").arg(role);
    }
};

} // namespace

AccountsDataSource::AccountsDataSource(AccountPickerHost* parentWindowController, QObject* owner)
    : ChartOfAccountsDataSource(parentWindowController, owner)
{
    outline()->setTreeScope(QString());
    outline()->setReader(std::make_unique<RoleReader>());
}

QString AccountsDataSource::roleCondition(const QString& role, const QString& databaseType)
{
    using namespace AccountKeys;
    // Role name to (acctGroup, acctDebitCredit). A role not in this table gives an empty condition
    // and so no filter.
    static const QHash<QString, QPair<QString, QString>> groupAndSide{
        {QStringLiteral("BankChargesAcct"), {QStringLiteral("Profit and Loss"), debit}},
        {QStringLiteral("ExchangeGainLossAcct"), {QStringLiteral("Profit and Loss"), debit}},
        {checkingAccountRole, {QStringLiteral("Assets"), debit}},
        {QStringLiteral("PandLAcct"), {QStringLiteral("Equity"), credit}},
        {QStringLiteral("TaxPayableAcct"), {QStringLiteral("Liabilities"), credit}},
    };
    const auto fit = groupAndSide.constFind(role);
    if (fit == groupAndSide.constEnd())
        return QString();
    // For CheckingAcct this gives the quoted acctGroup column equal to the quoted "Assets" AND the
    // quoted acctDebitCredit column equal to the quoted debit word; both values are quoted through
    // the modeller for the book's database type.
    return QStringLiteral("%1 = %2 AND %3 = %4")
        .arg(RVDatabase::quotedIdentifier(acctGroup), RVDataModeller::quotedStringForObject(fit->first, databaseType),
             RVDatabase::quotedIdentifier(acctDebitCredit),
             RVDataModeller::quotedStringForObject(fit->second, databaseType));
}

void AccountsDataSource::setupSearchMenuWithScope(const QString& scope)
{
    // The title search item (tag 0, unticked), the scope item (ticked) and a separator; the scope
    // is also passed on with the menu.
    outline()->setSearchMenu({MenuItem{L("Search Account Title For"), 0, false}, outline()->scopeItem(scope, true),
                              MenuItem::separatorItem()},
                             scope);
}

void AccountsDataSource::setupSearchMenu()
{
    // The menu starts with no scope, which matches the picker's unfiltered whole-chart tree.
    setupSearchMenuWithScope(QString());
}

void AccountsDataSource::doSearch(const QString& text, const QString& scope)
{
    // The menu is rebuilt first, so it shows the scope the results were searched with.
    setupSearchMenuWithScope(scope);
    ChartOfAccountsDataSource::doSearch(text, scope);
}
