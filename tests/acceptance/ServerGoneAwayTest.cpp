// A server book whose server stops while the application runs on it, and
// starts again: every window that cannot read the book says why, with the
// server's own words, and shows no rows or totals as if the book held
// nothing; figures read before stay, marked as not current; New and Save
// write nothing meanwhile. Once the server answers, the next action reads
// and writes the book again, with no switch of books. The server is one of
// the test's own (the shared test servers are never stopped).

#include "RunningApplication.h"
#include "RunningWindows.h"

#include "accounts/AgingReportController.h"
#include "accounts/TrialBalanceController.h"
#include "platform/ui/Alert.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/UserActions.h"
#include "support/PrivateServer.h"
#include "vouchers/JournalListController.h"
#include "vouchers/VoucherDetailsController.h"
#include "vouchers/VoucherListController.h"
#include "vouchers/VoucherRecordController.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using platform::Alert;
using platform::TestResponder;
using quor::test::PrivateServer;
using quor::test::TestBook;

class ServerGoneAway : public RunningApplication {
protected:
    std::unique_ptr<TestBook> newServerBook(QString* problem, bool* missing) override
    {
        server_ = PrivateServer::of(QLatin1String(GetParam()), problem);
        *missing = server_ == nullptr;
        return server_ ? TestBook::create(QLatin1String(GetParam()), server_->parameters(), problem)
                       : nullptr;
    }

    void TearDown() override
    {
        // The book's database is dropped on its server.
        if (server_ && !server_->isRunning()) {
            EXPECT_TRUE(server_->start());
        }
        RunningApplication::TearDown();
    }

    void stopServer() { ASSERT_TRUE(server_->stop()); }
    void startServer()
    {
        QString problem;
        ASSERT_TRUE(server_->start(&problem)) << problem.toStdString();
    }

    // What a window says of the book while its server is down: where the
    // book is, then the server's reason (its beginning; MariaDB's ends with
    // the error number of the refused connect, which varies).
    QString unreachableBeginning() const
    {
        const int port = server_->parameters().port;
        const QString reason =
            QLatin1String(GetParam()) == QLatin1String("MySQL")
                ? QStringLiteral(
                      "MySQL connection to 127.0.0.1 failed: Can't connect to server on '127.0.0.1'")
                : QStringLiteral(
                      "PostgreSQL connection to 127.0.0.1 failed: connection to server at \"127.0.0.1\", "
                      "port %1 failed: Connection refused")
                      .arg(port);
        return QStringLiteral("The book on 127.0.0.1:%1 cannot be reached: %2").arg(port).arg(reason);
    }

    PrivateServer* server_ = nullptr;
};

// Waits (half a minute at most) until a report's searches have been shown.
void waitForFigures(AcctOverviewController* report)
{
    const QDeadlineTimer deadline(30000);
    do
        settle(50);
    while (report->outline()->pendingSearches() > 0 && !deadline.hasExpired());
    EXPECT_EQ(report->outline()->pendingSearches(), 0) << report->title().toStdString();
}

QString textOf(platform::WindowController* window, const char* label)
{
    QLabel* shown = control<QLabel>(window, label);
    return shown ? shown->text() : QStringLiteral("<no %1>").arg(QLatin1String(label));
}

bool isEnabled(platform::WindowController* window, const char* button)
{
    QPushButton* shown = control<QPushButton>(window, button);
    return shown && shown->isEnabled();
}

void click(platform::WindowController* window, const char* button)
{
    QPushButton* shown = control<QPushButton>(window, button);
    ASSERT_TRUE(shown && shown->isEnabled()) << button;
    useractions::click(shown);
    settle();
}

// A line of a voucher on an account picked from the account picker, with
// its amounts typed into their cells.
void addLine(VoucherRecordController* editor, const QString& code, const QString& debit,
             const QString& credit)
{
    click(editor, "btnAddDetail");
    auto* lines = control<platform::TableView>(editor, "detailsTableView");
    const int row = lines->numberOfRows() - 1;
    lines->selectRowIndexes({row}, false);
    editor->voucherDetailsController()->handleDoubleClickAcctDataSource(
        Record{{QStringLiteral("acctCode"), code}, {QStringLiteral("acctTitle"), code}});
    const QList<platform::TableColumn> columns = lines->tableColumns();
    for (int column = 0; column < columns.size(); ++column) {
        const QString& key = columns[column].identifier;
        if (key == QLatin1String("vouDebit") || key == QLatin1String("vouCredit"))
            lines->model()->setData(lines->model()->index(row, column),
                                    key == QLatin1String("vouDebit") ? debit : credit, Qt::EditRole);
    }
    settle(50);
}

