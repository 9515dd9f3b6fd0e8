#include "accounts/AccountsDataSource.h"

#include "book/AccountKeys.h"
#include "platform/core/Localization.h"
#include "platform/ui/SearchField.h"

#include <QHash>
#include <QPair>

using platform::MenuItem;

QString AccountsDataSource::roleCondition(const QString& role, const QString& databaseType)
{
    using namespace AccountKeys;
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
    return QStringLiteral("%1 = %2 AND %3 = %4")
        .arg(RVDatabase::quotedIdentifier(acctGroup), RVDataModeller::quotedStringForObject(fit->first, databaseType),
             RVDatabase::quotedIdentifier(acctDebitCredit),
             RVDataModeller::quotedStringForObject(fit->second, databaseType));
}

void AccountsDataSource::setupSearchMenuWithScope(const QString& scope)
{
    if (!searchField)
        return;
    QList<MenuItem> items{MenuItem{L("Search Account Title For"), 0, false}, scopeItem(scope, true),
                          MenuItem::separatorItem()};
    items << recentSearchesItems();
    searchField->setSearchMenuTemplate(items);
    searchField->setPlaceholderText(scope);
}

void AccountsDataSource::setupSearchMenu()
{
    setupSearchMenuWithScope(QString());
}

void AccountsDataSource::doSearch(const QString& text, const QString& scope)
{
    setupSearchMenuWithScope(scope);
    ChartOfAccountsDataSource::doSearch(text, scope);
}

bool AccountsDataSource::isTreeSearch(const QString& text, const QString& scope) const
{
    return text.isEmpty() && scope.isEmpty();
}

QString AccountsDataSource::deriveWhereClauseFromString(const Search& search, const AccountTree& accounts,
                                                        QStringList& searchArray, const QString& databaseType)
{
    const QString role = roleCondition(search.scope, databaseType);
    if (!role.isEmpty())
        searchArray << QStringLiteral("( %1 )").arg(role);
    return ChartOfAccountsDataSource::deriveWhereClauseFromString(search, accounts, searchArray, databaseType);
}
