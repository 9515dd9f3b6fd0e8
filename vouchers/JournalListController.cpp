/*
 * Runs a voucher list window for one journal, or for every journal when the type is empty, over a
 * span of six-digit year-month periods. loadRecords reads the vouchers with a single query into
 * recordsFromFile_ and derives display columns for each row with formatRecord; recordsFromSearch_,
 * when set, holds a search's rows, and the table reads its rows through records(). Notifications
 * about saved and deleted vouchers, month status changes, account saves and book reachability
 * patch the rows or reload them. The period sheet changes periodFrom_ and periodTo_ and reloads.
 * The payments list adds a debtor/creditor sheet that must name a valid account before a new
 * voucher opens.
 */
#include "vouchers/JournalListController.h"

#include "accounts/DebtorsCreditorsDataSource.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "datakit/Decimal.h"
#include "datakit/RVDataModeller.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/DateValueFormatter.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/PopUpSelection.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "printing/ExportTableView.h"
#include "printing/PrintHandler.h"
#include "vouchers/UtilityJobs.h"
#include "vouchers/VoucherRecordController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace VoucherKeys;
using platform::SortDescriptor;
using platform::TableView;

namespace {

platform::NotificationCenter& center()
{
    return platform::NotificationCenter::defaultCenter();
}

// A missing or non-numeric value counts as zero, so an invoice row without tax still sums to its
// amount.
Decimal decimalOf(const Record& record, const QString& key)
{
    const Value value = record.objectForKey(key);
    return value.isNumber() ? value.toDecimal() : Decimal::zero();
}

// The year and month of a six-digit period text.
QString yearOf(const QString& period)
{
    // Takes the first four characters as the year; callers convert it with toLongLong, which gives
    // 0 for a text that is not a number.
    return period.left(4);
}

QString monthOf(const QString& period)
{
    return period.mid(4, 2);
}

} // namespace

// Only settings are read here: the saved first cost centre and the default period. Nothing is
// loaded until awakeFromNib, once outlets exist.
JournalListController::JournalListController(const QString& windowNibName, QObject* parent)
    : WindowController(windowNibName, parent)
{
    const platform::UserDefaults& settings = platform::UserDefaults::standard();
    costCentre1_ = settings.stringForKey(SettingKeys::costCentre1);
    const PeriodSheet::Period period = PeriodSheet::defaultPeriod();
    periodFrom_ = period.from;
    periodTo_ = period.to;
}

JournalListController::~JournalListController()
{
    // Clearing the data source keeps the table from asking this object for rows after it is gone.
    center().removeObserver(this);
    if (TableView* table = tableView())
        table->setDataSource(nullptr);
}

// --- Class operations ---------------------------------------------------------------

QString JournalListController::queryStringForJournalType(const QString& journalType, const QString& periodFrom,
                                                         const QString& periodTo, const QString&,
                                                         const QString& databaseType)
{
    // Rows come back ordered by date, then by reference number; sortRecords falls back to the same
    // order when the table has no sort descriptors.
    return QStringLiteral("SELECT * FROM act_vouchers WHERE %1 ORDER BY `vouTransDate`, `vouRefNo`")
        .arg(conditionForJournalType(journalType, periodFrom, periodTo, databaseType, QString()));
}

QString JournalListController::conditionForJournalType(const QString& journalType, const QString& periodFrom,
                                                       const QString& periodTo, const QString& databaseType,
                                                       const QString& qualifier)
{
    // Each value is quoted for the book's database type before it goes into the SQL text.
    const auto quoted = [&](const QString& text) { return RVDataModeller::quotedStringForObject(text, databaseType); };
    const QString month = qualifier + QStringLiteral("`vouYearMonth`");
    // A single period gives an equality test. A span gives an inclusive range, which works because
    // six-digit year-month texts compare in order. The qualifier text is placed in front of every
    // column name.
    QString where =
        periodFrom == periodTo
            ? QStringLiteral("%1=%2").arg(month, quoted(periodFrom))
            : QStringLiteral("%1>=%2 AND %1<=%3").arg(month, quoted(periodFrom), quoted(periodTo));
    // An empty journal type adds no journal condition, so the list shows every journal.
    if (!journalType.isEmpty())
        where += QStringLiteral(" AND %1`vouJournalType`=%2").arg(qualifier, quoted(journalType));
    return where;
}

