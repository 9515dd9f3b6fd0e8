// The repeat rule of VoucherRecordController: reading and writing it, the
// frequency menu, the repeat panel, the series save and delete.

#include "vouchers/VoucherRecordController.h"

#include "book/OpenBook.h"
#include "book/RecordKey.h"
#include "book/VoucherKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowLoader.h"
#include "vouchers/RepeatRule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

using namespace VoucherKeys;

namespace {

// The frequencies in the menus' order, as stored; the menus show them localized.
const QStringList& frequencies()
{
    static const QStringList all{QStringLiteral("None"), QStringLiteral("Daily"), QStringLiteral("Weekly"),
                                 QStringLiteral("Monthly"), QStringLiteral("Yearly")};
    return all;
}

QString localizedFrequency(const QString& frequency)
{
    return L(frequency.toUtf8().constData());
}

// The unit of the interval shown for a frequency.
QString intervalUnit(const QString& frequency)
{
    if (frequency == QStringLiteral("Daily"))
        return L("day(s)");
    if (frequency == QStringLiteral("Weekly"))
        return L("week(s)");
    if (frequency == QStringLiteral("Monthly"))
        return L("month(s)");
    if (frequency == QStringLiteral("Yearly"))
        return L("year(s)");
    return QString();
}

// A whole number typed into a field, when it lies in [1, maximum].
std::optional<int> wholeNumberIn(const QLineEdit* field, int maximum)
{
    bool ok = false;
    const int number = field ? field->text().trimmed().toInt(&ok) : 0;
    if (!ok || number < 1 || number > maximum)
        return std::nullopt;
    return number;
}

} // namespace

QString VoucherRecordController::repeatFrequency() const
{
    const QString frequency = repeatRules_.objectForKey(ruleFreq).toString();
    return frequency.isEmpty() ? noRepeat : frequency;
}

// 1. The menu offers the frequencies, of which only "Edit..." can be chosen.
// 2. A voucher without a rule: None, every 1, 1 occurrence, position 0.
// 3. A rule "Freq=..;Interval=..;Position=.." is read part by part; the count
//    is the number of vouchers of the series.
// 4. The menu shows the frequency.
void VoucherRecordController::prepareRepeatMenu()
{
    repeatRules_ = Record{{ruleFreq, noRepeat},
                          {ruleInterval, 1},
                          {ruleCount, 1},
                          {rulePosition, 0},
                          {oldVouRepeatKey, QString()}};
    const QString rules = rootObject_.objectForKey(vouRepeatRules).toString();
    if (!rules.isEmpty()) {
        for (const QString& part : rules.split(QLatin1Char(';'))) {
            const QString name = part.section(QLatin1Char('='), 0, 0);
            const QString value = part.section(QLatin1Char('='), 1);
            if (name == ruleFreq)
                repeatRules_.setObject(value, ruleFreq);
            else if (name == ruleInterval || name == rulePosition)
                repeatRules_.setObject(qint64(value.toLongLong()), name);
        }
        const QString key = rootObject_.objectForKey(vouRepeatKey).toString();
        qint64 count = 1;
        if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller()) {
            const std::optional<Array> rows = modeller->lookup(
                QStringLiteral("SELECT COUNT(*) AS `n` FROM act_vouchers WHERE `vouRepeatKey` = %1")
                    .arg(RVDataModeller::quotedStringForObject(key, modeller->databaseType())));
            if (rows && !rows->isEmpty())
                count = rows->recordAt(0).objectForKey(QStringLiteral("n")).toInteger();
        }
        repeatRules_.setObject(count, ruleCount);
        repeatRules_.setObject(key, oldVouRepeatKey);
        repeatRules_.setObject(rootObject_.objectForKey(vouTransDate), oldVouTransDate);
    }
    if (!vouRepeatFreqMenu_)
        return;
    vouRepeatFreqMenu_->clear();
    for (const QString& frequency : frequencies())
        vouRepeatFreqMenu_->addItem(localizedFrequency(frequency), frequency);
    vouRepeatFreqMenu_->addItem(L("Edit..."));
    if (auto* model = qobject_cast<QStandardItemModel*>(vouRepeatFreqMenu_->model()))
        for (int row = 0; row < model->rowCount() - 1; ++row)
            model->item(row)->setEnabled(false);
    vouRepeatFreqMenu_->setCurrentIndex(int(frequencies().indexOf(repeatFrequency())));
    // The head is offered to the other members of a series.
    if (auto* original = window()->findChild<QPushButton*>(QStringLiteral("btnShowOriginal"))) {
        const QString head = rootObject_.objectForKey(vouRepeatKey).toString();
        original->setVisible(!head.isEmpty() && head != rootObject_.objectForKey(vouKey).toString());
    }
}

