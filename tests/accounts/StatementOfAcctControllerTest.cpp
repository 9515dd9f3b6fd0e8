// The statement window on a real SQLite book, headless: the account sheet's
// refusals and acceptance, the items with their child rows, a payment link
// that settles an item, a failed read that keeps the items, and the export.

#include "accounts/StatementOfAcctController.h"
#include "StatementBook.h"
#include "accounts/DebtorsCreditorsDataSource.h"
#include "app/Launcher.h"
#include "book/VoucherNotifications.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "support/PrintedPdf.h"
#include "support/TempDir.h"
#include "vouchers/ServiceRecordController.h"
#include "vouchers/VoucherRecordController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace platform;
using quor::test::StatementBook;
using quor::test::TempDir;
using quor::test::TestBook;

// Each test gets a fresh SQLite test book, a StatementBook of vouchers over it, one cash account
// 1000, and a statement window already on screen with its account sheet attached.
class StatementWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString problem;
        // TestBook::create fills problem when it fails, and ASSERT_TRUE ends SetUp there, so no
        // later step touches a null book.
        book_ = TestBook::create(QStringLiteral("SQLite"), &problem);
        ASSERT_TRUE(book_) << problem.toStdString();
        // vouchers_ is an optional so it can be built only once book_ exists; being declared after
        // book_, it is also destroyed before it.
        vouchers_.emplace(*book_);
        // 1000 is an asset in the chart, not a debtor or creditor; the refusal table below offers
        // it and expects it refused.
        book_->addAccount("1000", "Cash", "Chart of Accounts", "Assets", "Debit");
        // The provider captures the raw book pointer, so TearDown resets it to nullptr before
        // book_ is destroyed with the fixture.
        OpenBook::setDataModellerProvider([book = book_.get()] { return book->newModeller(); });
        // controller_ is a QPointer: if the window deletes its controller, the pointer reads null
        // and TearDown skips close.
        controller_ = new StatementOfAcctController;
        controller_->showWindow();
        // Lets the account sheet attach before a test asks Sheet::attachedSheet for it.
        QApplication::processEvents();
    }

    void TearDown() override
    {
        if (controller_)
            controller_->close();
        // Runs the deleteLater work that close may have queued now, while the book and its
        // modeller provider still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OpenBook::setDataModellerProvider(nullptr);
    }

    // Fills the sheet and presses OK.
    void accept(const QString& code, const QString& currency)
    {
        controller_->acctSheetAcctCode->setText(code);
        // An empty currency finds the blank first entry, index 0, which is how the refusals leave
        // the currency unset.
        controller_->parts().acctSheetCurrency->setCurrentIndex(controller_->parts().acctSheetCurrency->findText(currency));
        // A fixed as-at date of 20 March 2024 keeps the amounts due and the ageing buckets the
        // same on every run.
        controller_->parts().acctSheetAsAtDate->setDate(QDate(2024, 3, 20));
        // acceptAcctSheet is called directly rather than through the OK button, so the refusals
        // reach its checks even while OK is disabled.
        controller_->acceptAcctSheet();
        settle();
    }

    // The statement asked for stands.
    void settle()
    {
        // Waits until every computation the controller started has finished; the following
        // processEvents delivers what they posted to the window.
        MainThread::processUntil([this] { return controller_->pendingComputations() == 0; });
        QApplication::processEvents();
    }

    // Reads one column's text for every displayed row, child rows of an expanded item included; by
    // default the description.
    QStringList shown(const QString& identifier = QStringLiteral("vouDescription")) const
    {
        QStringList texts;
        for (int row = 0; row < controller_->tableListView->numberOfRows(); ++row)
            texts << controller_->tableListView->stringValue(identifier, row);
        return texts;
    }

    std::unique_ptr<TestBook> book_;
    std::optional<StatementBook> vouchers_;
    QPointer<StatementOfAcctController> controller_;
};

