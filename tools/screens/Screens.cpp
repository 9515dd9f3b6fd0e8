// Pictures of every window of Quor: starts the application on a fresh profile
// (its default book made from the template), opens every window the menus
// launch, an editor of each journal, an account's window and a document, and
// saves a PNG of each window, of each tab of a tabbed window and of each of
// its sheets on it (brought up by the control that opens it and put away by
// its cancel button), named by the window's title, into the folder given
// (default "screens" in the working folder). Runs offscreen on a screen of
// 1280 by 720 pixels unless a platform is set.
//
// Prints one line per picture: its path, a tab, and the rectangle on the
// screen of what it shows with the window frames, "x y width height", then a
// last line "screen", a tab and the free area of the screen. Exits 1 when the
// application did not start or a picture could not be written.

#include "accounts/AccountRecordController.h"
#include "accounts/BalancesEngine.h"
#include "accounts/LedgerRecordController.h"
#include "app/Launcher.h"
#include "app/Start.h"
#include "datakit/RVDataModeller.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"
#include "printing/PrintViewController.h"
#include "tests/support/OffscreenScreen.h"
#include "vouchers/VoucherRecordController.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

// Lets background searches finish and their results arrive.
void settle(int milliseconds = 400)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
}

// The controls that bring up each sheet of a window, by window file: a
// button is clicked, a pop-up menu chooses its last item.
const QHash<QString, QStringList> sheetOpeners{
    {QStringLiteral("Preferences"),
     {QStringLiteral("btnCloseAccount"), QStringLiteral("btnCloseFinYear"), QStringLiteral("btnReopenAccount"),
      QStringLiteral("btnTrimSavedConnections"), QStringLiteral("btnShowExportPanel")}},
    {QStringLiteral("ChartOfAccounts"), {QStringLiteral("btnNew"), QStringLiteral("btnModify")}},
    {QStringLiteral("TrialBalance"), {QStringLiteral("btnFilter")}},
    {QStringLiteral("BalSheetProfLoss"), {QStringLiteral("btnFilter")}},
    {QStringLiteral("StatementOfAcct"), {QStringLiteral("btnAccount")}},
    {QStringLiteral("AgingReport"), {QStringLiteral("btnOptions")}},
    {QStringLiteral("VoucherList"), {QStringLiteral("btnFilter")}},
    {QStringLiteral("JournalList"), {QStringLiteral("btnFilter")}},
    {QStringLiteral("PaymentList"), {QStringLiteral("btnFilter"), QStringLiteral("btnNew")}},
    {QStringLiteral("VoucherRecord"), {QStringLiteral("vouRepeatFreqMenu")}},
    {QStringLiteral("CashRecord"), {QStringLiteral("vouRepeatFreqMenu")}},
    {QStringLiteral("ServiceRecord"), {QStringLiteral("btnNewPayment"), QStringLiteral("txtPaymentHistory")}},
    {QStringLiteral("AccountRecord"),
     {QStringLiteral("btnModifyAccount"), QStringLiteral("btnShowAddress"), QStringLiteral("btnNewHistory"),
      QStringLiteral("btnBudget")}},
};

// Brings the tab pages that hold the widget to the front.
void reveal(QWidget* widget)
{
    for (QWidget* page = widget; page; page = page->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget()
                                                                         : nullptr))
            tabs->setCurrentWidget(page);
}

// Uses the control as the user would to bring up its sheet; a list with
// nothing chosen gets its first row chosen first, as actions on a row need
// one. False when the control is disabled even so.
bool useOpener(QWidget* window, QWidget* opener)
{
    reveal(opener);
    settle(100);
    for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>())
        if (list->isVisible() && list->model() && list->model()->rowCount() > 0
            && !list->selectionModel()->hasSelection())
            list->setCurrentIndex(list->model()->index(0, 0));
    settle(100);
    if (!opener->isEnabled())
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(opener)) {
        button->click();
    } else if (auto* menu = qobject_cast<QComboBox*>(opener)) {
        menu->setCurrentIndex(menu->count() - 1);
        emit menu->activated(menu->count() - 1);
    }
    return true;
}

