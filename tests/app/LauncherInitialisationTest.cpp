/*
 * Checks what Launcher::initialize writes into a fresh settings file: defaults registered on a
 * first start, the report period, the retained-earnings flag and the list of saved connections.
 * Saved connections are kept as an archive nested inside another; storedEntries unpacks both
 * layers itself so the stored layout is checked, and SavedConnections::read is compared against
 * that result. The fixture fixes today at 15 March 2024, which sets the default report period.
 */
#include "FreshProfile.h"

#include "book/SavedConnections.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <optional>

namespace {

using LauncherInitialisation = FreshProfile;

// The saved connections as stored: read straight from the two nested
// archives, so that the stored format itself is checked.
QVariantList storedEntries()
{
    // The outer archive comes from the saved-connections setting; its "savedConnections" key must
    // hold bytes, which are unarchived again into the list of entry maps.
    const platform::KeyedUnarchiver outer(platform::UserDefaults::standard().dataForKey(SettingKeys::savedConnections));
    EXPECT_TRUE(outer.isValid()) << outer.errorString().toStdString();
    const QVariant inner = outer.decodeObject(QStringLiteral("savedConnections"));
    EXPECT_EQ(inner.typeId(), QMetaType::QByteArray);
    return platform::KeyedUnarchiver::unarchiveObjectWithData(inner.toByteArray()).toList();
}

// Collects each entry's connectionLabel in stored order; an entry without one adds an empty
// string.
QStringList labelsOf(const QVariantList& entries)
{
    QStringList labels;
    for (const QVariant& entry : entries)
        labels.append(entry.toMap().value(QStringLiteral("connectionLabel")).toString());
    return labels;
}

// Saved connections written by an earlier version: an SQLite book with a
// bookmark, then a MySQL connection that still holds its password.
QByteArray earlierSavedConnections()
{
    // The source-folder macro and the path are adjacent literals, so the fixture is read from the
    // source tree.
    return quor::test::TempDir::read(QStringLiteral(QUOR_SOURCE_DIR "/tests/support/fixtures/saved-connections.plist"));
}

// Each default reads as expected yet has no stored value, so it is registered, not written.
// showRetainedEarnings, by contrast, is stored as false, and the default SQLite book in Documents
// becomes the only saved entry.
TEST_F(LauncherInitialisation, RegistersTheDefaultsOfAFirstStart)
{
    Launcher::initialize();

    const struct {
        QString key;
        QString expected;
    } cases[] = {
        {SettingKeys::fromYear, "2024"},
        {SettingKeys::fromMonth, "03"},
        {SettingKeys::toYear, "2024"},
        {SettingKeys::toMonth, "03"},
        {SettingKeys::costCentre1, "ALL"},
        {SettingKeys::savePath, "~"},
        {SettingKeys::databaseDriver, "SQLite"},
        {SettingKeys::databaseURL, documents()},
        {SettingKeys::databaseName, "Zirado.sqlite"},
        {SettingKeys::databaseUserName, ""},
        {SettingKeys::databasePassword, ""},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(settings().objectForKey(each.key), QVariant(each.expected)) << each.key.toStdString();
        EXPECT_FALSE(settings().storedObjectForKey(each.key).isValid()) << each.key.toStdString();
    }
    EXPECT_EQ(settings().storedObjectForKey(SettingKeys::showRetainedEarnings), QVariant(false));
    EXPECT_EQ(labelsOf(storedEntries()), QStringList{"SQLite @" + documents() + "/Zirado.sqlite"});
}

// A stored end of June 2023 moves the start to that same month instead of today's March 2024.
TEST_F(LauncherInitialisation, ReportPeriodStartsWhereTheStoredOneEnds)
{
    settings().setObject(QStringLiteral("2023"), SettingKeys::toYear);
    settings().setObject(QStringLiteral("06"), SettingKeys::toMonth);

    Launcher::initialize();

    EXPECT_EQ(settings().stringForKey(SettingKeys::fromYear), QStringLiteral("2023"));
    EXPECT_EQ(settings().stringForKey(SettingKeys::fromMonth), QStringLiteral("06"));
    EXPECT_EQ(settings().stringForKey(SettingKeys::toYear), QStringLiteral("2023"));
    EXPECT_EQ(settings().stringForKey(SettingKeys::toMonth), QStringLiteral("06"));
}

// The cases run in order on one settings file: a missing flag is stored as false, and a stored
// true or false is kept.
TEST_F(LauncherInitialisation, ShowRetainedEarningsKeepsTheUsersChoiceAndIsStoredAsNoOtherwise)
{
    const struct {
        std::optional<bool> stored;
        bool expected;
    } cases[] = {{std::nullopt, false}, {true, true}, {false, false}};
    for (const auto& each : cases) {
        if (each.stored)
            settings().setBool(*each.stored, SettingKeys::showRetainedEarnings);
        else
            settings().removeObjectForKey(SettingKeys::showRetainedEarnings);

        Launcher::initialize();

        EXPECT_EQ(settings().storedObjectForKey(SettingKeys::showRetainedEarnings), QVariant(each.expected))
            << "stored: " << (each.stored ? (*each.stored ? "YES" : "NO") : "never");
    }
}

// Two starts must not duplicate the entry: the MySQL connection is saved once, labelled driver
// user@url/name, and the stored password setting is not copied into it.
TEST_F(LauncherInitialisation, TwoStartsSaveTheConnectionOnceAndWithoutItsPassword)
{
    storeConnection(QStringLiteral("MySQL"), QStringLiteral("books.example.com"), QStringLiteral("ledger"),
                    QStringLiteral("ana"));
    settings().setObject(QStringLiteral("s3cret"), SettingKeys::databasePassword);

    Launcher::initialize();
    Launcher::initialize();

    const QVariantList entries = storedEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().toMap(), (QVariantMap{{"databaseDriver", "MySQL"},
                                                    {"databaseURL", "books.example.com"},
                                                    {"databaseName", "ledger"},
                                                    {"databaseUserName", "ana"},
                                                    {"connectionLabel", "MySQL ana@books.example.com/ledger"}}));

