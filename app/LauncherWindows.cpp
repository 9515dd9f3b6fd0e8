// The launch actions of the application delegate and the menus that send
// them. Kept apart from Launcher.cpp so that the shared services include no
// window.
#include "app/Launcher.h"

#include "accounts/AgingReportController.h"
#include "accounts/BalSheetProfLossController.h"
#include "accounts/ChartOfAccountsController.h"
#include "accounts/StatementOfAcctController.h"
#include "accounts/TrialBalanceController.h"
#include "app/Preferences.h"
#include "app/UpdateCheck.h"
#include "book/SettingKeys.h"
#include "platform/core/CodeSigning.h"
#include "platform/core/Localization.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/WindowRegistry.h"
#include "vouchers/JournalListController.h"
#include "vouchers/VoucherListController.h"

#include <QAction>
#include <QHash>
#include <QVariant>

// The window file whose menus loadApplicationMenus loads, handed over together with this launcher.
const QString Launcher::applicationMenusWindowNibName = QStringLiteral("MainWindow");

void Launcher::loadApplicationMenus()
{
    platform::ApplicationMenus::instance().load(applicationMenusWindowNibName, this);
}

void Launcher::unloadApplicationMenus()
{
    platform::ApplicationMenus::instance().unload();
}

void Launcher::setBookInUse(bool inUse)
{
    // The launch actions that need an open book: each menu action whose "action" property names
    // one of these six is enabled while a book is in use and disabled otherwise, and every other
    // action keeps its state.
    static const QStringList actionsNeedingABook{
        QStringLiteral("launchChartOfAccounts"), QStringLiteral("launchJournalList"),
        QStringLiteral("launchStatementOfAcct"), QStringLiteral("launchAgingReport"),
        QStringLiteral("launchTrialBalance"),    QStringLiteral("launchBalSheetProfLoss")};
    for (QAction* item : platform::ApplicationMenus::instance().actions())
        if (actionsNeedingABook.contains(item->property("action").toString()))
            item->setEnabled(inUse);
}

void Launcher::launchChartOfAccounts(QObject*)
{
    (new ChartOfAccountsController())->showWindow();
}

void Launcher::launchPreferences(QObject*)
{
    // Opens at most one preferences window: when the registry already finds a window with this
    // title, no new one is made.
    if (!platform::WindowRegistry::find(Preferences::windowTitle()))
        (new Preferences)->showWindow();
}

void Launcher::launchJournalList(QObject* sender)
{
    // Menu tags 70 to 76. Tag 70 maps to an empty journal code and opens the voucher list. Tags 71
    // to 76 open a journal list of their code, and "PA" (tag 76) gives the controller
    // "PaymentList" instead of "JournalList".
    static const QHash<int, QString> journalOfTag{{70, QString()}, {71, QStringLiteral("GE")}, {72, QStringLiteral("CP")},
                                                  {73, QStringLiteral("CR")}, {74, QStringLiteral("AP")},
                                                  {75, QStringLiteral("AR")}, {76, QStringLiteral("PA")}};
    // Without a sender the tag is 0, which the table lacks, so a journal list with no journal type
    // opens.
    const int tag = sender ? sender->property("tag").toInt() : 0;
    const auto journal = journalOfTag.constFind(tag);
    JournalListController* controller = nullptr;
    if (journal == journalOfTag.constEnd()) {
        // Any other tag: a journal list without a journal type.
        controller = new JournalListController;
    } else if (journal->isEmpty()) {
        controller = new VoucherListController;
    } else {
        controller = new JournalListController(*journal == QLatin1String("PA") ? QStringLiteral("PaymentList")
                                                                               : QStringLiteral("JournalList"));
    }
    // Each known tag sets the type, tag 70 included with its empty code; an unknown tag leaves the
    // type unset.
    if (journal != journalOfTag.constEnd())
        controller->setJournalType(*journal);
    controller->showWindow();
}

void Launcher::closeAllWindows(std::function<void(bool allClosed)> closed)
{
    platform::WindowRegistry::closeAll(std::move(closed));
}

UpdateCheck& Launcher::updateCheck()
{
    // Made on first use with the launcher as its parent; each later call returns the same check.
    if (!updateCheck_)
        updateCheck_ = new UpdateCheck(this);
    return *updateCheck_;
}

void Launcher::checkForUpdates(QObject*)
{
    const platform::UserDefaults& settings = platform::UserDefaults::standard();
    // Both addresses are read from the standard user defaults at each call, so a changed setting
    // counts from the next check.
    updateCheck().start(settings.stringForKey(SettingKeys::versionScriptURL),
                        settings.stringForKey(SettingKeys::sandboxedDownloadPageURL));
}

void Launcher::loadURL(QObject*)
{
    // A sandboxed build opens the address stored under the sandboxed key; any other opens the
    // plain download page.
    const QString page = platform::CodeSigning::isSandboxed() ? SettingKeys::sandboxedDownloadPageURL
                                                              : SettingKeys::downloadPageURL;
    UpdateCheck::openDownloadPage(platform::UserDefaults::standard().stringForKey(page));
}

void Launcher::launchStatementOfAcct(QObject*)
{
    (new StatementOfAcctController)->showWindow();
}

void Launcher::launchAgingReport(QObject*)
{
    (new AgingReportController)->showWindow();
}

void Launcher::launchTrialBalance(QObject*)
{
    auto* controller = new TrialBalanceController;
    controller->setReportName(L("Trial Balance"));
    controller->showWindow();
}

void Launcher::launchBalSheetProfLoss(QObject* sender)
{
    // Only a sender tagged 63 gets the balance sheet title; any other tag, or no sender, gets the
    // profit and loss statement.
    const int balanceSheetTag = 63;
    auto* controller = new BalSheetProfLossController;
    controller->setReportName(sender && sender->property("tag").toInt() == balanceSheetTag
                                  ? L("Balance Sheet")
                                  : L("Profit and Loss Statement"));
    controller->showWindow();
}
