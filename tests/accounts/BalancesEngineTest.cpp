#include "accounts/BalancesEngine.h"

#include "support/TestBook.h"

#include <functional>

// The figures of a small book, worked out by hand. Lines (debit / credit):
//   202401 GE  1010 500 / 2000 500
//   202402 S   4000 20 / 3000 20             retained-earnings transfer
//   202403 GE  1020 200 / 2000 200
//   202403 GE  5000 300, 1000 500 (the header's own line) / 1010 800
//   202403 GE  header centre C1: 1020 70 on centre C2 / 4000 70 on centre C1
//   202403 GE  5000 ten lines of 0.10 / 1010 1.00
//   202403 S   4000 50 / 3000 50             retained-earnings transfer
//   202403 GE  9000 a line with NULL amounts  (9000 has no side)
// Budgets of 2000: 202402 999; 202403 600 without centre and 400 on C1.
namespace {

using quor::test::TestBook;

class BalancesEngineBook : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        book_ = TestBook::create(QString::fromLatin1(GetParam()), &problem_);
        if (!book_) {
            if (TestBook::serverMissing(QString::fromLatin1(GetParam())) && !quor::test::TestServers::required())
                GTEST_SKIP() << problem_.toStdString();
            FAIL() << problem_.toStdString();
        }
        TestBook& b = *book_;
        b.addAccount("1000", "Current Assets", "Chart of Accounts", "Assets", "Debit", "Header");
        b.addAccount("1010", "Cash", "1000", "Assets", "Debit");
        b.addAccount("1020", "Bank", "1000", "Assets", "Debit");
        b.addAccount("2000", "Loan", "Chart of Accounts", "Liabilities", "Credit");
        b.addAccount("3000", "Retained Earnings", "Chart of Accounts", "Equity", "Credit");
        b.addAccount("4000", "Sales", "Chart of Accounts", "Profit and Loss", "Credit");
        b.addAccount("5000", "Expenses", "Chart of Accounts", "Profit and Loss", "Debit");
        b.addAccount("9000", "Memo", "Chart of Accounts", "", "");
        const auto voucher = [&](int month, const char* type = "G", const char* centre = "") {
            return b.addVoucher("GE", QDate(2024, month, 10),
                                Record{{"vouType", QString::fromLatin1(type)}, {"vouCostCentre1", QString::fromLatin1(centre)}});
        };
        Record v = voucher(1);
        b.addLine(v, "1010", "500", "0");
        b.addLine(v, "2000", "0", "500");
        v = voucher(2, "S");
        b.addLine(v, "4000", "20", "0");
        b.addLine(v, "3000", "0", "20");
        v = voucher(3);
        b.addLine(v, "1020", "200", "0");
        b.addLine(v, "2000", "0", "200");
        v = voucher(3);
        b.addLine(v, "5000", "300", "0");
        b.addLine(v, "1000", "500", "0");
        b.addLine(v, "1010", "0", "800");
        v = voucher(3, "G", "C1");
        b.addLine(v, "1020", "70", "0", Record{{"vouCostCentre1", "C2"}});
        b.addLine(v, "4000", "0", "70", Record{{"vouCostCentre1", "C1"}});
        v = voucher(3);
        for (int i = 0; i < 10; ++i)
            b.addLine(v, "5000", "0.10", "0");
        b.addLine(v, "1010", "0", "1.00");
        v = voucher(3, "S");
        b.addLine(v, "4000", "50", "0");
        b.addLine(v, "3000", "0", "50");
        v = voucher(3);
        b.execute(QStringLiteral("INSERT INTO act_v_details (`vouKey`, `vouSequenceNo`, `vouAcctCode`, `vouDebit`, `vouCredit`) "
                                 "VALUES (%1, 0, '9000', NULL, NULL)")
                      .arg(RVDataModeller::quotedStringForObject(v.objectForKey("vouKey"), b.databaseType())));
        budget("202402", "2000", "", "999");
        budget("202403", "2000", "", "600");
        budget("202403", "2000", "C1", "400");
    }

    void budget(const char* month, const char* code, const char* centre, const char* amount)
    {
        book_->insert("act_consacct", Record{{"consYearMonth", month},
                                             {"consAcctCode", code},
                                             {"consCostCentre1", centre},
                                             {"consBudget", Decimal::fromString(QString::fromLatin1(amount))}});
    }

    // The top-level rows with their figures for a period.
    Array report(const BalancePeriod& period)
    {
        Array rows = book_->lookup("SELECT * FROM act_accounts WHERE `acctParent`='Chart of Accounts' ORDER BY `acctCode`");
        QString error;
        EXPECT_TRUE(BalancesEngine(book_->modeller(), period).setBalances(rows, &error)) << error.toStdString();
        return rows;
    }

    static Record find(const Array& rows, const QString& code)
    {
        for (const Value& value : rows) {
            const Record row = value.record();
            if (row.objectForKey("acctCode").text() == code)
                return row;
            const Record below = find(row.objectForKey(BalancesEngine::subAccountsKey).array(), code);
            if (!below.isEmpty())
                return below;
        }
        return Record();
    }

    QString problem_;
    std::unique_ptr<TestBook> book_;
};

