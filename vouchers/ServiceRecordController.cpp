#include "vouchers/ServiceRecordController.h"

#include "accounts/DebtorsCreditorsDataSource.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CompanyKeys.h"
#include "book/CostCentreKeys.h"
#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AmountEditor.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ListSearchKeys.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "printing/PrintViewController.h"
#include "vouchers/InvoiceJournal.h"
#include "vouchers/InvoicePosting.h"
#include "vouchers/PaymentHistoryController.h"
#include "vouchers/UtilityJobs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace VoucherKeys;
using namespace InvoicePosting;

namespace {

const QString serviceNumbering = QStringLiteral("J");
platform::NotificationCenter& center()
{
    return platform::NotificationCenter::defaultCenter();
}
} // namespace

// --- Lines ----------------------------------------------------------------------------

Record ServiceDetailsController::createObject() const
{
    Record line = VoucherDetailsController::createObject();
    line.setObject(Decimal(), vouAmount);
    return line;
}

std::optional<Array> ServiceDetailsController::getVoucherDetailsForTransaction(const Record& voucher,
                                                                               QString* error)
{
    const std::optional<Array> stored = VoucherDetailsController::getVoucherDetailsForTransaction(voucher, error);
    if (!stored)
        return std::nullopt;
    const auto* editor = static_cast<const ServiceRecordController*>(editor_);
    return editingLines(voucher, *stored, editor ? editor->fractionDigits() : 2);
}

// --- Class operations -------------------------------------------------------------------

ServiceRecordController::ServiceRecordController(const QString& windowNibName, QObject* parent)
    : VoucherRecordController(windowNibName, parent)
{
}

// The history sheet goes first: its window is a child of this one while it
// is up.
ServiceRecordController::~ServiceRecordController()
{
    delete paymentHistory_;
}

Record ServiceRecordController::createObjectWithDict(const Record& seed)
{
    Record voucher = VoucherRecordController::createObjectWithDict(seed);
    voucher.setObject(serviceNumbering, vouType);
    for (const QString& key : {vouInvoiceType, vouArapCode, vouPayorPayee})
        voucher.setObject(seed.text(key), key);
    voucher.setObject(QString(), vouInvoiceNo);
    voucher.setObject(QString(), vouYourRefNo);
    voucher.setObject(Decimal(), vouAmt);
    voucher.setObject(Decimal(), vouAmtTax);
    voucher.setObject(Decimal(), vouAmount);
    return voucher;
}

QString ServiceRecordController::amountMismatchMessage()
{
    return L("Voucher Amount is not equal to total details amount.");
}

// --- Delete ----------------------------------------------------------------------------

int ServiceRecordController::validateDelete()
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        return 0;
    QString error;
    // A guard that cannot be read here is read again inside the delete.
    return InvoiceJournal::paymentGuard(rootObject(), *modeller, &error).value_or(0);
}

void ServiceRecordController::performDeleteVoucher()
{
    const int code = validateDelete();
    if (code > 0) {
        showMessage(InvoiceJournal::deleteRefusalMessage(code), true);
        return;
    }
    VoucherRecordController::performDeleteVoucher();
}

// --- Posting ----------------------------------------------------------------------------

std::shared_ptr<VoucherStore::Journal> ServiceRecordController::journal() const
{
    return std::make_shared<InvoiceJournal>(fractionDigits());
}

int ServiceRecordController::fractionDigits() const
{
    return vouCurrencyFormatter() ? vouCurrencyFormatter()->maximumFractionDigits() : 2;
}

// --- Opening ----------------------------------------------------------------------------

VoucherDetailsController* ServiceRecordController::makeVoucherDetailsController()
{
    return new ServiceDetailsController(this, this);
}

