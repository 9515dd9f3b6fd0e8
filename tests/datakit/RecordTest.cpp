// Records keep the order in which keys were first set, share their container
// between handles, and show themselves in the dictionary text form; values
// compare numbers by value and travel in QVariant.

#include "datakit/HexData.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Joining the keys with commas turns any key-order difference into a readable text mismatch.
std::string keysOf(const Record& record)
{
    return record.allKeys().join(QLatin1Char(',')).toStdString();
}

TEST(Record, KeepsTheOrderOfFirstSetting)
{
    Record record;
    for (const char* key : {"a", "b", "c", "d", "e"})
        record.setObject(QString::fromLatin1(key).toUpper(), QString::fromLatin1(key));
    EXPECT_EQ(keysOf(record), "a,b,c,d,e");

    // Overwriting an existing key keeps its place.
    record.setObject(2, QStringLiteral("b"));
    EXPECT_EQ(keysOf(record), "a,b,c,d,e");
    EXPECT_EQ(record.objectForKey(QStringLiteral("b")).integer(), 2);

    record.removeObjectForKey(QStringLiteral("a"));
    record.removeObjectForKey(QStringLiteral("absent"));
    record.setObject(QStringLiteral("again"), QStringLiteral("a"));
    // Removing "a" and setting it again moves it to the end; removing the absent key changes
    // nothing.
    EXPECT_EQ(keysOf(record), "b,c,d,e,a");
    EXPECT_EQ(record.reverseKeyEnumerator().join(QLatin1Char(',')).toStdString(), "a,e,d,c,b");
    EXPECT_EQ(record.keyAtIndex(4).toStdString(), "a");
    EXPECT_EQ(record.valueAtIndex(4).text().toStdString(), "again");
    EXPECT_EQ(record.count(), 5);
}

TEST(Record, InsertAtIndexPutsAKeyOnceAtThatPlace)
{
    Record record{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}};
    // Inserting an existing key moves it to the given index rather than duplicating it: "e" goes
    // from last place to index 1.
    record.insertObject(50, QStringLiteral("e"), 1);
    EXPECT_EQ(keysOf(record), "a,e,b,c,d");
    EXPECT_EQ(record.objectForKey(QStringLiteral("e")).integer(), 50);

    // Index count appends and index 0 prepends.
    record.insertObject(6, QStringLiteral("f"), record.count());
    record.insertObject(0, QStringLiteral("z"), 0);
    EXPECT_EQ(keysOf(record), "z,a,e,b,c,d,f");
}

TEST(Record, AnAbsentKeyAndNoValue)
{
    Record record{{"a", 1}};
    EXPECT_TRUE(record.objectForKey(QStringLiteral("missing")).isNone());
    // Setting no value adds no key.
    record.setObject(Value(), QStringLiteral("b"));
    EXPECT_EQ(keysOf(record), "a");
    EXPECT_FALSE(record.contains(QStringLiteral("b")));
}

TEST(Record, ReadsAKeyAsTextOrDecimal)
{
    const Record row{{"code", "1000"},
                     {"amount", Decimal::fromString(u"-12.50")},
                     {"count", 3},
                     {"typed", "12.50"},
                     {"word", "abc"},
                     {"empty", ""},
                     {"when", distantPast()},
                     {"nothing", Value::null()}};
    struct Case {
        const char* key;
        const char* text;
        const char* decimal;
    };
    // A missing key and a value that is no number read as zero, never as
    // not-a-number; text is the value's text form, empty for the null marker.
    const Case cases[] = {
        {"code", "1000", "1000"},
        {"amount", "-12.5", "-12.5"},
        {"count", "3", "3"},
        {"typed", "12.50", "12.5"},
        {"word", "abc", "0"},
        {"empty", "", "0"},
        {"when", "0001-01-01 00:00:00 +0000", "0"},
        {"nothing", "", "0"},
        {"missing", "", "0"},
    };
    for (const Case& given : cases) {
        EXPECT_EQ(row.text(QString::fromLatin1(given.key)).toStdString(), given.text) << given.key;
        const Decimal amount = row.decimal(QString::fromLatin1(given.key));
        // Record::decimal never gives NaN, unlike Value::toDecimal, which does for non-numeric
        // text.
        EXPECT_FALSE(amount.isNaN()) << given.key;
        EXPECT_EQ(amount.toString().toStdString(), given.decimal) << given.key;
    }
}

TEST(Record, ReportsTheKindOfEachValue)
{
    const Record record{{"text", "x"},
                        {"amount", Decimal(5)},
                        {"count", 7},
                        {"unsigned", 18446744073709551615ULL},
                        {"date", distantPast()},
                        {"bytes", QByteArray("\x01", 1)},
                        {"null", Value::null()},
                        {"nested", Record()}};
    // Signed and unsigned integers both report NSNumber, while bytes, the null marker and a nested
    // record all report NSData.
    EXPECT_EQ(record.allDataTypes().join(QLatin1Char(',')).toStdString(),
              "NSString,NSDecimalNumber,NSNumber,NSNumber,NSDate,NSData,NSData,NSData");
}

