// The reports tab of the preferences window: the report period brought into
// the year list and stored, the default cost centre following the cost-centre
// list, and the retained-earnings setting.

#include "LauncherBook.h"

#include "app/Preferences.h"
#include "app/SetupListController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <optional>

namespace {

class ReportsTab : public LauncherBook {
protected:
    void SetUp() override
    {
        LauncherBook::SetUp();
        // Financial years from 2022; vouchers until 2025; today is 15 March 2024.
        book_->addCompany(Record{{"comFYStartYear", 2022}});
        book_->addVoucher("GE", QDate(2025, 2, 1));
        book_->addCostCentre("NORTH", "North");
        book_->addCostCentre("SOUTH", "South");
        book_->addCostCentre("N-HARBOUR", "Harbour", 2);
        launcher_ = std::make_unique<Launcher>();
    }

    void TearDown() override
    {
        platform::WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        launcher_.reset();
        LauncherBook::TearDown();
    }

    Preferences& open()
    {
        launcher_->book().setUpQuorCoreData();
        preferences_ = new Preferences;
        preferences_->showWindow();
        EXPECT_EQ(preferences_->missingOutlets(), QStringList());
        return *preferences_;
    }

    static QStringList items(const QComboBox* popUp)
    {
        QStringList titles;
        for (int index = 0; index < popUp->count(); ++index)
            titles.append(popUp->itemText(index));
        return titles;
    }

    // The period as the pop-ups show it and as the settings hold it.
    QString shownPeriod() const
    {
        return QStringList{preferences_->fromYear->currentText(), preferences_->fromMonth->currentText(),
                           preferences_->toYear->currentText(), preferences_->toMonth->currentText()}
            .join('-');
    }
    static QString storedPeriod()
    {
        return QStringList{settings().stringForKey(SettingKeys::fromYear), settings().stringForKey(SettingKeys::fromMonth),
                           settings().stringForKey(SettingKeys::toYear), settings().stringForKey(SettingKeys::toMonth)}
            .join('-');
    }

    static void storePeriod(const QString& fromYear, const QString& fromMonth, const QString& toYear,
                            const QString& toMonth)
    {
        settings().setObject(fromYear, SettingKeys::fromYear);
        settings().setObject(fromMonth, SettingKeys::fromMonth);
        settings().setObject(toYear, SettingKeys::toYear);
        settings().setObject(toMonth, SettingKeys::toMonth);
    }

    // Chooses an item of a pop-up as the user does.
    static void choose(QComboBox* popUp, const QString& title)
    {
        const int index = popUp->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
    }

    std::unique_ptr<Launcher> launcher_;
    Preferences* preferences_ = nullptr;
};

TEST_F(ReportsTab, ThePeriodIsBroughtIntoTheYearListAndStored)
{
    struct Case {
        const char* stored; // fromYear-fromMonth-toYear-toMonth
        const char* shown;
    };
    const Case cases[] = {
        {"2023-04-2024-06", "2023-04-2024-06"},
        // Before the first financial year: raised to it.
        {"2019-01-2023-12", "2022-01-2023-12"},
        // After the last year with data: lowered to it.
        {"2023-01-2031-12", "2023-01-2025-12"},
        // The last year before the first becomes the first; months are not compared.
        {"2024-11-2023-02", "2024-11-2024-02"},
        // Both beyond the list: both brought into it.
        {"2030-05-2031-06", "2025-05-2025-06"},
    };
    Preferences& preferences = open();
    EXPECT_EQ(items(preferences.fromYear), (QStringList{"2022", "2023", "2024", "2025"}));
    EXPECT_EQ(items(preferences.toYear), items(preferences.fromYear));
    EXPECT_EQ(preferences.fromMonth->count(), 12);
    EXPECT_EQ(preferences.toMonth->itemText(0), "01");
    for (const Case& test : cases) {
        const QStringList parts = QString::fromLatin1(test.stored).split('-');
        storePeriod(parts[0], parts[1], parts[2], parts[3]);
        preferences.updatePeriodPreferences();
        EXPECT_EQ(shownPeriod(), QLatin1String(test.shown)) << test.stored;
        EXPECT_EQ(storedPeriod(), QLatin1String(test.shown)) << test.stored;
    }
}

TEST_F(ReportsTab, ThePopUpsStoreTheUsersChoiceAndThisMonthSetsBoth)
{
    storePeriod("2023", "01", "2023", "12");
    Preferences& preferences = open();
    choose(preferences.fromYear, "2022");
    choose(preferences.toMonth, "07");
    EXPECT_EQ(storedPeriod(), "2022-01-2023-07");

    preferences.setToCurrentPeriod();
    EXPECT_EQ(shownPeriod(), "2024-03-2024-03");
    EXPECT_EQ(storedPeriod(), "2024-03-2024-03");

    // A voucher in a later year extends the year list when it is saved.
    book_->addVoucher("GE", QDate(2026, 5, 1));
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("PeriodSaved"));
    EXPECT_EQ(items(preferences.fromYear).last(), "2026");

