// Hostile text through the accounts on every back end: codes, titles and
// address lines saved through the account store and read back equal,
// over-long ones refused before anything is written, and the chart window
// showing, finding, printing and exporting them as typed.

#include "AccountWindowBook.h"
#include "ReportWindowsSettled.h"

#include "accounts/AccountRecordController.h"
#include "accounts/AccountStore.h"
#include "accounts/ChartOfAccountsController.h"
#include "accounts/StatementOfAcctController.h"
#include "platform/core/Localization.h"
#include "platform/core/MainThread.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/WindowRegistry.h"
#include "support/HostileText.h"
#include "support/PrintedPdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace AccountKeys;
using quor::test::HostileText;
using quor::test::hostileTexts;
using quor::test::hostileTextsExceptEmpty;
using quor::test::textOfLength;
using Code = AccountStore::Code;

namespace {

// The four address-line columns: each saved address fills them all, and the read-back check
// compares them together with the postal code and country.
const QStringList addressLineColumns{acctAddressLine1, acctAddressLine2, acctAddressLine3, acctAddressLine4};

// The chart of AccountBook with one top-level debtor per text of the corpus,
// its code and title the text, saved through the account store, and one
// more whose code and title fill their columns exactly.
class HostileAccounts : public AccountWindowBook {
protected:
    // Seeds one account per non-empty corpus text and one more at the column limits. Each is saved
    // through the store rather than inserted directly, so the store's own checks run on every
    // text.
    void SetUp() override
    {
        AccountWindowBook::SetUp();
        // A skipped or failed base SetUp leaves no book to seed, so nothing is written then.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A code of blanks only is refused: that account takes the text's
        // name as its code and the blanks as its title.
        for (const HostileText& text : hostileTextsExceptEmpty())
            corpus_.append({text.name,
                            text.text.trimmed().isEmpty() ? QString::fromLatin1(text.name) : text.text,
                            text.text});
        // The code is exactly 50 characters and the title exactly 255. The refusals below show
        // that 51 and 256 are rejected with codeTooLong and titleTooLong.
        corpus_.append({"AtColumnLength", textOfLength(50), textOfLength(255, 1)});
        for (const Account& account : corpus_) {
            QString error;
            // A refused save is a fatal failure inside SetUp, so gtest skips the test body. The
            // store's error text names the account in the failure message.
            ASSERT_EQ(store_.saveAccount(seed(account.code, account.title), false, &error), Code::saved)
                << account.name << ": " << error.toStdString();
        }
    }

    // Deletes the chart windows before the base TearDown runs. A QPointer to a window that is
    // already gone yields null, and deleting null does nothing.
    void TearDown() override
    {
        for (const QPointer<ChartOfAccountsController>& window : windows_)
            delete window.data();
        AccountWindowBook::TearDown();
    }

    // name only labels traces and failure messages; code and title are exactly what was saved.
    struct Account {
        const char* name;
        QString code;
        QString title;
    };

    // Both the corpus and the refusals are built from this one record shape, so the two differ
    // only in code and title.
    static Record seed(const QString& code, const QString& title)
    {
        // The new account sits under the chart root, so every corpus account is top level.
        Record account = AccountStore::newAccountSeed(AccountOutline::chartRootObject());
        account.setObject(code, acctCode);
        account.setObject(title, acctTitle);
        account.setObject(QStringLiteral("Assets"), acctGroup);
        account.setObject(debit, acctDebitCredit);
        account.setObject(debtor, acctDebtorCreditor);
        return account;
    }

    // Used to show that a refused save leaves the row count of act_accounts unchanged.
    qint64 rowsOf(const QString& table)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table));
    }

    // Every opened window is recorded in windows_ so TearDown deletes it. It is settled before
    // return so its rows are present when the caller reads them.
    ChartOfAccountsController* openChart()
    {
        auto* window = new ChartOfAccountsController;
        windows_.append(window);
        window->showWindow();
        settle(window);
        return window;
    }

    // Holds the corpus in insertion order; the address test uses its first entry as the account
    // whose line is over-long.
    AccountStore store_;
    QList<Account> corpus_;
    QList<QPointer<ChartOfAccountsController>> windows_;
};