QString JournalListController::journalNameForType(const QString& journalType)
{
    // An empty type names the list of every journal; a type not listed below gives an empty name.
    if (journalType.isEmpty())
        return L("Voucher List");
    if (journalType == QLatin1String("GE"))
        return L("General Vouchers");
    if (journalType == QLatin1String("CP"))
        return L("Cash Disbursements");
    if (journalType == QLatin1String("CR"))
        return L("Cash Receipts");
    if (journalType == QLatin1String("AP"))
        return L("Payables");
    if (journalType == QLatin1String("AR"))
        return L("Receivables");
    if (journalType == paymentJournal)
        return L("Payments & Receipts");
    return {};
}

QString JournalListController::windowTitleForJournalType(const QString& journalType, const QString& periodFrom,
                                                         const QString& periodTo, const QString&)
{
    const QString name = journalNameForType(journalType);
    if (periodFrom == periodTo)
        return platform::format(L("%@ for the Period %@"), {name, periodFrom});
    return platform::format(L("%@ for the Period %@ to %@"), {name, periodFrom, periodTo});
}

// --- Set-up -------------------------------------------------------------------------

void JournalListController::awakeFromNib()
{
    // Outlets are resolved first because every later step reads them. loadRecords runs last, once
    // the data source, formatters and observers are in place.
    resolveOutlets();
    if (QWidget* table = dynamic_cast<QWidget*>(tableListView))
        table->setFocus();
    if (tableListView)
        tableListView->setDoubleAction([this] { handleDoubleClick(); });
    if (TableView* table = tableView()) {
        table->setDataSource(this);
        table->setDelegate(this);
    }
    platform::ProgressIndicator::setUp(progress);
    setUpFormatters();
    observeNotifications();
    loadRecords();
}

void JournalListController::resolveOutlets()
{
    QWidget* table = outlet<QWidget>(QStringLiteral("tableListView"));
    // The table outlet becomes null here when it is not a TabularView; the later steps test for
    // that.
    tableListView = dynamic_cast<platform::TabularView*>(table);
    noOfRowsText = outlet<QLabel>(QStringLiteral("noOfRowsText"));
    progress = outlet<QProgressBar>(QStringLiteral("progress"));
    searchField = outlet<platform::SearchField>(QStringLiteral("searchField"));
    btnNew = outlet<QPushButton>(QStringLiteral("btnNew"));
    filterSheetWindow = outlet<QWidget>(QStringLiteral("filterSheetWindow"));
    filterSheetFrYear = outlet<QComboBox>(QStringLiteral("filterSheetFrYear"));
    filterSheetToYear = outlet<QComboBox>(QStringLiteral("filterSheetToYear"));
    filterSheetFrMonth = outlet<QComboBox>(QStringLiteral("filterSheetFrMonth"));
    filterSheetToMonth = outlet<QComboBox>(QStringLiteral("filterSheetToMonth"));
    periodSheet_.setMenus(
        {filterSheetWindow, filterSheetFrYear, filterSheetFrMonth, filterSheetToYear, filterSheetToMonth, nullptr});
    exportParamView = outlet<QWidget>(QStringLiteral("exportParamView"));
    exportFormat = outlet<QComboBox>(QStringLiteral("exportFormat"));
    exportFieldNames = outlet<QCheckBox>(QStringLiteral("exportFieldNames"));
    exportTotals = outlet<QCheckBox>(QStringLiteral("exportTotals"));
    // The debtor/creditor sheet belongs to the payments list only.
    if (windowNibName() == QLatin1String("PaymentList")) {
        arapFilterSheet = outlet<QWidget>(QStringLiteral("arapFilterSheet"));
        arapSheetAcctCode = outlet<QLineEdit>(QStringLiteral("arapSheetAcctCode"));
        arapSheetCurrency = outlet<QComboBox>(QStringLiteral("arapSheetCurrency"));
        arapSheetMessage = outlet<QLabel>(QStringLiteral("arapSheetMessage"));
        btnArapSheetOK = outlet<QPushButton>(QStringLiteral("btnArapSheetOK"));
        arapPickerView = outlet<QWidget>(QStringLiteral("arapPickerView"));
        // Both fields re-evaluate the OK button as the user types or picks a currency.
        if (arapSheetAcctCode)
            connect(arapSheetAcctCode, &QLineEdit::textChanged, this, &JournalListController::setArapSheetButtonStatus);
        if (arapSheetCurrency)
            connect(arapSheetCurrency, &QComboBox::currentTextChanged, this,
                    &JournalListController::setArapSheetButtonStatus);
    }
}

