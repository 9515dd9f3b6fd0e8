// The period sheet on its own menus: what it selects for a period (also one
// outside the menus' titles), what it reads back, when its years count as
// years, and the default period it saves and reads.

#include "accounts/PeriodSheet.h"
#include "book/SettingKeys.h"
#include "platform/core/UserDefaults.h"

#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PeriodSheetMenus : public ::testing::Test {
protected:
    // Year menus as the journal lists have them (combo boxes the user may
    // type into) or as the reports have them (pop-ups); month pop-ups of
    // the two-digit months.
    void makeMenus(bool editableYears)
    {
        for (QComboBox* year : {&fromYear_, &toYear_})
            year->setEditable(editableYears);
        for (QComboBox* month : {&fromMonth_, &toMonth_})
            for (int number = 1; number <= 12; ++number)
                month->addItem(QString::asprintf("%02d", number));
        sheet_.setMenus({&window_, &fromYear_, &fromMonth_, &toYear_, &toMonth_, nullptr});
    }

    QStringList shown() const
    {
        return {fromYear_.currentText(), fromMonth_.currentText(), toYear_.currentText(),
                toMonth_.currentText()};
    }

    QWidget window_;
    QComboBox fromYear_;
    QComboBox fromMonth_;
    QComboBox toYear_;
    QComboBox toMonth_;
    PeriodSheet sheet_;
};

struct FillCase {
    bool editableYears;
    const char* from;
    const char* to;
    QStringList shown;
    bool fromYearListed; // a pop-up takes a year it lacks as an item, a combo box as typed text
};

// The year menus hold the book's years; no book has the years 1901 and 1902.
TEST_F(PeriodSheetMenus, SelectsThePeriodAndReadsItBack)
{
    const FillCase cases[] = {
        {false, "190102", "190211", {"1901", "02", "1902", "11"}, true},
        {true, "190102", "190211", {"1901", "02", "1902", "11"}, false},
        {false, "190112", "190112", {"1901", "12", "1901", "12"}, true},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.editableYears ? " typed" : " pop-up"));
        for (QComboBox* menu : {&fromYear_, &toYear_, &fromMonth_, &toMonth_})
            menu->clear();
        makeMenus(c.editableYears);
        sheet_.fill({QString::fromLatin1(c.from), QString::fromLatin1(c.to)}, QString());
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(fromYear_.findText(c.shown.first()) >= 0, c.fromYearListed);
        const PeriodSheet::Period period = sheet_.period();
        EXPECT_EQ(period.from, QString::fromLatin1(c.from));
        EXPECT_EQ(period.to, QString::fromLatin1(c.to));
    }
}

TEST_F(PeriodSheetMenus, TakesOnlyFourDigitYearsAsYearsAndTrimsThem)
{
    makeMenus(true);
    const struct {
        const char* fromYear;
        const char* toYear;
        bool years;
    } cases[] = {
        {"2024", "2025", true}, {" 2024 ", "2025", true}, {"", "2025", false},
        {"24", "2025", false},  {"2024", "20x5", false},  {"2024", "20245", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fromYear) + " / " + c.toYear);
        fromYear_.setEditText(QString::fromLatin1(c.fromYear));
        toYear_.setEditText(QString::fromLatin1(c.toYear));
        EXPECT_EQ(sheet_.hasFourDigitYears(), c.years);
    }
    fromYear_.setEditText(" 2024 ");
    fromMonth_.setCurrentText("03");
    EXPECT_EQ(sheet_.period().from, "202403");
}

TEST_F(PeriodSheetMenus, SavesTheChosenPeriodAsTheDefault)
{
    makeMenus(false);
    sheet_.fill({"202403", "202506"}, QString());
    sheet_.saveAsDefault();
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey(SettingKeys::fromYear), "2024");
    EXPECT_EQ(defaults.stringForKey(SettingKeys::fromMonth), "03");
    EXPECT_EQ(defaults.stringForKey(SettingKeys::toYear), "2025");
    EXPECT_EQ(defaults.stringForKey(SettingKeys::toMonth), "06");
    EXPECT_EQ(PeriodSheet::defaultPeriod().from, "202403");
    EXPECT_EQ(PeriodSheet::defaultPeriod().to, "202506");
    EXPECT_FALSE(sheet_.isUp(&window_));
}

} // namespace