void ServiceRecordController::awakeFromNib()
{
    resolveInvoiceOutlets();
    VoucherRecordController::awakeFromNib();
    center().addObserver(this, VoucherNotifications::voucherDeleted,
                         [this](const platform::Notification& n) { handleVoucherDeletedNotification(n); });
    if (isHistoryItem() && btnAddDetail_)
        btnAddDetail_->setEnabled(false);
    if (invoiceFields_.vouArapCode)
        connect(invoiceFields_.vouArapCode, &QLineEdit::textEdited, this, [this] { displayDebtorsCreditorsList(); });
}

void ServiceRecordController::resolveInvoiceOutlets()
{
    if (invoiceOutletsResolved_)
        return;
    invoiceOutletsResolved_ = true;
    const auto field = [this](const char* name) { return editorOutlet<QLineEdit>(QString::fromLatin1(name)); };
    const auto amount = [this](const char* name) {
        return editorOutlet<platform::AmountEditor>(QString::fromLatin1(name));
    };
    invoiceFields_.resolve([this]<typename T>(const QString& name) { return editorOutlet<T>(name); });
    ttlAmount_ = amount("ttlAmount");
    txtInvoiceSeparator_ = editorOutlet<QLabel>(QStringLiteral("txtInvoiceSeparator"));
    vouCostCentre1_ = editorOutlet<QComboBox>(QStringLiteral("vouCostCentre1"));
    btnNewPayment_ = editorOutlet<QPushButton>(QStringLiteral("btnNewPayment"));
    txtPaymentHistory_ = editorOutlet<QPushButton>(QStringLiteral("txtPaymentHistory"));
    btnShowInvoice_ = editorOutlet<QPushButton>(QStringLiteral("btnShowInvoice"));
    paymentPeriodSheet_ = editorOutlet<QWidget>(QStringLiteral("paymentPeriodSheet"));
    paymentSheetYear_ = field("paymentSheetYear");
    paymentSheetMonth_ = editorOutlet<QComboBox>(QStringLiteral("paymentSheetMonth"));
    paymentSheetMessage_ = editorOutlet<QLabel>(QStringLiteral("paymentSheetMessage"));
}

void ServiceRecordController::initCurrencyFormatters()
{
    VoucherRecordController::initCurrencyFormatters();
    invoiceFields_.setFormatter(vouCurrencyFormatter());
    if (ttlAmount_)
        ttlAmount_->setFormatter(vouCurrencyFormatter());
}

void ServiceRecordController::windowWillClose()
{
    closePopover();
    VoucherRecordController::windowWillClose();
}

bool ServiceRecordController::isHistoryItem() const
{
    return rootObject().text(vouInvoiceType) == historyItem;
}

QString ServiceRecordController::journalType() const
{
    return rootObject().text(vouJournalType);
}

// --- Showing and reading back ---------------------------------------------------------------

// The amounts show positive in both journals: an "AP" header holds them
// negated.
void ServiceRecordController::updateRootObjectView()
{
    resolveInvoiceOutlets();
    VoucherRecordController::updateRootObjectView();
    const Record voucher = rootObject();
    invoiceFields_.show(voucher);
    if (vouCostCentre1_) {
        // The voucher's own centre stays selectable even when the book no
        // longer has it, so that reading the window back never changes it.
        const QString centre = voucher.text(vouCostCentre1);
        QStringList centres = voucherDetailsController() ? voucherDetailsController()->costCentreArray() : QStringList();
        if (!centres.contains(centre))
            centres.prepend(centre);
        vouCostCentre1_->clear();
        vouCostCentre1_->addItems(centres);
        vouCostCentre1_->setCurrentText(centre);
    }
    const QString journal = journalType();
    if (journal != payableJournal && journal != receivableJournal)
        return;
    const bool isPayable = journal == payableJournal;
    if (txtPaymentHistory_)
        txtPaymentHistory_->setText(isPayable ? L("Show Payments History") : L("Show Receipts History"));
    if (btnNewPayment_)
        btnNewPayment_->setText(isPayable ? L("New Payment") : L("New Receipt"));
    if (txtInvoiceSeparator_)
        txtInvoiceSeparator_->setText(isPayable ? QString() : QStringLiteral("|"));
    if (btnShowInvoice_) {
        btnShowInvoice_->setVisible(!isPayable);
        btnShowInvoice_->setEnabled(!isPayable);
    }
}

