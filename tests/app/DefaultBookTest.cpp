// The default book: made from the template at the first start, with the
// sample vouchers moved into the current month, and left alone when it is
// there already; the move itself on any SQLite book, all or nothing.

#include "FreshProfile.h"

#include "app/ConnectionPanel.h"
#include "app/Preferences.h"
#include "app/ZiradoBook.h"
#include "platform/core/MainThread.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

namespace {

using platform::Alert;
using AlertResponder = platform::TestResponder<Alert>;

std::shared_ptr<RVDataModeller> openBook(const QString& path)
{
    const QFileInfo file(path);
    return RVDataModeller::dataModellerWithConnectionForDatabaseDriver("SQLite", file.absolutePath(),
                                                                       file.fileName(), QString(), QString());
}

class DefaultBook : public FreshProfile {
protected:
    void TearDown() override
    {
        platform::WindowRegistry::closeAll();
        FreshProfile::TearDown();
    }
};

// The template's vouchers after a move on 15 March 2024: reference number,
// date, year, month, year-month and invoice number. Only the debit and credit
// notes carry a reference number of the book as their invoice number.
// clang-format off
const QStringList templateVouchersInMarch2024{
    "G2403/0001 2024-03-01 2024 3 202403 ",
    "G2403/0002 2024-03-03 2024 3 202403 ",
    "G2403/0003 2024-03-07 2024 3 202403 ",
    "J2403/0001 2024-03-15 2024 3 202403 INV-1001",
    "J2403/0002 2024-03-20 2024 3 202403 OS-5521",
    "J2403/0003 2024-03-05 2024 3 202403 INV-1002",
    "J2403/0004 2024-03-06 2024 3 202403 CPL-88120",
    "J2403/0005 2024-03-12 2024 3 202403 INV-1003",
    "J2403/0006 2024-03-20 2024 3 202403 R2403/0002",
    "J2403/0007 2024-03-25 2024 3 202403 P2403/0002",
    "P2403/0001 2024-03-05 2024 3 202403 ",
    "P2403/0002 2024-03-25 2024 3 202403 ",
    "R2403/0001 2024-03-12 2024 3 202403 ",
    "R2403/0002 2024-03-20 2024 3 202403 ",
};
// clang-format on

TEST_F(DefaultBook, AFirstStartMakesItFromTheTemplateWithEveryVoucherInTheCurrentMonth)
{
    const struct {
        const char* name;
        bool documentsFolder;
    } cases[] = {{"with a Documents folder", true}, {"without a Documents folder", false}};
    for (const auto& each : cases) {
        if (!each.documentsFolder) {
            ASSERT_TRUE(QDir(documents()).removeRecursively());
        }
        Launcher launcher;
        AlertResponder alerts(QList<int>{});

        ASSERT_TRUE(startUp(launcher)) << each.name;

        EXPECT_TRUE(alerts.shown().isEmpty()) << each.name;
        EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Chart of Accounts"}) << each.name;
        ASSERT_TRUE(launcher.book().rootObject()) << each.name;
        EXPECT_EQ(launcher.book().rootObject()->objectForKey("comName"), Value("Zirado Sample Trading Ltd"))
            << each.name;
        EXPECT_TRUE(QFileInfo(defaultBookPath()).isWritable()) << each.name;
        // The chart window reads the book in the background; once it is gone
        // no connection holds the book open.
        EXPECT_TRUE(platform::WindowRegistry::closeAll()) << each.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QDir(documents()).entryList(QDir::Files), QStringList{"Zirado.sqlite"}) << each.name;
        const std::shared_ptr<RVDataModeller> book = openBook(defaultBookPath());
        ASSERT_TRUE(book) << each.name;
        EXPECT_TRUE(Launcher::isLatestZirado(*book)) << each.name;
        EXPECT_EQ(rowTexts(*book, "SELECT `vouRefNo`, `vouTransDate`, `vouYear`, `vouMonth`, `vouYearMonth`, "
                                  "`vouInvoiceNo` FROM act_vouchers ORDER BY `vouRefNo`"),
                  templateVouchersInMarch2024)
            << each.name;
        // The stamps as stored: a date and time at midnight.
        EXPECT_EQ(
            rowTexts(*book, "SELECT DISTINCT `vouDateCreate` || '|' || `vouDateUpdate` FROM act_vouchers"),
            QStringList{"2024-03-15 00:00:00|2024-03-15 00:00:00"})
            << each.name;
        EXPECT_EQ(rowTexts(*book, "SELECT v.`vouRefNo`, p.`vouTransDate` FROM act_payments p "
                                  "JOIN act_vouchers v ON v.`vouKey` = p.`vouKey` ORDER BY v.`vouRefNo`"),
                  (QStringList{"P2403/0002 2024-03-25", "P2403/0002 2024-03-25", "R2403/0002 2024-03-20",
                               "R2403/0002 2024-03-20", "R2403/0002 2024-03-20"}))
            << each.name;
        EXPECT_EQ(rowTexts(*book, "SELECT `comFYStartYear`, `comFYStartMonth` FROM act_company"),
                  QStringList{"2024 3"})
            << each.name;
        platform::WindowRegistry::closeAll();
        removeDefaultBook();
    }
}

