/*
 * Drives a postings pane that is loaded from a window file into a host widget. The pane shows an
 * account's figures month by month, optionally broken down by cost centre, and keeps budgets
 * through a sheet. showPostings stores a deep copy of the account and queues a MonthlyPostings
 * computation that requestFor builds; the result comes back to showComputation, which keeps the
 * returned account and reloads the table, with this object as the table's data source.
 * Notifications about saved accounts, budgets, voucher details and cost centres either recompute
 * the same account or patch the shown rows in place. stop removes the observers and waits for
 * queued computations, and the destructor calls it first.
 */
#include "accounts/AcctPostingsController.h"

#include "accounts/AccountOutline.h"
#include "accounts/BalancesEngine.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/RecordRows.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AmountEditor.h"
#include "platform/ui/Beep.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/PopUpSelection.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowLoader.h"
#include "printing/ExportTableView.h"
#include "printing/PrintHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace platform;
using AccountKeys::acctCode;
using AccountKeys::acctParent;

namespace {

NotificationCenter& center()
{
    return NotificationCenter::defaultCenter();
}

// The record of a notification, as its object or under a key of its map.
std::optional<Record> recordOf(const QVariant& value)
{
    // A value of any other type, including the invalid value of a missing map key, gives none
    // rather than a converted empty record.
    if (value.metaType() != QMetaType::fromType<Record>())
        return std::nullopt;
    return value.value<Record>();
}

std::optional<Record> payload(const Notification& notification, const QString& key)
{
    // An object that is not a map gives an empty map and so none.
    return recordOf(notification.object.toMap().value(key));
}

// The month of a year box and a month menu as yyyymm; none unless the year
// is a four-digit year and the month one of the menu's.
std::optional<int> sheetMonth(const QComboBox* year, const QComboBox* month)
{
    // The year must be exactly four digits and not start with 0, so "0999" and "99" fail. The
    // month text is read as a number, and text that is not one gives 0, which fails the range
    // test. For example, "2024" with "03" gives yearMonth(2024, 3).
    static const QRegularExpression fourDigits(QStringLiteral("^[1-9][0-9]{3}$"));
    const QString yearText = year ? year->currentText().trimmed() : QString();
    const int monthNumber = month ? month->currentText().toInt() : 0;
    if (!fourDigits.match(yearText).hasMatch() || monthNumber < 1 || monthNumber > 12)
        return std::nullopt;
    return MonthlyPostings::yearMonth(yearText.toInt(), monthNumber);
}

const QStringList& amountColumns()
{
    // These are the columns that get the base-currency formatter in the constructor.
    static const QStringList columns{BalancesEngine::openingBalanceKey, BalancesEngine::debitKey,
                                     BalancesEngine::creditKey,         MonthlyPostings::netTransactionsKey,
                                     BalancesEngine::closingBalanceKey, BalancesEngine::budgetKey,
                                     BalancesEngine::balanceKey};
    return columns;
}

} // namespace