void ServiceRecordController::unloadViewDataToObject(Record& voucher)
{
    VoucherRecordController::unloadViewDataToObject(voucher);
    invoiceFields_.unloadTo(voucher);
    if (vouCostCentre1_)
        voucher.setObject(vouCostCentre1_->currentText(), vouCostCentre1);
}

// --- Changes, totals and enabling -------------------------------------------------------------

Decimal ServiceRecordController::linesTotal() const
{
    Decimal total;
    for (const Value& line : voucherDetailsController()->voucherDetails()) {
        const Decimal amount = line.record().objectForKey(vouAmount).toDecimal();
        if (!amount.isNaN())
            total += amount;
    }
    return total;
}

// Compared as Decimals, not as the texts shown: a format with fewer digits
// than the lines carry would show a mismatch as equal.
bool ServiceRecordController::amountMatchesLines()
{
    if (isHistoryItem())
        return true;
    if (invoiceFields_.shownAmount().compare(linesTotal()) != 0)
        return false;
    return postingLines(voucherFromWindow(), voucherDetailsController()->voucherDetails(), fractionDigits())
        .has_value();
}

// 1. The amount typed: the tax at the company's percentage (none when the
//    company has no percentage). A tax typed afterwards stays.
// 2. The total shown is amount plus tax.
// 3. The base redraws the totals and settles Save.
void ServiceRecordController::fieldDidChange(QObject* sender)
{
    if (sender && sender == invoiceFields_.vouAmt.data()) {
        const OpenBook* book = OpenBook::shared();
        const std::optional<Record> company = book ? book->rootObject() : std::nullopt;
        const Decimal percent =
            company ? company->objectForKey(CompanyKeys::comTaxPercent).toDecimal() : Decimal();
        invoiceFields_.setTaxForAmount(percent);
    }
    invoiceFields_.redrawAmounts();
    VoucherRecordController::fieldDidChange(sender);
}

void ServiceRecordController::redisplayTotals()
{
    if (ttlAmount_)
        ttlAmount_->setAmount(linesTotal());
}

// 1. S: the flag and an open month.
// 2. Unless a history item: the lines make the amount.
// 3. Nothing else objects (saveObjection).
// 4. Save follows S; Delete, Print and the payment entries the opposite.
void ServiceRecordController::enableSaveButton(bool flag)
{
    const bool save =
        flag && !periodIsClosed() && (isHistoryItem() || amountMatchesLines()) && saveObjection().isEmpty();
    if (btnSave_)
        btnSave_->setEnabled(save);
    enableDeleteButton(!save);
    enablePaymentButton(!save);
    enablePrintButton(!save);
    if (save)
        recordDidChange_ = true;
}

// A new payment is offered for a stored invoice without unsaved changes,
// once the payment journal has its editor. The history of a stored invoice
// is always there to see: it shows what the book holds.
void ServiceRecordController::enablePaymentButton(bool flag)
{
    const bool stored = !rootObject().text(vouRefNo).isEmpty();
    if (btnNewPayment_)
        btnNewPayment_->setEnabled(flag && stored && editorForJournalType(paymentJournal).has_value());
    if (txtPaymentHistory_)
        txtPaymentHistory_->setEnabled(stored);
}

void ServiceRecordController::enablePrintButton(bool flag)
{
    const bool stored = !rootObject().text(vouRefNo).isEmpty();
    if (btnPrint_)
        btnPrint_->setEnabled(flag && stored);
    if (btnShowInvoice_)
        btnShowInvoice_->setEnabled(flag && stored && journalType() == receivableJournal);
}