// The default book is made in a file of a name no file had: files of the
// user's beside it, whatever their names, keep every byte, and nothing but
// the book is added to the folder.
TEST_F(DefaultBook, AFirstStartLeavesTheUsersFilesBesideTheNewBookAsTheyWere)
{
    const QStringList ownFiles{"Zirado.sqlite.new", "Zirado.sqlite.partial", "Zirado.sqlite.partial-journal"};
    for (const QString& name : ownFiles) {
        QFile file(documents() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own " + name.toUtf8());
    }
    Launcher launcher;
    AlertResponder alerts(QList<int>{});

    ASSERT_TRUE(startUp(launcher));

    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_TRUE(platform::WindowRegistry::closeAll());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QDir(documents()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(" ").toStdString(),
              (QStringList{"Zirado.sqlite"} + ownFiles).join(" ").toStdString());
    for (const QString& name : ownFiles) {
        EXPECT_EQ(quor::test::TempDir::read(documents() + "/" + name).toStdString(),
                  "the user's own " + name.toStdString())
            << name.toStdString();
        QFile::remove(documents() + "/" + name);
    }
}

TEST_F(DefaultBook, ABookAlreadyThereIsUsedAsItIs)
{
    ASSERT_TRUE(QFile::copy(ZiradoBook::templateResource, defaultBookPath()));
    QFile::setPermissions(defaultBookPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    storeConnectionToMissingBook();
    Launcher launcher;
    AlertResponder alerts(QList<int>{});

    ASSERT_TRUE(startUp(launcher));

    const QString missing = folder_.filePath("Missing.sqlite");
    EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{defaultBookAnnouncement(
                                  missing, "SQLite database at path " + missing + " not found.")});
    EXPECT_EQ(settings().stringForKey(SettingKeys::databaseURL), documents());
    const std::shared_ptr<RVDataModeller> book = openBook(defaultBookPath());
    ASSERT_TRUE(book);
    EXPECT_EQ(
        rowTexts(*book, "SELECT `vouRefNo`, `vouTransDate` FROM act_vouchers ORDER BY `vouRefNo` LIMIT 1"),
        QStringList{"G2010/0001 2020-10-01"});
    EXPECT_EQ(rowTexts(*book, "SELECT `comFYStartYear`, `comFYStartMonth` FROM act_company"),
              QStringList{"2020 1"});
}

QAction* titled(const QList<QAction*>& items, const QString& text)
{
    const auto found =
        std::find_if(items.begin(), items.end(),
                     [&](QAction* item) { return platform::MenuItem::shownTitle(item->text()) == text; });
    return found == items.end() ? nullptr : *found;
}

// Clicks an item of a menu on the menu bar of `window`, as a user does: the
// menu's title, then the item in the menu that opens.
void clickMenuItem(QWidget* window, const QString& menuTitle, const QString& itemText)
{
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* title = titled(bar->actions(), menuTitle);
    ASSERT_NE(title, nullptr) << menuTitle.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu* menu = title->menu();
    ASSERT_TRUE(menu->isVisible()) << menuTitle.toStdString();
    QAction* item = titled(menu->actions(), itemText);
    ASSERT_NE(item, nullptr) << itemText.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    menu->close();
    QCoreApplication::processEvents();
}

// The items of the menus that open windows on a book, and whether each is enabled.
QMap<QString, bool> bookItemsEnabled(QWidget* window)
{
    QMap<QString, bool> items;
    for (QMenu* menu : window->findChild<QMenuBar*>()->findChildren<QMenu*>())
        if (const QString title = platform::MenuItem::shownTitle(menu->title());
            title == "Accounts" || title == "Journals")
            for (QAction* item : menu->actions())
                if (!item->isSeparator())
                    items.insert(platform::MenuItem::shownTitle(item->text()), item->isEnabled());
    return items;
}

QWidget* windowTitled(const QString& title)
{
    platform::WindowController* controller = platform::WindowRegistry::find(title);
    return controller ? controller->window() : nullptr;
}

// When no book can be opened (here the Documents folder is a file, so the
// default book cannot be made), the user is told why, and the one window is
// the preferences on the connection tab, saying what to do. No window that
// needs a book opens; Preferences and Quit stay. A new book made and used
// there brings the windows back.
TEST_F(DefaultBook, ABookThatCannotBeMadeLeavesThePreferencesOnTheConnectionAndNoWindowWithoutABook)
{
    ASSERT_TRUE(QDir(documents()).removeRecursively());
    QFile blocker(documents());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Launcher launcher;
    AlertResponder alerts(QList<int>{});

    ASSERT_TRUE(startUp(launcher));

    const QString reason = "The folder " + documents() + " cannot be created: Not a directory.";
    const Alert::Shown failure{"The default Zirado could not be created.", reason, {"OK"}, "", false};
    EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{failure});
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Quor Preferences"});
    auto* preferences =
        qobject_cast<Preferences*>(platform::WindowRegistry::find(Preferences::windowTitle()));
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->tabView()->tabText(preferences->tabView()->currentIndex()), "Connection");
    auto* message = preferences->connectionPanel()->page->findChild<QLabel*>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "No Zirado is in use.\nThe default Zirado could not be created. " + reason +
                                   "\nChoose a Zirado, or make a new one, then click Use This Connection.");
    EXPECT_FALSE(launcher.book().rootObject());
    QWidget* window = preferences->window();
    const QMap<QString, bool> items = bookItemsEnabled(window);
    ASSERT_EQ(items.size(), 13);
    EXPECT_EQ(items.keys(true), QStringList()) << "no item that opens a window on a book is enabled";
    clickMenuItem(window, "Accounts", "Chart of Accounts");
    clickMenuItem(window, "Journals", "Voucher List");
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Quor Preferences"});
    for (const char* item : {"actionPreferences", "actionQuit", "actionCheckForUpdates"})
        EXPECT_TRUE(platform::ApplicationMenus::instance().action(item)->isEnabled()) << item;

    // A new book, made with Choose… and used.
    ConnectionPanel* panel = preferences->connectionPanel();
    platform::TestResponder<platform::OpenPanel> openPanels([](platform::OpenPanel& openPanel) {
        openPanel.accessoryView()->findChild<QPushButton*>(QStringLiteral("btnNewBook"))->click();
        return int(platform::SavePanel::Cancel);
    });
    platform::TestResponder<platform::SavePanel> savePanels([this](platform::SavePanel& savePanel) {
        savePanel.setDirectory(folder_.path());
        savePanel.setNameFieldStringValue(QStringLiteral("Mine"));
        return int(platform::SavePanel::OK);
    });
    QTest::mouseClick(panel->btnChooseFile, Qt::LeftButton);
    QCoreApplication::processEvents(); // the panels' answers
    platform::MainThread::processUntil([&] { return !panel->isBusy(); });
    QCoreApplication::processEvents();
    ASSERT_EQ(panel->databaseName->text().toStdString(), "Mine.sqlite");
    QTest::mouseClick(panel->page->findChild<QPushButton*>(QStringLiteral("btnUseConnection")),
                      Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(platform::WindowRegistry::titles(), (QStringList{"Quor Preferences", "Chart of Accounts"}));
    ASSERT_TRUE(launcher.book().rootObject());
    EXPECT_EQ(launcher.book().rootObject()->objectForKey("comName"), Value("Zirado Sample Trading Ltd"));
    window = windowTitled("Chart of Accounts");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(bookItemsEnabled(window).keys(false), QStringList());
    clickMenuItem(window, "Journals", "Voucher List");
    EXPECT_EQ(platform::WindowRegistry::titles(),
              (QStringList{"Voucher List for the Period 202403", "Chart of Accounts", "Quor Preferences"}));
}

