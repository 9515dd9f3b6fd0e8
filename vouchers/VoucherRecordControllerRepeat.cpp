// The repeat rule of VoucherRecordController: reading and writing it, the
// frequency menu, the repeat panel, and the series a save writes.

#include "vouchers/VoucherRecordController.h"

#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "platform/core/DateFormatter.h"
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
#include <QListWidget>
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

// The rule the panel shows; interval and count none while they are not
// whole numbers in their ranges.
struct PanelRule {
    QString frequency;
    std::optional<int> interval;
    std::optional<int> count;
    int position = 0;
};

PanelRule ruleIn(const QWidget* panel)
{
    const auto* lastDay = panel->findChild<QCheckBox*>(QStringLiteral("repeatLastDayCheckbox"));
    return PanelRule{
        panel->findChild<QComboBox*>(QStringLiteral("repeatFreqMenu"))->currentData().toString(),
        wholeNumberIn(panel->findChild<QLineEdit*>(QStringLiteral("repeatIntervalField")),
                      RepeatRule::maximumInterval),
        wholeNumberIn(panel->findChild<QLineEdit*>(QStringLiteral("repeatCountField")),
                      RepeatRule::maximumCount),
        lastDay->isVisibleTo(panel) && lastDay->isChecked() ? -1 : 0,
    };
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
    for (const char* field : {"repeatIntervalField", "repeatCountField"})
        connect(panel->findChild<QLineEdit*>(QString::fromLatin1(field)), &QLineEdit::textChanged, this,
                &VoucherRecordController::showRepeatDates);
    connect(panel->findChild<QCheckBox*>(QStringLiteral("repeatLastDayCheckbox")), &QCheckBox::toggled, this,
            &VoucherRecordController::showRepeatDates);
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
    for (const char* name :
         {"repeatIntervalLabel", "repeatIntervalField", "repeatIntervalText", "repeatCountLabel",
          "repeatCountField", "repeatCountText1", "repeatCountText2", "repeatDatesLabel", "repeatDatesList"})
        panel->findChild<QWidget*>(QString::fromLatin1(name))->setVisible(repeats);
    panel->findChild<QLabel*>(QStringLiteral("repeatIntervalText"))->setText(intervalUnit(frequency));
    panel->findChild<QWidget*>(QStringLiteral("repeatLastDayCheckbox"))
        ->setVisible(frequency == QStringLiteral("Monthly") || frequency == QStringLiteral("Yearly"));
    bool closed = true;
    if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller()) {
        QString error;
        closed = VoucherStore::isPeriodClosed(rootObject_, true, *modeller, &error).value_or(true);
    }
    panel->findChild<QPushButton*>(QStringLiteral("btnRepeatOKButton"))->setEnabled(!closed);
    showRepeatDates();
}

// The dates as the user types the rule: a day a month lacks is seen passed
// over before the series is written.
void VoucherRecordController::showRepeatDates()
{
    QWidget* panel = repeatPanel_;
    if (!panel)
        return;
    auto* list = panel->findChild<QListWidget*>(QStringLiteral("repeatDatesList"));
    list->clear();
    QString error;
    const std::optional<QList<QDate>> dates = repeatPanelDates(&error);
    panel->findChild<QLabel*>(QStringLiteral("repeatPanelMessage"))->setText(error);
    const platform::DateFormatter formatter(QStringLiteral("yyyy MMM dd"));
    for (const QDate& day : dates.value_or(QList<QDate>()))
        list->addItem(formatter.stringFromDate(QDateTime(day, QTime(0, 0))));
}

// Computed as the save computes them, from the date the window shows.
std::optional<QList<QDate>> VoucherRecordController::repeatPanelDates(QString* error)
{
    const PanelRule rule = ruleIn(repeatPanel_);
    const QDate first = voucherFromWindow().objectForKey(vouTransDate).date().toLocalTime().date();
    if (rule.frequency == noRepeat || !rule.interval || !rule.count || !first.isValid())
        return std::nullopt;
    std::optional<QList<QDate>> dates =
        RepeatRule::datesAfter(first, rule.frequency, *rule.interval, rule.position, *rule.count - 1, error);
    if (dates)
        dates->prepend(first);
    return dates;
}

void VoucherRecordController::repeatRulesDidChange(QObject* sender)
{
    if (sender && sender->property("tag").toInt() == 50)
        setRepeatPanelDisplay();
}

// The interval and the count are whole numbers of at least 1 (and bounded,
// since a series is written at once), and the series ends by the last year
// a book can hold; anything else is refused with a message and the panel
// stays. Accepting counts as a change.
void VoucherRecordController::acceptRepeatVoucherPanel()
{
    QWidget* panel = repeatPanel_;
    if (!panel)
        return;
    const PanelRule rule = ruleIn(panel);
    const QString frequency = rule.frequency;
    qint64 interval = 1;
    qint64 count = 1;
    qint64 position = 0;
    if (frequency != noRepeat) {
        QString refusal =
            !rule.interval ? platform::format(L("The interval must be a whole number from 1 to %ld."),
                                              {qint64(RepeatRule::maximumInterval)})
            : !rule.count  ? platform::format(L("The count must be a whole number from 1 to %ld."),
                                              {qint64(RepeatRule::maximumCount)})
                           : QString();
        if (refusal.isEmpty())
            repeatPanelDates(&refusal);
        if (!refusal.isEmpty()) {
            panel->findChild<QLabel*>(QStringLiteral("repeatPanelMessage"))->setText(refusal);
            platform::beep();
            return;
        }
        interval = *rule.interval;
        count = *rule.count;
        position = rule.position;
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

// --- Saving a series ------------------------------------------------------------------

// The series is saved when the voucher has a rule, or had one that the panel
// changed: the rule held by the window, the count when the panel was
// accepted, and the series the voucher belonged to when it opened.
bool VoucherRecordController::writeVoucher(const Record& voucher, const Array& details, QString* error)
{
    VoucherStore store(journal());
    if (!repeatFieldDidChange_ && repeatFrequency() == noRepeat)
        return store.saveVoucher(voucher, details, error);
    VoucherStore::Series series;
    series.frequency = repeatFrequency();
    series.interval = int(repeatRules_.objectForKey(ruleInterval).toInteger());
    series.position = int(repeatRules_.objectForKey(rulePosition).toInteger());
    if (repeatFieldDidChange_)
        series.count = repeatRules_.objectForKey(ruleCount).toInteger();
    series.oldRepeatKey = repeatRules_.objectForKey(oldVouRepeatKey).toString();
    series.oldTransDate = repeatRules_.objectForKey(oldVouTransDate).date();
    return store.saveVoucher(voucher, details, series, error);
}
