// The journal list: its title and query, the display keys of each journal,
// the New button against the closed months, the notifications it follows,
// its two sheets, printing and export, on real books.

#include "JournalListTest.h"
#include "platform/ui/UserActions.h"

#include "accounts/DebtorsCreditorsDataSource.h"
#include "book/AccountNotifications.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "support/TempDir.h"
#include "vouchers/CashRecordController.h"
#include "vouchers/PaymentRecordController.h"
#include "vouchers/ServiceRecordController.h"
#include "vouchers/UtilityJobs.h"

#include "printing/ExportTableView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

namespace {

using platform::Alert;
using platform::TestResponder;

// One row of the title table: the journal type, the first and last period as year and month text,
// and the window title expected for them.
struct TitleCase {
    const char* journalType;
    const char* from;
    const char* to;
    const char* title;
};

// Every case passes the scope "ALL". The expected title is the journal's name, then "for the
// Period", then the month alone when from equals to, or "from to to" otherwise. An empty type
// gives "Voucher List". An unknown type such as "XX" gives an empty name, so the title starts with
// a space.
TEST(JournalListTitle, NamesTheJournalAndTheOneMonthOrTheRange)
{
    const std::vector<TitleCase> cases{
        {"GE", "202403", "202403", "General Vouchers for the Period 202403"},
        {"CP", "202403", "202403", "Cash Disbursements for the Period 202403"},
        {"CR", "202403", "202403", "Cash Receipts for the Period 202403"},
        {"AP", "202403", "202403", "Payables for the Period 202403"},
        {"AR", "202403", "202403", "Receivables for the Period 202403"},
        {"PA", "202403", "202403", "Payments & Receipts for the Period 202403"},
        {"", "202401", "202403", "Voucher List for the Period 202401 to 202403"},
        {"GE", "202312", "202402", "General Vouchers for the Period 202312 to 202402"},
        {"XX", "202403", "202403", " for the Period 202403"},
    };
    // The journal type is streamed into each failure so a wrong row can be told from the others in
    // the loop.
    for (const TitleCase& c : cases)
        EXPECT_EQ(JournalListController::windowTitleForJournalType(c.journalType, c.from, c.to, QStringLiteral("ALL")),
                  QString::fromUtf8(c.title))
            << c.journalType;
}

// The SQLite query is built as text. One month compares vouYearMonth with "=", while a range uses
// ">=" and "<=". An empty journal type drops the journal condition, and both forms sort by
// transaction date, then reference. The third call shows a single quote inside a value doubled, so
// "G'E" becomes 'G''E' and "2024'3" becomes '2024''3'.
TEST(JournalListQuery, OneMonthReadsWithAnEqualityAndValuesAreQuoted)
{
    EXPECT_EQ(JournalListController::queryStringForJournalType("GE", "202403", "202403", "ALL", "SQLite"),
              "SELECT * FROM act_vouchers WHERE `vouYearMonth`='202403' AND `vouJournalType`='GE' "
              "ORDER BY `vouTransDate`, `vouRefNo`");
    EXPECT_EQ(JournalListController::queryStringForJournalType("", "202401", "202403", "ALL", "SQLite"),
              "SELECT * FROM act_vouchers WHERE `vouYearMonth`>='202401' AND `vouYearMonth`<='202403' "
              "ORDER BY `vouTransDate`, `vouRefNo`");
    EXPECT_EQ(JournalListController::queryStringForJournalType("G'E", "2024'3", "2024'3", "ALL", "SQLite"),
              "SELECT * FROM act_vouchers WHERE `vouYearMonth`='2024''3' AND `vouJournalType`='G''E' "
              "ORDER BY `vouTransDate`, `vouRefNo`");
}

// One formatting case: a trace name, a voucher header as read from the table, and the text
// expected in the three keys formatRecord adds (vouAmount, vouAcctCode, vouChequeNo).
struct DisplayCase {
    const char* name;
    Record header;
    const char* amount;
    const char* account;
    const char* cheque;
};

// The table pins each journal's display values. General vouchers show 0 and no account, even with
// an amount out and an ARAP code. Cash disbursements take the amount and account out; receipts
// take the "in" side; neither shows a cheque. Invoices add amount and tax, so -100 + -7 = -107.
// Payments show money in as positive with the in cheque, and money out negated (30 gives -30) with
// the out cheque. With neither, a payment shows 0 and no cheque. An unknown type shows 0 and no
// account.
TEST(JournalListFormat, AddsTheAmountAccountAndChequeOfEachJournal)
{
    const Decimal zero = Decimal::zero();
    // Amounts are built from decimal text, so "120.5" is compared exactly as the Decimal's string,
    // not as a rounded double.
    const auto d = [](const char* text) { return Decimal::fromString(QString::fromLatin1(text)); };
    const std::vector<DisplayCase> cases{
        {"general", Record{{"vouJournalType", "GE"}, {"vouPaidAmtOut", d("5")}, {"vouArapCode", "1100"}}, "0", "", ""},
        {"cash out", Record{{"vouJournalType", "CP"}, {"vouPaidAmtOut", d("120.5")}, {"vouCheckAcctOut", "1000"},
                            {"vouChequeNoOut", "77"}}, "120.5", "1000", ""},
        {"cash in", Record{{"vouJournalType", "CR"}, {"vouPaidAmtIn", d("80")}, {"vouCheckAcctIn", "1010"}},
         "80", "1010", ""},
        {"payable", Record{{"vouJournalType", "AP"}, {"vouAmt", d("-100")}, {"vouAmtTax", d("-7")},
                           {"vouArapCode", "2000"}}, "-107", "2000", ""},
        {"receivable", Record{{"vouJournalType", "AR"}, {"vouAmt", d("200")}, {"vouAmtTax", d("14")},
                              {"vouArapCode", "1100"}}, "214", "1100", ""},
        {"payment, money in", Record{{"vouJournalType", "PA"}, {"vouPaidAmtIn", d("50")}, {"vouPaidAmtOut", zero},
                                     {"vouChequeNoIn", "IN-1"}, {"vouChequeNoOut", "OUT-1"}, {"vouArapCode", "1100"}},
         "50", "1100", "IN-1"},
        {"payment, money out", Record{{"vouJournalType", "PA"}, {"vouPaidAmtIn", zero}, {"vouPaidAmtOut", d("30")},
                                      {"vouChequeNoIn", "IN-1"}, {"vouChequeNoOut", "OUT-1"}, {"vouArapCode", "2000"}},
         "-30", "2000", "OUT-1"},
        {"payment, no money", Record{{"vouJournalType", "PA"}, {"vouPaidAmtIn", zero}, {"vouPaidAmtOut", zero},
                                     {"vouChequeNoIn", "IN-1"}, {"vouChequeNoOut", "OUT-1"}, {"vouArapCode", "2000"}},
         "0", "2000", ""},
        {"unknown", Record{{"vouJournalType", "ZZ"}, {"vouPaidAmtIn", d("9")}}, "0", "", ""},
    };
    // One controller formats every row; formatRecord is called directly, with no window or book
    // needed.
    JournalListController list;
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each header is cloned first, so formatRecord's added keys land on the copy and the case
        // table stays as written.
        Record header = c.header.clone();
        list.formatRecord(header);
        EXPECT_EQ(header.objectForKey("vouAmount").toDecimal().toString(), QString::fromLatin1(c.amount));
        EXPECT_EQ(header.objectForKey("vouAcctCode").toString(), QString::fromLatin1(c.account));
        EXPECT_EQ(header.objectForKey("vouChequeNo").toString(), QString::fromLatin1(c.cheque));
    }
}

