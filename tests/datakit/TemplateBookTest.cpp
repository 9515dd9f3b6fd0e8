// The template book embedded as ":/Zirado.sqlite": a complete sample book that
// a new user starts from. Every voucher balances, every line and role points
// at a fitting account, the numbering survives the move of all vouchers into
// one month, and the book is one self-contained SQLite file.

#include "datakit/RVDataModeller.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "support/TempDir.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The book is read from a Qt resource, which cannot be written, so the fixture works on a copy.
const QString templateResource = QStringLiteral(":/Zirado.sqlite");

// Both helpers take Latin-1 column names so tests can pass them as plain C strings.
QString text(const Record& row, const char* key)
{
    return row.objectForKey(QString::fromLatin1(key)).text();
}

Decimal amount(const Record& row, const char* key)
{
    return row.objectForKey(QString::fromLatin1(key)).toDecimal();
}

// Gives each test its own writable copy of the template, opened through the data modeller as the
// application opens a book.
class TemplateBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = folder.filePath(QStringLiteral("Zirado.sqlite"));
        ASSERT_TRUE(QFile::copy(templateResource, path));
        // A copy of a resource keeps its read-only permissions; the owner needs write permission
        // for the book to be changed.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        book = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            QStringLiteral("SQLite"), folder.path(), QStringLiteral("Zirado.sqlite"), QString(), QString());
        ASSERT_TRUE(book);
    }

    // Records a failed lookup with the driver's error and returns an empty array, so the test
    // continues and the counts that follow fail too.
    Array rows(const QString& sql)
    {
        QString error;
        const std::optional<Array> found = book->lookup(sql, &error);
        EXPECT_TRUE(found.has_value()) << error.toStdString();
        return found.value_or(Array());
    }

    // The rows of a table by the value of one column.
    QHash<QString, Record> rowsBy(const QString& table, const char* key)
    {
        // Keys must be unique in the column, because insert replaces an earlier row that has the
        // same key.
        QHash<QString, Record> byKey;
        for (const Value& row : rows(QStringLiteral("SELECT * FROM %1").arg(table)))
            byKey.insert(text(row.record(), key), row.record());
        return byKey;
    }

    quor::test::TempDir folder;
    std::shared_ptr<RVDataModeller> book;
};

TEST(TemplateBookResource, IsOneSelfContainedSQLiteFile)
{
    QFile resource(templateResource);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    // The SQLite header is the first 100 bytes of the file; a shorter read means the resource is
    // not a database.
    const QByteArray header = resource.read(100);
    ASSERT_EQ(header.size(), 100);
    // The magic string includes its terminating NUL, so the length is given explicitly; without it
    // the constructor would stop at the NUL.
    EXPECT_EQ(header.left(16), QByteArray("SQLite format 3\0", 16));
    // Write and read format versions 1: a rollback journal, not WAL, so no
    // side file is part of the book.
    EXPECT_EQ(int(header.at(18)), 1);
    EXPECT_EQ(int(header.at(19)), 1);
}

TEST_F(TemplateBook, OpensAtTheBookVersionTheApplicationExpects)
{
    QStringList tables;
    // A failed listing gives an empty list, and the joined comparison below then fails, showing
    // every expected name.
    for (const Value& row : book->listTables().value_or(Array()))
        tables << text(row.record(), "table");
    // Sorted so the comparison does not depend on the order in which the driver lists tables.
    tables.sort();
    EXPECT_EQ(tables.join(QLatin1Char(' ')),
              QStringLiteral("act_accounts act_acctrole act_address act_company act_consacct act_costcentre "
                             "act_currency act_log act_payments act_v_details act_vouchers db_settings"));
    const Array versions = rows(QStringLiteral("SELECT * from db_settings"));
    ASSERT_EQ(versions.count(), 1);
    // The single settings row must carry the version string the build defines.
    EXPECT_EQ(text(versions.recordAt(0), "dbVersion"), QStringLiteral(QUOR_BOOK_VERSION));
}

TEST_F(TemplateBook, HoldsTheCompanyRecordMain)
{
    const Array companies = rows(QStringLiteral("SELECT * FROM act_company"));
    ASSERT_EQ(companies.count(), 1);
    const Record company = companies.recordAt(0);
    EXPECT_EQ(text(company, "comCode"), QStringLiteral("MAIN"));
    EXPECT_EQ(text(company, "comName"), QStringLiteral("Zirado Sample Trading Ltd"));
    EXPECT_EQ(text(company, "comLocalCurrency"), QStringLiteral("USD"));
    // Compared as the Decimal's text, so the stored rate must read exactly 7.
    EXPECT_EQ(amount(company, "comTaxPercent").toString(), QStringLiteral("7"));
    EXPECT_EQ(company.objectForKey(QStringLiteral("comFYStartMonth")).integer(), 1);
    // A closing month of 0 would make no month the end of a financial year.
    EXPECT_EQ(company.objectForKey(QStringLiteral("comFYClosingMonth")).integer(), 1);
    // The image column holds empty data.
    EXPECT_TRUE(company.objectForKey(QStringLiteral("comImage")).data().isEmpty());
}

