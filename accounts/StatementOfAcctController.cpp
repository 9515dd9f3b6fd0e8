#include "accounts/StatementOfAcctController.h"

#include "accounts/AccountOutline.h"
#include "accounts/BalancesEngine.h"
#include "accounts/DebtorsCreditorsDataSource.h"
#include "accounts/RecordRows.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DateValueFormatter.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "printing/AgeingBuckets.h"
#include "printing/SOAExportTableView.h"
#include "printing/SOAPrintHandler.h"
#include "vouchers/VoucherRecordController.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

using namespace platform;

namespace {

const QString recordType = StatementOfAccount::recordTypeKey;
const QStringList amountColumns{VoucherKeys::vouAmt, VoucherKeys::vouAmtTax, QStringLiteral("vouAmtNet"),
                                QStringLiteral("vouAmtNetDue")};

using RecordRows::textOf;

} // namespace

StatementOfAcctController::StatementOfAcctController(const QString& nibName)
    : WindowController(nibName), costCentre1_(BalancesEngine::allCostCentres()),
      currencyFormatter_(std::make_shared<RVDecimalNumberFormatter>())
{
    if (OpenBook* book = OpenBook::shared(); book && book->rootObject())
        currencyCode_ = textOf(*book->rootObject(), CompanyKeys::comLocalCurrency);
    const UserDefaults& defaults = UserDefaults::standard();
    setAsAtDateForYear(defaults.stringForKey(SettingKeys::toYear).toInt(),
                       defaults.stringForKey(SettingKeys::toMonth).toInt());
}

StatementOfAcctController::~StatementOfAcctController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void StatementOfAcctController::setStatement(const QString& acctCode, const QString& currencyCode,
                                             const QDate& asAtDate)
{
    acctCode_ = acctCode;
    currencyCode_ = currencyCode;
    asAtDate_ = asAtDate;
    costCentre1_ = BalancesEngine::allCostCentres();
}

void StatementOfAcctController::setAsAtDateForYear(int year, int month)
{
    if (year > 0 && month >= 1 && month <= 12)
        asAtDate_ = StatementOfAccount::asAtDateForYear(year, month);
    else
        asAtDate_ = OpenBook::today();
}

QString StatementOfAcctController::titleFor(const QString& acctCode, const QString& currencyCode,
                                            const QDate& asAtDate)
{
    return format(L("Statement of Accounts as at %@ (for %@ in %@)"),
                  {OpenBook::localeDateFormatter().stringFromDate(QDateTime(asAtDate, QTime(0, 0))), acctCode,
                   currencyCode});
}

QString StatementOfAcctController::windowTitle() const
{
    return titleFor(acctCode_, currencyCode_, asAtDate_);
}

void StatementOfAcctController::awakeReportParts()
{
    progress = outlet<QProgressBar>(QStringLiteral("progress"));
    noOfRowsText = outlet<QLabel>(QStringLiteral("noOfRowsText"));
    agCurrent = outlet<QLabel>(QStringLiteral("agCurrent"));
    agExceed30 = outlet<QLabel>(QStringLiteral("agExceed30"));
    agExceed60 = outlet<QLabel>(QStringLiteral("agExceed60"));
    agExceed90 = outlet<QLabel>(QStringLiteral("agExceed90"));
    agExceed120 = outlet<QLabel>(QStringLiteral("agExceed120"));
    agExceed180 = outlet<QLabel>(QStringLiteral("agExceed180"));
    agExceed360 = outlet<QLabel>(QStringLiteral("agExceed360"));
    agTotalDue = outlet<QLabel>(QStringLiteral("agTotalDue"));
    exportParamView = outlet<QWidget>(QStringLiteral("exportParamView"));
    exportFormat = outlet<QComboBox>(QStringLiteral("exportFormat"));
    exportFieldNames = outlet<QCheckBox>(QStringLiteral("exportFieldNames"));
    exportTotals = outlet<QCheckBox>(QStringLiteral("exportTotals"));
    acctFilterSheet = outlet<QWidget>(QStringLiteral("acctFilterSheet"));
    acctSheetCurrency = outlet<QComboBox>(QStringLiteral("acctSheetCurrency"));
    acctSheetAsAtDate = outlet<QDateEdit>(QStringLiteral("acctSheetAsAtDate"));
    acctSheetMessage = outlet<QLabel>(QStringLiteral("acctSheetMessage"));
    btnAcctSheetOK = outlet<QAbstractButton>(QStringLiteral("btnAcctSheetOK"));
    progress->hide();
    connect(acctSheetCurrency, &QComboBox::currentIndexChanged, this, [this] { setAcctSheetButtonStatus(); });

    NotificationCenter& center = NotificationCenter::defaultCenter();
    const auto observe = [this, &center](const QString& name, void (StatementOfAcctController::*handler)(const Notification&)) {
        center.addObserver(this, name, [this, handler](const Notification& notification) { (this->*handler)(notification); });
    };
    observe(VoucherNotifications::voucherSaved, &StatementOfAcctController::handleVoucherSavedNotification);
    observe(VoucherNotifications::voucherDeleted, &StatementOfAcctController::handleVoucherDeletedNotification);
    observe(VoucherNotifications::paymentLinkSaved, &StatementOfAcctController::handlePaymentLinkNotification);
    observe(VoucherNotifications::paymentLinkDeleted, &StatementOfAcctController::handlePaymentLinkNotification);
    observe(AccountNotifications::accountSaved, &StatementOfAcctController::handleAccountSavedNotification);
    observe(AccountNotifications::accountAddressSaved, &StatementOfAcctController::handleAccountAddressSavedNotification);
    observe(AccountNotifications::accountDeletedCloseAccountWindow,
            &StatementOfAcctController::handleAccountDeletedNotification);
    window()->installEventFilter(this);
}

