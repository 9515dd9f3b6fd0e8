// What a report or list shows while it computes anew after the user asked
// for other figures, held in the middle of its computation: the progress
// indicator runs (drawn, also while a window computes on the main thread),
// and the figures shown are never those of another period under the new
// title. A window that computes in the background clears its rows at once
// under the new title; one that computes on the main thread keeps its title
// and figures until both change together. When the computation ends the new
// figures stand under the new title and the indicator has stopped.

#include "AccountBook.h"
#include "accounts/AcctPostingsController.h"
#include "accounts/AgingReportController.h"
#include "accounts/BalSheetProfLossController.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/StatementOfAcctController.h"
#include "accounts/TransactionsController.h"
#include "accounts/TrialBalanceController.h"
#include "book/SettingKeys.h"
#include "platform/core/MainThread.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowRegistry.h"
#include "support/InterceptedDriver.h"
#include "support/PaintCounter.h"
#include "vouchers/JournalListController.h"
#include "vouchers/VoucherListController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>

namespace {

using namespace platform;
using quor::test::InterceptedDriver;
using quor::test::PaintCounter;

// The texts one to a line, as a failure shows them.
std::string lines(const QStringList& texts)
{
    return texts.join(QLatin1Char('\n')).toStdString();
}

// Holds the report's computation at its first statement that holds a text
// and looks at the window there. A statement run by a background thread
// waits until the test, with the window's events handled meanwhile as the
// application handles them, has looked; one run on the main thread (a
// window that computes at once) is looked at right there, with the window
// as it stands before the computation lets the main thread go.
class HeldComputation {
public:
    HeldComputation(const QString& driverName, const QString& statementPart, std::function<void()> look)
        : look_(std::move(look)),
          driver_(driverName, [this, statementPart](RVDatabase&, const InterceptedDriver::Event& event) {
              if (event.kind == InterceptedDriver::Event::Statement && event.text.contains(statementPart) &&
                  armed_.exchange(false))
                  hold();
              return std::optional<QString>();
          })
    {
    }

    // Whether the statement held ran on the window's own thread.
    bool heldOnMainThread() const { return lookedAtOnce_; }

    // Looks at a computation held on a background thread, then lets it go.
    // False when no statement was held within ten seconds.
    bool lookAndRelease()
    {
        if (lookedAtOnce_)
            return true;
        const QDeadlineTimer deadline(10000);
        MainThread::processUntil([&] { return reached_.available() > 0 || deadline.hasExpired(); });
        if (!reached_.tryAcquire())
            return false;
        QTest::qWait(100);
        look_();
        mayGo_.release();
        return true;
    }

private:
    void hold()
    {
        if (MainThread::isCurrent()) {
            look_();
            lookedAtOnce_ = true;
            return;
        }
        reached_.release();
        mayGo_.acquire();
    }

    std::function<void()> look_;
    std::atomic<bool> armed_ = true;
    bool lookedAtOnce_ = false;
    QSemaphore reached_;
    QSemaphore mayGo_;
    InterceptedDriver driver_;
};

// What a case needs of a window: its title, the figures it shows (rows and
// totals, as texts), its indicator, whether a computation is under way, and
// the user's action that asks for other figures.
struct Report {
    std::function<QString()> title;
    std::function<QStringList()> figures;
    QProgressBar* progress = nullptr;
    std::function<bool()> computing = [] { return false; };
    std::function<void()> askForOtherFigures;
};

// While it computes, a window either shows no figures under the new title
// or keeps both title and figures as they were.
enum class Meanwhile { clearedUnderNewTitle, unchanged };

// The chart of AccountBook with 4000 Sales, 1130 Debtor One (a debtor) and
// the cost centre CC1; the company's financial year starts in January 2024
// and today is 15 March 2024. Vouchers:
//   2024-01-10  GE "Capital"    1110 500/0, 2100 0/500
//   2024-01-20  AR "Invoice A"  1130, 100.00
//   2024-02-15  GE "Supplies"   5110 300/0, 1110 0/300
//   2024-02-20  AR "Invoice B"  1130, 40.00
// The reports start on January 2024 and are asked for January to February.
class RecomputingReports : public AccountBook {
public:
    // --- The windows, each with its first figures shown -------------------------------