// Sub-accounts share their parent's group and side; only header accounts have
// sub-accounts; the tree reaches all four groups.
TEST_F(TemplateBook, ChartOfAccountsIsOneConsistentTree)
{
    // Keyed by account code so each account's parent is found through its acctParent value.
    const QHash<QString, Record> accounts = rowsBy(QStringLiteral("act_accounts"), "acctCode");
    QSet<QString> topLevelGroups;
    for (const Record& account : accounts) {
        const QString parentCode = text(account, "acctParent");
        // Top-level accounts name the chart itself as their parent; they supply the set of groups
        // and skip the parent checks.
        if (parentCode == QLatin1String("Chart of Accounts")) {
            topLevelGroups << text(account, "acctGroup");
            continue;
        }
        // ASSERT stops the test at the first dangling parent, before value() could hand back an
        // empty record.
        ASSERT_TRUE(accounts.contains(parentCode)) << text(account, "acctCode").toStdString();
        const Record parent = accounts.value(parentCode);
        EXPECT_EQ(text(parent, "acctHeaderDetail"), QStringLiteral("Header")) << parentCode.toStdString();
        EXPECT_EQ(text(parent, "acctGroup"), text(account, "acctGroup")) << text(account, "acctCode").toStdString();
        EXPECT_EQ(text(parent, "acctDebitCredit"), text(account, "acctDebitCredit"))
            << text(account, "acctCode").toStdString();
    }
    // Exactly four groups, so neither a missing group nor an extra one passes.
    EXPECT_EQ(topLevelGroups, (QSet<QString>{QStringLiteral("Assets"), QStringLiteral("Liabilities"),
                                             QStringLiteral("Equity"), QStringLiteral("Profit and Loss")}));
}

// A document prints the party's name above its address: the address starts
// after the name and never repeats it.
TEST_F(TemplateBook, EveryDebtorAndCreditorHasAnAddressStartingAfterItsName)
{
    // A party without an address row gets an empty record from value(), so its first line is empty
    // and fails the check below.
    const QHash<QString, Record> addresses = rowsBy(QStringLiteral("act_address"), "acctCode");
    QStringList parties;
    // Debtors and creditors are the accounts with a non-empty acctDebtorCreditor; ordering by code
    // fixes the order of the list checked at the end.
    for (const Value& row : rows(QStringLiteral("SELECT * FROM act_accounts WHERE `acctDebtorCreditor`<>'' "
                                                "ORDER BY `acctCode`"))) {
        const Record account = row.record();
        parties << text(account, "acctCode") + QLatin1Char(' ') + text(account, "acctDebtorCreditor");
        EXPECT_EQ(text(account, "acctHeaderDetail"), QStringLiteral("Detail"));
        const Record address = addresses.value(text(account, "acctCode"));
        EXPECT_FALSE(text(address, "acctAddressLine1").isEmpty()) << text(account, "acctCode").toStdString();
        // No address line may equal the account's title, not only the first.
        for (const char* line :
             {"acctAddressLine1", "acctAddressLine2", "acctAddressLine3", "acctAddressLine4"})
            EXPECT_NE(text(address, line), text(account, "acctTitle"))
                << text(account, "acctCode").toStdString();
    }
    EXPECT_EQ(parties.join(QStringLiteral(", ")),
              QStringLiteral("1210 Debtor, 1220 Debtor, 2110 Creditor, 2120 Creditor"));
}

