/*
 * Gathers what an open-items report window shares with its sibling report: it resolves the outlets
 * once the window has loaded, observes the book's voucher, payment-link, account and reachability
 * notifications and passes them to the Report hooks, fills and raises the as-at sheet, and shows
 * the ageing sums, the row count, failure alerts and the export panel. The window controller holds
 * one instance and must call awakeFromNib after its window loads, since every later step uses the
 * outlets found there. Notifications keep arriving until stopObserving, which the destructor also
 * calls. Two flags, figuresShown_ and figuresNotCurrent_, decide whether the row-count line is
 * marked stale while the book does not answer, and whether the report reloads once it answers
 * again.
 */
#include "accounts/ArapReportParts.h"

#include "accounts/AccountOutline.h"
#include "accounts/RecordRows.h"
#include "accounts/StatementOfAccount.h"
#include "book/AccountNotifications.h"
#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowController.h"
#include "printing/ExportTableView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace platform;

// The formatter is made here and handed out shared through currencyFormatter(), so the report's
// own amounts and the ageing fields can use one instance.
ArapReportParts::ArapReportParts(WindowController& window, Report& report, QString currenciesStatement,
                                 QString readFailureText)
    : window_(window), report_(report), currenciesStatement_(std::move(currenciesStatement)),
      readFailureText_(std::move(readFailureText)),
      currencyFormatter_(std::make_shared<RVDecimalNumberFormatter>())
{
}

QString ArapReportParts::baseCurrencyCode()
{
    // Both pointers are checked, so with no open book or no root object the caller gets an empty
    // code.
    OpenBook* book = OpenBook::shared();
    return book && book->rootObject() ? book->rootObject()->text(QStringLiteral("comLocalCurrency"))
                                      : QString();
}

QDate ArapReportParts::periodAsAtDate()
{
    const UserDefaults& defaults = UserDefaults::standard();
    // toInt gives 0 for a missing or non-numeric setting, which fails the check below; a month
    // such as "13" is also rejected, and today is used.
    const int year = defaults.stringForKey(SettingKeys::toYear).toInt();
    const int month = defaults.stringForKey(SettingKeys::toMonth).toInt();
    if (year > 0 && month >= 1 && month <= 12)
        return StatementOfAccount::asAtDateForYear(year, month);
    return OpenBook::today();
}

ArapReportParts::~ArapReportParts()
{
    // Removing the observers here as well means no handler can run on a destroyed object, even
    // when the window never closed.
    stopObserving();
}

void ArapReportParts::awakeFromNib()
{
    // Each later step uses these pointers, so this must run after the window is loaded; the report
    // recomputes the OK button every time the sheet's currency changes.
    progress = window_.outlet<QProgressBar>(QStringLiteral("progress"));
    noOfRowsText = window_.outlet<QLabel>(QStringLiteral("noOfRowsText"));
    agCurrent = window_.outlet<QLabel>(QStringLiteral("agCurrent"));
    agExceed30 = window_.outlet<QLabel>(QStringLiteral("agExceed30"));
    agExceed60 = window_.outlet<QLabel>(QStringLiteral("agExceed60"));
    agExceed90 = window_.outlet<QLabel>(QStringLiteral("agExceed90"));
    agExceed120 = window_.outlet<QLabel>(QStringLiteral("agExceed120"));
    agExceed180 = window_.outlet<QLabel>(QStringLiteral("agExceed180"));
    agExceed360 = window_.outlet<QLabel>(QStringLiteral("agExceed360"));
    agTotalDue = window_.outlet<QLabel>(QStringLiteral("agTotalDue"));
    exportParamView = window_.outlet<QWidget>(QStringLiteral("exportParamView"));
    exportFormat = window_.outlet<QComboBox>(QStringLiteral("exportFormat"));
    exportFieldNames = window_.outlet<QCheckBox>(QStringLiteral("exportFieldNames"));
    exportTotals = window_.outlet<QCheckBox>(QStringLiteral("exportTotals"));
    acctFilterSheet = window_.outlet<QWidget>(QStringLiteral("acctFilterSheet"));
    acctSheetCurrency = window_.outlet<QComboBox>(QStringLiteral("acctSheetCurrency"));
    acctSheetAsAtDate = window_.outlet<QDateEdit>(QStringLiteral("acctSheetAsAtDate"));
    acctSheetMessage = window_.outlet<QLabel>(QStringLiteral("acctSheetMessage"));
    btnAcctSheetOK = window_.outlet<QAbstractButton>(QStringLiteral("btnAcctSheetOK"));
    platform::ProgressIndicator::setUp(progress);
    connect(acctSheetCurrency, &QComboBox::currentIndexChanged, this,
            [this] { report_.setAcctSheetButtonStatus(); });
    observeNotifications();
    // Watching the window's own events lets eventFilter bring the sheet up on the first showing.
    window_.window()->installEventFilter(this);
}