TEST_F(StatementWindow, TheSheetRefusesWhatIsNoDebtorAndLoadsWhatIs)
{
    ASSERT_EQ(Sheet::attachedSheet(controller_->window()), controller_->parts().acctFilterSheet);
    // On failure, the names of unconnected outlets or actions are joined into the message.
    EXPECT_TRUE(controller_->missingOutlets().isEmpty()) << controller_->missingOutlets().join(", ").toStdString();
    EXPECT_TRUE(controller_->missingActions().isEmpty()) << controller_->missingActions().join(", ").toStdString();
    QStringList currencies;
    for (int index = 0; index < controller_->parts().acctSheetCurrency->count(); ++index)
        currencies << controller_->parts().acctSheetCurrency->itemText(index);
    // The picker offers a blank entry first, then the currency codes.
    EXPECT_EQ(currencies, QStringList({"", "EUR", "USD"}));

    // Choosing in the picker fills the code; OK needs a code and a currency.
    EXPECT_FALSE(controller_->parts().btnAcctSheetOK->isEnabled());
    // Selecting the first picker row is what fills the code field; the OK button still waits for a
    // currency.
    controller_->acctSheetOutlineView->selectRowIndexes({0}, false);
    EXPECT_EQ(controller_->acctSheetAcctCode->text(), "D100");
    EXPECT_FALSE(controller_->parts().btnAcctSheetOK->isEnabled());
    controller_->parts().acctSheetCurrency->setCurrentIndex(controller_->parts().acctSheetCurrency->findText("USD"));
    EXPECT_TRUE(controller_->parts().btnAcctSheetOK->isEnabled());
    // Going back to the blank currency disables OK again.
    controller_->parts().acctSheetCurrency->setCurrentIndex(0);
    EXPECT_FALSE(controller_->parts().btnAcctSheetOK->isEnabled());

    // Every alert is answered with its first button and recorded, so the refusals can be counted
    // and their texts read.
    TestResponder<Alert> alerts({Alert::FirstButton});
    const QString invalid = "Please select or enter a valid Debtor or Creditor Account Code.";
    const struct {
        const char* code;
        const char* currency;
        QString message;
    } refusals[] = {{"", "USD", invalid}, {"D100", "", "Please select a valid Currency Code."},
                    {"NONE", "USD", invalid}, {"1000", "USD", invalid}};
    for (const auto& refusal : refusals) {
        accept(refusal.code, refusal.currency);
        ASSERT_FALSE(alerts.shown().isEmpty());
        EXPECT_EQ(alerts.shown().last().informativeText, refusal.message) << refusal.code;
        // A refusal leaves the sheet attached, so the next case fills the same sheet.
        EXPECT_EQ(Sheet::attachedSheet(controller_->window()), controller_->parts().acctFilterSheet);
    }
    // Exactly one alert per refusal.
    EXPECT_EQ(alerts.shown().size(), 4);

    accept("D100", "USD");
    EXPECT_EQ(Sheet::attachedSheet(controller_->window()), nullptr);
    EXPECT_EQ(shown(), QStringList({"A", "C", "D", "E", "H", "J"}));
    EXPECT_EQ(controller_->acctAddress->text(), "Debtor One");
    EXPECT_EQ(controller_->parts().noOfRowsText->text(), "6 rows displayed");
    // The total due is 44 + 55 + 70 + 50 + 40 + 25 = 284, the amounts due of the six items;
    // comparing through the window's own formatter keeps the test off its locale.
    EXPECT_EQ(controller_->parts().agTotalDue->text(), controller_->parts().currencyFormatter()->stringFromNumber(Decimal(284)));
    EXPECT_EQ(controller_->ttlAmtNetDue->text(), controller_->parts().currencyFormatter()->stringFromNumber(Decimal(284)));
}

