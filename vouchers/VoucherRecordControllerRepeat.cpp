// The repeat rule of VoucherRecordController: reading and writing it, the
// frequency menu, the repeat panel, the series save and delete.

#include "vouchers/VoucherRecordController.h"

#include "app/Launcher.h"
#include "platform/core/Localization.h"
#include "vouchers/VoucherKeys.h"

#include <QComboBox>
#include <QStandardItemModel>

using namespace VoucherKeys;

namespace {

const QString freqKey = QStringLiteral("Freq");
const QString intervalKey = QStringLiteral("Interval");
const QString countKey = QStringLiteral("Count");
const QString positionKey = QStringLiteral("Position");
const QString oldRepeatKey = QStringLiteral("oldVouRepeatKey");
const QString oldTransDate = QStringLiteral("oldVouTransDate");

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

} // namespace

QString VoucherRecordController::repeatFrequency() const
{
    const QString frequency = repeatRules_.objectForKey(freqKey).toString();
    return frequency.isEmpty() ? noRepeat : frequency;
}

// 1. The menu offers the frequencies, of which only "Edit..." can be chosen.
// 2. A voucher without a rule: None, every 1, 1 occurrence, position 0.
// 3. A rule "Freq=..;Interval=..;Position=.." is read part by part; the count
//    is the number of vouchers of the series.
// 4. The menu shows the frequency.
void VoucherRecordController::prepareRepeatMenu()
{
    repeatRules_ = Record{{freqKey, noRepeat}, {intervalKey, 1}, {countKey, 1}, {positionKey, 0},
                          {oldRepeatKey, QString()}};
    const QString rules = rootObject_.objectForKey(vouRepeatRules).toString();
    if (!rules.isEmpty()) {
        for (const QString& part : rules.split(QLatin1Char(';'))) {
            const QString name = part.section(QLatin1Char('='), 0, 0);
            const QString value = part.section(QLatin1Char('='), 1);
            if (name == freqKey)
                repeatRules_.setObject(value, freqKey);
            else if (name == intervalKey || name == positionKey)
                repeatRules_.setObject(qint64(value.toLongLong()), name);
        }
        const QString key = rootObject_.objectForKey(vouRepeatKey).toString();
        qint64 count = 1;
        if (const std::shared_ptr<RVDataModeller> modeller = Launcher::dataModeller()) {
            const std::optional<Array> rows = modeller->lookup(
                QStringLiteral("SELECT COUNT(*) AS `n` FROM act_vouchers WHERE `vouRepeatKey` = %1")
                    .arg(RVDataModeller::quotedStringForObject(key, modeller->databaseType())));
            if (rows && !rows->isEmpty())
                count = rows->recordAt(0).objectForKey(QStringLiteral("n")).toInteger();
        }
        repeatRules_.setObject(count, countKey);
        repeatRules_.setObject(key, oldRepeatKey);
        repeatRules_.setObject(rootObject_.objectForKey(vouTransDate), oldTransDate);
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
                          .arg(repeatRules_.objectForKey(intervalKey).toInteger())
                          .arg(repeatRules_.objectForKey(positionKey).toInteger()),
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