// Lists and reports opened while the server is down say why and show
// nothing read; the trial balance shown before keeps its figures marked as
// not current, and its ledger cannot open. Once the server is back the
// list opened again shows its vouchers, and the reports read the book again
// by themselves.
TEST_P(ServerGoneAway, WindowsSayWhyTheBookCannotBeReadAndReadItOnceItIsBack)
{
    ASSERT_TRUE(start());
    auto* shownBefore = chosen<TrialBalanceController>("actionTrialBalance");
    ASSERT_TRUE(shownBefore);
    waitForFigures(shownBefore);
    const int accountsShown = shownBefore->acctOutlineView->numberOfRows();
    const QString debitsShown = shownBefore->ttlDebit->text();
    ASSERT_GT(accountsShown, 0);
    auto* general = chosen<JournalListController>("actionGeneralVouchers");
    ASSERT_TRUE(general);
    const int vouchers = general->tableListView->numberOfRows();
    ASSERT_GT(vouchers, 0);
    general->close();
    settle();
    const QSize windowSize = shownBefore->window()->size();

    stopServer();
    TestResponder<Alert> alerts(QList<int>{});

    general = chosen<JournalListController>("actionGeneralVouchers");
    ASSERT_TRUE(general);
    EXPECT_EQ(general->tableListView->numberOfRows(), 0);
    EXPECT_EQ(textOf(general, "noOfRowsText"), QStringLiteral("The list could not be read."));
    EXPECT_FALSE(isEnabled(general, "btnNew"));
    auto* all = chosen<VoucherListController>("actionVoucherList");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->tableListView->numberOfRows(), 0);
    EXPECT_EQ(textOf(all, "noOfRowsText"), QStringLiteral("The list could not be read."));
    EXPECT_EQ(textOf(all, "ttlDebit"), QString());
    auto* aging = chosen<AgingReportController>("actionAgingReport");
    ASSERT_TRUE(aging);
    settle();
    const struct {
        const char* message;
        QString window;
    } said[] = {
        {"The list could not be read.", general->title()},
        {"The list could not be read.", all->title()},
        {"The aging report could not be read.", aging->title()},
    };
    ASSERT_EQ(alerts.shown().size(), std::size(said));
    for (qsizetype index = 0; index < alerts.shown().size(); ++index) {
        const Alert::Shown& shown = alerts.shown().at(index);
        SCOPED_TRACE(said[index].message);
        EXPECT_EQ(shown.messageText, QLatin1String(said[index].message));
        EXPECT_TRUE(shown.informativeText.startsWith(unreachableBeginning()))
            << shown.informativeText.toStdString();
        EXPECT_EQ(shown.sheetWindowTitle, said[index].window);
    }
    const QString unreachable = alerts.shown().at(0).informativeText;
    aging->close();

    auto* openedWhileDown = chosen<TrialBalanceController>("actionTrialBalance");
    ASSERT_TRUE(openedWhileDown);
    waitForFigures(openedWhileDown);
    EXPECT_EQ(openedWhileDown->acctOutlineView->numberOfRows(), 0);
    EXPECT_EQ(textOf(openedWhileDown, "message"), "The accounts could not be read: " + unreachable);
    EXPECT_EQ(openedWhileDown->ttlDebit->text(), QString());

    EXPECT_EQ(shownBefore->acctOutlineView->numberOfRows(), accountsShown);
    EXPECT_EQ(textOf(shownBefore, "message"), "The figures shown are not current: " + unreachable);
    // However long the server's reason, the window keeps its size: the
    // message line wraps instead of pushing the window off the screen.
    EXPECT_EQ(shownBefore->window()->size(), windowSize);
    EXPECT_EQ(openedWhileDown->window()->size(), windowSize);
    shownBefore->acctOutlineView->selectRowIndexes({0}, false);
    useractions::doubleClickCell(dynamic_cast<QAbstractItemView*>(shownBefore->acctOutlineView), 0, 0);
    settle();
    ASSERT_EQ(alerts.shown().size(), std::size(said) + 1);
    EXPECT_EQ(alerts.shown().last().messageText, QStringLiteral("The ledger could not be opened."));
    EXPECT_EQ(alerts.shown().last().informativeText, unreachable);

    startServer();
    general->close();
    general = chosen<JournalListController>("actionGeneralVouchers");
    ASSERT_TRUE(general);
    EXPECT_EQ(general->tableListView->numberOfRows(), vouchers);
    EXPECT_EQ(textOf(general, "noOfRowsText"), QStringLiteral("%1 rows displayed").arg(vouchers));
    EXPECT_TRUE(isEnabled(general, "btnNew"));
    // The book answered: the other windows read it again.
    waitForFigures(shownBefore);
    waitForFigures(openedWhileDown);
    for (TrialBalanceController* trial : {shownBefore, openedWhileDown}) {
        SCOPED_TRACE(trial == shownBefore ? "shown before" : "opened while down");
        EXPECT_EQ(trial->acctOutlineView->numberOfRows(), accountsShown);
        EXPECT_EQ(textOf(trial, "message"), QString());
        EXPECT_EQ(trial->ttlDebit->text(), debitsShown);
    }
    EXPECT_GT(all->tableListView->numberOfRows(), 0);
    EXPECT_TRUE(textOf(all, "noOfRowsText").endsWith(QLatin1String(" rows displayed")));
    EXPECT_EQ(alerts.shown().size(), std::size(said) + 1);
}