// Amounts in the base currency's format, dates in the locale's medium format.
void JournalListController::setUpFormatters()
{
    if (!tableListView)
        return;
    OpenBook* book = OpenBook::shared();
    // Without a book or a base-currency formatter, the amount column keeps the table's own format.
    if (book && book->baseCurrencyFormatter())
        tableListView->setFormatter(
            vouAmount, std::make_shared<platform::NumberValueFormatter>(
                           std::make_shared<RVDecimalNumberFormatter>(*book->baseCurrencyFormatter())));
    tableListView->setFormatter(vouTransDate, std::make_shared<platform::DateValueFormatter>(
                                                  std::make_shared<platform::DateFormatter>(
                                                      OpenBook::localeDateFormatter())));
}

void JournalListController::observeNotifications()
{
    center().addObserver(this, VoucherNotifications::voucherSaved,
                         [this](const platform::Notification& n) { handleVoucherSavedNotification(n); });
    center().addObserver(this, VoucherNotifications::voucherDeleted,
                         [this](const platform::Notification& n) { handleVoucherDeletedNotification(n); });
    center().addObserver(this, UtilityJobs::logStatusChangedNotification,
                         [this](const platform::Notification& n) { handleLogStatusChangedNotification(n); });
    center().addObserver(this, AccountNotifications::accountSaved,
                         [this](const platform::Notification& n) { handleAccountSavedNotification(n); });
    center().addObserver(this, OpenBook::bookReachabilityChangedNotification,
                         [this](const platform::Notification&) {
                             // After a failed read, a book that becomes reachable again is read
                             // afresh. Otherwise only the New button is updated, because its state
                             // depends on reachability.
                             if (readFailed_ && OpenBook::isReachable())
                                 loadRecords();
                             else
                                 setButtonStatus();
                         });
}

void JournalListController::windowDidLoad()
{
    // Columns are indexed by title before setUpColumnMenus runs, which comes after this loop.
    if (tableListView)
        for (const platform::TableColumn& column : tableListView->tableColumns())
            dictionaryOfTableColumns_.insert(column.title, column);
    setUpColumnMenus();
    redisplayNoOfRowsText();
}

void JournalListController::windowWillClose()
{
    // Observers are removed on close as well as in the destructor, so a closed window stops
    // reacting to notifications.
    center().removeObserver(this);
}

TableView* JournalListController::tableView() const
{
    return dynamic_cast<TableView*>(tableListView);
}

// --- The list -------------------------------------------------------------------------

// A failed query shows its error and leaves the list empty. A search in force
// runs again over the rows read, so the list never shows another period's
// result; the title names the period when its rows are shown.
void JournalListController::loadRecords()
{
    // The progress indicator stays on for the whole load, query and redisplay included.
    const platform::ProgressIndicator::Running running(progress);
    forgetSearchTexts();
    QString error;
    std::optional<Array> rows;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (modeller) {
        rows = modeller->lookup(queryStringForJournalType(journalType_, periodFrom_, periodTo_, costCentre1_,
                                                          modeller->databaseType()),
                                &error);
        // A query that succeeded can still fail in readRowFigures; the rows are then dropped and
        // the read counts as failed.
        if (rows && !readRowFigures(*rows, *modeller, &error))
            rows.reset();
    } else
        error = OpenBook::unreachableText();
    setTitle(windowTitleForJournalType(journalType_, periodFrom_, periodTo_, costCentre1_));
    // readFailed_ drives the row-count text, the New button and the reload when the book becomes
    // reachable.
    readFailed_ = !rows;
    recordsFromFile_ = rows.value_or(Array());
    // Each row read gets its derived amount, account and cheque columns before the table shows it.
    for (Value& row : recordsFromFile_) {
        Record record = row.record();
        formatRecord(record);
    }
    // The search is run again only when one was in force and its field still has text. Otherwise
    // it is dropped and the full list shows.
    if (recordsFromSearch_ && searchField && !searchField->text().isEmpty())
        recordsFromSearch_ = matchingRecords(searchField->text());
    else
        recordsFromSearch_.reset();
    tableListView->reloadData();
    redisplayNoOfRowsText();
    setButtonStatus();
    // The alert comes after the table and button updates, so the emptied list is already on screen
    // behind it.
    if (!rows) {
        platform::Alert alert;
        alert.setMessageText(L("The list could not be read."));
        alert.setInformativeText(error);
        alert.beginSheetModalForWindow(window(), [](int) {});
    }
}

