// The aging report window on real books of every back end, headless: the
// sheet, a load with its ageing sums, sorting, the statement opened by a
// double-click, the reactions to vouchers, payment links and accounts, a
// failed read that changes nothing, and the print and export.

#include "accounts/AgingReportController.h"
#include "StatementBook.h"
#include "accounts/StatementOfAcctController.h"
#include "app/Launcher.h"
#include "book/AccountNotifications.h"
#include "book/VoucherNotifications.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "support/PrintedPdf.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using namespace platform;
using quor::test::StatementBook;
using quor::test::TempDir;
using quor::test::TestBook;

// As at 20 March 2024 in USD (see StatementBook): D100 owes 240 aged over
// 30 days and 44 over 60, C400 15 over 30 (a cash payment with C400 as bank
// account), N500 12 current (no debtor, but named as receivable account).
class AgingReportWindow : public ::testing::TestWithParam<const char*> {
protected:
    // Drives the aging report controller on a book of each database back end with no one at the
    // screen, alerts and save panels being answered by TestResponder. SetUp fills the book through
    // StatementBook, sends every modeller request through a provider that counts connections, and
    // opens the report window with its filter sheet attached. Most tests call accept to choose the
    // currency, as-at date and include-all box and press OK, wait until no computation is pending,
    // then compare rows and bucket sums. Changes are made straight in the book and then announced
    // by posting to the default notification center, so each test checks the report's reaction to
    // exactly the notification it posts.
    void SetUp() override
    {
        QString problem;
        book_ = TestBook::create(QString::fromLatin1(GetParam()), &problem);
        // A server that is not there skips the test rather than failing it, unless TestServers
        // requires every server.
        if (!book_ && TestBook::serverMissing(QString::fromLatin1(GetParam())) && !quor::test::TestServers::required())
            GTEST_SKIP() << problem.toStdString();
        ASSERT_TRUE(book_) << problem.toStdString();
        // The StatementBook is built on the book only after the check above has shown that the
        // book exists.
        vouchers_.emplace(*book_);
        vouchers_->addAgingAccounts();
        // Every modeller the report asks for comes from this book and counts one connection; tests
        // compare connections_ to show that a change caused no read.
        OpenBook::setDataModellerProvider([this] {
            ++connections_;
            return book_->newModeller();
        });
        report_ = new AgingReportController;
        // showWindow leaves the filter sheet attached, as the first test checks before anything is
        // pressed.
        report_->showWindow();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared last, since the provider captures this fixture and must not be reached once it
        // is gone.
        OpenBook::setDataModellerProvider(nullptr);
    }

    // Fills the sheet and presses OK.
    void accept(const QString& currency = QStringLiteral("USD"), bool all = false,
                const QDate& asAt = QDate(2024, 3, 20))
    {
        // The sheet is shown again only when none is attached, so accept works both right after
        // SetUp and after an earlier load closed it.
        if (!Sheet::attachedSheet(report_->window()))
            report_->showAcctSheet();
        // For a currency the sheet lacks, findText gives -1, which leaves no currency chosen.
        report_->parts().acctSheetCurrency->setCurrentIndex(report_->parts().acctSheetCurrency->findText(currency));
        report_->parts().acctSheetAsAtDate->setDate(asAt);
        report_->acctSheetIncludeNoTrans->setChecked(all);
        report_->acceptAcctSheet();
        // Runs events until pendingComputations reaches zero, then lets the results reach the
        // widgets.
        MainThread::processUntil([this] { return report_->pendingComputations() == 0; });
        QApplication::processEvents();
    }

    // Each row shown as "code sumDue".
    QStringList shown() const
    {
        QStringList rows;
        for (int row = 0; row < report_->tableListView->numberOfRows(); ++row)
            rows << report_->tableListView->stringValue("acctCode", row) + " "
                        + report_->tableListView->stringValue("sumDue", row);
        return rows;
    }

    // The currency popup's items in the order shown, the empty entry first.
    QStringList sheetCurrencies() const
    {
        QStringList items;
        for (int index = 0; index < report_->parts().acctSheetCurrency->count(); ++index)
            items << report_->parts().acctSheetCurrency->itemText(index);
        return items;
    }

    // Posts voucherSaved with the voucher under newObject; tests add the voucher to the book
    // first, so the report's reread finds it.
    static void postSaved(const Record& voucher)
    {
        NotificationCenter::defaultCenter().post(VoucherNotifications::voucherSaved,
                                                 QVariant::fromValue(Record{{VoucherNotifications::newObject, voucher}}));
    }