    Report trialBalance()
    {
        return balances<TrialBalanceController>(
            "Trial Balance",
            {"ttlOpeningDebit", "ttlOpeningCredit", "ttlDebit", "ttlCredit", "ttlClosingDebit", "ttlClosingCredit"});
    }

    Report balanceSheet()
    {
        return balances<BalSheetProfLossController>("Balance Sheet",
                                                    {"ttlOpeningBalance", "ttlNetTransaction", "ttlClosingBalance"});
    }

    Report profitAndLoss()
    {
        return balances<BalSheetProfLossController>("Profit and Loss Statement",
                                                    {"ttlOpeningBalance", "ttlNetTransaction", "ttlClosingBalance"});
    }

    // The ledger of 1000 for January, searched for "Cash" by typing.
    Report ledger()
    {
        LedgerRecordController* controller =
            LedgerRecordController::showLedger("1000", "ALL", "202401", "202401", false);
        Report report{[controller] { return controller->title(); },
                      [controller] {
                          return rows(controller->acctOutlineView, {"acctCode", "acctClosingBalance"}) +
                                 labels(controller, {"selectedAccount"});
                      },
                      controller->progress, [controller] { return controller->pendingComputations() > 0; },
                      [controller] {
                          controller->searchField->setFocus();
                          QTest::keyClicks(controller->searchField, "Cash");
                          QTest::keyClick(controller->searchField, Qt::Key_Return);
                      }};
        settle(report);
        return report;
    }

    // The postings of 5000 on a plain window titled like its account window,
    // broken down by cost centre with the check box.
    Report postings()
    {
        postingsWindow_ = std::make_unique<QWidget>();
        postingsWindow_->setWindowTitle("5000 Expenses");
        postingsWindow_->resize(900, 500);
        auto* controller = new AcctPostingsController(postingsWindow_.get(), postingsWindow_.get());
        postingsWindow_->show();
        controller->showPostings(stored("5000"), false, false);
        QWidget* window = postingsWindow_.get();
        Report report{[window] { return window->windowTitle(); },
                      [controller] {
                          return rows(controller->postingsTableView,
                                      {"acctYearMonth", "acctCostCentre1", "acctClosingBalance"});
                      },
                      controller->progress, [controller] { return controller->pendingComputations() > 0; },
                      [controller] { controller->btnExpandAll->click(); }};
        settle(report);
        return report;
    }

    // The ledger of 1000 for January, its row 1100 clicked: the lines of
    // 1100 and everything under it.
    Report ledgerLines()
    {
        LedgerRecordController* controller =
            LedgerRecordController::showLedger("1000", "ALL", "202401", "202401", false);
        Report report{[controller] { return controller->title(); },
                      [controller] {
                          return rows(controller->transactionsController()->transactionsTableView,
                                      {"vouDescription", "vouDebit", "vouCredit"}) +
                                 labels(controller, {"selectedAccount", "noOfRowsText", "transTotalDebit",
                                                     "transTotalCredit"});
                      },
                      controller->progress, [controller] { return controller->pendingComputations() > 0; },
                      [controller] {
                          OutlineView* outline = controller->acctOutlineView;
                          QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                                            outline->frameOfCellAtColumn(0, 1).center());
                      }};
        settle(report);
        return report;
    }

    Report statement()
    {
        auto* controller = new StatementOfAcctController;
        controller->showWindow();
        QApplication::processEvents();
        Report report{[controller] { return controller->title(); },
                      [controller] {
                          return rows(controller->tableListView, {"vouDescription", "vouAmtNetDue"}) +
                                 labels(controller, {"agTotalDue"});
                      },
                      controller->parts().progress,
                      [controller] { return controller->pendingComputations() > 0; },
                      [controller] { chooseAsAtDate(controller, "btnAccount", QDate(2024, 2, 29)); }};
        chooseAsAtDate(controller, "btnAccount", QDate(2024, 1, 31));
        settle(report);
        return report;
    }