// Returns true and leaves the rows as read. loadRecords treats false as a failed read and drops
// every row.
bool JournalListController::readRowFigures(Array&, RVDataModeller&, QString*)
{
    return true;
}

// Fills the derived vouAmount, vouAcctCode and vouChequeNo columns according to the journal. Cash
// payments take the paid-out figures and cash receipts the paid-in ones; invoices take amount plus
// tax and the debtor or creditor. Any other journal shows zero and empty texts.
void JournalListController::formatRecord(Record& record) const
{
    const QString type = record.objectForKey(vouJournalType).toString();
    Value amount = Decimal::zero();
    Value account = QString();
    Value cheque = QString();
    if (type == QLatin1String("CP")) {
        amount = record.objectForKey(vouPaidAmtOut);
        account = record.objectForKey(vouCheckAcctOut);
    } else if (type == QLatin1String("CR")) {
        amount = record.objectForKey(vouPaidAmtIn);
        account = record.objectForKey(vouCheckAcctIn);
    } else if (type == QLatin1String("AP") || type == QLatin1String("AR")) {
        amount = decimalOf(record, vouAmt) + decimalOf(record, vouAmtTax);
        account = record.objectForKey(vouArapCode);
    } else if (type == paymentJournal) {
        const Decimal in = decimalOf(record, vouPaidAmtIn);
        const Decimal out = decimalOf(record, vouPaidAmtOut);
        // A payment shows whichever side is positive, and the paid-in side wins when both are.
        // Paid-in 0 and paid-out 50 shows -50 with the outgoing cheque number. When both sides are
        // zero, the amount is zero and there is no cheque.
        if (in > Decimal::zero()) {
            amount = in;
            cheque = record.objectForKey(vouChequeNoIn);
        } else if (out > Decimal::zero()) {
            amount = out * Decimal::fromString(u"-1.0");
            cheque = record.objectForKey(vouChequeNoOut);
        }
        account = record.objectForKey(vouArapCode);
    }
    record.setObject(amount, vouAmount);
    record.setObject(account, vouAcctCode);
    record.setObject(cheque, vouChequeNo);
}

void JournalListController::setButtonStatus()
{
    if (!btnNew)
        return;
    // New stays disabled unless the book was asked and the query succeeded with no closed log row
    // for the period's last month.
    bool closed = true;
    // A book that does not answer is not asked.
    const bool answers = !readFailed_ && OpenBook::isReachable();
    // A failed list read or an unreachable book skips the query, and the button stays disabled.
    if (const std::shared_ptr<RVDataModeller> modeller = answers ? OpenBook::dataModeller() : nullptr) {
        const std::optional<Array> rows = modeller->lookup(
            QStringLiteral("SELECT `logStatus` FROM act_log WHERE `logYear`=%1 AND `logMonth`=%2 AND `logStatus`=%3")
                .arg(RVDataModeller::quotedStringForObject(yearOf(periodTo_).toLongLong(), modeller->databaseType()),
                     RVDataModeller::quotedStringForObject(monthOf(periodTo_).toLongLong(), modeller->databaseType()),
                     RVDataModeller::quotedStringForObject(UtilityJobs::closedStatus, modeller->databaseType())));
        // A failed lookup counts as closed, the same as a matching row.
        closed = !rows || !rows->isEmpty();
    }
    btnNew->setEnabled(!closed);
}

void JournalListController::redisplayNoOfRowsText()
{
    if (noOfRowsText)
        noOfRowsText->setText(
            readFailed_ ? L("The list could not be read.")
                        : platform::format(L("%d rows displayed"), {tableListView->numberOfRows()}));
}

// --- Table data source -------------------------------------------------------------------

int JournalListController::numberOfRowsInTableView(TableView*)
{
    return records().count();
}

Value JournalListController::objectValueForTableColumn(TableView*, const QString& identifier, int row)
{
    const Array shown = records();
    // A row outside the shown rows gives an empty value rather than an error.
    if (row < 0 || row >= shown.count())
        return {};
    const Value value = shown.recordAt(row).objectForKey(identifier);
    // Status texts are localized for display; an empty or non-text status is returned as stored.
    if (identifier == vouStatus && value.isText() && !value.text().isEmpty())
        return L(value.text().toUtf8().constData());
    return value;
}