    // Both the old and the new record are sent, as a rename and a change of acctDebtorCreditor are
    // only told apart by comparing them.
    static void postAccountSaved(const Record& old, const Record& saved)
    {
        NotificationCenter::defaultCenter().post(AccountNotifications::accountSaved,
                                                 QVariantMap{{AccountNotifications::oldObject, QVariant::fromValue(old)},
                                                             {AccountNotifications::newObject, QVariant::fromValue(saved)}});
    }

    // Holds only the code, the title and the debtor/creditor kind.
    static Record account(const char* code, const char* title, const char* debtorCreditor)
    {
        return Record{{"acctCode", code}, {"acctTitle", title}, {"acctDebtorCreditor", debtorCreditor}};
    }

    std::unique_ptr<TestBook> book_;
    // Optional, because a StatementBook can only be built once SetUp has a book.
    std::optional<StatementBook> vouchers_;
    QPointer<AgingReportController> report_;
    // Connections asked for: each read of the report asks for one.
    int connections_ = 0;
};

TEST_P(AgingReportWindow, TheSheetOffersTheCurrenciesOfAllVouchersAndRefusesNone)
{
    ASSERT_EQ(Sheet::attachedSheet(report_->window()), report_->parts().acctFilterSheet);
    EXPECT_EQ(report_->missingOutlets(), QStringList());
    EXPECT_EQ(report_->missingActions(), QStringList());
    // The JPY voucher is added with no notification; closing and showing the sheet again makes it
    // read the currencies afresh.
    book_->addVoucher("GE", QDate(2024, 3, 1), Record{{"vouCurrencyCode", "JPY"}});
    report_->closeAcctSheet();
    report_->showAcctSheet();
    EXPECT_EQ(sheetCurrencies(), QStringList({"", "EUR", "JPY", "USD"}));

    // OK needs a currency; pressed without one it says so on the sheet.
    report_->parts().acctSheetCurrency->setCurrentIndex(0);
    EXPECT_FALSE(report_->parts().btnAcctSheetOK->isEnabled());
    // Answers the alert with its first button.
    TestResponder<Alert> alerts({Alert::FirstButton});
    report_->acceptAcctSheet();
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().informativeText, "Please select a valid Currency Code.");
    EXPECT_TRUE(alerts.shown().first().asSheet);
    EXPECT_EQ(Sheet::attachedSheet(report_->window()), report_->parts().acctFilterSheet);
    // The refused OK loaded nothing.
    EXPECT_EQ(shown(), QStringList());

    // While the sheet is up a new currency joins it and one that no voucher
    // has any more leaves it, the choice kept.
    report_->parts().acctSheetCurrency->setCurrentIndex(report_->parts().acctSheetCurrency->findText("USD"));
    postSaved(book_->addVoucher("CP", QDate(2024, 3, 2), Record{{"vouCurrencyCode", "SGD"}}));
    // SGD joins at the end while the sheet is up, not in sorted place; the refill after the
    // deletion below sorts it in.
    EXPECT_EQ(sheetCurrencies(), QStringList({"", "EUR", "JPY", "USD", "SGD"}));
    const Record euros = vouchers_->voucher("D700 invoice");
    // Every EUR voucher is deleted and the deletion of D700's is announced, so EUR leaves the
    // popup.
    book_->execute("DELETE FROM act_vouchers WHERE `vouCurrencyCode`='EUR'");
    NotificationCenter::defaultCenter().post(VoucherNotifications::voucherDeleted, QVariant::fromValue(euros));
    EXPECT_EQ(sheetCurrencies(), QStringList({"", "JPY", "SGD", "USD"}));
    EXPECT_EQ(report_->parts().acctSheetCurrency->currentText(), "USD");
    EXPECT_TRUE(report_->parts().btnAcctSheetOK->isEnabled());
}