// The sheet's list is worked from its search field, keys through the window
// system: the typed text narrows it, Down picks the debtor (filling the
// code) and Return chooses it as a double-click does: the statement loads.
TEST_F(StatementWindow, TheSheetsListIsWorkedFromItsSearchFieldWithTheKeyboard)
{
    controller_->parts().acctSheetCurrency->setCurrentIndex(controller_->parts().acctSheetCurrency->findText("USD"));
    controller_->parts().acctSheetAsAtDate->setDate(QDate(2024, 3, 20));
    QWidget* sheet = Sheet::attachedSheet(controller_->window());
    ASSERT_TRUE(sheet);
    // The sheet's window must be active for the key clicks to reach its search field.
    sheet->window()->activateWindow();
    QApplication::processEvents();
    auto* search = sheet->findChild<SearchField*>();
    ASSERT_TRUE(search);
    search->setFocus();
    // Keys go to the QWindow handle so they pass through the window system as a user's keys would.
    QWindow* keyboard = sheet->window()->windowHandle();
    for (const char key : {'D', '1'})
        QTest::keyClick(keyboard, key);
    // Waiting twice the typing pause lets the delayed search on "D1" run before the rows are
    // counted.
    QTest::qWait(SearchField::typingPause * 2);
    // Only one account code matches "D1", so Down lands on it.
    EXPECT_EQ(controller_->acctSheetOutlineView->numberOfRows(), 1);
    QTest::keyClick(keyboard, Qt::Key_Down);
    EXPECT_EQ(controller_->acctSheetAcctCode->text(), "D100");
    // Focus stays in the search field while Down moves the list's selection.
    EXPECT_TRUE(search->hasFocus());
    QTest::keyClick(keyboard, Qt::Key_Return);
    settle();
    EXPECT_EQ(Sheet::attachedSheet(controller_->window()), nullptr);
    EXPECT_EQ(controller_->acctAddress->text(), "Debtor One");
    EXPECT_EQ(shown(), QStringList({"A", "C", "D", "E", "H", "J"}));
}

TEST_F(StatementWindow, AnItemExpandsIntoItsPaymentsItsDueRowAndASeparator)
{
    accept("D100", "USD");
    // Expands A, the first record of the statement.
    controller_->tableListView->expandItem(controller_->records().recordAt(0));
    // An expanded item is followed by its payment, a TOTAL DUE row and an empty separator, then
    // the next item.
    EXPECT_EQ(shown().mid(0, 5), QStringList({"A", "   pays A", "****TOTAL DUE", "", "C"}));
    // Six items plus A's three child rows make nine.
    EXPECT_EQ(controller_->parts().noOfRowsText->text(), "9 rows displayed");
    // Row 1 is A's payment row; a child row has no children of its own.
    EXPECT_FALSE(controller_->isItemExpandable(controller_->tableListView,
                                               controller_->tableListView->itemAtRow(1).value()));
}

// The link's invoice is announced again; settled before March, H goes.
TEST_F(StatementWindow, APaymentLinkThatSettlesAnItemRemovesIt)
{
    accept("D100", "USD");
    // H owes 40, as the export below shows, and the link pays 40 of it in February, before the
    // as-at date.
    const Record link = vouchers_->pay("H", QDate(2024, 2, 20), "40", "0");
    // The notification is posted directly, so the window's handling of it is tested on its own.
    NotificationCenter::defaultCenter().post(VoucherNotifications::paymentLinkSaved, QVariant::fromValue(link));
    EXPECT_EQ(shown(), QStringList({"A", "C", "D", "E", "J"}));
}