// Checks, in order, the read-back of accounts, the read-back of addresses, the refused accounts,
// and a refused address that leaves the stored one untouched.
TEST_P(HostileAccounts, CodesTitlesAndAddressesAreStoredAndReadBackAsTypedAndOverLongOnesAreRefusedWhole)
{
    for (const Account& account : corpus_) {
        SCOPED_TRACE(account.name);
        // The key is quoted for the current back end, so the same query text runs on every
        // database type.
        const Array rows = book_->lookup(QStringLiteral("SELECT * FROM `act_accounts` WHERE `acctKey` = %1")
                                             .arg(RVDataModeller::quotedStringForObject(
                                                 stored(account.code).objectForKey(acctKey), book_->databaseType())));
        ASSERT_EQ(rows.count(), 1);
        EXPECT_EQ(rows.recordAt(0).objectForKey(acctCode).text(), account.code);
        EXPECT_EQ(rows.recordAt(0).objectForKey(acctTitle).text(), account.title);
    }

    // Every address through the address save, each keyed by its own account.
    QHash<QString, Record> addresses;
    for (const Account& account : corpus_) {
        // Each address is keyed by its account's code, which is also the key of the hash used for
        // read-back.
        Record address{{acctCode, account.code}};
        for (const QString& column : addressLineColumns)
            address.setObject(account.name == QLatin1String("AtColumnLength") ? textOfLength(255, 2) : account.title,
                              column);
        // The postal code holds 20 characters, the country 100.
        address.setObject(account.title.toUcs4().size() <= 20 ? account.title : textOfLength(20), acctAddressPostal);
        address.setObject(account.title.toUcs4().size() <= 100 ? account.title : textOfLength(100), acctAddressCountry);
        address.setObject(30, acctCreditPeriod);
        QString message;
        // An empty Record stands in for the earlier address of an account that has none yet. At
        // the refusal below, the saved address takes its place.
        EXPECT_TRUE(AccountStore::saveAddress(address, Record(), &message))
            << account.name << ": " << message.toStdString();
        addresses.insert(account.code, address);
    }
    const Array stored = book_->lookup(QStringLiteral("SELECT * FROM `act_address`"));
    // Exactly one row per corpus account, so no address is dropped or written twice.
    ASSERT_EQ(stored.count(), corpus_.count());
    for (const Value& row : stored) {
        const Record address = row.record();
        const QString code = address.objectForKey(acctCode).text();
        ASSERT_TRUE(addresses.contains(code)) << code.toStdString();
        for (const QString& column : addressLineColumns + QStringList{acctAddressPostal, acctAddressCountry})
            EXPECT_EQ(address.objectForKey(column).text(), addresses.value(code).objectForKey(column).text())
                << code.toStdString() << " " << column.toStdString();
    }

    // Refusals: nothing is written, and the reason names the limit.
    const qint64 accounts = rowsOf(QStringLiteral("act_accounts"));
    struct Refusal {
        const char* name;
        QString code;
        QString title;
        int expected;
    };
    // Each refusal is the first value past its rule. Blanks-only counts as empty, code 51 is one
    // past 50, and title 256 is one past 255.
    const Refusal refusals[] = {
        {"empty code", QString(), QStringLiteral("No code"), Code::codeEmpty},
        {"code of blanks only", QStringLiteral("   "), QStringLiteral("Blank code"), Code::codeEmpty},
        {"code one over", textOfLength(51), QStringLiteral("Long code"), Code::codeTooLong},
        {"title one over", QStringLiteral("LONG"), textOfLength(256), Code::titleTooLong},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        QString error;
        EXPECT_EQ(store_.saveAccount(seed(refusal.code, refusal.title), false, &error), refusal.expected);
        // Every refusal code has a message, not only the one whose text is checked next.
        EXPECT_FALSE(store_.messageForCode(refusal.expected).isEmpty());
    }
    EXPECT_EQ(store_.messageForCode(Code::codeTooLong),
              "Account Code must not be longer than 50 characters.");
    EXPECT_EQ(rowsOf(QStringLiteral("act_accounts")), accounts);

    Record longLine = addresses.value(corpus_.first().code).clone();
    longLine.setObject(textOfLength(256), acctAddressLine2);
    QString message;
    EXPECT_FALSE(AccountStore::saveAddress(longLine, addresses.value(corpus_.first().code), &message));
    EXPECT_EQ(message, "Address line 2 must not be longer than 255 characters.");
    EXPECT_EQ(book_->lookup(QStringLiteral("SELECT `acctAddressLine2` FROM `act_address` WHERE `acctCode` = %1")
                                .arg(RVDataModeller::quotedStringForObject(corpus_.first().code,
                                                                           book_->databaseType())))
                  .recordAt(0)
                  .objectForKey(acctAddressLine2)
                  .text(),
              addresses.value(corpus_.first().code).objectForKey(acctAddressLine2).text());
}