TEST_P(AgingReportWindow, ALoadShowsARowPerAccountAndTheSumsOfItsBuckets)
{
    // Formats a whole amount as the report's currency formatter does, for the bucket sums below
    // the table.
    const auto money = [this](int amount) { return report_->parts().currencyFormatter()->stringFromNumber(Decimal(amount)); };
    const struct {
        bool all;
        QStringList rows;
        QString rowCount;
    } cases[] = {
        {false, {"C400 15.00", "D100 284.00", "N500 12.00"}, "3 rows displayed"},
        {true, {"C400 15.00", "D100 284.00", "D200 0.00", "D300 0.00", "D600 0.00", "D700 0.00"}, "6 rows displayed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.all);
        accept("USD", c.all);
        EXPECT_EQ(Sheet::attachedSheet(report_->window()), nullptr);
        EXPECT_EQ(report_->title(), "Aging Report as at Mar 20, 2024 (USD)");
        EXPECT_EQ(shown(), c.rows);
        EXPECT_EQ(report_->parts().noOfRowsText->text(), c.rowCount);
        // Row 1 is D100 in both cases, as the rows come in code order.
        EXPECT_EQ(report_->tableListView->stringValue("acctTitle", 1), "Debtor One");
        EXPECT_EQ(report_->tableListView->stringValue("sumDaysExceed60", 1), "44.00");
        EXPECT_EQ(report_->parts().agCurrent->text(), money(c.all ? 0 : 12));
        EXPECT_EQ(report_->parts().agExceed30->text(), money(255));
        EXPECT_EQ(report_->parts().agExceed60->text(), money(44));
        EXPECT_EQ(report_->parts().agExceed360->text(), money(0));
        EXPECT_EQ(report_->parts().agTotalDue->text(), money(c.all ? 299 : 311));
    }
    // In EUR only D100 and D700 have sums due.
    accept("EUR");
    EXPECT_EQ(shown(), QStringList({"D100 90.00", "D700 70.00"}));
}

// The rows come back from the book by account code whatever the table
// shows; a load and an update sort them as the table does.
TEST_P(AgingReportWindow, RowsFollowTheTablesSortThroughLoadsAndUpdates)
{
    accept();
    // Sorting by sumDue descending reorders the rows, and the second load keeps that order.
    report_->tableListView->setSortDescriptors({{"sumDue", false}});
    EXPECT_EQ(shown(), QStringList({"D100 284.00", "C400 15.00", "N500 12.00"}));
    accept();
    EXPECT_EQ(shown(), QStringList({"D100 284.00", "C400 15.00", "N500 12.00"}));
    // A 300 cash payment with C400 as bank account raises C400 from 15 to 315 and moves it to the
    // top.
    postSaved(book_->addVoucher("CP", QDate(2024, 3, 5), Record{{"vouCheckAcctOut", "C400"}, {"vouAmt", Decimal(300)}}));
    EXPECT_EQ(shown(), QStringList({"C400 315.00", "D100 284.00", "N500 12.00"}));
}

TEST_P(AgingReportWindow, ADoubleClickOpensTheAccountsStatementOnceAndBringsItForward)
{
    accept();
    // Row 1 is D100 in code order.
    report_->tableListView->selectRowIndexes({1}, false);
    report_->handleDoubleClick();
    QApplication::processEvents();
    // The second double-click must bring the existing statement forward instead of opening
    // another.
    report_->handleDoubleClick();
    QApplication::processEvents();
    const QString title = "Statement of Accounts as at Mar 20, 2024 (for D100 in USD)";
    EXPECT_EQ(WindowRegistry::titles().count(title), 1) << WindowRegistry::titles().join(" | ").toStdString();
    auto* statement = qobject_cast<StatementOfAcctController*>(WindowRegistry::find(title));
    ASSERT_NE(statement, nullptr);
    MainThread::processUntil([statement] { return statement->pendingComputations() == 0; });
    EXPECT_EQ(WindowRegistry::windows().first(), statement);
    EXPECT_EQ(Sheet::attachedSheet(statement->window()), nullptr);
    EXPECT_EQ(statement->records().count(), 6);
    // The statement's total due equals the report's sumDue for D100.
    EXPECT_EQ(statement->parts().agTotalDue->text(), report_->tableListView->stringValue("sumDue", 1));
}

// Each change recomputes the account it concerns, and only when the report
// shows the voucher's currency and date: other vouchers read nothing.
TEST_P(AgingReportWindow, SavedAndDeletedVouchersKeepTheirAccountsRowCurrent)
{
    accept();
    const QStringList before = shown();
    // The count so far; none of the vouchers below may cause a read.
    const int connections = connections_;
    const struct {
        const char* change;
        const char* journal;
        QDate date;
        Record fields;
    } unchanged[] = {
        {"after the as-at date", "AR", QDate(2024, 3, 21), Record{{"vouArapCode", "D100"}, {"vouAmt", Decimal(5)}}},
        {"in another currency", "AR", QDate(2024, 3, 1),
         Record{{"vouArapCode", "D100"}, {"vouAmt", Decimal(5)}, {"vouCurrencyCode", "EUR"}}},
        {"a general voucher", "GE", QDate(2024, 3, 1), Record{{"vouArapCode", "D100"}, {"vouAmt", Decimal(5)}}},
    };
    for (const auto& c : unchanged) {
        postSaved(book_->addVoucher(c.journal, c.date, c.fields));
        EXPECT_EQ(shown(), before) << c.change;
        EXPECT_EQ(connections_, connections) << c.change;
    }

    // A receipt with D300 as its bank account gives D300 a row.
    postSaved(book_->addVoucher("CR", QDate(2024, 3, 10), Record{{"vouCheckAcctIn", "D300"}, {"vouAmt", Decimal(30)}}));
    EXPECT_EQ(shown(), QStringList({"C400 15.00", "D100 284.00", "D300 30.00", "N500 12.00"}));
    // D300 is row 2 in code order, and the whole 30 falls in Current.
    EXPECT_EQ(report_->tableListView->stringValue("sumDaysCurrent", 2), "30.00");

    // D100's E (50 due) is deleted.
    book_->execute("DELETE FROM act_vouchers WHERE `vouKey`='" + vouchers_->key("E") + "'");
    NotificationCenter::defaultCenter().post(VoucherNotifications::voucherDeleted,
                                             QVariant::fromValue(vouchers_->voucher("E")));
    EXPECT_EQ(shown(), QStringList({"C400 15.00", "D100 234.00", "D300 30.00", "N500 12.00"}));
    EXPECT_EQ(report_->parts().agTotalDue->text(), report_->parts().currencyFormatter()->stringFromNumber(Decimal(291)));
}

// The link's invoice is announced again as saved, and D100's row follows:
// H (40) settled in February drops out of it.
TEST_P(AgingReportWindow, APaymentLinkReachesTheRowThroughItsInvoice)
{
    accept();
    const Record link = vouchers_->pay("H", QDate(2024, 2, 20), "40", "0");
    // Only the link is announced; D100 drops from 284 by H's 40 to 244.
    NotificationCenter::defaultCenter().post(VoucherNotifications::paymentLinkSaved, QVariant::fromValue(link));
    EXPECT_EQ(shown(), QStringList({"C400 15.00", "D100 244.00", "N500 12.00"}));
}

TEST_P(AgingReportWindow, AccountSavesRenameRemoveAndAddRows)
{
    accept();
    // Renamed, as account maintenance rewrites the code everywhere.
    book_->execute("UPDATE act_accounts SET `acctCode`='D101', `acctTitle`='Debtor Renamed' WHERE `acctCode`='D100'");
    // The code is rewritten in both voucher columns as well as in the accounts, before the save is
    // announced.
    book_->execute("UPDATE act_vouchers SET `vouArapCode`='D101' WHERE `vouArapCode`='D100'");
    book_->execute("UPDATE act_vouchers SET `vouCheckAcctIn`='D101' WHERE `vouCheckAcctIn`='D100'");
    // Old D100, new D101: the row keeps its sums under the new code and shows the new title.
    postAccountSaved(account("D100", "Debtor One", "Debtor"), account("D101", "Debtor Renamed", "Debtor"));
    EXPECT_EQ(shown(), QStringList({"C400 15.00", "D101 284.00", "N500 12.00"}));
    EXPECT_EQ(report_->tableListView->stringValue("acctTitle", 1), "Debtor Renamed");

    // A creditor turned ordinary loses its row, and gets it back when it
    // turns creditor again.
    book_->execute("UPDATE act_accounts SET `acctDebtorCreditor`='' WHERE `acctCode`='C400'");
    // The total becomes 311 - 15 = 296.
    postAccountSaved(account("C400", "Account C400", "Creditor"), account("C400", "Account C400", ""));
    EXPECT_EQ(shown(), QStringList({"D101 284.00", "N500 12.00"}));
    EXPECT_EQ(report_->parts().agTotalDue->text(), report_->parts().currencyFormatter()->stringFromNumber(Decimal(296)));
    book_->execute("UPDATE act_accounts SET `acctDebtorCreditor`='Creditor' WHERE `acctCode`='C400'");
    postAccountSaved(account("C400", "Account C400", ""), account("C400", "Account C400", "Creditor"));
    EXPECT_EQ(shown(), QStringList({"C400 15.00", "D101 284.00", "N500 12.00"}));

    // N500, listed as a receivable account, turned debtor keeps one row.
    book_->execute("UPDATE act_accounts SET `acctDebtorCreditor`='Debtor' WHERE `acctCode`='N500'");
    // N500 stays a single row, not shown twice as receivable account and as debtor.
    postAccountSaved(account("N500", "Account N500", ""), account("N500", "Account N500", "Debtor"));
    EXPECT_EQ(shown(), QStringList({"C400 15.00", "D101 284.00", "N500 12.00"}));
}

TEST_P(AgingReportWindow, AFailedReadChangesNothingAndSaysSo)
{
    accept();
    const QStringList before = shown();
    // Without act_payments every later read of the report fails.
    book_->execute("DROP TABLE act_payments");
    // Two answers are queued, one for each failed read below.
    TestResponder<Alert> alerts({Alert::FirstButton, Alert::FirstButton});
    postSaved(vouchers_->voucher("A"));
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().messageText, "The aging report could not be read.");
    EXPECT_EQ(shown(), before);

    // The failed load keeps the previous title, as-at date and include-all setting, not those
    // asked for.
    accept("USD", true, QDate(2024, 2, 29));
    EXPECT_EQ(alerts.shown().size(), 2);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(report_->title(), "Aging Report as at Mar 20, 2024 (USD)");
    EXPECT_EQ(report_->asAtDate(), QDate(2024, 3, 20));
    EXPECT_FALSE(report_->shouldIncludeAcctsWithNoTrans());
}