    Report aging()
    {
        auto* controller = new AgingReportController;
        controller->showWindow();
        QApplication::processEvents();
        Report report{[controller] { return controller->title(); },
                      [controller] {
                          return rows(controller->tableListView, {"acctCode", "sumDue"}) +
                                 labels(controller, {"agTotalDue"});
                      },
                      controller->parts().progress,
                      [controller] { return controller->pendingComputations() > 0; },
                      [controller] { chooseAsAtDate(controller, "btnOptions", QDate(2024, 2, 29)); }};
        chooseAsAtDate(controller, "btnOptions", QDate(2024, 1, 31));
        settle(report);
        return report;
    }

    Report generalVouchers() { return list<JournalListController>("JournalList", "GE"); }
    Report voucherList() { return list<VoucherListController>("VoucherList", QString()); }

protected:
    void SetUp() override
    {
        AccountBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenBook::setClock([] { return QDate(2024, 3, 15); });
        account("4000", "Sales", AccountKeys::chartRoot, "Profit and Loss", "Credit");
        account("1130", "Debtor One", "1100", "Assets", AccountKeys::debit);
        book_->execute("UPDATE act_accounts SET `acctDebtorCreditor` = 'Debtor' WHERE `acctCode` = '1130'");
        book_->addCostCentre("CC1", "North");
        for (const auto& [key, value] : {std::pair{SettingKeys::fromYear, "2024"}, {SettingKeys::fromMonth, "01"},
                                         {SettingKeys::toYear, "2024"}, {SettingKeys::toMonth, "01"},
                                         {SettingKeys::costCentre1, "ALL"}})
            settings().setObject(QString::fromLatin1(value), key);
        settings().setObject(false, SettingKeys::showRetainedEarnings);
        voucher(QDate(2024, 1, 10), "Capital", {{"1110", "500", "0"}, {"2100", "0", "500"}});
        invoice(QDate(2024, 1, 20), "Invoice A", "100");
        voucher(QDate(2024, 2, 15), "Supplies", {{"5110", "300", "0"}, {"1110", "0", "300"}});
        invoice(QDate(2024, 2, 20), "Invoice B", "40");
    }

    void TearDown() override
    {
        WindowRegistry::closeAll();
        postingsWindow_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccountBook::TearDown();
    }

    void invoice(const QDate& date, const char* description, const char* amount)
    {
        book_->addVoucher("AR", date,
                          Record{{"vouArapCode", "1130"},
                                 {"vouDescription", description},
                                 {"vouAmt", Decimal::fromString(QString::fromLatin1(amount))},
                                 {"vouAmtTax", Decimal(0)}});
    }