AcctPostingsController::AcctPostingsController(QWidget* host, QObject* parent) : QObject(parent), host_(host)
{
    QString error;
    // The pane comes from the resource named by windowNibName. When it cannot be loaded the error
    // is logged and the constructor returns, so no outlets, formatters or observers are set up.
    pane_ = WindowLoader().loadFile(QStringLiteral(":/windows/%1.ui").arg(windowNibName), &error);
    if (!pane_) {
        log(error);
        return;
    }
    if (host) {
        // Uses the host's layout when it has one, otherwise gives the host a new vertical layout;
        // the zero margins let the pane fill the host.
        auto* layout = host->layout() ? host->layout() : new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pane_);
    }
    resolveOutlets();

    // The window's controls show money in the base currency's format; the
    // formatter serves the main thread only.
    baseCurrencyFormatter_ = std::make_shared<RVDecimalNumberFormatter>();
    // Without an open book or its formatter, the default-constructed formatter stays.
    if (OpenBook* book = OpenBook::shared(); book && book->baseCurrencyFormatter())
        *baseCurrencyFormatter_ = *book->baseCurrencyFormatter();
    if (postingsTableView) {
        // One NumberValueFormatter serves every amount column, and all of them share the
        // base-currency formatter.
        const auto amounts = std::make_shared<NumberValueFormatter>(baseCurrencyFormatter_);
        for (const QString& column : amountColumns())
            postingsTableView->setFormatter(column, amounts);
        postingsTableView->setDataSource(this);
        postingsTableView->setDoubleAction([this] { handleDoubleClick(); });
    }
    if (budgetSheetBudgetAmount)
        budgetSheetBudgetAmount->setFormatter(baseCurrencyFormatter_);
    if (btnExpandAll)
        btnExpandAll->setChecked(false);
    ProgressIndicator::setUp(progress);
    // Equity transfers start from the saved setting; showPostings replaces the value.
    showEquityTransfers_ = UserDefaults::standard().boolForKey(SettingKeys::showRetainedEarnings);

    // The progress indicator animates exactly while computations report busy.
    computations_.setBusyHandler([this](bool busy) { ProgressIndicator::setAnimating(progress, busy); });
    center().addObserver(this, AccountNotifications::accountSaved,
                         [this](const Notification& notification) { handleAccountSavedNotification(notification); });
    // Budget saves and voucher-detail saves both pass through the same test of their account
    // codes.
    for (const QString& name : {AccountNotifications::budgetSaved, VoucherNotifications::voucherDetailSaved})
        center().addObserver(this, name, [this](const Notification& notification) {
            handlePostingsChangedNotification(notification);
        });
    center().addObserver(this, AccountNotifications::costCentreSaved, [this](const Notification& notification) {
        handleCostCentreSavedNotification(notification);
    });
}

AcctPostingsController::~AcctPostingsController()
{
    stop();
    // The pane goes with its window, which may have gone first.
    if (pane_ && postingsTableView)
        postingsTableView->setDataSource(nullptr);
}

void AcctPostingsController::resolveOutlets()
{
    OutletResolver resolver(this, pane_, QStringLiteral("Postings"));
    postingsTableView = resolver.outlet<TableView>(QStringLiteral("postingsTableView"));
    progress = resolver.outlet<QProgressBar>(QStringLiteral("progress"));
    btnExpandAll = resolver.outlet<QCheckBox>(QStringLiteral("btnExpandAll"));
    budgetSheet = resolver.outlet(QStringLiteral("budgetSheet"));
    budgetSheetCurrency = resolver.outlet<QLabel>(QStringLiteral("budgetSheetCurrency"));
    budgetSheetBudgetAmount = resolver.outlet<AmountEditor>(QStringLiteral("budgetSheetBudgetAmount"));
    budgetSheetYearFrom = resolver.outlet<QComboBox>(QStringLiteral("budgetSheetYearFrom"));
    budgetSheetYearTo = resolver.outlet<QComboBox>(QStringLiteral("budgetSheetYearTo"));
    budgetSheetMonthFrom = resolver.outlet<QComboBox>(QStringLiteral("budgetSheetMonthFrom"));
    budgetSheetMonthTo = resolver.outlet<QComboBox>(QStringLiteral("budgetSheetMonthTo"));
    budgetSheetCostCentre = resolver.outlet<QComboBox>(QStringLiteral("budgetSheetCostCentre"));
    budgetSheetMessage = resolver.outlet<QLabel>(QStringLiteral("budgetSheetMessage"));
    exportParamView = resolver.outlet(QStringLiteral("exportParamView"));
    exportFormat = resolver.outlet<QComboBox>(QStringLiteral("exportFormat"));
    exportFieldNames = resolver.outlet<QCheckBox>(QStringLiteral("exportFieldNames"));
    exportTotals = resolver.outlet<QCheckBox>(QStringLiteral("exportTotals"));
    resolver.connectActions();
    // Missing outlets and actions are recorded rather than treated as failure.
    missingOutlets_ = resolver.missingOutlets();
    missingActions_ = resolver.missingActions();
    // The sheet and the export accessory come up only when asked for.
    for (QWidget* detached : {budgetSheet, exportParamView})
        if (detached)
            detached->hide();
}