// Puts a sheet away as the user would: its cancel button, else its default.
void putAway(QWidget* sheet)
{
    QPushButton* button = platform::Sheet::cancelButton(sheet);
    if (!button || !button->isEnabled())
        button = platform::Sheet::defaultButton(sheet);
    if (button && button->isEnabled())
        button->click();
    else
        platform::Sheet::end(sheet);
    settle();
}

QRect unite(const QRect& first, const QRect& second)
{
    return first.isValid() ? first.united(second) : second;
}

class Camera {
public:
    explicit Camera(const QString& folder) : folder_(folder) {}

    bool failed() const { return failed_; }

    // A picture of the window, with its sheet (if one is up) where it sits
    // on the window, outlined.
    void take(QWidget* window, const QString& title)
    {
        if (!window)
            return;
        QWidget* sheet = platform::Sheet::attachedSheet(window);
        const QRect windowArea = window->geometry();
        const QRect area = sheet ? unite(windowArea, sheet->geometry()) : windowArea;
        QPixmap picture(area.size());
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawPixmap(windowArea.topLeft() - area.topLeft(), window->grab());
        if (sheet) {
            const QRect sheetArea(sheet->geometry().topLeft() - area.topLeft(), sheet->size());
            painter.drawPixmap(sheetArea.topLeft(), sheet->grab());
            painter.setPen(Qt::darkGray);
            painter.drawRect(sheetArea.adjusted(0, 0, -1, -1));
        }
        painter.end();
        save(picture, title, sheet ? unite(window->frameGeometry(), sheet->frameGeometry()) : window->frameGeometry());
    }

    // The window, each page of its tab widgets, and each of its sheets.
    void takeWindow(platform::WindowController* controller)
    {
        QWidget* window = controller->window();
        const QString title = controller->title();
        if (done_.contains(window))
            return;
        done_.insert(window);
        if (QWidget* sheet = platform::Sheet::attachedSheet(window)) {
            take(window, sheetTitle(title, sheet));
            putAway(sheet);
        }
        take(window, title);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible())
                continue;
            const int current = tabs->currentIndex();
            for (int index = 0; index < tabs->count(); ++index) {
                if (index == current)
                    continue;
                tabs->setCurrentIndex(index);
                settle();
                take(window, title + QStringLiteral(" - ") + tabs->tabText(index).remove(QLatin1Char('&')));
            }
            tabs->setCurrentIndex(current);
        }
        takeSheets(controller);
    }

    void takeAll()
    {
        for (platform::WindowController* controller : platform::WindowRegistry::windows())
            takeWindow(controller);
    }

private:
    static QString sheetTitle(const QString& title, const QWidget* sheet)
    {
        const QString name = sheet->windowTitle().isEmpty() ? sheet->objectName() : sheet->windowTitle();
        return title + QStringLiteral(" - sheet ") + name;
    }

    void takeSheets(platform::WindowController* controller)
    {
        QWidget* window = controller->window();
        for (const QString& name : sheetOpeners.value(controller->windowNibName())) {
            QWidget* opener = window->findChild<QWidget*>(name);
            if (!opener || !useOpener(window, opener))
                continue;
            settle();
            QWidget* sheet = platform::Sheet::attachedSheet(window);
            if (!sheet) {
                std::fprintf(stderr, "no sheet from %s on %s\n", qPrintable(name), qPrintable(controller->title()));
                continue;
            }
            take(window, sheetTitle(controller->title(), sheet));
            putAway(sheet);
        }
    }

    void save(const QPixmap& picture, const QString& title, const QRect& onScreen)
    {
        QString name = title.trimmed().isEmpty() ? QStringLiteral("Untitled") : title.trimmed();
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        QString file = name;
        for (int n = 2; taken_.contains(file); ++n)
            file = QStringLiteral("%1 (%2)").arg(name).arg(n);
        taken_.insert(file);
        const QString path = QDir(folder_).filePath(file + QStringLiteral(".png"));
        if (picture.save(path)) {
            std::printf("%s\t%d %d %d %d\n", qPrintable(path), onScreen.x(), onScreen.y(), onScreen.width(),
                        onScreen.height());
        } else {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            failed_ = true;
        }
    }

    QString folder_;
    QSet<QString> taken_;
    QSet<QWidget*> done_;
    bool failed_ = false;
};