// The selected voucher stays selected.
void JournalListController::sortDescriptorsDidChange(TableView*, const QList<SortDescriptor>&)
{
    // The current voucher is marked before sorting and selected again afterwards, so the selection
    // follows the voucher rather than the row number.
    const std::optional<QString> selected = markCurrentRecordInTable();
    Array shown = records();
    SortDescriptor::sortArray(shown, tableListView->sortDescriptors());
    tableListView->reloadData();
    selectCurrentRecordInTable(selected);
}

void JournalListController::sortRecords()
{
    QList<SortDescriptor> order = tableListView->sortDescriptors();
    // With no column sort chosen, rows are ordered by date, then by reference number, matching the
    // query's order.
    if (order.isEmpty())
        order = {{vouTransDate, true}, {vouRefNo, true}};
    Array shown = records();
    SortDescriptor::sortArray(shown, order);
}

int JournalListController::rowOfVoucherKey(const QString& vouKey) const
{
    const Array shown = records();
    for (int row = 0; row < shown.count(); ++row)
        if (shown.recordAt(row).objectForKey(VoucherKeys::vouKey).toString() == vouKey)
            return row;
    // -1 means the voucher is not among the rows shown, for example after a search left it out.
    return -1;
}

void JournalListController::selectRow(int row)
{
    tableListView->selectRowIndexes({row}, false);
    tableListView->scrollRowToVisible(row);
}

// --- Opening a voucher -------------------------------------------------------------------

void JournalListController::handleDoubleClick()
{
    const int row = tableListView->selectedRow();
    // A double click with no selection, or on a row past the end, opens nothing.
    if (row < 0 || row >= records().count())
        return;
    const Record voucher = records().recordAt(row);
    openVoucher(voucher, voucher.objectForKey(vouJournalType).toString());
}

// A new voucher of the period's last month in the journal's editor; the
// payments journal first asks for the debtor or creditor. A list of every
// journal makes a general voucher: a voucher always belongs to a journal.
void JournalListController::newVoucher()
{
    // A payment first needs a debtor or creditor and a currency, so the sheet opens instead of the
    // editor.
    if (journalType_ == paymentJournal) {
        showArapSheet();
        return;
    }
    // The new voucher's year and month come from the end of the period shown, so it lands in the
    // period's last month.
    openNewVoucher(Record{{vouJournalType, journalType_.isEmpty() ? generalJournal : journalType_},
                          {vouYear, yearOf(periodTo_).toLongLong()},
                          {vouMonth, monthOf(periodTo_).toLongLong()}});
}

// Without an editor (none is given for the journal) the list beeps and
// opens nothing.
void JournalListController::openNewVoucher(const Record& seed)
{
    if (!VoucherRecordController::openNewVoucher(seed))
        platform::beep();
}

void JournalListController::openVoucher(const Record& row, const QString& journalType)
{
    // A journal type with no editor beeps and opens nothing.
    const std::optional<VoucherRecordController::EditorKind> editor =
        VoucherRecordController::editorForJournalType(journalType);
    if (!editor) {
        platform::beep();
        return;
    }
    VoucherRecordController::showVoucherRecordWindow(row, editor);
}

// --- Debtor/creditor sheet --------------------------------------------------------------

void JournalListController::showArapSheet()
{
    // Only the "PaymentList" window resolves this sheet, so in any other list this does nothing.
    if (!arapFilterSheet)
        return;
    OpenBook* book = OpenBook::shared();
    if (book) {
        // The currency list is refilled each time the sheet opens, and the company's local
        // currency is preselected when the book has a root object.
        arapSheetCurrency->clear();
        arapSheetCurrency->addItems(book->currencyArray());
        if (book->rootObject())
            platform::selectItemWithTitle(arapSheetCurrency,
                                          book->rootObject()->objectForKey(CompanyKeys::comLocalCurrency).toString());
    }
    // An earlier message is cleared, and the OK button is updated before the sheet appears.
    arapSheetMessage->clear();
    placeArapPicker();
    setArapSheetButtonStatus();
    platform::Sheet::begin(arapFilterSheet, window());
}