void StatementOfAcctController::awakeFromNib()
{
    awakeReportParts();
    tableListView = outlet<OutlineView>(QStringLiteral("tableListView"));
    acctAddress = outlet<QLabel>(QStringLiteral("acctAddress"));
    ttlAmt = outlet<QLabel>(QStringLiteral("ttlAmt"));
    ttlAmtTax = outlet<QLabel>(QStringLiteral("ttlAmtTax"));
    ttlAmtNet = outlet<QLabel>(QStringLiteral("ttlAmtNet"));
    ttlAmtNetDue = outlet<QLabel>(QStringLiteral("ttlAmtNetDue"));
    btnExpandAll = outlet<QAbstractButton>(QStringLiteral("btnExpandAll"));
    exportAddress = outlet<QCheckBox>(QStringLiteral("exportAddress"));
    acctSheetAcctCode = outlet<QLineEdit>(QStringLiteral("acctSheetAcctCode"));
    QWidget* pickerHome = outlet<QWidget>(QStringLiteral("acctSheetPicker"));

    // The address block is account data: plain text, a line per piece.
    acctAddress->setTextFormat(Qt::PlainText);
    const auto amounts = std::make_shared<NumberValueFormatter>(currencyFormatter_);
    for (const QString& column : amountColumns)
        tableListView->setFormatter(column, amounts);
    auto dates = std::make_shared<DateFormatter>(OpenBook::localeDateFormatter());
    tableListView->setFormatter(VoucherKeys::vouTransDate, std::make_shared<DateValueFormatter>(dates));
    tableListView->setDataSource(this);
    tableListView->setDelegate(this);
    tableListView->setDoubleAction([this] { handleDoubleClick(); });

    if (pickerHome) {
        picker_ = new DebtorsCreditorsDataSource(this, this);
        QWidget* pane = picker_->viewIn(pickerHome);
        pickerHome->layout()->addWidget(pane);
        pane->show();
        acctSheetOutlineView = picker_->acctOutlineView;
        if (acctSheetOutlineView)
            acctSheetOutlineView->setDelegate(this);
    }
    connect(acctSheetAcctCode, &QLineEdit::textChanged, this, [this] { setAcctSheetButtonStatus(); });
    setTitle(windowTitle());
    redisplayAll();
}

void StatementOfAcctController::windowWillClose()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// The sheet opens after the event that first showed or activated the window
// (offscreen a window may never become active).
bool StatementOfAcctController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && acctSheetIsFirstLoaded_
        && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        acctSheetIsFirstLoaded_ = false;
        QTimer::singleShot(0, this, [this] { showAcctSheet(); });
    }
    return WindowController::eventFilter(watched, event);
}

// --- Account sheet ---------------------------------------------------------------------

bool StatementOfAcctController::isSheetUp() const
{
    return acctFilterSheet && Sheet::attachedSheet(const_cast<StatementOfAcctController*>(this)->window()) == acctFilterSheet;
}

