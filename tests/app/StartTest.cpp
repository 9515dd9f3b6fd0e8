#include "LauncherBook.h"

#include "app/SavedConnections.h"
#include "app/Start.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"

namespace {

using platform::Alert;
using AlertResponder = platform::TestResponder<Alert>;

TEST(SystemGate, PassesCatalinaAloneAndRefusesEveryOtherVersionWithAQuitAlert)
{
    const Alert::Shown refusal{"This version of Quor will only run on MacOS Catalina",
                               "Sorry. The application will quit now.", {"Quit"}, "", false};
    const struct {
        QString versionText;
        int number;
        bool passes;
    } cases[] = {
        {"Version 10.15 (Build 19A583)", 1015, true},
        {"Version 10.15.7 (Build 19H2)", 1015, true},
        {"Version 11.2.3 (Build 20D91)", 112, false},
        {"Version 10.14.6 (Build 18G84)", 1014, false},
        {"", 0, false},
    };
    for (const auto& each : cases) {
        AlertResponder alerts(QList<int>{Alert::FirstButton});

        EXPECT_EQ(Start::systemVersionNumber(each.versionText), each.number) << each.versionText.toStdString();
        EXPECT_EQ(Start::passSystemGate(each.versionText), each.passes) << each.versionText.toStdString();

        EXPECT_EQ(alerts.shown(), each.passes ? QList<Alert::Shown>() : QList<Alert::Shown>{refusal})
            << each.versionText.toStdString();
    }
    // This build does not run on that system, so the gate stands aside.
    EXPECT_FALSE(Start::systemGateApplies());
}

class StartUp : public LauncherBook {
protected:
    void TearDown() override
    {
        platform::WindowRegistry::closeAll();
        LauncherBook::TearDown();
    }

    void markBookCurrent()
    {
        book_->execute("INSERT INTO db_settings (dbVersion) VALUES (" +
                       RVDataModeller::quotedStringForObject(QUOR_BOOK_VERSION, "SQLite") + ")");
    }

    static QStringList savedLabels()
    {
        QStringList labels;
        for (const QVariant& entry : SavedConnections::read())
            labels.append(entry.toMap().value(SavedConnections::connectionLabelKey).toString());
        return labels;
    }
};

TEST_F(StartUp, OpensTheMainWindowOnTheBookOfTheSettings)
{
    book_->addCompany(Record{{"comLocalCurrency", "KWD"}});
    addCurrency("KWD", formatWithDigits(3));
    addCurrency("USD", formatWithDigits(2));
    markBookCurrent();
    Launcher launcher;
    AlertResponder alerts(QList<int>{});

    ASSERT_TRUE(startUp(launcher));

    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Quor"});
    EXPECT_TRUE(platform::WindowRegistry::windows().value(0)->window()->isVisible());
    EXPECT_EQ(launcher.databaseTypeArray(), (QStringList{"SQLite", "MySQL", "PostgreSQL"}));
    ASSERT_TRUE(launcher.rootObject());
    EXPECT_EQ(launcher.rootObject()->objectForKey("comName"), Value("Test Company"));
    EXPECT_EQ(launcher.currencyArray(), (QStringList{"KWD", "USD"}));
    EXPECT_EQ(Decimal::roundingScale(), 3);
    EXPECT_EQ(savedLabels(), QStringList{"SQLite @" + book_->url() + "/Book.sqlite"});
}

TEST_F(StartUp, WithoutAConnectionFallsBackToTheDefaultBookWithoutAnAlert)
{
    storeConnectionToMissingBook();
    settings().setObject(QStringLiteral("s3cret"), SettingKeys::databasePassword);
    settings().setObject(QStringLiteral("2022"), SettingKeys::toYear);
    Launcher launcher;
    AlertResponder alerts(QList<int>{});

    ASSERT_TRUE(startUp(launcher));

    EXPECT_TRUE(alerts.shown().isEmpty());
    const struct {
        QString key;
        QString stored;
    } cases[] = {
        {SettingKeys::databaseDriver, "SQLite"}, {SettingKeys::databaseURL, documents()},
        {SettingKeys::databaseName, "Zirado.sqlite"}, {SettingKeys::databaseUserName, ""},
        {SettingKeys::fromYear, "2024"}, {SettingKeys::toYear, "2024"},
        {SettingKeys::fromMonth, "03"}, {SettingKeys::toMonth, "03"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(settings().storedObjectForKey(each.key), QVariant(each.stored)) << each.key.toStdString();
    EXPECT_FALSE(settings().storedObjectForKey(SettingKeys::databasePassword).isValid());
    EXPECT_EQ(savedLabels(), (QStringList{"SQLite @" + folder_.path() + "/Missing.sqlite",
                                          "SQLite @" + defaultBookPath()}));
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList{"Quor"});
    ASSERT_TRUE(launcher.rootObject());
    EXPECT_EQ(launcher.rootObject()->objectForKey("comName"), Value("Zirado Sample Trading Ltd"));
}

TEST_F(StartUp, ABookOfAnotherVersionAsksToUpgradeOrQuitAndIsUpgradedOnRequest)
{
    const Alert::Shown question{
        "The default Zirado will be upgraded for use with this version of Quor. Proceed to upgrade?",
        "Please backup your Zirado before upgrading.", {"Upgrade", "Quit"}, "", false};
    book_->addCompany();
    Launcher::initialize();
    const struct {
        const char* name;
        int answer;
        bool runs;
    } cases[] = {{"Quit", Alert::SecondButton, false}, {"Upgrade", Alert::FirstButton, true}};
    for (const auto& each : cases) {
        Launcher launcher;
        Start start(&launcher);
        AlertResponder alerts(QList<int>{each.answer});

        EXPECT_EQ(start.awakeFromNib(), each.runs) << each.name;

        EXPECT_EQ(alerts.shown(), QList<Alert::Shown>{question}) << each.name;
        EXPECT_EQ(platform::WindowRegistry::titles(), each.runs ? QStringList{"Quor"} : QStringList()) << each.name;
        EXPECT_EQ(launcher.rootObject().has_value(), each.runs) << each.name;
        EXPECT_EQ(Launcher::versionStringForZirado(*book_->newModeller()),
                  each.runs ? QStringLiteral(QUOR_BOOK_VERSION) : QStringLiteral("0"))
            << each.name;
        platform::WindowRegistry::closeAll();
    }
}

} // namespace