// --- Validation ------------------------------------------------------------------------------------

int ServiceRecordController::validateVoucher()
{
    const int base = VoucherRecordController::validateVoucher();
    if (base != Valid)
        return base;
    const auto fail = [this](const QString& message) {
        showMessage(message, true);
        return 1;
    };
    if (!amountMatchesLines())
        return fail(amountMismatchMessage());
    const QString side = journalType() == payableJournal ? L("Payable") : L("Receivable");
    const QString code = invoiceFields_.vouArapCode ? invoiceFields_.vouArapCode->text() : QString();
    if (code.isEmpty())
        return fail(platform::format(L("Please enter a %@ Account Code."), {side}));
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    const std::optional<Array> rows =
        modeller ? modeller->lookup(
                       QStringLiteral("SELECT `acctDebtorCreditor` FROM act_accounts WHERE `acctCode` = %1")
                           .arg(modeller->quoted(code)))
                 : std::nullopt;
    if (!rows || rows->isEmpty() || rows->recordAt(0).text(AccountKeys::acctDebtorCreditor).isEmpty())
        return fail(platform::format(L("Please enter a valid %@ Account Code."), {side}));
    return Valid;
}

// A count of the later payments that cannot be read objects too: the write
// could not tell either.
QString ServiceRecordController::saveObjection()
{
    if (!isHistoryItem()) {
        const QString lines = VoucherRecordController::saveObjection();
        if (!lines.isEmpty())
            return lines;
    }
    const QString seriesKey = repeatRules().text(oldVouRepeatKey);
    if (seriesKey.isEmpty())
        return QString();
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        return OpenBook::unreachableText();
    QString error;
    const std::optional<qint64> later =
        InvoiceJournal::laterPaymentCount(seriesKey, rootObject(), *modeller, &error);
    if (!later)
        return error;
    return *later > 0 ? InvoiceJournal::deleteRefusalMessage(InvoiceJournal::LaterMembersHavePayments)
                      : QString();
}

QString ServiceRecordController::validatePrint()
{
    return amountMatchesLines() ? QString() : amountMismatchMessage();
}

// --- Printing ------------------------------------------------------------------------------------

// The invoice as stored: reading the fields back would turn a stored
// "Created" into "Modified", and the document prints the voucher's status.
// (Show Invoice is offered only while Save is not.)
void ServiceRecordController::showInvoice()
{
    emit printDocumentRequested(L(PrintViewController::customerInvoice), rootObject(),
                                voucherDetailsController()->voucherDetails());
}

// --- The new-payment sheet ------------------------------------------------------------------------

Record ServiceRecordController::paymentSeedForInvoice(const Record& invoice, qint64 year, qint64 month)
{
    return Record{
        {vouJournalType, paymentJournal},
        {vouYear, year},
        {vouMonth, month},
        {vouCostCentre1, invoice.objectForKey(vouCostCentre1)},
        {vouArapCode, invoice.objectForKey(vouArapCode)},
        {vouCurrencyCode, invoice.objectForKey(vouCurrencyCode)},
        {QStringLiteral("invoiceDetails"),
         Record{{vouKey, invoice.objectForKey(vouKey)}, {vouJournalType, invoice.objectForKey(vouJournalType)}}},
    };
}

std::optional<qint64> ServiceRecordController::yearFromText(const QString& yearText)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(yearText).hasMatch())
        return std::nullopt;
    return yearText.toLongLong();
}