// The picker is made once, when the sheet first comes up, and lists the
// debtors and creditors at once.
void JournalListController::placeArapPicker()
{
    if (arapPicker_ || !arapPickerView)
        return;
    arapPicker_ = new DebtorsCreditorsDataSource(this, this);
    arapPicker_->showIn(arapPickerView, arapSheetAcctCode);
    if (platform::OutlineView* outline = arapPicker_->acctOutlineView)
        connect(outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, outline] { outlineViewSelectionDidChange(outline); });
}

void JournalListController::outlineViewSelectionDidChange(platform::OutlineView* outlineView)
{
    const std::optional<Record> account = chosenAccount(outlineView);
    // A selection that does not give an account leaves the code field unchanged.
    if (!account)
        return;
    arapSheetAcctCode->setText(account->objectForKey(AccountKeys::acctCode).toString());
    setArapSheetButtonStatus();
}

void JournalListController::handleDoubleClickDebtorsCreditorsDataSource(platform::OutlineView* outlineView)
{
    if (!chosenAccount(outlineView))
        return;
    outlineViewSelectionDidChange(outlineView);
    acceptArapSheet();
}

void JournalListController::setArapSheetButtonStatus()
{
    if (btnArapSheetOK)
        btnArapSheetOK->setEnabled(!arapSheetAcctCode->text().isEmpty() && !arapSheetCurrency->currentText().isEmpty());
}

// The code must name a debtor or creditor account; the message comes up as an
// alert on the sheet, which stays.
void JournalListController::acceptArapSheet()
{
    const QString code = arapSheetAcctCode->text();
    const QString currency = arapSheetCurrency->currentText();
    QString problem;
    // The currency is checked first. With no currency, the account is not looked up.
    if (currency.isEmpty()) {
        problem = L("Please enter a valid Currency Code.");
    } else {
        std::optional<Array> rows;
        if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller())
            rows = modeller->lookup(QStringLiteral("SELECT `acctDebtorCreditor` FROM act_accounts WHERE `acctCode`=%1")
                                        .arg(RVDataModeller::quotedStringForObject(code, modeller->databaseType())));
        // No modeller, a failed query, an unknown code, or an account whose acctDebtorCreditor is
        // empty all give the same message.
        if (!rows || rows->isEmpty() ||
            rows->recordAt(0).objectForKey(AccountKeys::acctDebtorCreditor).toString().isEmpty())
            problem = L("Please select or enter a valid Debtor or Creditor Account Code.");
    }
    if (!problem.isEmpty()) {
        platform::Alert alert;
        alert.setInformativeText(problem);
        alert.beginSheetModalForWindow(arapFilterSheet, [](int) {});
        return;
    }
    // The sheet closes before the editor opens. The seed carries the chosen code and currency
    // together with the period's last month.
    platform::Sheet::end(arapFilterSheet, platform::Sheet::OK);
    openNewVoucher(Record{{vouJournalType, journalType_},
                          {vouYear, yearOf(periodTo_).toLongLong()},
                          {vouMonth, monthOf(periodTo_).toLongLong()},
                          {vouArapCode, code},
                          {vouCurrencyCode, currency}});
}

void JournalListController::closeArapSheet()
{
    platform::Sheet::end(arapFilterSheet);
}

// --- Period sheet ---------------------------------------------------------------------

void JournalListController::showFilterSheet()
{
    // The sheet opens on the period currently shown.
    periodSheet_.fill({periodFrom_, periodTo_}, QString());
    platform::Sheet::begin(filterSheetWindow, window());
}

// Only four-digit years are taken; the months come from their pop-ups.
bool JournalListController::sheetHasFourDigitYears() const
{
    if (periodSheet_.hasFourDigitYears())
        return true;
    platform::beep();
    return false;
}

void JournalListController::acceptFilterSheet()
{
    // Invalid years leave the sheet open and the period unchanged.
    if (!sheetHasFourDigitYears())
        return;
    const PeriodSheet::Period period = periodSheet_.period();
    // The new period takes effect only after the check, and the list is then read again for it.
    periodFrom_ = period.from;
    periodTo_ = period.to;
    platform::Sheet::end(filterSheetWindow, platform::Sheet::OK);
    loadRecords();
}

void JournalListController::closeFilterSheet()
{
    platform::Sheet::end(filterSheetWindow);
}

void JournalListController::savePeriodPreferencesToUserDefaults()
{
    // The period is saved as the default only when the years are valid; otherwise the call just
    // beeps.
    if (sheetHasFourDigitYears())
        periodSheet_.saveAsDefault();
}

