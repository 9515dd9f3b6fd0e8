/*
 * Tests the settings store that is backed by a property-list file. Registered and computed
 * defaults live in memory and give way to stored values. Stored values are written to the file and
 * read back with their types by a fresh store on a copy. Texts with characters XML forbids come
 * back with the replacement character, and the typed readers convert as listed. A damaged file is
 * kept beside the original, outside changes are picked up and kept, and writes from several
 * threads all land.
 */
#include "platform/core/UserDefaults.h"
#include "platform/core/XmlPropertyList.h"

#include "support/TempDir.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace {

using platform::UserDefaults;
using platform::XmlPropertyList;

class UserDefaultsTest : public ::testing::Test {
protected:
    QString settingsPath() const { return folder.filePath("Quor.plist"); }

    quor::test::TempDir folder;
    // Declared after the folder, so the folder exists by the time the store is built from a path
    // inside it.
    UserDefaults defaults{settingsPath()};
};

TEST_F(UserDefaultsTest, StoredValueHidesTheRegisteredDefaultUntilRemoved)
{
    defaults.registerDefaults({{"savePath", "~"}, {"databaseDriver", "SQLite"}});

    EXPECT_EQ(defaults.objectForKey("savePath"), QVariant("~"));
    // The stored reader ignores registered defaults, so a key that has only a default reads as
    // invalid here.
    EXPECT_FALSE(defaults.storedObjectForKey("savePath").isValid());
    EXPECT_FALSE(defaults.objectForKey("databaseUserName").isValid());

    defaults.setObject("/home/ann/exports", "savePath");
    EXPECT_EQ(defaults.stringForKey("savePath"), "/home/ann/exports");
    EXPECT_EQ(defaults.stringForKey("databaseDriver"), "SQLite");

    // Removing the stored value uncovers the registered default again.
    defaults.removeObjectForKey("savePath");
    EXPECT_EQ(defaults.stringForKey("savePath"), "~");
    // Defaults live in memory only: the file holds none of them.
    EXPECT_FALSE(quor::test::TempDir::read(settingsPath()).contains("SQLite"));
}

TEST_F(UserDefaultsTest, ComputedDefaultFollowsTheStoredValueItIsComputedFrom)
{
    const QString currentYear = QString::number(QDate::currentDate().year());
    // The computed default is given the store itself. It reads the stored toYear and falls back to
    // the current year when none is stored.
    defaults.registerComputedDefault("fromYear", [currentYear](const UserDefaults& settings) {
        const QVariant toYear = settings.storedObjectForKey("toYear");
        return toYear.isValid() ? toYear : QVariant(currentYear);
    });

    EXPECT_EQ(defaults.stringForKey("fromYear"), currentYear);
    defaults.setObject("2023", "toYear");
    EXPECT_EQ(defaults.stringForKey("fromYear"), "2023");
    // A value stored under the key itself wins over its computed default.
    defaults.setObject("2021", "fromYear");
    EXPECT_EQ(defaults.stringForKey("fromYear"), "2021");

    // Registering a plain default replaces the computed one.
    defaults.removeObjectForKey("fromYear");
    defaults.registerDefaults({{"fromYear", "1999"}});
    EXPECT_EQ(defaults.stringForKey("fromYear"), "1999");
}

TEST_F(UserDefaultsTest, PropertyListTreeReadsBackWithItsTypesFromTheFile)
{
    // Covers each property-list type. This includes the largest unsigned 64-bit value, a
    // seven-byte array with a zero byte inside, a UTC date and time, and a list that holds a
    // nested empty dictionary.
    const QVariantMap connection{
        {"databaseDriver", "MySQL"},
        {"port", qint64(3306)},
        {"largest", std::numeric_limits<quint64>::max()},
        {"compress", true},
        {"ratio", 0.125},
        {"bookmark", QByteArray("\x89PNG\0\r\n", 7)},
        {"saved", QDateTime(QDate(2024, 3, 5), QTime(14, 2, 9), QTimeZone::utc())},
        {"labels", QVariantList{"SQLite", qint64(-7), QVariantMap{}}},
    };
    defaults.setObject(connection, "connection");
    defaults.setInteger(42, "count");
    defaults.setBool(false, "showRetainedEarnings");

    // A copy of the file is read afresh, not from this process's cache.
    const QString copyPath = folder.filePath("Copy.plist");
    ASSERT_TRUE(QFile::copy(settingsPath(), copyPath));
    const UserDefaults reread(copyPath);

    const QVariantMap read = reread.dictionaryForKey("connection");
    EXPECT_EQ(read, connection);
    // Integers must come back as signed 64-bit and the largest value as unsigned 64-bit, not
    // merely as equal values.
    EXPECT_EQ(read["port"].typeId(), QMetaType::LongLong);
    EXPECT_EQ(read["largest"].typeId(), QMetaType::ULongLong);
    EXPECT_EQ(read["compress"].typeId(), QMetaType::Bool);
    EXPECT_EQ(read["ratio"].typeId(), QMetaType::Double);
    EXPECT_EQ(read["bookmark"].typeId(), QMetaType::QByteArray);
    EXPECT_EQ(read["saved"].typeId(), QMetaType::QDateTime);
    EXPECT_EQ(read["labels"].toList()[1].typeId(), QMetaType::LongLong);
    EXPECT_EQ(reread.objectForKey("count").typeId(), QMetaType::LongLong);
    EXPECT_EQ(reread.objectForKey("showRetainedEarnings"), QVariant(false));
}