TEST_P(AgingReportWindow, PrintsTheRowsWithTheBucketSumsUnderTheirTitles)
{
    accept();
    TempDir folder;
    const QString pdf = folder.path() + "/aging.pdf";
    std::optional<PrintPanel::Shown> panel;
    // printedText gathers the text printList prints into pdf and fills panel with how the print
    // panel was shown.
    const QStringList lines = quor::test::printedText(pdf, [this] { report_->printList(); }, &panel).split('\n');
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->orientation, PrintInfo::Landscape);
    // Returns the first printed line starting with the text once its whitespace is simplified, or
    // an empty string when there is none.
    const auto line = [&lines](const QString& start) {
        for (const QString& each : lines)
            if (each.simplified().startsWith(start))
                return each.simplified();
        return QString();
    };
    EXPECT_EQ(line("Aging Report"), "Aging Report as at Mar 20, 2024 (USD)");
    EXPECT_EQ(line("Account"), "Account Title Current > 30 Days > 60 Days > 90 Days > 120 Days > 180 Days > 360 Days Total Due");
    EXPECT_EQ(line("D100"), "D100 Debtor One 0.00 240.00 44.00 0.00 0.00 0.00 0.00 284.00");
    // The totals line has no code or title, so it is found by its first two sums; a line of bucket
    // titles follows it.
    EXPECT_EQ(line("12.00 255.00"), "12.00 255.00 44.00 0.00 0.00 0.00 0.00 311.00");
    EXPECT_EQ(line("Current"), "Current > 30 Days > 60 Days > 90 Days > 120 Days > 180 Days > 360 Days Total Due");
}