// --- Printing and export ------------------------------------------------------------------

void JournalListController::printList()
{
    // The handler is kept on the controller, replacing any earlier one, and prints the table as
    // shown in landscape under the window title.
    printHandler_ = std::make_unique<PrintHandler>();
    printHandler_->initTableViewForWindow(window(), {title()}, tableView(), {}, std::nullopt, true, {},
                                          platform::PrintInfo::Landscape);
}

std::unique_ptr<ExportTableView> JournalListController::makeExportView() const
{
    return std::make_unique<ExportTableView>();
}

void JournalListController::exportList()
{
    // The export view is made before the panel opens, and any earlier panel is deleted and
    // replaced.
    exportView_ = makeExportView();
    delete savePanel_;
    savePanel_ = ExportTableView::exportPanel(this, exportParamView, title(), exportFormat->currentText());
    savePanel_->beginSheetModalForWindow(window(), [this](int returnCode) { savePanelDidEnd(returnCode); });
}

void JournalListController::selectExportFormat()
{
    // While the panel is open, its allowed file types follow the chosen export format.
    if (savePanel_)
        savePanel_->setAllowedFileTypes(ExportTableView::allowedFileTypesForFormat(exportFormat->currentText()));
}

void JournalListController::savePanelDidEnd(int returnCode)
{
    // A cancelled panel, or one without an export view, exports nothing.
    if (returnCode != platform::SavePanel::OK || !exportView_)
        return;
    exportView_->initWithTitles({title()}, window(), tableListView, exportFieldNames->isChecked(), {}, std::nullopt,
                                false, {});
    exportView_->doExport(*savePanel_, returnCode, ExportTableView::contextInfoForFormat(exportFormat->currentText()));
}

// --- Notifications -------------------------------------------------------------------------

bool JournalListController::isWithinPeriod(const QString& yearMonth) const
{
    // Plain text comparison, inclusive at both ends, which holds for six-digit year-month texts.
    return yearMonth >= periodFrom_ && yearMonth <= periodTo_;
}

// The month's rows take its status; an empty status (the month prepared after
// a closed one) changes no row. The New button is set again in any case.
void JournalListController::handleLogStatusChangedNotification(const platform::Notification& notification)
{
    const Record log = notification.object.value<Record>();
    // Year and month are zero-padded to four and two digits, so the text matches the form of
    // vouYearMonth.
    const QString month = QStringLiteral("%1%2")
                              .arg(log.objectForKey(QStringLiteral("logYear")).toInteger(), 4, 10, QLatin1Char('0'))
                              .arg(log.objectForKey(QStringLiteral("logMonth")).toInteger(), 2, 10, QLatin1Char('0'));
    // A month outside the period shown changes nothing here, and the button is not updated either.
    if (!isWithinPeriod(month))
        return;
    const QString status = log.objectForKey(QStringLiteral("logStatus")).toString();
    if (!status.isEmpty()) {
        forgetSearchTexts();
        // The search's rows are rows of the full list.
        for (const Value& row : recordsFromFile_) {
            Record record = row.record();
            if (record.objectForKey(vouYearMonth).toString() == month)
                record.setObject(status, vouStatus);
        }
        // The updated rows are sorted again with the current voucher still selected.
        const std::optional<QString> selected = markCurrentRecordInTable();
        sortRecords();
        tableListView->reloadData();
        selectCurrentRecordInTable(selected);
    }
    setButtonStatus();
}

void JournalListController::replaceOrAppend(const Record& header)
{
    // The saved header replaces the row with the same voucher key. In the full list, and in the
    // search's rows when a search is in force, a key that is not found is appended.
    const QString key = header.objectForKey(vouKey).toString();
    QList<Array> lists{recordsFromFile_};
    if (recordsFromSearch_)
        lists.append(*recordsFromSearch_);
    for (Array list : lists) {
        bool replaced = false;
        for (int row = 0; row < list.count(); ++row)
            if (list.recordAt(row).objectForKey(vouKey).toString() == key) {
                list.replace(row, header);
                replaced = true;
                break;
            }
        if (!replaced)
            list.append(header);
    }
}

void JournalListController::handleVoucherSavedNotification(const platform::Notification& notification)
{
    const std::optional<Record> header = acceptSavedVoucher(notification);
    if (!header)
        return;
    tableListView->reloadData();
    redisplayNoOfRowsText();
    // The saved voucher is selected and scrolled into view when it is among the rows shown.
    const int row = rowOfVoucherKey(header->objectForKey(vouKey).toString());
    if (row >= 0)
        selectRow(row);
}