// Each role sits on an account that the role picker offers for it.
TEST_F(TemplateBook, EveryRoleIsHeldByAFittingAccount)
{
    // Each case names a role, the group and side its holders must have, and how many accounts hold
    // it; only CheckingAcct has two holders.
    const struct {
        const char* role;
        const char* group;
        const char* debitCredit;
        int holders;
    } cases[] = {{"CheckingAcct", "Assets", "Debit", 2},
                 {"BankChargesAcct", "Profit and Loss", "Debit", 1},
                 {"ExchangeGainLossAcct", "Profit and Loss", "Debit", 1},
                 {"PandLAcct", "Equity", "Credit", 1},
                 {"TaxPayableAcct", "Liabilities", "Credit", 1}};
    const QHash<QString, Record> roles = rowsBy(QStringLiteral("act_acctrole"), "code");
    // Five roles, one per case, so a role in the table without a case here fails this count.
    EXPECT_EQ(roles.size(), 5);
    for (const auto& c : cases) {
        EXPECT_FALSE(text(roles.value(QString::fromLatin1(c.role)), "description").isEmpty()) << c.role;
        const Array holders = rows(QStringLiteral("SELECT * FROM act_accounts WHERE `acctRole`='%1'")
                                       .arg(QString::fromLatin1(c.role)));
        EXPECT_EQ(holders.count(), c.holders) << c.role;
        for (const Value& holder : holders) {
            EXPECT_EQ(text(holder.record(), "acctGroup"), QString::fromLatin1(c.group)) << c.role;
            EXPECT_EQ(text(holder.record(), "acctDebitCredit"), QString::fromLatin1(c.debitCredit)) << c.role;
            EXPECT_EQ(text(holder.record(), "acctHeaderDetail"), QStringLiteral("Detail")) << c.role;
        }
    }
}

TEST_F(TemplateBook, EveryVoucherBalancesOnDetailAccountsAndLevelOneCostCentres)
{
    // Accounts and cost centres are loaded once and looked up for each line instead of being
    // queried per line.
    const QHash<QString, Record> accounts = rowsBy(QStringLiteral("act_accounts"), "acctCode");
    const QHash<QString, Record> costCentres = rowsBy(QStringLiteral("act_costcentre"), "code");
    // Per voucher key: the running debit minus credit of its lines, and how many lines it has.
    QHash<QString, Decimal> balance;
    QHash<QString, int> lineCount;
    for (const Value& row : rows(QStringLiteral("SELECT * FROM act_v_details"))) {
        const Record line = row.record();
        const QString account = text(line, "vouAcctCode");
        EXPECT_EQ(text(accounts.value(account), "acctHeaderDetail"), QStringLiteral("Detail")) << account.toStdString();
        EXPECT_EQ(costCentres.value(text(line, "vouCostCentre1")).objectForKey(QStringLiteral("centrelevel")).integer(), 1)
            << text(line, "vouKey").toStdString();
        // A voucher with lines debiting 107 and crediting 100 and 7 sums to 107 - 100 - 7 = 0.
        balance[text(line, "vouKey")] += amount(line, "vouDebit") - amount(line, "vouCredit");
        ++lineCount[text(line, "vouKey")];
    }
    const QHash<QString, Record> vouchers = rowsBy(QStringLiteral("act_vouchers"), "vouKey");
    // Counted from the voucher table, not from the lines, so a voucher with no lines is still
    // counted.
    EXPECT_EQ(vouchers.size(), 14);
    for (const Record& voucher : vouchers) {
        const QString key = text(voucher, "vouKey");
        // A voucher without lines has no entry, so value() gives a default Decimal, which must
        // read as zero for notes to pass.
        EXPECT_TRUE(balance.value(key).isZero()) << text(voucher, "vouRefNo").toStdString() << " is off by "
                                                 << balance.value(key).toString().toStdString();
        // Notes carry an over-payment and have no lines of their own.
        const bool note = !text(voucher, "vouInvoiceType").isEmpty();
        // Lines and note status must agree both ways: a note with lines fails, and so does an
        // ordinary voucher without any.
        EXPECT_EQ(lineCount.value(key) == 0, note) << text(voucher, "vouRefNo").toStdString();
        EXPECT_TRUE(costCentres.contains(text(voucher, "vouCostCentre1"))) << text(voucher, "vouRefNo").toStdString();
    }
    // The converse check: every key that appears on a line belongs to a voucher.
    for (const QString& key : balance.keys())
        EXPECT_TRUE(vouchers.contains(key)) << "line of no voucher: " << key.toStdString();
}