    EXPECT_FALSE(preferences.showRetainedEarningsCheckbox->isChecked());
    preferences.showRetainedEarningsCheckbox->click();
    EXPECT_TRUE(settings().boolForKey(SettingKeys::showRetainedEarnings));
    preferences.showRetainedEarningsCheckbox->click();
    EXPECT_FALSE(settings().boolForKey(SettingKeys::showRetainedEarnings));
}

// The cost centres change through the cost-centre list of the same window,
// which announces each change once it is stored.
TEST_F(ReportsTab, TheDefaultCostCentreFollowsTheCostCentreList)
{
    settings().setObject(QStringLiteral("SOUTH"), SettingKeys::costCentre1);
    Preferences& preferences = open();
    QComboBox* costCentre = preferences.costCentre1;
    EXPECT_EQ(items(costCentre), (QStringList{"ALL", "NORTH", "SOUTH"}));
    EXPECT_EQ(costCentre->currentText(), "SOUTH");
    QTabWidget* tabs = preferences.tabView();
    for (int index = 0; index < tabs->count(); ++index) {
        if (tabs->tabText(index) == QLatin1String("Special Accounts"))
            tabs->setCurrentIndex(index);
    }
    SetupListController& list = *preferences.setupListController();
    const auto row = [](const char* code, int level = 1) {
        return Record{{"costcentre", QStringLiteral("Level %1").arg(level)},
                      {"centrelevel", level},
                      {"code", code},
                      {"description", code}};
    };
    struct Step {
        const char* what;
        std::optional<Record> newRow;
        std::optional<Record> oldRow;
        QStringList items;
        const char* selected;
    };
    const Step steps[] = {
        {"the selected code renamed", row("WEST"), row("SOUTH"), {"ALL", "NORTH", "WEST"}, "WEST"},
        {"another code added", row("EAST"), std::nullopt, {"ALL", "NORTH", "WEST", "EAST"}, "ALL"},
        {"a level-2 code added", row("W-PIER", 2), std::nullopt, {"ALL", "NORTH", "WEST", "EAST"}, "ALL"},
    };
    for (const Step& step : steps) {
        QString error;
        ASSERT_TRUE(list.saveRowData(step.newRow, step.oldRow, &error)) << error.toStdString();
        EXPECT_EQ(items(costCentre), step.items) << step.what;
        EXPECT_EQ(costCentre->currentText(), QLatin1String(step.selected)) << step.what;
        EXPECT_EQ(settings().stringForKey(SettingKeys::costCentre1), QLatin1String(step.selected)) << step.what;
    }

    // Another code deleted while one is chosen: back to "ALL".
    choose(costCentre, "WEST");
    EXPECT_EQ(settings().stringForKey(SettingKeys::costCentre1), "WEST");
    QString error;
    ASSERT_TRUE(list.saveRowData(std::nullopt, row("NORTH"), &error)) << error.toStdString();
    EXPECT_EQ(items(costCentre), (QStringList{"ALL", "WEST", "EAST"}));
    EXPECT_EQ(costCentre->currentText(), "ALL");

    // A code the book no longer holds shows and stores "ALL".
    settings().setObject(QStringLiteral("GONE"), SettingKeys::costCentre1);
    preferences.updatePeriodPreferences();
    EXPECT_EQ(costCentre->currentText(), "ALL");
    EXPECT_EQ(settings().stringForKey(SettingKeys::costCentre1), "ALL");
}

} // namespace