// The sheet asks about the payment's month, not the invoice's: the lock of a
// closed invoice month does not reach its fields (a sheet is no control of
// the window's own).
void ServiceRecordController::createPayment()
{
    if (!paymentPeriodSheet_ || !paymentSheetYear_ || !paymentSheetMonth_)
        return;
    const QDate today = OpenBook::today();
    if (paymentSheetMessage_)
        paymentSheetMessage_->clear();
    paymentSheetYear_->setText(QString::number(today.year()));
    paymentSheetMonth_->setCurrentText(QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    platform::Sheet::begin(paymentPeriodSheet_, window());
}

void ServiceRecordController::closePaymentSheet()
{
    if (paymentPeriodSheet_)
        platform::Sheet::end(paymentPeriodSheet_);
}

// 1. The year and the month as numbers; anything else is refused before the
//    book is asked.
// 2. A closed month is refused; the sheet stays.
// 3. Otherwise the sheet goes and the payment editor opens on the seed.
void ServiceRecordController::acceptPaymentSheet()
{
    const auto refuse = [this](const QString& message) {
        if (paymentSheetMessage_)
            paymentSheetMessage_->setText(message);
        platform::beep();
    };
    const std::optional<qint64> year = yearFromText(paymentSheetYear_ ? paymentSheetYear_->text().trimmed() : QString());
    bool monthRead = false;
    const qint64 month = paymentSheetMonth_ ? paymentSheetMonth_->currentText().toLongLong(&monthRead) : 0;
    if (!year || !monthRead || month < 1 || month > 12)
        return refuse(L("Please enter a valid year and month."));
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerReportingFailure(&error);
    if (!modeller)
        return refuse(error);
    const std::optional<Array> closed = modeller->lookup(
        QStringLiteral(
            "SELECT `logYear` FROM act_log WHERE `logYear` = %1 AND `logMonth` = %2 AND `logStatus` = %3")
            .arg(modeller->quoted(*year), modeller->quoted(month),
                 modeller->quoted(UtilityJobs::closedStatus)),
        &error);
    if (!closed)
        return refuse(error);
    if (!closed->isEmpty())
        return refuse(L("The accounts are closed for this period."));
    platform::Sheet::end(paymentPeriodSheet_, platform::Sheet::OK);
    const std::optional<EditorKind> payments = editorForJournalType(paymentJournal);
    if (!payments)
        return;
    VoucherRecordController* payment = payments->make(payments->windowNibName);
    payment->setRootObject(payments->createObjectWithDict(paymentSeedForInvoice(rootObject(), *year, month)));
    payment->showWindow();
}

// --- The payment history ------------------------------------------------------------------------------

PaymentHistoryController* ServiceRecordController::paymentHistory() const
{
    return qobject_cast<PaymentHistoryController*>(paymentHistory_.data());
}

// The sheet is made for each showing and goes when it ends.
void ServiceRecordController::showPaymentHistory()
{
    if (rootObject().text(vouRefNo).isEmpty() || paymentHistory_ || platform::Sheet::attachedSheet(window()))
        return;
    auto* history = new PaymentHistoryController(this);
    history->setLoadsAsPane(true);
    history->setRootObject(rootObject());
    paymentHistory_ = history;
    platform::Sheet::begin(history->window(), window(), [history](int) { history->deleteLater(); });
}

// --- The debtors and creditors picker --------------------------------------------------------------

// The picker is made on first use; its pane lives under the window and shows
// only inside the popover. One popover at a time. While the user goes on
// typing the code, the popover stays and its search follows the field: the
// keys it would take go on to the field, and the field's Down, Up, Return and
// Tab work the picker's list.
void ServiceRecordController::displayDebtorsCreditorsList()
{
    if (!invoiceFields_.vouArapCode)
        return;
    if (!debtorsCreditorsDataSource_) {
        arapView_ = new QWidget(window());
        arapView_->setObjectName(QStringLiteral("arapView"));
        arapView_->hide();
        debtorsCreditorsDataSource_ = new DebtorsCreditorsDataSource(this, this);
        auto* layout = new QVBoxLayout(arapView_);
        layout->setContentsMargins(0, 0, 0, 0);
        // The picker's pane comes hidden from its window file; here it is
        // the whole of what the popover shows.
        QWidget* pane = debtorsCreditorsDataSource_->viewIn(arapView_);
        layout->addWidget(pane);
        pane->show();
        arapView_->resize(420, 320);
        // Down, Up, Return and Tab typed into the code work the list shown.
        platform::ListSearchKeys::install(invoiceFields_.vouArapCode, debtorsCreditorsDataSource_->acctOutlineView);
    }
    if (platform::SearchField* search = debtorsCreditorsDataSource_->searchField) {
        search->setText(invoiceFields_.vouArapCode->text());
        emit search->searchRequested();
    }
    if (customPopover_ && customPopover_->isShown())
        return;
    closePopover();
    customPopover_ = std::make_unique<platform::Popover>(arapView_);
    customPopover_->setKeyReceiver(invoiceFields_.vouArapCode);
    customPopover_->showRelativeToRect(invoiceFields_.vouArapCode->rect(), invoiceFields_.vouArapCode, platform::Popover::MaxXEdge);
}

void ServiceRecordController::closePopover()
{
    if (customPopover_)
        customPopover_->close();
    customPopover_.reset();
}

void ServiceRecordController::handleDoubleClickDebtorsCreditorsDataSource(platform::OutlineView* outlineView)
{
    if (const std::optional<Record> chosen = chosenAccount(outlineView)) {
        if (invoiceFields_.vouArapCode)
            invoiceFields_.vouArapCode->setText(chosen->text(AccountKeys::acctCode));
        if (invoiceFields_.vouPayorPayee)
            invoiceFields_.vouPayorPayee->setText(chosen->text(AccountKeys::acctTitle));
        enableSaveButton(true);
    }
    closePopover();
}

// --- Changes made elsewhere ----------------------------------------------------------------------------

void ServiceRecordController::handleAccountSavedNotification(const platform::Notification& notification)
{
    invoiceFields_.followAccountSaved(notification, rootObject());
}

// A renamed centre takes the place of its old item; a deleted one goes; a
// new one comes at the end.
void ServiceRecordController::handleCostCentreSavedNotification(const platform::Notification& notification)
{
    VoucherRecordController::handleCostCentreSavedNotification(notification);
    if (!vouCostCentre1_)
        return;
    const Record change = notification.object.value<Record>();
    const Value before = change.objectForKey(AccountNotifications::oldObject);
    const Value after = change.objectForKey(AccountNotifications::newObject);
    int place = -1;
    bool wasSelected = false;
    if (before.isRecord()) {
        place = vouCostCentre1_->findText(before.record().text(CostCentreKeys::code));
        if (place >= 0) {
            wasSelected = vouCostCentre1_->currentIndex() == place;
            vouCostCentre1_->removeItem(place);
        }
    }
    if (after.isRecord())
        vouCostCentre1_->insertItem(place >= 0 ? place : vouCostCentre1_->count(),
                                    after.record().text(CostCentreKeys::code));
    if (wasSelected && place < vouCostCentre1_->count())
        vouCostCentre1_->setCurrentIndex(place);
}

// The note's payment was deleted, and the note with it: whatever sheet is up
// goes, and the window closes once the user has read why.
void ServiceRecordController::handleVoucherDeletedNotification(const platform::Notification& notification)
{
    const QString type = rootObject().text(vouInvoiceType);
    if (type != QStringLiteral("DN") && type != QStringLiteral("CN"))
        return;
    const Record deleted = notification.object.value<Record>();
    if (deleted.text(vouKey) != rootObject().text(vouKey))
        return;
    if (QWidget* sheet = platform::Sheet::attachedSheet(window()))
        platform::Sheet::end(sheet);
    auto* alert = new platform::Alert;
    alert->setMessageText(L("This Credit/Debit Note has been deleted because the payment record (from which it "
                            "was created) has been deleted."));
    alert->setInformativeText(L("Click OK to close the window now."));
    alert->beginSheetModalForWindow(window(), [this, alert](int) {
        delete alert;
        recordDidChange_ = false;
        closeWithoutAsking();
    });
}