void ArapReportParts::observeNotifications()
{
    // Every observer is registered under this object, so stopObserving removes them all with one
    // call; saved vouchers, payment links and reachability are handled here first, the account and
    // deletion notifications go straight to the report.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const auto observe = [this, &center](const QString& name,
                                         std::function<void(const Notification&)> handler) {
        center.addObserver(this, name, std::move(handler));
    };
    observe(VoucherNotifications::voucherSaved,
            [this](const Notification& n) { handleVoucherSavedNotification(n); });
    observe(VoucherNotifications::voucherDeleted,
            [this](const Notification& n) { report_.handleVoucherDeletedNotification(n); });
    observe(VoucherNotifications::paymentLinkSaved,
            [this](const Notification& n) { handlePaymentLinkNotification(n); });
    observe(VoucherNotifications::paymentLinkDeleted,
            [this](const Notification& n) { handlePaymentLinkNotification(n); });
    observe(AccountNotifications::accountSaved,
            [this](const Notification& n) { report_.handleAccountSavedNotification(n); });
    observe(AccountNotifications::accountAddressSaved,
            [this](const Notification& n) { report_.handleAccountAddressSavedNotification(n); });
    observe(AccountNotifications::accountDeletedCloseAccountWindow,
            [this](const Notification& n) { report_.handleAccountDeletedNotification(n); });
    observe(OpenBook::bookReachabilityChangedNotification,
            [this](const Notification&) { followBookReachability(); });
}

// Figures shown while the book stops answering stay, marked as not current
// in the row-count line; once it answers, the report reads them again.
void ArapReportParts::followBookReachability()
{
    // A reload happens only when stale figures were marked; the flag stays set until showRowCount
    // clears it, so a reload that fails keeps the line saying the figures are not current.
    if (OpenBook::isReachable()) {
        if (figuresNotCurrent_)
            report_.loadRecords();
        return;
    }
    // With nothing shown yet there are no figures to mark, and the empty report stays as it is.
    if (!figuresShown_)
        return;
    figuresNotCurrent_ = true;
    noOfRowsText->setText(format(L("The figures shown are not current: %@"), {OpenBook::unreachableText()}));
}

void ArapReportParts::stopObserving()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// The sheet opens after the event that first showed or activated the window
// (offscreen a window may never become active).
bool ArapReportParts::eventFilter(QObject* watched, QEvent* event)
{
    // The flag is cleared before the timer starts, so a Show and a WindowActivate arriving
    // together queue only one sheet; the zero-delay timer lets the event finish first, so the
    // sheet attaches to a window that is already up. The event is never consumed.
    if (watched == window_.window() && acctSheetIsFirstLoaded_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        acctSheetIsFirstLoaded_ = false;
        QTimer::singleShot(0, this, [this] { report_.showAcctSheet(); });
    }
    return QObject::eventFilter(watched, event);
}

// --- The sheet ----------------------------------------------------------------------

bool ArapReportParts::isSheetUp() const
{
    // A missing sheet outlet never counts as up, and any other sheet attached to the window (an
    // alert, say) also gives false.
    return acctFilterSheet && Sheet::attachedSheet(window_.window()) == acctFilterSheet;
}

void ArapReportParts::showAcctSheet(const QString& currencyCode, const QDate& asAtDate)
{
    // The currencies and date are set before the report recomputes the OK button, so it sees the
    // sheet's new values; if the currency read fails, the sheet still comes up with its previous
    // items after the alert.
    fillCurrencies(currencyCode);
    acctSheetAsAtDate->setDate(asAtDate);
    acctSheetMessage->clear();
    report_.setAcctSheetButtonStatus();
    Sheet::begin(acctFilterSheet, window_.window());
}

void ArapReportParts::closeAcctSheet()
{
    Sheet::end(acctFilterSheet, Sheet::Cancel);
}

void ArapReportParts::fillCurrencies(const QString& selected)
{
    // With no modeller the alert carries the unreachable text, as there is no lookup error to
    // show; in both failure cases the combo keeps its old items.
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    const std::optional<Array> rows =
        modeller ? modeller->lookup(currenciesStatement_, &error) : std::nullopt;
    if (!rows) {
        showFailure(modeller ? error : OpenBook::unreachableText());
        return;
    }
    QStringList codes;
    for (const Value& row : *rows)
        codes << row.record().text(VoucherKeys::vouCurrencyCode);
    codes.sort();
    acctSheetCurrency->clear();
    acctSheetCurrency->addItem(QString());
    acctSheetCurrency->addItems(codes);
    // findText returns -1 for a code not in the list, and qMax turns that into 0, the empty first
    // item; an empty selection matches that item directly.
    acctSheetCurrency->setCurrentIndex(qMax(0, acctSheetCurrency->findText(selected)));
}

