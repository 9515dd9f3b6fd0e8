// The trial balance, balance sheet and profit-and-loss statement on a real
// book, headless: the first search and its totals, a flat search whose
// totals count a listed header's sub-tree once, the filter sheet, a voucher
// saved elsewhere updating the open window, the report's group at every
// level, and print and export with totals and labels.

#include "AccountBook.h"
#include "accounts/BalSheetProfLossController.h"
#include "accounts/TrialBalanceController.h"
#include "book/SettingKeys.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/UserActions.h"
#include "platform/ui/WindowRegistry.h"
#include "support/PrintedPdf.h"
#include "support/TempDir.h"
#include "vouchers/VoucherRecordController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

namespace {

using namespace platform;
using namespace AccountKeys;

// The chart of AccountBook with 4000 Sales (Profit and Loss, Credit) and the
// cost centres CC1 and CC2; vouchers (lines as account debit/credit, "*"
// marks a line of cost centre CC1):
//   2023-12-20  "Before"    1110 50/0, 2100 0/50
//   2024-01-10  "Capital"   1110 500/0, 2100 0/500
//   2024-01-15  "Sale"      1120 800/0 *, 4000 0/800 *
//   2024-01-20  "Supplies"  5110 300/0, 1110 0/300
// so January 2024 (opening, debit, credit, closing by side) gives
//   1000 Assets       D  50 | 1300 | 300 | 1050
//   2000 Liabilities  C  50 |    0 | 500 |  550
//   4000 Sales        C   0 |    0 | 800 |  800
//   5000 Expenses     D   0 |  300 |   0 |  300
class BalanceWindow : public AccountBook {
protected:
    // Builds the book that the chart comment above the class describes, with the period and
    // cost-centre settings the windows read when they open.
    void SetUp() override
    {
        AccountBook::SetUp();
        // If the base skipped the test or failed fatally, no book exists to build on.
        if (IsSkipped() || HasFatalFailure())
            return;
        settings().setObject(QStringLiteral("alice"), SettingKeys::databaseUserName);
        // The book's years from 2023 on.
        Record company = launcher_->book().rootObject()->clone();
        // The company record is cloned, changed and set back.
        company.setObject(2023, QStringLiteral("comFYStartYear"));
        launcher_->book().setRootObject(company);
        // Sales hangs under the chart root as a Profit and Loss account on the credit side.
        account("4000", "Sales", chartRoot, "Profit and Loss", "Credit");
        book_->addCostCentre("CC1", "North");
        // Two cost centres, so the filter sheet's menu holds ALL and these two.
        book_->addCostCentre("CC2", "South");
        // The period is January 2024 on its own, so the first windows are titled for 202401; ALL
        // means no cost-centre filter.
        for (const auto& [key, value] : {std::pair{SettingKeys::fromYear, "2024"}, {SettingKeys::fromMonth, "01"},
                                         {SettingKeys::toYear, "2024"}, {SettingKeys::toMonth, "01"},
                                         {SettingKeys::costCentre1, "ALL"}})
            settings().setObject(QString::fromLatin1(value), key);
        // Equity transfers start off; the filter sheet test turns them on later through the
        // settings.
        settings().setObject(false, SettingKeys::showRetainedEarnings);
        // Dated before the period, this voucher forms the opening balances of 50 on both sides.
        voucher(QDate(2023, 12, 20), "Before", {{"1110", "50", "0"}, {"2100", "0", "50"}});
        voucher(QDate(2024, 1, 10), "Capital", {{"1110", "500", "0"}, {"2100", "0", "500"}});
        voucher(QDate(2024, 1, 15), "Sale", {{"1120", "800", "0", "CC1"}, {"4000", "0", "800", "CC1"}});
        voucher(QDate(2024, 1, 20), "Supplies", {{"5110", "300", "0"}, {"1110", "0", "300"}});
    }

    void TearDown() override
    {
        WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccountBook::TearDown();
    }

    // Both report controllers open through this helper; the balance-sheet controller is passed to
    // the same helpers that take a TrialBalanceController pointer.
    template <typename Controller = TrialBalanceController>
    Controller* open(const char* reportName)
    {
        auto* controller = new Controller;
        controller->setReportName(QString::fromLatin1(reportName));
        controller->showWindow();
        // The first search runs as the window opens, so the helper waits for it before returning.
        settle(controller);
        return controller;
    }

