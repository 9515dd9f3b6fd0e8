/*
 * Tests writing values into keyed archives and reading them back. archivedDataWithRootObject turns
 * a QVariant tree or a KeyedObject into binary property-list bytes, and unarchiveObjectWithData
 * reads them back. A KeyedArchiver instance gathers top-level keys until finishEncoding returns
 * the bytes, which a KeyedUnarchiver instance then reads key by key. libplist parses the output on
 * its own to check the archive's layout, and fixture files check files written elsewhere,
 * including damaged ones, which must fail with exact messages.
 */
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include "support/TempDir.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <limits>
#include <memory>

using platform::KeyedArchiver;
using platform::KeyedObject;
using platform::KeyedUnarchiver;

namespace {

// QUOR_SOURCE_DIR is a string literal joined with the fixture directory at compile time, so the
// fixtures are read from the source tree wherever the test runs.
QByteArray fixture(const char* name)
{
    return quor::test::TempDir::read(QStringLiteral(QUOR_SOURCE_DIR "/tests/support/fixtures/") + name);
}

// The class list runs from the most specific class to NSObject, the order the layout test finds
// again in $classname and $classes. Values are encoded in the order given.
KeyedObject keyedObject(QStringList classes, const QList<std::pair<QString, QVariant>>& values)
{
    KeyedObject object(std::move(classes));
    for (const auto& [key, value] : values)
        object.encodeObject(value, key);
    return object;
}

// The parsed property list of an archive, for looking at its layout.
using Plist = std::unique_ptr<void, decltype(&plist_free)>;

// On bytes that are not a binary plist, root stays null. The Plist takes ownership and frees it
// with plist_free, and callers assert that it is not null.
Plist parse(const QByteArray& bytes)
{
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    return Plist(root, &plist_free);
}

// plist_get_string_val hands back its own copy of the text, which is released with free once it
// has been turned into a QString.
QString stringAt(plist_t node)
{
    char* text = nullptr;
    plist_get_string_val(node, &text);
    const QString result = QString::fromUtf8(text);
    free(text);
    return result;
}

// A UID value is an index into the $objects array; the layout test follows these by hand.
uint64_t uidAt(plist_t node)
{
    uint64_t value = 0;
    plist_get_uid_val(node, &value);
    return value;
}

} // namespace

TEST(KeyedArchiver, RoundTripKeepsEveryKindOfValue)
{
    // Each entry tests one edge: an emoji outside the BMP, empty text, 5000000000 (beyond 32 bits)
    // and the smallest qint64, bools next to integers, 0.1 as an inexact double, bytes with NUL
    // and 0xfe, an empty nested list, and a KeyedObject holding a map.
    const QVariantMap tree{
        {"text", QString::fromUtf8("Café € 😀")},
        {"empty", QString("")},
        {"negative", qint64(-7)},
        {"large", qint64(5000000000)},
        {"smallest", std::numeric_limits<qint64>::min()},
        {"yes", true},
        {"no", false},
        {"ratio", 0.1},
        {"bytes", QByteArray("\x00\x01\xfe", 3)},
        {"list", QVariantList{qint64(1), QString("two"), QVariantList{}, QVariantMap{{"k", 2.5}}}},
        {"formatter", QVariant::fromValue(keyedObject({"RVSample", "NSObject"},
                                                      {{"style", qint64(3)},
                                                       {"format", QString("#,##0.00")},
                                                       {"shown", true},
                                                       {"nested", QVariantMap{{"a", QString("b")}}}}))},
    };

    // The error stays empty when unarchiving succeeds.
    QString error;
    const QVariant read =
        KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(tree), &error);

    EXPECT_EQ(error, "");
    EXPECT_EQ(read, QVariant(tree));
}

