// Change detection between a stored row and its edited copy: the keys that
// differ, and the edited values brought back to the stored kinds.

#include "DataKitTestSupport.h"

#include <gtest/gtest.h>

namespace {

using quor::test::decimal;
using quor::test::FixedTimeZone;
using quor::test::localTime;

// One row of the table: a single key holds `stored` in the stored record and `edited` in the
// edited one, `changed` says whether that key must be reported, and `after` gives the kind and
// text the edited record must hold once the call returns.
struct ChangeCase {
    const char* name;
    Value stored;
    Value edited; // no value: the key is missing from the edited record
    bool changed;
    Value after; // what the edited record holds afterwards, of this kind
};

// Each case shows the edited value being brought to the stored value's kind before the two are
// compared. For example, stored 30 against "30 days" compares equal and leaves integer 30, while
// "none" becomes 0 and counts as a change.
TEST(Changes, EditedValuesAreComparedInTheStoredKind)
{
    // Fixes the local zone for the whole test. Then "2024-01-05 03:20:30 +0100", which is 02:20:30
    // UTC, is 10:20:30 at Singapore's eight hours east and equals `stamp`.
    const FixedTimeZone zone("Asia/Singapore");
    // The stamp has no milliseconds, so the "half a second later" case differs by 500 ms alone and
    // must still count as a change.
    const QDateTime stamp = localTime(2024, 1, 5, 10, 20, 30);
    // The length argument keeps the leading zero byte in the array; the hexadecimal text "00ab"
    // converts to these same two bytes and so reports no change.
    const QByteArray bytes("\x00\xab", 2);
    // Where no conversion exists, the result is the stored kind's empty value: a date into text
    // gives an empty string, "1,50" into a decimal gives not-a-number, and a missing key gives 0,
    // zero, the distant past or empty bytes.
    const ChangeCase cases[] = {
        {"same text", QStringLiteral("Cash"), QStringLiteral("Cash"), false, QStringLiteral("Cash")},
        {"text differs in case", QStringLiteral("Cash"), QStringLiteral("cash"), true, QStringLiteral("cash")},
        {"text from a number", QStringLiteral("30"), 45, true, QStringLiteral("45")},
        {"text from a date", QStringLiteral("x"), stamp, true, QString()},
        {"text missing", QStringLiteral("x"), Value(), true, QString()},
        {"integer from text", 30, QStringLiteral("45"), true, 45},
        {"integer from equal text", 30, QStringLiteral("30 days"), false, 30},
        {"integer from other text", 30, QStringLiteral("none"), true, 0},
        {"integer missing", 30, Value(), true, 0},
        {"integer against equal decimal", 1, decimal("1.00"), false, decimal("1")},
        {"decimal 1.5 against text 1.50", decimal("1.5"), QStringLiteral("1.50"), false, decimal("1.5")},
        {"decimal 1.5 against decimal 1.50", decimal("1.5"), decimal("1.50"), false, decimal("1.5")},
        {"decimal from an integer", decimal("2"), 2, false, decimal("2")},
        {"decimal from no number", decimal("1.5"), QStringLiteral("1,50"), true, Decimal::notANumber()},
        {"decimal missing", decimal("1.5"), Value(), true, Decimal::zero()},
        {"date half a second later", stamp, stamp.addMSecs(500), true, stamp.addMSecs(500)},
        {"date from its day text", localTime(2024, 1, 5), QStringLiteral("2024-01-05"), false, localTime(2024, 1, 5)},
        {"date from text with offset", stamp, QStringLiteral("2024-01-05 03:20:30 +0100"), false, stamp},
        {"date from text that is none", stamp, QStringLiteral("05/01/2024"), true, distantPast()},
        {"date missing", stamp, Value(), true, distantPast()},
        {"bytes from hexadecimal text", bytes, QStringLiteral("00ab"), false, bytes},
        {"bytes missing", bytes, Value(), true, QByteArray()},
        // The null marker has no conversion: the edited value stays as it is.
        {"null marker", Value::null(), QStringLiteral("x"), true, QStringLiteral("x")},
        {"null marker twice", Value::null(), Value::null(), false, Value::null()},
    };
    // Every case uses this one key, so the expected change list is either just this key or empty.
    const QString key = QStringLiteral("k");
    for (const ChangeCase& c : cases) {
        // All cases run inside one test, so the trace labels each failure with its case name.
        SCOPED_TRACE(c.name);
        const Record stored{{key, c.stored}};
        Record edited;
        // A none value leaves the key out of the edited record altogether; the call must then
        // report it and fill it in.
        if (!c.edited.isNone())
            edited.setObject(c.edited, key);
        // `edited` is read again afterwards because the call rewrites its values in place.
        const QStringList changes = RVDataModeller::getChangesBetweenOldRecord(stored, edited);
        EXPECT_EQ(changes, c.changed ? QStringList{key} : QStringList());
        const Value after = edited.objectForKey(key);
        // Kind and text are checked separately. A decimal typed as "1.50" must therefore come back
        // printing "1.5", and an integer must not stay as text.
        EXPECT_EQ(after.kind(), c.after.kind());
        EXPECT_EQ(after.toString().toStdString(), c.after.toString().toStdString());
    }
}

TEST(Changes, ListsTheStoredKeysInTheirOrderAndRewritesTheEditedRecord)
{
    // The stored key order is the order the changes must be listed in, though the edited record
    // orders them differently. The two underscore keys differ in both records, yet they are not
    // expected in the result.
    const Record stored{{QStringLiteral("acctTitle"), QStringLiteral("Cash")},
                        {QStringLiteral("acctCreditPeriod"), 30},
                        {QStringLiteral("acctGroup"), QStringLiteral("Assets")},
                        {QStringLiteral("_changeMark_"), QStringLiteral("N")},
                        {QStringLiteral("_kelvoArchive_"), QByteArray("a")}};
    // "onlyEdited" has no stored counterpart and is not reported.
    Record edited{{QStringLiteral("acctGroup"), QStringLiteral("Liabilities")},
                  {QStringLiteral("acctCreditPeriod"), QStringLiteral("45")},
                  {QStringLiteral("acctTitle"), QStringLiteral("Cash")},
                  {QStringLiteral("_changeMark_"), QStringLiteral("Y")},
                  {QStringLiteral("_kelvoArchive_"), QByteArray("b")},
                  {QStringLiteral("onlyEdited"), QStringLiteral("x")}};
    // acctCreditPeriod comes before acctGroup as in the stored record, even though the edited
    // record lists acctGroup first.
    EXPECT_EQ(RVDataModeller::getChangesBetweenOldRecord(stored, edited),
              (QStringList{QStringLiteral("acctCreditPeriod"), QStringLiteral("acctGroup")}));
    // The edited "45" has become integer 45 because the stored value is an integer.
    EXPECT_TRUE(edited.objectForKey(QStringLiteral("acctCreditPeriod")).isInteger());
    EXPECT_EQ(edited.objectForKey(QStringLiteral("acctCreditPeriod")).integer(), 45);
    // The conversion keeps the edited record's key order.
    EXPECT_EQ(edited.keyAtIndex(1), QStringLiteral("acctCreditPeriod"));

    // A stored key missing from the edited record is listed and added.
    Record withoutPeriod{{QStringLiteral("acctTitle"), QStringLiteral("Cash")},
                         {QStringLiteral("acctGroup"), QStringLiteral("Assets")}};
    // Only the stored key missing from the edited record is listed; the two present keys hold
    // equal values.
    EXPECT_EQ(RVDataModeller::getChangesBetweenOldRecord(stored, withoutPeriod),
              QStringList{QStringLiteral("acctCreditPeriod")});
    // The added key goes after the keys the edited record already had.
    EXPECT_EQ(withoutPeriod.allKeys(), (QStringList{QStringLiteral("acctTitle"), QStringLiteral("acctGroup"),
                                                    QStringLiteral("acctCreditPeriod")}));
    EXPECT_TRUE(withoutPeriod.objectForKey(QStringLiteral("acctCreditPeriod")).isInteger());
    // The added value is integer 0, the empty value of the stored kind.
    EXPECT_EQ(withoutPeriod.objectForKey(QStringLiteral("acctCreditPeriod")).integer(), 0);

    // A clone holds equal values in every key, including both underscore keys, so nothing is
    // listed.
    Record unchanged = stored.clone();
    EXPECT_EQ(RVDataModeller::getChangesBetweenOldRecord(stored, unchanged), QStringList());
}

} // namespace