    // A connection record that carries a password (as the preferences hold
    // one) is saved without it.
    Launcher::synchronizeSavedConnections(QVariantMap{{"databaseDriver", "PostgreSQL"},
                                                      {"databaseURL", "db.example.com"},
                                                      {"databaseName", "books"},
                                                      {"databaseUserName", "bo"},
                                                      {"databasePassword", "pw"}});
    // The synchronized connection is appended as the second entry, with the same label form and
    // without its password.
    EXPECT_EQ(storedEntries().value(1).toMap(), (QVariantMap{{"databaseDriver", "PostgreSQL"},
                                                             {"databaseURL", "db.example.com"},
                                                             {"databaseName", "books"},
                                                             {"databaseUserName", "bo"},
                                                             {"connectionLabel", "PostgreSQL bo@db.example.com/books"}}));
}

// The earlier list's two entries stay first and unchanged, their bookmark bytes and old password
// field included, and the default connection is appended as the third; SavedConnections::read
// returns the same list as the raw unpacking.
TEST_F(LauncherInitialisation, AppendsToTheSavedConnectionsOfAnEarlierVersionAndKeepsTheirEntries)
{
    settings().setObject(earlierSavedConnections(), SettingKeys::savedConnections);

    Launcher::initialize();

    const QVariantList entries = storedEntries();
    EXPECT_EQ(labelsOf(entries), (QStringList{"SQLite @/Users/ana/Documents/Zirado.sqlite",
                                              "MySQL ana@books.example.com/zirado_2024",
                                              "SQLite @" + documents() + "/Zirado.sqlite"}));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).toMap().value("SandboxedDatabasePath"), QVariant(QByteArray("book\0\xff", 6)));
    EXPECT_EQ(entries.at(1).toMap().value("databasePassword"), QVariant("s3cret"));
    EXPECT_EQ(SavedConnections::read(), entries);
}

TEST_F(LauncherInitialisation, LeavesTheSavedConnectionsAloneWhenTheConnectionIsListed)
{
    const QByteArray earlier = earlierSavedConnections();
    settings().setObject(earlier, SettingKeys::savedConnections);
    storeConnection(QStringLiteral("MySQL"), QStringLiteral("books.example.com"), QStringLiteral("zirado_2024"),
                    QStringLiteral("ana"));

    Launcher::initialize();

    // The current connection's label already matches a saved entry, so the stored bytes stay
    // exactly as written, without being encoded again.
    EXPECT_EQ(settings().dataForKey(SettingKeys::savedConnections), earlier);
}

TEST_F(LauncherInitialisation, SavedConnectionsThatCannotBeReadCountAsNone)
{
    platform::KeyedArchiver otherKey;
    otherKey.encodeObject(QStringLiteral("x"), QStringLiteral("somethingElse"));
    const struct {
        const char* name;
        QByteArray stored;
    } cases[] = {
        {"an archive without the list", otherKey.finishEncoding()},
        {"bytes that are no archive", QByteArray("not an archive")},
    };
    // An archive without the list and bytes that are no archive both read as empty, and initialize
    // then replaces them with a list holding only the default connection.
    for (const auto& each : cases) {
        settings().setObject(each.stored, SettingKeys::savedConnections);
        EXPECT_TRUE(SavedConnections::read().isEmpty()) << each.name;

        Launcher::initialize();

        EXPECT_EQ(labelsOf(storedEntries()), QStringList{"SQLite @" + documents() + "/Zirado.sqlite"}) << each.name;
    }
}

} // namespace