TEST(KeyedArchiver, TopLevelKeysAndNestedArchive)
{
    // The bytes of one archive are stored as a value inside another. The savedConnections fixture
    // in the test below has this same shape.
    const QVariantList entries{QVariantMap{{"databaseDriver", QString("SQLite")}}};
    KeyedArchiver archiver;
    archiver.encodeObject(KeyedArchiver::archivedDataWithRootObject(entries), "savedConnections");
    archiver.encodeInt(-12, "count");
    archiver.encodeBool(true, "flag");
    archiver.encodeDouble(1.5, "ratio");
    archiver.encodeObject(QVariant(), "nothing");

    const KeyedUnarchiver unarchiver(archiver.finishEncoding());

    ASSERT_TRUE(unarchiver.isValid()) << unarchiver.errorString().toStdString();
    EXPECT_EQ(unarchiver.decodeInt("count"), -12);
    EXPECT_TRUE(unarchiver.decodeBool("flag"));
    EXPECT_EQ(unarchiver.decodeDouble("ratio"), 1.5);
    EXPECT_FALSE(unarchiver.containsValue("nothing"));
    // The nested bytes come back as a byte array and must be unarchived a second time to get the
    // entries.
    EXPECT_EQ(
        KeyedUnarchiver::unarchiveObjectWithData(unarchiver.decodeObject("savedConnections").toByteArray()),
        QVariant(entries));
}

// Readers on the original platform expect this layout: numbers of a keyed
// object inline, its texts in $objects, and $class naming a class dictionary.
TEST(KeyedArchiver, WritesTheKeyedArchiveLayout)
{
    const KeyedObject object =
        keyedObject({"RVSample", "NSObject"}, {{"size", qint64(3)}, {"format", QString("0.00")}});
    // Parsing with libplist rather than KeyedUnarchiver checks the bytes themselves, not just that
    // the two classes agree with each other.
    const Plist archive = parse(KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(object)));
    ASSERT_NE(archive.get(), nullptr);

    EXPECT_EQ(stringAt(plist_dict_get_item(archive.get(), "$archiver")), "NSKeyedArchiver");
    uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(archive.get(), "$version"), &version);
    EXPECT_EQ(version, 100000u);
    plist_t objects = plist_dict_get_item(archive.get(), "$objects");
    // The $objects array starts with the string "$null".
    EXPECT_EQ(stringAt(plist_array_get_item(objects, 0)), "$null");

    // $top's "root" is a UID, and the object at that index in $objects is the root's dictionary.
    plist_t root = plist_array_get_item(
        objects, uint32_t(uidAt(plist_dict_get_item(plist_dict_get_item(archive.get(), "$top"), "root"))));
    uint64_t size = 0;
    plist_get_uint_val(plist_dict_get_item(root, "size"), &size);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(stringAt(plist_array_get_item(objects, uint32_t(uidAt(plist_dict_get_item(root, "format"))))),
              "0.00");
    // $class is a UID as well. It points to a dictionary naming the class and listing its chain in
    // the order keyedObject was given.
    plist_t classDictionary =
        plist_array_get_item(objects, uint32_t(uidAt(plist_dict_get_item(root, "$class"))));
    EXPECT_EQ(stringAt(plist_dict_get_item(classDictionary, "$classname")), "RVSample");
    plist_t classes = plist_dict_get_item(classDictionary, "$classes");
    ASSERT_EQ(plist_array_get_size(classes), 2u);
    EXPECT_EQ(stringAt(plist_array_get_item(classes, 1)), "NSObject");
}

// The settings fixture holds savedConnections as the bytes of a nested archive, so it is decoded
// twice. Byte data containing NUL and 0xff comes back as a QByteArray, not as text.
TEST(KeyedUnarchiver, ReadsSavedConnectionsOfEarlierVersions)
{
    const KeyedUnarchiver settings(fixture("saved-connections.plist"));
    ASSERT_TRUE(settings.isValid()) << settings.errorString().toStdString();

    const QVariant entries =
        KeyedUnarchiver::unarchiveObjectWithData(settings.decodeObject("savedConnections").toByteArray());

    const QVariantList expected{
        QVariantMap{{"databaseDriver", QString("SQLite")},
                    {"databaseURL", QString("/Users/ana/Documents")},
                    {"databaseName", QString("Zirado.sqlite")},
                    {"databaseUserName", QString("")},
                    {"connectionLabel", QString("SQLite @/Users/ana/Documents/Zirado.sqlite")},
                    {"SandboxedDatabasePath", QByteArray("book\x00\xff", 6)}},
        QVariantMap{{"databaseDriver", QString("MySQL")},
                    {"databaseURL", QString("books.example.com")},
                    {"databaseName", QString("zirado_2024")},
                    {"databaseUserName", QString("ana")},
                    {"connectionLabel", QString("MySQL ana@books.example.com/zirado_2024")},
                    {"databasePassword", QString("s3cret")}},
    };
    EXPECT_EQ(entries, QVariant(expected));
}

