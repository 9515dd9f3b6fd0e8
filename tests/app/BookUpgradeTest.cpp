// The upgrade of a book without version on every back end: the settings
// table, the company image column and the account-code index, the conversion
// of historical opening balances and the regenerated retained earnings, all
// recorded by the expected version only when everything succeeded.

#include "FreshProfile.h"

#include "app/ZiradoBook.h"
#include "book/SavedConnections.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "support/BookConnections.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

namespace {

using platform::Alert;
using quor::test::TestBook;
using AlertResponder = platform::TestResponder<Alert>;

const QString retryNote = "It keeps its version, and the upgrade will be offered again at the next start.";

// The type of the company image column as the back end itself names it;
// empty when there is no such column.
QString companyImageType(TestBook& book)
{
    const QString sql =
        book.databaseType() == "SQLite"
            ? "SELECT `type` FROM pragma_table_info('act_company') WHERE `name` = 'comImage'"
            : QString("SELECT `data_type` AS `type` FROM information_schema.columns WHERE %1 "
                      "AND `table_name` = 'act_company' AND `column_name` = 'comImage'")
                  .arg(book.databaseType() == "MySQL" ? "`table_schema` = DATABASE()"
                                                      : "`table_catalog` = current_database()");
    return rowTexts(book, sql).value(0).toLower();
}

bool hasIndex(RVDataModeller& book, const QString& table, const QString& index)
{
    const Array indexes = book.indexArray().value_or(Array());
    return std::any_of(indexes.begin(), indexes.end(), [&](const Value& row) {
        return row.record().objectForKey("table_name").toString() == table &&
               row.record().objectForKey("index_name").toString() == index;
    });
}

bool hasTable(RVDataModeller& book, const QString& table)
{
    const Array tables = book.listTables().value_or(Array());
    return std::any_of(tables.begin(), tables.end(), [&](const Value& row) {
        return row.record().objectForKey("table").toString() == table;
    });
}

// A book as the earliest version left it: no db_settings, no company image
// column, no index on the lines' account codes. Its history: opening balances
// of January 2024 (the financial-year start) for cash and capital, a budget,
// a sale in June 2023, and December 2023 closed (the year ends in December).
void makeVersionZeroBook(TestBook& book)
{
    book.execute("DROP TABLE `db_settings`");
    book.execute("ALTER TABLE `act_company` DROP COLUMN `comImage`");
    book.execute(book.databaseType() == "MySQL" ? "DROP INDEX `vouAcctCode` ON `act_v_details`"
                                                : "DROP INDEX `vouAcctCode`");
    book.addCompany();
    book.addAccount("1120", "Bank", "Chart of Accounts", "Assets", "Debit");
    book.addAccount("3100", "Share Capital", "Chart of Accounts", "Equity", "Credit");
    book.addAccount("3200", "Retained Earnings", "Chart of Accounts", "Equity", "Credit", "Detail",
                    Record{{"acctRole", "PandLAcct"}});
    book.addAccount("4100", "Sales", "Chart of Accounts", "Profit and Loss", "Credit");
    book.addCostCentre("ADMIN", "Administration");
    const auto balance = [&](const char* period, const char* account, int opening, int budget) {
        book.insert("act_consacct", Record{{"consYearMonth", period},
                                           {"consAcctCode", account},
                                           {"consCostCentre1", "ADMIN"},
                                           {"consYear", QString(period).left(4).toInt()},
                                           {"consMonth", QString(period).mid(4).toInt()},
                                           {"consOpeningBalance", Decimal(opening)},
                                           {"consBudget", Decimal(budget)}});
    };
    balance("202401", "1120", 500, 0);
    balance("202401", "3100", 500, 0);
    balance("202402", "4100", 0, 100);
    const Record sale = book.addVoucher("GE", QDate(2023, 6, 10), Record{{"vouCostCentre1", "ADMIN"}});
    book.addLine(sale, "1120", "300", "0");
    book.addLine(sale, "4100", "0", "300");
    book.insert("act_log", Record{{"logYear", 2023}, {"logMonth", 12}, {"logStatus", "Closed"}});
}

// Every voucher line: reference number, account, debit, credit.
QStringList voucherLines(TestBook& book)
{
    return rowTexts(
        book, "SELECT v.`vouRefNo` AS `refNo`, d.`vouAcctCode` AS `account`, d.`vouDebit` AS `debit`, "
              "d.`vouCredit` AS `credit` FROM act_vouchers v JOIN act_v_details d ON d.`vouKey` = v.`vouKey` "
              "ORDER BY v.`vouRefNo`, d.`vouSequenceNo`");
}

QStringList balancesAndBudgets(TestBook& book)
{
    return rowTexts(book, "SELECT `consYearMonth`, `consAcctCode`, `consOpeningBalance`, `consBudget` "
                          "FROM act_consacct ORDER BY `consYearMonth`, `consAcctCode`");
}

const QStringList linesBeforeUpgrade{"G2306/0001 1120 300 0", "G2306/0001 4100 0 300"};
const QStringList balancesBeforeUpgrade{"202401 1120 500 0", "202401 3100 500 0", "202402 4100 0 100"};
// The opening balances became a closing-balance voucher in the month before
// the financial year, which now starts there; the year end's retained
// earnings take the sale's profit. Only the budget stays behind.
const QStringList linesAfterUpgrade{"G2306/0001 1120 300 0", "G2306/0001 4100 0 300",
                                    "G2312/0001 1120 500 0", "G2312/0001 3100 0 500",
                                    "S2312/0001 4100 300 0", "S2312/0001 3200 0 300"};
const QStringList balancesAfterUpgrade{"202402 4100 0 100"};

// What the progress window showed each time its bar moved: the window's
// title, the step, the bar as "done/total", the windows open meanwhile and
// whether the progress window alone took input.
struct ProgressShown {
    QString title;
    QString step;
    QString bar;
    QStringList windows;
    bool modal;
    friend bool operator==(const ProgressShown&, const ProgressShown&) = default;
};

void PrintTo(const ProgressShown& shown, std::ostream* out)
{
    *out << "{\"" << shown.title.toStdString() << "\", \"" << shown.step.toStdString() << "\", "
         << shown.bar.toStdString() << ", [" << shown.windows.join(", ").toStdString() << "], "
         << (shown.modal ? "modal" : "not modal") << "}";
}

// Watches for the progress window as it comes up and records it at every
// move of its bar, as the user sees it.
class ProgressWatch : public QObject {
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    QList<ProgressShown> shown;
    // Whether a progress window is still up.
    bool windowUp() const { return window_ && window_->isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->objectName() == platform::ProgressWindow::windowName) {
            window_ = widget;
            auto* bar = widget->findChild<QProgressBar*>(platform::ProgressWindow::barName);
            connect(bar, &QProgressBar::valueChanged, this, [this, widget, bar] {
                const ProgressShown now{widget->windowTitle(),
                                        widget->findChild<QLabel*>(platform::ProgressWindow::stepName)->text(),
                                        QString("%1/%2").arg(bar->value()).arg(bar->maximum()),
                                        platform::WindowRegistry::titles(),
                                        QApplication::activeModalWidget() == widget};
                if (shown.isEmpty() || !(shown.last() == now))
                    shown.append(now);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

// The steps of the upgrade as the window shows them, before any window of
// the book is open, the progress window taking every input.
QList<ProgressShown> upgradeSteps(int steps)
{
    const QString title = "Upgrading the Zirado";
    const QList<ProgressShown> all{
        {title, "Adding the settings table, the company image column and the index of the lines' accounts", "0/4", {},
         true},
        {title, "Moving the opening balances into closing-balance vouchers", "1/4", {}, true},
        {title, "Making the retained-earnings vouchers of the closed years again", "2/4", {}, true},
        {title, "Recording version " QUOR_BOOK_VERSION, "3/4", {}, true}};
    return all.mid(0, steps);
}

class BookUpgrade : public FreshProfile, public ::testing::WithParamInterface<const char*> {};

TEST_P(BookUpgrade, ABookWithoutVersionGetsTheSchemaTheConversionAndTheExpectedVersion)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    makeVersionZeroBook(*book);
    const std::shared_ptr<RVDataModeller> modeller = book->newModeller();
    ASSERT_EQ(Launcher::versionStringForZirado(*modeller), "0");
    Launcher launcher;
    AlertResponder alerts(QList<int>{});

    EXPECT_TRUE(launcher.upgradeZirado(*modeller));

    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_EQ(Launcher::versionStringForZirado(*modeller), QUOR_BOOK_VERSION);
    EXPECT_TRUE(Launcher::isLatestZirado(*modeller));
    EXPECT_EQ(companyImageType(*book), book->databaseType() == "PostgreSQL" ? "bytea" : "blob");
    EXPECT_TRUE(hasIndex(*modeller, "act_v_details", "vouAcctCode"));
    EXPECT_EQ(voucherLines(*book), linesAfterUpgrade);
    EXPECT_EQ(balancesAndBudgets(*book), balancesAfterUpgrade);
    EXPECT_EQ(rowTexts(*book, "SELECT `comFYStartYear`, `comFYStartMonth` FROM act_company"),
              QStringList{"2023 12"});
}

// Chosen at start-up, the upgrade shows each step and moves the bar while
// the application waits; the first window opens once the book is upgraded.
TEST_P(BookUpgrade, AtStartUpTheUpgradeShowsItsStepsAndTheFirstWindowOpensAfterIt)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    makeVersionZeroBook(*book);
    storeConnection(book->databaseType(), quor::test::locationOf(*book), book->databaseName(), book->user());
    settings().setObject(book->password(), SettingKeys::databasePassword);
    Launcher launcher;
    AlertResponder alerts(QList<int>{Alert::FirstButton}); // Upgrade
    ProgressWatch progress;

    EXPECT_TRUE(startUp(launcher));

    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(progress.shown, upgradeSteps(4));
    EXPECT_FALSE(progress.windowUp());
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Chart of Accounts"});
    EXPECT_EQ(Launcher::versionStringForZirado(*book->newModeller()), QUOR_BOOK_VERSION);
    EXPECT_EQ(voucherLines(*book), linesAfterUpgrade);
    platform::WindowRegistry::closeAll();
}

// A failure in the script or in the conversion rolls everything back (MySQL
// keeps the schema changes it commits at once) and keeps the version, so the
// upgrade offered again succeeds once the cause is gone.
TEST_P(BookUpgrade, AFailedUpgradeKeepsTheVersionAndSucceedsWhenOfferedAgain)
{
    const struct {
        const char* name;
        const char* table;
    } cases[] = {{"the script fails", "act_v_details"}, {"the conversion fails", "act_log"}};
    for (const auto& each : cases) {
        QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
        makeVersionZeroBook(*book);
        book->execute(QString("ALTER TABLE `%1` RENAME TO `set_aside`").arg(each.table));
        const std::shared_ptr<RVDataModeller> modeller = book->newModeller();
        Launcher launcher;
        AlertResponder alerts(QList<int>{});

        EXPECT_FALSE(launcher.upgradeZirado(*modeller)) << each.name;
        book->execute(QString("ALTER TABLE `set_aside` RENAME TO `%1`").arg(each.table));

        ASSERT_EQ(alerts.shown().size(), 1) << each.name;
        EXPECT_EQ(alerts.shown().at(0).messageText, "The Zirado could not be upgraded.") << each.name;
        EXPECT_TRUE(alerts.shown().at(0).informativeText.endsWith("\n" + retryNote))
            << alerts.shown().at(0).informativeText.toStdString();
        EXPECT_EQ(Launcher::versionStringForZirado(*modeller), "0") << each.name;
        const bool schemaKept = book->databaseType() == "MySQL";
        EXPECT_EQ(hasTable(*modeller, "db_settings"), schemaKept) << each.name;
        EXPECT_EQ(companyImageType(*book).isEmpty(), !schemaKept) << each.name;
        EXPECT_EQ(voucherLines(*book), linesBeforeUpgrade) << each.name;
        EXPECT_EQ(balancesAndBudgets(*book), balancesBeforeUpgrade) << each.name;
        EXPECT_EQ(rowTexts(*book, "SELECT `comFYStartYear`, `comFYStartMonth` FROM act_company"),
                  QStringList{"2024 1"})
            << each.name;

        EXPECT_TRUE(launcher.upgradeZirado(*modeller)) << each.name;
        EXPECT_EQ(alerts.shown().size(), 1) << each.name;
        EXPECT_EQ(Launcher::versionStringForZirado(*modeller), QUOR_BOOK_VERSION) << each.name;
        EXPECT_EQ(voucherLines(*book), linesAfterUpgrade) << each.name;
    }
}

// An upgrade that fails at start-up never leaves the book in use without
// it: the user is told why, and quits or works on in the default book; the
// book keeps its version, so the upgrade is offered again at the next start.
TEST_P(BookUpgrade, AnUpgradeThatFailsAtStartUpNeverLeavesTheBookInUse)
{
    const struct {
        const char* name;
        int answer;
        bool runs;
    } cases[] = {{"Quit", Alert::FirstButton, false}, {"Open Default Zirado", Alert::SecondButton, true}};
    for (const auto& each : cases) {
        QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
        makeVersionZeroBook(*book);
        book->execute("ALTER TABLE `act_log` RENAME TO `set_aside`"); // the conversion fails
        storeConnection(book->databaseType(), quor::test::locationOf(*book), book->databaseName(),
                        book->user());
        settings().setObject(book->password(), SettingKeys::databasePassword);
        const QString name = book->databaseType() == "SQLite"
                                 ? book->url() + "/" + book->databaseName()
                                 : SavedConnections::makeConnectionLabel(OpenBook::currentConnection());
        Launcher launcher;
        AlertResponder alerts(QList<int>{Alert::FirstButton, each.answer}); // Upgrade, then the answer
        ProgressWatch progress;

        EXPECT_EQ(startUp(launcher), each.runs) << each.name;

        // The window showed the steps up to the one that failed, and is gone.
        EXPECT_EQ(progress.shown, upgradeSteps(3)) << each.name;
        EXPECT_FALSE(progress.windowUp()) << each.name;

        ASSERT_EQ(alerts.shown().size(), 2) << each.name;
        const Alert::Shown refusal = alerts.shown().at(1);
        EXPECT_EQ(refusal.messageText, name + " could not be upgraded.") << each.name;
        EXPECT_TRUE(refusal.informativeText.endsWith("\n\n" + retryNote +
                                                     " Quit, or open the default Zirado instead."))
            << refusal.informativeText.toStdString();
        EXPECT_EQ(refusal.buttons, (QStringList{"Quit", "Open Default Zirado"})) << each.name;
        EXPECT_EQ(platform::WindowRegistry::titles(),
                  each.runs ? QStringList{"Chart of Accounts"} : QStringList())
            << each.name;
        EXPECT_EQ(settings().stringForKey(SettingKeys::databaseName),
                  each.runs ? "Zirado.sqlite" : book->databaseName())
            << each.name;
        EXPECT_EQ(launcher.book().rootObject().has_value(), each.runs) << each.name;
        if (each.runs)
            EXPECT_EQ(launcher.book().rootObject()->objectForKey("comName"), Value("Zirado Sample Trading Ltd"));
        EXPECT_EQ(Launcher::versionStringForZirado(*book->newModeller()), "0") << each.name;
        EXPECT_EQ(voucherLines(*book), linesBeforeUpgrade) << each.name;
        platform::WindowRegistry::closeAll();
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, BookUpgrade, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

// Only a version that reads as the integer 0 has an upgrade; a book of any
// other version stays as it is, and the user is told.
using BookVersion = FreshProfile;

TEST_F(BookVersion, OnlyAVersionReadingAsZeroIsUpgraded)
{
    const struct {
        const char* stored;
        QString versionAfter;
        QStringList alerts;
    } cases[] = {
        {"0.9", QUOR_BOOK_VERSION, {}},
        {"1.0", "1.0", {"No upgrade leads from version 1.0 to version " QUOR_BOOK_VERSION ".\n" + retryNote}},
        {"2", "2", {"No upgrade leads from version 2 to version " QUOR_BOOK_VERSION ".\n" + retryNote}},
    };
    for (const auto& each : cases) {
        QUOR_TEST_BOOK_OR_SKIP(book, "SQLite");
        makeVersionZeroBook(*book);
        book->execute("CREATE TABLE `db_settings` (`dbVersion` varchar(20) DEFAULT '0')");
        book->insert("db_settings", Record{{"dbVersion", each.stored}});
        const std::shared_ptr<RVDataModeller> modeller = book->newModeller();
        Launcher launcher;
        AlertResponder alerts(QList<int>{});

        EXPECT_EQ(launcher.upgradeZirado(*modeller), each.alerts.isEmpty()) << each.stored;

        QStringList shown;
        for (const Alert::Shown& alert : alerts.shown())
            shown.append(alert.informativeText);
        EXPECT_EQ(shown, each.alerts) << each.stored;
        EXPECT_EQ(Launcher::versionStringForZirado(*modeller), each.versionAfter) << each.stored;
        const bool upgraded = each.alerts.isEmpty();
        EXPECT_EQ(companyImageType(*book), upgraded ? "blob" : "") << each.stored;
        EXPECT_EQ(voucherLines(*book), upgraded ? linesAfterUpgrade : linesBeforeUpgrade) << each.stored;
        EXPECT_EQ(balancesAndBudgets(*book), upgraded ? balancesAfterUpgrade : balancesBeforeUpgrade)
            << each.stored;
    }
}

} // namespace