// A change notification's {oldObject, newObject} may travel as a map of
// records; it reads as a record all the same, and the rows in it are the
// records posted (shared, not copied).
TEST(Record, AMapOfRecordsInAVariantReadsAsARecord)
{
    Record before{{"code", "SHOP"}};
    QVariantMap map;
    map.insert(QStringLiteral("oldObject"), QVariant::fromValue(before));
    map.insert(QStringLiteral("newObject"), QVariant::fromValue(Record{{"code", "STORE"}}));
    map.insert(QStringLiteral("note"), QStringLiteral("renamed"));
    map.insert(QStringLiteral("level"), 1);
    const Record read = QVariant(map).value<Record>();
    // The keys come out in alphabetical order, because QVariantMap orders its entries by key.
    EXPECT_EQ(keysOf(read), "level,newObject,note,oldObject");
    EXPECT_EQ(read.objectForKey(QStringLiteral("oldObject")).record().objectForKey(QStringLiteral("code")).toString(),
              QStringLiteral("SHOP"));
    // Changing the record after packing shows through the read map, because the record inside
    // shares the posted container.
    before.setObject(QStringLiteral("SHOPS"), QStringLiteral("code"));
    EXPECT_EQ(read.objectForKey(QStringLiteral("oldObject")).record().objectForKey(QStringLiteral("code")).toString(),
              QStringLiteral("SHOPS"));
    EXPECT_EQ(read.objectForKey(QStringLiteral("newObject")).record().objectForKey(QStringLiteral("code")).toString(),
              QStringLiteral("STORE"));
    EXPECT_EQ(read.objectForKey(QStringLiteral("note")).toString(), QStringLiteral("renamed"));
    EXPECT_EQ(read.objectForKey(QStringLiteral("level")).toInteger(), 1);
}

TEST(Record, TextFormIndentsByLevel)
{
    const Record record{{"b", Decimal::fromString(u"-12.50")}, {"a", "x y"}};
    // At level 1, braces are indented four spaces and entries eight, and "-12.50" prints as
    // "-12.5".
    EXPECT_EQ(record.descriptionWithLocale(QLocale(), 1).toStdString(),
              "    {\n        b = -12.5;\n        a = x y;\n    }\n");
    const Record outer{{"inner", Record{{"k", 1}}}, {"bytes", QByteArray("\x00\xAB", 2)}};
    // A nested record keeps its own level-0 text, followed by ";" on its own line, and bytes print
    // as uppercase hex.
    EXPECT_EQ(outer.description().toStdString(), "{\n    inner = {\n    k = 1;\n}\n;\n    bytes = 00AB;\n}\n");
}

TEST(Record, CopiesShareTheContainerUnlessClonedOrDeepCopied)
{
    Record original{{"code", "1000"}, {"lines", Array{Record{{"amount", 5}}}}};
    Record shared = original;
    // clone copies only the top container, so later top-level changes to the original do not reach
    // it but nested records stay shared.
    const Record clone = original.clone();
    // deepCopy also copies nested arrays and records, so the amount stays 5.
    const Record deep = original.deepCopy();

    shared.setObject(QStringLiteral("2000"), QStringLiteral("code"));
    original.objectForKey(QStringLiteral("lines")).array().recordAt(0).setObject(6, QStringLiteral("amount"));

    EXPECT_EQ(original.objectForKey(QStringLiteral("code")).text().toStdString(), "2000");
    // shared is a handle to the same container, so its change to "2000" shows in the original.
    EXPECT_TRUE(shared == original);
    EXPECT_EQ(clone.objectForKey(QStringLiteral("code")).text().toStdString(), "1000");
    EXPECT_FALSE(clone == original);
    // A clone shares its values: the nested line changed with the original's.
    EXPECT_EQ(clone.objectForKey(QStringLiteral("lines")).array().recordAt(0).objectForKey(QStringLiteral("amount")).integer(), 6);
    EXPECT_EQ(deep.objectForKey(QStringLiteral("lines")).array().recordAt(0).objectForKey(QStringLiteral("amount")).integer(), 5);
    // The comparison reuses deep's own lines array, so it checks only that the top-level content
    // matches.
    EXPECT_TRUE(deep.isEqualToDictionary(Record{{"code", "1000"}, {"lines", deep.objectForKey(QStringLiteral("lines"))}}));
}

TEST(Value, NumbersCompareByValueAcrossKinds)
{
    // Numbers of different kinds compare by value: 1 equals 1.00, and the largest unsigned equals
    // the same decimal.
    EXPECT_EQ(Value(1), Value(Decimal::fromString(u"1.00")));
    EXPECT_EQ(Value(Decimal::fromString(u"1.50")), Value(Decimal::fromString(u"1.5")));
    EXPECT_EQ(Value(18446744073709551615ULL), Value(Decimal::fromString(u"18446744073709551615")));
    // Text never equals a number, even with the same digits.
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_NE(Value(""), Value());
    // Empty text, no value and the null marker are three distinct values.
    EXPECT_NE(Value::null(), Value());
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    // Dates compare down to the millisecond.
    EXPECT_NE(Value(instant), Value(instant.addMSecs(500)));
}