TEST_F(UserDefaultsTest, TextsReadBackFromTheFileAsStoredOrWithXmlsForbiddenCharactersReplaced)
{
    // The first three texts survive unchanged, carriage returns, backslashes, XML specials, tab
    // and non-ASCII included. A control character, a lone high surrogate and U+FFFE each turn into
    // the replacement character.
    const struct {
        QString stored;
        QString read;
    } cases[] = {
        {"C:\\Books\r\n<Zirado> & \"Co\"\t", "C:\\Books\r\n<Zirado> & \"Co\"\t"},
        {"lone\r", "lone\r"},
        {QString::fromUtf8("Gr\xc3\xbc\xc3\x9f \xf0\x9f\x93\x92"), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f \xf0\x9f\x93\x92")},
        {"bell\x07", QStringLiteral("bell\uFFFD")},
        {QStringLiteral("half ") + QChar(0xD83D), QStringLiteral("half \uFFFD")},
        {QStringLiteral("not a character ") + QChar(0xFFFE), QStringLiteral("not a character \uFFFD")},
    };
    for (const auto& each : cases) {
        defaults.setObject(each.stored, "value");
        // The same text is also used as a dictionary key, which must be handled the same way as a
        // value.
        defaults.setObject(QVariantMap{{each.stored, qint64(1)}}, "keyed");
        // An ordinary entry next to the odd ones must read back intact.
        defaults.setObject("Quor", "neighbour");

        const QString copyPath = folder.filePath("Copy.plist");
        // The copy from the previous case is removed first, since QFile::copy does not overwrite
        // an existing file.
        QFile::remove(copyPath);
        ASSERT_TRUE(QFile::copy(settingsPath(), copyPath));
        const UserDefaults reread(copyPath);
        EXPECT_EQ(reread.stringForKey("value"), each.read) << each.stored.toStdString();
        EXPECT_EQ(reread.dictionaryForKey("keyed"), (QVariantMap{{each.read, qint64(1)}})) << each.stored.toStdString();
        EXPECT_EQ(reread.stringForKey("neighbour"), "Quor");
    }
}

TEST_F(UserDefaultsTest, TypedReadersConvertAsPropertyLists)
{
    struct Case {
        QVariant stored;
        QString text;
        qint64 integer;
        bool flag;
    };
    // Worked conversions: the text "06" reads as 6 and true, "YES" as 0 but true, and "no" as
    // false. The number 2.75 truncates to 2 and reads as true. A byte array and an invalid value
    // both give an empty text, 0 and false.
    const Case cases[] = {
        {"06", "06", 6, true},
        {"YES", "YES", 0, true},
        {"no", "no", 0, false},
        {qint64(1), "1", 1, true},
        {false, "0", 0, false},
        {2.75, "2.75", 2, true},
        {QByteArray("06"), "", 0, false},
        {QVariant(), "", 0, false},
    };
    for (const Case& test : cases) {
        defaults.setObject(test.stored, "value");
        EXPECT_EQ(defaults.stringForKey("value"), test.text) << test.stored.toString().toStdString();
        EXPECT_EQ(defaults.integerForKey("value"), test.integer) << test.stored.toString().toStdString();
        EXPECT_EQ(defaults.boolForKey("value"), test.flag) << test.stored.toString().toStdString();
    }
    // A list reads as empty through the data and dictionary readers and whole through the array
    // reader.
    defaults.setObject(QVariantList{"a"}, "value");
    EXPECT_EQ(defaults.dataForKey("value"), QByteArray());
    EXPECT_EQ(defaults.dictionaryForKey("value"), QVariantMap());
    EXPECT_EQ(defaults.arrayForKey("value"), QVariantList{"a"});
}

TEST_F(UserDefaultsTest, DamagedFileIsKeptBesideReadsAsNoStoredValuesAndIsReplacedByTheNextWrite)
{
    // A file cut off in the middle of an element, so it cannot be parsed.
    const QByteArray firstDamage = "<plist version=\"1.0\"><dict><key>databaseName</key><string>Mine.sqlite";
    const QString damagedPath = folder.write("Damaged.plist", firstDamage);
    const QString keptPath = damagedPath + ".damaged";
    UserDefaults damaged(damagedPath);
    damaged.registerDefaults({{"savePath", "~"}});
    // An unreadable file counts as having no stored values, so the registered default shows.
    EXPECT_EQ(damaged.stringForKey("savePath"), "~");

    // This write replaces the damaged file with a readable one, as the copy read below shows, and
    // leaves the damaged bytes at the kept path.
    damaged.setObject("/home/ann", "databaseURL");
    const QString copyPath = folder.filePath("Copy.plist");
    ASSERT_TRUE(QFile::copy(damagedPath, copyPath));
    EXPECT_EQ(UserDefaults(copyPath).stringForKey("databaseURL"), "/home/ann");
    EXPECT_EQ(quor::test::TempDir::read(keptPath), firstDamage);
    // The kept path is handed out once; the second call finds nothing.
    EXPECT_EQ(damaged.takeKeptDamagedFile(), std::optional<QString>(keptPath));
    EXPECT_EQ(damaged.takeKeptDamagedFile(), std::nullopt);

    // A later damage: the newest copy is kept in place of the older one.
    folder.write("Damaged.plist", "garbage");
    // Reading notices the newly damaged file, shows no stored value, and keeps this copy in place
    // of the older one.
    EXPECT_EQ(damaged.stringForKey("databaseURL"), "");
    EXPECT_EQ(quor::test::TempDir::read(keptPath), "garbage");
    EXPECT_EQ(damaged.takeKeptDamagedFile(), std::optional<QString>(keptPath));
}

// Another process's change makes the file grow, so this one notices it by
// the file's size even within the same millisecond.
TEST_F(UserDefaultsTest, ChangesOfAnotherProcessAreReadAndKeptByTheNextWrite)
{
    defaults.setObject("/home/ann", "savePath");
    folder.write("Quor.plist", XmlPropertyList::write(QVariantMap{{"savePath", "/home/ann"}, {"databaseName", "Zirado"}}));

    // The outside change is read without any write from this store.
    EXPECT_EQ(defaults.stringForKey("databaseName"), "Zirado");
    // The write merges into the file as it was changed from outside, so the key the other writer
    // added survives.
    defaults.setObject("MySQL", "databaseDriver");
    const QString copyPath = folder.filePath("Copy.plist");
    ASSERT_TRUE(QFile::copy(settingsPath(), copyPath));
    const UserDefaults reread(copyPath);
    EXPECT_EQ(reread.stringForKey("savePath"), "/home/ann");
    EXPECT_EQ(reread.stringForKey("databaseName"), "Zirado");
    EXPECT_EQ(reread.stringForKey("databaseDriver"), "MySQL");
}

TEST_F(UserDefaultsTest, ThreadsWritingAtOnceLoseNoChange)
{
    // Four threads each store ten distinct keys on the same store, and all forty must be in the
    // file afterwards.
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer)
        writers.emplace_back([this, writer] {
            for (int change = 0; change < 10; ++change)
                defaults.setInteger(change, QStringLiteral("writer%1.change%2").arg(writer).arg(change));
        });
    for (std::thread& writer : writers)
        writer.join();

    const QString copyPath = folder.filePath("Copy.plist");
    ASSERT_TRUE(QFile::copy(settingsPath(), copyPath));
    const UserDefaults reread(copyPath);
    for (int writer = 0; writer < 4; ++writer)
        for (int change = 0; change < 10; ++change)
            EXPECT_EQ(reread.integerForKey(QStringLiteral("writer%1.change%2").arg(writer).arg(change)), change);
}

TEST(UserDefaultsStandard, LivesInTheConfigurationFolderAndCanBeRepointed)
{
    UserDefaults& standard = UserDefaults::standard();
    EXPECT_EQ(standard.filePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quor/Quor.plist");

    quor::test::TempDir folder;
    const QString original = standard.filePath();
    standard.registerDefaults({{"savePath", "~"}});
    // Repointing also drops the registered defaults, as the next check shows.
    standard.reset(folder.filePath("Other.plist"));
    EXPECT_EQ(standard.filePath(), folder.filePath("Other.plist"));
    EXPECT_FALSE(standard.objectForKey("savePath").isValid());
    // Restores the shared standard store's path for later tests.
    standard.reset(original);
}

} // namespace