// Without a frequency the voucher leaves its series; with one it heads a
// series of its own under its rule.
void VoucherRecordController::writeRepeatRules(Record& voucher) const
{
    const QString frequency = repeatFrequency();
    if (frequency == noRepeat) {
        voucher.setObject(QString(), vouRepeatKey);
        voucher.setObject(QString(), vouRepeatRules);
        return;
    }
    voucher.setObject(voucher.objectForKey(vouKey), vouRepeatKey);
    voucher.setObject(QStringLiteral("Freq=%1;Interval=%2;Position=%3")
                          .arg(frequency)
                          .arg(repeatRules_.objectForKey(ruleInterval).toInteger())
                          .arg(repeatRules_.objectForKey(rulePosition).toInteger()),
                      vouRepeatRules);
}

// A member of a series opens its head in the editor of its own journal.
void VoucherRecordController::showOriginalRepeatVoucher()
{
    const QString head = rootObject_.objectForKey(vouRepeatKey).toString();
    if (head.isEmpty() || head == rootObject_.objectForKey(vouKey).toString())
        return;
    showVoucherRecordWindow(Record{{vouKey, head}, {vouJournalType, rootObject_.objectForKey(vouJournalType)}},
                            editorForJournalType(rootObject_.objectForKey(vouJournalType).toString()));
}

// --- The repeat panel ---------------------------------------------------------------

// One panel serves every editor's window: it is made from its own window
// file, kept hidden in the window, and brought up as its sheet.
QWidget* VoucherRecordController::repeatPanel()
{
    if (repeatPanel_)
        return repeatPanel_;
    platform::WindowLoader loader;
    QString error;
    QWidget* panel = loader.loadFile(QStringLiteral(":/windows/RepeatPanel.ui"), &error);
    if (!panel) {
        platform::log(error);
        return nullptr;
    }
    panel->hide();
    panel->setParent(window(), panel->windowFlags() & ~Qt::Window);
    platform::OutletResolver(this, panel, QStringLiteral("RepeatPanel")).connectActions();
    auto* menu = panel->findChild<QComboBox*>(QStringLiteral("repeatFreqMenu"));
    for (const QString& frequency : frequencies())
        menu->addItem(localizedFrequency(frequency), frequency);
    repeatPanel_ = panel;
    return panel;
}

// Only the menu's "Edit..." opens the panel, showing the rule held.
void VoucherRecordController::showRepeatVoucherPanel()
{
    if (!vouRepeatFreqMenu_ || vouRepeatFreqMenu_->currentIndex() != vouRepeatFreqMenu_->count() - 1)
        return;
    QWidget* panel = repeatPanel();
    if (!panel)
        return;
    auto* menu = panel->findChild<QComboBox*>(QStringLiteral("repeatFreqMenu"));
    menu->setCurrentIndex(int(frequencies().indexOf(repeatFrequency())));
    panel->findChild<QLineEdit*>(QStringLiteral("repeatIntervalField"))
        ->setText(QString::number(repeatRules_.objectForKey(ruleInterval).toInteger()));
    panel->findChild<QLineEdit*>(QStringLiteral("repeatCountField"))
        ->setText(QString::number(repeatRules_.objectForKey(ruleCount).toInteger()));
    panel->findChild<QCheckBox*>(QStringLiteral("repeatLastDayCheckbox"))
        ->setChecked(repeatRules_.objectForKey(rulePosition).toInteger() == -1);
    panel->findChild<QLabel*>(QStringLiteral("repeatPanelMessage"))->clear();
    setRepeatPanelDisplay();
    platform::Sheet::begin(panel, window());
}

// 1. Interval and count only for a frequency; the unit of the frequency.
// 2. The last-day box for months and years.
// 3. OK only while no month from the voucher's own on is closed: nothing is
//    written into or removed from a closed month.
void VoucherRecordController::setRepeatPanelDisplay()
{
    QWidget* panel = repeatPanel_;
    if (!panel)
        return;
    const QString frequency =
        panel->findChild<QComboBox*>(QStringLiteral("repeatFreqMenu"))->currentData().toString();
    const bool repeats = frequency != noRepeat;
    for (const char* name : {"repeatIntervalLabel", "repeatIntervalField", "repeatIntervalText", "repeatCountLabel",
                             "repeatCountField", "repeatCountText1", "repeatCountText2"})
        panel->findChild<QWidget*>(QString::fromLatin1(name))->setVisible(repeats);
    panel->findChild<QLabel*>(QStringLiteral("repeatIntervalText"))->setText(intervalUnit(frequency));
    panel->findChild<QWidget*>(QStringLiteral("repeatLastDayCheckbox"))
        ->setVisible(frequency == QStringLiteral("Monthly") || frequency == QStringLiteral("Yearly"));
    bool closed = true;
    if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller()) {
        QString error;
        closed = isPeriodClosed(rootObject_, true, *modeller, &error).value_or(true);
    }
    panel->findChild<QPushButton*>(QStringLiteral("btnRepeatOKButton"))->setEnabled(!closed);
}