// A voucher changed through the voucher store reaches the open statement
// as the store announces it: the item shows its new text at once.
TEST_F(StatementWindow, AVoucherSavedByTheStoreReachesTheStatement)
{
    accept("D100", "USD");
    // The clone is changed, leaving the voucher kept by the StatementBook as it was.
    Record changed = vouchers_->voucher("E").clone();
    changed.setObject(QStringLiteral("E changed"), QStringLiteral("vouDescription"));
    changed.setObject(QStringLiteral("Modified"), QStringLiteral("vouStatus"));
    // Builds a voucher line from an account code and decimal strings for debit and credit.
    const auto line = [](const char* code, const char* debit, const char* credit) {
        return Record{{"vouAcctCode", code},
                      {"vouDebit", Decimal::fromString(QString::fromUtf8(debit))},
                      {"vouCredit", Decimal::fromString(QString::fromUtf8(credit))}};
    };
    QString error;
    // The changed E keeps its balanced 80 on D100 and 4000; only its description and status
    // differ.
    ASSERT_TRUE(
        VoucherStore().saveVoucher(changed, Array{line("D100", "80", "0"), line("4000", "0", "80")}, &error))
        << error.toStdString();
    // One pass of the event loop is enough for the store's announcement to reach the statement.
    QApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({"A", "C", "D", "E changed", "H", "J"}));
}

TEST_F(StatementWindow, AFailedReadKeepsTheItemsAndSaysSo)
{
    accept("D100", "USD");
    // With the payments table gone, the re-read that the next notification starts fails.
    book_->execute("DROP TABLE `act_payments`");
    TestResponder<Alert> alerts({Alert::FirstButton});
    // A voucherSaved notification for A makes the window read its items again.
    NotificationCenter::defaultCenter().post(
        VoucherNotifications::voucherSaved,
        QVariant::fromValue(Record{{VoucherNotifications::newObject, vouchers_->voucher("A")}}));
    // The failure is shown in one alert and the six items stay as they were.
    EXPECT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(shown(), QStringList({"A", "C", "D", "E", "H", "J"}));
}

TEST_F(StatementWindow, ExportWritesTheAddressTheRowsAndTheAgeing)
{
    accept("D100", "USD");
    TempDir folder;
    // The panel is pointed at the temporary folder with a fixed file name and answered with OK, so
    // the file's path is known.
    TestResponder<SavePanel> panels([&folder](SavePanel& panel) {
        panel.setDirectory(folder.path());
        panel.setNameFieldStringValue(QStringLiteral("statement.csv"));
        return int(SavePanel::OK);
    });
    // Field names, address and totals are all turned on, so the export carries the address block,
    // the header row and the two ageing rows.
    controller_->parts().exportFieldNames->setChecked(true);
    controller_->exportAddress->setChecked(true);
    controller_->parts().exportTotals->setChecked(true);
    controller_->exportList();
    QApplication::processEvents();
    QFile file(folder.path() + "/statement.csv");
    // In the first ageing row, A's 44 falls in > 60 Days and the other five, 55 + 70 + 50 + 40 +
    // 25 = 240, in > 30 Days; the buckets add up to the 284 total.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The address block of an account without address lines is its title
    // and an empty line. As at 20 March A is 70 days old, the others 31 to 48.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "\"Debtor One\"\n"
              "\"\"\n"
              "\"Date\",\"Reference\",\"Invoice No.\",\"Description\",\"Amount\",\"Tax\",\"Net Amount\",\"Amount Due\"\n"
              "\"Jan 10, 2024\",\"J2401/0001\",\"\",\"A\",\"100.00\",\"10.00\",\"110.00\",\"44.00\"\n"
              "\"Feb 1, 2024\",\"J2402/0001\",\"\",\"C\",\"50.00\",\"5.00\",\"55.00\",\"55.00\"\n"
              "\"Feb 5, 2024\",\"J2402/0002\",\"\",\"D\",\"70.00\",\"0.00\",\"70.00\",\"70.00\"\n"
              "\"Feb 10, 2024\",\"J2402/0003\",\"\",\"E\",\"80.00\",\"0.00\",\"80.00\",\"50.00\"\n"
              "\"Feb 16, 2024\",\"J2402/0006\",\"\",\"H\",\"40.00\",\"0.00\",\"40.00\",\"40.00\"\n"
              "\"Feb 18, 2024\",\"R2402/0003\",\"\",\"J\",\"25.00\",\"0.00\",\"25.00\",\"25.00\"\n"
              "\"0.00\",\"240.00\",\"44.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"284.00\"\n"
              "\"Current\",\"> 30 Days\",\"> 60 Days\",\"> 90 Days\",\"> 120 Days\",\"> 180 Days\",\"> 360 Days\",\"Total Due\"");
}