TEST_P(AgingReportWindow, ExportsTheRowsAndTheBucketSums)
{
    accept();
    TempDir folder;
    // Each save panel is pointed at the temporary folder and aging.csv and answered with OK.
    TestResponder<SavePanel> panels([&folder](SavePanel& panel) {
        panel.setDirectory(folder.path());
        panel.setNameFieldStringValue(QStringLiteral("aging.csv"));
        return int(SavePanel::OK);
    });
    // Asks for a header row of field names and for the totals, with their titles, below the rows.
    report_->parts().exportFieldNames->setChecked(true);
    report_->parts().exportTotals->setChecked(true);
    report_->exportList();
    QApplication::processEvents();
    QFile file(folder.path() + "/aging.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Rows in code order; the totals row and its titles row have an empty code and title.
    EXPECT_EQ(file.readAll().toStdString(),
              "\"Account\",\"Title\",\"Current\",\"> 30 Days\",\"> 60 Days\",\"> 90 Days\",\"> 120 Days\","
              "\"> 180 Days\",\"> 360 Days\",\"Total Due\"\n"
              "\"C400\",\"Account C400\",\"0.00\",\"15.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"15.00\"\n"
              "\"D100\",\"Debtor One\",\"0.00\",\"240.00\",\"44.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"284.00\"\n"
              "\"N500\",\"Account N500\",\"12.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"12.00\"\n"
              "\"\",\"\",\"12.00\",\"255.00\",\"44.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"311.00\"\n"
              "\"\",\"\",\"Current\",\"> 30 Days\",\"> 60 Days\",\"> 90 Days\",\"> 120 Days\",\"> 180 Days\","
              "\"> 360 Days\",\"Total Due\"\n");
}

// The fixture runs once for each database type TestBook offers, named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, AgingReportWindow, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