QWidget* AcctPostingsController::hostWindow() const
{
    // The top-level window that holds the pane; null without a pane.
    return pane_ ? pane_->window() : nullptr;
}

void AcctPostingsController::stop()
{
    // The observers go first, so that no notification can queue a new computation while the
    // running ones are being waited for.
    center().removeObserver(this);
    // Computations under way hand their results to this object: wait for
    // them while it is whole; their results are dropped.
    computations_.stop();
}

// --- Computing -------------------------------------------------------------------------

void AcctPostingsController::showPostings(const Record& account, bool breakdownByCostCentres,
                                          bool showEquityTransfers)
{
    // The flags are stored before the request is built, because requestFor reads them.
    breakdownByCostCentres_ = breakdownByCostCentres;
    showEquityTransfers_ = showEquityTransfers;
    if (btnExpandAll)
        btnExpandAll->setChecked(breakdownByCostCentres);
    // The shown account is kept as its own deep copy, which the notification handlers then change
    // in place.
    rootObject_ = account.deepCopy();
    queueComputation(requestFor(rootObject_));
}

MonthlyPostings::Request AcctPostingsController::requestFor(const Record& account)
{
    MonthlyPostings::Request request;
    // The request carries its own deep copy, apart from rootObject_, which notifications may patch
    // while the computation runs.
    request.account = account.deepCopy();
    request.breakdownByCostCentres = breakdownByCostCentres_;
    request.showEquityTransfers = showEquityTransfers_;
    // Without an open book or company row, the financial-year start stays unset in the request.
    if (OpenBook* book = OpenBook::shared(); book && book->rootObject()) {
        request.financialYearStartYear = book->rootObject()->objectForKey(CompanyKeys::comFYStartYear);
        request.financialYearStartMonth = book->rootObject()->objectForKey(CompanyKeys::comFYStartMonth);
    }
    // Today's year and month are read once here, from the book's date.
    const QDate today = OpenBook::today();
    request.currentYear = today.year();
    request.currentMonth = today.month();
    return request;
}

void AcctPostingsController::queueComputation(const MonthlyPostings::Request& request)
{
    // The work lambda holds a copy of the request and asks for the data modeller only when it
    // runs; without one, it returns a result with only the unreachable text as its error.
    computations_.request(
        [request] {
            if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller())
                return MonthlyPostings::compute(request, *modeller);
            MonthlyPostings::Result result;
            result.error = OpenBook::unreachableText();
            return result;
        },
        [this](const MonthlyPostings::Result& result) { showComputation(result); });
}

void AcctPostingsController::recompute()
{
    // Nothing is computed before showPostings has given an account.
    if (rootObject_.count())
        queueComputation(requestFor(rootObject_));
}

void AcctPostingsController::showComputation(const MonthlyPostings::Result& result)
{
    // A result without rows logs its error, beeps and empties the table, and rootObject_ keeps its
    // previous value.
    if (!result.rows) {
        log(format("The postings could not be read: %@", {result.error}));
        beep();
        refreshTableView(Array());
        return;
    }
    // The account from the result replaces the shown one, so later notifications are checked
    // against the sub-tree read together with the figures.
    rootObject_ = result.account;
    refreshTableView(*result.rows);
}