// A class the unarchiver does not turn into a Qt value comes back as a KeyedObject holding its
// class chain and its keys. The colour's NSRGB value is 6 bytes, and its trailing NUL is kept.
TEST(KeyedUnarchiver, ReadsMutableClassesAndUnknownObjectsByShape)
{
    QString error;
    const QVariant root = KeyedUnarchiver::unarchiveObjectWithData(fixture("typed-values.plist"), &error);
    ASSERT_EQ(error, "");

    const QVariantMap expected{
        {"negative", qint64(-7)},
        {"large", qint64(5000000000)},
        {"flag", true},
        {"ratio", 0.25},
        {"bytes", QByteArray("\x00\x01\xfe", 3)},
        {"text", QString::fromUtf8("Café €")},
        {"list", QVariantList{qint64(1), QString("two"), QVariantMap{{"inner", false}}}},
        // "NSCustom" was encoded as nil: absent.
        {"colour",
         QVariant::fromValue(keyedObject(
             {"NSColor", "NSObject"}, {{"NSColorSpace", qint64(1)}, {"NSRGB", QByteArray("1 0 0\x00", 6)}}))},
    };
    EXPECT_EQ(root, QVariant(expected));
}

// Each fixture is damaged in a single way: a reference past the end of $objects, an object that
// contains itself, a dictionary whose key and value counts differ, a $class reference out of
// range, or missing top keys.
TEST(KeyedUnarchiver, RefusesDamagedArchives)
{
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"damaged-reference.plist", "damaged keyed archive: reference 9 lies outside the 3 archived objects"},
        {"damaged-cycle.plist", "damaged keyed archive: object 1 contains itself"},
        {"damaged-counts.plist", "damaged keyed archive: a dictionary has 2 keys but 1 values"},
        {"damaged-class.plist", "damaged keyed archive: reference 5 lies outside the 2 archived objects"},
        {"damaged-shape.plist", "not a keyed archive: $top or $objects is missing"},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.file);
        const KeyedUnarchiver unarchiver(fixture(damaged.file));
        EXPECT_FALSE(unarchiver.isValid());
        EXPECT_EQ(unarchiver.errorString(), damaged.error);
        // A refused archive exposes no top-level values, so decoding keys from it finds nothing.
        EXPECT_TRUE(unarchiver.topLevel().values().isEmpty());
    }
}

// Every proper prefix of a valid archive, from empty to one byte short, must be refused. Checking
// that the size is over 1000 makes sure the loop covers many cut points.
TEST(KeyedUnarchiver, RefusesEveryTruncationAndForeignBytes)
{
    const QByteArray archive = fixture("saved-connections.plist");
    ASSERT_GT(archive.size(), 1000);
    for (qsizetype length = 0; length < archive.size(); ++length) {
        const KeyedUnarchiver unarchiver(archive.left(length));
        ASSERT_FALSE(unarchiver.isValid()) << "accepted the first " << length << " bytes";
    }
    // The bare header, an XML property list and 64 bytes of 0xff all get the same message, so only
    // binary property lists are accepted.
    for (const QByteArray& foreign :
         {QByteArray("bplist00"), QByteArray("<plist></plist>"), QByteArray(64, '\xff')}) {
        QString error;
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(foreign, &error).isValid());
        EXPECT_EQ(error, "not a binary property list");
    }
}