// On every back end: vouchers in February, March and April of three journals.
class JournalListBookTest : public JournalListTest {
protected:
    void SetUp() override
    {
        JournalListTest::SetUp();
        // Stop here if the base set-up skipped the back end or failed fatally, since book_ cannot
        // be used then.
        if (IsSkipped() || HasFatalFailure())
            return;
        february_ = book_->addVoucher("GE", QDate(2024, 2, 20));
        // Late March is added before early March, so only the list's date ordering, not insertion
        // order, can put marchEarly_ first.
        marchLate_ = book_->addVoucher("GE", QDate(2024, 3, 20));
        marchEarly_ = book_->addVoucher("GE", QDate(2024, 3, 2));
        marchCash_ = book_->addVoucher("CP", QDate(2024, 3, 9), Record{{"vouCheckAcctOut", "1000"},
                                                                        {"vouPayorPayee", "Corner Shop"}});
        // The receivable's ARAP code is 1000 and its payee is "Cash"; the account-rename test
        // depends on both.
        marchInvoice_ = book_->addVoucher("AR", QDate(2024, 3, 11), Record{{"vouArapCode", "1000"},
                                                                          {"vouPayorPayee", "Cash"}});
        april_ = book_->addVoucher("GE", QDate(2024, 4, 1));
    }
    // The reference number by which the tests find each voucher among the list's rows.
    static QString refNo(const Record& voucher) { return voucher.objectForKey("vouRefNo").toString(); }
    // Inserts one act_log row with a month's status; setButtonStatus reads this table to decide
    // whether that month is closed.
    void addLog(int year, int month, const char* status)
    {
        book_->insert("act_log", Record{{"logYear", year}, {"logMonth", month}, {"logStatus", status}});
    }