// The month and cost centre selected stay selected when the new rows hold them.
void AcctPostingsController::refreshTableView(const Array& rows)
{
    // A row is identified by month and cost centre joined with a bar; for example, month 202403
    // and cost centre "A1" give "202403|A1".
    const auto keyOf = [](const Record& row) {
        return row.text(MonthlyPostings::yearMonthKey) + QLatin1Char('|') +
               row.text(BalancesEngine::costCentreKey);
    };
    const int selected = postingsTableView ? postingsTableView->selectedRow() : -1;
    // The key comes from the old rows before they are replaced. With no selection, or a selected
    // row out of range, it stays empty and nothing is selected afterwards.
    const QString selectedKey =
        selected >= 0 && selected < postings_.count() ? keyOf(postings_.recordAt(selected)) : QString();
    postings_ = rows;
    sortPostings();
    if (!postingsTableView)
        return;
    postingsTableView->reloadData();
    // Clears the old selection so that an index from the old rows does not stay selected in the
    // new ones.
    postingsTableView->deselectAll();
    for (int row = 0; !selectedKey.isEmpty() && row < postings_.count(); ++row)
        if (keyOf(postings_.recordAt(row)) == selectedKey)
            postingsTableView->selectRowIndexes({row}, false);
}

void AcctPostingsController::sortPostings()
{
    // The table's own sort order wins; without one, or without a table, the rows are sorted by the
    // month key alone.
    const QList<SortDescriptor> descriptors =
        postingsTableView && !postingsTableView->sortDescriptors().isEmpty()
            ? postingsTableView->sortDescriptors()
            : QList<SortDescriptor>{{MonthlyPostings::yearMonthKey, false}};
    SortDescriptor::sortArray(postings_, descriptors);
}

void AcctPostingsController::toggleBreakdownByCostCentres()
{
    // Without the button, the breakdown is turned off.
    breakdownByCostCentres_ = btnExpandAll && btnExpandAll->isChecked();
    recompute();
}

// --- Table -------------------------------------------------------------------------------

int AcctPostingsController::numberOfRowsInTableView(TableView*)
{
    return int(postings_.count());
}

Value AcctPostingsController::objectValueForTableColumn(TableView*, const QString& identifier, int row)
{
    // A row out of range gives an empty value instead of reading past the rows.
    if (row < 0 || row >= postings_.count())
        return Value();
    // The column identifiers are row keys.
    return postings_.recordAt(row).objectForKey(identifier);
}

void AcctPostingsController::sortDescriptorsDidChange(TableView* tableView, const QList<SortDescriptor>&)
{
    // When the user changes the sort, the rows are sorted again and the table is redrawn.
    sortPostings();
    tableView->reloadData();
}

// The ledger of the row's month and cost centre; an account gone opens nothing.
void AcctPostingsController::handleDoubleClick()
{
    const int row = postingsTableView ? postingsTableView->selectedRow() : -1;
    if (row < 0 || row >= postings_.count())
        return;
    const Record posting = postings_.recordAt(row);
    // The row's month serves as both the start and the end of the ledger's period.
    const QString month = posting.objectForKey(MonthlyPostings::yearMonthKey).toString();
    LedgerRecordController::showLedger(posting.text(acctCode), posting.text(BalancesEngine::costCentreKey),
                                       month, month, showEquityTransfers_);
}

// --- Notifications -------------------------------------------------------------------------

bool AcctPostingsController::concernsAccount(const QString& code) const
{
    // Before an account is shown, no code concerns this pane.
    if (!rootObject_.count())
        return false;
    // True for the shown account itself or for any account that the outline search finds below it.
    return rootObject_.text(acctCode) == code || AccountOutline::searchChildrenOfItem(rootObject_, code);
}

// Any code of the payload in the sub-tree recomputes; the month is not
// consulted.
void AcctPostingsController::handlePostingsChangedNotification(const Notification& notification)
{
    // The object must be a record carrying account codes. The first code inside the sub-tree
    // recomputes and returns, so a payload with several matching codes recomputes only once.
    const std::optional<Record> object = recordOf(notification.object);
    if (!object)
        return;
    for (const Value& code : object->objectForKey(VoucherNotifications::accountCodes).array()) {
        if (concernsAccount(code.toString())) {
            recompute();
            return;
        }
    }
}