// The window shows every code and title as typed (never as markup), a
// search finds exactly the accounts whose code or title holds the text
// (percent signs and underscores match only themselves), and the chart
// prints and exports the texts as typed.
TEST_P(HostileAccounts, TheChartShowsFindsPrintsAndExportsTheTextsAsTyped)
{
    ChartOfAccountsController* chart = openChart();
    // shownRows maps each code to the title the window shows. A title shown as markup would fail
    // to match its typed text.
    const QHash<QString, QString> shown = shownRows(chart);
    for (const Account& account : corpus_) {
        SCOPED_TRACE(account.name);
        ASSERT_TRUE(shown.contains(account.code));
        EXPECT_EQ(shown.value(account.code), account.title);
    }

    QHash<QString, QString> accounts;
    for (const Account& account : corpus_)
        accounts.insert(account.code, account.title);
    // The searches are made from the texts of the codes and titles. A search for a percent sign or
    // underscore must not match other accounts.
    expectSearchesFind(chart, accounts);

    // The print is captured through the PDF written to the test folder, and its text is compared.
    const QString printed =
        quor::test::printedText(folder_.filePath(QStringLiteral("chart.pdf")), [chart] { chart->printList(); });
    for (const Account& account : corpus_) {
        if (account.name == QLatin1String("AtColumnLength"))
            continue; // wider than its printed column
        EXPECT_TRUE(quor::test::printedTextShows(printed, account.title))
            << account.name << " not in:\n" << printed.toStdString();
    }

    // Field names are turned off so every exported row is an account row.
    chart->exportFieldNames->setChecked(false);
    const QString exported =
        quor::test::exportedText(folder_.path(), QStringLiteral("chart.csv"), [chart] { chart->exportList(); });
    const QHash<QString, QString> exportedTitles = exportedRows(exported);
    // An outline's export trims blanks and tabs at both ends of a text.
    const auto trimmed = quor::test::outlineExportText;
    for (const Account& account : corpus_) {
        SCOPED_TRACE(account.name);
        ASSERT_TRUE(exportedTitles.contains(trimmed(account.code)));
        EXPECT_EQ(exportedTitles.value(trimmed(account.code)), trimmed(account.title));
    }
}