// The move on a book of the test's own making: vouchers on days that the
// current month lacks, and a failing statement that leaves the book as it was.
class TransactionDates : public FreshProfile {
protected:
    void SetUp() override
    {
        FreshProfile::SetUp();
        QString problem;
        book_ = quor::test::TestBook::create("SQLite", &problem);
        ASSERT_TRUE(book_) << problem.toStdString();
        book_->addCompany();
        path_ = book_->url() + "/" + book_->databaseName();
    }

    QStringList vouchers()
    {
        return rowTexts(book_->modeller(),
                        "SELECT `vouRefNo`, `vouTransDate` FROM act_vouchers ORDER BY `vouRefNo`");
    }

    std::unique_ptr<quor::test::TestBook> book_;
    QString path_;
};

TEST_F(TransactionDates, ADayTheMonthLacksBecomesItsLastDay)
{
    book_->addVoucher("GE", QDate(2020, 10, 31));
    book_->addVoucher("CP", QDate(2020, 1, 29));
    book_->addVoucher("CR", QDate(2020, 1, 28));
    QString error;

    ASSERT_TRUE(ZiradoBook::updateTransactionDatesAtPath(path_, QDate(2023, 2, 10), &error))
        << error.toStdString();

    EXPECT_EQ(vouchers(),
              (QStringList{"G2302/0001 2023-02-28", "P2302/0001 2023-02-28", "R2302/0001 2023-02-28"}));
}

TEST_F(TransactionDates, AFailingStatementLeavesEveryVoucherAsItWas)
{
    book_->addVoucher("PA", QDate(2020, 11, 20));
    book_->addVoucher("GE", QDate(2020, 11, 3));
    book_->execute("DROP TABLE act_payments");
    QString error;

    EXPECT_FALSE(ZiradoBook::updateTransactionDatesAtPath(path_, QDate(2024, 3, 15), &error));

    EXPECT_TRUE(error.contains("no such table: act_payments")) << error.toStdString();
    EXPECT_EQ(vouchers(), (QStringList{"G2011/0001 2020-11-03", "R2011/0001 2020-11-20"}));
    EXPECT_EQ(rowTexts(book_->modeller(), "SELECT `comFYStartYear`, `comFYStartMonth` FROM act_company"),
              QStringList{"2024 1"});
}

TEST_F(TransactionDates, WithoutABookNothingHappens)
{
    const QString missing = folder_.filePath("Missing.sqlite");
    QString error;

    EXPECT_FALSE(ZiradoBook::updateTransactionDatesAtPath(missing, QDate(2024, 3, 15), &error));

    EXPECT_EQ(error, "There is no book at " + missing + ".");
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
