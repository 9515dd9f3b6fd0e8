/*
 * Ties a period sheet's combo boxes to the open book and the user defaults. setMenus must supply
 * the menus before fill or any read, and a missing menu reads as empty text. fill lists the book's
 * years and cost centres, or nothing without a book, and selects the period's parts. period() and
 * saveAsDefault read back the year and month titles; saveAsDefault writes them to the same
 * settings that defaultPeriod joins.
 */
#include "accounts/PeriodSheet.h"

#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/PopUpSelection.h"
#include "platform/ui/Sheet.h"

#include <QComboBox>

namespace {

void fillMenu(QComboBox* menu, const QStringList& titles, const QString& selected)
{
    // A missing menu is skipped, so a sheet without a cost-centre menu still fills.
    if (!menu)
        return;
    menu->clear();
    menu->addItems(titles);
    // A title the list lacks is still selected, so a saved period outside the book's years
    // survives.
    platform::selectItemWithTitle(menu, selected, platform::MissingTitle::Add);
}

QString titleOf(const QComboBox* menu)
{
    return menu ? menu->currentText() : QString();
}

QString yearOf(const QComboBox* menu)
{
    // Years are trimmed since a combo box may hold typed spaces; month titles come from a fixed
    // pop-up and are used as they stand.
    return titleOf(menu).trimmed();
}

bool isFourDigitYear(const QString& text)
{
    // Exactly four characters, each '0' to '9': "2024" passes, "24" and "20x4" fail.
    if (text.size() != 4)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

PeriodSheet::Period PeriodSheet::defaultPeriod()
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Year and month texts are joined, e.g. "2024" and "03" give "202403".
    return {defaults.stringForKey(SettingKeys::fromYear) + defaults.stringForKey(SettingKeys::fromMonth),
            defaults.stringForKey(SettingKeys::toYear) + defaults.stringForKey(SettingKeys::toMonth)};
}

void PeriodSheet::fill(const Period& period, const QString& costCentre)
{
    OpenBook* book = OpenBook::shared();
    fillMenu(menus_.costCentre, book ? book->costCentreArray() : QStringList(), costCentre);
    const QStringList years = book ? book->yearArray() : QStringList();
    // The first four characters are the year and the next two the month, e.g. "202403" gives
    // "2024" and "03".
    fillMenu(menus_.fromYear, years, period.from.left(4));
    fillMenu(menus_.toYear, years, period.to.left(4));
    // The month menus keep their own items and are only selected.
    platform::selectItemWithTitle(menus_.fromMonth, period.from.mid(4, 2), platform::MissingTitle::Add);
    platform::selectItemWithTitle(menus_.toMonth, period.to.mid(4, 2), platform::MissingTitle::Add);
}

PeriodSheet::Period PeriodSheet::period() const
{
    return {yearOf(menus_.fromYear) + titleOf(menus_.fromMonth),
            yearOf(menus_.toYear) + titleOf(menus_.toMonth)};
}

QString PeriodSheet::costCentre() const
{
    return titleOf(menus_.costCentre);
}

bool PeriodSheet::hasFourDigitYears() const
{
    return isFourDigitYear(yearOf(menus_.fromYear)) && isFourDigitYear(yearOf(menus_.toYear));
}

void PeriodSheet::saveAsDefault() const
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setObject(yearOf(menus_.fromYear), SettingKeys::fromYear);
    defaults.setObject(titleOf(menus_.fromMonth), SettingKeys::fromMonth);
    defaults.setObject(yearOf(menus_.toYear), SettingKeys::toYear);
    defaults.setObject(titleOf(menus_.toMonth), SettingKeys::toMonth);
}

bool PeriodSheet::isUp(const QWidget* window) const
{
    // Without a sheet the answer is always false.
    return menus_.sheet && platform::Sheet::attachedSheet(window) == menus_.sheet;
}
