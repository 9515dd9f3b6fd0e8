#include "vouchers/VoucherRecordController.h"

#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/RecordKey.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "printing/PrintViewController.h"

using namespace VoucherKeys;

VoucherRecordController::VoucherRecordController(const QString& windowNibName, QObject* parent)
    : platform::WindowController(windowNibName, parent)
{
    // Every print entry opens its document in a window of its own.
    connect(this, &VoucherRecordController::printDocumentRequested, this,
            [](const QString& documentName, const Record& voucher, const Array& details) {
                PrintViewController::showDocument(documentName, voucher, details);
            });
}

// The handlers use this class's members: they go before it does. So do the
// connections from the window's controls, which the window, deleted after
// this class is gone, can still fire (a focused field that loses its focus).
// A window still shown is hidden while this class is whole: hiding it ends
// the editing of a line, which the line controller reports to this class.
VoucherRecordController::~VoucherRecordController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (!isWindowLoaded())
        return;
    for (QObject* control : window()->findChildren<QObject*>())
        disconnect(control, nullptr, this, nullptr);
    window()->hide();
}

// --- Class operations ---------------------------------------------------------

// 1. Take now once: every date below that says now is this instant.
// 2. Key, journal, month, cost centre and the fixed defaults.
// 3. The period text, the base currency and the transaction date: now in the
//    current month, else midnight of the month's last day.
Record VoucherRecordController::createObjectWithDict(const Record& seed)
{
    const QDateTime stamp = VoucherStore::now();
    const Value year = seed.objectForKey(vouYear);
    const Value month = seed.objectForKey(vouMonth);
    const OpenBook* book = OpenBook::shared();
    const std::optional<Record> company = book ? book->rootObject() : std::nullopt;
    return Record{
        {vouKey, RecordKey::newKey(stamp)},
        {vouJournalType, seed.objectForKey(vouJournalType)},
        {vouType, generalNumbering},
        {vouYear, year},
        {vouMonth, month},
        {vouYearMonth, platform::format(QStringLiteral("%@%02ld"), {year.toString(), month.toInteger()})},
        {vouRefNo, QString()},
        {vouTransDate, transactionDateForMonth(year.toInteger(), month.toInteger(), stamp)},
        {vouStatus, statusCreated},
        {vouDescription, QString()},
        {vouCurrencyCode, company ? company->text(CompanyKeys::comLocalCurrency) : QString()},
        {vouExchangeRate, Decimal(1)},
        {vouCostCentre1, defaultCostCentreForSeed(seed)},
        {vouIdCreate, QString()},
        {vouDateCreate, stamp},
        {vouIdUpdate, QString()},
        {vouDateUpdate, stamp},
        {vouRepeatKey, QString()},
        {vouRepeatRules, QString()},
    };
}

QString VoucherRecordController::defaultCostCentreForSeed(const Record& seed)
{
    const QString code = seed.contains(vouCostCentre1)
                             ? seed.text(vouCostCentre1)
                             : platform::UserDefaults::standard().stringForKey(SettingKeys::costCentre1);
    const QString all = L("ALL");
    if (code != all)
        return code;
    const OpenBook* book = OpenBook::shared();
    for (const QString& centre : book ? book->costCentreArray() : QStringList()) {
        if (centre != all)
            return centre;
    }
    return QString();
}

QDateTime VoucherRecordController::transactionDateForMonth(qint64 year, qint64 month, const QDateTime& now)
{
    const QDate today = now.date();
    return today.year() == year && today.month() == month ? now : lastDayOfMonth(year, month);
}

QDateTime VoucherRecordController::lastDayOfMonth(qint64 year, qint64 month)
{
    const QDate first(int(year), int(month), 1);
    return QDateTime(first.addDays(first.daysInMonth() - 1), QTime(0, 0));
}

// --- Saving ---------------------------------------------------------------------

std::shared_ptr<VoucherStore::Journal> VoucherRecordController::journal() const
{
    return std::make_shared<VoucherStore::Journal>();
}

Array VoucherRecordController::createVoucherDetailsForSavingFromVoucher(const Record& savingVoucher,
                                                                        const Array& details)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    const std::optional<Array> posted =
        modeller ? journal()->postingLines(savingVoucher, details, *modeller, &error) : std::nullopt;
    return posted.value_or(Array{Record{{vouAcctCode, QString()}}});
}

// --- Closed months ----------------------------------------------------------------

bool VoucherRecordController::isPeriodClosed(const QString& repeatFrequency)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        return true;
    // A month whose status cannot be read is treated as closed: nothing is
    // written into a month that may be closed.
    QString error;
    return VoucherStore::isPeriodClosed(rootObject_, repeatFrequency != noRepeat, *modeller, &error)
        .value_or(true);
}