// Save while the server is down writes nothing and says why; the editor
// stays with what was typed, and Save once the server is back stores the
// voucher once.
TEST_P(ServerGoneAway, ASaveWhileTheServerIsDownWritesNothingAndTheNextSaveStoresTheVoucherOnce)
{
    ASSERT_TRUE(start());
    auto* general = chosen<JournalListController>("actionGeneralVouchers");
    ASSERT_TRUE(general);
    click(general, "btnNew");
    auto* editor = frontmost<VoucherRecordController>();
    ASSERT_TRUE(editor);
    QLineEdit* description = control(editor, "vouDescription");
    description->setFocus();
    useractions::type(description, QStringLiteral("Paid in while the server was down"));
    useractions::press(description, Qt::Key_Return);
    addLine(editor, QStringLiteral("1120"), QStringLiteral("250"), QStringLiteral("0"));
    addLine(editor, QStringLiteral("3100"), QStringLiteral("0"), QStringLiteral("250"));
    const QString stored = QStringLiteral(
        "SELECT `vouKey` FROM act_vouchers WHERE `vouDescription` = 'Paid in while the server was down'");
    ASSERT_TRUE(isEnabled(editor, "btnSave"));

    stopServer();
    {
        TestResponder<Alert> alerts(QList<int>{});
        click(editor, "btnSave");
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(alerts.shown().at(0).messageText, QStringLiteral("The voucher was not saved."));
        EXPECT_TRUE(alerts.shown().at(0).informativeText.startsWith(unreachableBeginning()))
            << alerts.shown().at(0).informativeText.toStdString();
    }
    EXPECT_TRUE(platform::WindowRegistry::windows().contains(editor));
    EXPECT_EQ(description->text(), QStringLiteral("Paid in while the server was down"));

    startServer();
    EXPECT_EQ(rowTexts(book(), stored).size(), 0);
    click(editor, "btnSave");
    EXPECT_FALSE(platform::WindowRegistry::windows().contains(editor));
    EXPECT_EQ(rowTexts(book(), stored).size(), 1);
    EXPECT_EQ(
        rowTexts(book(), QStringLiteral("SELECT d.`vouAcctCode` FROM act_v_details d JOIN act_vouchers v ON "
                                        "v.`vouKey` = d.`vouKey` WHERE v.`vouDescription` = 'Paid in while "
                                        "the server was down' ORDER BY d.`vouSequenceNo`")),
        (QStringList{"1120", "3100"}));
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerGoneAway, ::testing::Values("MySQL", "PostgreSQL"),
                         TestBook::databaseTypeName);

} // namespace