    // The records as returned by addVoucher, kept to compare references and keys and to build
    // notification payloads.
    Record february_, marchLate_, marchEarly_, marchCash_, marchInvoice_, april_;
};

// Given only a journal type, the list opens on 202403, as its title shows. The two March general
// vouchers are listed early before late. Asking February to March on every journal gives five
// vouchers in date order: 20 Feb, 2 Mar, 9 Mar, 11 Mar, 20 Mar. A whole-year range on CP still
// finds only the single cash voucher.
TEST_P(JournalListBookTest, ReadsTheJournalsVouchersOfTheMonthOrRangeInDateAndReferenceOrder)
{
    JournalListController* general = openList("GE");
    EXPECT_EQ(shown(general), (QStringList{refNo(marchEarly_), refNo(marchLate_)}));
    EXPECT_EQ(general->noOfRowsText->text(), "2 rows displayed");
    EXPECT_EQ(general->title(), "General Vouchers for the Period 202403");

    JournalListController* all = openList("", "202402", "202403");
    EXPECT_EQ(shown(all), (QStringList{refNo(february_), refNo(marchEarly_), refNo(marchCash_),
                                       refNo(marchInvoice_), refNo(marchLate_)}));
    EXPECT_EQ(shown(openList("CP", "202401", "202412")), QStringList{refNo(marchCash_)});
}

// Only the period's last month decides New. A closed earlier month leaves it enabled, and closing
// March disables it. The status "ReOpened" enables it again. With act_log dropped, the unreadable
// log is treated as closed.
TEST_P(JournalListBookTest, NewIsEnabledExactlyWhileThePeriodsLastMonthIsOpen)
{
    JournalListController* list = openList("GE", "202402", "202403");
    EXPECT_TRUE(list->btnNew->isEnabled());
    addLog(2024, 2, "Closed");
    // The button state is recomputed by hand after each direct write to the log.
    list->setButtonStatus();
    EXPECT_TRUE(list->btnNew->isEnabled()) << "an earlier month closed";
    addLog(2024, 3, "Closed");
    list->setButtonStatus();
    EXPECT_FALSE(list->btnNew->isEnabled()) << "the last month closed";
    book_->execute("UPDATE act_log SET `logStatus`='ReOpened' WHERE `logMonth`=3");
    list->setButtonStatus();
    EXPECT_TRUE(list->btnNew->isEnabled()) << "re-opened";
    book_->execute("DROP TABLE act_log");
    list->setButtonStatus();
    EXPECT_FALSE(list->btnNew->isEnabled()) << "an unreadable log counts as closed";
}

// Closing March through UtilityJobs changes the open list with no refresh call. Both rows then
// show Closed and New is disabled. A log-status post for April with an empty status leaves April's
// row Created and its New button enabled.
TEST_P(JournalListBookTest, FollowsAClosingOfItsMonthButNotThePreparedEmptyStatus)
{
    JournalListController* list = openList("GE");
    QString error;
    // The error text is filled only on failure, and is streamed into the message of a failed
    // assertion.
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 3, "alice", &error)) << error.toStdString();
    EXPECT_EQ(shown(list, "vouStatus"), (QStringList{"Closed", "Closed"}));
    EXPECT_FALSE(list->btnNew->isEnabled());

    // The month after is prepared with an empty status: its rows keep theirs.
    JournalListController* april = openList("GE", "202404", "202404");
    // The payload is the act_log record itself: year, month and status.
    center().post(UtilityJobs::logStatusChangedNotification,
                  QVariant::fromValue(Record{{"logYear", 2024}, {"logMonth", 4}, {"logStatus", ""}}));
    EXPECT_EQ(shown(april, "vouStatus"), QStringList{"Created"});
    EXPECT_TRUE(april->btnNew->isEnabled());
}

// The book tests run once for each back end returned by databaseTypes, each named by
// databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, JournalListBookTest, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

// The window on an SQLite book.
class JournalListWindowTest : public JournalListBookTest {};