    // The first processEvents lets queued searches start; the loop then runs until none is
    // pending.
    static void settle(TrialBalanceController* controller)
    {
        QApplication::processEvents();
        while (controller->pendingSearches() > 0)
            QApplication::processEvents();
    }

    static void search(TrialBalanceController* controller, const QString& text)
    {
        // A flat search by the given text within the chart.
        controller->doSearch(text, QStringLiteral("Chart of Accounts"));
        settle(controller);
    }

    static QStringList shownCodes(TrialBalanceController* controller)
    {
        QStringList codes;
        // Codes are read in display order, child rows of expanded headers included.
        for (int row = 0; row < controller->acctOutlineView->numberOfRows(); ++row)
            codes << controller->acctOutlineView->itemAtRow(row)->objectForKey(acctCode).toString();
        return codes;
    }

    // A missing label gives a "<no name>" text, so the comparison fails with a readable value
    // instead of dereferencing null.
    static QString text(TrialBalanceController* controller, const char* name)
    {
        const auto* field = controller->window()->findChild<QLabel*>(QLatin1String(name));
        return field ? field->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }

    // The six totals of a trial balance, opening to closing, debit before credit.
    static QStringList totals(TrialBalanceController* controller)
    {
        QStringList shown;
        for (const char* name : {"ttlOpeningDebit", "ttlOpeningCredit", "ttlDebit", "ttlCredit", "ttlClosingDebit",
                                 "ttlClosingCredit"})
            shown << text(controller, name);
        return shown;
    }

    static QStringList netTotals(TrialBalanceController* controller)
    {
        return {text(controller, "ttlOpeningBalance"), text(controller, "ttlNetTransaction"),
                text(controller, "ttlClosingBalance")};
    }

    // Finds the row by account code and returns that column's displayed text; an absent account
    // gives a "<no row code>" text.
    static QString figure(TrialBalanceController* controller, const QString& code, const QString& key)
    {
        for (int row = 0; row < controller->acctOutlineView->numberOfRows(); ++row)
            if (controller->acctOutlineView->itemAtRow(row)->objectForKey(acctCode).toString() == code)
                return controller->acctOutlineView->stringValue(key, row);
        return QStringLiteral("<no row %1>").arg(code);
    }

    static QString printed(TrialBalanceController* controller, const QString& pdf)
    {
        return quor::test::printedText(
            pdf, [controller] { controller->window()->findChild<QPushButton*>("btnPrint")->click(); });
    }