// The first voucher of each journal in the book, newest first.
QList<Record> firstVoucherOfEachJournal()
{
    QList<Record> vouchers;
    const std::shared_ptr<RVDataModeller> book = OpenBook::dataModeller();
    if (!book)
        return vouchers;
    for (const char* journal : {"GE", "CR", "CP", "AR", "AP", "PA"}) {
        const std::optional<Array> rows = book->lookup(
            QStringLiteral("SELECT * FROM act_vouchers WHERE vouJournalType='%1' ORDER BY vouKey DESC LIMIT 1")
                .arg(QLatin1String(journal)));
        if (rows && !rows->isEmpty())
            vouchers.append(rows->first().record());
    }
    return vouchers;
}

std::optional<Record> firstDebtor()
{
    const std::shared_ptr<RVDataModeller> book = OpenBook::dataModeller();
    if (!book)
        return std::nullopt;
    const std::optional<Array> rows =
        book->lookup(QStringLiteral("SELECT acctCode, acctTitle FROM act_accounts WHERE acctDebtorCreditor='Debtor' "
                                    "AND acctHeaderDetail='Detail' ORDER BY acctCode LIMIT 1"));
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first().record();
}

} // namespace

int main(int argc, char** argv)
{
    // A profile of its own: settings, default book and documents in a
    // temporary home, so that nothing of the user's is read or written.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        std::fprintf(stderr, "no temporary folder for the profile\n");
        return 1;
    }
    // Offscreen, the screen is the smallest a user is expected to have.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString offscreen = quor::test::offscreenPlatformWithScreen(profile.path(), QSize(1280, 720));
        if (offscreen.isEmpty()) {
            std::fprintf(stderr, "could not write the offscreen screen's configuration\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", offscreen.toUtf8());
    }
    qputenv("HOME", profile.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (profile.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (profile.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (profile.path() + QStringLiteral("/Documents")).toUtf8());

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quor"));
    QApplication::setApplicationName(QStringLiteral("Quor"));
    const QStringList arguments = QApplication::arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("screens");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(folder));
        return 1;
    }

    Launcher::initialize();
    Launcher launcher;
    Start start(&launcher);
    if (!start.awakeFromNib()) {
        std::fprintf(stderr, "Quor did not start\n");
        return 1;
    }
    settle();

    Camera camera(folder);
    // Every window the menus open, in the menus' order.
    for (QAction* action : platform::ApplicationMenus::instance().actions()) {
        if (!action->isEnabled() || !action->property("action").toString().startsWith(QLatin1String("launch")))
            continue;
        action->trigger();
        settle();
        camera.takeAll();
    }
    // An editor of each journal with its lines, and a document.
    for (const Record& voucher : firstVoucherOfEachJournal()) {
        if (VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher)) {
            settle();
            camera.takeWindow(editor);
        }
    }
    for (const Record& voucher : firstVoucherOfEachJournal()) {
        if (voucher.objectForKey(QStringLiteral("vouJournalType")).toString() == QLatin1String("AR")) {
            if (PrintViewController* document = PrintViewController::showDocument(
                    QStringLiteral("Customer Invoice"), voucher, Array())) {
                settle();
                camera.takeWindow(document);
            }
        }
    }
    if (const std::optional<Record> debtor = firstDebtor()) {
        if (platform::WindowController* account = AccountRecordController::showAccountWindow(
                debtor->objectForKey(QStringLiteral("acctCode")).toString(),
                debtor->objectForKey(QStringLiteral("acctTitle")).toString())) {
            settle();
            camera.takeWindow(account);
        }
        // The debtor's ledger of this month.
        const QString month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
        if (LedgerRecordController* ledger = LedgerRecordController::showLedger(
                debtor->objectForKey(QStringLiteral("acctCode")).toString(), BalancesEngine::allCostCentres(), month,
                month, false)) {
            settle();
            camera.takeWindow(ledger);
        }
    }
    camera.takeAll();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::printf("screen\t%d %d %d %d\n", screen.x(), screen.y(), screen.width(), screen.height());

    platform::WindowRegistry::closeAll();
    settle(100);
    launcher.applicationWillTerminate();
    return camera.failed() ? 1 : 0;
}