QString StatementOfAcctController::currenciesStatement() const
{
    return QStringLiteral("SELECT DISTINCT(`vouCurrencyCode`) AS `vouCurrencyCode` FROM `act_vouchers` "
                          "WHERE `vouJournalType` in ('AR','AP')");
}

void StatementOfAcctController::fillCurrencies(const QString& selected)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    const std::optional<Array> rows = modeller ? modeller->lookup(currenciesStatement(), &error) : std::nullopt;
    if (!rows) {
        showFailure(modeller ? error : L("There is no connection to the book."));
        return;
    }
    QStringList codes;
    for (const Value& row : *rows)
        codes << textOf(row.record(), VoucherKeys::vouCurrencyCode);
    codes.sort();
    acctSheetCurrency->clear();
    acctSheetCurrency->addItem(QString());
    acctSheetCurrency->addItems(codes);
    acctSheetCurrency->setCurrentIndex(qMax(0, acctSheetCurrency->findText(selected)));
}

void StatementOfAcctController::noteSheetCurrency(const Record& voucher)
{
    const QString currency = textOf(voucher, VoucherKeys::vouCurrencyCode);
    if (!isSheetUp() || acctSheetCurrency->findText(currency) >= 0)
        return;
    const QString selected = acctSheetCurrency->currentText();
    acctSheetCurrency->addItem(currency);
    acctSheetCurrency->setCurrentIndex(acctSheetCurrency->findText(selected));
}

void StatementOfAcctController::showAcctSheet()
{
    fillCurrencies(currencyCode_);
    acctSheetAsAtDate->setDate(asAtDate_);
    acctSheetMessage->clear();
    setAcctSheetButtonStatus();
    Sheet::begin(acctFilterSheet, window());
}

void StatementOfAcctController::setAcctSheetButtonStatus()
{
    btnAcctSheetOK->setEnabled(!acctSheetAcctCode->text().isEmpty() && !acctSheetCurrency->currentText().isEmpty());
}

void StatementOfAcctController::closeAcctSheet()
{
    Sheet::end(acctFilterSheet, Sheet::Cancel);
}

// Each refusal is an alert on the sheet, which stays open.
void StatementOfAcctController::acceptAcctSheet()
{
    const auto refuse = [this](const char* message) {
        Alert alert;
        alert.setInformativeText(L(message));
        alert.beginSheetModalForWindow(acctFilterSheet, [](int) {});
    };
    const char* const invalidAccount = "Please select or enter a valid Debtor or Creditor Account Code.";
    const QString code = acctSheetAcctCode->text();
    if (code.isEmpty())
        return refuse(invalidAccount);
    if (acctSheetCurrency->currentText().isEmpty())
        return refuse("Please select a valid Currency Code.");
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    const std::optional<Array> rows =
        modeller ? modeller->lookup(QStringLiteral("SELECT `acctTitle`, `acctDebtorCreditor` FROM `act_accounts` "
                                                   "WHERE `acctCode`=%1")
                                        .arg(RVDataModeller::quotedStringForObject(code, modeller->databaseType())),
                                    &error)
                 : std::nullopt;
    if (!rows) {
        showFailure(modeller ? error : L("There is no connection to the book."));
        return;
    }
    if (rows->isEmpty() || textOf(rows->recordAt(0), AccountKeys::acctDebtorCreditor).isEmpty())
        return refuse(invalidAccount);
    acceptStatement(code);
}

void StatementOfAcctController::acceptStatement(const QString& code)
{
    setStatement(code, acctSheetCurrency->currentText(), acctSheetAsAtDate->date());
    Sheet::end(acctFilterSheet, Sheet::OK);
    loadRecords();
}

void StatementOfAcctController::outlineViewSelectionDidChange(OutlineView* outlineView)
{
    if (outlineView != acctSheetOutlineView || !outlineView)
        return;
    if (const std::optional<Record> account = chosenAccount(outlineView)) {
        acctSheetAcctCode->setText(textOf(*account, AccountKeys::acctCode));
        setAcctSheetButtonStatus();
    }
}

void StatementOfAcctController::handleDoubleClickDebtorsCreditorsDataSource(OutlineView* outlineView)
{
    const std::optional<Record> account = chosenAccount(outlineView);
    if (!account)
        return;
    acctSheetAcctCode->setText(textOf(*account, AccountKeys::acctCode));
    if (acctSheetCurrency->currentText().isEmpty())
        return;
    acceptStatement(acctSheetAcctCode->text());
}