QString all()
{
    return BalancesEngine::allCostCentres();
}

// Amount keys in this order: opening debit, opening credit, debit, credit,
// closing debit, closing credit, opening balance, net, closing balance,
// budget, balance.
const QStringList figureKeys{BalancesEngine::openingDebitKey,   BalancesEngine::openingCreditKey,
                             BalancesEngine::debitKey,          BalancesEngine::creditKey,
                             BalancesEngine::closingDebitKey,   BalancesEngine::closingCreditKey,
                             BalancesEngine::openingBalanceKey, BalancesEngine::netTransactionsKey,
                             BalancesEngine::closingBalanceKey, BalancesEngine::budgetKey,
                             BalancesEngine::balanceKey};

TEST_P(BalancesEngineBook, SignAndRollUpRules)
{
    struct Case {
        const char* what;
        BalancePeriod period;
        const char* code;
        QStringList figures;
    } const cases[] = {
        // A debit account gone negative keeps the negative amount in its debit column.
        {"debit account below zero", {"202403", "202403", all(), false}, "1010",
         {"500", "0", "0", "801", "-301", "0", "500", "-801", "-301", "0", "301"}},
        // The header: its own line plus both children, balance included.
        {"header with own line", {"202403", "202403", all(), false}, "1000",
         {"500", "0", "770", "801", "469", "0", "500", "-31", "469", "0", "-469"}},
        // Opening -500 and net -200 on a credit account; budget of the last month only.
        {"credit account", {"202403", "202403", all(), false}, "2000",
         {"0", "500", "0", "200", "0", "700", "500", "200", "700", "1000", "300"}},
        // A credit account with a debit balance shows a negative credit amount;
        // the transfer before the period counts in the opening, the one inside does not.
        {"transfers left out", {"202403", "202403", all(), false}, "4000",
         {"0", "-20", "0", "70", "0", "50", "-20", "70", "50", "0", "-50"}},
        {"transfers shown", {"202403", "202403", all(), true}, "4000",
         {"0", "-20", "50", "70", "0", "0", "-20", "20", "0", "0", "0"}},
        {"transfers shown, equity", {"202403", "202403", all(), true}, "3000",
         {"0", "20", "0", "50", "0", "70", "20", "50", "70", "0", "-70"}},
        // Ten floating-point tenths add up to exactly one.
        {"sums rounded as read", {"202403", "202403", all(), false}, "5000",
         {"0", "0", "301", "0", "301", "0", "0", "301", "301", "0", "-301"}},
        // The line's own cost centre counts, not its header's.
        {"line cost centre C2", {"202403", "202403", "C2", false}, "1000",
         {"0", "0", "70", "0", "70", "0", "0", "70", "70", "0", "-70"}},
        {"line cost centre C1", {"202403", "202403", "C1", false}, "4000",
         {"0", "0", "0", "70", "0", "70", "0", "70", "70", "0", "-70"}},
        {"budget of centre C1", {"202403", "202403", "C1", false}, "2000",
         {"0", "0", "0", "0", "0", "0", "0", "0", "0", "400", "400"}},
        // A first month after the last: opening up to the first, no movement,
        // budget of the last month.
        {"reversed period", {"202403", "202402", all(), false}, "2000",
         {"0", "500", "0", "0", "0", "500", "500", "0", "500", "999", "499"}},
        {"no lines at all", {"202312", "202312", all(), false}, "1020",
         {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        const Record row = find(report(c.period), QString::fromLatin1(c.code));
        ASSERT_FALSE(row.isEmpty()) << c.what;
        EXPECT_EQ(row.objectForKey(BalancesEngine::costCentreKey).text(), c.period.costCentre) << c.what;
        for (qsizetype i = 0; i < figureKeys.size(); ++i)
            EXPECT_EQ(row.objectForKey(figureKeys[i]).toDecimal(), Decimal::fromString(c.figures[i]))
                << c.what << ": " << figureKeys[i].toStdString() << " is "
                << row.objectForKey(figureKeys[i]).toString().toStdString();
    }
}

TEST_P(BalancesEngineBook, AnAccountWithoutSideGetsOnlyItsMovementAndANullSumReadsAsZero)
{
    const Record memo = find(report({"202403", "202403", all(), false}), "9000");
    EXPECT_EQ(memo.allKeys(), QStringList({"acctKey", "acctCode", "acctTitle", "acctParent", "acctGroup",
                                           "acctDebitCredit", "acctHeaderDetail", "acctDebtorCreditor", "acctRole",
                                           "acctCreditPeriod", "acctBankAcctNo", "subAccounts", "acctBudget",
                                           "acctCostCentre1", "acctDebit", "acctCredit"}));
    EXPECT_TRUE(memo.objectForKey(BalancesEngine::debitKey).isDecimal());
    EXPECT_EQ(memo.objectForKey(BalancesEngine::debitKey).toDecimal(), Decimal());
    EXPECT_EQ(memo.objectForKey(BalancesEngine::creditKey).toDecimal(), Decimal());
}

TEST_P(BalancesEngineBook, TotalsCountAListedChildOfAListedHeaderOnce)
{
    Array rows = report({"202403", "202403", all(), false});
    // A flat search listing the header, one of its children and the loan.
    const Array listed{find(rows, "1000"), find(rows, "1010"), find(rows, "2000")};
    const QHash<QString, Decimal> sums = BalancesEngine::totals(
        listed, {BalancesEngine::openingDebitKey, BalancesEngine::creditKey, BalancesEngine::closingCreditKey});
    EXPECT_EQ(sums.value(BalancesEngine::openingDebitKey), Decimal(500));
    EXPECT_EQ(sums.value(BalancesEngine::creditKey), Decimal::fromString(u"1001"));
    EXPECT_EQ(sums.value(BalancesEngine::closingCreditKey), Decimal(700));
}

TEST_P(BalancesEngineBook, AFailedStatementIsReportedAndLeavesTheFiguresAsTheyWere)
{
    Array rows = report({"202403", "202403", all(), false});
    const Record loan = find(rows, "2000");
    book_->execute("DROP TABLE act_consacct");
    QString error;
    EXPECT_FALSE(BalancesEngine(book_->modeller(), {"202401", "202401", all(), false}).setBalances(rows, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(loan.objectForKey(BalancesEngine::closingCreditKey).toDecimal(), Decimal(700));
}

TEST_P(BalancesEngineBook, SubAccountsAreReadOnceAndReused)
{
    Array rows = report({"202403", "202403", all(), false});
    const Record header = find(rows, "1000");
    const Array children = header.objectForKey(BalancesEngine::subAccountsKey).array();
    ASSERT_EQ(children.count(), 2);
    // An account added later is not seen by a recomputation of the same row.
    book_->addAccount("1030", "Petty Cash", "1000", "Assets", "Debit");
    QString error;
    ASSERT_TRUE(BalancesEngine(book_->modeller(), {"202401", "202403", all(), false}).setBalances(Array{header}, &error));
    EXPECT_EQ(header.objectForKey(BalancesEngine::subAccountsKey).array(), children);
    EXPECT_EQ(children.count(), 2);
    EXPECT_EQ(header.objectForKey(BalancesEngine::debitKey).toDecimal(), Decimal(1270));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, BalancesEngineBook, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
