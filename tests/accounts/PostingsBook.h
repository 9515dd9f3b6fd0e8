/*
 * A test fixture on top of AccountBook that fixes the clock at 10 January 2025, sets the company's
 * financial-year start, posts three balanced vouchers and one budget row, and records every
 * budget-saved notification. Its helpers write company columns to both the database and the
 * launcher's root object, add vouchers and budget rows, and turn budget and posting rows into
 * plain texts that tests can compare. request() builds a MonthlyPostings request from the stored
 * account and the root object's financial-year start. Every helper needs book_ and launcher_, so
 * AccountBook::SetUp must have run first.
 */
#pragma once

#include "AccountBook.h"

#include "accounts/MonthlyPostings.h"
#include "book/VoucherNotifications.h"

#include <QDate>
#include <QStringList>

// AccountBook on 10 January 2025 with these vouchers (all "GE"):
//
//   2024-06-15  1110 Cash      debit 100   2100 Tax Payable credit 100
//   2024-08-10  1120 Bank      debit  50   2100 Tax Payable credit  50
//   2025-03-05  1200 Equipment debit  30   1110 Cash        credit  30
//
// and a budget of 80 for 1110 in August 2024. The company's financial year
// starts in July 2024. Every "BudgetSaved" is recorded as "<month> <code>".
class PostingsBook : public AccountBook {
protected:
    void SetUp() override
    {
        AccountBook::SetUp();
        // A skipped or fatally failed base setup may leave book_ unusable, so nothing below may
        // run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The fixed date has to agree with the currentYear 2025 and currentMonth 1 that request()
        // hard-codes.
        OpenBook::setClock([] { return QDate(2025, 1, 10); });
        setCompany({{"comFYStartYear", 2024}, {"comFYStartMonth", 7}});
        voucher(QDate(2024, 6, 15), "1110", "2100", "100");
        voucher(QDate(2024, 8, 10), "1120", "2100", "50");
        voucher(QDate(2025, 3, 5), "1200", "1110", "30");
        budget("202408", "1110", "", "80");
        // Each notification adds "<yearMonth> <first account code>", for example "202408 1110"; an
        // empty code list gives an empty code after the space.
        center().addObserver(this, AccountNotifications::budgetSaved, [this](const platform::Notification& n) {
            const Record object = n.object.value<Record>();
            budgetsHeard_.append(object.objectForKey(VoucherNotifications::yearMonth).toString() + QLatin1Char(' ') +
                                 object.objectForKey(VoucherNotifications::accountCodes).array().list().value(0).toString());
        });
    }

    // Changes columns of the company row, in the book and in the delegate.
    void setCompany(const Record& fields)
    {
        // Each key becomes "`key` = <quoted value>" for the book's database type, for example
        // "`comFYStartMonth` = 7".
        QStringList sets;
        for (const QString& key : fields.allKeys())
            sets.append(QStringLiteral("`%1` = %2").arg(key, RVDataModeller::quotedStringForObject(
                                                                 fields.objectForKey(key), book_->databaseType())));
        book_->execute(QStringLiteral("UPDATE act_company SET %1 WHERE `comCode` = 'MAIN'").arg(sets.join(", ")));
        // Reloading the row keeps the root object in step with the database; without it, request()
        // would read the financial-year start from before the update.
        launcher_->book().setRootObject(book_->lookup("SELECT * FROM act_company WHERE `comCode` = 'MAIN'").recordAt(0));
    }

    Record voucher(const QDate& date, const QString& debitCode, const QString& creditCode, const QString& amount,
                   const QString& costCentre = QString())
    {
        const Record header = book_->addVoucher("GE", date, {{"vouCostCentre1", costCentre}});
        // The debit line and the credit line carry the same amount, so every voucher balances.
        book_->addLine(header, debitCode, amount, "0");
        book_->addLine(header, creditCode, "0", amount);
        return header;
    }

    void budget(const QString& month, const QString& code, const QString& costCentre, const QString& amount)
    {
        // consYear and consMonth come from the month text, so "202408" gives 2024 and 8; consDebit
        // is always written as 7, whatever the vouchers hold.
        book_->insert("act_consacct", {{"consYearMonth", month},
                                       {"consAcctCode", code},
                                       {"consCostCentre1", costCentre},
                                       {"consCostCentre2", QString()},
                                       {"consCostCentre3", QString()},
                                       {"consYear", month.left(4).toLongLong()},
                                       {"consMonth", month.right(2).toLongLong()},
                                       {"consBudget", Decimal::fromString(amount)},
                                       {"consDebit", Decimal(7)}});
    }

    // "<month> <cost centre> <budget>" of every budget row, by month.
    QStringList budgets(const QString& code)
    {
        // The rows are ordered by month, then by the first cost centre, so the list's order does
        // not depend on insertion order.
        QStringList rows;
        for (const Value& row :
             book_->lookup(QStringLiteral("SELECT * FROM act_consacct WHERE `consAcctCode` = '%1' "
                                          "ORDER BY `consYearMonth`, `consCostCentre1`")
                               .arg(code)))
            rows.append(QStringLiteral("%1 %2 %3")
                            .arg(row.record().objectForKey("consYearMonth").toString(),
                                 row.record().objectForKey("consCostCentre1").toString(),
                                 amountText(row.record().objectForKey("consBudget"))));
        return rows;
    }

    // An amount with two decimals, as the tests write them.
    static QString amountText(const Value& value)
    {
        // The amount goes through a double and is printed with two decimals, so 80 becomes
        // "80.00".
        return QString::number(value.toDecimal().toDouble(), 'f', 2);
    }

    // "<month> <centre> <opening> <debit> <credit> <closing> <budget> <difference>".
    static QString postingText(const Record& row)
    {
        QStringList fields{row.objectForKey(MonthlyPostings::yearMonthKey).toString(),
                           row.objectForKey("acctCostCentre1").toString()};
        // These amounts follow the two leading texts in the order the comment above gives:
        // opening, debit, credit, closing, budget, difference.
        for (const char* key : {"acctOpeningBalance", "acctDebit", "acctCredit", "acctClosingBalance", "acctBudget",
                                "acctBalance"})
            fields.append(amountText(row.objectForKey(QString::fromLatin1(key))));
        return fields.join(QLatin1Char(' '));
    }

    static QStringList postingTexts(const Array& rows)
    {
        QStringList texts;
        for (const Value& row : rows)
            texts.append(postingText(row.record()));
        return texts;
    }

    static QStringList monthsOf(const Array& rows)
    {
        QStringList months;
        for (const Value& row : rows)
            months.append(row.record().objectForKey(MonthlyPostings::yearMonthKey).toString());
        return months;
    }

    MonthlyPostings::Request request(const QString& code, bool breakdown = false)
    {
        MonthlyPostings::Request request;
        request.account = stored(code);
        request.breakdownByCostCentres = breakdown;
        // Both financial-year fields come from the root object, so they reflect the last
        // setCompany call.
        request.financialYearStartYear = launcher_->book().rootObject()->objectForKey("comFYStartYear");
        request.financialYearStartMonth = launcher_->book().rootObject()->objectForKey("comFYStartMonth");
        request.currentYear = 2025;
        request.currentMonth = 1;
        return request;
    }

    // Holds the texts in the order the notifications arrived.
    QStringList budgetsHeard_;
};

// Lets gtest print a QString in a failure message as quoted text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