// A move into, out of or inside the sub-tree recomputes (the sub-tree is read
// again with the figures). An account added below the sub-tree joins it at
// once, and a changed code is taken over, so that their vouchers are heard;
// neither changes a figure.
void AcctPostingsController::handleAccountSavedNotification(const Notification& notification)
{
    const std::optional<Record> oldAccount = payload(notification, AccountNotifications::oldObject);
    const std::optional<Record> newAccount = payload(notification, AccountNotifications::newObject);
    // Nothing happens without the new account or before an account is shown.
    if (!newAccount || !rootObject_.count())
        return;
    const QString newParent = newAccount->text(acctParent);
    // No old account means the account is new. It is added only when its parent is the shown
    // account or lies in the sub-tree.
    if (!oldAccount) {
        std::optional<Record> parent = rootObject_.text(acctCode) == newParent
                                           ? std::optional<Record>(rootObject_)
                                           : AccountOutline::searchChildrenOfItem(rootObject_, newParent);
        if (!parent)
            return;
        Array siblings = RecordRows::arrayOf(*parent, BalancesEngine::subAccountsKey);
        // A parent without a sub-account array is given the new array before the account is
        // appended.
        if (!parent->objectForKey(BalancesEngine::subAccountsKey).isArray())
            parent->setObject(siblings, BalancesEngine::subAccountsKey);
        Record added = newAccount->clone();
        // The added account starts with an empty sub-account list.
        added.setObject(Array(), BalancesEngine::subAccountsKey);
        siblings.append(added);
        return;
    }
    // A changed code (the account's own or one below) is heard from now on.
    const std::optional<Record> shown =
        rootObject_.text(AccountKeys::acctKey) == newAccount->text(AccountKeys::acctKey)
            ? std::optional<Record>(rootObject_)
            : AccountOutline::searchChildrenOfItem(rootObject_, oldAccount->text(acctCode));
    if (shown)
        AccountOutline::replaceValuesOfOldAccount(*shown, *newAccount);
    const QString oldParent = oldAccount->text(acctParent);
    // An unchanged parent means no move, so the figures stay and nothing is recomputed.
    if (oldParent == newParent)
        return;
    // A move recomputes when either parent lies in the sub-tree, for example when an account moves
    // from outside into it.
    if (concernsAccount(oldParent) || concernsAccount(newParent))
        recompute();
}

// A deleted cost centre's rows go and a renamed one's rows take the new code,
// without a computation.
void AcctPostingsController::handleCostCentreSavedNotification(const Notification& notification)
{
    const std::optional<Record> oldCentre = payload(notification, AccountNotifications::oldObject);
    const std::optional<Record> newCentre = payload(notification, AccountNotifications::newObject);
    // Without the old cost centre there is nothing to remove or rename; a newly added centre has
    // no rows yet.
    if (!oldCentre)
        return;
    const QString oldCode = oldCentre->text(QStringLiteral("code"));
    if (!newCentre) {
        // Runs backwards, so that removing a row does not shift the rows still to be checked.
        for (qsizetype row = postings_.count() - 1; row >= 0; --row)
            if (postings_.recordAt(row).text(BalancesEngine::costCentreKey) == oldCode)
                postings_.removeAt(row);
    } else {
        const QString newCode = newCentre->text(QStringLiteral("code"));
        // Saving a centre under the same code leaves the rows untouched.
        if (newCode == oldCode)
            return;
        for (const Value& row : postings_)
            if (row.record().text(BalancesEngine::costCentreKey) == oldCode)
                row.record().setObject(newCode, BalancesEngine::costCentreKey);
    }
    if (postingsTableView)
        postingsTableView->reloadData();
}

// --- Budget sheet ----------------------------------------------------------------------------