void VoucherRecordController::repeatRulesDidChange(QObject* sender)
{
    if (sender && sender->property("tag").toInt() == 50)
        setRepeatPanelDisplay();
}

// The interval and the count are whole numbers of at least 1 (and bounded,
// since a series is written at once); anything else is refused with a
// message and the panel stays. Accepting counts as a change.
void VoucherRecordController::acceptRepeatVoucherPanel()
{
    QWidget* panel = repeatPanel_;
    if (!panel)
        return;
    const QString frequency =
        panel->findChild<QComboBox*>(QStringLiteral("repeatFreqMenu"))->currentData().toString();
    qint64 interval = 1;
    qint64 count = 1;
    qint64 position = 0;
    if (frequency != noRepeat) {
        auto* message = panel->findChild<QLabel*>(QStringLiteral("repeatPanelMessage"));
        const std::optional<int> typedInterval = wholeNumberIn(
            panel->findChild<QLineEdit*>(QStringLiteral("repeatIntervalField")), RepeatRule::maximumInterval);
        const std::optional<int> typedCount =
            wholeNumberIn(panel->findChild<QLineEdit*>(QStringLiteral("repeatCountField")), RepeatRule::maximumCount);
        if (!typedInterval || !typedCount) {
            message->setText(!typedInterval
                                 ? platform::format(L("The interval must be a whole number from 1 to %ld."),
                                                    {qint64(RepeatRule::maximumInterval)})
                                 : platform::format(L("The count must be a whole number from 1 to %ld."),
                                                    {qint64(RepeatRule::maximumCount)}));
            platform::beep();
            return;
        }
        interval = *typedInterval;
        count = *typedCount;
        const auto* lastDay = panel->findChild<QCheckBox*>(QStringLiteral("repeatLastDayCheckbox"));
        position = lastDay->isVisibleTo(panel) && lastDay->isChecked() ? -1 : 0;
    }
    repeatRules_.setObject(frequency, ruleFreq);
    repeatRules_.setObject(interval, ruleInterval);
    repeatRules_.setObject(count, ruleCount);
    repeatRules_.setObject(position, rulePosition);
    repeatFieldDidChange_ = true;
    fieldDidChange(nullptr);
    closeRepeatVoucherPanel();
}

void VoucherRecordController::closeRepeatVoucherPanel()
{
    if (vouRepeatFreqMenu_ && vouRepeatFreqMenu_->currentIndex() == vouRepeatFreqMenu_->count() - 1)
        vouRepeatFreqMenu_->setCurrentIndex(int(frequencies().indexOf(repeatFrequency())));
    if (repeatPanel_)
        platform::Sheet::end(repeatPanel_, platform::Sheet::Cancel);
}

// --- Saving and deleting a series ------------------------------------------------------

bool VoucherRecordController::writeVoucher(const Record& voucher, const Array& details, QString* error)
{
    const bool series = repeatFieldDidChange_ || repeatFrequency() != noRepeat;
    return saveWithNewKeysOnce(
        voucher, details,
        [&](const Record& saving, const Array& lines, QString* failure) {
            return runOnNewConnection(
                [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* attemptError) {
                    return saveVoucher(saving, lines, modeller, notifications, attemptError) &&
                           (!series ||
                            saveRepeatVouchers(saving, lines, modeller, notifications, attemptError));
                },
                failure);
        },
        error);
}