TEST(Value, ConvertsAcrossKinds)
{
    // Leading space is skipped and the digits stop at the first non-digit, so " -42abc" gives -42;
    // text with no digits gives 0.
    EXPECT_EQ(Value(" -42abc").toInteger(), -42);
    EXPECT_EQ(Value("abc").toInteger(), 0);
    // Decimals are truncated toward zero, so -7.9 gives -7 rather than -8.
    EXPECT_EQ(Value(Decimal::fromString(u"-7.9")).toInteger(), -7);
    EXPECT_TRUE(Value("abc").toDecimal().isNaN());
    EXPECT_EQ(Value("12.50").toDecimal().toString().toStdString(), "12.5");
    EXPECT_EQ(Value(distantPast()).toString().toStdString(), "0001-01-01 00:00:00 +0000");
    EXPECT_EQ(Value(Value::null()).toString().toStdString(), "<null>");
    // Dates are kept in UTC.
    EXPECT_EQ(Value(QDateTime(QDate(2024, 1, 5), QTime(10, 0), Qt::OffsetFromUTC, 3600)).date().toString(Qt::ISODate).toStdString(),
              "2024-01-05T09:00:00Z");
}

TEST(Value, TravelsInQVariant)
{
    const Record record{{"code", "1000"}};
    const QVariant variant = QVariant::fromValue(record);
    ASSERT_TRUE(variant.canConvert<Record>());
    EXPECT_TRUE(variant.value<Record>() == record);
    // A Value wrapped in QVariant converts to its text form, and a decimal comes back as its plain
    // digits, so "1e3" gives "1000".
    EXPECT_EQ(QVariant::fromValue(Value(Decimal(3))).value<Value>().decimal(), Decimal(3));
    EXPECT_EQ(QVariant::fromValue(Value(Decimal::fromString(u"-12.50"))).toString().toStdString(), "-12.5");
    EXPECT_EQ(QVariant::fromValue(Decimal::fromString(u"1e3")).toString().toStdString(), "1000");
    // A record in a QVariant converts to its level-0 text form.
    EXPECT_EQ(QVariant::fromValue(Record{{"k", 1}}).toString().toStdString(), "{\n    k = 1;\n}\n");
}

TEST(HexData, WritesUpperCaseDigits)
{
    // Each byte gives exactly two digits, including a leading zero, and empty input gives empty
    // text.
    EXPECT_EQ(HexData::hexadecimalRepresentation(QByteArray()).toStdString(), "");
    EXPECT_EQ(HexData::hexadecimalRepresentation(QByteArray("\x00\xAB", 2)).toStdString(), "00AB");
    EXPECT_EQ(HexData::hexadecimalRepresentation(QByteArray("\x7F\x10\xff", 3)).toStdString(), "7F10FF");
}

TEST(HexData, ReadsDigitsSkippingWhiteSpaceAndRefusesBadText)
{
    // White space anywhere is skipped, and letter case does not matter.
    const QByteArray twoBytes("\x00\xAB", 2);
    const struct {
        const char16_t* text;
        QByteArray bytes;
    } cases[] = {
        {u"00AB", twoBytes},  {u"00ab", twoBytes}, {u"00 AB", twoBytes},  {u"00\nAB", twoBytes},
        {u"\t0 0\r\nA\vB\f", twoBytes},           {u"ABC", QByteArray()}, {u"AG", QByteArray()},
        {u"", QByteArray()},  {u"   ", QByteArray()}, {u"00\u00E9B", QByteArray()}, {u"0x00", QByteArray()},
    };
    // Failures give empty bytes: an odd digit count, a non-hex letter or a "0x" prefix. Empty
    // input and white space alone also give empty bytes, so a failure cannot be told apart from
    // empty input.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(HexData::dataWithHexadecimalRepresentation(text).toHex().toStdString(), c.bytes.toHex().toStdString())
            << text.toStdString();
    }
}

TEST(HexData, OrdersByHexadecimalText)
{
    const QByteArray one("\x01", 1), oneTwo("\x01\x02", 2), two("\x02", 1);
    // Comparing hex text makes "01" sort before "0102" as its prefix, and "0102" sort before "02".
    // Results are -1, 0 or 1.
    EXPECT_EQ(HexData::compare(one, oneTwo), -1);
    EXPECT_EQ(HexData::compare(oneTwo, two), -1);
    EXPECT_EQ(HexData::compare(two, one), 1);
    EXPECT_EQ(HexData::compare(oneTwo, QByteArray("\x01\x02", 2)), 0);
}

} // namespace