    template <typename Widget>
    static Widget* child(WindowController* controller, const char* name)
    {
        auto* widget = controller->window()->findChild<Widget*>(QLatin1String(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    static void click(WindowController* controller, const char* button)
    {
        if (auto* pressed = child<QAbstractButton>(controller, button))
            pressed->click();
    }

    // The texts of the columns, a row a text, as the view shows them.
    static QStringList rows(const TabularView* view, const QStringList& identifiers)
    {
        QStringList texts;
        for (int row = 0; row < view->numberOfRows(); ++row) {
            QStringList cells;
            for (const QString& identifier : identifiers)
                cells << view->stringValue(identifier, row);
            texts << cells.join(QLatin1Char(' '));
        }
        return texts;
    }

    static QStringList labels(WindowController* controller, const QStringList& names)
    {
        QStringList texts;
        for (const QString& name : names)
            texts << child<QLabel>(controller, name.toLatin1().constData())->text();
        return texts;
    }

    // The period sheet of a report or list set to January to February 2024.
    static void choosePeriodUpToFebruary(WindowController* controller, const char* okButton)
    {
        click(controller, "btnFilter");
        child<QComboBox>(controller, "filterSheetToYear")->setCurrentText("2024");
        child<QComboBox>(controller, "filterSheetToMonth")->setCurrentText("02");
        click(controller, okButton);
    }

    // The statement and aging sheets with an as-at date, opened when not up.
    static void chooseAsAtDate(WindowController* controller, const char* sheetButton, const QDate& date)
    {
        if (!Sheet::attachedSheet(controller->window()))
            click(controller, sheetButton);
        if (auto* code = controller->window()->findChild<QLineEdit*>("acctSheetAcctCode"))
            code->setText("1130");
        auto* currencies = child<QComboBox>(controller, "acctSheetCurrency");
        currencies->setCurrentIndex(currencies->findText("USD"));
        child<QDateEdit>(controller, "acctSheetAsAtDate")->setDate(date);
        click(controller, "btnAcctSheetOK");
    }

    static void settle(const Report& report)
    {
        MainThread::processUntil([&report] { return !report.computing(); });
        QApplication::processEvents();
    }

    template <typename Controller>
    Report balances(const char* reportName, const QStringList& totals)
    {
        auto* controller = new Controller;
        controller->setReportName(QString::fromLatin1(reportName));
        controller->showWindow();
        Report report{[controller] { return controller->title(); },
                      [controller, totals] {
                          return rows(controller->acctOutlineView, {"acctCode"}) + labels(controller, totals);
                      },
                      controller->progress,
                      [controller] { return controller->pendingSearches() > 0; },
                      [controller] { choosePeriodUpToFebruary(controller, "btnFilterSheetOK"); }};
        settle(report);
        return report;
    }

    template <typename List>
    Report list(const char* windowNibName, const QString& journalType)
    {
        auto* controller = new List(QString::fromLatin1(windowNibName));
        controller->setJournalType(journalType);
        controller->showWindow();
        QApplication::processEvents();
        return {[controller] { return controller->title(); },
                [controller] { return rows(controller->tableListView, {"vouRefNo", "vouDescription"}); },
                controller->progress, [] { return false; },
                [controller] { choosePeriodUpToFebruary(controller, "btnFilterOK"); }};
    }

    std::unique_ptr<QWidget> postingsWindow_;
};

struct Case {
    const char* window;
    Report (RecomputingReports::*open)();
    // A text of a statement the computation runs.
    const char* statementPart;
    Meanwhile meanwhile;
    const char* titleBefore;
    QStringList figuresBefore;
    const char* titleAfter;
    QStringList figuresAfter;
};

TEST_P(RecomputingReports, ShowTheirIndicatorAndNoFiguresOfAnotherPeriodUnderTheNewTitle)
{
    const Case cases[] = {
        {"trial balance", &RecomputingReports::trialBalance, "act_v_details", Meanwhile::clearedUnderNewTitle,
         "Trial Balance for the Period 202401",
         {"1000", "2000", "4000", "5000", "0.00", "0.00", "500.00", "500.00", "500.00", "500.00"},
         "Trial Balance for the Period 202401 to 202402",
         {"1000", "2000", "4000", "5000", "0.00", "0.00", "800.00", "800.00", "500.00", "500.00"}},
        {"balance sheet", &RecomputingReports::balanceSheet, "act_v_details", Meanwhile::clearedUnderNewTitle,
         "Balance Sheet for the Period 202401", {"1000", "2000", "0.00", "0.00", "0.00"},
         "Balance Sheet for the Period 202401 to 202402", {"1000", "2000", "0.00", "(300.00)", "(300.00)"}},
        {"profit and loss", &RecomputingReports::profitAndLoss, "act_v_details", Meanwhile::clearedUnderNewTitle,
         "Profit and Loss Statement for the Period 202401", {"4000", "5000", "0.00", "0.00", "0.00"},
         "Profit and Loss Statement for the Period 202401 to 202402",
         {"4000", "5000", "0.00", "(300.00)", "(300.00)"}},
        {"ledger", &RecomputingReports::ledger, "act_v_details", Meanwhile::unchanged, "Acct 1000 (202401) (ALL)",
         {"1000 500.00", "1100 500.00", "1200 0.00", "1000 Assets"}, "Acct 1000 (202401) (ALL)",
         {"1110 500.00", "1110 Cash"}},
        {"postings", &RecomputingReports::postings, "act_v_details", Meanwhile::unchanged, "5000 Expenses",
         {"202403 ALL 300.00", "202402 ALL 300.00", "202401 ALL 0.00"}, "5000 Expenses",
         {"202403 CC1 0.00", "202402 CC1 0.00", "202401 CC1 0.00"}},
        {"statement", &RecomputingReports::statement, "act_payments", Meanwhile::unchanged,
         "Statement of Accounts as at Jan 31, 2024 (for 1130 in USD)", {"Invoice A 100.00", "100.00"},
         "Statement of Accounts as at Feb 29, 2024 (for 1130 in USD)",
         {"Invoice A 100.00", "Invoice B 40.00", "140.00"}},
        {"aging report", &RecomputingReports::aging, "act_payments", Meanwhile::unchanged,
         "Aging Report as at Jan 31, 2024 (USD)", {"1130 100.00", "100.00"}, "Aging Report as at Feb 29, 2024 (USD)",
         {"1130 140.00", "140.00"}},
        {"journal list", &RecomputingReports::generalVouchers, "ORDER BY `vouTransDate`, `vouRefNo`",
         Meanwhile::unchanged, "General Vouchers for the Period 202401", {"G2401/0001 Capital"},
         "General Vouchers for the Period 202401 to 202402", {"G2401/0001 Capital", "G2402/0001 Supplies"}},
        {"voucher list", &RecomputingReports::voucherList, "ORDER BY `vouTransDate`, `vouRefNo`",
         Meanwhile::unchanged, "Voucher List for the Period 202401", {"G2401/0001 Capital", "J2401/0001 Invoice A"},
         "Voucher List for the Period 202401 to 202402",
         {"G2401/0001 Capital", "J2401/0001 Invoice A", "G2402/0001 Supplies", "J2402/0001 Invoice B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const Report report = (this->*c.open)();
        EXPECT_EQ(report.title().toStdString(), c.titleBefore);
        EXPECT_EQ(lines(report.figures()), lines(c.figuresBefore));
        ASSERT_TRUE(report.progress);
        EXPECT_FALSE(report.progress->isVisible());

        PaintCounter painted;
        report.progress->installEventFilter(&painted);
        bool looked = false;
        HeldComputation held(book_->databaseType(), QString::fromLatin1(c.statementPart), [&] {
            looked = true;
            EXPECT_TRUE(report.progress->isVisible());
            EXPECT_GT(painted.paints, 0) << "the indicator was never drawn";
            if (c.meanwhile == Meanwhile::clearedUnderNewTitle) {
                EXPECT_EQ(report.title().toStdString(), c.titleAfter);
                for (const QString& figure : report.figures())
                    EXPECT_EQ(figure.toStdString(), "") << "no figure while the new ones are computed";
            } else {
                EXPECT_EQ(report.title().toStdString(), c.titleBefore);
                EXPECT_EQ(lines(report.figures()), lines(c.figuresBefore));
            }
        });
        report.askForOtherFigures();
        EXPECT_TRUE(held.lookAndRelease()) << "the computation ran no statement with " << c.statementPart;
        settle(report);
        report.progress->removeEventFilter(&painted);
        EXPECT_TRUE(looked);
        EXPECT_EQ(report.title().toStdString(), c.titleAfter);
        EXPECT_EQ(lines(report.figures()), lines(c.figuresAfter));
        EXPECT_FALSE(report.progress->isVisible());
        WindowRegistry::closeAll();
        postingsWindow_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The aging report, the statement and the account window's ledger (its
// search and its lines) compute on a background thread: held there, the
// window's indicator runs and its thread answers (a timer set before the user
// asked fires), while the window keeps the figures it showed; the new figures
// stand once the computation goes on.
TEST_P(RecomputingReports, ComputeOffTheWindowsThreadWhichAnswersMeanwhile)
{
    const struct {
        const char* window;
        Report (RecomputingReports::*open)();
        const char* statementPart;
        QStringList figuresBefore;
        QStringList figuresAfter;
    } cases[] = {
        {"aging report",
         &RecomputingReports::aging,
         "act_payments",
         {"1130 100.00", "100.00"},
         {"1130 140.00", "140.00"}},
        {"statement",
         &RecomputingReports::statement,
         "act_payments",
         {"Invoice A 100.00", "100.00"},
         {"Invoice A 100.00", "Invoice B 40.00", "140.00"}},
        {"ledger search",
         &RecomputingReports::ledger,
         "act_v_details",
         {"1000 500.00", "1100 500.00", "1200 0.00", "1000 Assets"},
         {"1110 500.00", "1110 Cash"}},
        {"ledger lines",
         &RecomputingReports::ledgerLines,
         "0 AS `vouBalance`",
         {"Capital 500.00 0.00", "1000 Assets", "1 rows displayed", "500.00", "0.00"},
         {"Capital 500.00 0.00", "1100 Current Assets", "1 rows displayed", "500.00", "0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const Report report = (this->*c.open)();
        EXPECT_EQ(lines(report.figures()), lines(c.figuresBefore));
        bool answered = false;
        bool looked = false;
        HeldComputation held(book_->databaseType(), QString::fromLatin1(c.statementPart), [&] {
            looked = true;
            EXPECT_TRUE(answered) << "the window's thread did not answer while it computed";
            EXPECT_TRUE(report.progress->isVisible());
        });
        QTimer::singleShot(20, [&answered] { answered = true; });
        report.askForOtherFigures();
        EXPECT_TRUE(held.lookAndRelease()) << "the computation ran no statement with " << c.statementPart;
        EXPECT_FALSE(held.heldOnMainThread()) << "the computation ran on the window's thread";
        settle(report);
        EXPECT_TRUE(looked);
        EXPECT_EQ(lines(report.figures()), lines(c.figuresAfter));
        EXPECT_FALSE(report.progress->isVisible());
        WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A report window opens empty and computes its first figures in the
// background: the indicator runs from the first moment until they stand.
TEST_P(RecomputingReports, AReportOpeningRunsItsIndicatorUntilItsFirstFiguresStand)
{
    auto* controller = new TrialBalanceController;
    controller->setReportName("Trial Balance");
    bool looked = false;
    HeldComputation held(book_->databaseType(), "act_v_details", [&] {
        looked = true;
        EXPECT_TRUE(controller->progress->isVisible());
        EXPECT_EQ(controller->acctOutlineView->numberOfRows(), 0);
    });
    controller->showWindow();
    EXPECT_TRUE(controller->progress->isVisible());
    EXPECT_TRUE(held.lookAndRelease());
    MainThread::processUntil([controller] { return controller->pendingSearches() == 0; });
    QApplication::processEvents();
    EXPECT_TRUE(looked);
    EXPECT_EQ(lines(rows(controller->acctOutlineView, {"acctCode", "acctClosingDebit", "acctClosingCredit"})),
              lines({"1000 500.00 0.00", "2000 0.00 500.00", "4000 0.00 0.00", "5000 0.00 0.00"}));
    EXPECT_FALSE(controller->progress->isVisible());
}

INSTANTIATE_TEST_SUITE_P(SQLite, RecomputingReports, ::testing::Values("SQLite"),
                         quor::test::TestBook::databaseTypeName);

} // namespace