// --- Statement --------------------------------------------------------------------------

QString StatementOfAcctController::readFailureText() const
{
    return L("The statement could not be read.");
}

void StatementOfAcctController::showFailure(const QString& error)
{
    Alert alert;
    alert.setMessageText(readFailureText());
    alert.setInformativeText(error);
    alert.beginSheetModalForWindow(window(), [](int) {});
}

std::optional<Array> StatementOfAcctController::readOpenItems(const QString& voucherKey)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        showFailure(L("There is no connection to the book."));
        return std::nullopt;
    }
    StatementOfAccount::Query query;
    query.accounts = QStringList{acctCode_};
    query.currency = currencyCode_;
    query.costCentre = costCentre1_;
    query.asAt = asAtDate_;
    query.voucherKey = voucherKey;
    QString error;
    std::optional<Array> items = StatementOfAccount::getOutsdVouchersForAcct(*modeller, query, &error);
    if (!items)
        showFailure(error);
    return items;
}

void StatementOfAcctController::showAddress()
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    const std::optional<QString> block =
        modeller ? StatementOfAccount::getFormattedAddressForAcct(*modeller, acctCode_, &error) : std::nullopt;
    if (!block) {
        showFailure(modeller ? error : L("There is no connection to the book."));
        return;
    }
    addressBlock_ = *block;
    // Qt breaks lines at line feeds only; the block keeps carriage returns.
    QString shown = *block;
    acctAddress->setText(shown.replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed());
}

bool StatementOfAcctController::loadRecords()
{
    progress->setRange(0, 0);
    progress->show();
    setTitle(windowTitle());
    currencyFormatter_->setFormatForCurrencyCode(currencyCode_);
    showAddress();
    const std::optional<Array> items = readOpenItems();
    if (items)
        records_ = *items;
    tableListView->reloadData();
    redisplayAll();
    progress->hide();
    return items.has_value();
}

void StatementOfAcctController::redisplayAll()
{
    redisplayNoOfRowsText();
    redisplayTotals();
    setAgingViewData({StatementOfAccount::generateAgingTotals(records_, asAtDate_)});
}

void StatementOfAcctController::redisplayTotals()
{
    QList<QLabel*> fields{ttlAmt, ttlAmtTax, ttlAmtNet, ttlAmtNetDue};
    for (int column = 0; column < amountColumns.size(); ++column) {
        Decimal sum;
        for (const Value& item : records_)
            sum += StatementOfAccount::amount(item.record().objectForKey(amountColumns.at(column)));
        fields.at(column)->setText(currencyFormatter_->stringFromNumber(sum));
    }
}

QList<QLabel*> StatementOfAcctController::agingFields() const
{
    return {agCurrent, agExceed30, agExceed60, agExceed90, agExceed120, agExceed180, agExceed360, agTotalDue};
}

void StatementOfAcctController::setAgingViewData(const QList<Record>& agingTotals)
{
    const QList<QLabel*> fields = agingFields();
    for (int index = 0; index < fields.size(); ++index) {
        Decimal sum;
        for (const Record& totals : agingTotals)
            sum += StatementOfAccount::amount(totals.objectForKey(StatementOfAccount::agingKeys().at(index)));
        fields.at(index)->setText(currencyFormatter_->stringFromNumber(sum));
    }
}

ColumnTexts StatementOfAcctController::agingFieldTexts() const
{
    ColumnTexts texts;
    const QList<QLabel*> fields = agingFields();
    for (int index = 0; index < fields.size(); ++index)
        texts.insert(StatementOfAccount::agingKeys().at(index), fields.at(index)->text());
    return texts;
}

void StatementOfAcctController::redisplayNoOfRowsText()
{
    noOfRowsText->setText(format(L("%d rows displayed"), {tableListView->numberOfRows()}));
}

// --- Outline --------------------------------------------------------------------------

int StatementOfAcctController::numberOfChildrenOfItem(OutlineView*, const std::optional<Record>& item)
{
    return int(RecordRows::childrenOf(item, records_, StatementOfAccount::paymentDetailsKey).count());
}