// 1. The later members of the old series go (none for a voucher that had no rule).
// 2. As many occurrences follow: Count - 1 when the panel was accepted, else
//    as many as went.
// 3. Each is a copy of the voucher, new and unnumbered, on the next date of
//    the rule in local calendar days, saved (and numbered) in its own month
//    with the same lines.
bool VoucherRecordController::saveRepeatVouchers(const Record& voucher, const Array& details,
                                                 RVDataModeller& modeller, PendingNotifications& notifications,
                                                 QString* error)
{
    int deleted = 0;
    const QString oldKey = repeatRules_.objectForKey(oldVouRepeatKey).toString();
    if (!oldKey.isEmpty() && !deleteLaterMembers(oldKey, repeatRules_.objectForKey(oldVouTransDate).date(),
                                                 modeller, notifications, error, &deleted))
        return false;
    const qint64 occurrences =
        repeatFieldDidChange_ ? repeatRules_.objectForKey(ruleCount).toInteger() - 1 : deleted;
    const QString frequency = repeatFrequency();
    if (occurrences < 1 || frequency == noRepeat)
        return true;
    const int interval = int(repeatRules_.objectForKey(ruleInterval).toInteger());
    const int position = int(repeatRules_.objectForKey(rulePosition).toInteger());
    QDate day = voucher.objectForKey(vouTransDate).date().toLocalTime().date();
    for (qint64 index = 0; index < occurrences; ++index) {
        const std::optional<QDate> next = RepeatRule::nextDate(day, frequency, interval, position);
        if (!next) {
            *error = L("The repeat rule of this voucher is not valid. Choose Edit... to set it again.");
            return false;
        }
        day = *next;
        Record occurrence = voucher.clone();
        occurrence.setObject(QString(), vouRefNo);
        occurrence.removeObjectForKey(vouRunningNo);
        occurrence.setObject(QStringLiteral("Created"), vouStatus);
        occurrence.setObject(RecordKey::newKey(), vouKey);
        occurrence.setObject(QDateTime(day, QTime(0, 0)), vouTransDate);
        occurrence.setObject(day.year(), vouYear);
        occurrence.setObject(day.month(), vouMonth);
        occurrence.setObject(day.toString(QStringLiteral("yyyyMM")), vouYearMonth);
        if (!saveVoucher(occurrence, details, modeller, notifications, error))
            return false;
    }
    return true;
}

// 1. A member of a series first holds the months of its later members,
//    oldest first, so that it locks no voucher before a month it writes
//    into.
// 2. The voucher goes.
// 3. A member of a series takes its later members with it, oldest first.
bool VoucherRecordController::writeDelete(const Record& voucher, QString* error)
{
    return runOnNewConnection(
        [&](RVDataModeller& modeller, PendingNotifications& notifications, QString* failure) {
            const QString key = voucher.objectForKey(vouRepeatKey).toString();
            const QDateTime after = voucher.objectForKey(vouTransDate).date();
            int deleted = 0;
            return (key.isEmpty() || lockMonthsOfSeries(voucher, key, after, modeller, failure)) &&
                   saveDeleteVoucher(voucher, modeller, notifications, failure) &&
                   (key.isEmpty() ||
                    deleteLaterMembers(key, after, modeller, notifications, failure, &deleted));
        },
        error);
}

// The voucher's month, then those of the later members in date order (a
// month the transaction holds already is taken again, which changes nothing).
bool VoucherRecordController::lockMonthsOfSeries(const Record& voucher, const QString& repeatKey,
                                                 const QDateTime& after, RVDataModeller& modeller,
                                                 QString* error)
{
    if (!lockOpenMonth(voucher, modeller, error))
        return false;
    QString readError;
    const Array later = laterMembers(repeatKey, after, modeller, &readError);
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    for (const Value& member : later)
        if (!lockOpenMonth(member.record(), modeller, error))
            return false;
    return true;
}

bool VoucherRecordController::deleteLaterMembers(const QString& repeatKey, const QDateTime& after,
                                                 RVDataModeller& modeller, PendingNotifications& notifications,
                                                 QString* error, int* deleted)
{
    QString readError;
    const Array later = laterMembers(repeatKey, after, modeller, &readError);
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    for (const Value& member : later) {
        if (!saveDeleteVoucher(member.record(), modeller, notifications, error))
            return false;
        ++*deleted;
    }
    return true;
}

// The members of a series after a day, the head never among them. The day is
// the local calendar day of `after`, written as a day literal: its UTC form
// would name the day before east of UTC, and the member itself would count as
// later.
Array VoucherRecordController::laterMembers(const QString& repeatKey, const QDateTime& after,
                                            RVDataModeller& modeller, QString* error)
{
    const QString databaseType = modeller.databaseType();
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral("SELECT * FROM act_vouchers WHERE `vouRepeatKey` = %1 AND `vouKey` <> `vouRepeatKey` "
                       "AND `vouTransDate` > %2 ORDER BY `vouTransDate`")
            .arg(RVDataModeller::quotedStringForObject(repeatKey, databaseType),
                 RVDataModeller::quotedStringForDate(QDateTime(after.toLocalTime().date(), QTime(0, 0)),
                                                     QStringLiteral("date"), databaseType)),
        error);
    return rows.value_or(Array());
}