// 1. The start month, cost centre and amount from the selected row, else this
//    month, the costCentre1 setting and zero.
// 2. The range to the end of that month's financial year.
// 3. The menus and boxes show them; the sheet opens on the window.
void AcctPostingsController::showBudgetSheet()
{
    // The sheet needs its outlet and a shown account.
    if (!budgetSheet || !rootObject_.count())
        return;
    // Without an open book or company row, the closing month and the currency stay empty.
    const std::optional<Record> company = OpenBook::shared() ? OpenBook::shared()->rootObject() : std::nullopt;
    const Value closingMonth = company ? company->objectForKey(CompanyKeys::comFYClosingMonth) : Value();
    const QString currency = company ? company->text(CompanyKeys::comLocalCurrency) : QString();

    const int selected = postingsTableView ? postingsTableView->selectedRow() : -1;
    int start = 0;
    // The defaults that apply when no row is selected: the costCentre1 setting and a
    // default-constructed Decimal as the amount.
    QString centre = UserDefaults::standard().stringForKey(SettingKeys::costCentre1);
    Decimal amount;
    if (selected >= 0 && selected < postings_.count()) {
        const Record row = postings_.recordAt(selected);
        // The row's month text, such as "202403", becomes the yyyymm number 202403.
        start = row.text(MonthlyPostings::yearMonthKey).toInt();
        centre = row.text(BalancesEngine::costCentreKey);
        amount = BalancesEngine::figureOf(row.objectForKey(BalancesEngine::budgetKey));
    } else {
        const QDate today = OpenBook::today();
        start = MonthlyPostings::yearMonth(today.year(), today.month());
    }
    const MonthlyPostings::Proposal proposal = MonthlyPostings::proposal(start, closingMonth);

    if (budgetSheetCostCentre) {
        QStringList centres = OpenBook::shared() ? OpenBook::shared()->costCentreArray() : QStringList();
        // The all-cost-centres entry is not offered, so the sheet names a single cost centre.
        centres.removeAll(BalancesEngine::allCostCentres());
        budgetSheetCostCentre->clear();
        budgetSheetCostCentre->addItems(centres);
        // A centre missing from the list selects the first entry instead of none, because
        // indexOf's -1 is raised to 0.
        budgetSheetCostCentre->setCurrentIndex(std::max(0, int(centres.indexOf(centre))));
    }
    QStringList years = OpenBook::shared() ? OpenBook::shared()->yearArray() : QStringList();
    // The proposal's years are added when the book's year list lacks them, so that the menus can
    // show them; the list is sorted afterwards.
    for (const int year : {proposal.startYear, proposal.endYear}) {
        const QString text = format("%04ld", {qint64(year)});
        if (!years.contains(text))
            years.append(text);
    }
    years.sort();
    for (QComboBox* box : {budgetSheetYearFrom, budgetSheetYearTo}) {
        if (!box)
            continue;
        box->clear();
        box->addItems(years);
    }
    // The titles are zero-padded to match the menus: year 2024 as "2024", month 3 as "03".
    selectItemWithTitle(budgetSheetYearFrom, format("%04ld", {qint64(proposal.startYear)}));
    selectItemWithTitle(budgetSheetYearTo, format("%04ld", {qint64(proposal.endYear)}));
    selectItemWithTitle(budgetSheetMonthFrom, format("%02ld", {qint64(proposal.startMonth)}));
    selectItemWithTitle(budgetSheetMonthTo, format("%02ld", {qint64(proposal.lastMonth)}));
    if (budgetSheetMessage)
        budgetSheetMessage->clear();
    if (budgetSheetCurrency)
        budgetSheetCurrency->setText(currency);
    if (budgetSheetBudgetAmount)
        budgetSheetBudgetAmount->setAmount(amount);
    // The captured texts are the sheet as it opens; the last argument reports whether the current
    // texts differ from them.
    Sheet::begin(budgetSheet, hostWindow(), {},
                 [this, shown = budgetSheetTexts()] { return budgetSheetTexts() != shown; });
}

QStringList AcctPostingsController::budgetSheetTexts() const
{
    // The amount text comes first, then the from year, from month, to year, to month and cost
    // centre. A missing widget gives an empty text, so two reads still compare equal.
    QStringList texts{budgetSheetBudgetAmount ? budgetSheetBudgetAmount->text() : QString()};
    for (const QComboBox* box : {budgetSheetYearFrom, budgetSheetMonthFrom, budgetSheetYearTo,
                                 budgetSheetMonthTo, budgetSheetCostCentre})
        texts.append(box ? box->currentText() : QString());
    return texts;
}