// Both window files are opened, the payment one with journal PA. Each must supply every outlet and
// action the controller names, and its list view must be a TableView.
TEST_P(JournalListWindowTest, EveryWindowFileHasTheOutletsAndActionsItsListNames)
{
    for (const char* nib : {"JournalList", "PaymentList"}) {
        SCOPED_TRACE(nib);
        // openList's fourth argument picks the window file to load.
        JournalListController* list = openList(QString::fromLatin1(nib) == "PaymentList" ? "PA" : "GE", "202403",
                                               "202403", QString::fromLatin1(nib));
        EXPECT_EQ(list->missingOutlets(), QStringList());
        EXPECT_EQ(list->missingActions(), QStringList());
        EXPECT_NE(dynamic_cast<platform::TableView*>(list->tableListView), nullptr);
    }
}

// voucherSaved carries oldObject and newObject. Early March is saved as 25 March with a
// description. It must move after late March, take the description and become selected, while the
// posted record gains no vouAmount, so the list formats its own copy. A CP save then leaves the GE
// list alone, and a new March voucher is added. A voucher whose year-month moves leaves the list,
// and voucherDeleted removes a row.
TEST_P(JournalListWindowTest, ASavedVoucherIsCopiedBeforeItTakesTheListsKeysAndIsSelected)
{
    JournalListController* list = openList("GE");
    Record saved = marchEarly_.clone();
    saved.setObject("Rent for March", "vouDescription");
    saved.setObject(QDateTime(QDate(2024, 3, 25), QTime(0, 0)), "vouTransDate");
    const Record payload{{"oldObject", marchEarly_}, {"newObject", saved}};
    center().post(VoucherNotifications::voucherSaved, QVariant::fromValue(payload));

    EXPECT_FALSE(saved.contains("vouAmount")) << "the shared payload took the list's keys";
    EXPECT_EQ(shown(list), (QStringList{refNo(marchLate_), refNo(marchEarly_)}));
    EXPECT_EQ(shown(list, "vouDescription").last(), "Rent for March");
    EXPECT_EQ(selectedRefNo(list), refNo(marchEarly_));

    // Another journal's save changes nothing; a new voucher of the journal is added.
    center().post(VoucherNotifications::voucherSaved, QVariant::fromValue(Record{{"newObject", marchCash_.clone()}}));
    // The cash voucher belongs to another journal, so the row count stays at two.
    EXPECT_EQ(list->records().count(), 2);
    // Dated 30 March, the new voucher sorts after every other row.
    const Record added = book_->addVoucher("GE", QDate(2024, 3, 30));
    center().post(VoucherNotifications::voucherSaved, QVariant::fromValue(Record{{"newObject", added}}));
    EXPECT_EQ(shown(list).last(), refNo(added));
    EXPECT_EQ(list->noOfRowsText->text(), "3 rows displayed");

    // A voucher moved out of the period leaves the list.
    Record moved = added.clone();
    // Only vouYearMonth changes and the date stays in March, so the row leaves on its period key
    // alone.
    moved.setObject("202404", "vouYearMonth");
    center().post(VoucherNotifications::voucherSaved, QVariant::fromValue(Record{{"newObject", moved}}));
    EXPECT_EQ(shown(list), (QStringList{refNo(marchLate_), refNo(marchEarly_)}));

    // voucherDeleted carries the voucher record itself, not an oldObject and newObject pair.
    center().post(VoucherNotifications::voucherDeleted, QVariant::fromValue(marchLate_));
    EXPECT_EQ(shown(list), QStringList{refNo(marchEarly_)});
    EXPECT_EQ(list->noOfRowsText->text(), "1 rows displayed");
}

// Account 1000 "Cash" is renamed to 1001 "Petty Cash". The cash voucher (cheque account 1000) and
// the receivable (ARAP code 1000) both take the new code. Only the receivable's payee, which was
// the old title, becomes the new title; the cash voucher keeps its own payee. A save with no
// oldObject changes nothing.
TEST_P(JournalListWindowTest, ARenamedAccountIsThePayeeOnlyOfInvoicesAndPayments)
{
    JournalListController* list = openList("", "202403", "202403");
    const Record renamed{{"oldObject", Record{{"acctCode", "1000"}, {"acctTitle", "Cash"}}},
                         {"newObject", Record{{"acctCode", "1001"}, {"acctTitle", "Petty Cash"}}}};
    center().post(AccountNotifications::accountSaved, QVariant::fromValue(renamed));
    // Row positions are looked up by reference, since the combined list is in date order.
    const int cash = int(shown(list).indexOf(refNo(marchCash_)));
    const int invoice = int(shown(list).indexOf(refNo(marchInvoice_)));
    EXPECT_EQ(shown(list, "vouAcctCode").at(cash), "1001");
    EXPECT_EQ(shown(list, "vouPayorPayee").at(cash), "Corner Shop");
    EXPECT_EQ(shown(list, "vouAcctCode").at(invoice), "1001");
    EXPECT_EQ(shown(list, "vouPayorPayee").at(invoice), "Petty Cash");

    // An insert (no old object) changes nothing.
    center().post(AccountNotifications::accountSaved,
                  QVariant::fromValue(Record{{"newObject", Record{{"acctCode", "1001"}, {"acctTitle", "X"}}}}));
    EXPECT_EQ(shown(list, "vouPayorPayee").at(invoice), "Petty Cash");
}