// The payload is shared with every other observer: the row kept is a copy.
// A voucher saved into another journal or out of the period leaves the list.
std::optional<Record> JournalListController::acceptSavedVoucher(const platform::Notification& notification)
{
    const Record payload = notification.object.value<Record>();
    const Value saved = payload.objectForKey(VoucherNotifications::newObject);
    if (!saved.isRecord())
        return std::nullopt;
    Record header = saved.record().clone();
    // A voucher belongs when the list covers every journal or its journal matches, and its
    // year-month lies in the period.
    const bool belongs = (journalType_.isEmpty() || header.objectForKey(vouJournalType).toString() == journalType_) &&
                         isWithinPeriod(header.objectForKey(vouYearMonth).toString());
    if (!belongs) {
        // The delete handler is reused with the clone as object, so a voucher that moved out of
        // the list is removed by its key.
        handleVoucherDeletedNotification(platform::Notification{notification.name, QVariant::fromValue(header), {}});
        return std::nullopt;
    }
    // The clone gets the derived columns before it replaces or joins the rows, and the rows are
    // then sorted again.
    formatRecord(header);
    replaceOrAppend(header);
    sortRecords();
    return header;
}

void JournalListController::handleVoucherDeletedNotification(const platform::Notification& notification)
{
    const Record deleted = notification.object.value<Record>();
    const QString key = deleted.objectForKey(vouKey).toString();
    // At most one row per list is removed: the first with the deleted voucher's key.
    QList<Array> lists{recordsFromFile_};
    if (recordsFromSearch_)
        lists.append(*recordsFromSearch_);
    bool removed = false;
    for (Array list : lists)
        for (int row = 0; row < list.count(); ++row)
            if (list.recordAt(row).objectForKey(vouKey).toString() == key) {
                list.removeAt(row);
                removed = true;
                break;
            }
    // When no row matched, the table is not reloaded.
    if (!removed)
        return;
    tableListView->reloadData();
    redisplayNoOfRowsText();
}

std::optional<JournalListController::AccountChange>
JournalListController::accountChange(const platform::Notification& notification)
{
    const Record payload = notification.object.value<Record>();
    const Value oldAccount = payload.objectForKey(AccountNotifications::oldObject);
    const Value newAccount = payload.objectForKey(AccountNotifications::newObject);
    // Both the old and the new account must come as records; otherwise no change is applied.
    if (!oldAccount.isRecord() || !newAccount.isRecord())
        return std::nullopt;
    // Only the old code is kept as text. The new code keeps its stored value, so rows take it
    // unchanged.
    return AccountChange{oldAccount.record().objectForKey(AccountKeys::acctCode).toString(),
                         newAccount.record().objectForKey(AccountKeys::acctCode),
                         newAccount.record().objectForKey(AccountKeys::acctTitle).toString()};
}

// Rows on the old account code take the new one; only invoices and payments
// take the new title as their payee (a cash voucher's payee is its own).
void JournalListController::handleAccountSavedNotification(const platform::Notification& notification)
{
    const std::optional<AccountChange> change = accountChange(notification);
    if (!change)
        return;
    const QString& oldCode = change->oldCode;
    const Value& newCode = change->newCode;
    const Value newTitle = change->newTitle;
    forgetSearchTexts();
    // The search's rows are rows of the full list.
    for (const Value& row : recordsFromFile_) {
        Record record = row.record();
        // Rows are matched on the derived vouAcctCode column, which formatRecord fills with the
        // cash, debtor or creditor account.
        if (record.objectForKey(vouAcctCode).toString() != oldCode)
            continue;
        record.setObject(newCode, vouAcctCode);
        const QString type = record.objectForKey(vouJournalType).toString();
        if (type == QLatin1String("AP") || type == QLatin1String("AR") || type == paymentJournal)
            record.setObject(newTitle, vouPayorPayee);
    }
    tableListView->reloadData();
    // When the debtor/creditor sheet is showing the old code, its field takes the new code, so an
    // open sheet does not keep a renamed account.
    if (arapFilterSheet && platform::Sheet::attachedSheet(window()) == arapFilterSheet &&
        arapSheetAcctCode->text() == oldCode)
        arapSheetAcctCode->setText(newCode.toString());
}