// An address of four lines, a country and a postal code makes a block of
// six lines under the title: the window shows every one of them.
TEST_F(StatementWindow, TheAddressBlockShowsEveryLine)
{
    // The D100 row fills every address line plus country, postal code and a credit period.
    book_->execute("INSERT INTO act_address (`acctCode`, `acctAddressLine1`, `acctAddressLine2`, "
                   "`acctAddressLine3`, `acctAddressLine4`, `acctAddressCountry`, `acctAddressPostal`, "
                   "`acctCreditPeriod`) VALUES ('D100', 'Unit 4', '17 Harbour Road', 'Docklands', "
                   "'Port Town', 'Freedonia', 'FD-1234', 30)");
    accept("D100", "USD");
    QLabel* address = controller_->acctAddress;
    // Country and postal code share the last line, separated by a space.
    EXPECT_EQ(address->text(), "Debtor One\nUnit 4\n17 Harbour Road\nDocklands\nPort Town\nFreedonia FD-1234");
    // The rectangle the text needs with the label's own alignment; a contents area at least this
    // high and wide shows every line unclipped.
    const QRect needed = address->fontMetrics().boundingRect(address->contentsRect(), int(address->alignment()),
                                                              address->text());
    EXPECT_GE(address->contentsRect().height(), needed.height());
    EXPECT_GE(address->contentsRect().width(), needed.width());
}

TEST_F(StatementWindow, PrintsTheAddressTheItemsAndTheAgeing)
{
    accept("D100", "USD");
    TempDir folder;
    const QString pdf = folder.path() + "/statement.pdf";
    // Filled by printedText with what the print panel was shown with.
    std::optional<PrintPanel::Shown> panel;
    // Runs printList, prints to the PDF and returns the text read back from it.
    const QString printed = quor::test::printedText(pdf, [this] { controller_->printList(); }, &panel);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->orientation, PrintInfo::Landscape);
    const QString total = controller_->parts().currencyFormatter()->stringFromNumber(Decimal(284));
    // The title, address, two references, the last ageing bucket, its label and the total must
    // each appear in the printed text.
    for (const QString& expected : {controller_->title(), QStringLiteral("Debtor One"), QStringLiteral("J2402/0006"),
                                    QStringLiteral("R2402/0003"), QStringLiteral("> 360 Days"),
                                    QStringLiteral("Total Due"), total})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
}

TEST_F(StatementWindow, ADoubleClickOnAnItemOpensItsInvoiceAndOnAChildRowNothingNew)
{
    accept("D100", "USD");
    // The voucher key is how the opened invoice window is found again below.
    const QString key = vouchers_->voucher("A").objectForKey("vouKey").toString();
    controller_->tableListView->selectRowIndexes({0}, false);
    // Double-click acts on the selected row, here item A.
    controller_->handleDoubleClick();
    // A's invoice opens in a service record window registered under its voucher key.
    auto* opened = qobject_cast<ServiceRecordController*>(VoucherRecordController::windowForVoucherKey(key));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->rootObject().objectForKey("vouDescription").toString(), "A");

    // The separator row below an expanded item names no voucher.
    controller_->tableListView->expandItem(controller_->records().recordAt(0));
    // The window count before the second double-click; an unchanged count means nothing new
    // opened.
    const int windows = WindowRegistry::windows().size();
    // With A expanded, rows 1 to 3 are its payment, its TOTAL DUE row and the separator.
    controller_->tableListView->selectRowIndexes({3}, false);
    controller_->handleDoubleClick();
    EXPECT_EQ(WindowRegistry::windows().size(), windows);
    // Closes the invoice window so it does not outlast the test.
    opened->close();
}

} // namespace