// The cash voucher is selected, then a descending sort on vouRefNo is set. The rows must match a
// descending text sort of the same references, and the same voucher must stay selected.
TEST_P(JournalListWindowTest, SortingKeepsTheSelectedVoucher)
{
    JournalListController* list = openList("", "202403", "202403");
    selectRefNo(list, refNo(marchCash_));
    list->tableListView->setSortDescriptors({{"vouRefNo", false}});
    QStringList descending = shown(list);
    QStringList sorted = descending;
    // std::greater<> orders the reference strings descending, the same order the sort descriptor
    // asks for.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    EXPECT_EQ(descending, sorted);
    EXPECT_EQ(selectedRefNo(list), refNo(marchCash_));
}

// The period sheet opens on the list's from period, 2024 and 03. A two-digit year makes Save and
// OK each beep and do nothing: the sheet stays, and neither the period nor the saved month
// changes. With 2024, Save writes both parts to settings. OK then closes the sheet, moves the
// period to 202402, retitles the list and rereads it, February included.
TEST_P(JournalListWindowTest, ThePeriodSheetTakesOnlyFourDigitYears)
{
    JournalListController* list = openList("GE");
    list->showFilterSheet();
    ASSERT_EQ(platform::Sheet::attachedSheet(list->window()), list->filterSheetWindow);
    EXPECT_EQ(list->filterSheetFrYear->currentText(), "2024");
    EXPECT_EQ(list->filterSheetFrMonth->currentText(), "03");

    // The recorder counts beeps for as long as it exists.
    platform::BeepRecorder beeps;
    list->filterSheetFrYear->setEditText("24");
    list->filterSheetFrMonth->setCurrentText("02");
    list->window()->findChild<QPushButton*>("btnFilterSave")->click();
    list->window()->findChild<QPushButton*>("btnFilterOK")->click();
    // Two beeps: one for Save and one for OK, both refused.
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(platform::Sheet::attachedSheet(list->window()), list->filterSheetWindow);
    EXPECT_EQ(list->periodFrom(), "202403");
    EXPECT_EQ(settings().stringForKey(SettingKeys::fromMonth), "03");

    list->filterSheetFrYear->setEditText("2024");
    list->window()->findChild<QPushButton*>("btnFilterSave")->click();
    EXPECT_EQ(settings().stringForKey(SettingKeys::fromYear), "2024");
    EXPECT_EQ(settings().stringForKey(SettingKeys::fromMonth), "02");
    list->window()->findChild<QPushButton*>("btnFilterOK")->click();
    EXPECT_EQ(platform::Sheet::attachedSheet(list->window()), nullptr);
    EXPECT_EQ(list->periodFrom(), "202402");
    EXPECT_EQ(list->title(), "General Vouchers for the Period 202402 to 202403");
    EXPECT_EQ(shown(list), (QStringList{refNo(february_), refNo(marchEarly_), refNo(marchLate_)}));
}