// message must not be null: every refusal writes to it.
bool AcctPostingsController::saveBudgetSheet(QString* message)
{
    // Both ends must be valid yyyymm months; a bad month menu also produces the years message.
    const std::optional<int> first = sheetMonth(budgetSheetYearFrom, budgetSheetMonthFrom);
    const std::optional<int> last = sheetMonth(budgetSheetYearTo, budgetSheetMonthTo);
    if (!first || !last) {
        *message = L("The years must be four-digit years.");
        return false;
    }
    const std::optional<Decimal> amount =
        budgetSheetBudgetAmount ? budgetSheetBudgetAmount->amount() : std::optional<Decimal>();
    // A NaN amount counts as no amount.
    if (!amount || amount->isNaN()) {
        *message = L("The budget must be an amount.");
        return false;
    }
    const QString centre = budgetSheetCostCentre ? budgetSheetCostCentre->currentText() : QString();
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        *message = OpenBook::unreachableText();
        return false;
    }
    QString error;
    // The budget is saved for the shown account's code and the chosen cost centre; the error text
    // from saveBudgets goes into the message.
    if (!MonthlyPostings::saveBudgets(*amount, *first, *last, rootObject_.text(acctCode), centre, *modeller,
                                      &error)) {
        *message = format(L("The budget could not be saved: %@"), {error});
        return false;
    }
    return true;
}

// A refusal or a failure keeps the sheet open with its input.
void AcctPostingsController::acceptBudgetSheet()
{
    QString message;
    if (!saveBudgetSheet(&message)) {
        beep();
        if (budgetSheetMessage)
            budgetSheetMessage->setText(message);
        return;
    }
    // Only a successful save closes the sheet, with OK.
    Sheet::end(budgetSheet, Sheet::OK);
}

void AcctPostingsController::closeBudgetSheet()
{
    Sheet::end(budgetSheet, Sheet::Cancel);
}

// --- Print and export -------------------------------------------------------------------------

QString AcctPostingsController::listTitle() const
{
    // The hosting window's title is placed in the localized template; without a window that part
    // is empty.
    return format(L("Postings for %@"), {hostWindow() ? hostWindow()->windowTitle() : QString()});
}

void AcctPostingsController::printList()
{
    printHandler_ = std::make_unique<PrintHandler>();
    // A plain table print: no totals, no column labels, portrait.
    printHandler_->initTableViewForWindow(hostWindow(), {listTitle()}, postingsTableView, ColumnTexts(),
                                          std::nullopt, false, ColumnTexts(), PrintInfo::Portrait);
}

void AcctPostingsController::exportList()
{
    exportView_ = std::make_unique<ExportTableView>();
    // The previous export's panel is deleted before a new one is made; on the first export the
    // pointer is null.
    delete savePanel_;
    savePanel_ = ExportTableView::exportPanel(this, exportParamView, listTitle(),
                                              exportFormat ? exportFormat->currentText() : QString());
    savePanel_->beginSheetModalForWindow(hostWindow(), [this](int returnCode) { savePanelDidEnd(returnCode); });
}

void AcctPostingsController::selectExportFormat()
{
    if (savePanel_)
        savePanel_->setAllowedFileTypes(
            ExportTableView::allowedFileTypesForFormat(exportFormat ? exportFormat->currentText() : QString()));
}

void AcctPostingsController::savePanelDidEnd(int returnCode)
{
    // A cancelled panel, or a call before exportList prepared a view, exports nothing.
    if (returnCode != SavePanel::OK || !exportView_)
        return;
    // Field names go into the export only when the checkbox exists and is checked.
    exportView_->initWithTitles({listTitle()}, hostWindow(), postingsTableView,
                                exportFieldNames && exportFieldNames->isChecked(), ColumnTexts(), std::nullopt, false,
                                ColumnTexts());
    exportView_->doExport(*savePanel_, returnCode,
                          ExportTableView::contextInfoForFormat(exportFormat ? exportFormat->currentText() : QString()));
}