Record StatementOfAcctController::child(OutlineView*, int index, const std::optional<Record>& item)
{
    return RecordRows::recordAt(RecordRows::childrenOf(item, records_, StatementOfAccount::paymentDetailsKey), index);
}

bool StatementOfAcctController::isItemExpandable(OutlineView*, const Record& item)
{
    return textOf(item, recordType) == StatementOfAccount::invoiceRecordType;
}

Value StatementOfAcctController::objectValueForTableColumn(OutlineView*, const QString& identifier, const Record& item)
{
    return item.objectForKey(identifier);
}

void StatementOfAcctController::sortDescriptorsDidChange(OutlineView* outlineView, const QList<SortDescriptor>&)
{
    const std::optional<Record> selected = chosenAccount(outlineView);
    SortDescriptor::sortArray(records_, outlineView->sortDescriptors());
    outlineView->reloadData();
    if (selected) {
        const int row = outlineView->rowForItem(*selected);
        if (row >= 0) {
            outlineView->selectRowIndexes({row}, false);
            outlineView->scrollRowToVisible(row);
        }
    }
}

void StatementOfAcctController::outlineViewItemDidExpand(OutlineView* outlineView, const Record&)
{
    if (outlineView == tableListView)
        redisplayNoOfRowsText();
}

void StatementOfAcctController::outlineViewItemDidCollapse(OutlineView* outlineView, const Record&)
{
    if (outlineView == tableListView)
        redisplayNoOfRowsText();
}

void StatementOfAcctController::expandOrCollapseAllLevels()
{
    progress->setRange(0, 0);
    progress->show();
    RecordRows::expandOrCollapseAll(tableListView, records_, btnExpandAll->isChecked());
    progress->hide();
    redisplayNoOfRowsText();
}

// Items and payment rows open their voucher; due and separator rows have no key.
void StatementOfAcctController::handleDoubleClick()
{
    const std::optional<Record> row = chosenAccount(tableListView);
    if (row && !textOf(*row, VoucherKeys::vouKey).isEmpty())
        VoucherRecordController::showVoucherRecordWindow(*row);
}

void StatementOfAcctController::printList()
{
    printHandler_ = std::make_unique<SOAPrintHandler>();
    printHandler_->initOutlineViewForWindow(window(), {title()}, tableListView, addressBlock_, ColumnTexts(),
                                            agingFieldTexts(), true, ageingLabels(), PrintInfo::Landscape);
}

void StatementOfAcctController::exportList()
{
    exportView_ = std::make_unique<SOAExportTableView>();
    delete savePanel_;
    savePanel_ = ExportTableView::exportPanel(this, exportParamView, title(), exportFormat->currentText());
    savePanel_->beginSheetModalForWindow(window(), [this](int returnCode) {
        if (returnCode != SavePanel::OK)
            return;
        const bool totals = exportTotals->isChecked();
        exportView_->initWithTitles({title()}, window(), tableListView, exportFieldNames->isChecked(),
                                    exportAddress->isChecked() ? addressBlock_ : QString(), ColumnTexts(),
                                    totals ? std::optional<ColumnTexts>(agingFieldTexts()) : std::nullopt, true,
                                    totals ? ageingLabels() : ColumnTexts());
        exportView_->doExport(*savePanel_, returnCode, ExportTableView::contextInfoForFormat(exportFormat->currentText()));
    });
}

void StatementOfAcctController::selectExportFormat()
{
    if (savePanel_)
        savePanel_->setAllowedFileTypes(ExportTableView::allowedFileTypesForFormat(exportFormat->currentText()));
}

// --- Notifications ------------------------------------------------------------------------

bool StatementOfAcctController::concernsStatement(const Record& voucher) const
{
    const bool namesAccount = textOf(voucher, VoucherKeys::vouArapCode) == acctCode_ ||
                              textOf(voucher, VoucherKeys::vouCheckAcctIn) == acctCode_ ||
                              textOf(voucher, VoucherKeys::vouCheckAcctOut) == acctCode_;
    return !acctCode_.isEmpty() && namesAccount && textOf(voucher, VoucherKeys::vouCurrencyCode) == currencyCode_
           && (costCentre1_ == BalancesEngine::allCostCentres()
               || textOf(voucher, VoucherKeys::vouCostCentre1) == costCentre1_)
           && StatementOfAccount::localDay(voucher.objectForKey(VoucherKeys::vouTransDate)) <= asAtDate_;
}