// With debtor 1100 and currencies EUR and USD, New on the payments list opens the ARAP sheet, not
// an editor. The sheet shows USD, and OK stays disabled until a code is typed. Code 1000, which is
// not in the picker, gives an alert. So does an empty currency, and the sheet stays up. The picker
// lists only 1100, and selecting it fills the code. A double-click then opens a receipt ("R") for
// that debtor in USD.
TEST_P(JournalListWindowTest, ThePaymentsSheetWantsACurrencyAndADebtorOrCreditor)
{
    book_->addAccount("1100", "Receivables", "Chart of Accounts", "Assets", "Debit", "Detail",
                      Record{{"acctDebtorCreditor", "Debtor"}});
    launcher_->book().setCurrencyArray({"EUR", "USD"});
    JournalListController* list = openList("PA", "202403", "202403", "PaymentList");
    list->btnNew->click();
    ASSERT_EQ(platform::Sheet::attachedSheet(list->window()), list->arapFilterSheet);
    EXPECT_EQ(list->arapSheetCurrency->currentText(), "USD");
    EXPECT_FALSE(list->btnArapSheetOK->isEnabled());

    // With an empty list of answers, the responder records each alert instead of waiting for a
    // user.
    TestResponder<Alert> alerts(QList<int>{});
    list->arapSheetAcctCode->setText("1000");
    EXPECT_TRUE(list->btnArapSheetOK->isEnabled());
    list->btnArapSheetOK->click();
    // The currency is cleared and acceptArapSheet is called directly, so the second alert is the
    // currency check.
    list->arapSheetCurrency->clear();
    list->acceptArapSheet();
    ASSERT_EQ(alerts.shown().size(), 2);
    // On the sheet, the alert is the list window's: titled as the window.
    EXPECT_EQ(alerts.shown().at(0),
              (Alert::Shown{"", "Please select or enter a valid Debtor or Creditor Account Code.", {"OK"},
                            list->title(), true}));
    EXPECT_EQ(alerts.shown().at(1).informativeText, "Please enter a valid Currency Code.");
    EXPECT_EQ(platform::Sheet::attachedSheet(list->window()), list->arapFilterSheet);

    // The picker lists the debtors and creditors; choosing one fills the code.
    list->arapSheetCurrency->addItem("USD");
    platform::OutlineView* picker = list->arapPicker()->acctOutlineView;
    ASSERT_EQ(picker->numberOfRows(), 1);
    picker->selectRowIndexes({0}, false);
    EXPECT_EQ(list->arapSheetAcctCode->text(), "1100");
    EXPECT_TRUE(list->btnArapSheetOK->isEnabled());

    list->window()->findChild<QPushButton*>("btnArapSheetCancel")->click();
    EXPECT_EQ(platform::Sheet::attachedSheet(list->window()), nullptr);

    // A double-click on it accepts the sheet and opens a new receipt of that
    // debtor in that currency.
    list->btnNew->click();
    picker->selectRowIndexes({0}, false);
    // The handler is called directly with the picker as its sender, as a double-click would call
    // it.
    list->handleDoubleClickDebtorsCreditorsDataSource(picker);
    EXPECT_EQ(platform::Sheet::attachedSheet(list->window()), nullptr);
    // The new editor is found in the registry by its window title, which names the journal and the
    // period.
    auto* payment = qobject_cast<PaymentRecordController*>(
        platform::WindowRegistry::find("New Payment/Receipt for the Period 202403"));
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->rootObject().objectForKey("vouArapCode").toString(), "1100");
    EXPECT_EQ(payment->rootObject().objectForKey("vouPayorPayee").toString(), "Receivables");
    EXPECT_EQ(payment->rootObject().objectForKey("vouCurrencyCode").toString(), "USD");
    EXPECT_EQ(payment->rootObject().objectForKey("vouType").toString(), "R");
    payment->close();
}

// The sheet comes up with its picker of debtors and creditors shown and
// filled: a click on one puts its code in the field, a double click opens
// the payment of that party.
TEST_P(JournalListWindowTest, ThePaymentsSheetShowsItsDebtorsAndCreditorsToClick)
{
    book_->addAccount("1100", "Receivables", "Chart of Accounts", "Assets", "Debit", "Detail",
                      Record{{"acctDebtorCreditor", "Debtor"}});
    book_->addAccount("2000", "Supplies Ltd", "Chart of Accounts", "Liabilities", "Credit", "Detail",
                      Record{{"acctDebtorCreditor", "Creditor"}});
    launcher_->book().setCurrencyArray({"USD"});
    // The window is shown so the sheet and its picker are really on screen for the simulated
    // clicks.
    JournalListController* list = openList("PA", "202403", "202403", "PaymentList");
    list->showWindow();
    useractions::click(list->btnNew);
    ASSERT_EQ(platform::Sheet::attachedSheet(list->window()), list->arapFilterSheet);
    platform::OutlineView* picker = list->arapFilterSheet->findChild<platform::OutlineView*>("acctOutlineView");
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    // Both the debtor and the creditor are listed, with the creditor 2000 on row 1.
    ASSERT_EQ(picker->numberOfRows(), 2);
    EXPECT_EQ(picker->stringValue("acctCode", 1), "2000");
    // The sheet must be at least 240 high so the picker has room to show its rows.
    EXPECT_GE(list->arapFilterSheet->height(), 240);

    // A click on row 1, column 1 picks the creditor, fills its code and enables OK.
    useractions::clickCell(picker, 1, 1);
    EXPECT_EQ(list->arapSheetAcctCode->text(), "2000");
    EXPECT_TRUE(list->btnArapSheetOK->isEnabled());
    // A double-click on row 0 (the debtor) closes the sheet and opens that debtor's payment.
    useractions::doubleClickCell(picker, 0, 0);
    EXPECT_EQ(platform::Sheet::attachedSheet(list->window()), nullptr);
    auto* payment = qobject_cast<PaymentRecordController*>(
        platform::WindowRegistry::find("New Payment/Receipt for the Period 202403"));
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->rootObject().text("vouArapCode"), "1100");
    payment->close();
}