// The account's own window shows its code and title as plain text.
TEST_P(HostileAccounts, AnAccountWindowShowsMarkupAsPlainText)
{
    // The same markup is used as both code and title, so the window title must read it twice with
    // a space between.
    const QString script = QStringLiteral("<script>alert(1)</script>");
    auto* window = qobject_cast<AccountRecordController*>(AccountRecordController::showAccountWindow(script, script));
    ASSERT_NE(window, nullptr);
    // The window is read only once its searches have finished, or the fields could still be empty.
    platform::MainThread::processUntil([window] { return window->pendingSearches() == 0; });
    quor::test::settleReportWindows();
    EXPECT_EQ(window->window()->windowTitle(), script + QLatin1Char(' ') + script);
    int showing = 0;
    // Each label holding the markup must be plain text. A rich-text label would render the tags
    // instead of showing them.
    for (const QLabel* label : window->window()->findChildren<QLabel*>()) {
        if (!label->text().contains(QStringLiteral("<script>")))
            continue;
        ++showing;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    for (const QLineEdit* field : window->window()->findChildren<QLineEdit*>())
        if (field->text().contains(QStringLiteral("<script>")))
            ++showing;
    // At least one label or field must hold the markup, so the checks cannot pass on a window that
    // shows nothing.
    EXPECT_GT(showing, 0);
}

// A debtor whose title and address lines are texts of the corpus, with one
// open invoice per text (its description and invoice number): the statement
// shows, prints and exports them as typed, the address lines escaped as data.
TEST_P(HostileAccounts, TheStatementShowsPrintsAndExportsAddressDescriptionsAndInvoiceNumbersAsTyped)
{
    const QStringList address{QStringLiteral("O'Brien \"Big\" <b>Co</b>"), QStringLiteral("C:\\new\\table"),
                              QStringLiteral("{COMPANY_NAME} 50% a_b"), QStringLiteral("=SUM(A1:A9) 漢字 😀"),
                              QStringLiteral("a,b end\\ שלום עולם")};
    book_->addAccount(QStringLiteral("D100"), address.at(0), AccountKeys::chartRoot, QStringLiteral("Assets"), debit,
                      detail, Record{{acctDebtorCreditor, debtor}});
    book_->insert(addressTable, Record{{acctCode, QStringLiteral("D100")},
                                       {acctAddressLine1, address.at(1)},
                                       {acctAddressLine2, address.at(2)},
                                       {acctAddressLine3, address.at(3)},
                                       {acctAddressLine4, address.at(4)}});
    // Both hashes are keyed by the reference number that each saved voucher returns, so shown and
    // exported rows are matched to their own text.
    QHash<QString, QString> invoiceNumbers; // by reference number
    QHash<QString, QString> descriptions;
    // Unlike the account tests, this loop includes the empty text; it becomes a description and
    // invoice number.
    for (const HostileText& text : hostileTexts()) {
        const Record invoice =
            book_->addVoucher(QStringLiteral("AR"), QDate(2024, 3, 1),
                              Record{{QStringLiteral("vouArapCode"), QStringLiteral("D100")},
                                     {QStringLiteral("vouDescription"), text.text},
                                     {QStringLiteral("vouInvoiceNo"), text.text},
                                     {QStringLiteral("vouAmt"), Decimal::fromString(QStringLiteral("10"))}});
        const QString refNo = invoice.objectForKey(QStringLiteral("vouRefNo")).text();
        invoiceNumbers.insert(refNo, text.text);
        descriptions.insert(refNo, text.text);
    }

    QPointer<StatementOfAcctController> statement = new StatementOfAcctController;
    statement->showWindow();
    quor::test::settleReportWindows();
    // The statement date, 20 March 2024, falls after the 1 March invoices, so each is open on it.
    statement->acctSheetAcctCode->setText(QStringLiteral("D100"));
    statement->parts().acctSheetCurrency->setCurrentIndex(statement->parts().acctSheetCurrency->findText(QStringLiteral("USD")));
    statement->parts().acctSheetAsAtDate->setDate(QDate(2024, 3, 20));
    statement->acceptAcctSheet();
    quor::test::settleReportWindows();

    platform::OutlineView* items = statement->tableListView;
    int shownItems = 0;
    // Rows whose reference is not one of ours are skipped. The count must then equal the number of
    // invoices added.
    for (int row = 0; row < items->numberOfRows(); ++row) {
        const QString refNo = items->stringValue(QStringLiteral("vouRefNo"), row);
        if (!descriptions.contains(refNo))
            continue;
        ++shownItems;
        EXPECT_EQ(items->stringValue(QStringLiteral("vouDescription"), row), descriptions.value(refNo));
        EXPECT_EQ(items->stringValue(QStringLiteral("vouInvoiceNo"), row), invoiceNumbers.value(refNo));
    }
    EXPECT_EQ(shownItems, descriptions.size());

    const QString printed = quor::test::printedText(folder_.filePath(QStringLiteral("statement.pdf")),
                                                    [&statement] { statement->printList(); });
    for (const QString& line : address)
        EXPECT_TRUE(quor::test::printedTextShows(printed, line)) << line.toStdString() << " not in:\n"
                                                                 << printed.toStdString();
    for (const HostileText& text : hostileTexts())
        EXPECT_TRUE(quor::test::printedTextShows(printed, text.text)) << text.name << " not in:\n"
                                                                      << printed.toStdString();

    // With field names and totals off and the address on, the export begins with the five address
    // rows.
    statement->parts().exportFieldNames->setChecked(false);
    statement->exportAddress->setChecked(true);
    statement->parts().exportTotals->setChecked(false);
    const QString exported = quor::test::exportedText(folder_.path(), QStringLiteral("statement.csv"),
                                                      [&statement] { statement->exportList(); });
    QString fault;
    const QList<QStringList> rows = quor::test::readExportRows(exported, QLatin1Char(','), &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.toStdString();
    ASSERT_GE(rows.size(), address.size());
    // Each address row reads back as one field equal to its line. Commas, quotes and backslashes
    // inside must stay data and not split or end the field.
    for (qsizetype line = 0; line < address.size(); ++line)
        EXPECT_EQ(rows.at(line), QStringList{address.at(line)});
    // Reference, invoice number and description are the second to fourth
    // columns; an outline's export trims blanks and tabs at both ends.
    int exportedItems = 0;
    // Rows with fewer than four fields, or with a reference that is not ours, are ignored.
    for (const QStringList& row : rows.mid(address.size())) {
        if (row.size() < 4 || !descriptions.contains(row.at(1)))
            continue;
        ++exportedItems;
        EXPECT_EQ(row.at(2), quor::test::outlineExportText(invoiceNumbers.value(row.at(1))));
        EXPECT_EQ(row.at(3), quor::test::outlineExportText(descriptions.value(row.at(1))));
    }
    EXPECT_EQ(exportedItems, descriptions.size()) << exported.toStdString();
    statement->close();
}

// Runs every test once per database type, and names each run after its type.
INSTANTIATE_TEST_SUITE_P(BackEnds, HostileAccounts, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
