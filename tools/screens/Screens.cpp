// Pictures of every window of Quor: starts the application on a fresh profile
// (its default book made from the template), opens every window the menus
// launch, an editor of each journal, an account's window and a document, and
// saves a PNG of each window, of each tab of a tabbed window and of each sheet
// shown on one, named by the window's title, into the folder given (default
// "screens" in the working folder). Runs offscreen unless a platform is set.
//
// Prints one line per picture; exits 1 when the application did not start or
// a picture could not be written.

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
#include "vouchers/VoucherRecordController.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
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

class Camera {
public:
    explicit Camera(const QString& folder) : folder_(folder) {}

    bool failed() const { return failed_; }

    void take(QWidget* widget, const QString& title)
    {
        if (!widget)
            return;
        QString name = title.trimmed().isEmpty() ? QStringLiteral("Untitled") : title.trimmed();
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        QString file = name;
        for (int n = 2; taken_.contains(file); ++n)
            file = QStringLiteral("%1 (%2)").arg(name).arg(n);
        taken_.insert(file);
        const QString path = QDir(folder_).filePath(file + QStringLiteral(".png"));
        if (widget->grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            failed_ = true;
        }
    }

    // The window, each page of its tab widgets, and the sheet shown on it.
    void takeWindow(platform::WindowController* controller)
    {
        QWidget* window = controller->window();
        const QString title = controller->title();
        if (done_.contains(window))
            return;
        done_.insert(window);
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
        if (QWidget* sheet = platform::Sheet::attachedSheet(window))
            take(sheet, title + QStringLiteral(" - sheet"));
    }

    void takeAll()
    {
        for (platform::WindowController* controller : platform::WindowRegistry::windows())
            takeWindow(controller);
    }

private:
    QString folder_;
    QSet<QString> taken_;
    QSet<QWidget*> done_;
    bool failed_ = false;
};

// The first voucher of each journal in the book, newest first.
QList<Record> firstVoucherOfEachJournal()
{
    QList<Record> vouchers;
    const std::shared_ptr<RVDataModeller> book = Launcher::dataModeller();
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
    const std::shared_ptr<RVDataModeller> book = Launcher::dataModeller();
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A profile of its own: settings, default book and documents in a
    // temporary home, so that nothing of the user's is read or written.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        std::fprintf(stderr, "no temporary folder for the profile\n");
        return 1;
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

    platform::WindowRegistry::closeAll();
    settle(100);
    launcher.applicationWillTerminate();
    return camera.failed() ? 1 : 0;
}