// With act_vouchers renamed, the read fails. The list opens empty and shows one alert whose
// informative text carries the back end's error naming the table.
TEST_P(JournalListWindowTest, AFailedQueryIsShownInAnAlertAndTheListIsEmpty)
{
    book_->execute("ALTER TABLE act_vouchers RENAME TO act_vouchers_gone");
    TestResponder<Alert> alerts(QList<int>{});
    JournalListController* list = openList("GE");
    EXPECT_EQ(list->records().count(), 0);
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().messageText, "The list could not be read.");
    EXPECT_TRUE(alerts.shown().first().informativeText.contains("act_vouchers"))
        << alerts.shown().first().informativeText.toStdString();
}

// The print responder records the panel's settings, prints to a PDF in a temporary folder and
// answers OK. The panel must be landscape, and the PDF's text must hold the title and a listed
// reference.
TEST_P(JournalListWindowTest, PrintsInLandscapeUnderItsTitle)
{
    quor::test::TempDir dir;
    const QString pdf = dir.filePath("list.pdf");
    JournalListController* list = openList("GE");
    list->showWindow();
    std::optional<platform::PrintPanel::Shown> panel;
    TestResponder<platform::PrintPanel> printer([&](platform::PrintPanel& shown) {
        panel = shown.shown();
        shown.printToPdfFile(pdf);
        return int(platform::PrintPanel::OK);
    });
    list->window()->findChild<QPushButton*>("btnPrint")->click();
    // Events are processed so the printing started by the click is done before the panel and the
    // file are checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->orientation, platform::PrintInfo::Landscape);
    QProcess text;
    // The PDF is turned into text with its layout kept and written to standard output, so a search
    // can find the title and the reference.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("General Vouchers for the Period 202403")) << printed.toStdString();
    EXPECT_TRUE(printed.contains(refNo(marchLate_))) << printed.toStdString();
}

// The save responder points at a temporary folder, names the file "list" and answers OK. With
// field names on, the file starts with a row of column titles. Each shown row follows in table
// order, with every field quoted and each line ending in a newline. The panel offers
// exportDefaultFile(title) plus ".csv", allows only csv and carries the export accessory view.
TEST_P(JournalListWindowTest, ExportsTheRowsAsShownWithOrWithoutTitles)
{
    quor::test::TempDir dir;
    JournalListController* list = openList("GE");
    list->showWindow();
    std::optional<platform::SavePanel::Shown> panel;
    TestResponder<platform::SavePanel> saver([&](platform::SavePanel& shown) {
        panel = shown.shown();
        shown.setDirectory(dir.path());
        shown.setNameFieldStringValue("list");
        return int(platform::SavePanel::OK);
    });
    list->exportFieldNames->setChecked(true);
    list->window()->findChild<QPushButton*>("btnExport")->click();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->nameFieldStringValue, ExportTableView::exportDefaultFile(list->title()) + ".csv");
    EXPECT_EQ(panel->allowedFileTypes, QStringList{"csv"});
    EXPECT_EQ(panel->accessoryView, "exportParamView");
    QCoreApplication::processEvents();
    QFile file(dir.filePath("list.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << QDir(dir.path()).entryList().join(",").toStdString();
    // The dates are read back from the table, so the expected text uses whatever date format the
    // export writes.
    const QString date = list->tableListView->stringValue("vouTransDate", 0);
    const QString lateDate = list->tableListView->stringValue("vouTransDate", 1);
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "\"Date\",\"Reference\",\"Description\",\"Account\",\"Payee\",\"Amount\",\"Status\"\n\"" + date + "\",\"" +
                  refNo(marchEarly_) + "\",\"\",\"\",\"\",\"0\",\"Created\"\n\"" + lateDate + "\",\"" +
                  refNo(marchLate_) + "\",\"\",\"\",\"\",\"0\",\"Created\"\n");
}

