#pragma once

// A small chart for the account browser tests:
//
//   1000 Assets                    Header
//     1100 Current Assets          Header
//       1110 Petty Cash
//       1120 O'Neil Trading        debtor
//       1130 Discount 50% Fund
//     1300 Equipment
//   2000 Liabilities               Header
//     2100 Tax_Payable             role TaxPayableAcct
//     2200 Back\slash Supplies     creditor
//   3000 CASH Sales

#include "accounts/AccountOutline.h"
#include "support/TestBook.h"

namespace quor::test {

inline void addSmallChart(TestBook& book)
{
    const QString root = QStringLiteral("Chart of Accounts");
    const QString assets = QStringLiteral("Assets");
    const QString debit = QStringLiteral("Debit");
    const QString header = QStringLiteral("Header");
    book.addAccount("1000", "Assets", root, assets, debit, header);
    book.addAccount("1100", "Current Assets", "1000", assets, debit, header);
    book.addAccount("1110", "Petty Cash", "1100", assets, debit);
    book.addAccount("1120", "O'Neil Trading", "1100", assets, debit, "Detail",
                    Record{{QStringLiteral("acctDebtorCreditor"), QStringLiteral("Debtor")}});
    book.addAccount("1130", "Discount 50% Fund", "1100", assets, debit);
    book.addAccount("1300", "Equipment", "1000", assets, debit);
    book.addAccount("2000", "Liabilities", root, "Liabilities", "Credit", header);
    book.addAccount("2100", "Tax_Payable", "2000", "Liabilities", "Credit", "Detail",
                    Record{{QStringLiteral("acctRole"), QStringLiteral("TaxPayableAcct")}});
    book.addAccount("2200", "Back\\slash Supplies", "2000", "Liabilities", "Credit", "Detail",
                    Record{{QStringLiteral("acctDebtorCreditor"), QStringLiteral("Creditor")}});
    book.addAccount("3000", "CASH Sales", root, "Profit and Loss", "Credit");
}

// The stored row of an account.
inline Record accountRow(TestBook& book, const QString& code)
{
    const Array rows = book.lookup(QStringLiteral("SELECT * FROM `act_accounts` WHERE `acctCode`=")
                                   + RVDataModeller::quotedStringForObject(code, book.databaseType()));
    EXPECT_EQ(rows.count(), 1) << code.toStdString();
    return rows.isEmpty() ? Record() : rows.recordAt(0);
}

inline QStringList codesOf(const Array& rows)
{
    QStringList codes;
    for (const Value& row : rows)
        codes << row.record().objectForKey(QStringLiteral("acctCode")).toString();
    return codes;
}

// The rows an outline's search of the text in the scope finds, read on a new
// connection of the book; the texts it ran and its mode when asked for.
inline Array searchedRows(TestBook& book, AccountOutline& outline, const QString& text, const QString& scope,
                          quint64* statements = nullptr, bool* treeMode = nullptr)
{
    const std::shared_ptr<RVDataModeller> modeller = book.newModeller();
    const AccountOutline::Search search = outline.searchFor(text, scope);
    const AccountOutline::SearchResult result = outline.doSearchOp(search, *modeller);
    EXPECT_TRUE(result.rows.has_value()) << result.error.toStdString();
    if (statements)
        *statements = modeller->textsRun();
    if (treeMode)
        *treeMode = search.treeMode;
    return result.rows.value_or(Array());
}

} // namespace quor::test