    static QString exported(TrialBalanceController* controller, const QString& folder, bool withTotals)
    {
        // The responder answers the save panel with the folder and a fixed file name, so the
        // file's path is known.
        TestResponder<SavePanel> saver([&](SavePanel& shown) {
            shown.setDirectory(folder);
            shown.setNameFieldStringValue(QStringLiteral("report.csv"));
            return int(SavePanel::OK);
        });
        controller->window()->findChild<QCheckBox*>("exportFieldNames")->setChecked(true);
        controller->window()->findChild<QCheckBox*>("exportTotals")->setChecked(withTotals);
        controller->window()->findChild<QPushButton*>("btnExport")->click();
        QCoreApplication::processEvents();
        QFile file(folder + QStringLiteral("/report.csv"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(file.readAll());
        file.close();
        // The file is removed so a second export in the same test cannot be read as the first.
        file.remove();
        return csv;
    }

    static QComboBox* menu(TrialBalanceController* controller, const char* name)
    {
        return controller->window()->findChild<QComboBox*>(QLatin1String(name));
    }
};

TEST_P(BalanceWindow, FirstSearchShowsTheTopLevelAccountsWithTheirTotals)
{
    TrialBalanceController* report = open("Trial Balance");
    EXPECT_EQ(report->missingOutlets(), QStringList());
    EXPECT_EQ(report->missingActions(), QStringList());
    EXPECT_EQ(report->title(), "Trial Balance for the Period 202401");
    EXPECT_EQ(shownCodes(report), (QStringList{"1000", "2000", "4000", "5000"}));
    EXPECT_FALSE(report->btnExpandAll->isHidden());
    // The 50 debit opening of 1000 comes from the December voucher.
    EXPECT_EQ(figure(report, "1000", "acctOpeningDebit"), "50.00");
    EXPECT_EQ(figure(report, "1000", "acctDebit"), "1,300.00");
    EXPECT_EQ(figure(report, "2000", "acctClosingCredit"), "550.00");
    EXPECT_EQ(figure(report, "2000", "acctClosingDebit"), "0.00");
    // Debits 1,300 + 300 = 1,600; credits 300 + 500 + 800 = 1,600; closing debits 1,050 + 300 =
    // 1,350 and credits 550 + 800 = 1,350.
    EXPECT_EQ(totals(report),
              (QStringList{"50.00", "50.00", "1,600.00", "1,600.00", "1,350.00", "1,350.00"}));
    EXPECT_EQ(text(report, "noOfRowsText"), "4 rows displayed");

    // Expand-all opens every header below; the totals stay those of the top rows.
    report->btnExpandAll->click();
    // Expand-all shows each header's children below it, down to the leaf accounts.
    EXPECT_EQ(shownCodes(report),
              (QStringList{"1000", "1100", "1110", "1120", "1200", "2000", "2100", "4000", "5000", "5100", "5110",
                           "5120"}));
    EXPECT_EQ(text(report, "ttlDebit"), "1,600.00");
}

// The largest amount a cell takes, eleven times on each side: every figure
// and total is exact to the cent, however many digits the sums have.
TEST_P(BalanceWindow, SumsOfTheLargestAmountsAreExactToTheCent)
{
    // Eleven lines on each side of one balanced voucher.
    QList<Line> lines;
    for (int i = 0; i < 11; ++i)
        lines << Line{"1110", "9999999999999.99", "0"} << Line{"2100", "0", "9999999999999.99"};
    voucher(QDate(2024, 1, 25), "Large", lines);

    TrialBalanceController* report = open("Trial Balance");
    report->btnExpandAll->click();
    settle(report);
    // 11 × 9,999,999,999,999.99 = 109,999,999,999,999.89, plus the 500 of Capital; twenty digits
    // are more than a double holds exactly, so a cent lost anywhere shows here.
    EXPECT_EQ(figure(report, "1110", "acctDebit"), "110,000,000,000,499.89");
    EXPECT_EQ(figure(report, "2100", "acctCredit"), "110,000,000,000,499.89");
    // 50 opening + 1,300 + 109,999,999,999,999.89 of debits − 300 of credits.
    EXPECT_EQ(figure(report, "1000", "acctClosingDebit"), "110,000,000,001,049.89");
    // The debit and closing totals are the earlier 1,600 and 1,350 plus the large sum; the
    // openings do not move.
    EXPECT_EQ(totals(report),
              (QStringList{"50.00", "50.00", "110,000,000,001,599.89", "110,000,000,001,599.89",
                           "110,000,000,001,349.89", "110,000,000,001,349.89"}));
}

// Down to an account and Return, keys through the window system, open its
// ledger as a double-click does.
TEST_P(BalanceWindow, ReturnOnAnAccountOpensItsLedger)
{
    TrialBalanceController* report = open("Trial Balance");
    report->window()->activateWindow();
    // Keys reach the outline only while the window is active and the outline has focus.
    report->acctOutlineView->setFocus();
    QWindow* keyboard = report->window()->windowHandle();
    QTest::keyClick(keyboard, Qt::Key_Down);
    // Down must have selected a row before Return can open it.
    const int selected = report->acctOutlineView->selectedRow();
    ASSERT_GE(selected, 0);
    const QString code = report->acctOutlineView->itemAtRow(selected)->objectForKey(acctCode).toString();
    QTest::keyClick(keyboard, Qt::Key_Return);
    QApplication::processEvents();
    // Ledger windows are told apart by titles starting "Acct "; exactly one must have opened, for
    // the selected code.
    const QStringList ledgers = WindowRegistry::titles().filter(QRegularExpression(QStringLiteral("^Acct ")));
    ASSERT_EQ(ledgers.size(), 1) << WindowRegistry::titles().join(", ").toStdString();
    EXPECT_TRUE(ledgers.first().startsWith("Acct " + code + " ")) << ledgers.first().toStdString();
}

// A flat search lists a header and accounts inside it: the header already
// holds them, so they count once; and the totals are those of this search.
TEST_P(BalanceWindow, FlatSearchTotalsCountEachSubTreeOnce)
{
    TrialBalanceController* report = open("Trial Balance");
    search(report, QStringLiteral("1"));
    // Every code containing a "1" is listed flat; 1100 to 1200 lie inside 1000, and 5110 and 5120
    // inside 5100.
    EXPECT_EQ(shownCodes(report),
              (QStringList{"1000", "1100", "1110", "1120", "1200", "2100", "5100", "5110", "5120"}));
    EXPECT_TRUE(report->btnExpandAll->isHidden());
    // Only 1000, 2100 and 5100 count: debits 1,300 + 300 = 1,600, credits 300 + 500 = 800, closing
    // 1,050 + 300 = 1,350 debit and 550 credit.
    EXPECT_EQ(totals(report), (QStringList{"50.00", "50.00", "1,600.00", "800.00", "1,350.00", "550.00"}));

    search(report, QStringLiteral("Sales"));
    // The search matches titles too: "Sales" finds 4000 by its title.
    EXPECT_EQ(shownCodes(report), QStringList{"4000"});
    EXPECT_EQ(totals(report), (QStringList{"0.00", "0.00", "0.00", "800.00", "0.00", "800.00"}));
    search(report, QStringLiteral("nothing like it"));
    // No match gives zero totals, not those of the last search.
    EXPECT_EQ(totals(report), (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));
}

TEST_P(BalanceWindow, FilterSheetTakesThePeriodAndCostCentreOrLeavesThem)
{
    TrialBalanceController* report = open("Trial Balance");
    // The filter sheet opens showing the window's current settings.
    report->window()->findChild<QPushButton*>("btnFilter")->click();
    ASSERT_TRUE(report->isFilterSheetUp());
    EXPECT_EQ(menu(report, "filterSheetFrYear")->currentText(), "2024");
    EXPECT_EQ(menu(report, "filterSheetFrMonth")->currentText(), "01");
    EXPECT_EQ(menu(report, "filterSheetToYear")->currentText(), "2024");
    EXPECT_EQ(menu(report, "filterSheetToMonth")->currentText(), "01");
    QComboBox* centres = menu(report, "filterSheetCostCentre1");
    EXPECT_EQ(centres->currentText(), "ALL");
    // ALL plus the two cost centres.
    EXPECT_EQ(centres->count(), 3);

    // Cancel leaves the window as it was.
    centres->setCurrentText("CC1");
    report->window()->findChild<QPushButton*>("btnFilterSheetCancel")->click();
    EXPECT_FALSE(report->isFilterSheetUp());
    // Cancel drops the CC1 choice; the window keeps ALL.
    EXPECT_EQ(report->costCentre1(), "ALL");

    // Save as default writes the sheet's period only.
    report->showFilterSheet();
    menu(report, "filterSheetFrYear")->setCurrentText("2023");
    menu(report, "filterSheetFrMonth")->setCurrentText("12");
    report->window()->findChild<QPushButton*>("btnFilterSheetSaveDefault")->click();
    // Only the period's fields are written; toMonth keeps 01 and the window's own period stays
    // 202401 while the sheet stays up.
    EXPECT_EQ(settings().stringForKey(SettingKeys::fromYear), "2023");
    EXPECT_EQ(settings().stringForKey(SettingKeys::fromMonth), "12");
    EXPECT_EQ(settings().stringForKey(SettingKeys::toMonth), "01");
    EXPECT_EQ(report->periodFrom(), "202401");
    EXPECT_TRUE(report->isFilterSheetUp());

    // Accept: the period from December, cost centre CC1, the equity-transfer
    // flag as the settings hold it now; retitled and searched again.
    menu(report, "filterSheetCostCentre1")->setCurrentText("CC1");
    // The flag is changed in the settings before OK, so accepting must read it then.
    settings().setObject(true, SettingKeys::showRetainedEarnings);
    report->window()->findChild<QPushButton*>("btnFilterSheetOK")->click();
    settle(report);
    EXPECT_FALSE(report->isFilterSheetUp());
    EXPECT_EQ(report->title(), "Trial Balance for the Period 202312 to 202401");
    EXPECT_EQ(report->costCentre1(), "CC1");
    EXPECT_TRUE(report->showEquityTransfers());
    EXPECT_EQ(figure(report, "1000", "acctCostCentre1"), "CC1");
    // Only the Sale carries CC1, and the December voucher has no cost centre, so the openings are
    // zero and every other figure is 800.
    EXPECT_EQ(totals(report), (QStringList{"0.00", "0.00", "800.00", "800.00", "800.00", "800.00"}));

    // A first month after the last is taken as it is: no movement.
    report->showFilterSheet();
    menu(report, "filterSheetFrYear")->setCurrentText("2024");
    menu(report, "filterSheetFrMonth")->setCurrentText("02");
    menu(report, "filterSheetCostCentre1")->setCurrentText("ALL");
    // acceptFilterSheet is called directly, the same step as the OK button.
    report->acceptFilterSheet();
    settle(report);
    EXPECT_EQ(report->title(), "Trial Balance for the Period 202402 to 202401");
    // Opening balances run to the end of January, 1,350 on each side; no voucher falls between
    // February and January, so closing equals opening.
    EXPECT_EQ(totals(report),
              (QStringList{"1,350.00", "1,350.00", "0.00", "0.00", "1,350.00", "1,350.00"}));
}

TEST_P(BalanceWindow, OpenSheetsCostCentreMenuFollowsARenameAndTheWindowADeletion)
{
    TrialBalanceController* report = open("Trial Balance");
    report->showFilterSheet();
    QComboBox* centres = menu(report, "filterSheetCostCentre1");
    centres->setCurrentText("CC1");
    // Posts costCentreSaved with an old record, a new one or both: both rename, new only adds, old
    // only deletes.
    const auto saved = [this](const char* oldCode, const char* newCode) {
        QVariantMap payload;
        if (oldCode)
            payload.insert(AccountNotifications::oldObject, QVariant::fromValue(Record{{"code", oldCode}}));
        if (newCode)
            payload.insert(AccountNotifications::newObject, QVariant::fromValue(Record{{"code", newCode}}));
        center().post(AccountNotifications::costCentreSaved, payload);
    };
    const auto items = [centres] {
        QStringList titles;
        for (int index = 0; index < centres->count(); ++index)
            titles << centres->itemText(index);
        return titles;
    };
    saved("CC1", "CC9");
    EXPECT_EQ(items(), (QStringList{"ALL", "CC9", "CC2"}));
    // The renamed entry keeps its place and the sheet's selection follows it.
    EXPECT_EQ(centres->currentText(), "CC9");
    saved(nullptr, "CC3");
    EXPECT_EQ(items(), (QStringList{"ALL", "CC9", "CC2", "CC3"}));
    saved("CC2", nullptr);
    EXPECT_EQ(items(), (QStringList{"ALL", "CC9", "CC3"}));
    // Deleting CC2, which the window does not show, leaves the window on ALL.
    EXPECT_EQ(report->costCentre1(), "ALL");

    // Deleting the cost centre the window shows closes the sheet and the window.
    report->closeFilterSheet();
    report->setCostCentre1(QStringLiteral("CC9"));
    report->showFilterSheet();
    // The QPointer reads null once the window is deleted.
    QPointer<QWidget> window = report->window();
    saved("CC9", nullptr);
    // Runs the queued deletion so the closed window is actually gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_P(BalanceWindow, AVoucherSavedElsewhereUpdatesTheOpenWindow)
{
    TrialBalanceController* report = open("Trial Balance");
    // A general-journal voucher header for January 2024, so its lines fall in the shown period.
    const Record header = VoucherRecordController::createObjectWithDict(
        Record{{"vouJournalType", "GE"}, {"vouYear", 2024}, {"vouMonth", 1}});
    const auto line = [](const char* code, const char* debit, const char* credit) {
        return Record{{"vouAcctCode", code},
                      {"vouDebit", Decimal::fromString(QString::fromLatin1(debit))},
                      {"vouCredit", Decimal::fromString(QString::fromLatin1(credit))},
                      {"vouDescription", QString()}};
    };
    QString error;
    // The store's save announces the voucher; settle waits for the search that the announcement
    // starts.
    ASSERT_TRUE(
        VoucherStore().saveVoucher(header, Array{line("5120", "40", "0"), line("1120", "0", "40")}, &error))
        << error.toStdString();
    settle(report);
    EXPECT_EQ(figure(report, "5000", "acctDebit"), "340.00");
    EXPECT_EQ(figure(report, "1000", "acctCredit"), "340.00");
    // The 40 of 5120 lies under 5000 and the 40 of 1120 under 1000: 300 + 40 = 340 each, and both
    // totals rise by 40 to 1,640.
    EXPECT_EQ(totals(report), (QStringList{"50.00", "50.00", "1,640.00", "1,640.00", "1,350.00", "1,350.00"}));
}

// Each report keeps to its accounts at every level and in a flat search;
// both show the period's profit of 500 as a positive net total.
TEST_P(BalanceWindow, BalanceSheetAndProfitAndLossKeepToTheirGroups)
{
    // Per report: the top-level codes shown, the codes a flat search of "1" finds, and the three
    // net totals.
    const struct {
        const char* report;
        QStringList tree;
        QStringList found; // a flat search of "1"
        QStringList net;   // opening, current period, YTD
    } cases[] = {
        {"Balance Sheet",
         {"1000", "2000"},
         {"1000", "1100", "1110", "1120", "1200", "2100"},
         {"0.00", "500.00", "500.00"}},
        {"Profit and Loss Statement", {"4000", "5000"}, {"5100", "5110", "5120"}, {"0.00", "500.00", "500.00"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.report);
        auto* report = open<BalSheetProfLossController>(each.report);
        EXPECT_EQ(report->missingOutlets(), QStringList());
        EXPECT_EQ(report->missingActions(), QStringList());
        EXPECT_EQ(report->title(), QStringLiteral("%1 for the Period 202401").arg(each.report));
        EXPECT_EQ(shownCodes(report), each.tree);
        EXPECT_EQ(netTotals(report), each.net);
        search(report, QStringLiteral("1"));
        EXPECT_EQ(shownCodes(report), each.found);
        // Each window is closed and deleted before the next report opens.
        report->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A header's own sub-tree holds only the report's accounts, whatever the
    // parent's group: an income account filed below an asset header stays
    // out of the balance sheet.
    account("1300", "Interest", "1000", "Profit and Loss", "Credit");
    // 20 debit to the asset 1110 under 1000, credited to the income account 1300 filed under the
    // same header.
    voucher(QDate(2024, 1, 25), "Interest", {{"1110", "20", "0"}, {"1300", "0", "20"}});
    auto* balanceSheet = open<BalSheetProfLossController>("Balance Sheet");
    balanceSheet->btnExpandAll->click();
    EXPECT_FALSE(shownCodes(balanceSheet).contains("1300"));
    // 1,300 + 20 of debits − 300 of credits = 1,020: the 20 credited to 1300 is left out of its
    // header's figure.
    EXPECT_EQ(figure(balanceSheet, "1000", "acctNetTransactions"), "1,020.00");

    // A top-level income account saved while the balance sheet is open stays
    // out of it; the profit-and-loss statement takes it in.
    auto* profitAndLoss = open<BalSheetProfLossController>("Profit and Loss Statement");
    // The account is made through the fixture; the notification is posted by hand so both open
    // windows hear it.
    const Record income = account("6000", "Other Income", chartRoot, "Profit and Loss", "Credit");
    center().post(AccountNotifications::accountSaved,
                  QVariantMap{{AccountNotifications::newObject, QVariant::fromValue(income)}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(shownCodes(balanceSheet).contains("6000"));
    EXPECT_TRUE(shownCodes(profitAndLoss).contains("6000"));
}

TEST_P(BalanceWindow, TrialBalancePrintsAndExportsWithItsTotals)
{
    TrialBalanceController* report = open("Trial Balance");
    quor::test::TempDir folder;
    // The printed total line carries the six totals in column order.
    const QString pdf = printed(report, folder.filePath("trial.pdf"));
    EXPECT_TRUE(pdf.contains("Trial Balance for the Period 202401")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QRegularExpression(
        "Total\\s+50\\.00\\s+50\\.00\\s+1,600\\.00\\s+1,600\\.00\\s+1,350\\.00\\s+1,350\\.00")))
        << pdf.toStdString();

    const QString header = QStringLiteral("\"Code\",\"Title\",\"Cost Centre\",\"Opening Debit\",\"Opening Credit\","
                                          "\"Debit\",\"Credit\",\"Closing Debit\",\"Closing Credit\"\n");
    const QString rows = QStringLiteral(
        "\"1000\",\"Assets\",\"ALL\",\"50.00\",\"0.00\",\"1,300.00\",\"300.00\",\"1,050.00\",\"0.00\"\n"
        "\"2000\",\"Liabilities\",\"ALL\",\"0.00\",\"50.00\",\"0.00\",\"500.00\",\"0.00\",\"550.00\"\n"
        "\"4000\",\"Sales\",\"ALL\",\"0.00\",\"0.00\",\"0.00\",\"800.00\",\"0.00\",\"800.00\"\n"
        "\"5000\",\"Expenses\",\"ALL\",\"0.00\",\"0.00\",\"300.00\",\"0.00\",\"300.00\",\"0.00\"\n");
    // With totals the export ends in a Total row and an empty line; without them it stops after
    // the account rows.
    EXPECT_EQ(exported(report, folder.path(), true),
              header + rows
                  + "\"\",\"\",\"Total\",\"50.00\",\"50.00\",\"1,600.00\",\"1,600.00\",\"1,350.00\",\"1,350.00\"\n\n");
    EXPECT_EQ(exported(report, folder.path(), false), header + rows);
}

TEST_P(BalanceWindow, ProfitAndLossPrintsAndExportsItsNetLineWithLabels)
{
    auto* report = open<BalSheetProfLossController>("Profit and Loss Statement");
    quor::test::TempDir folder;
    const QString pdf = printed(report, folder.filePath("pl.pdf"));
    EXPECT_TRUE(pdf.contains("Profit and Loss Statement for the Period 202401")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QRegularExpression("Net Profit/\\(Loss\\)\\s+500\\.00\\s+500\\.00")))
        << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QRegularExpression("Current Period\\s+YTD"))) << pdf.toStdString();

    const QString header = QStringLiteral("\"Code\",\"Title\",\"Cost Centre\",\"Opening Balance\",\"Current Period\","
                                          "\"YTD\",\"Budget\",\"Difference\"\n");
    // Neither row has a budget; its difference is its figure shown in parentheses.
    const QString rows = QStringLiteral(
        "\"4000\",\"Sales\",\"ALL\",\"0.00\",\"800.00\",\"800.00\",\"0.00\",\"(800.00)\"\n"
        "\"5000\",\"Expenses\",\"ALL\",\"0.00\",\"300.00\",\"300.00\",\"0.00\",\"(300.00)\"\n");
    // The net line sits under the Current Period and YTD columns and is followed by a row
    // labelling them.
    EXPECT_EQ(exported(report, folder.path(), true).toStdString(),
              (header + rows + "\"\",\"\",\"\",\"Net Profit/(Loss)\",\"500.00\",\"500.00\",\"\",\"\"\n"
                               "\"\",\"\",\"\",\"\",\"Current Period\",\"YTD\",\"\",\"\"\n")
                  .toStdString());
    EXPECT_EQ(exported(report, folder.path(), false).toStdString(), (header + rows).toStdString());
}

// A click on the Title header sorts the trial balance at every level; print
// and export follow the order shown.
TEST_P(BalanceWindow, AHeaderClickSortsEveryLevelAndPrintAndExportFollow)
{
    TrialBalanceController* report = open("Trial Balance");
    OutlineView* outline = report->acctOutlineView;
    // Every top-level item is expanded with its sub-tree, so the sort can be seen at each level.
    for (const Value& top : report->subObjects())
        outline->expandItem(top.record(), true);
    // Column 1 is Title; siblings are ordered by title at each level, so Expenses and Liabilities
    // come before Sales at the top.
    useractions::clickHeader(outline->header(), 1);
    const QStringList sorted{"1000", "1100", "1120", "1110", "1200", "5000", "5100",
                             "5120", "5110", "2000", "2100", "4000"};
    EXPECT_EQ(shownCodes(report), sorted);

    quor::test::TempDir folder;
    const QString pdf = printed(report, folder.filePath("sorted.pdf"));
    QStringList printedCodes;
    // Each four-digit code starting a line of the printed text is taken, in page order.
    QRegularExpressionMatchIterator codes = QRegularExpression("(?m)^\\s*(\\d{4})\\s").globalMatch(pdf);
    while (codes.hasNext())
        printedCodes << codes.next().captured(1);
    EXPECT_EQ(printedCodes, sorted) << pdf.toStdString();

    QStringList exportedCodes;
    // The first line, the field names, is skipped; the first field of each remaining row is its
    // code.
    for (const QString& line : exported(report, folder.path(), false).split('\n').mid(1))
        if (!line.isEmpty())
            exportedCodes << line.section(',', 0, 0).remove('"');
    EXPECT_EQ(exportedCodes, sorted);
}

// Every test of the suite runs once per database type the test book supports, named by that type.
INSTANTIATE_TEST_SUITE_P(BackEnds, BalanceWindow, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