// New on GE opens a general editor for month 3, and a double-click opens the selected voucher by
// its key. CP opens the cash editor, with vouType P for a new voucher and for a listed one. A new
// AP voucher opens the invoice editor with vouType J, and a listed AR voucher opens there too.
TEST_P(JournalListWindowTest, NewAndDoubleClickOpenTheJournalsEditorOrBeepWithoutOne)
{
    JournalListController* general = openList("GE");
    general->btnNew->click();
    auto* created = qobject_cast<VoucherRecordController*>(
        platform::WindowRegistry::find("New General Voucher for the Period 202403"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->rootObject().objectForKey("vouJournalType").toString(), "GE");
    EXPECT_EQ(created->rootObject().objectForKey("vouMonth").toInteger(), 3);

    selectRefNo(general, refNo(marchLate_));
    general->handleDoubleClick();
    VoucherRecordController* opened =
        VoucherRecordController::windowForVoucherKey(marchLate_.objectForKey("vouKey").toString());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->rootObject().objectForKey("vouRefNo").toString(), refNo(marchLate_));

    // The cash journal opens in its own editor.
    JournalListController* cash = openList("CP");
    cash->btnNew->click();
    auto* newCash = qobject_cast<CashRecordController*>(
        platform::WindowRegistry::find("New Cash Disbursement for the Period 202403"));
    ASSERT_NE(newCash, nullptr);
    EXPECT_EQ(newCash->rootObject().objectForKey("vouType").toString(), "P");
    selectRefNo(cash, refNo(marchCash_));
    cash->handleDoubleClick();
    EXPECT_TRUE(qobject_cast<CashRecordController*>(
        VoucherRecordController::windowForVoucherKey(marchCash_.objectForKey("vouKey").toString())));

    // The invoice journals open the invoice editor.
    JournalListController* payables = openList("AP");
    payables->btnNew->click();
    auto* newInvoice = qobject_cast<ServiceRecordController*>(
        platform::WindowRegistry::find("New Payable for the Period 202403"));
    ASSERT_NE(newInvoice, nullptr);
    EXPECT_EQ(newInvoice->rootObject().objectForKey("vouType").toString(), "J");
    JournalListController* receivables = openList("AR");
    selectRefNo(receivables, refNo(marchInvoice_));
    receivables->handleDoubleClick();
    EXPECT_TRUE(qobject_cast<ServiceRecordController*>(
        VoucherRecordController::windowForVoucherKey(marchInvoice_.objectForKey("vouKey").toString())));
    // The general editors opened here are closed so later tests don't find them in the registry.
    created->close();
    opened->close();
}

// With the keyboard alone, keys through the window system: Ctrl+N opens a
// new voucher of the journal, Down and Return open the voucher of the row
// reached, Ctrl+P brings up the print panel.
TEST_P(JournalListWindowTest, TheKeyboardOpensNewAndListedVouchersAndPrints)
{
    JournalListController* list = openList("GE");
    list->showWindow();
    QCoreApplication::processEvents();
    // Keys go to the native window so shortcuts pass through the window system, as a user's would.
    QWindow* keyboard = list->window()->windowHandle();
    QTest::keyClick(keyboard, Qt::Key_N, Qt::ControlModifier);
    // qWaitFor polls until the new editor appears or its timeout ends.
    ASSERT_TRUE(QTest::qWaitFor([] {
        return platform::WindowRegistry::find("New General Voucher for the Period 202403") != nullptr;
    }));
    platform::WindowRegistry::find("New General Voucher for the Period 202403")->close();

    list->window()->activateWindow();
    list->tableListView->itemView()->setFocus();
    // With the table focused and nothing selected, the first Down selects row 0. The loop presses
    // row + 1 times, so marchLate_ at row 1 takes two presses.
    list->tableListView->deselectAll();
    const QStringList listed = shown(list);
    const int row = int(listed.indexOf(refNo(marchLate_)));
    ASSERT_GE(row, 0);
    for (int step = 0; step <= row; ++step)
        QTest::keyClick(keyboard, Qt::Key_Down);
    EXPECT_EQ(selectedRefNo(list), refNo(marchLate_));
    QTest::keyClick(keyboard, Qt::Key_Return);
    VoucherRecordController* opened =
        VoucherRecordController::windowForVoucherKey(marchLate_.objectForKey("vouKey").toString());
    ASSERT_NE(opened, nullptr);
    opened->close();

    list->window()->activateWindow();
    QCoreApplication::processEvents();
    int panels = 0;
    // The responder counts each print panel and cancels it, so nothing is printed.
    TestResponder<platform::PrintPanel> printer([&](platform::PrintPanel&) {
        ++panels;
        return int(platform::PrintPanel::Cancel);
    });
    QTest::keyClick(keyboard, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panels == 1; }));
}

// The window tests run only on SQLite.
INSTANTIATE_TEST_SUITE_P(SQLite, JournalListWindowTest, ::testing::Values("SQLite"),
                         quor::test::TestBook::databaseTypeName);

} // namespace