void StatementOfAcctController::sortRecords()
{
    const QList<SortDescriptor> descriptors = tableListView->sortDescriptors();
    SortDescriptor::sortArray(records_, descriptors.isEmpty()
                                            ? QList<SortDescriptor>{{VoucherKeys::vouTransDate, true},
                                                                    {VoucherKeys::vouKey, true}}
                                            : descriptors);
}

// The payload is a record holding the voucher before the save (absent for a
// new one) and as written, as the voucher store sends it.
void StatementOfAcctController::handleVoucherSavedNotification(const Notification& notification)
{
    const Record payload = notification.object.value<Record>();
    for (const QString& key : {VoucherNotifications::oldObject, VoucherNotifications::newObject}) {
        const Value voucher = payload.objectForKey(key);
        if (voucher.isRecord())
            handleUpdateVoucherSaved(voucher.record());
    }
}

// The one item of the voucher is read again: replaced, added or removed. A
// read that fails changes nothing.
void StatementOfAcctController::handleUpdateVoucherSaved(const Record& voucher)
{
    noteSheetCurrency(voucher);
    if (!concernsStatement(voucher))
        return;
    const QString key = textOf(voucher, VoucherKeys::vouKey);
    const std::optional<Array> items = readOpenItems(key);
    if (!items)
        return;
    const int index = RecordRows::indexOfRow(records_, VoucherKeys::vouKey, key);
    if (!items->isEmpty()) {
        if (index >= 0)
            records_.replace(index, items->at(0));
        else
            records_.append(items->at(0));
    } else if (index >= 0) {
        records_.removeAt(index);
    }
    sortRecords();
    tableListView->reloadData();
    redisplayAll();
}

void StatementOfAcctController::handleVoucherDeletedNotification(const Notification& notification)
{
    const std::optional<Record> voucher = AccountOutline::payloadRecord(notification, QString());
    if (!voucher)
        return;
    if (isSheetUp())
        fillCurrencies(acctSheetCurrency->currentText());
    if (!concernsStatement(*voucher))
        return;
    const int index = RecordRows::indexOfRow(records_, VoucherKeys::vouKey, textOf(*voucher, VoucherKeys::vouKey));
    if (index >= 0) {
        records_.removeAt(index);
        tableListView->reloadData();
    }
    redisplayAll();
}

// The invoice of the link is announced again as saved, for every window
// that lists it.
void StatementOfAcctController::handlePaymentLinkNotification(const Notification& notification)
{
    const std::optional<Record> link = AccountOutline::payloadRecord(notification, QString());
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!link || !modeller)
        return;
    QString error;
    const std::optional<Array> invoices =
        modeller->lookup(QStringLiteral("SELECT * FROM `act_vouchers` WHERE `vouKey`=%1")
                             .arg(RVDataModeller::quotedStringForObject(
                                 textOf(*link, VoucherKeys::vouInvoiceKey), modeller->databaseType())),
                         &error);
    if (!invoices) {
        showFailure(error);
        return;
    }
    if (invoices->isEmpty())
        return;
    NotificationCenter::defaultCenter().post(VoucherNotifications::voucherSaved,
                                             QVariant::fromValue(Record{{VoucherNotifications::newObject, invoices->recordAt(0)}}));
}

void StatementOfAcctController::handleAccountSavedNotification(const Notification& notification)
{
    const auto old = AccountOutline::payloadRecord(notification, AccountNotifications::oldObject);
    const auto saved = AccountOutline::payloadRecord(notification, AccountNotifications::newObject);
    if (!old || !saved || textOf(*old, AccountKeys::acctCode) != acctCode_)
        return;
    acctCode_ = textOf(*saved, AccountKeys::acctCode);
    showAddress();
    setTitle(windowTitle());
}

void StatementOfAcctController::handleAccountAddressSavedNotification(const Notification& notification)
{
    const std::optional<Record> address = AccountOutline::payloadRecord(notification, QString());
    if (address && !acctCode_.isEmpty() && textOf(*address, AccountKeys::acctCode) == acctCode_)
        showAddress();
}

void StatementOfAcctController::handleAccountDeletedNotification(const Notification& notification)
{
    const std::optional<Record> account = AccountOutline::payloadRecord(notification, QString());
    if (account && !acctCode_.isEmpty() && textOf(*account, AccountKeys::acctCode) == acctCode_)
        close();
}