void ArapReportParts::noteSheetCurrency(const Record& voucher)
{
    const QString currency = voucher.text(VoucherKeys::vouCurrencyCode);
    // An empty currency finds the leading empty item and adds nothing; a new code is appended
    // unsorted, and the previous choice is found again by its text so the user's selection stays.
    if (!isSheetUp() || acctSheetCurrency->findText(currency) >= 0)
        return;
    const QString selected = acctSheetCurrency->currentText();
    acctSheetCurrency->addItem(currency);
    acctSheetCurrency->setCurrentIndex(acctSheetCurrency->findText(selected));
}

// --- The report ----------------------------------------------------------------------

void ArapReportParts::showFailure(const QString& error)
{
    Alert alert;
    alert.setMessageText(readFailureText_);
    alert.setInformativeText(error);
    // The completion does nothing: the alert only informs, and the caller keeps the state it had.
    alert.beginSheetModalForWindow(window_.window(), [](int) {});
}

void ArapReportParts::showRowCount(int rows)
{
    // Showing a count marks the figures as shown and current, which is what followBookReachability
    // checks.
    figuresShown_ = true;
    figuresNotCurrent_ = false;
    noOfRowsText->setText(format(L("%d rows displayed"), {rows}));
}

QList<QLabel*> ArapReportParts::agingFields() const
{
    return {agCurrent, agExceed30, agExceed60, agExceed90, agExceed120, agExceed180, agExceed360, agTotalDue};
}

void ArapReportParts::setAgingViewData(const QList<Record>& agingTotals)
{
    const QList<QLabel*> fields = agingFields();
    // Field i shows the sum of agingKeys() entry i over every record, so the order of agingKeys
    // must match agingFields. Two records with current amounts 100 and 50 put the formatted 150 in
    // agCurrent; an empty list shows the default Decimal in every field.
    for (int index = 0; index < fields.size(); ++index) {
        Decimal sum;
        for (const Record& totals : agingTotals)
            sum += StatementOfAccount::amount(totals.objectForKey(StatementOfAccount::agingKeys().at(index)));
        fields.at(index)->setText(currencyFormatter_->stringFromNumber(sum));
    }
}

ColumnTexts ArapReportParts::agingFieldTexts() const
{
    ColumnTexts texts;
    const QList<QLabel*> fields = agingFields();
    // The labels' texts are read back, so exported totals are exactly what the window shows, keyed
    // like the rows' ageing columns.
    for (int index = 0; index < fields.size(); ++index)
        texts.insert(StatementOfAccount::agingKeys().at(index), fields.at(index)->text());
    return texts;
}

SavePanel* ArapReportParts::exportPanel(const QString& title)
{
    // Only one panel is held at a time: the previous one is deleted before the new one is made.
    delete savePanel_;
    savePanel_ = ExportTableView::exportPanel(&window_, exportParamView, title, exportFormat->currentText());
    return savePanel_;
}

void ArapReportParts::selectExportFormat()
{
    // With no panel open nothing changes; the next panel is made with the format then chosen.
    if (savePanel_)
        savePanel_->setAllowedFileTypes(
            ExportTableView::allowedFileTypesForFormat(exportFormat->currentText()));
}

// --- Changes in the book --------------------------------------------------------------

// The payload is a record holding the voucher before the save (absent for a
// new one) and as written, as the voucher store sends it.
void ArapReportParts::handleVoucherSavedNotification(const Notification& notification)
{
    const Record payload = notification.object.value<Record>();
    // Both versions go to the report, so a voucher moved to another account or currency updates
    // the one it left and the one it joined; a missing or non-record entry is skipped, so a new
    // voucher gives a single call.
    for (const QString& key : {VoucherNotifications::oldObject, VoucherNotifications::newObject}) {
        const Value voucher = payload.objectForKey(key);
        if (voucher.isRecord())
            report_.handleUpdateVoucherSaved(voucher.record());
    }
}

// The invoice of the link is announced again as saved, for every window
// that lists it.
void ArapReportParts::handlePaymentLinkNotification(const Notification& notification)
{
    // A missing payload or book does nothing; the invoice key is quoted for the database type
    // before it joins the statement.
    const std::optional<Record> link = AccountOutline::payloadRecord(notification, QString());
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!link || !modeller)
        return;
    QString error;
    const std::optional<Array> invoices =
        modeller->lookup(QStringLiteral("SELECT * FROM `act_vouchers` WHERE `vouKey`=%1")
                             .arg(RVDataModeller::quotedStringForObject(
                                 link->text(QStringLiteral("vouInvoiceKey")), modeller->databaseType())),
                         &error);
    if (!invoices) {
        showFailure(error);
        return;
    }
    // An empty result means the invoice is not in the book, so nothing is announced.
    if (invoices->isEmpty())
        return;
    // Posting voucherSaved with only the new version goes through handleVoucherSavedNotification
    // in every observer, this one included, so each report recomputes the invoice's account.
    NotificationCenter::defaultCenter().post(
        VoucherNotifications::voucherSaved,
        QVariant::fromValue(Record{{VoucherNotifications::newObject, invoices->recordAt(0)}}));
}