// A new book moves every voucher into the current month and keeps the last
// four characters of each reference number: so numbers are unique per
// numbering type across the whole book, every reference has the ten
// characters of type, year, month, "/" and four digits, and every day exists
// in every month.
TEST_F(TemplateBook, NumbersSurviveTheMoveOfAllVouchersIntoOneMonth)
{
    // One of five type letters, four digits of year and month, a slash and four digits: ten
    // characters.
    const QRegularExpression referenceForm(QStringLiteral("^[GPRJS]\\d{4}/\\d{4}$"));
    QSet<QString> numbers;
    QSet<QString> journals;
    for (const Value& row : rows(QStringLiteral("SELECT * FROM act_vouchers"))) {
        const Record voucher = row.record();
        const QString reference = text(voucher, "vouRefNo");
        // The stored date is taken in local time before year, month and day are read.
        const QDate date = voucher.objectForKey(QStringLiteral("vouTransDate")).date().toLocalTime().date();
        const qint64 year = voucher.objectForKey(QStringLiteral("vouYear")).integer();
        const qint64 month = voucher.objectForKey(QStringLiteral("vouMonth")).integer();
        const qint64 runningNo = voucher.objectForKey(QStringLiteral("vouRunningNo")).integer();
        EXPECT_TRUE(referenceForm.match(reference).hasMatch()) << reference.toStdString();
        // Type P, year 2024, month 3 and running number 7 give P2403/0007: the year is cut to two
        // digits and the others are zero-padded.
        EXPECT_EQ(reference, QStringLiteral("%1%2%3/%4")
                                 .arg(text(voucher, "vouType"))
                                 .arg(year % 100, 2, 10, QLatin1Char('0'))
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(runningNo, 4, 10, QLatin1Char('0')));
        // Year and month are joined without a separator, so 2024 and 3 give 202403.
        EXPECT_EQ(text(voucher, "vouYearMonth"), QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(date.year(), year) << reference.toStdString();
        EXPECT_EQ(date.month(), month) << reference.toStdString();
        // Days up to 28 exist in every month, so moving a voucher into any month keeps its day
        // valid.
        EXPECT_LE(date.day(), 28) << reference.toStdString();
        // Uniqueness is checked per type and running number, since after the move every voucher
        // shares one year and month.
        EXPECT_FALSE(numbers.contains(text(voucher, "vouType") + QString::number(runningNo))) << reference.toStdString();
        numbers << text(voucher, "vouType") + QString::number(runningNo);
        journals << text(voucher, "vouJournalType");
    }
    // All six journal types must appear, no more and no fewer.
    EXPECT_EQ(journals, (QSet<QString>{QStringLiteral("GE"), QStringLiteral("CP"), QStringLiteral("CR"),
                                       QStringLiteral("AP"), QStringLiteral("AR"), QStringLiteral("PA")}));
}

// Invoices carry tax; payables are stored negative, receivables positive.
TEST_F(TemplateBook, InvoicesCarryTaxWithPayablesStoredNegative)
{
    int invoices = 0;
    // Invoices are the AP and AR vouchers with an empty invoice type; notes carry DN or CN there
    // and are left out.
    for (const Value& row : rows(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouJournalType` IN ('AP', 'AR') "
                                                "AND `vouInvoiceType`=''"))) {
        const Record invoice = row.record();
        // The sign turns both cases into one positive check: an AP amount of -107 times -1 gives
        // 107, which is above 0.
        const int sign = text(invoice, "vouJournalType") == QLatin1String("AP") ? -1 : 1;
        EXPECT_EQ((amount(invoice, "vouAmt") * Decimal(sign)).compare(Decimal(0)), 1) << text(invoice, "vouRefNo").toStdString();
        EXPECT_EQ((amount(invoice, "vouAmtTax") * Decimal(sign)).compare(Decimal(0)), 1) << text(invoice, "vouRefNo").toStdString();
        EXPECT_FALSE(text(invoice, "vouArapCode").isEmpty()) << text(invoice, "vouRefNo").toStdString();
        ++invoices;
    }
    // Five invoices in all, so an invoice lost from the filter is caught.
    EXPECT_EQ(invoices, 5);
}

// The debit and the credit note are found as a new book's date shift finds
// them, and each names the payment that made it; every payment is fully
// allocated to its invoices and its note.
TEST_F(TemplateBook, PaymentsAreAllocatedToInvoicesAndTheirOverPaymentNotes)
{
    // All vouchers by key, used to resolve both ends of each payment link.
    const QHash<QString, Record> vouchers = rowsBy(QStringLiteral("act_vouchers"), "vouKey");
    const struct {
        const char* journal;
        const char* invoiceType;
        const char* description;
        const char* paymentType;
    } notes[] = {{"AR", "DN", "DEBIT NOTE", "P"}, {"AP", "CN", "CREDIT NOTE", "R"}};
    for (const auto& expected : notes) {
        const Array found = rows(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouInvoiceType`='%1'")
                                     .arg(QString::fromLatin1(expected.invoiceType)));
        ASSERT_EQ(found.count(), 1) << expected.invoiceType;
        const Record note = found.recordAt(0);
        EXPECT_EQ(text(note, "vouJournalType"), QString::fromLatin1(expected.journal));
        EXPECT_EQ(text(note, "vouDescription"), QString::fromLatin1(expected.description));
        // Exactly one payment link must point at the note, and the note's invoice number names
        // that payment's reference.
        const Array links = rows(QStringLiteral("SELECT * FROM act_payments WHERE `vouInvoiceKey`='%1'")
                                     .arg(text(note, "vouKey")));
        ASSERT_EQ(links.count(), 1) << expected.invoiceType;
        const Record payment = vouchers.value(text(links.recordAt(0), "vouKey"));
        EXPECT_EQ(text(payment, "vouType"), QString::fromLatin1(expected.paymentType));
        EXPECT_EQ(text(note, "vouInvoiceNo"), text(payment, "vouRefNo"));
        EXPECT_EQ(text(note, "vouArapCode"), text(payment, "vouArapCode"));
    }

    QHash<QString, Decimal> allocated;
    for (const Value& row : rows(QStringLiteral("SELECT * FROM act_payments"))) {
        const Record link = row.record();
        const Record payment = vouchers.value(text(link, "vouKey"));
        const Record item = vouchers.value(text(link, "vouInvoiceKey"));
        ASSERT_EQ(text(payment, "vouJournalType"), QStringLiteral("PA"));
        ASSERT_FALSE(item.isEmpty()) << "link to no voucher: " << text(link, "vouInvoiceKey").toStdString();
        // A link's date must equal its payment's date.
        EXPECT_EQ(link.objectForKey(QStringLiteral("vouTransDate")), payment.objectForKey(QStringLiteral("vouTransDate")));
        // The note this payment produced is recognised by its vouInvoiceNo naming the payment's
        // reference.
        const bool ownNote = text(item, "vouInvoiceNo") == text(payment, "vouRefNo");
        // The payment's own note counts with its amount negated, every other item with applied
        // amount plus applied tax: a payment of 60 applying 50 + 3.50 to an invoice, with a note
        // whose vouAmt is -6.50, gives 53.50 + 6.50 = 60.
        allocated[text(payment, "vouKey")] += ownNote ? -amount(item, "vouAmt")
                                                      : amount(link, "vouAppAmt") + amount(link, "vouAppAmtTax");
    }
    int payments = 0;
    for (const Record& voucher : vouchers)
        if (text(voucher, "vouJournalType") == QLatin1String("PA")) {
            // Full allocation means equal amounts; a payment with no links has a default, zero
            // allocation, which fails unless its amount is zero.
            EXPECT_EQ(allocated.value(text(voucher, "vouKey")).compare(amount(voucher, "vouAmt")), 0)
                << text(voucher, "vouRefNo").toStdString();
            ++payments;
        }
    // Exactly two PA vouchers, so the checks above ran on both payments.
    EXPECT_EQ(payments, 2);
}

// The stored formats are the money formatter's own archives: a formatter set
// up from the book for either currency shows amounts in the accounting form.
TEST_F(TemplateBook, CurrencyFormatsDecodeIntoMoneyFormatters)
{
    QStringList codes;
    for (const Value& row : rows(QStringLiteral("SELECT `currencyCode` FROM act_currency ORDER BY `currencyCode` ")))
        codes << text(row.record(), "currencyCode");
    EXPECT_EQ(codes, (QStringList{QStringLiteral("EUR"), QStringLiteral("USD")}));
    for (const QString& code : codes) {
        RVDecimalNumberFormatter formatter;
        // The formatter reads the stored format through this provider, so it sees this test's copy
        // of the book.
        formatter.setDataModellerProvider([this] { return book; });
        // Set to 0 first, so the check below shows that the stored format, not this setting, gives
        // two fraction digits.
        formatter.setMaximumFractionDigits(0);
        formatter.setFormatForCurrencyCode(code);
        EXPECT_EQ(formatter.maximumFractionDigits(), 2) << code.toStdString();
        EXPECT_EQ(formatter.stringFromNumber(Decimal::fromString(u"1234.5")), QStringLiteral("1,234.50"));
        // A negative amount appears in parentheses, without a minus sign.
        EXPECT_EQ(formatter.stringFromNumber(Decimal::fromString(u"-1234.5")), QStringLiteral("(1,234.50)"));
    }
}

TEST_F(TemplateBook, HoldsNoMonthStatusAndNoMonthlyFigures)
{
    // A failed lookup also gives zero rows here, but rows() has already reported it as a failure.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM act_log")).count(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM act_consacct")).count(), 0);
}

} // namespace
